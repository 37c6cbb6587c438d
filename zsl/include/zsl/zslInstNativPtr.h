#pragma once
// A holder of a plain pointer to a native object, or of a single simple
// value where one needs an instance of its own (array elements, members).
// It has no script methods.
#include "zsl/zslInstance.h"
#include "zsl/zslVMStack.h"

#include <cstdint>

class CInstNativPtr : public CClassInstance
{
public:
    // Owning a cell of its own that holds p_pNative; type id -1. The cell
    // lives inside the holder: one allocation per array element or member.
    static CInstNativPtr* NewOwningCell(CZSLProcess* p_pxProcess, void* p_pNative);
    // Borrowing p_pNative.
    static CInstNativPtr* NewBorrowed(CZSLProcess* p_pxProcess, void* p_pNative, int32_t p_iTypeId = kiTypeNone);
    // No object yet (borrowed, not referenceable); SetBorrowedPtr sets it.
    static CInstNativPtr* NewReferenceMode(CZSLProcess* p_pxProcess);

    // The owned cell; null for a holder without one.
    VMCell* GetCell() const;

    bool CallMethod(int32_t, CVMContext*) override { return false; }
    CClassInstance* Clone() const override { return new CInstNativPtr(*this); }
    CClassInstance* GetBasePart() const override { return nullptr; }
    CClassInstance* GetMemberHolder(int32_t, CZSLProcess*) override { return nullptr; }
    bool IsNativeInstance() const override { return true; }
    bool CarriesNativeObject() const override { return true; }

protected:
    CInstNativPtr(CZSLProcess* p_pxProcess, int32_t p_iTypeId, uint32_t p_iFlags)
        : CClassInstance(p_pxProcess, p_iTypeId, p_iFlags)
    {
    }
    CInstNativPtr(const CInstNativPtr& p_krSource) : CClassInstance(p_krSource) {}

private:
    VMCell m_iOwnCell = 0;
};
