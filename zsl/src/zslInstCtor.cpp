#include "zslInstCtor.h"

#include "zslInstValue.h"
#include "zslVMContext.h"

namespace {

struct CCtorVariant
{
    int32_t m_iTypeId;
    int32_t m_iVariant;
    int32_t m_iArgCount;
};

constexpr CCtorVariant kaxVariants[] = {
    {kiTypeVec2, 0, 0},   {kiTypeVec2, 1, 2},   {kiTypeVec2, 2, 1},   {kiTypeVec3, 0, 0},  {kiTypeVec3, 1, 3},
    {kiTypeVec3, 2, 1},   {kiTypeVec3, 3, 1},   {kiTypeVec4, 0, 0},   {kiTypeVec4, 1, 4},  {kiTypeVec4, 2, 1},
    {kiTypeMat2, 0, 0},   {kiTypeMat2, 1, 4},   {kiTypeMat2, 2, 1},   {kiTypeMat3, 0, 0},  {kiTypeMat3, 1, 9},
    {kiTypeMat3, 2, 1},   {kiTypeMat4, 0, 0},   {kiTypeMat4, 1, 16},  {kiTypeMat4, 2, 1},  {kiTypeRect, 0, 0},
    {kiTypeRect, 1, 4},   {kiTypeRect, 2, 2},   {kiTypeRect, 3, 1},   {kiTypePoint, 0, 0}, {kiTypePoint, 1, 2},
    {kiTypeColor, 0, 0},  {kiTypeColor, 1, 1},  {kiTypeString, 9, 0}, {kiTypeString, 10, 1},
};

// Argument i of the call (0 is the first, on top).
class CCtorArgs
{
public:
    explicit CCtorArgs(const CVMStack& p_krStack) : m_rkStack(p_krStack) {}

    float F(int32_t p_iIndex) const { return FloatFromCell(m_rkStack.Peek(p_iIndex)); }
    int32_t I(int32_t p_iIndex) const { return IntFromCell(m_rkStack.Peek(p_iIndex)); }
    template <class TInst>
    const typename TInst::ValueType* Value(int32_t p_iIndex) const
    {
        const TInst* pkInst = dynamic_cast<const TInst*>(PointerFromCell<CClassInstance>(m_rkStack.Peek(p_iIndex)));
        return pkInst != nullptr ? pkInst->GetValue() : nullptr;
    }
    void Floats(float* po_pfValues, int32_t p_iCount) const
    {
        for (int32_t i = 0; i < p_iCount; ++i) {
            po_pfValues[i] = F(i);
        }
    }

private:
    const CVMStack& m_rkStack;
};

// The copy variant: a new owning instance with the argument's value.
template <class TInst>
CClassInstance* CopyOf(const CCtorArgs& p_krArgs, CZSLProcess* p_pxProcess)
{
    const typename TInst::ValueType* pkValue = p_krArgs.template Value<TInst>(0);
    return pkValue != nullptr ? new TInst(p_pxProcess, *pkValue) : nullptr;
}

// Variants 0 (default), 1 (the elements in order) and 2 (copy) of the
// float types.
template <class TInst>
CClassInstance* BuildFloatValue(int32_t p_iVariant, const CCtorArgs& p_krArgs, CZSLProcess* p_pxProcess)
{
    if (p_iVariant == 0) {
        return new TInst(p_pxProcess);
    }
    if (p_iVariant == 2) {
        return CopyOf<TInst>(p_krArgs, p_pxProcess);
    }
    typename TInst::ValueType xValue;
    static_assert(sizeof xValue % sizeof(float) == 0, "float elements only");
    float* pfValues = reinterpret_cast<float*>(&xValue);
    p_krArgs.Floats(pfValues, static_cast<int32_t>(sizeof xValue / sizeof(float)));
    return new TInst(p_pxProcess, xValue);
}

CClassInstance* BuildVec3(int32_t p_iVariant, const CCtorArgs& p_krArgs, CZSLProcess* p_pxProcess)
{
    if (p_iVariant != 3) {
        return BuildFloatValue<CInstVec3>(p_iVariant, p_krArgs, p_pxProcess);
    }
    const YStr* pkText = p_krArgs.Value<CInstString>(0);
    if (pkText == nullptr) {
        return nullptr;
    }
    Vec3 vValue;
    CInstVec3::FromVectorText(*pkText, vValue);
    return new CInstVec3(p_pxProcess, vValue);
}

CClassInstance* BuildRect(int32_t p_iVariant, const CCtorArgs& p_krArgs, CZSLProcess* p_pxProcess)
{
    switch (p_iVariant) {
    case 0:
        return new CInstRect(p_pxProcess);
    case 1:
        return new CInstRect(p_pxProcess, YRct(p_krArgs.I(0), p_krArgs.I(1), p_krArgs.I(2), p_krArgs.I(3)));
    case 2: {
        const YPnt* pkFirst = p_krArgs.Value<CInstPoint>(0);
        const YPnt* pkSecond = p_krArgs.Value<CInstPoint>(1);
        if (pkFirst == nullptr || pkSecond == nullptr) {
            return nullptr;
        }
        return new CInstRect(p_pxProcess, YRct(pkFirst->x, pkFirst->y, pkSecond->x, pkSecond->y));
    }
    default:
        return CopyOf<CInstRect>(p_krArgs, p_pxProcess);
    }
}

CClassInstance* BuildValue(int32_t p_iTypeId, int32_t p_iVariant, const CCtorArgs& p_krArgs,
                           CZSLProcess* p_pxProcess)
{
    switch (p_iTypeId) {
    case kiTypeVec2:
        return BuildFloatValue<CInstVec2>(p_iVariant, p_krArgs, p_pxProcess);
    case kiTypeVec3:
        return BuildVec3(p_iVariant, p_krArgs, p_pxProcess);
    case kiTypeVec4:
        return BuildFloatValue<CInstVec4>(p_iVariant, p_krArgs, p_pxProcess);
    case kiTypeMat2:
        return BuildFloatValue<CInstMat2>(p_iVariant, p_krArgs, p_pxProcess);
    case kiTypeMat3:
        return BuildFloatValue<CInstMat3>(p_iVariant, p_krArgs, p_pxProcess);
    case kiTypeMat4:
        return BuildFloatValue<CInstMat4>(p_iVariant, p_krArgs, p_pxProcess);
    case kiTypeRect:
        return BuildRect(p_iVariant, p_krArgs, p_pxProcess);
    case kiTypePoint:
        return p_iVariant == 0 ? new CInstPoint(p_pxProcess)
                               : new CInstPoint(p_pxProcess, YPnt(p_krArgs.I(0), p_krArgs.I(1)));
    case kiTypeColor:
        return p_iVariant == 0 ? new CInstColor(p_pxProcess) : CopyOf<CInstColor>(p_krArgs, p_pxProcess);
    default:
        return p_iVariant == 9 ? new CInstString(p_pxProcess) : CopyOf<CInstString>(p_krArgs, p_pxProcess);
    }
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

bool ConstructBuiltinValue(int32_t p_iTypeId, int32_t p_iVariant, CVMContext& p_rxContext)
{
    const int32_t iArgCount = GetBuiltinCtorArgCount(p_iTypeId, p_iVariant);
    CVMStack& rxStack = p_rxContext.m_xStack;
    if (iArgCount < 0 || rxStack.GetTop() < iArgCount + 1) {
        return false;
    }
    CClassInstance* pxInstance = BuildValue(p_iTypeId, p_iVariant, CCtorArgs(rxStack), p_rxContext.GetProcess());
    if (pxInstance == nullptr) {
        return false;
    }
    rxStack.SetAt(rxStack.GetTop() - 1 - iArgCount, CellFromPointer(pxInstance));
    return true;
}
