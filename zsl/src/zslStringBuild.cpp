/*
 * Appends numbers, bools, chars and other strings directly to an existing text. ZslAppendValueText
 * chooses the formatting by conversion variant, while ZslAddAssignInLoop first resolves its cells
 * to texts through ZslLiveStringText. Both test the room before they write, so a false result
 * leaves the text untouched and the caller can still take the general path.
 */
#include "zslStringBuild.h"

#include "zsl/zslInstValue.h"

#include <typeinfo>

namespace {

// Far below the largest string, so an in-place append never meets the
// size limit: texts that near it take the general path and its error.
constexpr int64_t kiStrBuildMaxLength = 0x70000000;

// The sum is made in 64 bits, so it can't wrap. A text of 0x6FFFFFFF characters takes one more but
// not two.
bool StrBuildFits(const YStr& p_krText, int64_t p_iAdded)
{
    return p_krText.GetLength() + p_iAdded <= kiStrBuildMaxLength;
}

}  // namespace

// Twelve characters hold a sign, ten digits and the terminator. For -120 the digits are gathered
// as 0, 2, 1 and written back reversed after the sign, giving "-120" and length 4. The do loop
// runs at least once, so 0 gives "0".
int32_t ZslIntText(int32_t p_iValue, char (&po_racText)[12])
{
    // Digits from the end; the magnitude in 32 unsigned bits holds INT_MIN.
    uint32_t iMagnitude = p_iValue < 0 ? 0u - static_cast<uint32_t>(p_iValue) : static_cast<uint32_t>(p_iValue);
    char acDigits[10];
    int32_t iCount = 0;
    do {
        acDigits[iCount++] = static_cast<char>('0' + iMagnitude % 10u);
        iMagnitude /= 10u;
    } while (iMagnitude != 0);
    int32_t iLen = 0;
    if (p_iValue < 0) {
        po_racText[iLen++] = '-';
    }
    while (iCount > 0) {
        po_racText[iLen++] = acDigits[--iCount];
    }
    po_racText[iLen] = 0;
    return iLen;
}

bool ZslAppendValueText(YStr& po_rsText, int32_t p_iVariant, VMCell p_iArg)
{
    switch (p_iVariant) {
    case kiStrFromInt: {
        char acText[12];
        const int32_t iLen = ZslIntText(IntFromCell(p_iArg), acText);
        if (!StrBuildFits(po_rsText, iLen)) {
            return false;
        }
        po_rsText.Append(acText);
        return true;
    }
    case kiStrFromReal: {
        // The conversion's own formatting; a float's "%.4f" has at most 46
        // characters.
        if (!StrBuildFits(po_rsText, 64)) {
            return false;
        }
        po_rsText += YStr::Create("%.4f", static_cast<double>(FloatFromCell(p_iArg)));
        return true;
    }
    case kiStrFromBool:
        // Room for "false", the longer of the two words, is asked for in both cases.
        if (!StrBuildFits(po_rsText, 5)) {
            return false;
        }
        po_rsText.Append(IntFromCell(p_iArg) != 0 ? "true" : "false");
        return true;
    case kiStrFromChar:
        if (!StrBuildFits(po_rsText, 1)) {
            return false;
        }
        // Just the low byte of the cell counts: 0x141 appends 'A', which is 0x41.
        po_rsText += static_cast<char>(p_iArg & 0xFF);
        return true;
    default:
        return false;
    }
}

YStr* ZslLiveStringText(VMCell p_iCell, const CZSLProcess* p_pkProcess)
{
    CClassInstance* pxInstance = PointerFromCell<CClassInstance>(p_iCell);
    // The exact typeid test makes the cast below valid and turns away classes derived from
    // CInstString. GetValue may itself give null, so callers test the result once for all cases.
    if (pxInstance == nullptr || pxInstance->m_iTypeId != kiTypeString || pxInstance->m_pxProcess != p_pkProcess ||
        p_pkProcess == nullptr || (pxInstance->m_iFlags & (kiInstReference | kiInstInvalidated)) != 0 ||
        typeid(*pxInstance) != typeid(CInstString)) {
        return nullptr;
    }
    return static_cast<CInstString*>(pxInstance)->GetValue();
}

bool ZslAddAssignInLoop(VMCell p_iSelf, int32_t p_iMethod, VMCell p_iArg, const CZSLProcess* p_pkProcess)
{
    YStr* psText = ZslLiveStringText(p_iSelf, p_pkProcess);
    if (psText == nullptr) {
        return false;
    }
    if (p_iMethod == kiStrAddAssignChar) {
        if (!StrBuildFits(*psText, 1)) {
            return false;
        }
        *psText += static_cast<char>(p_iArg & 0xFF);
        return true;
    }
    // A method other than the two handled ones leaves pkAdded null and is declined, as is an
    // argument that is not a live string of the same process.
    const YStr* pkAdded = p_iMethod == kiStrAddAssignText ? ZslLiveStringText(p_iArg, p_pkProcess) : nullptr;
    if (pkAdded == nullptr || !StrBuildFits(*psText, pkAdded->GetLength())) {
        return false;
    }
    *psText += *pkAdded;
    return true;
}
