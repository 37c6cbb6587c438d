// Calls: on a popped instance, on this, on the base part, static; returns.
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslInterpOps.h"
#include "zslScriptInst.h"

namespace zslinterp {

namespace {

// Raises error 4 for a null instance and the pure-virtual error when CallMethod refuses the index.
// An unwind already under way keeps its own error, so one failure is not reported twice.
void CallOn(CVMContext& p_rxCtx, CClassInstance* p_pxInstance, int32_t p_iIndex)
{
    if (p_pxInstance == nullptr) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
        return;
    }
    // A refused frame (call depth) has reported already and unwinds.
    if (!p_pxInstance->CallMethod(p_iIndex, &p_rxCtx) && !p_rxCtx.IsUnwinding()) {
        Raise(p_rxCtx, kiVMErrPureVirtual);
    }
}

// With exceptions disabled, calls on dead or empty objects are skipped.
bool SkipsCall(CVMContext& p_rxCtx, const CClassInstance* p_pkInstance)
{
    if (!ExceptionsDisabled(p_rxCtx)) {
        return false;
    }
    return p_pkInstance == nullptr || (p_pkInstance->m_iFlags & kiInstInvalidated) != 0 ||
           p_pkInstance->GetData() == nullptr;
}

}  // namespace

// Pops the instance before the call, so the callee starts without it on the stack. The instance is
// not added to the temporaries here, which CallPoppedAndRun does.
void CallPopped(CVMContext& p_rxCtx, int32_t p_iIndex)
{
    CClassInstance* pxInstance = p_rxCtx.m_xStack.PopValue();
    if (!SkipsCall(p_rxCtx, pxInstance)) {
        CallOn(p_rxCtx, pxInstance, p_iIndex);
    }
}

void CallPoppedAndRun(CVMContext& p_rxCtx, int32_t p_iIndex)
{
    CClassInstance* pxInstance = p_rxCtx.m_xStack.PopValue();
    // Registered before the skip test, so a skipped call hands its instance to the temporaries
    // just as an executed one does.
    AddTemp(p_rxCtx, pxInstance);
    if (SkipsCall(p_rxCtx, pxInstance)) {
        return;
    }
    // A null instance takes this branch too, so that CallOn reports it without a marker frame
    // having been pushed.
    if (pxInstance == nullptr || pxInstance->CarriesNativeObject()) {
        CallOn(p_rxCtx, pxInstance, p_iIndex);
        return;
    }
    // A script object's method runs to its end here, inside a marker frame.
    if (!p_rxCtx.PushMarkerFrame()) {
        return;
    }
    // CallOn comes after the marker so that the method's frame lies above it. Run then executes
    // the method, and PopFrame takes the marker off again; the order of these three calls must
    // stay.
    CallOn(p_rxCtx, pxInstance, p_iIndex);
    p_rxCtx.Run();
    p_rxCtx.PopFrame(false);
}

void CallThis(CVMContext& p_rxCtx, int32_t p_iIndex)
{
    CallOn(p_rxCtx, ThisInstance(p_rxCtx), p_iIndex);
}

// Uses the base part of the current instance itself, so a derived override of the same index is
// not chosen. Without a current instance or a base part CallOn raises error 4.
void CallBase(CVMContext& p_rxCtx, int32_t p_iIndex)
{
    CallOn(p_rxCtx, p_rxCtx.m_pxCI != nullptr ? p_rxCtx.m_pxCI->GetBasePart() : nullptr, p_iIndex);
}

void CallStatic(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iIndex)
{
    CallStaticOf(p_rxCtx, ClassOf(p_rxCtx, p_iTypeId), p_iIndex);
}

// A missing class and a refused index both end as the pure-virtual error, unlike CallOn, where a
// missing instance is error 4.
void CallStaticOf(CVMContext& p_rxCtx, CClassDesc* p_pxClass, int32_t p_iIndex)
{
    if ((p_pxClass == nullptr || !p_pxClass->CallStatic(p_iIndex, &p_rxCtx)) && !p_rxCtx.IsUnwinding()) {
        Raise(p_rxCtx, kiVMErrPureVirtual);
    }
}

// Pops the finished frame and looks at what is current afterwards: with no class there, no script
// procedure is left to continue, and the stop flag is set.
void Return(CVMContext& p_rxCtx)
{
    p_rxCtx.PopFrame(false);
    if (p_rxCtx.m_pxCC == nullptr) {
        p_rxCtx.m_bStop = true;
    }
}

// Finds the code a static call would run without calling it. Null means that no script code can be
// named, not that the call is an error, so nothing is raised. The out parameter is written only on
// success and names the class that owns the entry, which may be a base of the one asked for.
CProcCode* FindStaticProc(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iIndex, CClassDesc** po_ppxClass)
{
    CClassDesc* pxClass = ClassOf(p_rxCtx, p_iTypeId);
    // Inherited slots run on the base that owns the entry, as CallStatic
    // forwards them.
    for (int32_t iDepth = 0; pxClass != nullptr && iDepth <= CClassDesc::kiMaxBaseDepth; ++iDepth) {
        const CScriptClassDesc* pkScript = pxClass->AsScriptClass();
        if (pkScript == nullptr || pkScript->m_pxNativeImpl != nullptr || pxClass->GetProcess() == nullptr) {
            return nullptr;
        }
        const CMethodEntry* pkEntry = pxClass->m_xMethods.GetOwnEntry(p_iIndex);
        if (pkEntry != nullptr) {
            // The entry holds only a procedure id; the code comes from the process's table. A
            // procedure without code counts as not found.
            CProcCode* pxProc = pxClass->GetProcess()->GetProcTable().Get(pkEntry->m_iProcId);
            if (pxProc == nullptr || pxProc->m_viCode.NumEntries() == 0) {
                return nullptr;
            }
            *po_ppxClass = pxClass;
            return pxProc;
        }
        // Only inherited and hidden slots lead on to the direct base; another kind of slot ends
        // the search with null. The depth bound in the loop ends it even if the base chain were
        // circular.
        const int32_t iKind = pxClass->m_xMethods.GetSlotKind(p_iIndex);
        pxClass = iKind == kiSlotInherited || iKind == kiSlotHidden ? pxClass->GetBaseClass(1) : nullptr;
    }
    return nullptr;
}

// The counterpart of FindStaticProc for an instance. It accepts only a live, non-reference script
// object of this context's own process, and looks only at entries the object's class owns.
CProcCode* FindMethodProc(CVMContext& p_rxCtx, CClassInstance* p_pxInstance, int32_t p_iIndex, CClassDesc** po_ppxClass)
{
    if (p_pxInstance == nullptr || p_pxInstance->m_pxProcess != p_rxCtx.GetProcess() ||
        (p_pxInstance->m_iFlags & (kiInstReference | kiInstInvalidated)) != 0 || p_pxInstance->GetData() == nullptr) {
        return nullptr;
    }
    CScriptInstance* pxScript = p_pxInstance->AsScriptInstance();
    CScriptClassDesc* pxClass = pxScript != nullptr ? pxScript->GetClass() : nullptr;
    if (pxClass == nullptr || pxClass->m_pxNativeImpl != nullptr) {
        return nullptr;
    }
    // Inherited slots run on a base part; they keep the general path.
    const CMethodEntry* pkEntry = pxClass->m_xMethods.GetOwnEntry(p_iIndex);
    // These two ids stand for no runnable code, so they are sorted out before the table is asked.
    if (pkEntry == nullptr || pkEntry->m_iProcId == kiProcNone || pkEntry->m_iProcId == kiProcEmptyBody) {
        return nullptr;
    }
    CProcCode* pxProc = p_pxInstance->m_pxProcess->GetProcTable().Get(pkEntry->m_iProcId);
    if (pxProc == nullptr || pxProc->m_viCode.NumEntries() == 0) {
        return nullptr;
    }
    *po_ppxClass = pxClass;
    return pxProc;
}

}  // namespace zslinterp
