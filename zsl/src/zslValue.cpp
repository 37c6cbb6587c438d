/*
 * Holds a script value as a type id and one cell, which carries either plain bits or the address
 * of an instance. Values that create their own instance (vector, point, string) share it among
 * copies through a counter, and the last holder deletes it. A value made from an existing pointer
 * has no counter and never deletes. PushBoundArguments hands such values to a context as call
 * arguments.
 */
#include "zsl/zslValue.h"

#include "yem/yVec.h"
#include "yem/yRect.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslVMContext.h"

CScriptValue::CScriptValue()
{
    m_xType.m_iTypeId = kiTypeVoid;
}

CScriptValue::CScriptValue(int32_t p_iValue) : m_iPayload(CellFromInt(p_iValue))
{
    m_xType.m_iTypeId = kiTypeInt;
}

CScriptValue::CScriptValue(float p_fValue) : m_iPayload(CellFromFloat(p_fValue))
{
    m_xType.m_iTypeId = kiTypeReal;
}

CScriptValue::CScriptValue(bool p_bValue) : m_iPayload(p_bValue ? 1 : 0)
{
    m_xType.m_iTypeId = kiTypeBool;
}

CScriptValue::CScriptValue(uint32_t p_iBits) : m_iPayload(p_iBits)
{
    m_xType.m_iTypeId = kiTypeBitset;
}

// The instance is only borrowed, so the caller must keep it alive. A null pointer leaves the type
// id at its default.
CScriptValue::CScriptValue(CClassInstance* p_pxInstance) : m_iPayload(CellFromPointer(p_pxInstance))
{
    if (p_pxInstance != nullptr) {
        m_xType.m_iTypeId = p_pxInstance->m_iTypeId;
    }
}

CScriptValue::CScriptValue(float p_fX, float p_fY, float p_fZ)
{
    TakeOwned(new CInstVec3(nullptr, Vec3(p_fX, p_fY, p_fZ)));
}

CScriptValue::CScriptValue(int32_t p_iX, int32_t p_iY)
{
    TakeOwned(new CInstPoint(nullptr, YPnt(p_iX, p_iY)));
}

CScriptValue::CScriptValue(const YStr& p_krText)
{
    TakeOwned(new CInstString(nullptr, p_krText));
}

CScriptValue::CScriptValue(const CScriptValue& p_krOther)
    : m_xType(p_krOther.m_xType), m_iPayload(p_krOther.m_iPayload), m_piShared(p_krOther.m_piShared)
{
    if (m_piShared != nullptr) {
        ++*m_piShared;
    }
}

CScriptValue& CScriptValue::operator=(const CScriptValue& p_krOther)
{
    if (this == &p_krOther) {
        return *this;
    }
    // Take the other's share before dropping ours: both may name one cell.
    if (p_krOther.m_piShared != nullptr) {
        ++*p_krOther.m_piShared;
    }
    // Payload and counter are saved before they are overwritten, since the delete below still
    // needs the old instance.
    const VMCell iOldPayload = m_iPayload;
    int32_t* piOldShared = m_piShared;
    m_xType = p_krOther.m_xType;
    m_iPayload = p_krOther.m_iPayload;
    m_piShared = p_krOther.m_piShared;
    if (piOldShared != nullptr && --*piOldShared == -1) {
        delete PointerFromCell<CClassInstance>(iOldPayload);
        delete piOldShared;
    }
    return *this;
}

CScriptValue::~CScriptValue()
{
    Release();
}

// The counter holds the number of further holders. It starts at 0 for one value, a copy raises it
// to 1, and dropping both takes it over 0 to -1, which triggers the delete.
void CScriptValue::TakeOwned(CClassInstance* p_pxInstance)
{
    m_xType.m_iTypeId = p_pxInstance->m_iTypeId;
    m_iPayload = CellFromPointer(p_pxInstance);
    m_piShared = new int32_t(0);
}

void CScriptValue::Release()
{
    if (m_piShared != nullptr && --*m_piShared == -1) {
        delete PointerFromCell<CClassInstance>(m_iPayload);
        delete m_piShared;
    }
    // Cleared so that a second call does not count down again.
    m_piShared = nullptr;
}

CClassInstance* CScriptValue::GetInstance() const
{
    return IsSimpleTypeID(m_xType.m_iTypeId) ? nullptr : PointerFromCell<CClassInstance>(m_iPayload);
}

void CScriptValue::BindProcess(CZSLProcess* p_pxProcess) const
{
    if (m_xType.m_iQualifier == kiQualValue || IsSimpleTypeID(m_xType.m_iTypeId)) {
        return;
    }
    CClassInstance* pxInstance = PointerFromCell<CClassInstance>(m_iPayload);
    if (pxInstance != nullptr) {
        pxInstance->m_pxProcess = p_pxProcess;
    }
}

// Binds each instance to the context's process and pushes from the last value down, so the first
// ends on top. A refused push returns false and leaves the cells pushed so far on the stack. Cells
// hold bare addresses without a share, so the values must outlive their use there.
bool PushBoundArguments(const DynArray<CScriptValue>& p_krValues, CVMContext& p_rxContext)
{
    for (int32_t i = p_krValues.NumEntries() - 1; i >= 0; --i) {
        p_krValues[i].BindProcess(p_rxContext.GetProcess());
        if (!p_rxContext.m_xStack.PushDW(p_krValues[i].GetPayload())) {
            return false;
        }
    }
    return true;
}
