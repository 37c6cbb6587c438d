/*
 * Builds new instances of the built-in value types from a constructor variant number and the
 * arguments on the operand stack. ConstructBuiltinValue looks the variant up in a table, checks
 * the stack frame for that many arguments and passes the call to BuildValue, which picks a builder
 * by type. A builder returns null when an instance or text argument can't be used, and that null
 * becomes the VM error; otherwise the instance goes into the result cell and the process is told.
 * The formatting functions at the end turn numbers into text for the string variants.
 */
#include "zslInstCtor.h"

#include "yem/yLog.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslBuiltinCall.h"
#include "zslStringBuild.h"

#include <cctype>

namespace {

// One accepted pair of type and variant, with the number of stack arguments it takes.
struct CCtorVariant
{
    int32_t m_iTypeId;
    int32_t m_iVariant;
    int32_t m_iArgCount;
};

// This table is the gate for every constructor call. The builders below let their last variant
// fall into a default branch, so a row added here needs its own branch there, or it silently runs
// that default.
constexpr CCtorVariant kaxVariants[] = {
    {kiTypeVec2, 0, 0},   {kiTypeVec2, 1, 2},   {kiTypeVec2, 2, 1},    {kiTypeVec3, 0, 0},   {kiTypeVec3, 1, 3},
    {kiTypeVec3, 2, 1},   {kiTypeVec3, 3, 1},   {kiTypeVec4, 0, 0},    {kiTypeVec4, 1, 4},   {kiTypeVec4, 2, 1},
    {kiTypeMat2, 0, 0},   {kiTypeMat2, 1, 4},   {kiTypeMat2, 2, 1},    {kiTypeMat3, 0, 0},   {kiTypeMat3, 1, 9},
    {kiTypeMat3, 2, 1},   {kiTypeMat4, 0, 0},   {kiTypeMat4, 1, 16},   {kiTypeMat4, 2, 1},   {kiTypeRect, 0, 0},
    {kiTypeRect, 1, 4},   {kiTypeRect, 2, 2},   {kiTypeRect, 3, 1},    {kiTypePoint, 0, 0},  {kiTypePoint, 1, 2},
    {kiTypeColor, 0, 0},  {kiTypeColor, 1, 1},  {kiTypeString, 0, 2},  {kiTypeString, 1, 2}, {kiTypeString, 2, 1},
    {kiTypeString, 3, 1}, {kiTypeString, 4, 2}, {kiTypeString, 5, 2},  {kiTypeString, 6, 1}, {kiTypeString, 7, 1},
    {kiTypeString, 8, 1}, {kiTypeString, 9, 0}, {kiTypeString, 10, 1},
};

double ToDouble(float p_fValue)
{
    return static_cast<double>(p_fValue);
}

// The copy variant: a new owning instance with the argument's value.
template <class TInst>
CClassInstance* CopyOf(const CBuiltinCall& p_krCall)
{
    // Null here means the argument holds no usable value. It is passed on as a null instance,
    // which ConstructBuiltinValue turns into the error.
    const typename TInst::ValueType* pkValue = p_krCall.template Value<TInst>(0);
    return pkValue != nullptr ? new TInst(p_krCall.GetProcess(), *pkValue) : nullptr;
}

// Variants 0 (default), 1 (the elements in order) and 2 (copy) of the
// float types.
template <class TInst>
CClassInstance* BuildFloatValue(int32_t p_iVariant, const CBuiltinCall& p_krCall)
{
    if (p_iVariant == 0) {
        return new TInst(p_krCall.GetProcess());
    }
    if (p_iVariant == 2) {
        return CopyOf<TInst>(p_krCall);
    }
    typename TInst::ValueType xValue;
    static_assert(sizeof xValue % sizeof(float) == 0, "float elements only");
    float* pfValues = reinterpret_cast<float*>(&xValue);
    // The element count comes from the size of the value and must equal the table's argument count
    // for variant 1: a Vec3 of 12 bytes reads 3 arguments, a ZslMat3 of 36 bytes reads 9. Argument
    // 0 fills the first float in memory.
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof xValue / sizeof(float)); ++i) {
        pfValues[i] = p_krCall.Real(i);
    }
    return new TInst(p_krCall.GetProcess(), xValue);
}

CClassInstance* BuildVec3(int32_t p_iVariant, const CBuiltinCall& p_krCall)
{
    // Variant 3, the vector from a text, is the one form the other float types don't have.
    if (p_iVariant != 3) {
        return BuildFloatValue<CInstVec3>(p_iVariant, p_krCall);
    }
    YStr sText;
    // Only an unreadable text argument stops the construction; the parse below has no say in
    // whether an instance is made.
    if (!p_krCall.Text(0, sText)) {
        return nullptr;
    }
    Vec3 vValue;
    CInstVec3::FromVectorText(sText, vValue);
    return new CInstVec3(p_krCall.GetProcess(), vValue);
}

CClassInstance* BuildRect(int32_t p_iVariant, const CBuiltinCall& p_krCall)
{
    switch (p_iVariant) {
    case 0:
        return new CInstRect(p_krCall.GetProcess());
    case 1:
        return new CInstRect(p_krCall.GetProcess(),
                             YRct(p_krCall.Int(0), p_krCall.Int(1), p_krCall.Int(2), p_krCall.Int(3)));
    case 2: {
        const YPnt* pkFirst = p_krCall.Value<CInstPoint>(0);
        const YPnt* pkSecond = p_krCall.Value<CInstPoint>(1);
        // Both points are needed, so one unusable argument is enough to fail. Points (1, 2) and
        // (5, 6) give YRct(1, 2, 5, 6).
        if (pkFirst == nullptr || pkSecond == nullptr) {
            return nullptr;
        }
        return new CInstRect(p_krCall.GetProcess(), YRct(pkFirst->x, pkFirst->y, pkSecond->x, pkSecond->y));
    }
    // Reached by variant 3 alone, since the table admits only 0 to 3 for this type.
    default:
        return CopyOf<CInstRect>(p_krCall);
    }
}

// The text of variants 4 and 5; an unusable number or format text logs and
// gives the empty string.
YStr RealText(int32_t p_iVariant, const CBuiltinCall& p_krCall, bool& po_rbArgsOk)
{
    YStr sText;
    if (p_iVariant == 4) {
        // Without a process there is nowhere to log, and the refusal shows only as the empty text.
        if (!FormatRealDecimals(p_krCall.Real(0), p_krCall.Int(1), sText) && p_krCall.GetProcess() != nullptr) {
            p_krCall.GetProcess()->Log("Zsl", kiLogWarn, "ToString: %d decimals refused", p_krCall.Int(1));
        }
        return sText;
    }
    YStr sSpec;
    // This flag reports an unreadable format argument, which ends in a VM error. A format that was
    // read but refused leaves it true, so the script gets an empty string instead.
    po_rbArgsOk = p_krCall.Text(1, sSpec);
    if (po_rbArgsOk && !FormatRealWithSpec(p_krCall.Real(0), sSpec.c_str(), sText) &&
        p_krCall.GetProcess() != nullptr) {
        p_krCall.GetProcess()->Log("Zsl", kiLogWarn, "ToString: real format \"%s\" refused", sSpec.c_str());
    }
    return sText;
}

// Variants 0 to 10 of the string type: the conversions of plain values
// into text, the empty string and the copy.
CClassInstance* BuildString(int32_t p_iVariant, const CBuiltinCall& p_krCall)
{
    // Stays true for the variants that read only plain cells; those reading a text argument can
    // clear it.
    bool bArgsOk = true;
    YStr sText;
    switch (p_iVariant) {
    case 0: {
        const char acPair[3] = {p_krCall.Char(0), p_krCall.Char(1), 0};
        sText = acPair;
        break;
    }
    case 1: {
        YStr sTail;
        bArgsOk = p_krCall.Text(1, sTail);
        sText += p_krCall.Char(0);
        sText += sTail;
        break;
    }
    case kiStrFromInt:
    case kiStrFromReal:
    case kiStrFromBool:
    case kiStrFromChar:
        // The same texts the in-loop append writes.
        ZslAppendValueText(sText, p_iVariant, p_krCall.Cell(0));
        break;
    case 4:
    case 5:
        sText = RealText(p_iVariant, p_krCall, bArgsOk);
        break;
    case 6:
        sText = FormatBitset(p_krCall.Bits(0));
        break;
    case 10:
        bArgsOk = p_krCall.Text(0, sText);
        break;
    // No argument to convert: sText is still empty and becomes the value.
    default:
        break;
    }
    // The instance is created last, so a failed argument leaves nothing to free.
    return bArgsOk ? new CInstString(p_krCall.GetProcess(), sText) : nullptr;
}

// Expects a type and variant already found in the table: whatever type isn't listed is built as a
// string, and point and color treat every variant but 0 as their variant 1.
CClassInstance* BuildValue(int32_t p_iTypeId, int32_t p_iVariant, const CBuiltinCall& p_krCall)
{
    CZSLProcess* pxProcess = p_krCall.GetProcess();
    switch (p_iTypeId) {
    case kiTypeVec2:
        return BuildFloatValue<CInstVec2>(p_iVariant, p_krCall);
    case kiTypeVec3:
        return BuildVec3(p_iVariant, p_krCall);
    case kiTypeVec4:
        return BuildFloatValue<CInstVec4>(p_iVariant, p_krCall);
    case kiTypeMat2:
        return BuildFloatValue<CInstMat2>(p_iVariant, p_krCall);
    case kiTypeMat3:
        return BuildFloatValue<CInstMat3>(p_iVariant, p_krCall);
    case kiTypeMat4:
        return BuildFloatValue<CInstMat4>(p_iVariant, p_krCall);
    case kiTypeRect:
        return BuildRect(p_iVariant, p_krCall);
    case kiTypePoint:
        return p_iVariant == 0 ? new CInstPoint(pxProcess)
                               : new CInstPoint(pxProcess, YPnt(p_krCall.Int(0), p_krCall.Int(1)));
    case kiTypeColor:
        return p_iVariant == 0 ? new CInstColor(pxProcess) : CopyOf<CInstColor>(p_krCall);
    default:
        return BuildString(p_iVariant, p_krCall);
    }
}

// Reads a decimal field of at most kiMaxFormatField; false when there is
// none or it is larger.
bool ReadField(const char*& p_rpkText, int32_t& po_riValue)
{
    const char* pkStart = p_rpkText;
    po_riValue = 0;
    // The cast keeps characters with a negative char value out of isdigit, for which they would be
    // undefined.
    while (std::isdigit(static_cast<unsigned char>(*p_rpkText)) != 0) {
        po_riValue = po_riValue * 10 + (*p_rpkText++ - '0');
        // Testing after each digit also rules out integer overflow: the value is at most 999
        // before a step, so it never exceeds 9999. "12.3" stops at the point with 12, while "1000"
        // fails at its fourth digit.
        if (po_riValue > kiMaxFormatField) {
            return false;
        }
    }
    return p_rpkText != pkStart;
}

}  // namespace

int32_t GetBuiltinCtorArgCount(int32_t p_iTypeId, int32_t p_iVariant)
{
    for (const CCtorVariant& rkVariant : kaxVariants) {
        if (rkVariant.m_iTypeId == p_iTypeId && rkVariant.m_iVariant == p_iVariant) {
            return rkVariant.m_iArgCount;
        }
    }
    return -1;
}

// The return value says whether the variant exists, not whether an instance was made: a bad frame
// or argument also gives true, with the error raised in the context.
bool ConstructBuiltinValue(int32_t p_iTypeId, int32_t p_iVariant, CVMContext& p_rxContext)
{
    // The lookup comes before the call object is set up, so an unknown variant leaves the context
    // untouched.
    const int32_t iArgCount = GetBuiltinCtorArgCount(p_iTypeId, p_iVariant);
    if (iArgCount < 0) {
        return false;
    }
    CBuiltinCall xCall(p_rxContext, iArgCount);
    if (!xCall.CheckFrame()) {
        return true;
    }
    CClassInstance* pxInstance = BuildValue(p_iTypeId, p_iVariant, xCall);
    if (pxInstance == nullptr) {
        xCall.Raise(kiVMErrInvalidPointer);
        return true;
    }
    // The instance is placed in the result cell before the process is notified of it.
    xCall.SetInstance(pxInstance);
    if (p_rxContext.GetProcess() != nullptr) {
        p_rxContext.GetProcess()->OnInstanceCreated(pxInstance, 0, &p_rxContext);
    }
    return true;
}

// For example, 3.14159 with 2 decimals gives "3.14"; -1 or 1000 decimals give false and an empty
// text.
bool FormatRealDecimals(float p_fValue, int32_t p_iDecimals, YStr& po_rsText)
{
    po_rsText.Empty();
    if (p_iDecimals < 0 || p_iDecimals > kiMaxFormatField) {
        return false;
    }
    po_rsText = YStr::Create("%.*f", static_cast<int>(p_iDecimals), ToDouble(p_fValue));
    return true;
}

bool FormatRealWithSpec(float p_fValue, const char* p_pkSpec, YStr& po_rsText)
{
    po_rsText.Empty();
    const char* pkAt = p_pkSpec != nullptr ? p_pkSpec : "";
    // Looked at before ReadField consumes the digit, which counts as part of the width. With
    // "08.3" the width is 8 and the precision 3, so 2.5 becomes "0002.500".
    const bool bZeroPad = *pkAt == '0';
    int32_t iWidth = 0;
    int32_t iPrecision = 6;  // printf's own default
    if (*pkAt != '.' && *pkAt != 0 && !ReadField(pkAt, iWidth)) {
        return false;
    }
    if (*pkAt == '.') {
        ++pkAt;
        // A point with nothing after it means no decimals, as in printf; the default of 6 holds
        // only when the point is missing too.
        iPrecision = 0;
        if (*pkAt != 0 && !ReadField(pkAt, iPrecision)) {
            return false;
        }
    }
    // Anything left over, such as the x in "8.3x", refuses the whole field text.
    if (*pkAt != 0) {
        return false;
    }
    po_rsText = YStr::Create(bZeroPad ? "%0*.*f" : "%*.*f", static_cast<int>(iWidth), static_cast<int>(iPrecision),
                             ToDouble(p_fValue));
    return true;
}

YStr FormatBitset(uint32_t p_iBits)
{
    // 32 digits and the terminating zero. The value 5 gives 29 zeros followed by "101".
    char acBits[33];
    for (int32_t i = 0; i < 32; ++i) {
        acBits[i] = (p_iBits & (0x80000000u >> i)) != 0 ? '1' : '0';
    }
    acBits[32] = 0;
    return YStr(acBits);
}
