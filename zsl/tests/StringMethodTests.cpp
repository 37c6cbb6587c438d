/*
 * Runs the script string's built-in methods through the same call path a script uses and compares
 * the result cell, the receiver's text afterwards and the recorded VM error. The fixture finds a
 * method by its signature text, lays a result cell and the arguments on the default context's
 * stack, calls the receiver and turns the cell it left into readable text. Table tests feed many
 * rows through that path. The later tests also push cells by hand to check refused indices and a
 * stack that is too short. All tests of the fixture rely on the stack being empty when a call is
 * prepared, so a test that pushes by itself has to clear it afterwards.
 */
#include "ZslNativeStandIn.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslStringMethods.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Marks a result cell that no method has written. An int result of 24301 (0x5EED) would look the
// same, so no expected value in the tables may equal it.
constexpr VMCell kiSentinel = 0x5EED;
const VMCell kiNull = CellFromPointer(nullptr);

VMCell I(int32_t p_iValue)
{
    return CellFromInt(p_iValue);
}

// An array stand-in: AddEntry (method 6) keeps a copy of the string
// argument and answers its index; with m_bRefuse it serves nothing.
class CPieceArray : public zsltest::CNativeStandIn
{
public:
    CPieceArray() : CNativeStandIn(nullptr, kiTypeArray, kiInstOwnsStorage) {}

    bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) override
    {
        // A return of false means that the method is not served. Split has to turn that into an
        // error, which the refusing array below relies on.
        if (m_bRefuse || p_iIndex != 6) {
            return false;
        }
        CVMStack& rxStack = p_pxContext->m_xStack;
        // PopValue takes the argument off, so it is pushed back in the next step to keep the stack
        // height the caller expects. If the value is not a string the cast yields null, and a null
        // cell goes back in its place.
        const auto* pkPiece = dynamic_cast<const CInstString*>(rxStack.PopValue());
        rxStack.PushDW(CellFromPointer(pkPiece));
        m_vsPieces.push_back(pkPiece != nullptr ? pkPiece->GetValue()->c_str() : "<no string>");
        // With the argument on top at GetTop() - 1, the result cell lies right beneath it at
        // GetTop() - 2. The index is the size after the append minus one: if "old" is already
        // stored, the first piece answers 1.
        rxStack.SetAt(rxStack.GetTop() - 2, CellFromInt(static_cast<int32_t>(m_vsPieces.size()) - 1));
        return true;
    }

    std::vector<std::string> m_vsPieces;
    bool m_bRefuse = false;
};

class StringMethod : public ::testing::Test
{
protected:
    // Runs for each test before its body, so failures are read from m_iLastVMError through
    // LastError().
    void SetUp() override { m_xProcess.GetMonitor().m_bExceptionsDisabled = true; }

    VMCell Str(const char* p_pkText)
    {
        // The cell holds only a raw pointer, so the fixture owns the string until the test ends.
        // Holding it through unique_ptr keeps its address valid when the vector grows; strings
        // stored by value would move and leave earlier cells dangling.
        m_vpxArgs.push_back(std::make_unique<CInstString>(nullptr, YStr(p_pkText)));
        return CellFromPointer(m_vpxArgs.back().get());
    }
    int32_t LastError() { return m_xProcess.GetMonitor().m_iLastVMError; }

    // Calls the method of that signature on p_rxSelf with the arguments
    // (first one first) and renders what it left in the result cell: "-"
    // untouched, "self", a new string in quotes, a number, true/false or
    // the character.
    std::string Run(CInstString& p_rxSelf, const char* p_pkSignature, const std::vector<VMCell>& p_kviArgs)
    {
        // A signature that is not in the method table gives a readable marker instead of a crash,
        // and nothing has been pushed by then.
        const CBuiltinMethodInfo* pkInfo = GetStringMethodInfo(FindStringMethod(p_pkSignature));
        if (pkInfo == nullptr) {
            return "<no such method>";
        }
        CVMStack& rxStack = m_xProcess.GetDefCtx().m_xStack;
        // The result cell goes in first and ends up below the arguments. Those follow last to
        // first, so that the first one is on top: for Mid@int@int with 1 and 100 the stack reads,
        // from the bottom, sentinel, 100, 1.
        rxStack.PushDW(kiSentinel);
        for (auto it = p_kviArgs.rbegin(); it != p_kviArgs.rend(); ++it) {
            rxStack.PushDW(*it);
        }
        EXPECT_TRUE(p_rxSelf.CallMethod(pkInfo->m_iIndex, &m_xProcess.GetDefCtx())) << p_pkSignature;
        // Holds only if the stack was empty before the call. Two arguments plus the result cell
        // make 3.
        EXPECT_EQ(rxStack.GetTop(), static_cast<int32_t>(p_kviArgs.size()) + 1) << "a dispatcher never pops";
        // The caller removes the arguments, which brings the result cell to the top. Popping it
        // leaves the stack empty for the next call.
        rxStack.Drop(static_cast<int32_t>(p_kviArgs.size()));
        return Render(p_rxSelf, pkInfo->m_iResultType, rxStack.PopDW());
    }

    std::string Render(const CInstString& p_krSelf, int32_t p_iResultType, VMCell p_iCell)
    {
        // Has to come before the switch: for a string method the sentinel would otherwise be taken
        // for a pointer and deleted.
        if (p_iCell == kiSentinel) {
            return "-";
        }
        switch (p_iResultType) {
        case kiTypeString: {
            // The receiver is owned by the test, so it must be recognised before the cell is
            // handed to the unique_ptr below, which would delete it.
            if (p_iCell == CellFromPointer(&p_krSelf)) {
                return "self";
            }
            // A new string belongs to whoever takes the result. It is freed at the end of this
            // block, after its text has been copied into the returned std::string.
            std::unique_ptr<CClassInstance> pxNew(PointerFromCell<CClassInstance>(p_iCell));
            const auto* pkNew = dynamic_cast<const CInstString*>(pxNew.get());
            // A valid result owns its text and is bound to the process that ran the call, not to
            // the null process of the arguments made by Str().
            if (pkNew == nullptr || pkNew->m_iFlags != kiInstOwnsStorage || pkNew->m_pxProcess != &m_xProcess) {
                return "<not a new string>";
            }
            return "'" + std::string(pkNew->GetValue()->c_str()) + "'";
        }
        case kiTypeBool:
            // Only the exact cells 0 and 1 count as bool, so a stray nonzero value shows up as
            // "<bad bool>" and not as true.
            return p_iCell == 1 ? "true" : p_iCell == 0 ? "false" : "<bad bool>";
        case kiTypeChar:
            // A zero character is shown as a backslash and a 0. A std::string holding one zero
            // byte would be hard to read in a failure message.
            return p_iCell == 0 ? "\\0" : std::string(1, static_cast<char>(p_iCell));
        case kiTypeReal:
            return std::to_string(FloatFromCell(p_iCell));
        case kiTypeInt:
            return std::to_string(IntFromCell(p_iCell));
        // Reached when a method whose result type is not listed above wrote to the cell anyway.
        // For such a method "-" is therefore proof that it left the cell alone.
        default:
            return "<written>";
        }
    }

    CZSLProcess m_xProcess;
    std::vector<std::unique_ptr<CInstString>> m_vpxArgs;
};

// Checks result and side effect together for each row, so a method that should only read is also
// caught when it changes the receiver.
TEST_F(StringMethod, MethodsOnTheReceiversText)
{
    struct CCase
    {
        const char* m_pkText;
        const char* m_pkSignature;
        // Given in script order; Run reverses them. The Str() cells are made while the table is
        // built and stay valid for the whole test.
        std::vector<VMCell> m_viArgs;
        std::string m_sResult;
        // Text of the receiver after the call, equal to m_pkText where the method must not change
        // it.
        const char* m_pkAfter;
    };
    // Some rows fix results that are easy to break. Mid(-1) answers all of "abc" but Mid(-1, 2) is
    // empty. Left(5) answers the whole text where Right(5) is empty. Replacing "aa" in "aaa" does
    // not overlap: one hit, leaving "ba". Deleting 2 characters from -3 in "hello" starts at 0 and
    // still removes 2, leaving "llo". Inserting an empty string answers 0, not the length. Byte
    // 0xE9 (233) sorts after 'e' (101), so characters compare as unsigned.
    const std::vector<CCase> kvxCases = {
        // Assignment operators answer the receiver itself.
        {"abc", "op_Assign@string", {Str("xy")}, "self", "xy"},
        {"abc", "op_Assign@string", {kiNull}, "self", ""},
        {"abc", "op_Assign@char", {'z'}, "self", "z"},
        {"abc", "op_AddAssign@string", {Str("de")}, "self", "abcde"},
        {"abc", "op_AddAssign@char", {'d'}, "self", "abcd"},
        {"abc", "op_AddAssign@char", {0}, "self", "abc"},
        {"abcabc", "op_SubAssign@string", {Str("bc")}, "self", "aa"},
        {"abcabc", "op_SubAssign@string", {Str("")}, "self", "abcabc"},
        {"abcabc", "op_SubAssign@char", {'a'}, "self", "bcbc"},
        // Operators that make a new string leave the receiver alone.
        {"abc", "op_Add@string", {Str("de")}, "'abcde'", "abc"},
        {"abc", "op_Add@string", {kiNull}, "'abc'", "abc"},
        {"abc", "op_Add@char", {'d'}, "'abcd'", "abc"},
        {"abcabc", "op_Sub@string", {Str("bc")}, "'aa'", "abcabc"},
        {"abc", "op_Sub@string", {Str("")}, "'abc'", "abc"},
        {"abc", "op_Sub@char", {'x'}, "'abc'", "abc"},
        // Comparisons.
        {"abc", "op_Equal@string", {Str("abc")}, "true", "abc"},
        {"", "op_Equal@string", {kiNull}, "true", ""},
        {"ab", "op_Equal@char", {'a'}, "false", "ab"},
        {"a", "op_Equal@char", {'a'}, "true", "a"},
        {"ab", "op_NotEqual@char", {'a'}, "true", "ab"},
        {"a", "op_NotEqual@char", {'a'}, "false", "a"},
        {"abc", "op_NotEqual@string", {Str("abd")}, "true", "abc"},
        {"abc", "op_Less@string", {Str("abd")}, "true", "abc"},
        {"abc", "op_Greater@string", {Str("ab")}, "true", "abc"},
        {"abc", "op_LessEqual@string", {Str("abc")}, "true", "abc"},
        {"abc", "op_GreaterEqual@string", {Str("b")}, "false", "abc"},
        {"abc", "Compare@string", {Str("abd")}, "-1", "abc"},
        {"abc", "Compare@string", {kiNull}, "1", "abc"},
        {"", "Compare@string", {Str("")}, "0", ""},
        {"\xE9", "Compare@string", {Str("e")}, "1", "\xE9"},
        {"abx", "Compare@string@int", {Str("aby"), I(2)}, "0", "abx"},
        {"ABC", "CompareNoCase@string", {Str("abc")}, "0", "ABC"},
        {"ABx", "CompareNoCase@string@int", {Str("aby"), I(2)}, "0", "ABx"},
        // Characters and length; indices outside the text are no error.
        {"abc", "GetAt@int", {I(1)}, "b", "abc"},
        {"abc", "GetAt@int", {I(3)}, "\\0", "abc"},
        {"abc", "GetAt@int", {I(-1)}, "\\0", "abc"},
        {"abc", "SetAt@int@char", {I(1), 'X'}, "-", "aXc"},
        {"abc", "SetAt@int@char", {I(3), 'X'}, "-", "abc"},
        {"abc", "SetAt@int@char", {I(-1), 'X'}, "-", "abc"},
        {"abc", "GetLength", {}, "3", "abc"},
        {"abc", "Empty", {}, "-", ""},
        {"", "IsEmpty", {}, "true", ""},
        {"abc", "IsEmpty", {}, "false", "abc"},
        // Substrings.
        {"abc", "Mid@int", {I(1)}, "'bc'", "abc"},
        {"abc", "Mid@int", {I(-1)}, "'abc'", "abc"},
        {"abc", "Mid@int", {I(5)}, "''", "abc"},
        {"abc", "Mid@int@int", {I(-1), I(2)}, "''", "abc"},
        {"abc", "Mid@int@int", {I(1), I(100)}, "'bc'", "abc"},
        {"abc", "Mid@int@int", {I(1), I(-1)}, "''", "abc"},
        {"abc", "Mid@int@int", {I(INT32_MAX), I(INT32_MAX)}, "''", "abc"},
        {"abc", "Left@int", {I(5)}, "'abc'", "abc"},
        {"abc", "Left@int", {I(2)}, "'ab'", "abc"},
        {"abc", "Right@int", {I(5)}, "''", "abc"},
        {"abc", "Right@int", {I(2)}, "'bc'", "abc"},
        {"abc", "Right@int", {I(INT32_MIN)}, "''", "abc"},
        {"aabcx", "SpanIncluding@string", {Str("ab")}, "'aab'", "aabcx"},
        {"abc,d", "SpanExcluding@string", {Str(",")}, "'abc'", "abc,d"},
        // Trimming.
        {" \tab ", "TrimLeft", {}, "-", "ab "},
        {"xxab", "TrimLeft@char", {'x'}, "-", "ab"},
        {".,ab", "TrimLeft@string", {Str(",.")}, "-", "ab"},
        {" ab \n", "TrimRight", {}, "-", " ab"},
        {"abxx", "TrimRight@char", {'x'}, "-", "ab"},
        {"ab..,,", "TrimRight@string", {Str(".,")}, "-", "ab"},
        // Searching; starts outside the text find nothing.
        {"abcabc", "Find@char", {'c'}, "2", "abcabc"},
        {"abcabc", "FindRev@char", {'c'}, "5", "abcabc"},
        {"abc", "Find@char@int", {'c', I(3)}, "-1", "abc"},
        {"abcabc", "Find@char@int", {'a', I(1)}, "3", "abcabc"},
        {"abc", "Find@char@int", {'a', I(-5)}, "0", "abc"},
        {"abc", "FindOneOf@string", {Str("xc")}, "2", "abc"},
        {"abc", "FindOneOf@string@int", {Str("a"), I(1)}, "-1", "abc"},
        {"abc", "FindOneOf@string@int", {Str("c"), I(99)}, "-1", "abc"},
        {"abcab", "Find@string", {Str("ca")}, "2", "abcab"},
        {"abcab", "Find@string@int", {Str("ab"), I(1)}, "3", "abcab"},
        {"abcab", "Find@string@int", {Str("ab"), I(5)}, "-1", "abcab"},
        {"abcab", "Find@string@int", {Str("b"), I(INT32_MIN)}, "1", "abcab"},
        {"", "Find@string", {Str("a")}, "-1", ""},
        // Changes that answer a count or the new length.
        {"abab", "Replace@char@char", {'a', 'x'}, "2", "xbxb"},
        {"abab", "Replace@char@char", {'a', 'a'}, "0", "abab"},
        {"abcab", "Replace@string@string", {Str("ab"), Str("xyz")}, "2", "xyzcxyz"},
        {"aaa", "Replace@string@string", {Str("aa"), Str("b")}, "1", "ba"},
        {"abc", "Replace@string@string", {Str(""), Str("x")}, "0", "abc"},
        {"abc", "Replace@string@string", {Str("b"), kiNull}, "1", "ac"},
        {"abcb", "Remove@char", {'b'}, "2", "ac"},
        {"ab", "Insert@int@char", {I(99), 'x'}, "3", "abx"},
        {"ab", "Insert@int@char", {I(-4), 'x'}, "3", "xab"},
        {"ab", "Insert@int@string", {I(1), Str("xy")}, "4", "axyb"},
        {"ab", "Insert@int@string", {I(0), Str("")}, "0", "ab"},
        {"ab", "Insert@int@string", {I(99), Str("c")}, "3", "abc"},
        {"hello", "Delete@int", {I(1)}, "4", "hllo"},
        {"hello", "Delete@int@int", {I(1), I(2)}, "3", "hlo"},
        {"hello", "Delete@int@int", {I(7), I(1)}, "5", "hello"},
        {"hello", "Delete@int@int", {I(3), I(INT32_MAX)}, "3", "hel"},
        {"hello", "Delete@int@int", {I(-3), I(2)}, "3", "llo"},
        {"hello", "Delete@int@int", {I(1), I(-4)}, "5", "hello"},
        {"aBc1", "MakeUpper", {}, "-", "ABC1"},
        {"aBc1", "MakeLower", {}, "-", "abc1"},
        // Numbers.
        {"12ab", "ToInt", {}, "12", "12ab"},
        {"-7", "ToInt", {}, "-7", "-7"},
        {"99999999999", "ToInt", {}, std::to_string(INT32_MAX), "99999999999"},
        {"x", "ToInt", {}, "0", "x"},
        {"1.5", "ToReal", {}, std::to_string(1.5f), "1.5"},
        {"1e300", "ToReal", {}, std::to_string(HUGE_VALF), "1e300"},
    };
    for (const CCase& rkCase : kvxCases) {
        // Each row gets its own receiver, because many methods change it and the next row must
        // start from its own text.
        CInstString xSelf(&m_xProcess, YStr(rkCase.m_pkText));
        EXPECT_EQ(Run(xSelf, rkCase.m_pkSignature, rkCase.m_viArgs), rkCase.m_sResult)
            << rkCase.m_pkText << " " << rkCase.m_pkSignature;
        EXPECT_STREQ(xSelf.GetValue()->c_str(), rkCase.m_pkAfter) << rkCase.m_pkText << " " << rkCase.m_pkSignature;
    }
    // Null string arguments, indices outside the text and numbers too large for the result type
    // all belong to normal use and record no error.
    EXPECT_EQ(LastError(), kiVMErrNone);
}

// A string instance built on a pointer to a native YStr works on that very object, so a script's
// change is visible to native code.
TEST_F(StringMethod, ChangesReachABorrowedNativeString)
{
    YStr sNative("ab");
    // Copied before the call, so that both share one text when the append happens.
    const YStr sShared(sNative);
    CInstString xBorrowed(&m_xProcess, &sNative);
    EXPECT_EQ(Run(xBorrowed, "op_AddAssign@char", {'c'}), "self");
    EXPECT_EQ(sNative, YStr("abc"));
    EXPECT_EQ(sShared, YStr("ab"));  // copy on write: a sharer keeps its text
}

TEST_F(StringMethod, SplitAppendsThePiecesThroughTheArraysAddEntry)
{
    struct CCase
    {
        const char* m_pkText;
        const char* m_pkSeparators;
        bool m_bSkipEmpty;
        std::vector<std::string> m_vsPieces;
    };
    // An empty piece is kept at the start and in the middle but not at the end: ",a" gives "" and
    // "a", while "a,b," gives just "a" and "b". Each character of the separator text separates on
    // its own. An empty separator text cuts the string into single characters, and an empty string
    // adds nothing.
    const std::vector<CCase> kvxCases = {
        {"a,,b", ",", false, {"old", "a", "", "b"}},
        {"a,,b", ",", true, {"old", "a", "b"}},
        {"a,b,", ",", false, {"old", "a", "b"}},
        {",a", ",", false, {"old", "", "a"}},
        {",a", ",", true, {"old", "a"}},
        {"a;b,c", ",;", false, {"old", "a", "b", "c"}},
        {"abc", "", false, {"old", "a", "b", "c"}},
        {"", ",", false, {"old"}},
    };
    for (const CCase& rkCase : kvxCases) {
        CPieceArray xArray;
        xArray.m_vsPieces.push_back("old");  // the array is not emptied
        CInstString xSelf(&m_xProcess, YStr(rkCase.m_pkText));
        // In script order: target array, separators, skip flag. The bool becomes a cell of 0 or 1.
        const std::vector<VMCell> kviArgs = {CellFromPointer(&xArray), Str(rkCase.m_pkSeparators),
                                             static_cast<VMCell>(rkCase.m_bSkipEmpty)};
        // The index that AddEntry answers belongs in a cell of the nested call. If it reached
        // Split's own result cell, this would not read "-".
        EXPECT_EQ(Run(xSelf, "Split@array@string@bool", kviArgs), "-");
        EXPECT_EQ(xArray.m_vsPieces, rkCase.m_vsPieces) << rkCase.m_pkText << " skip " << rkCase.m_bSkipEmpty;
        EXPECT_STREQ(xSelf.GetValue()->c_str(), rkCase.m_pkText);
    }
    EXPECT_EQ(LastError(), kiVMErrNone);
}

// Separates two failures: a target that is no array at all, and an array that does not serve the
// call.
TEST_F(StringMethod, SplitIntoNoArrayOrAnArrayWithoutAddEntryIsReported)
{
    CInstString xSelf(&m_xProcess, YStr("a,b"));
    CInstString xNotAnArray(&m_xProcess, YStr("x"));
    for (VMCell iTarget : {kiNull, CellFromPointer(&xNotAnArray)}) {
        // Cleared for each target, since the second check could otherwise pass on the error left
        // by the first.
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        EXPECT_EQ(Run(xSelf, "Split@array@string@bool", {iTarget, Str(","), 0}), "-");
        EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    }
    CPieceArray xRefusing;
    xRefusing.m_bRefuse = true;
    // The error code expected here differs from the one left by the loop, so it needs no clearing
    // first.
    EXPECT_EQ(Run(xSelf, "Split@array@string@bool", {CellFromPointer(&xRefusing), Str(","), 0}), "-");
    EXPECT_EQ(LastError(), kiVMErrPureVirtual);
}

// Checks the edges of the index range and that a refused call leaves stack and error state as they
// were.
TEST_F(StringMethod, OnlyTheStringsIndicesAreServed)
{
    CInstString xSelf(&m_xProcess, YStr("abc"));
    CVMStack& rxStack = m_xProcess.GetDefCtx().m_xStack;
    rxStack.PushDW(kiSentinel);
    // Index 59 is Split, as checked below, so 60 lies just past it.
    for (int32_t iIndex : {-1, 60, 1000, INT32_MIN}) {
        EXPECT_FALSE(xSelf.CallMethod(iIndex, &m_xProcess.GetDefCtx())) << iIndex;
    }
    // Without a context there is no stack to work on, and the call answers false.
    EXPECT_FALSE(xSelf.CallMethod(24, nullptr));
    // Indices 0 and 1 are accepted but neither write the result cell nor record an error.
    EXPECT_TRUE(xSelf.CallMethod(0, &m_xProcess.GetDefCtx()));
    EXPECT_TRUE(xSelf.CallMethod(1, &m_xProcess.GetDefCtx()));
    EXPECT_EQ(rxStack.GetTop(), 1);
    EXPECT_EQ(rxStack.Peek(0), kiSentinel);
    EXPECT_EQ(LastError(), kiVMErrNone);
    rxStack.Clear();

    // The indices are fixed numbers, so reordering the method table fails here. The lookup needs
    // the full parameter list: "Find@int" matches none of the overloads and gives -1, as does a
    // null signature.
    EXPECT_EQ(FindStringMethod("Find@string@int"), 47);
    EXPECT_EQ(FindStringMethod("Mid@int@int"), 30);
    EXPECT_EQ(FindStringMethod("Split@array@string@bool"), 59);
    EXPECT_EQ(FindStringMethod("Find@int"), -1);
    EXPECT_EQ(FindStringMethod(nullptr), -1);
}

TEST_F(StringMethod, BadReceiverArgumentsOrStackAreReportedWithoutResult)
{
    // A string in reference mode that has been given no native string. Even GetLength reports this
    // and does not answer 0.
    CInstString xUnbound(&m_xProcess, kxReferenceMode);
    EXPECT_EQ(Run(xUnbound, "GetLength", {}), "-");
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);

    CInstString xSelf(&m_xProcess, YStr("abc"));
    CInstPoint xPoint(nullptr, YPnt(1, 2));
    // Is a string but has no text bound, unlike a null argument, which the table above treats as
    // empty text.
    CInstString xDead(nullptr, kxReferenceMode);
    for (VMCell iBad : {CellFromPointer(&xPoint), CellFromPointer(&xDead)}) {
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        EXPECT_EQ(Run(xSelf, "op_AddAssign@string", {iBad}), "-");
        EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
        // The bad cell is the second argument here. The receiver must still read "abc", so the
        // arguments have to be checked before the first change.
        EXPECT_EQ(Run(xSelf, "Replace@string@string", {Str("a"), iBad}), "-");
        EXPECT_STREQ(xSelf.GetValue()->c_str(), "abc");
    }

    // Two arguments announced, one cell on the stack.
    m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    CVMStack& rxStack = m_xProcess.GetDefCtx().m_xStack;
    // Pushed by hand, because Run would supply the right number of cells.
    rxStack.PushDW(I(1));
    // True means that the index is served, even though the call fails. The failure itself shows
    // only in the recorded error.
    EXPECT_TRUE(xSelf.CallMethod(FindStringMethod("Mid@int@int"), &m_xProcess.GetDefCtx()));
    EXPECT_EQ(LastError(), kiVMErrStackCorrupted);
    EXPECT_EQ(rxStack.GetTop(), 1);
    EXPECT_EQ(rxStack.Peek(0), I(1));
    rxStack.Clear();
}

TEST_F(StringMethod, TextBeyondTheStringSizeLimitIsRefused)
{
    // Replacing each of the 65536 characters by 32768 gives 2147483648, one more than an int32_t
    // can hold. The total must be checked before the text is built, and the receiver keeps its old
    // length.
    CInstString xSelf(&m_xProcess, YStr(std::string(65536, 'a').c_str()));
    const VMCell iLong = Str(std::string(32768, 'b').c_str());
    EXPECT_EQ(Run(xSelf, "Replace@string@string", {Str("a"), iLong}), "-");
    EXPECT_EQ(LastError(), kiVMErrInternal);
    EXPECT_EQ(xSelf.GetValue()->GetLength(), 65536);
}

}  // namespace
