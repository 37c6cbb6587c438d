// The built-in descriptors' part that makes instances and runs the types'
// constructor variants; it sits with the instances so the descriptors stay
// below them.
#include "zsl/zslInstProcRef.h"
#include "zsl/zslInstValue.h"
#include "zslBuiltinDesc.h"
#include "zslInstArray.h"
#include "zslInstCtor.h"

namespace {

template <class TInst>
CClassInstance* NewOf(CZSLProcess* p_pxProcess, bool p_bReference)
{
    if (p_bReference) {
        return new TInst(p_pxProcess, kxReferenceMode);
    }
    return new TInst(p_pxProcess);
}

CClassInstance* NewBuiltin(int32_t p_iTypeId, CZSLProcess* p_pxProcess, bool p_bReference)
{
    switch (p_iTypeId) {
    case kiTypeVec2:
        return NewOf<CInstVec2>(p_pxProcess, p_bReference);
    case kiTypeVec3:
        return NewOf<CInstVec3>(p_pxProcess, p_bReference);
    case kiTypeVec4:
        return NewOf<CInstVec4>(p_pxProcess, p_bReference);
    case kiTypeMat2:
        return NewOf<CInstMat2>(p_pxProcess, p_bReference);
    case kiTypeMat3:
        return NewOf<CInstMat3>(p_pxProcess, p_bReference);
    case kiTypeMat4:
        return NewOf<CInstMat4>(p_pxProcess, p_bReference);
    case kiTypeString:
        return NewOf<CInstString>(p_pxProcess, p_bReference);
    case kiTypeRect:
        return NewOf<CInstRect>(p_pxProcess, p_bReference);
    case kiTypePoint:
        return NewOf<CInstPoint>(p_pxProcess, p_bReference);
    case kiTypeColor:
        return NewOf<CInstColor>(p_pxProcess, p_bReference);
    case kiTypeArray:
        return NewOf<CInstArray>(p_pxProcess, p_bReference);
    case kiTypeProcRef:
        return NewOf<CInstProcRef>(p_pxProcess, p_bReference);
    default:
        return nullptr;
    }
}

}  // namespace

bool CBuiltinClassDesc::CallStatic(int32_t p_iVariant, CVMContext* p_pxContext)
{
    return p_pxContext != nullptr && ConstructBuiltinValue(m_iTypeId, p_iVariant, *p_pxContext);
}

CClassInstance* CBuiltinClassDesc::NewInstance()
{
    CClassInstance* pxInstance = NewBuiltin(m_iTypeId, GetProcess(), false);
    if (pxInstance != nullptr) {
        pxInstance->m_iTypeId = m_iTypeId;
    }
    return pxInstance;
}

CClassInstance* CBuiltinClassDesc::NewReference()
{
    CClassInstance* pxInstance = NewBuiltin(m_iTypeId, GetProcess(), true);
    if (pxInstance != nullptr) {
        pxInstance->m_iTypeId = m_iTypeId;
    }
    return pxInstance;
}
