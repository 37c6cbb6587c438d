#pragma once
// A typed value through which native code hands arguments to script
// methods and receives results. For instance types the payload is an
// instance pointer; a value with a shared count cell owns that instance
// together with every value sharing the cell (the cell holds the number of
// sharers minus one), a value without one only borrows it.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslType.h"
#include "zsl/zslVMStack.h"

#include <cstdint>

class CClassInstance;
class CVMContext;
class CZSLProcess;

class CScriptValue
{
public:
    CScriptValue();
    explicit CScriptValue(int32_t p_iValue);
    explicit CScriptValue(float p_fValue);
    explicit CScriptValue(bool p_bValue);
    // A bitset word.
    explicit CScriptValue(uint32_t p_iBits);
    // Borrowed: never deleted through this value. Null leaves the id at -1.
    explicit CScriptValue(CClassInstance* p_pxInstance);
    // A new owned vec3.
    CScriptValue(float p_fX, float p_fY, float p_fZ);
    // A new owned point.
    CScriptValue(int32_t p_iX, int32_t p_iY);
    // A new owned string sharing the text buffer.
    explicit CScriptValue(const YStr& p_krText);

    CScriptValue(const CScriptValue& p_krOther);
    CScriptValue& operator=(const CScriptValue& p_krOther);
    ~CScriptValue();

    // For a non-value qualifier on an instance type: the payload instance
    // joins the process.
    void BindProcess(CZSLProcess* p_pxProcess) const;

    const CTypeRef& GetType() const { return m_xType; }
    // Callers set the type before a call stores its result word here.
    CTypeRef& GetType() { return m_xType; }
    VMCell GetPayload() const { return m_iPayload; }
    void SetPayload(VMCell p_iPayload) { m_iPayload = p_iPayload; }
    int32_t GetInt() const { return IntFromCell(m_iPayload); }
    float GetFloat() const { return FloatFromCell(m_iPayload); }
    bool GetBool() const { return (m_iPayload & 0xFF) != 0; }
    CClassInstance* GetInstance() const;
    bool IsOwner() const { return m_piShared != nullptr; }

private:
    void TakeOwned(CClassInstance* p_pxInstance);
    void Release();

    CTypeRef m_xType;
    VMCell m_iPayload = 0;
    int32_t* m_piShared = nullptr;
};

// Pushes the payloads of the values, the last first, each bound to the
// context's process first; false when the operand stack was full (the
// pushes made stay).
bool PushBoundArguments(const DynArray<CScriptValue>& p_krValues, CVMContext& p_rxContext);
