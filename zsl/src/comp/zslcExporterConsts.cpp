// The source-file values of a script class's constants: reals and the
// values its constant pool holds.
#include "zsl/zslInstValue.h"
#include "zsl/zslProgramConsts.h"
#include "zsl/zslScriptClass.h"
#include "zslcExporter.h"

#include <cstring>

namespace {

// Writes the value of a script class's constant as C++ source text. ConstantValueText reads a real
// straight from the constant's own field, but for the types from kiTypeVec2 to kiTypeColor that
// field is an index into the class's constant pool, which ExpPoolValue looks up with a check of
// the instance's kind. The numbers come out as a bracketed list, so that a type name or variable
// can stand in front. Other types succeed with an empty text.
YStr ExpFloatList(const float* p_pkValues, int32_t p_iCount)
{
    YStr sOut("(");
    for (int32_t i = 0; i < p_iCount; ++i) {
        // "%ff" is the conversion "%f" followed by the literal suffix, so 1 and 2.5 give
        // (1.000000f,2.500000f).
        sOut.Append(YStr::Create(i > 0 ? ",%ff" : "%ff", static_cast<double>(p_pkValues[i])).c_str());
    }
    sOut.Append(")");
    return sOut;
}

// INST must name its stored type as ValueType. The cast gives null both for a null entry and for
// an instance of another kind, so a wrong index shows up as a missing value instead of being
// misread.
template <class INST>
const typename INST::ValueType* ExpPoolValue(const CScriptClassDesc& p_krDesc, int32_t p_iIndex)
{
    const auto* pkInst = dynamic_cast<const INST*>(p_krDesc.m_xConstPool.GetEntry(p_iIndex));
    return pkInst != nullptr ? pkInst->GetValue() : nullptr;
}

}  // namespace

bool CScriptExporter::ConstantValueText(const CScriptClassDesc& p_krDesc, const CClassConst& p_krConst,
                                        YStr& po_rsValue)
{
    // Emptied first, because types without a branch below return true and leave it so.
    po_rsValue.Empty();
    const int32_t iType = p_krConst.m_iTypeId;
    const int32_t iIndex = p_krConst.m_iValue;
    if (iType == kiTypeReal) {
        float fValue = 0.0f;
        static_assert(sizeof fValue == sizeof p_krConst.m_iValue);
        // The field holds the float's bit pattern, not a number to convert: 0x3F800000 gives
        // 1.000000f. The assertion above keeps both sizes equal.
        std::memcpy(&fValue, &p_krConst.m_iValue, sizeof fValue);
        po_rsValue = YStr::Create("%ff", static_cast<double>(fValue));
        return true;
    }
    bool bFound = true;
    // The type is tested before the pool is read, so an index is never tried against another type.
    // A null value falls through the remaining branches to the last one.
    if (const Vec2* pkVec2 = iType == kiTypeVec2 ? ExpPoolValue<CInstVec2>(p_krDesc, iIndex) : nullptr) {
        const float afValues[] = {pkVec2->x, pkVec2->y};
        po_rsValue = ExpFloatList(afValues, 2);
    } else if (const Vec3* pkVec3 = iType == kiTypeVec3 ? ExpPoolValue<CInstVec3>(p_krDesc, iIndex) : nullptr) {
        const float afValues[] = {pkVec3->x, pkVec3->y, pkVec3->z};
        po_rsValue = ExpFloatList(afValues, 3);
    } else if (const Vec4* pkVec4 = iType == kiTypeVec4 ? ExpPoolValue<CInstVec4>(p_krDesc, iIndex) : nullptr) {
        const float afValues[] = {pkVec4->x, pkVec4->y, pkVec4->z, pkVec4->w};
        po_rsValue = ExpFloatList(afValues, 4);
    } else if (const ZslMat2* pkMat2 = iType == kiTypeMat2 ? ExpPoolValue<CInstMat2>(p_krDesc, iIndex) : nullptr) {
        // Matrices are written as a flat list in the order of their array, here 4 values, then 9
        // and 16 below.
        po_rsValue = ExpFloatList(pkMat2->m, 4);
    } else if (const ZslMat3* pkMat3 = iType == kiTypeMat3 ? ExpPoolValue<CInstMat3>(p_krDesc, iIndex) : nullptr) {
        po_rsValue = ExpFloatList(pkMat3->m, 9);
    } else if (const Mat4* pkMat4 = iType == kiTypeMat4 ? ExpPoolValue<CInstMat4>(p_krDesc, iIndex) : nullptr) {
        po_rsValue = ExpFloatList(pkMat4->m, 16);
    } else if (const YStr* pkStr = iType == kiTypeString ? ExpPoolValue<CInstString>(p_krDesc, iIndex) : nullptr) {
        // A string gets quotes and no brackets, and is escaped so that it forms one valid literal.
        po_rsValue = YStr("\"") + EscapeString(*pkStr) + "\"";
    } else if (const YRct* pkRect = iType == kiTypeRect ? ExpPoolValue<CInstRect>(p_krDesc, iIndex) : nullptr) {
        po_rsValue = YStr::Create("(%i,%i,%i,%i)", static_cast<int>(pkRect->left), static_cast<int>(pkRect->top),
                                  static_cast<int>(pkRect->right), static_cast<int>(pkRect->bottom));
    } else if (const YPnt* pkPnt = iType == kiTypePoint ? ExpPoolValue<CInstPoint>(p_krDesc, iIndex) : nullptr) {
        po_rsValue = YStr::Create("(%i,%i)", static_cast<int>(pkPnt->x), static_cast<int>(pkPnt->y));
    } else if (const YColor* pkColor = iType == kiTypeColor ? ExpPoolValue<CInstColor>(p_krDesc, iIndex) : nullptr) {
        po_rsValue = YStr::Create("(0x%.8X)", static_cast<unsigned>(pkColor->GetARGB()));
    } else {
        // Reached both by types outside the pool's range, which is fine, and by types inside it
        // whose value was missing, which fails.
        bFound = iType < kiTypeVec2 || iType > kiTypeColor;
    }
    // A pool index that holds no value of the type is a damaged class.
    return bFound || Fail(YStr::Create("%s: Unknown Type: %i\n", m_sFile.c_str(), static_cast<int>(iType)));
}
