// The built-in descriptors' part that makes instances and runs the types'
// constructor variants; it sits with the instances so the descriptors stay
// below them.
#include "zsl/zslInstProcRef.h"
#include "zsl/zslInstValue.h"
#include "zslBuiltinDesc.h"
#include "zslInstArray.h"
#include "zslInstCtor.h"

#include <cstring>
#include <type_traits>

namespace {

// Reference mode makes an instance without a value of its own, to be bound later; the other form
// owns a default value.
template <class TInst>
CClassInstance* NewOf(CZSLProcess* p_pxProcess, bool p_bReference)
{
    if (p_bReference) {
        return new TInst(p_pxProcess, kxReferenceMode);
    }
    return new TInst(p_pxProcess);
}

// The one place that maps a type id to its instance class for both modes. Ids that aren't listed
// give null, which the callers check before they touch the instance.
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

// The size of the fixed-size value of p_iTypeId, and its default into
// po_pValue when given; 0 for types without one.
template <class TInst>
int32_t CtorDescInlineOf(void* po_pValue)
{
    using TValue = typename TInst::ValueType;
    // The default is copied out as raw bytes, which is only valid for trivially copyable types,
    // and its size must be a whole number of 4-byte words.
    static_assert(std::is_trivially_copyable_v<TValue> && sizeof(TValue) % 4 == 0);
    if (po_pValue != nullptr) {
        const TValue xDefault = TInst::DefaultValue();
        // Copying bytes makes no demand on the alignment of the target memory.
        std::memcpy(po_pValue, &xDefault, sizeof xDefault);
    }
    return static_cast<int32_t>(sizeof(TValue));
}

// Strings, arrays and procrefs are left out on purpose of the size rule above: they fall to the
// default and report 0, meaning no inline form. Vec3 reports 12 and ZslMat3 36.
int32_t CtorDescInlineValue(int32_t p_iTypeId, void* po_pValue)
{
    switch (p_iTypeId) {
    case kiTypeVec2:
        return CtorDescInlineOf<CInstVec2>(po_pValue);
    case kiTypeVec3:
        return CtorDescInlineOf<CInstVec3>(po_pValue);
    case kiTypeVec4:
        return CtorDescInlineOf<CInstVec4>(po_pValue);
    case kiTypeMat2:
        return CtorDescInlineOf<CInstMat2>(po_pValue);
    case kiTypeMat3:
        return CtorDescInlineOf<CInstMat3>(po_pValue);
    case kiTypeMat4:
        return CtorDescInlineOf<CInstMat4>(po_pValue);
    case kiTypeRect:
        return CtorDescInlineOf<CInstRect>(po_pValue);
    case kiTypePoint:
        return CtorDescInlineOf<CInstPoint>(po_pValue);
    case kiTypeColor:
        return CtorDescInlineOf<CInstColor>(po_pValue);
    default:
        return 0;
    }
}

}  // namespace

// True means that the type has the variant, even if running it raised a VM error; a null context
// gives false.
bool CBuiltinClassDesc::CallStatic(int32_t p_iVariant, CVMContext* p_pxContext)
{
    return p_pxContext != nullptr && ConstructBuiltinValue(m_iTypeId, p_iVariant, *p_pxContext);
}

CClassInstance* CBuiltinClassDesc::NewInstance()
{
    CClassInstance* pxInstance = NewBuiltin(m_iTypeId, GetProcess(), false);
    if (pxInstance != nullptr) {
        // The instance carries the descriptor's own id, whatever its constructor put there.
        pxInstance->m_iTypeId = m_iTypeId;
    }
    return pxInstance;
}

int32_t CBuiltinClassDesc::GetInlineValueSize() const
{
    // The null pointer asks for the size alone, so nothing is written.
    return CtorDescInlineValue(m_iTypeId, nullptr);
}

// The target needs room for GetInlineValueSize() bytes. For a type of size 0, or a null target,
// this does nothing.
void CBuiltinClassDesc::WriteDefaultValue(void* po_pValue) const
{
    CtorDescInlineValue(m_iTypeId, po_pValue);
}

// Same steps as NewInstance, but the result starts without a value of its own.
CClassInstance* CBuiltinClassDesc::NewReference()
{
    CClassInstance* pxInstance = NewBuiltin(m_iTypeId, GetProcess(), true);
    if (pxInstance != nullptr) {
        pxInstance->m_iTypeId = m_iTypeId;
    }
    return pxInstance;
}
