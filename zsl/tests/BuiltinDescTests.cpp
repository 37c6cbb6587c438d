/*
 * Tests the class descriptors of the built-in types: which types get one, what instances they
 * make, and how static calls turn script values into strings. The fixture installs the descriptors
 * before a test looks one up. Call lays out the VM stack, runs a variant and hands over the new
 * instance; Convert builds on it and reduces a string result to its text, or to a marker if there
 * is none. Call expects the process's stack to be empty on entry and leaves it empty.
 */
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslBuiltinDesc.h"
#include "zslInstCtor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class BuiltinDesc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With exceptions off, the tests can read a VM error from m_iLastVMError after the call.
        m_xProcess.GetMonitor().m_bExceptionsDisabled = true;
        InstallBuiltinClassDescs(m_xProcess.GetTypeMgr());
    }

    CClassDesc* Desc(int32_t p_iTypeId) { return m_xProcess.GetTypeMgr().GetClassDesc(p_iTypeId); }

    // Pushes a result cell and the arguments (the first ends on top), runs
    // the static call and takes the new instance; null when the call
    // refused or wrote nothing.
    std::unique_ptr<CClassInstance> Call(int32_t p_iTypeId, int32_t p_iVariant, const std::vector<VMCell>& p_kviArgs)
    {
        CVMStack& rxStack = m_xProcess.GetDefCtx().m_xStack;
        // The result cell goes in first and so lies beneath the arguments, which are pushed last
        // to first: for x and y the stack is result, y, x. Once the arguments are dropped, the
        // result is on top and can be popped.
        rxStack.PushDW(0);
        for (auto it = p_kviArgs.rbegin(); it != p_kviArgs.rend(); ++it) {
            rxStack.PushDW(*it);
        }
        const bool bDone = Desc(p_iTypeId)->CallStatic(p_iVariant, &m_xProcess.GetDefCtx());
        rxStack.Drop(static_cast<int32_t>(p_kviArgs.size()));
        CClassInstance* pxNew = rxStack.PopValue();
        EXPECT_EQ(rxStack.GetTop(), 0);
        return std::unique_ptr<CClassInstance>(bDone ? pxNew : nullptr);
    }

    // The text of a string made by a conversion variant.
    std::string Convert(int32_t p_iVariant, const std::vector<VMCell>& p_kviArgs)
    {
        const auto pxNew = Call(kiTypeString, p_iVariant, p_kviArgs);
        const auto* pkString = dynamic_cast<const CInstString*>(pxNew.get());
        if (pkString == nullptr) {
            return "<none>";
        }
        EXPECT_EQ(pkString->m_iFlags, kiInstOwnsStorage);
        EXPECT_EQ(pkString->m_pxProcess, &m_xProcess);
        return pkString->GetValue()->c_str();
    }

    CZSLProcess m_xProcess;
};

TEST_F(BuiltinDesc, EveryInstanceTypeGetsADescriptorThatMakesItsValues)
{
    EXPECT_EQ(InstallBuiltinClassDescs(m_xProcess.GetTypeMgr()), 0);  // never twice
    // The two loops walk the type ids as ranges and so depend on the order of the constants: types
    // up to kiTypeBitset have no descriptor, those from kiTypeVec2 to kiTypeProcRef have one.
    for (int32_t iType = kiTypeVoid; iType <= kiTypeBitset; ++iType) {
        EXPECT_EQ(Desc(iType), nullptr);
    }
    for (int32_t iType = kiTypeVec2; iType <= kiTypeProcRef; ++iType) {
        CClassDesc* pxDesc = Desc(iType);
        ASSERT_NE(pxDesc, nullptr) << iType;
        EXPECT_EQ(pxDesc->m_sName, m_xProcess.GetTypeMgr().GetTypeName(iType));
        EXPECT_EQ(pxDesc->m_iBaseTypeId, kiTypeNone);
        EXPECT_EQ(pxDesc->m_iTypeId, iType);
        EXPECT_TRUE(m_xProcess.GetTypeMgr().GetType(iType)->IsBuiltin());
        EXPECT_EQ(pxDesc->GetStaticMember(0), nullptr);
        EXPECT_FALSE(pxDesc->IsHandledByReference());

        if (iType == kiTypeArray) {
            continue;  // array holders come with the array type
        }
        // A new reference is not bound to anything yet, so it carries both flags but no data. A
        // new value owns its storage from the start.
        std::unique_ptr<CClassInstance> pxReference(pxDesc->NewReference());
        ASSERT_NE(pxReference, nullptr) << iType;
        EXPECT_EQ(pxReference->m_iFlags, kiInstReference | kiInstBorrowed);
        EXPECT_EQ(pxReference->m_iTypeId, iType);
        EXPECT_EQ(pxReference->GetData(), nullptr);
        std::unique_ptr<CClassInstance> pxValue(pxDesc->NewInstance());
        ASSERT_NE(pxValue, nullptr) << iType;
        EXPECT_EQ(pxValue->m_iFlags, kiInstOwnsStorage);
        EXPECT_EQ(pxValue->m_iTypeId, iType);
        EXPECT_EQ(pxValue->m_pxProcess, &m_xProcess);
        // Constructor and destructor slots do nothing and succeed.
        EXPECT_TRUE(pxValue->CallMethod(0, &m_xProcess.GetDefCtx()));
        EXPECT_TRUE(pxValue->CallMethod(1, &m_xProcess.GetDefCtx()));
    }
    std::unique_ptr<CClassInstance> pxColor(Desc(kiTypeColor)->NewInstance());
    EXPECT_EQ(pxColor->GetValueText(), YStr("[0 0 0 255]"));
    std::unique_ptr<CClassInstance> pxUnbound(Desc(kiTypeVec3)->NewReference());
    EXPECT_EQ(pxUnbound->GetValueText(), YStr());
}

TEST_F(BuiltinDesc, StaticCallsWithoutSuchVariantChangeNothing)
{
    CVMStack& rxStack = m_xProcess.GetDefCtx().m_xStack;
    // A single 7 on the stack acts as a witness: after the refused calls it must still be there
    // alone, with no error recorded.
    rxStack.PushDW(CellFromInt(7));
    for (int32_t iType : {kiTypeArray, kiTypeProcRef}) {
        for (int32_t iVariant : {0, 1, 9}) {
            EXPECT_FALSE(Desc(iType)->CallStatic(iVariant, &m_xProcess.GetDefCtx()));
        }
    }
    EXPECT_FALSE(Desc(kiTypeMat3)->CallStatic(3, &m_xProcess.GetDefCtx()));
    // String variants run from 0 to 10, so 11 and -1 are just outside. Variant 9 exists and is
    // refused only because the context is null.
    EXPECT_FALSE(Desc(kiTypeString)->CallStatic(11, &m_xProcess.GetDefCtx()));
    EXPECT_FALSE(Desc(kiTypeString)->CallStatic(-1, &m_xProcess.GetDefCtx()));
    EXPECT_FALSE(Desc(kiTypeString)->CallStatic(9, nullptr));
    EXPECT_EQ(rxStack.GetTop(), 1);
    EXPECT_EQ(rxStack.Peek(0), CellFromInt(7));
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrNone);
    rxStack.Clear();
}

TEST_F(BuiltinDesc, ConversionsIntoText)
{
    CInstString xEmpty(nullptr, YStr());
    CInstString xText(nullptr, YStr("yz"));
    CInstString xPrecision(nullptr, YStr(".1"));
    const VMCell kiNull = CellFromPointer(nullptr);
    struct CCase
    {
        int32_t m_iVariant;
        std::vector<VMCell> m_viArgs;
        std::string m_sText;
    };
    // A null string argument counts as an empty one and is no error. Variant 3 rounds to four
    // decimals and keeps the sign, so -0.00004 gives -0.0000. Variant 6 writes all 32 bits, so 5
    // is 29 zeros and 101. A zero character in variant 8 gives the empty string.
    const std::vector<CCase> kvxCases = {
        {0, {'x', 'y'}, "xy"},
        {1, {'x', CellFromPointer(&xEmpty)}, "x"},
        {1, {'x', CellFromPointer(&xText)}, "xyz"},
        {1, {'x', kiNull}, "x"},
        {2, {CellFromInt(-5)}, "-5"},
        {2, {CellFromInt(INT32_MIN)}, "-2147483648"},
        {3, {CellFromFloat(1.0f)}, "1.0000"},
        {3, {CellFromFloat(-0.00004f)}, "-0.0000"},
        {4, {CellFromFloat(3.14159f), CellFromInt(2)}, "3.14"},
        {4, {CellFromFloat(3.14159f), CellFromInt(0)}, "3"},
        {5, {CellFromFloat(3.14159f), CellFromPointer(&xPrecision)}, "3.1"},
        {5, {CellFromFloat(2.5f), kiNull}, "2.500000"},
        {6, {CellFromInt(0)}, std::string(32, '0')},
        {6, {CellFromInt(5)}, std::string(29, '0') + "101"},
        {6, {0x80000000u}, "1" + std::string(31, '0')},
        {7, {CellFromInt(0)}, "false"},
        {7, {CellFromInt(2)}, "true"},
        {8, {'q'}, "q"},
        {8, {0}, ""},
        {9, {}, ""},
        {10, {CellFromPointer(&xText)}, "yz"},
        {10, {kiNull}, ""},
    };
    for (const CCase& rkCase : kvxCases) {
        EXPECT_EQ(Convert(rkCase.m_iVariant, rkCase.m_viArgs), rkCase.m_sText) << "variant " << rkCase.m_iVariant;
    }
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrNone);
}

// Script text chooses only the width and precision of a real's text; any
// other character, a second point or an oversized field is refused with the
// empty string, so no conversion of the script's choosing is ever run.
TEST_F(BuiltinDesc, RealFormatsTakeOnlyWidthAndPrecision)
{
    struct CCase
    {
        const char* m_pkSpec;
        std::string m_sText;
    };
    // Width counts the whole text: 8.2 pads 3.14 with four spaces to eight characters, and 08.2
    // pads it with zeros. A lone point means no decimals. Without a point there are six, so width
    // 3 leaves 3.141590 whole. The text x marks a case that is checked by length only.
    const CCase kaxCases[] = {
        {"", "3.141590"},  {".2", "3.14"},   {"8.2", "    3.14"}, {"08.2", "00003.14"}, {".", "3"},
        {"3", "3.141590"}, {"0.3", "3.142"}, {"%s", ""},          {"2f%n", ""},         {".2f", ""},
        {"-8.2", ""},      {"+.2", ""},      {"*.2", ""},         {"1.2.3", ""},        {".x", ""},
        {"1000", ""},      {".1000", ""},    {"999.999", "x"},    {" 8.2", ""},         {"l", ""},
    };
    for (const CCase& rkCase : kaxCases) {
        CInstString xSpec(nullptr, YStr(rkCase.m_pkSpec));
        const std::string sText = Convert(5, {CellFromFloat(3.14159f), CellFromPointer(&xSpec)});
        if (rkCase.m_sText == "x") {
            // The digit 3, the point and 999 decimals make 1001 characters, more than the width of
            // 999, so no padding is added.
            EXPECT_EQ(sText.size(), 1001u) << rkCase.m_pkSpec;  // the largest fields still fit
        } else {
            EXPECT_EQ(sText, rkCase.m_sText) << rkCase.m_pkSpec;
        }
    }
    // Decimals outside 0..999 are refused the same way.
    for (int32_t iDecimals : {-1, -100, 1000, INT32_MAX}) {
        EXPECT_EQ(Convert(4, {CellFromFloat(3.14159f), CellFromInt(iDecimals)}), "") << iDecimals;
    }
    // The longest case: a sign, 39 digits and the point are 41 characters, and 999 decimals bring
    // the text to 1040.
    EXPECT_EQ(Convert(4, {CellFromFloat(-3.4e38f), CellFromInt(999)}).size(), 41u + 999u);
}

TEST_F(BuiltinDesc, ConversionOfANonStringInstanceIsAnInvalidPointer)
{
    CInstPoint xPoint(nullptr, YPnt(1, 2));
    // A string in reference mode with no target has no text to read, so it fails just like an
    // instance of another type.
    CInstString xUnbound(nullptr, kxReferenceMode);
    for (VMCell iBad : {CellFromPointer(&xPoint), CellFromPointer(&xUnbound)}) {
        // Reset for each argument, or the error left by the first one would satisfy the check for
        // the second.
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        EXPECT_EQ(Convert(10, {iBad}), "<none>");
        EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrInvalidPointer);
        EXPECT_EQ(Convert(5, {CellFromFloat(1.0f), iBad}), "<none>");
        EXPECT_EQ(Convert(1, {'a', iBad}), "<none>");
    }
}

}  // namespace
