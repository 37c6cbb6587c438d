/*
 * Checks the built-in value instances apart from their methods: their defaults and texts, borrowed
 * and unbound values, the parsing of constants, and construction from stack arguments. Many tests
 * compare GetValueText, so a change in number formatting shows up in several places. The
 * construction tests go through ConstructBuiltinValue, which reads its arguments above a result
 * cell and puts the new instance into that cell. The cell must therefore be pushed first, and
 * afterwards the caller drops the arguments, pops the instance and owns it.
 */
#include "zsl/zslConstParse.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslInstCtor.h"
#include "zsl/zslInstProcRef.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(BuiltinValue, NewValuesHoldTheirDefaults)
{
    CZSLProcess xProcess;
    EXPECT_EQ(CInstColor(&xProcess).GetValueText(), YStr("[0 0 0 255]"));
    EXPECT_EQ(CInstColor(&xProcess).GetValue()->GetARGB(), 0xFF000000u);
    EXPECT_EQ(CInstMat3(&xProcess).GetValueText(), YStr("     0      0      0\n"
                                                        "     0      0      0\n"
                                                        "     0      0      0\n"));
    EXPECT_EQ(CInstString(&xProcess).GetValueText(), YStr("\"\""));
    EXPECT_EQ(CInstRect(&xProcess).GetValueText(), YStr("[0 0 0 0]"));
    CInstProcRef xProcRef(&xProcess);
    EXPECT_EQ(xProcRef.GetValue()->m_pxTarget, nullptr);
    EXPECT_EQ(xProcRef.GetValue()->m_iMethod, -1);
    EXPECT_FALSE(xProcRef.HasValue());
    EXPECT_EQ(xProcRef.GetValueText(), YStr("<?>"));
    // The range ends before array and procref, for which ConstructBuiltinValue returns false.
    // Variant 0 builds the default value, except for strings, where variant 9 does.
    for (int32_t iType = kiTypeVec2; iType <= kiTypeColor; ++iType) {
        CVMContext& rxContext = xProcess.GetDefCtx();
        rxContext.m_xStack.PushDW(0);
        ASSERT_TRUE(ConstructBuiltinValue(iType, iType == kiTypeString ? 9 : 0, rxContext)) << iType;
        std::unique_ptr<CClassInstance> pxNew(rxContext.m_xStack.PopValue());
        EXPECT_EQ(pxNew->m_iTypeId, iType);
        EXPECT_EQ(pxNew->m_iFlags, kiInstOwnsStorage);
        EXPECT_EQ(pxNew->m_pxProcess, &xProcess);
    }
}

TEST(BuiltinValue, ValueTexts)
{
    struct CCase
    {
        std::unique_ptr<CClassInstance> m_pxValue;
        const char* m_pkText;
    };
    ZslMat2 xMat2;
    xMat2.m[0] = 1.0f;
    xMat2.m[1] = 2.5f;
    xMat2.m[2] = -3.0f;
    xMat2.m[3] = 1234.0f;
    // CCase holds a unique_ptr and cannot be copied, so the cases are moved in one by one; an
    // initializer list would need copies.
    std::vector<CCase> vxCases;
    // Vectors print up to four significant digits, so 1234567 becomes 1.235e+06. Matrices use
    // three digits and pad to six characters, which 1.23e+03 exceeds without being cut.
    vxCases.push_back({std::make_unique<CInstVec2>(nullptr, Vec2(0.5f, 1234567.0f)), "[0.5 1.235e+06]"});
    vxCases.push_back({std::make_unique<CInstVec3>(nullptr, Vec3(1.0f, -2.25f, 0.0f)), "[1 -2.25 0]"});
    vxCases.push_back({std::make_unique<CInstVec4>(nullptr, Vec4(0.1f, 2.0f, 3.0f, 4.0f)), "[0.1 2 3 4]"});
    vxCases.push_back({std::make_unique<CInstMat2>(nullptr, xMat2), "     1    2.5\n    -3 1.23e+03\n"});
    vxCases.push_back({std::make_unique<CInstString>(nullptr, YStr("abc")), "\"abc\""});
    vxCases.push_back({std::make_unique<CInstString>(nullptr, YStr("")), "\"\""});
    vxCases.push_back({std::make_unique<CInstRect>(nullptr, YRct(1, -2, 30, 40)), "[1 -2 30 40]"});
    vxCases.push_back({std::make_unique<CInstPoint>(nullptr, YPnt(3, 4)), "[3 4]"});
    vxCases.push_back({std::make_unique<CInstColor>(nullptr, YColor(10, 20, 30, 40)), "[10 20 30 40]"});
    for (const CCase& rkCase : vxCases) {
        EXPECT_TRUE(rkCase.m_pxValue->HasValue());
        EXPECT_EQ(rkCase.m_pxValue->GetValueText(), YStr(rkCase.m_pkText));
    }
}

TEST(BuiltinValue, BorrowingValueSeesTheNativeValueAndLeavesIt)
{
    Vec3 vNative(1.0f, 2.0f, 3.0f);
    YStr sNative("native");
    {
        CInstVec3 xVec(nullptr, &vNative, 300);
        CInstString xString(nullptr, &sNative);
        EXPECT_EQ(xVec.m_iTypeId, 300);
        EXPECT_EQ(xVec.m_iFlags, kiInstBorrowed);
        // Changing the native value after the holder was made must show in its text, which proves
        // that the holder points at it and keeps no copy.
        vNative.x = 5.0f;
        EXPECT_EQ(xVec.GetValueText(), YStr("[5 2 3]"));
        EXPECT_EQ(xString.GetValueText(), YStr("\"native\""));
    }
    // Both holders are gone by now; a borrowing holder must not have freed or changed the string.
    EXPECT_EQ(sNative, YStr("native"));
}

TEST(BuiltinValue, UnboundReferenceGivesEmptyTextButStringGivesQuotes)
{
    EXPECT_EQ(CInstVec2(nullptr, kxReferenceMode).GetValueText(), YStr());
    EXPECT_EQ(CInstMat4(nullptr, kxReferenceMode).GetValueText(), YStr());
    EXPECT_EQ(CInstColor(nullptr, kxReferenceMode).GetValueText(), YStr());
    EXPECT_EQ(CInstString(nullptr, kxReferenceMode).GetValueText(), YStr("\"\""));
    EXPECT_EQ(CInstPoint(nullptr, kxReferenceMode).m_iFlags, kiInstReference | kiInstBorrowed);
}

// The procref stores a reference instance that leads to the object, not the object itself. The
// object therefore outlives the procref, and the test has to delete it.
TEST(BuiltinValue, ProcRefOwnsItsTargetReference)
{
    CZSLProcess xProcess;
    auto* pxObject = new CInstPoint(&xProcess, YPnt(1, 2));
    {
        CInstProcRef xProcRef(&xProcess);
        ASSERT_TRUE(xProcRef.SetTarget(pxObject, 4));
        CClassInstance* pxTarget = xProcRef.GetValue()->m_pxTarget;
        ASSERT_NE(pxTarget, nullptr);
        EXPECT_EQ(pxTarget->GetReferenced(), pxObject);
        EXPECT_EQ(xProcRef.GetValue()->m_iMethod, 4);
        std::unique_ptr<CClassInstance> pxClone(xProcRef.Clone());
        // The clone shares the data of the original at the same address, so a change through one
        // is seen through the other.
        EXPECT_EQ(pxClone->GetData(), xProcRef.GetData());
    }
    EXPECT_EQ(pxObject->GetValueText(), YStr("[1 2]"));
    // An unbound procref has no storage to keep a target in, so SetTarget reports false.
    EXPECT_FALSE(CInstProcRef(&xProcess, kxReferenceMode).SetTarget(pxObject, 1));
    delete pxObject;
}

TEST(ConstantText, IntegerLiterals)
{
    struct CCase
    {
        const char* m_pkText;
        int32_t m_iValue;
    };
    // A trailing h means hexadecimal and a trailing b binary. For binary the first character is
    // not counted, so "1011b" is 011 = 3 while "01011b" is 1011 = 11. Hexadecimal fills all 32
    // bits, which makes 0FFFFFFFFh -1, whereas a decimal number that is too large stops at
    // INT32_MAX.
    const CCase kaxCases[] = {
        {"0FFh", 255}, {"12", 12},         {"0101b", 5}, {"1011b", 3}, {"01011b", 11}, {"0x1Fh", 31},
        {"0ffh", 255}, {"0FFFFFFFFh", -1}, {"b", 0},     {"", 0},      {"-17", -17},   {"99999999999", INT32_MAX},
        {"12abc", 12},
    };
    for (const CCase& rkCase : kaxCases) {
        EXPECT_EQ(ParseIntConstant(rkCase.m_pkText), rkCase.m_iValue) << rkCase.m_pkText;
    }
    // At most 32 binary digits are read.
    EXPECT_EQ(ParseIntConstant("01111111111111111111111111111111111111b"), -1);
    EXPECT_EQ(ParseIntConstant(nullptr), 0);
}

TEST(ConstantText, NumberListsOfBuiltinConstants)
{
    YRct xRect;
    EXPECT_TRUE(CInstRect::FromString("1 2 3 4", xRect));
    EXPECT_EQ(xRect, YRct(1, 2, 3, 4));
    YPnt xPoint;
    EXPECT_TRUE(CInstPoint::FromString(" -3   7", xPoint));
    EXPECT_EQ(xPoint.x, -3);
    EXPECT_EQ(xPoint.y, 7);
    YColor xColor;
    EXPECT_TRUE(CInstColor::FromString("300 -5 128 64", xColor));
    // Channels are limited here: 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(xColor, YColor(255, 0, 128, 64));
    Vec2 vVec2;
    EXPECT_TRUE(CInstVec2::FromString("0.5 -1e3", vVec2));
    EXPECT_EQ(vVec2.y, -1000.0f);
    ZslMat3 xMat3;
    EXPECT_TRUE(CInstMat3::FromString("1 0 0 0 1 0 0 0 1", xMat3));
    EXPECT_EQ(xMat3.m[4], 1.0f);
    Mat4 xMat4;
    // Three of sixteen numbers are a failure, yet those that were read are kept, so the output may
    // have changed even when the result is false.
    EXPECT_FALSE(CInstMat4::FromString("1 2 3", xMat4));
    EXPECT_EQ(xMat4.m[2], 3.0f);
    EXPECT_EQ(xMat4.m[3], 0.0f);

    // Short or damaged texts fail and leave the missing parts at the default.
    EXPECT_FALSE(CInstColor::FromString("10 20", xColor));
    // xColor held (255, 0, 128, 64) before. Blue and alpha come back as 0 and 255, so missing
    // parts are reset to the defaults and do not keep their old values, unlike with the FromString
    // method.
    EXPECT_EQ(xColor, YColor(10, 20, 0, 255));
    EXPECT_FALSE(CInstPoint::FromString("5 99999999999", xPoint));
    EXPECT_EQ(xPoint.x, 5);
    // A number too large for an int is rejected here, not limited, and y falls back to 0.
    EXPECT_EQ(xPoint.y, 0);
    EXPECT_FALSE(CInstRect::FromString("1,2,3,4", xRect));
}

// Pushes a result cell and the arguments (first one last, so it ends on
// top), runs the variant and takes the new instance.
std::unique_ptr<CClassInstance> Construct(CVMContext& p_rxContext, int32_t p_iTypeId, int32_t p_iVariant,
                                          const std::vector<VMCell>& p_kviArgs)
{
    CVMStack& rxStack = p_rxContext.m_xStack;
    rxStack.PushDW(0);
    for (auto it = p_kviArgs.rbegin(); it != p_kviArgs.rend(); ++it) {
        rxStack.PushDW(*it);
    }
    const bool bDone = ConstructBuiltinValue(p_iTypeId, p_iVariant, p_rxContext);
    rxStack.Drop(static_cast<int32_t>(p_kviArgs.size()));
    CClassInstance* pxNew = rxStack.PopValue();
    // The cell started as 0, so a refused variant leaves a null pointer there and nothing needs to
    // be freed.
    return std::unique_ptr<CClassInstance>(bDone ? pxNew : nullptr);
}

TEST(ConstructorVariant, BuildsValuesFromStackArguments)
{
    CZSLProcess xProcess;
    CVMContext& rxContext = xProcess.GetDefCtx();
    CInstString xBracketed(nullptr, YStr("[1,2,3]"));
    CInstString xPlain(nullptr, YStr("1 2 3"));
    CInstPoint xFrom(nullptr, YPnt(1, 2));
    CInstPoint xTo(nullptr, YPnt(30, 40));
    CInstColor xRed(nullptr, YColor(255, 0, 0, 128));
    struct CCase
    {
        int32_t m_iTypeId;
        int32_t m_iVariant;
        std::vector<VMCell> m_viArgs;
        const char* m_pkText;
    };
    // A vec3 text may come with brackets and commas or as plain numbers. The instance arguments
    // are locals that outlive the loop, as the cells hold bare pointers to them.
    const std::vector<CCase> kvxCases = {
        {kiTypeVec2, 1, {CellFromFloat(1.5f), CellFromFloat(-2.0f)}, "[1.5 -2]"},
        {kiTypeVec3, 3, {CellFromPointer(&xBracketed)}, "[1 2 3]"},
        {kiTypeVec3, 3, {CellFromPointer(&xPlain)}, "[1 2 3]"},
        {kiTypeMat2,
         1,
         {CellFromFloat(1), CellFromFloat(2), CellFromFloat(3), CellFromFloat(4)},
         "     1      2\n     3      4\n"},
        {kiTypeRect, 1, {CellFromInt(1), CellFromInt(2), CellFromInt(3), CellFromInt(4)}, "[1 2 3 4]"},
        {kiTypeRect, 2, {CellFromPointer(&xFrom), CellFromPointer(&xTo)}, "[1 2 30 40]"},
        {kiTypePoint, 1, {CellFromInt(-1), CellFromInt(9)}, "[-1 9]"},
        {kiTypeColor, 1, {CellFromPointer(&xRed)}, "[255 0 0 128]"},
        {kiTypeString, 10, {CellFromPointer(&xPlain)}, "\"1 2 3\""},
    };
    for (const CCase& rkCase : kvxCases) {
        const auto pxNew = Construct(rxContext, rkCase.m_iTypeId, rkCase.m_iVariant, rkCase.m_viArgs);
        ASSERT_NE(pxNew, nullptr) << rkCase.m_pkText;
        EXPECT_EQ(pxNew->GetValueText(), YStr(rkCase.m_pkText));
        EXPECT_EQ(rxContext.m_xStack.GetTop(), 0);
    }
}

TEST(ConstructorVariant, RefusesMissingVariantsAndReportsBadArguments)
{
    CZSLProcess xProcess;
    xProcess.GetMonitor().m_bExceptionsDisabled = true;
    CVMContext& rxContext = xProcess.GetDefCtx();
    CVMStack& rxStack = rxContext.m_xStack;
    EXPECT_EQ(Construct(rxContext, kiTypeArray, 0, {}), nullptr);
    EXPECT_EQ(Construct(rxContext, kiTypeProcRef, 0, {}), nullptr);
    EXPECT_EQ(Construct(rxContext, kiTypeVec2, 3, {}), nullptr);
    EXPECT_EQ(rxStack.GetTop(), 0);
    // An unknown type or variant is reported through the return value alone; raising an error is
    // left to the caller.
    EXPECT_EQ(xProcess.GetMonitor().m_iLastVMError, kiVMErrNone);

    // Instance arguments that are null, of another class or without value:
    // error 4, and the result cell keeps what it held.
    CInstPoint xPoint(nullptr, YPnt(1, 2));
    CInstVec2 xUnbound(nullptr, kxReferenceMode);
    const VMCell akBadCopies[] = {CellFromPointer(nullptr), CellFromPointer(&xPoint), CellFromPointer(&xUnbound)};
    for (VMCell iBad : akBadCopies) {
        xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        // The frame is built by hand because Construct would pop the cell as an instance, and 55
        // is no pointer. The call still returns true: the variant exists, only its argument is
        // bad.
        rxStack.PushDW(CellFromInt(55));
        rxStack.PushDW(iBad);
        EXPECT_TRUE(ConstructBuiltinValue(kiTypeVec2, 2, rxContext));
        EXPECT_EQ(xProcess.GetMonitor().m_iLastVMError, kiVMErrInvalidPointer);
        EXPECT_EQ(rxStack.Peek(1), CellFromInt(55));
        rxStack.Clear();
    }

    // Four arguments announced, one on the stack: error 8, nothing written.
    rxStack.PushDW(CellFromInt(1));
    EXPECT_TRUE(ConstructBuiltinValue(kiTypeVec4, 1, rxContext));
    EXPECT_EQ(xProcess.GetMonitor().m_iLastVMError, kiVMErrStackCorrupted);
    EXPECT_EQ(rxStack.GetTop(), 1);
    EXPECT_EQ(rxStack.Peek(0), CellFromInt(1));
    rxStack.Clear();
}

}  // namespace
