#include "zslInstProcRef.h"

CInstProcRef::CInstProcRef(CZSLProcess* p_pxProcess) : CClassInstance(p_pxProcess, kiTypeProcRef, kiInstOwnsStorage)
{
    SetData(new CProcRef);
}

CInstProcRef::CInstProcRef(CZSLProcess* p_pxProcess, CReferenceMode)
    : CClassInstance(p_pxProcess, kiTypeProcRef, kiInstReference | kiInstBorrowed)
{
}

CInstProcRef::~CInstProcRef()
{
    if ((m_iFlags & kiInstOwnsStorage) != 0) {
        CProcRef* pxValue = static_cast<CProcRef*>(GetData());
        delete pxValue->m_pxTarget;
        delete pxValue;
    }
}

bool CInstProcRef::SetTarget(CClassInstance* p_pxObject, int32_t p_iMethod)
{
    CProcRef* pxValue = GetValue();
    if (pxValue == nullptr) {
        return false;
    }
    CClassInstance* pxTarget = CClassInstance::CreateReference(p_pxObject);
    delete pxValue->m_pxTarget;
    pxValue->m_pxTarget = pxTarget;
    pxValue->m_iMethod = p_iMethod;
    return true;
}
