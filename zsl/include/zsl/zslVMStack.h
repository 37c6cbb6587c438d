#pragma once
// A stack of operand cells, as the VM keeps its operands and its saved
// frames. A cell is pointer-wide because it may hold an instance pointer;
// plain values use its low 32 bits.
//
// The storage is one block of cells. A fixed stack (the operand stack)
// never moves its block while it runs script code, so the address of an
// entry can be handed to script code (VAL2P, CRESIMPLEORG); only Reserve
// moves it, which the context calls on an idle stack. A push beyond a fixed
// block stores nothing and marks the stack overflowed. A growable stack
// (the call stack) moves its block in steps of 1024 cells instead.
//
// A stress build (ZSL_STRESS_STACK_MOVES, on in the sanitizer build) moves
// the block on every Reserve and CopyFrom, even to the same size, and
// poisons the used part of the old one (for the address sanitizer too), so
// an entry address kept past a move fails at once instead of when the block
// next happens to move. The old block is kept as the spare the next move
// lands in: freeing a block of a megabyte cells per call made the sanitizer
// build eight times slower.
#include "yem/DynArray.h"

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

#ifdef ZSL_STRESS_STACK_MOVES
inline constexpr bool kbVMStackStressMoves = true;
#else
inline constexpr bool kbVMStackStressMoves = false;
#endif

class CVMStack
{
public:
    static constexpr int32_t kiStorageStep = 1024;
    // The most cells any stack holds (8 MiB of cells on 64-bit).
    static constexpr int32_t kiMaxCells = 1 << 20;
    static constexpr bool kbStressMoves = kbVMStackStressMoves;
    // What a stress move writes over the old block's cells.
    static constexpr uint8_t kiPoisonByte = 0xDB;

    explicit CVMStack(bool p_bFixed = false) : m_bFixed(p_bFixed) {}
    CVMStack(const CVMStack&) = delete;
    CVMStack& operator=(const CVMStack&) = delete;
    ~CVMStack();

    int32_t GetTop() const { return m_iTop; }
    int32_t GetCapacity() const { return m_iCapacity; }
    int32_t GetMax() const { return m_iMax; }
    void ResetMax() { m_iMax = 0; }
    // Storage for exactly p_iCells cells (never fewer than the top, never
    // more than kiMaxCells); moves the block (in a stress build always), so
    // no entry address may be out.
    void Reserve(int32_t p_iCells);
    // The first cell; stays in place until the next Reserve.
    VMCell* GetCells() const { return m_pxCells; }
    // The interpreter, which works on the raw cells, hands its top back;
    // p_iTop lies within the storage.
    void SetTop(int32_t p_iTop)
    {
        m_iTop = p_iTop;
        if (m_iTop > m_iMax) {
            m_iMax = m_iTop;
        }
    }
    // Whether a push found a fixed block full since the last call.
    bool TakeOverflow()
    {
        const bool bOverflow = m_bOverflow;
        m_bOverflow = false;
        return bOverflow;
    }

    // Cell at an absolute index from the bottom; 0 outside the stack.
    VMCell GetAt(int32_t p_iIndex) const
    {
        return static_cast<uint32_t>(p_iIndex) < static_cast<uint32_t>(m_iTop) ? m_pxCells[p_iIndex] : 0;
    }
    bool SetAt(int32_t p_iIndex, VMCell p_iCell)
    {
        if (static_cast<uint32_t>(p_iIndex) >= static_cast<uint32_t>(m_iTop)) {
            return false;
        }
        m_pxCells[p_iIndex] = p_iCell;
        return true;
    }
    // Cell p_iDepth below the top (0 the top); 0 outside the stack.
    VMCell Peek(int32_t p_iDepth) const { return GetAt(m_iTop - 1 - p_iDepth); }

    // False when a fixed block is full: nothing is stored.
    bool PushDW(VMCell p_iCell)
    {
        if (m_iTop >= m_iCapacity && !Grow()) {
            return false;
        }
        m_pxCells[m_iTop++] = p_iCell;
        if (m_iTop > m_iMax) {
            m_iMax = m_iTop;
        }
        return true;
    }
    bool PushF(float p_fValue) { return PushDW(CellFromFloat(p_fValue)); }
    // Room for p_iCount more cells, for PushReserved; false when a fixed or
    // full block has not got it.
    bool MakeRoom(int32_t p_iCount) { return m_iCapacity - m_iTop >= p_iCount || GrowBy(p_iCount); }
    // A push into room made by MakeRoom (the maximum is not tracked).
    void PushReserved(VMCell p_iCell) { m_pxCells[m_iTop++] = p_iCell; }
    // Popping an empty stack gives 0 and leaves it empty.
    VMCell PopDW() { return m_iTop > 0 ? m_pxCells[--m_iTop] : 0; }
    float PopF() { return FloatFromCell(PopDW()); }
    CClassInstance* PopValue() { return PointerFromCell<CClassInstance>(PopDW()); }
    // Drops at most the whole stack.
    void Drop(int32_t p_iCount) { m_iTop = p_iCount >= m_iTop ? 0 : (p_iCount > 0 ? m_iTop - p_iCount : m_iTop); }
    void Dup() { PushDW(Peek(0)); }
    void DupN(int32_t p_iCount);
    void PushCopyOf(int32_t p_iIndex) { PushDW(GetAt(p_iIndex)); }
    void Swap();
    // The cells and maximum of another stack; the storage takes the other's
    // top rounded up to a storage step (a fixed stack keeps a larger block).
    void CopyFrom(const CVMStack& p_krOther);
    void Clear() { m_iTop = 0; }
    // The payloads of the values, the last first, so the first lies on top.
    void PushArguments(const DynArray<CScriptValue>& p_krArgs);

private:
    // Makes room for one more cell; false for a full fixed block.
    bool Grow() { return GrowBy(1); }
    bool GrowBy(int32_t p_iCount);
    // Stress builds: the spare block (made anew when its size differs) and
    // the poisoning of the block just left.
    VMCell* TakeSpareBlock(int32_t p_iCells);
    void KeepSpareBlock();

    VMCell* m_pxCells = nullptr;
    VMCell* m_pxSpare = nullptr;
    int32_t m_iSpareCells = 0;
    int32_t m_iSparePoisoned = 0;
    int32_t m_iTop = 0;
    int32_t m_iCapacity = 0;
    int32_t m_iMax = 0;
    bool m_bFixed;
    bool m_bOverflow = false;
};
