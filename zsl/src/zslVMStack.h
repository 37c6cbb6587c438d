#pragma once
// A stack of operand cells, as the VM keeps its operands and its saved
// frames. A cell is pointer-wide because it may hold an instance pointer;
// plain values use its low 32 bits. Storage moves in steps of 1024 cells.
#include "DynArray.h"

#include <cstdint>
#include <cstring>

class CClassInstance;
class CScriptValue;

using VMCell = uintptr_t;

inline VMCell CellFromInt(int32_t p_iValue)
{
    return static_cast<VMCell>(static_cast<uint32_t>(p_iValue));
}

inline int32_t IntFromCell(VMCell p_iCell)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p_iCell));
}

inline VMCell CellFromFloat(float p_fValue)
{
    uint32_t iBits = 0;
    std::memcpy(&iBits, &p_fValue, sizeof iBits);
    return static_cast<VMCell>(iBits);
}

inline float FloatFromCell(VMCell p_iCell)
{
    const uint32_t iBits = static_cast<uint32_t>(p_iCell);
    float fValue = 0.0f;
    std::memcpy(&fValue, &iBits, sizeof fValue);
    return fValue;
}

inline VMCell CellFromPointer(const void* p_pkPointer)
{
    return reinterpret_cast<VMCell>(p_pkPointer);
}

template <class T>
T* PointerFromCell(VMCell p_iCell)
{
    return reinterpret_cast<T*>(p_iCell);
}

class CVMStack
{
public:
    static constexpr int32_t kiStorageStep = 1024;

    int32_t GetTop() const { return m_vxCells.NumEntries(); }
    int32_t GetMax() const { return m_iMax; }
    void ResetMax() { m_iMax = 0; }

    // Cell at an absolute index from the bottom; 0 outside the stack.
    VMCell GetAt(int32_t p_iIndex) const;
    bool SetAt(int32_t p_iIndex, VMCell p_iCell);
    // Cell p_iDepth below the top (0 the top); 0 outside the stack.
    VMCell Peek(int32_t p_iDepth) const { return GetAt(GetTop() - 1 - p_iDepth); }

    void PushDW(VMCell p_iCell);
    void PushF(float p_fValue) { PushDW(CellFromFloat(p_fValue)); }
    // Popping an empty stack gives 0 and leaves it empty.
    VMCell PopDW();
    float PopF() { return FloatFromCell(PopDW()); }
    CClassInstance* PopValue() { return PointerFromCell<CClassInstance>(PopDW()); }
    void Drop(int32_t p_iCount);
    void Dup() { PushDW(Peek(0)); }
    void DupN(int32_t p_iCount);
    void PushCopyOf(int32_t p_iIndex) { PushDW(GetAt(p_iIndex)); }
    void Swap();
    void CopyFrom(const CVMStack& p_krOther);
    void Clear() { m_vxCells.Clear(); }
    // The payloads of the values, the last first, so the first lies on top.
    void PushArguments(const DynArray<CScriptValue>& p_krArgs);

private:
    DynArray<VMCell, kiStorageStep> m_vxCells;
    int32_t m_iMax = 0;
};
