#include "zslInstNativPtr.h"

CInstNativPtr* CInstNativPtr::NewOwningCell(CZSLProcess* p_pxProcess, void* p_pNative)
{
    CInstNativPtr* pxInstance = new CInstNativPtr(p_pxProcess, kiTypeNone, kiInstOwnsStorage);
    pxInstance->SetData(new VMCell(CellFromPointer(p_pNative)));
    return pxInstance;
}

CInstNativPtr* CInstNativPtr::NewBorrowed(CZSLProcess* p_pxProcess, void* p_pNative, int32_t p_iTypeId)
{
    CInstNativPtr* pxInstance = new CInstNativPtr(p_pxProcess, p_iTypeId, kiInstBorrowed);
    pxInstance->SetData(p_pNative);
    return pxInstance;
}

CInstNativPtr* CInstNativPtr::NewReferenceMode(CZSLProcess* p_pxProcess)
{
    return new CInstNativPtr(p_pxProcess, kiTypeNone, kiInstBorrowed | kiInstNotReferenceable);
}

CInstNativPtr::~CInstNativPtr()
{
    if ((m_iFlags & kiInstOwnsStorage) != 0) {
        delete static_cast<VMCell*>(GetData());
    }
}

VMCell* CInstNativPtr::GetCell() const
{
    return (m_iFlags & kiInstOwnsStorage) != 0 ? static_cast<VMCell*>(GetData()) : nullptr;
}
