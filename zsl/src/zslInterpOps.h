#pragma once
// The out-of-line instructions of the interpreter and the helpers they
// share, grouped by file: zslInterpLoad.cpp (loads, stores, members),
// zslInterpCall.cpp (calls), zslInterpObject.cpp (objects and references),
// zslInterpBoxed.cpp (boxed plain values and stack addresses),
// zslInterpDiag.cpp (print, input, exceptions). The one dispatch over the
// opcode is in zslInterp.cpp; it hands its registers back to the context
// before it calls any of these, so they work on the context's stack and
// registers alone.
#include "zsl/zslVMStack.h"

#include <cstdint>
#include <cstring>

class CClassDesc;
class CClassInstance;
class CProcCode;
class CVMContext;
class CVMMonitor;
class CZSLProcess;

namespace zslinterp {

// ---- shared helpers ----
CVMMonitor* Monitor(CVMContext& p_rxCtx);
// Error p_iCode (fatal) on the context's process.
void Raise(CVMContext& p_rxCtx, int32_t p_iCode);
// Errors after which the instruction's stack effect cannot be kept: the
// call is unwound to its native caller.
void RaiseAndUnwind(CVMContext& p_rxCtx, int32_t p_iCode);
bool ExceptionsDisabled(CVMContext& p_rxCtx);
CClassDesc* ClassOf(CVMContext& p_rxCtx, int32_t p_iTypeId);
// A simple type or a valid type without class descriptor.
bool IsPlainType(CVMContext& p_rxCtx, int32_t p_iTypeId);
// Whether the type id names a type of the process; error 13 when not.
bool CheckTypeId(CVMContext& p_rxCtx, int32_t p_iTypeId);
inline CClassInstance* AsInstance(VMCell p_iCell)
{
    return PointerFromCell<CClassInstance>(p_iCell);
}
// "op_Assign" of a vector holder of p_pkProcess from another of the same
// type, both plain (no reference, alive) in p_iSelf and p_iArg: the value is
// copied without the builtin call's general argument reading (natives'
// vector results are assigned by the million). False, nothing changed, for
// any other case: the general call then runs with its errors.
bool VecAssignInLoop(VMCell p_iSelf, VMCell p_iArg, const CZSLProcess* p_pkProcess);
// A built-in vec method found for element p_iIndex of a live vec array of
// p_pkProcess, to run on the element where the array keeps it (no holder
// is made). False, nothing changed, for any other array, element or
// method, or one that hands out its receiver: the general call then runs.
struct SVecElementCall
{
    void* m_pValue;
    int32_t m_iType;
    int32_t m_iMethod;
};
bool FindVecElementCall(CClassInstance* p_pxArray, VMCell p_iIndex, int32_t p_iMethod, const CZSLProcess* p_pkProcess,
                        SVecElementCall& po_rxCall);
// Runs it with the result cell and arguments on the stack as for the
// element's holder.
void RunVecElementCall(CVMContext& p_rxCtx, const SVecElementCall& p_krCall);
// The plain value a pointer instance holds: one byte (bool, char) or four.
inline uint32_t ReadBoxedValue(const void* p_pkData, bool p_bByte)
{
    if (p_bByte) {
        return *static_cast<const uint8_t*>(p_pkData);
    }
    uint32_t iValue = 0;
    std::memcpy(&iValue, p_pkData, sizeof iValue);
    return iValue;
}
inline void WriteBoxedValue(void* p_pData, uint32_t p_iValue, bool p_bByte)
{
    if (p_bByte) {
        *static_cast<uint8_t*>(p_pData) = static_cast<uint8_t>(p_iValue);
    } else {
        std::memcpy(p_pData, &p_iValue, sizeof p_iValue);
    }
}
// Non-null instances go to the frame's temporaries.
void AddTemp(CVMContext& p_rxCtx, CClassInstance* p_pxInstance);
// Pushes an instance made for the stack; on a full stack it is deleted,
// since no cell holds it for the unwind to free.
void PushNewInstance(CVMContext& p_rxCtx, CClassInstance* p_pxInstance);
// The most derived object CI belongs to.
CClassInstance* ThisInstance(const CVMContext& p_krCtx);
// Index of local n / parameter n; -1 when it is not on the stack.
int32_t LocalIndex(const CVMContext& p_krCtx, int32_t p_iLocal);
int32_t ParamIndex(const CVMContext& p_krCtx, int32_t p_iParam);

// ---- loads and stores ----
void LoadConst(CVMContext& p_rxCtx, CClassDesc* p_pxClass, int32_t p_iIndex);
void StoreThroughParam(CVMContext& p_rxCtx, int32_t p_iParam);
void LoadMember(CVMContext& p_rxCtx, int32_t p_iMember);
void LoadStaticMember(CVMContext& p_rxCtx, int32_t p_iMember);
void LoadMemberOfTop(CVMContext& p_rxCtx, int32_t p_iMember, bool p_bTempOld);
void PushStaticMember(CVMContext& p_rxCtx, CClassDesc* p_pxClass, int32_t p_iMember);
void DropToTemps(CVMContext& p_rxCtx, int32_t p_iCount);
void ComparePointers(CVMContext& p_rxCtx, uint32_t p_iOperand);

// ---- calls ----
void CallPopped(CVMContext& p_rxCtx, int32_t p_iIndex);
void CallPoppedAndRun(CVMContext& p_rxCtx, int32_t p_iIndex);
void CallThis(CVMContext& p_rxCtx, int32_t p_iIndex);
void CallBase(CVMContext& p_rxCtx, int32_t p_iIndex);
void CallStatic(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iIndex);
// The same on the class the type id names (null: error 3).
void CallStaticOf(CVMContext& p_rxCtx, CClassDesc* p_pxClass, int32_t p_iIndex);
void Return(CVMContext& p_rxCtx);
// The class and procedure a static call runs when it opens a frame on a
// script procedure with code; null for every other case (native classes,
// empty bodies, missing slots), which CallStatic handles.
CProcCode* FindStaticProc(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iIndex, CClassDesc** po_ppxClass);
// The class and procedure a method call on p_pxInstance runs when the
// instance is a live script object of the context's process whose own class
// holds the slot's procedure with code; null for every other case, which
// CallOn handles.
CProcCode* FindMethodProc(CVMContext& p_rxCtx, CClassInstance* p_pxInstance, int32_t p_iIndex,
                          CClassDesc** po_ppxClass);

// ---- objects and references ----
void LoadComplexLocal(CVMContext& p_rxCtx, int32_t p_iLocal, int32_t p_iTypeId);
void NewIntoSlot(CVMContext& p_rxCtx, int32_t p_iTypeId, uint32_t p_iWord);
void NewNativePointer(CVMContext& p_rxCtx, int32_t p_iTypeId);
void Delete(CVMContext& p_rxCtx);
void Destruct(CVMContext& p_rxCtx);
void Construct(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iLocal);
void ConstructPointer(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iLocal);
void ConstructArray(CVMContext& p_rxCtx, int32_t p_iElementType, uint32_t p_iWord);
void ConstructProcRef(CVMContext& p_rxCtx, int32_t p_iMethod);
void DestroyLocal(CVMContext& p_rxCtx, int32_t p_iLocal, bool p_bThroughContext);
void CreateRef(CVMContext& p_rxCtx);
void CopyArgument(CVMContext& p_rxCtx, int32_t p_iTypeId, uint32_t p_iTempSource);
void CopyPointerParam(CVMContext& p_rxCtx, int32_t p_iParam, int32_t p_iTypeId);
void PushThis(CVMContext& p_rxCtx);
void AssignReference(CVMContext& p_rxCtx, uint32_t p_iTempValue);
void Cast(CVMContext& p_rxCtx, int32_t p_iTypeId, bool p_bTempOld);
void ReleaseTemporaries(CVMContext& p_rxCtx);
void SetInvalidationMessage(CVMContext& p_rxCtx);

// ---- boxed plain values and stack addresses ----
void LoadBoxed(CVMContext& p_rxCtx, uint32_t p_iFlags);
void StoreBoxed(CVMContext& p_rxCtx, uint32_t p_iFlags);
void StepBoxed(CVMContext& p_rxCtx, uint32_t p_iDelta);
void ValueToPointer(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iEntry);
void PointerToLocal(CVMContext& p_rxCtx, int32_t p_iLocal);
void PointerToParam(CVMContext& p_rxCtx, int32_t p_iParam);

// ---- diagnostics, input and exceptions ----
void PrintValue(CVMContext& p_rxCtx, uint32_t p_iOpcode);
void ReadInput(CVMContext& p_rxCtx);
void SetExceptions(CVMContext& p_rxCtx, bool p_bDisabled);
int32_t LastError(CVMContext& p_rxCtx);
void ClearLastError(CVMContext& p_rxCtx);

}  // namespace zslinterp
