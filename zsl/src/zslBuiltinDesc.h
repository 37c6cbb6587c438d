#pragma once
// The class descriptors of the built-in instance types vec2 .. procref:
// no members, constants or method table (the instances dispatch their own
// methods); they make instances and run the types' constructor variants
// (that part in zslInstCtorDesc.cpp, with the instances).
#include "zsl/zslClassDesc.h"

#include <cstdint>

class CTypeEntry;
class CTypeMgr;

class CBuiltinClassDesc : public CClassDesc
{
public:
    // Name from the type entry; base id -1.
    CBuiltinClassDesc(CZSLProcess* p_pxProcess, int32_t p_iTypeId, const CTypeEntry& p_krEntry);

    // Constructor variant p_iVariant on the context's stack (the new value
    // in the cell below the arguments); false for a variant the type lacks.
    // Array and procref have none.
    bool CallStatic(int32_t p_iVariant, CVMContext* p_pxContext) override;
    // An owning default value of the type, stamped with this descriptor's
    // id; an array comes empty with element type 0.
    CClassInstance* NewInstance() override;
    // A holder without value (flags reference and borrowed).
    CClassInstance* NewReference() override;
    // Vectors, matrices, rect, point and colour; not string, array or
    // procref.
    int32_t GetInlineValueSize() const override;
    void WriteDefaultValue(void* po_pValue) const override;
    void ReleaseStaticMembers(CVMContext*) override {}
};

// Gives every built-in instance type registered in p_rxTypes (ids 6 to 17)
// that has no descriptor yet its descriptor. Returns how many it installed.
int32_t InstallBuiltinClassDescs(CTypeMgr& p_rxTypes);
