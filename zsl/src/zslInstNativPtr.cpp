/*
 * Creates instances that wrap a native pointer, either in a cell inside the instance or as
 * borrowed data.
 */
#include "zsl/zslInstNativPtr.h"

CInstNativPtr* CInstNativPtr::NewOwningCell(CZSLProcess* p_pxProcess, void* p_pNative)
{
    CInstNativPtr* pxInstance = new CInstNativPtr(p_pxProcess, kiTypeNone, kiInstOwnsStorage);
    pxInstance->m_iOwnCell = CellFromPointer(p_pNative);
    // The data points into the instance itself, so it is valid only as long as the instance stays
    // alive at this address.
    pxInstance->SetData(&pxInstance->m_iOwnCell);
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

VMCell* CInstNativPtr::GetCell() const
{
    // Borrowed data is the native object, not a cell.
    return (m_iFlags & kiInstOwnsStorage) != 0 ? static_cast<VMCell*>(GetData()) : nullptr;
}
