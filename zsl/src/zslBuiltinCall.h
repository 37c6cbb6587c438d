#pragma once
// The calling convention shared by the dispatchers of the built-in value
// types: with n arguments the first lies in the top cell of the operand
// stack, the last n - 1 cells below it, and the result cell directly below
// the last. A dispatcher reads and writes these cells but never pops; the
// cells are addressed from the bottom so they stay right when a nested call
// grows (and moves) the stack.
#include "yem/yStr.h"
#include "zsl/zslInstance.h"
#include "zsl/zslVMStack.h"

#include <cstdint>

class CClassInstance;
class CVMContext;
class CZSLProcess;

class CBuiltinCall
{
public:
    CBuiltinCall(CVMContext& p_rxContext, int32_t p_iArgCount);

    // Whether the stack holds the arguments and the result cell; when not,
    // error 8 has been reported and the call must not touch the stack.
    bool CheckFrame() const { return (m_iArgCount >= 0 && m_iResultIndex >= 0) || RaiseBadFrame(); }

    // Argument p_iArg (0 the first).
    VMCell Cell(int32_t p_iArg) const;
    int32_t Int(int32_t p_iArg) const { return IntFromCell(Cell(p_iArg)); }
    float Real(int32_t p_iArg) const { return FloatFromCell(Cell(p_iArg)); }
    bool Bool(int32_t p_iArg) const { return (Cell(p_iArg) & 0xFF) != 0; }
    char Char(int32_t p_iArg) const { return static_cast<char>(Cell(p_iArg) & 0xFF); }
    uint32_t Bits(int32_t p_iArg) const { return static_cast<uint32_t>(Cell(p_iArg)); }
    CClassInstance* Instance(int32_t p_iArg) const { return PointerFromCell<CClassInstance>(Cell(p_iArg)); }

    // The value behind an instance argument of class TInst; null for a
    // null argument, another class or a holder without live value.
    template <class TInst>
    typename TInst::ValueType* Value(int32_t p_iArg) const
    {
        return ZslLiveValue<TInst>(Instance(p_iArg));
    }
    // A string argument; a null one counts as the empty text. False for an
    // instance that is no live string.
    bool Text(int32_t p_iArg, YStr& po_rsText) const;

    void SetResult(VMCell p_iCell);
    // Overwrites the operand entry of argument p_iArg (an out value).
    void SetArg(int32_t p_iArg, VMCell p_iCell);
    void SetInt(int32_t p_iValue) { SetResult(CellFromInt(p_iValue)); }
    void SetBool(bool p_bValue) { SetResult(p_bValue ? 1 : 0); }
    void SetReal(float p_fValue) { SetResult(CellFromFloat(p_fValue)); }
    void SetChar(char p_cValue) { SetResult(static_cast<uint8_t>(p_cValue)); }
    void SetInstance(const CClassInstance* p_pkInstance) { SetResult(CellFromPointer(p_pkInstance)); }

    // Reports a VM error on the context (nothing without a process).
    void Raise(int32_t p_iCode) const;

    CVMContext& GetContext() const { return m_rxContext; }
    CZSLProcess* GetProcess() const;
    int32_t GetArgCount() const { return m_iArgCount; }

private:
    // Reports error 8; false.
    bool RaiseBadFrame() const;

    CVMContext& m_rxContext;
    int32_t m_iArgCount;
    int32_t m_iResultIndex;  // from the bottom of the stack
};
