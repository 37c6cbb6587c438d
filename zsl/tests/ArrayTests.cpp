/*
 * Tests the script array type on two levels. The first fixture calls array methods directly,
 * laying out the interpreter's stack by hand and reading the result cell and the recorded error.
 * Derived fixtures send arrays through archives and run assembled script code, where element
 * classes bring constructors, destructors and comparison methods. Many tests turn on where
 * elements live: plain and vector values sit in a shared block until an element is taken, which
 * makes holder objects. Errors stay recorded until they are cleared, so loops over cases clear
 * them first.
 */
#include "zsltest/ZslAsm.h"
#include "testing/tlByteStream.h"
#include "yem/yArc.h"
#include "zsl/zslArrayMethods.h"
#include "zslInstArray.h"
#include "zsl/zslInstNativPtr.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslInterp.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zslScriptInst.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "ZslPrintCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using zsltest::CAsmClass;

// Placed in the result cell before a call, so that a method which leaves no result can be told
// from one that returns 0 or -1. A genuine result of 0x5EED (24301) would look the same.
constexpr VMCell kiUntouched = 0x5EED;

// Deletes an array the way its owner does, elements included.
struct CArrayDeleter
{
    // Deletes without a context. A test that wants to see script destructors run releases the
    // pointer and calls Delete with the context itself.
    void operator()(CInstArray* p_pxArray) const { p_pxArray->Delete(nullptr); }
};
using ArrayPtr = std::unique_ptr<CInstArray, CArrayDeleter>;

class ArrayTest : public ::testing::Test
{
protected:
    // With exceptions off a failing method just records its error code, which the tests then read
    // through LastError.
    void SetUp() override { m_xProcess.GetMonitor().m_bExceptionsDisabled = true; }

    ArrayPtr NewArray(int32_t p_iElemType, int32_t p_iSize = 0, bool p_bReference = false)
    {
        ArrayPtr pxArray(new CInstArray(&m_xProcess));
        // Note the order of arguments: SetElementType takes the reference flag before the size,
        // NewArray the other way round. The context goes along because elements of script classes
        // are constructed here.
        pxArray->SetElementType(p_iElemType, p_bReference, p_iSize, &m_rxCtx);
        return pxArray;
    }
    ArrayPtr Ints(std::initializer_list<int32_t> p_kValues)
    {
        ArrayPtr pxArray = NewArray(kiTypeInt);
        for (int32_t iValue : p_kValues) {
            // Filling through AddEntry rather than through GetElement keeps the values in the
            // block, which the tests on holders depend on.
            Call(*pxArray, kiArrAddEntry, {CellFromInt(iValue)});
        }
        return pxArray;
    }
    ArrayPtr Strings(std::initializer_list<const char*> p_kTexts)
    {
        ArrayPtr pxArray = NewArray(kiTypeString);
        for (const char* pkText : p_kTexts) {
            // The text object lives for one round of the loop, so the array has to copy the string
            // and not keep the pointer.
            CInstString xText(&m_xProcess, YStr(pkText));
            Call(*pxArray, kiArrAddEntry, {CellFromPointer(&xText)});
        }
        return pxArray;
    }

    // Calls method p_iMethod directly (first argument first) and gives the
    // result cell, kiUntouched when the method left none.
    VMCell Call(CInstArray& p_rxArray, int32_t p_iMethod, std::vector<VMCell> p_viArgs = {})
    {
        // Builds the frame a method expects: the result cell lowest, then the arguments in
        // reverse, so that the first ends on top. DeleteEntries(1, 3) gives marker, 3, 1 from
        // bottom to top.
        CVMStack& rxStack = m_rxCtx.m_xStack;
        const int32_t iTop = rxStack.GetTop();
        rxStack.PushDW(kiUntouched);
        for (auto it = p_viArgs.rbegin(); it != p_viArgs.rend(); ++it) {
            rxStack.PushDW(*it);
        }
        // True is expected for failing calls as well: a wrong index is reported through the
        // monitor and not through the return value.
        EXPECT_TRUE(p_rxArray.CallMethod(p_iMethod, &m_rxCtx)) << "method " << p_iMethod;
        // Methods must leave their arguments on the stack for the caller to remove, so the top has
        // to be where it was before the call.
        EXPECT_EQ(rxStack.GetTop(), iTop + 1 + static_cast<int32_t>(p_viArgs.size())) << "method " << p_iMethod;
        // Drops the arguments and leaves the result cell as the top one for PopDW.
        rxStack.SetTop(iTop + 1);
        return rxStack.PopDW();
    }
    int32_t CallInt(CInstArray& p_rxArray, int32_t p_iMethod, std::vector<VMCell> p_viArgs = {})
    {
        const VMCell iCell = Call(p_rxArray, p_iMethod, std::move(p_viArgs));
        // A missing result turns into -999, which no test expects, so it can't be mistaken for the
        // -1 of a failed search.
        return iCell == kiUntouched ? -999 : IntFromCell(iCell);
    }

    std::string Text(const CInstArray& p_krArray)
    {
        std::string sText;
        for (int32_t i = 0; i < p_krArray.NumEntries(); ++i) {
            // Taking an element makes a holder for it, so tests that count holders must not use
            // this function and read PlainValue instead.
            CClassInstance* pxElement = p_krArray.GetElement(i);
            sText += i == 0 ? "" : " ";
            if (p_krArray.GetElementType() == kiTypeString) {
                sText += dynamic_cast<CInstString*>(pxElement)->GetValue()->c_str();
            } else {
                // Plain values are kept as unsigned words; the cast brings back negative ints.
                sText += std::to_string(static_cast<int32_t>(CInstArray::ReadPlain(pxElement)));
            }
        }
        return sText;
    }

    // The code stays until ClearError is called. A check for kiVMErrNone at the end of a test thus
    // covers the calls since the last clearing.
    int32_t LastError() { return m_xProcess.GetMonitor().m_iLastVMError; }
    void ClearError() { m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone; }

    CZSLProcess m_xProcess;
    // Bound to the process declared above it, so the order of these two members matters.
    CVMContext& m_rxCtx = m_xProcess.GetDefCtx();
    zsltest::CPrintCapture m_xPrint;
};

// Looks at what an array holds right after its type and size are set: zeros for ints, separate
// storage for vectors, and unbound references when the array is one of references.
TEST_F(ArrayTest, ElementsAreMadeForTheElementType)
{
    ArrayPtr pxInts = NewArray(kiTypeInt, 3);
    EXPECT_EQ(CallInt(*pxInts, kiArrNumEntries), 3);
    EXPECT_EQ(Text(*pxInts), "0 0 0");
    EXPECT_EQ(pxInts->GetElement(1)->m_iTypeId, kiTypeInt);
    EXPECT_EQ(pxInts->NumChildren(), 3);
    EXPECT_EQ(pxInts->GetChildName(2), YStr("[2]"));
    // Index 3 is one past the last of three elements and gives null rather than an error.
    EXPECT_EQ(pxInts->GetMemberHolder(3, &m_xProcess), nullptr);

    ArrayPtr pxIntRefs = NewArray(kiTypeInt, 2, true);
    EXPECT_EQ(pxIntRefs->GetElement(0)->m_iFlags, kiInstReference | kiInstBorrowed);
    // A fresh element of a reference array points at nothing until something is bound to it.
    EXPECT_EQ(pxIntRefs->GetElement(0)->GetData(), nullptr);

    ArrayPtr pxVecs = NewArray(kiTypeVec3, 2);
    ASSERT_NE(dynamic_cast<CInstVec3*>(pxVecs->GetElement(1)), nullptr);
    // Different addresses show that the elements don't share one default value.
    EXPECT_NE(pxVecs->GetElement(0)->GetData(), pxVecs->GetElement(1)->GetData());

    ArrayPtr pxVecRefs = NewArray(kiTypeVec3, 1, true);
    EXPECT_NE(pxVecRefs->GetElement(0)->m_iFlags & kiInstReference, 0u);
    EXPECT_EQ(pxVecRefs->GetElement(0)->GetData(), nullptr);
}

TEST_F(ArrayTest, GrowingAndShrinkingReturnTheDocumentedIndices)
{
    ArrayPtr pxArray = NewArray(kiTypeInt);
    EXPECT_EQ(CallInt(*pxArray, kiArrAddEntry, {CellFromInt(7)}), 0);
    EXPECT_EQ(CallInt(*pxArray, kiArrNewEntry), 1);
    CClassInstance* pxRef = PointerFromCell<CClassInstance>(Call(*pxArray, kiArrNewEntryRef));
    // The reference handed out is the element's own holder and not a copy, so script code can
    // write through it.
    EXPECT_EQ(pxRef, pxArray->GetElement(2));
    // Growing by 2 from three elements gives five, and the result is the index of the last one, 4.
    EXPECT_EQ(CallInt(*pxArray, kiArrAddAssign, {CellFromInt(2)}), 4);
    // The new element goes in front of the 7, which moves to index 1; the result is the index
    // where it was inserted.
    EXPECT_EQ(CallInt(*pxArray, kiArrInsertEntry, {CellFromInt(0)}), 0);
    EXPECT_EQ(Text(*pxArray), "0 7 0 0 0 0");
    // Six elements become five, and the result is 5, while removing two more with SubAssign leaves
    // three and gives the last index, 2.
    EXPECT_EQ(CallInt(*pxArray, kiArrPostDecr), 5);
    EXPECT_EQ(CallInt(*pxArray, kiArrSubAssign, {CellFromInt(2)}), 2);
    EXPECT_EQ(CallInt(*pxArray, kiArrSetSize, {CellFromInt(5)}), 5);
    EXPECT_EQ(CallInt(*pxArray, kiArrNumEntries), 5);
    // Shrinking to one keeps the front of the array, here the 0 that was inserted before the 7.
    EXPECT_EQ(CallInt(*pxArray, kiArrSetSize, {CellFromInt(1)}), 1);
    EXPECT_EQ(Text(*pxArray), "0");
    EXPECT_EQ(LastError(), kiVMErrNone);
}

// Runs each case on a fresh array 1 2 3 4 5. The US variant and Exclude close the gap with the
// last element (1 5 3 4), whereas DeleteEntry and RemEntry shift the rest down (1 3 4 5).
// DeleteEntries takes a start and a count, so 1 and 3 remove 2, 3 and 4.
TEST_F(ArrayTest, DeletingKeepsOrUnsortsAsEachMethodSays)
{
    struct SCase
    {
        int32_t m_iMethod;
        std::vector<VMCell> m_viArgs;
        const char* m_pkAfter;
        // Holds the raw cell, so that a case can expect kiUntouched from a method without a
        // result.
        VMCell m_iResult;
    } kaxCases[] = {
        {kiArrDeleteEntry, {CellFromInt(1)}, "1 3 4 5", kiUntouched},
        {kiArrDeleteEntryUS, {CellFromInt(1)}, "1 5 3 4", kiUntouched},
        {kiArrDeleteEntries, {CellFromInt(1), CellFromInt(3)}, "1 5", kiUntouched},
        {kiArrDeleteEntries, {CellFromInt(2), CellFromInt(0)}, "1 2 3 4 5", kiUntouched},
        {kiArrRemEntry, {CellFromInt(2)}, "1 3 4 5", 1},
        {kiArrRemEntry, {CellFromInt(9)}, "1 2 3 4 5", 0},
        {kiArrExclude, {CellFromInt(2)}, "1 5 3 4", 1},
        {kiArrExclude, {CellFromInt(9)}, "1 2 3 4 5", 0},
        {kiArrInclude, {CellFromInt(4)}, "1 2 3 4 5", CellFromInt(3)},
        {kiArrInclude, {CellFromInt(9)}, "1 2 3 4 5 9", CellFromInt(5)},
        {kiArrFindEntry, {CellFromInt(5)}, "1 2 3 4 5", CellFromInt(4)},
        {kiArrFindEntry, {CellFromInt(6)}, "1 2 3 4 5", CellFromInt(-1)},
    };
    for (const SCase& rkCase : kaxCases) {
        ArrayPtr pxArray = Ints({1, 2, 3, 4, 5});
        const VMCell iResult = Call(*pxArray, rkCase.m_iMethod, rkCase.m_viArgs);
        EXPECT_EQ(Text(*pxArray), rkCase.m_pkAfter) << "method " << rkCase.m_iMethod;
        EXPECT_EQ(iResult, rkCase.m_iResult) << "method " << rkCase.m_iMethod;
    }
    EXPECT_EQ(LastError(), kiVMErrNone);
}

// An index or size that doesn't fit must leave the array as it was, record the bounds error and
// write no result. The cases use three elements, so 3 is the first bad index and a start of 3 is
// refused even with a count of 0. The INT32_MAX cases would wrap if start and count, or size and
// growth, were simply added in 32 bits.
TEST_F(ArrayTest, IndicesOutsideTheArrayAreError6AndChangeNothing)
{
    struct SCase
    {
        int32_t m_iMethod;
        std::vector<VMCell> m_viArgs;
    } kaxCases[] = {
        {kiArrIndex, {CellFromInt(3)}},
        {kiArrIndex, {CellFromInt(-1)}},
        {kiArrDeleteEntry, {CellFromInt(3)}},
        {kiArrDeleteEntryUS, {CellFromInt(-1)}},
        {kiArrDeleteEntries, {CellFromInt(3), CellFromInt(0)}},
        {kiArrDeleteEntries, {CellFromInt(1), CellFromInt(3)}},
        {kiArrDeleteEntries, {CellFromInt(1), CellFromInt(-1)}},
        {kiArrDeleteEntries, {CellFromInt(2), CellFromInt(INT32_MAX)}},
        {kiArrSubAssign, {CellFromInt(4)}},
        {kiArrSubAssign, {CellFromInt(-1)}},
        {kiArrInsertEntry, {CellFromInt(4)}},
        {kiArrSetSize, {CellFromInt(INT32_MAX)}},
        {kiArrAddAssign, {CellFromInt(INT32_MAX)}},
    };
    for (const SCase& rkCase : kaxCases) {
        // Without clearing, the error of the case before would make this one pass.
        ClearError();
        ArrayPtr pxArray = Ints({1, 2, 3});
        EXPECT_EQ(Call(*pxArray, rkCase.m_iMethod, rkCase.m_viArgs), kiUntouched) << "method " << rkCase.m_iMethod;
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << "method " << rkCase.m_iMethod;
        EXPECT_EQ(Text(*pxArray), "1 2 3") << "method " << rkCase.m_iMethod;
    }
    ClearError();
    ArrayPtr pxEmpty = NewArray(kiTypeInt);
    // There is nothing to remove, and the count must not drop to -1.
    EXPECT_EQ(Call(*pxEmpty, kiArrPostDecr), kiUntouched);
    EXPECT_EQ(LastError(), kiVMErrArrayBounds);
}

// Each type brings its own order. Sorting is checked first, then the two binary methods, which
// need an array that is sorted already.
TEST_F(ArrayTest, SortingAndSearchingFollowTheElementTypesOrder)
{
    ArrayPtr pxInts = Ints({3, -1, 2});
    Call(*pxInts, kiArrQSort);
    EXPECT_EQ(Text(*pxInts), "-1 2 3");

    ArrayPtr pxTexts = Strings({"b", "a", "c", "a"});
    Call(*pxTexts, kiArrQSort);
    EXPECT_EQ(Text(*pxTexts), "a a b c");

    ArrayPtr pxVecs = NewArray(kiTypeVec2);
    // The expected order is by length: [0 1] has 1, [-2 0] has 2 and [3 0] has 3. Sorting by the
    // first component would put -2 in front.
    for (const Vec2& rkValue : {Vec2(3, 0), Vec2(0, 1), Vec2(-2, 0)}) {
        CInstVec2 xValue(&m_xProcess, rkValue);
        Call(*pxVecs, kiArrAddEntry, {CellFromPointer(&xValue)});
    }
    Call(*pxVecs, kiArrQSort);
    std::string sOrder;
    for (int32_t i = 0; i < 3; ++i) {
        sOrder += CInstVec2::FormatValue(*dynamic_cast<CInstVec2*>(pxVecs->GetElement(i))->GetValue()).c_str();
    }
    EXPECT_EQ(sOrder, "[0 1][-2 0][3 0]");

    ArrayPtr pxSorted = Ints({1, 3, 5, 7});
    EXPECT_EQ(CallInt(*pxSorted, kiArrBinarySearch, {CellFromInt(5)}), 2);
    // 4 would fit between 3 and 5 but isn't there, so the search gives -1 and not a nearby
    // position.
    EXPECT_EQ(CallInt(*pxSorted, kiArrBinarySearch, {CellFromInt(4)}), -1);
    EXPECT_EQ(CallInt(*pxSorted, kiArrBinarySearch, {CellFromInt(8)}), -1);
    // The result is the place where the value went. 4 lands at 2, then 0 goes to the front, and 9
    // goes behind the six elements present by then, at index 6.
    EXPECT_EQ(CallInt(*pxSorted, kiArrBinaryInsert, {CellFromInt(4)}), 2);
    EXPECT_EQ(CallInt(*pxSorted, kiArrBinaryInsert, {CellFromInt(0)}), 0);
    EXPECT_EQ(CallInt(*pxSorted, kiArrBinaryInsert, {CellFromInt(9)}), 6);
    EXPECT_EQ(Text(*pxSorted), "0 1 3 4 5 7 9");
    ArrayPtr pxEmpty = NewArray(kiTypeInt);
    // With no elements the search finds nothing and the insertion uses index 0.
    EXPECT_EQ(CallInt(*pxEmpty, kiArrBinarySearch, {CellFromInt(1)}), -1);
    EXPECT_EQ(CallInt(*pxEmpty, kiArrBinaryInsert, {CellFromInt(1)}), 0);

    ArrayPtr pxTextSorted = Strings({"a", "c"});
    CInstString xB(&m_xProcess, YStr("b"));
    EXPECT_EQ(CallInt(*pxTextSorted, kiArrBinaryInsert, {CellFromPointer(&xB)}), 1);
    EXPECT_EQ(CallInt(*pxTextSorted, kiArrFindEntry, {CellFromPointer(&xB)}), 1);
}

// Finding, including, comparing and sorting read plain values where they
// live: none of them makes a holder, so the holder list stays empty until
// something takes an element itself.
TEST_F(ArrayTest, ComparingMethodsOfPlainArraysMakeNoHolders)
{
    ArrayPtr pxInts = Ints({5, 3, 9, 3});
    ArrayPtr pxSame = Ints({5, 3, 9, 3});
    // Reads from the value block without taking elements. The fixture's Text would create the very
    // holders whose absence is checked.
    auto Values = [](const CInstArray& p_krArray) {
        std::string sText;
        for (int32_t i = 0; i < p_krArray.NumEntries(); ++i) {
            sText += (i == 0 ? "" : " ") + std::to_string(static_cast<int32_t>(p_krArray.PlainValue(i)));
        }
        return sText;
    };
    EXPECT_EQ(CallInt(*pxInts, kiArrFindEntry, {CellFromInt(9)}), 2);
    EXPECT_EQ(CallInt(*pxInts, kiArrEqual, {CellFromPointer(pxSame.get())}), 1);
    // 3 is there already, so its first index comes back and nothing is added. 7 is new and is
    // appended at index 4.
    EXPECT_EQ(CallInt(*pxInts, kiArrInclude, {CellFromInt(3)}), 1);
    EXPECT_EQ(CallInt(*pxInts, kiArrInclude, {CellFromInt(7)}), 4);
    EXPECT_EQ(CallInt(*pxInts, kiArrNotEqual, {CellFromPointer(pxSame.get())}), 1);
    // Takes the 7 out again; being last, it leaves no gap to fill. Sorted, the array is 3 3 5 9.
    EXPECT_EQ(CallInt(*pxInts, kiArrExclude, {CellFromInt(7)}), 1);
    Call(*pxInts, kiArrQSort);
    EXPECT_EQ(CallInt(*pxInts, kiArrBinarySearch, {CellFromInt(5)}), 2);
    // 4 goes between 3 and 5, giving 3 3 4 5 9. RemEntry then removes one of the two 3s, not both.
    EXPECT_EQ(CallInt(*pxInts, kiArrBinaryInsert, {CellFromInt(4)}), 2);
    EXPECT_EQ(CallInt(*pxInts, kiArrRemEntry, {CellFromInt(3)}), 1);
    EXPECT_EQ(Values(*pxInts), "3 4 5 9");
    // Asking for the text of a child must not make a holder for it either.
    EXPECT_EQ(pxInts->GetChildValueText(0), YStr("int"));
    EXPECT_TRUE(pxInts->GetList()->m_vpxHolders.empty());
    EXPECT_TRUE(pxSame->GetList()->m_vpxHolders.empty());

    // The first holder brings a slot for every element; later ones follow.
    CInstArray::WritePlain(pxInts->GetElement(1), 40u);
    // The array was 3 40 5 9 after the write through the holder, and this makes it five long, so
    // the holder list must grow to five as well.
    Call(*pxInts, kiArrAddEntry, {CellFromInt(1)});
    EXPECT_EQ(pxInts->GetList()->m_vpxHolders.size(), 5u);
    // From now on values are spread over the block and holders. Sorting has to carry the 40 along
    // wherever it is kept.
    Call(*pxInts, kiArrQSort);
    EXPECT_EQ(Values(*pxInts), "1 3 5 9 40");
    EXPECT_EQ(CallInt(*pxInts, kiArrFindEntry, {CellFromInt(40)}), 4);
}

// Appending value elements one at a time keeps them in the value block: no
// holder per element, and the block grows geometrically.
TEST_F(ArrayTest, AppendingValueElementsMakesNoHolders)
{
    constexpr int32_t kiAdded = 100000;
    constexpr int32_t kiGrown = 1000000;
    ArrayPtr pxVecs = NewArray(kiTypeVec3);
    // One object is passed for each element and changed in between, so the test would fail if the
    // array kept the pointer instead of the value.
    CInstVec3 xValue(&m_xProcess, Vec3(1.0f, 2.0f, 3.0f));
    for (int32_t i = 0; i < kiAdded; ++i) {
        xValue.GetValue()->x = static_cast<float>(i);
        // The cell itself: index 0x5EED reads like an untouched result.
        ASSERT_EQ(Call(*pxVecs, kiArrAddEntry, {CellFromPointer(&xValue)}), CellFromInt(i));
    }
    Call(*pxVecs, kiArrSetSize, {CellFromInt(kiGrown)});
    const CInstArray::CElemList& rkList = *pxVecs->GetList();
    EXPECT_TRUE(rkList.m_vpxHolders.empty());
    // The block is counted in 4-byte words, three for each Vec3.
    EXPECT_EQ(rkList.m_viValues.size(), 3u * kiGrown) << "12 bytes per element";
    EXPECT_EQ(pxVecs->NumEntries(), kiGrown);

    // The first element taken keeps its value across further growth, and
    // the block keeps everyone else's.
    CInstVec3* pxTaken = dynamic_cast<CInstVec3*>(pxVecs->GetElement(kiAdded - 1));
    ASSERT_NE(pxTaken, nullptr);
    EXPECT_EQ(pxTaken->GetValue()->x, static_cast<float>(kiAdded - 1));
    // Makes the array grow while an element is taken. The pointer pxTaken must stay valid, and the
    // write to y through it must be visible in ElementData afterwards.
    Call(*pxVecs, kiArrAddEntry, {CellFromPointer(&xValue)});
    pxTaken->GetValue()->y = 42.0f;
    // The list has one place per element once a single holder exists, even though most places stay
    // unused.
    EXPECT_EQ(rkList.m_vpxHolders.size(), static_cast<size_t>(kiGrown) + 1);
    Vec3 xRead;
    // ElementData gives raw bytes, so the value is copied out instead of being read through a cast
    // pointer.
    std::memcpy(&xRead, pxVecs->ElementData(kiAdded - 1), sizeof xRead);
    EXPECT_EQ(xRead.y, 42.0f);
    std::memcpy(&xRead, pxVecs->ElementData(5), sizeof xRead);
    EXPECT_EQ(xRead.x, 5.0f);
    std::memcpy(&xRead, pxVecs->ElementData(kiGrown - 1), sizeof xRead);
    EXPECT_EQ(xRead.z, 0.0f) << "grown elements hold the default value";
}

// An array given another element type while it has elements keeps the
// holders made for the old one: no value method reads a holder of another
// size (the sanitizer build catches any that does).
TEST_F(ArrayTest, RetypingAnArrayWithElementsReadsNoHolderBeyondItsValue)
{
    ArrayPtr pxInts = Ints({3, 1, 2});
    // A size of 0 doesn't empty the array here: AddEntry below returns 3, so the three old ints
    // are still counted. They hold four bytes, while the new type has sixteen.
    pxInts->SetElementType(kiTypeVec4, false, 0, &m_rxCtx);
    CInstVec4 xValue(&m_xProcess, Vec4(1.0f, 2.0f, 3.0f, 4.0f));
    // None of the old elements can match a Vec4, and looking must not read sixteen bytes from
    // them.
    EXPECT_EQ(CallInt(*pxInts, kiArrFindEntry, {CellFromPointer(&xValue)}), -1);
    EXPECT_EQ(CallInt(*pxInts, kiArrAddEntry, {CellFromPointer(&xValue)}), 3);
    Call(*pxInts, kiArrQSort);
    ArrayPtr pxCopy = NewArray(kiTypeVec4);
    // Copying goes through the mixed array element by element, so it meets both the old small
    // holders and the new element.
    Call(*pxCopy, kiArrAssign, {CellFromPointer(pxInts.get())});
    EXPECT_EQ(pxCopy->NumEntries(), 4);
    EXPECT_EQ(pxInts->NumEntries(), 4);

    ArrayPtr pxVecs = NewArray(kiTypeVec3);
    CInstVec3 xVec(&m_xProcess, Vec3(5.0f, 6.0f, 7.0f));
    Call(*pxVecs, kiArrAddEntry, {CellFromPointer(&xVec)});
    // The opposite direction: an element wider than the new type.
    pxVecs->SetElementType(kiTypeInt, false, 0, &m_rxCtx);
    EXPECT_EQ(pxVecs->NumEntries(), 1);
    // Both ways of reading the old element must agree, whichever value they give.
    EXPECT_EQ(pxVecs->PlainValue(0), CInstArray::ReadPlain(pxVecs->GetElement(0)));
    Call(*pxVecs, kiArrAddEntry, {CellFromInt(9)});
    // An element added after the change has the new type and reads normally.
    EXPECT_EQ(pxVecs->PlainValue(1), 9u);
}

TEST_F(ArrayTest, SortingLargeDegenerateInputsStaysShallow)
{
    // Equal keys send every pass of this quicksort to one side.
    for (int32_t iKey : {0, 1}) {
        // The size is what makes this a test of depth: if each pass split off one element and
        // recursed into the rest, 3000 elements would mean about 3000 nested calls.
        ArrayPtr pxArray = NewArray(kiTypeInt, 3000);
        for (int32_t i = 0; i < pxArray->NumEntries(); ++i) {
            // Round 0 fills in 5 everywhere, round 1 counts down from 3000 to 1.
            CInstArray::WritePlain(pxArray->GetElement(i), static_cast<uint32_t>(iKey == 0 ? 5 : 3000 - i));
        }
        Call(*pxArray, kiArrQSort);
        bool bSorted = true;
        for (int32_t i = 1; i < pxArray->NumEntries(); ++i) {
            // Neighbours are compared as signed ints, and equal ones count as sorted.
            bSorted = bSorted && static_cast<int32_t>(CInstArray::ReadPlain(pxArray->GetElement(i - 1))) <=
                                     static_cast<int32_t>(CInstArray::ReadPlain(pxArray->GetElement(i)));
        }
        EXPECT_TRUE(bSorted) << iKey;
    }
}

TEST_F(ArrayTest, IterationVisitsEveryIndexThenStops)
{
    ArrayPtr pxArray = Ints({4, 5, 6});
    // Any value but -1 would do. It shows that StartIterate sets the counter and doesn't rely on
    // its old content.
    int32_t iIter = 77;
    // Wraps the address of the local counter the way script code passes a pointer; the wrapper
    // doesn't own the int.
    CInstNativPtr* pxIter = CInstNativPtr::NewBorrowed(&m_xProcess, &iIter);
    // An empty reference that IterateElem binds to the current element in each step, so reading
    // pxElem below reads the array's own value.
    CClassInstance* pxElem = CInstNativPtr::NewReferenceMode(&m_xProcess);
    Call(*pxArray, kiArrStartIterate, {CellFromPointer(pxIter)});
    // Each step advances the counter before it reads, so it has to start one before index 0.
    EXPECT_EQ(iIter, -1);
    std::string sSeen;
    while (Call(*pxArray, kiArrIterateElem, {CellFromPointer(pxElem), CellFromPointer(pxIter)}) == 1) {
        sSeen += std::to_string(iIter) + "=" + std::to_string(CInstArray::ReadPlain(pxElem)) + " ";
    }
    EXPECT_EQ(sSeen, "0=4 1=5 2=6 ");
    iIter = -1;
    int32_t iSteps = 0;
    // The bound of 10 steps ends the loop if the method never returns 0, so a failure shows as a
    // wrong count and not as a hang.
    while (Call(*pxArray, kiArrIterate, {CellFromPointer(pxIter)}) == 1 && iSteps < 10) {
        ++iSteps;
    }
    EXPECT_EQ(iSteps, 3);
    // Adding 1 to this would overflow, and a wrapped negative index might pass a check against the
    // count.
    iIter = INT32_MAX;
    EXPECT_EQ(Call(*pxArray, kiArrIterate, {CellFromPointer(pxIter)}), 0u) << "no overflow past the end";
    EXPECT_EQ(LastError(), kiVMErrNone);
    // These two were created with the New functions and belong to the test, so it has to delete
    // them.
    pxElem->Delete(nullptr);
    pxIter->Delete(nullptr);
}

// Assignment must replace the old content, copy values and give back the target itself so that
// assignments can be chained.
TEST_F(ArrayTest, AssignmentCopiesElementsIndependently)
{
    ArrayPtr pxSource = Strings({"x", "y"});
    ArrayPtr pxTarget = Strings({"old"});
    EXPECT_EQ(Call(*pxTarget, kiArrAssign, {CellFromPointer(pxSource.get())}), CellFromPointer(pxTarget.get()));
    *dynamic_cast<CInstString*>(pxSource->GetElement(0))->GetValue() = "changed";
    // The source was changed after the copy, and the target must not follow.
    EXPECT_EQ(Text(*pxTarget), "x y");
    EXPECT_EQ(Text(*pxSource), "changed y");

    // An untyped array (a by-value parameter copy) learns the type.
    ArrayPtr pxCopy(new CInstArray(&m_xProcess));
    ArrayPtr pxInts = Ints({8, 9});
    Call(*pxCopy, kiArrAssign, {CellFromPointer(pxInts.get())});
    EXPECT_EQ(pxCopy->GetElementType(), kiTypeInt);
    EXPECT_EQ(Text(*pxCopy), "8 9");

    EXPECT_EQ(Call(*pxCopy, kiArrEqual, {CellFromPointer(pxInts.get())}), 1u);
    EXPECT_EQ(Call(*pxCopy, kiArrNotEqual, {CellFromPointer(pxInts.get())}), 0u);
    // One differing element is enough to make arrays of equal length unequal.
    CInstArray::WritePlain(pxCopy->GetElement(1), 1);
    EXPECT_EQ(Call(*pxCopy, kiArrEqual, {CellFromPointer(pxInts.get())}), 0u);
    // A null argument gives a proper result of 0, unlike a failing call, which would leave the
    // cell untouched.
    EXPECT_EQ(Call(*pxCopy, kiArrEqual, {CellFromPointer(nullptr)}), 0u);

    // Assigning an array to itself keeps its elements.
    Call(*pxInts, kiArrAssign, {CellFromPointer(pxInts.get())});
    EXPECT_EQ(Text(*pxInts), "8 9");
}

// Elements of a reference array point at outside objects. Adding binds to the argument, searching
// compares which object it is, and deleting the array leaves the objects alone.
TEST_F(ArrayTest, ReferenceArraysRebindAndCompareIdentities)
{
    ArrayPtr pxRefs = NewArray(kiTypeString, 0, true);
    CInstString xA(&m_xProcess, YStr("a"));
    CInstString xOtherA(&m_xProcess, YStr("a"));
    EXPECT_EQ(CallInt(*pxRefs, kiArrAddEntry, {CellFromPointer(&xA)}), 0);
    // The element shows the address of the original string, so nothing was copied.
    EXPECT_EQ(pxRefs->GetElement(0)->GetData(), xA.GetData());
    EXPECT_EQ(CallInt(*pxRefs, kiArrFindEntry, {CellFromPointer(&xA)}), 0);
    // The text is equal but the object is another one, so it isn't found.
    EXPECT_EQ(CallInt(*pxRefs, kiArrFindEntry, {CellFromPointer(&xOtherA)}), -1);
    // Null is accepted as a value and gives an element that refers to nothing.
    EXPECT_EQ(CallInt(*pxRefs, kiArrAddEntry, {CellFromPointer(nullptr)}), 1);
    EXPECT_EQ(pxRefs->GetElement(1)->GetData(), nullptr);
    pxRefs.reset();
    EXPECT_EQ(*xA.GetValue(), YStr("a")) << "deleting a reference array leaves the values";

    // A reference to an array reaches its list and its element type, also
    // when it was made empty and bound later.
    ArrayPtr pxInts = Ints({1, 2});
    // Made without a target and bound afterwards, while the second view below is created from the
    // array directly. Both ways must work.
    std::unique_ptr<CClassInstance> pxView(new CInstArray(&m_xProcess, kxReferenceMode));
    CClassInstance::RebindReference(pxInts.get(), pxView.get());
    CInstArray* pxArrayView = dynamic_cast<CInstArray*>(pxView.get());
    // The view has no elements of its own: adding through it lengthens pxInts, and the index 2 is
    // the one in that array.
    EXPECT_EQ(CallInt(*pxArrayView, kiArrAddEntry, {CellFromInt(3)}), 2);
    EXPECT_EQ(Text(*pxInts), "1 2 3");
    std::unique_ptr<CClassInstance> pxSecondView(CClassInstance::CreateReference(pxInts.get()));
    pxView.release()->Delete(&m_rxCtx);
    EXPECT_EQ(Text(*pxInts), "1 2 3") << "deleting the reference deletes nothing";

    // Once the array is gone a reference to it has no list: error 4.
    pxInts.reset();
    ClearError();
    EXPECT_EQ(Call(*dynamic_cast<CInstArray*>(pxSecondView.get()), kiArrNumEntries), kiUntouched);
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

// Adds a way to run the array's archive method on bytes in memory. Writing and reading call the
// same method, and the mode in which the archive was opened decides the direction.
class ArrayArchiveTest : public ArrayTest
{
protected:
    // The bytes DoYArc writes for p_rxArray.
    std::vector<uint8_t> Write(CInstArray& p_rxArray)
    {
        tltest::ByteStream xStream;
        YArc xArc;
        EXPECT_TRUE(xArc.OpenWrite(&xStream));
        // The script method expects a pointer object, so the local archive is wrapped in one that
        // only borrows it.
        std::unique_ptr<CInstNativPtr> pxArc(CInstNativPtr::NewBorrowed(&m_xProcess, &xArc));
        Call(p_rxArray, kiArrDoYArc, {CellFromPointer(pxArc.get())});
        // Closed before the bytes are taken, so that nothing is left pending in the archive.
        xArc.Close();
        return xStream.m_viBytes;
    }
    // Reads p_krBytes into p_rxArray; whether the archive stayed intact.
    bool Read(CInstArray& p_rxArray, const std::vector<uint8_t>& p_krBytes)
    {
        tltest::ByteStream xStream(p_krBytes);
        YArc xArc;
        EXPECT_TRUE(xArc.OpenRead(&xStream));
        std::unique_ptr<CInstNativPtr> pxArc(CInstNativPtr::NewBorrowed(&m_xProcess, &xArc));
        Call(p_rxArray, kiArrDoYArc, {CellFromPointer(pxArc.get())});
        // A failed read closes the archive, and that is the sign of damage. It has to be asked
        // before the test closes the archive itself.
        const bool bOpen = xArc.IsOpen();
        xArc.Close();
        return bOpen;
    }
};

TEST_F(ArrayArchiveTest, WritesTheCountAndEachElementsBytes)
{
    ArrayPtr pxInts = Ints({1, -2});
    // Four bytes of count, then four for each int, lowest byte first; -2 becomes FE FF FF FF.
    EXPECT_EQ(Write(*pxInts), (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));

    ArrayPtr pxBools = NewArray(kiTypeBool);
    Call(*pxBools, kiArrAddEntry, {1});
    EXPECT_EQ(Write(*pxBools), (std::vector<uint8_t>{1, 0, 0, 0, 1}));

    ArrayPtr pxTexts = Strings({"ab"});
    // The stored length of 3 includes the terminating zero, which is written too.
    EXPECT_EQ(Write(*pxTexts), (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0}));

    ArrayPtr pxVecs = NewArray(kiTypeVec3, 1);
    *dynamic_cast<CInstVec3*>(pxVecs->GetElement(0))->GetValue() = Vec3(1.0f, 2.0f, 3.0f);
    const std::vector<uint8_t> viVecBytes = Write(*pxVecs);
    // 4 bytes of count and 12 for three floats.
    ASSERT_EQ(viVecBytes.size(), 16u);
    float afValues[3];
    std::memcpy(afValues, viVecBytes.data() + 4, sizeof afValues);
    EXPECT_EQ(afValues[1], 2.0f);

    ArrayPtr pxMats = NewArray(kiTypeMat3, 2);
    EXPECT_EQ(Write(*pxMats), (std::vector<uint8_t>{2, 0, 0, 0})) << "matrices have no archive form";
}

// The count in the data decides the size, so a shorter array grows and a longer one loses its
// surplus elements.
TEST_F(ArrayArchiveTest, ReadingResizesToTheStoredCount)
{
    const std::vector<uint8_t> viBytes = Write(*Ints({4, 5, 6}));
    ArrayPtr pxShort = Ints({9});
    EXPECT_TRUE(Read(*pxShort, viBytes));
    EXPECT_EQ(Text(*pxShort), "4 5 6");
    ArrayPtr pxLong = Ints({9, 9, 9, 9, 9});
    EXPECT_TRUE(Read(*pxLong, viBytes));
    EXPECT_EQ(Text(*pxLong), "4 5 6");

    ArrayPtr pxTexts = NewArray(kiTypeString);
    EXPECT_TRUE(Read(*pxTexts, Write(*Strings({"x", "", "yz"}))));
    // The empty string in the middle shows as two spaces in a row.
    EXPECT_EQ(Text(*pxTexts), "x  yz");
}

// Value elements write the same bytes and read back the same values whether
// they live in the value block or were taken (one holder, every holder).
TEST_F(ArrayArchiveTest, ValueArraysRoundTripWhetherOrNotElementsWereTaken)
{
    // The expected bytes are put together by hand: a count of 3, then the floats 1 to 9, the
    // components of three vectors in order.
    std::vector<uint8_t> viVecBytes = {3, 0, 0, 0};
    for (int32_t i = 1; i <= 9; ++i) {
        const float fValue = static_cast<float>(i);
        uint8_t aiBytes[4];
        std::memcpy(aiBytes, &fValue, sizeof aiBytes);
        viVecBytes.insert(viVecBytes.end(), aiBytes, aiBytes + 4);
    }
    // 0 leaves everything in the block, 1 takes the last element, and 3 takes them all.
    for (int32_t iTaken : {0, 1, 3}) {
        ArrayPtr pxVecs = NewArray(kiTypeVec3);
        for (int32_t i = 0; i < 3; ++i) {
            // Element i holds 3i+1, 3i+2 and 3i+3, so element 1 is (4, 5, 6) and the bytes match
            // the list above.
            const float fBase = static_cast<float>(3 * i);
            CInstVec3 xValue(&m_xProcess, Vec3(fBase + 1.0f, fBase + 2.0f, fBase + 3.0f));
            Call(*pxVecs, kiArrAddEntry, {CellFromPointer(&xValue)});
        }
        for (int32_t i = 0; i < iTaken; ++i) {
            // Called for its side effect of making a holder; the result isn't needed.
            pxVecs->GetElement(2 - i);
        }
        EXPECT_EQ(Write(*pxVecs), viVecBytes) << iTaken;

        ArrayPtr pxRead = NewArray(kiTypeVec3, 5);
        // Index 1 is below the stored count of 3, so this element outlasts the shrinking from
        // five. Reading has to fill the existing holder instead of replacing it, since script code
        // may still point at it.
        CClassInstance* pxKept = iTaken > 0 ? pxRead->GetElement(1) : nullptr;
        EXPECT_TRUE(Read(*pxRead, viVecBytes)) << iTaken;
        ASSERT_EQ(pxRead->NumEntries(), 3) << iTaken;
        for (int32_t i = 0; i < 3; ++i) {
            const Vec3* pkValue = dynamic_cast<CInstVec3*>(pxRead->GetElement(i))->GetValue();
            // The last component of the vectors is 3, 6 and 9.
            EXPECT_EQ(pkValue->z, static_cast<float>(3 * i + 3)) << iTaken << " " << i;
        }
        if (pxKept != nullptr) {
            EXPECT_EQ(pxRead->GetElement(1), pxKept) << "a taken element keeps its holder";
        }
    }

    // Colours have no built-in archive form and no method was named.
    ArrayPtr pxColors = NewArray(kiTypeColor, 2);
    // Just the count is written, as for matrices.
    EXPECT_EQ(Write(*pxColors), (std::vector<uint8_t>{2, 0, 0, 0}));
}

// A count read from a file must be checked against the bytes that are left before the array grows.
// The bool case claims 0x100000 elements with one byte present. Matrices store no bytes, so the
// data gives no bound for their count of 0x01000000, and it has to be refused on other grounds.
TEST_F(ArrayArchiveTest, DamagedCountsFailWithoutGrowingBeyondTheData)
{
    struct SCase
    {
        const char* m_pkName;
        std::vector<uint8_t> m_viBytes;
        int32_t m_iElemType;
    } kaxCases[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, kiTypeInt},
        {"count far beyond the data", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}, kiTypeInt},
        {"count beyond the data of bytes", {0x00, 0x00, 0x10, 0x00, 1}, kiTypeBool},
        {"huge count of elements without bytes", {0x00, 0x00, 0x00, 0x01}, kiTypeMat2},
        {"string length beyond the data", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, kiTypeString},
        {"truncated count", {1, 0}, kiTypeInt},
    };
    for (const SCase& rkCase : kaxCases) {
        // Starts with two elements so that the check below can tell growth from keeping or
        // dropping elements.
        ArrayPtr pxArray = NewArray(rkCase.m_iElemType, 2);
        EXPECT_FALSE(Read(*pxArray, rkCase.m_viBytes)) << rkCase.m_pkName;
        EXPECT_LE(pxArray->NumEntries(), 2) << rkCase.m_pkName;
    }
}

// Arrays of script objects: constructors and destructors run per element,
// and the element class's operator methods order and match them.
class ArrayScriptTest : public ArrayTest
{
protected:
    // Slot numbers of the two comparison methods. Script code passes them to array methods in the
    // words that follow a call.
    static constexpr int32_t kiGreater = 3;
    static constexpr int32_t kiEqual = 4;

    void SetUp() override
    {
        // The base class switches exceptions off, which the error tests here need as well.
        ArrayTest::SetUp();
        m_xItem.AddMember("m_iKey", kiTypeInt);
        // Slots 0 and 1 are run when an element is made and destroyed. They print 100 and 101, so
        // the captured output gives the number and order of these calls.
        m_xItem.AddMethod(0, "PUSH 100; IPRINT; RET", false);
        m_xItem.AddMethod(1, "PUSH 101; IPRINT; RET", false);
        // op_Greater and op_Equal on member 0 of this and the argument.
        m_xItem.AddMethod(kiGreater, "LDPARAM 0; LDRMEMBER 0; P2VAL 0; LDMEMBER 0; P2VAL 0; ISUB; ISGZ; STPARAM 1; RET",
                          false);
        // Loads both keys and stores whether their difference is zero. Parameter 0 is the other
        // object, and the result goes to parameter 1, the cell that was pushed before it.
        m_xItem.AddMethod(kiEqual, "LDMEMBER 0; P2VAL 0; LDPARAM 0; LDRMEMBER 0; P2VAL 0; ISUB; ISZERO; STPARAM 1; RET",
                          false);
    }
    void SetKey(CClassInstance* p_pxItem, int32_t p_iKey)
    {
        // Member 0 is m_iKey, the single member the setup adds. Writing it directly avoids running
        // script code.
        CInstArray::WritePlain(dynamic_cast<CScriptInstance*>(p_pxItem)->GetMemberValue(0),
                               static_cast<uint32_t>(p_iKey));
    }
    int32_t Key(CClassInstance* p_pxItem)
    {
        return static_cast<int32_t>(CInstArray::ReadPlain(dynamic_cast<CScriptInstance*>(p_pxItem)->GetMemberValue(0)));
    }
    ArrayPtr Items(std::initializer_list<int32_t> p_kKeys)
    {
        // Creates the elements first and sets the keys after, so constructors have already printed
        // their 100s when this returns. Tests that check output clear it afterwards.
        ArrayPtr pxArray = NewArray(m_xItem.GetTypeId(), static_cast<int32_t>(p_kKeys.size()));
        int32_t i = 0;
        for (int32_t iKey : p_kKeys) {
            SetKey(pxArray->GetElement(i++), iKey);
        }
        return pxArray;
    }
    std::string Keys(const CInstArray& p_krArray)
    {
        std::string sText;
        for (int32_t i = 0; i < p_krArray.NumEntries(); ++i) {
            sText += (i == 0 ? "" : " ") + std::to_string(Key(p_krArray.GetElement(i)));
        }
        return sText;
    }
    // Runs p_krCode as a static method with p_pxArray in parameter 0.
    bool Run(const std::string& p_krCode, CInstArray* p_pxArray)
    {
        // Slot 3 is filled again on each call, so one test can run several pieces of code after
        // another. Code that doesn't assemble gives false.
        if (!m_xMain.AddMethod(3, p_krCode)) {
            return false;
        }
        // A run that failed may have left cells behind, and the parameters are counted from the
        // top.
        m_rxCtx.m_xStack.Clear();
        // An additional cell below the array, which the code sees as parameter 1.
        m_rxCtx.m_xStack.PushDW(0);
        m_rxCtx.m_xStack.PushDW(CellFromPointer(p_pxArray));
        return m_rxCtx.CallStaticByIndex(m_xMain.GetDesc(), 3);
    }
    // Gives the word that follows a CALL and names the method of the element class to compare
    // with.
    std::string Op(int32_t p_iMethod) const { return "CTPARAM " + std::to_string(p_iMethod); }

    // Both classes are built in the process of the base fixture, which is constructed before them.
    CAsmClass m_xMain{m_xProcess, "CMain"};
    CAsmClass m_xItem{m_xProcess, "CItem"};
};

// Follows two elements through their lives by what their constructor and destructor print.
TEST_F(ArrayScriptTest, ElementsAreConstructedAndDestructedThroughTheContext)
{
    ArrayPtr pxArray = NewArray(m_xItem.GetTypeId(), 2);
    EXPECT_EQ(m_xPrint.Text(), "100 \n100 \n");
    m_xPrint.Text().clear();
    // One element is destroyed at once, as part of the deletion and not later with the array.
    Call(*pxArray, kiArrDeleteEntry, {CellFromInt(0)});
    EXPECT_EQ(m_xPrint.Text(), "101 \n");
    // Released from the smart pointer because its deleter passes no context, and the destructor of
    // the last element is script code that has to run in one.
    pxArray.release()->Delete(&m_rxCtx);
    EXPECT_EQ(m_xPrint.Text(), "101 \n101 \n");
}

TEST_F(ArrayScriptTest, CodeConstructsTheArrayAndCallsWithComparisonWords)
{
    // A local array of 3 ints, filled through op_Index and the boxed
    // store, sorted and searched; the comparison words are the call's own.
    const std::string sCode = "PUSHN 1; CONSTRUCTARRAY 1, 0x3; "
                              "PUSH 9; PUSH 0; PUSH 0; LDVAR 0; CALL 4; POP; PSTVAL 0; POP; "
                              "PUSH 2; PUSH 0; PUSH 1; LDVAR 0; CALL 4; POP; PSTVAL 0; POP; "
                              "LDVAR 0; CALL 9; CTPARAM 14; "
                              "PUSH 0; PUSH 9; LDVAR 0; CALL 25; CTPARAM 11; CTPARAM 14; POP; IPRINT; "
                              "PUSH 0; PUSH 2; LDVAR 0; CALL 14; CTPARAM 65535; POP; IPRINT; "
                              "PUSH 0; LDVAR 0; CALL 5; IPRINT; "
                              "EXCEPTGET; IPRINT; DESTROYVAR 0; POP; RET";
    // The array is set to 9, 2, 0 and sorted to 0, 2, 9. The binary search for 9 prints 2, the
    // search for 2 prints 1, then come the count of 3 and the error code 0. If a comparison word
    // were left unconsumed, it would run as an instruction and spoil the output.
    ASSERT_TRUE(Run(sCode, nullptr));
    EXPECT_EQ(m_xPrint.Text(), "2 \n1 \n3 \n0 \n");
    EXPECT_EQ(LastError(), kiVMErrNone);
}

// Array members get their element type and size from their declaration when the owner is created.
// The same expectation is checked for an instance member and a static one, since they are created
// at different moments.
TEST_F(ArrayScriptTest, MemberAndStaticArraysAreMadeFromTheirElementPart)
{
    const int32_t iItem = m_xItem.GetTypeId();
    const struct
    {
        const char* m_pkName;
        // When this is kiTypeNone, the type has to be looked up by the name in the next field.
        int32_t m_iElemId;         // kiTypeNone: known by its name only
        const char* m_pkElemName;  // null: no element part
        int32_t m_iElemQualifier;
        int32_t m_iCount;
        // An element type that can't be resolved leaves the array untyped and empty: kiTypeVoid
        // and 0.
        int32_t m_iWantType;
        int32_t m_iWantCount;
    } kaxCases[] = {
        {"ints with a size", kiTypeInt, "int", kiQualValue, 3, kiTypeInt, 3},
        {"strings named only", kiTypeNone, "string", kiQualValue, 2, kiTypeString, 2},
        {"script objects", iItem, "CItem", kiQualValue, 2, iItem, 2},
        {"pointers to script objects", iItem, "CItem", kiQualPointer, 1, iItem, 1},
        {"an element type the program does not know", 9999, "CGone", kiQualValue, 2, kiTypeVoid, 0},
        {"no element part", kiTypeInt, nullptr, kiQualValue, 2, kiTypeVoid, 0},
    };
    for (const auto& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        // A new class for each case, because the element part has to be set before any object of
        // the class is made.
        CAsmClass xBag(m_xProcess, "CBag");
        xBag.AddMember("m_axA", kiTypeArray);
        xBag.AddMember("ms_axA", kiTypeArray, kiQualValue, true);
        CTypePart xElem(rkCase.m_iElemId, rkCase.m_iElemQualifier);
        xElem.m_sName = rkCase.m_pkElemName != nullptr ? rkCase.m_pkElemName : "";
        // Applies the same element part to the instance member and to the static one.
        for (CClassMember& rxMember : xBag.GetDesc()->m_vxMembers) {
            if (rkCase.m_pkElemName != nullptr) {
                rxMember.m_xType.SetElementPart(rkCase.m_iCount, xElem);
            }
        }
        // Static arrays are built in this call from the element part, so it comes after the loop
        // above.
        xBag.GetDesc()->CreateStaticMembers();
        CClassInstance* pxBag = m_rxCtx.NewInstanceAndEnd(xBag.GetDesc(), 0);
        ASSERT_NE(pxBag, nullptr);
        // The instance member has index 0 and the static one index 1, in the order they were
        // added.
        for (CClassInstance* pxHolder : {pxBag->GetMemberHolder(0, &m_xProcess), xBag.GetDesc()->GetStaticMember(1)}) {
            const CInstArray* pkArray = dynamic_cast<const CInstArray*>(pxHolder);
            ASSERT_NE(pkArray, nullptr);
            EXPECT_EQ(pkArray->GetElementType(), rkCase.m_iWantType);
            // With a pointer qualifier the elements are references. The count is part of the
            // condition because an array without a resolved type never becomes a reference array.
            EXPECT_EQ(pkArray->IsReferenceArray(), rkCase.m_iWantCount > 0 && rkCase.m_iElemQualifier == kiQualPointer);
            ASSERT_EQ(pkArray->NumEntries(), rkCase.m_iWantCount);
            if (rkCase.m_iWantCount > 0) {
                EXPECT_NE(pkArray->GetElement(rkCase.m_iWantCount - 1), nullptr);
            }
        }
        pxBag->Delete(&m_rxCtx);
        // Statics live in the class and not in the bag, so they must be released on their own
        // before the class goes out of scope.
        xBag.GetDesc()->ReleaseStaticMembers(&m_rxCtx);
    }
}

// The instruction needs a slot that exists and is still empty, and an element type the program
// knows. PUSHN reserves an empty slot, whereas the third case finds the 5 that was pushed there.
TEST_F(ArrayScriptTest, ConstructArrayChecksItsSlotAndElementType)
{
    const struct
    {
        const char* m_pkName;
        std::string m_sCode;
    } kaxCases[] = {
        {"slot above the stack", "CONSTRUCTARRAY 1, 0x50000; RET"},
        {"unknown element type", "PUSHN 1; CONSTRUCTARRAY 9999, 0; POP; RET"},
        {"slot already holding a value", "PUSH 5; CONSTRUCTARRAY 1, 0; POP; RET"},
    };
    for (const auto& rkCase : kaxCases) {
        ClearError();
        // The return value is ignored since the failure is judged by the recorded error.
        Run(rkCase.m_sCode, nullptr);
        EXPECT_EQ(LastError(), kiVMErrInternal) << rkCase.m_pkName;
    }
}

TEST_F(ArrayScriptTest, ElementOperatorsOrderAndMatchScriptObjects)
{
    ArrayPtr pxArray = Items({3, 1, 2});
    // CALL 9 sorts, and the word behind it names op_Greater of the element class, so keys 3, 1, 2
    // end up as 1, 2, 3.
    ASSERT_TRUE(Run("LDPARAM 0; CALL 9; " + Op(kiGreater) + "; RET", pxArray.get()));
    EXPECT_EQ(Keys(*pxArray), "1 2 3");

    // An object with the same key that isn't part of the array, so a match can come from op_Equal
    // alone and not from identity.
    ArrayPtr pxProbe = Items({2});
    CClassInstance* pxTwo = pxProbe->GetElement(0);
    // The binary search reads two words, first the equality method and then the order, while the
    // plain search reads just the equality method.
    const std::string sSearch = "PUSH 0; LDPARAM 1; LDPARAM 0; CALL 25; " + Op(kiEqual) + "; " + Op(kiGreater) +
                                "; POP; IPRINT; PUSH 0; LDPARAM 1; LDPARAM 0; CALL 14; " + Op(kiEqual) +
                                "; POP; IPRINT; RET";
    // Making the items has already printed constructor lines.
    m_xPrint.Text().clear();
    m_rxCtx.m_xStack.Clear();
    ASSERT_TRUE(m_xMain.AddMethod(3, sSearch));
    // Pushed from the deepest up: a spare cell, the item as parameter 1 and the array as parameter
    // 0. Run passes the array alone, so the call is set up by hand here.
    m_rxCtx.m_xStack.PushDW(0);
    m_rxCtx.m_xStack.PushDW(CellFromPointer(pxTwo));
    m_rxCtx.m_xStack.PushDW(CellFromPointer(pxArray.get()));
    ASSERT_TRUE(m_rxCtx.CallStaticByIndex(m_xMain.GetDesc(), 3));
    // Key 2 is at index 1 of the sorted array for both kinds of search.
    EXPECT_EQ(m_xPrint.Text(), "1 \n1 \n");
    EXPECT_EQ(LastError(), kiVMErrNone);

    // Without a comparison method the elements are compared as objects.
    EXPECT_EQ(CallInt(*pxArray, kiArrFindEntry, {CellFromPointer(pxTwo)}), -1);
    // The object itself is found, though without an operator its key plays no part.
    EXPECT_EQ(CallInt(*pxArray, kiArrFindEntry, {CellFromPointer(pxArray->GetElement(2))}), 2);
}

TEST_F(ArrayScriptTest, AMissingOrMisbehavingOperatorEndsTheCallWithoutAResult)
{
    ArrayPtr pxArray = Items({3, 1, 2});
    m_xPrint.Text().clear();
    // Slot 40 doesn't exist in CItem. The 77 pushed beforehand must still be on top after the
    // failed call, which shows that the stack is balanced.
    ASSERT_TRUE(Run("PUSH 77; LDPARAM 0; CALL 9; CTPARAM 40; IPRINT; RET", pxArray.get()));
    EXPECT_EQ(LastError(), kiVMErrPureVirtual);
    EXPECT_EQ(m_xPrint.Text(), "77 \n") << "the word is consumed and the stack kept";
    EXPECT_EQ(pxArray->NumEntries(), 3);

    // An operator that deletes an element of the array it compares for:
    // the deletion is refused while the sort runs, and the sort stops with
    // error 6 with every element still there.
    ClearError();
    CAsmClass xShrinker(m_xProcess, "CShrinker");
    // Elements need slots 0 and 1 to be made and destroyed; here they should do nothing.
    xShrinker.AddEmptyMethod(0);
    xShrinker.AddEmptyMethod(1);
    ASSERT_TRUE(
        xShrinker.AddMethod(3, "PUSH 0; PUSH 0; LDSTCMEMBER 0; CALL 7; POP; POP; PUSH 1; STPARAM 1; RET", false));
    ArrayPtr pxShrinking = NewArray(xShrinker.GetTypeId(), 4);
    // Puts the array where the operator can reach it, as static member 0 of its element's class,
    // so that a comparison can act on the array being sorted.
    xShrinker.GetDesc()->m_vpxStatics.AddEntry(pxShrinking.get());
    ASSERT_TRUE(Run("LDPARAM 0; CALL 9; CTPARAM 3; RET", pxShrinking.get()));
    // The test owns the array through pxShrinking, so the class must give up its pointer before
    // the array is deleted.
    xShrinker.GetDesc()->m_vpxStatics.Clear();
    EXPECT_EQ(LastError(), kiVMErrArrayBounds);
    EXPECT_EQ(pxShrinking->NumEntries(), 4);
}

// Operators that contradict themselves (always "greater", or greater for
// equal keys): the sort ends and keeps each element exactly once.
TEST_F(ArrayScriptTest, AnInconsistentOrderStillEndsWithEveryElementOnce)
{
    const struct
    {
        const char* m_pkName;
        const char* m_pkCode;
    } kaxCases[] = {
        {"always greater", "PUSH 1; STPARAM 1; RET"},
        {"greater or equal", "LDPARAM 0; LDRMEMBER 0; P2VAL 0; LDMEMBER 0; P2VAL 0; ISUB; ISGEZ; STPARAM 1; RET"},
    };
    for (const auto& rkCase : kaxCases) {
        ClearError();
        // Replaces slot 5 in each round, leaving the proper operators in slots 3 and 4 untouched.
        ASSERT_TRUE(m_xItem.AddMethod(5, rkCase.m_pkCode, false));
        // The key 4 occurs four times, which gives the "greater or equal" operator equal pairs to
        // contradict itself on.
        ArrayPtr pxArray = Items({4, 1, 4, 3, 4, 2, 0, 4});
        // Keeps the addresses of the elements rather than their keys. An element lost and another
        // doubled could otherwise go unnoticed among equal keys.
        std::vector<CClassInstance*> vpxBefore;
        for (int32_t i = 0; i < pxArray->NumEntries(); ++i) {
            vpxBefore.push_back(pxArray->GetElement(i));
        }
        ASSERT_TRUE(Run("LDPARAM 0; CALL 9; CTPARAM 5; RET", pxArray.get())) << rkCase.m_pkName;
        EXPECT_EQ(LastError(), kiVMErrNone) << rkCase.m_pkName;
        std::vector<CClassInstance*> vpxAfter;
        for (int32_t i = 0; i < pxArray->NumEntries(); ++i) {
            vpxAfter.push_back(pxArray->GetElement(i));
        }
        // The order after such a sort means nothing, so both lists are sorted by address and
        // compared as collections.
        std::sort(vpxBefore.begin(), vpxBefore.end());
        std::sort(vpxAfter.begin(), vpxAfter.end());
        EXPECT_EQ(vpxAfter, vpxBefore) << rkCase.m_pkName;
    }
}

}  // namespace

namespace {

// Index and count in the interpreter's loop: an element read through the
// reference op_Index leaves, and the general path's error 6 for an index
// outside the array (whose result is then not read: that would be error 4).
TEST_F(ArrayScriptTest, IndexInTheLoopReadsElementsAndRefusesOutsideIndices)
{
    // Indices 0 and 2 are the ends of an array of three; 3 and -1 lie just outside on either side.
    const struct
    {
        int32_t m_iIndex;
        int32_t m_iError;
    } kaxCases[] = {{0, kiVMErrNone}, {2, kiVMErrNone}, {3, kiVMErrArrayBounds}, {-1, kiVMErrArrayBounds}};
    for (const auto& rkCase : kaxCases) {
        ClearError();
        m_xPrint.Text().clear();
        ArrayPtr pxArray = NewArray(kiTypeInt, 3);
        for (int32_t i = 0; i < 3; ++i) {
            CInstArray::WritePlain(pxArray->GetElement(i), static_cast<uint32_t>(10 + i));
        }
        // Prints the count first, then calls op_Index. The POP after the call drops the index and
        // leaves the result cell. A valid index has its reference loaded and printed, while after
        // an error the cell is merely dropped.
        const std::string sCode = "PUSH 0; LDPARAM 0; CALL 5; IPRINT; PUSH 0; PUSH " + std::to_string(rkCase.m_iIndex) +
                                  "; LDPARAM 0; CALL 4; POP; " +
                                  (rkCase.m_iError == kiVMErrNone ? "P2VAL 0; IPRINT; RET" : "POP; RET");
        Run(sCode, pxArray.get());
        EXPECT_EQ(LastError(), rkCase.m_iError) << rkCase.m_iIndex;
        if (rkCase.m_iError == kiVMErrNone) {
            // The elements are 10, 11 and 12, so index 2 prints 12.
            EXPECT_EQ(m_xPrint.Text(), "3 \n" + std::to_string(10 + rkCase.m_iIndex) + " \n");
        }
    }
}

// "op_Index; POP; P2VAL" in the loop reads the element's value in one step,
// and so does the whole "PUSH; LDVAR i; LDVAR a; op_Index; POP; P2VAL" of
// locals: a byte load takes one byte of the cell, an element in the value
// block or in its own holder reads the same, an index outside is error 6,
// and an empty element of a reference array is refused as P2VAL refuses it.
TEST_F(ArrayScriptTest, IndexThenLoadReadsTheElementOrRefusesAnEmptyOne)
{
    // The stored word is 0x101. An int load gives 257, and a load of one byte gives 1, so the two
    // can be told apart. Cases come in pairs with the value in a holder and in the block, and the
    // last one has a reference that was never bound.
    const struct
    {
        int32_t m_iType;
        bool m_bReference;
        bool m_bHolder;
        int32_t m_iIndex;
        const char* m_pkLoad;
        const char* m_pkPrinted;
        int32_t m_iError;
    } kaxCases[] = {
        {kiTypeInt, false, true, 0, "P2VAL 0", "257 \n", kiVMErrNone},
        {kiTypeInt, false, false, 0, "P2VAL 0", "257 \n", kiVMErrNone},
        {kiTypeBool, false, true, 0, "P2VAL 2", "1 \n", kiVMErrNone},
        {kiTypeBool, false, false, 0, "P2VAL 2", "1 \n", kiVMErrNone},
        {kiTypeInt, false, false, 1, "P2VAL 0", "", kiVMErrArrayBounds},
        {kiTypeInt, true, true, 0, "P2VAL 0", "0 \n", kiVMErrInvalidPointer},
    };
    // The first form takes the array from a parameter. The second copies index and array into
    // locals 0 and 1 first, which gives the longer sequence that the loop may handle in one step.
    const char* const kapkForms[] = {"PUSH 0; PUSH {i}; LDPARAM 0; CALL 4; POP; {load}; IPRINT; RET",
                                     "PUSHN 2; PUSH {i}; STVAR 0; LDPARAM 0; STVAR 1; PUSH 0; LDVAR 0; LDVAR 1; "
                                     "CALL 4; POP; {load}; IPRINT; POPN 2; RET"};
    for (const auto& rkCase : kaxCases) {
        for (const char* pkForm : kapkForms) {
            SCOPED_TRACE(std::string(pkForm) + " " + rkCase.m_pkLoad + " holder " + std::to_string(rkCase.m_bHolder));
            ClearError();
            m_xPrint.Text().clear();
            ArrayPtr pxArray = NewArray(rkCase.m_iType, 1, rkCase.m_bReference);
            if (rkCase.m_bHolder) {
                // Taking the element makes a holder, so the value goes there; the other branch
                // writes the block directly and makes none.
                CInstArray::WritePlain(pxArray->GetElement(0), 0x101u);
            } else {
                pxArray->SetPlainValue(0, 0x101u);
            }
            std::string sCode = pkForm;
            // The numbers 3 and 6 here and below are the lengths of the placeholders {i} and
            // {load}.
            sCode.replace(sCode.find("{i}"), 3, std::to_string(rkCase.m_iIndex));
            // After a bounds error there is no reference to load. Loading anyway would replace
            // error 6 by error 4, so the code drops the cell and pushes a 0 to keep the stack
            // depth the same.
            sCode.replace(sCode.find("{load}"), 6,
                          rkCase.m_iError == kiVMErrArrayBounds ? std::string("POP; PUSH 0") : rkCase.m_pkLoad);
            Run(sCode, pxArray.get());
            EXPECT_EQ(LastError(), rkCase.m_iError);
            // For bounds errors the printed number is just that filler 0, so it isn't compared.
            if (rkCase.m_iError != kiVMErrArrayBounds) {
                EXPECT_EQ(m_xPrint.Text(), rkCase.m_pkPrinted);
            }
        }
    }
}

// AddEntry in the interpreter's loop: a value array of a plain type takes
// the value into a fresh element; a reference array's element refers to
// the argument, as the general path makes it.
TEST_F(ArrayScriptTest, AddEntryInTheLoopStoresValuesAndBindsReferences)
{
    // Declared outside the loop so that the object a reference element is bound to outlives the
    // array.
    ArrayPtr pxSource = NewArray(kiTypeInt, 1);
    CInstArray::WritePlain(pxSource->GetElement(0), 41u);
    for (const bool bReference : {false, true}) {
        SCOPED_TRACE(bReference ? "reference array" : "value array");
        ClearError();
        m_xPrint.Text().clear();
        m_rxCtx.m_xStack.Clear();
        // Starts with two elements, so the new one must get index 2, which the code prints.
        ArrayPtr pxArray = NewArray(kiTypeInt, 2, bReference);
        // A value array takes the int itself in the cell, a reference array the address of the
        // object to bind.
        const VMCell iArg = bReference ? CellFromPointer(pxSource->GetElement(0)) : CellFromInt(7);
        // Parameter 0 is the array and parameter 1 the argument. The POP removes the argument,
        // which leaves the new index to be printed.
        ASSERT_TRUE(m_xMain.AddMethod(3, "PUSH 0; LDPARAM 1; LDPARAM 0; CALL 6; POP; IPRINT; RET"));
        m_rxCtx.m_xStack.PushDW(0);
        m_rxCtx.m_xStack.PushDW(iArg);
        m_rxCtx.m_xStack.PushDW(CellFromPointer(pxArray.get()));
        ASSERT_TRUE(m_rxCtx.CallStaticByIndex(m_xMain.GetDesc(), 3));
        EXPECT_EQ(LastError(), kiVMErrNone);
        EXPECT_EQ(m_xPrint.Text(), "2 \n");
        ASSERT_EQ(pxArray->NumEntries(), 3);
        CClassInstance* pxAdded = pxArray->GetElement(2);
        EXPECT_EQ(pxAdded->IsPointer(), bReference);
        // Reading goes through the reference, so it gives the 41 of the source object, while the
        // value array holds its own 7.
        EXPECT_EQ(CInstArray::ReadPlain(pxAdded), bReference ? 41u : 7u);
        if (bReference) {
            // Changing the source afterwards tells a binding from a copy, which would still read
            // 41.
            CInstArray::WritePlain(pxSource->GetElement(0), 42u);
            EXPECT_EQ(CInstArray::ReadPlain(pxAdded), 42u) << "the element refers to the argument";
        }
    }
}

}  // namespace
