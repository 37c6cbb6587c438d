// The program's effect script classes: instances made and ended through
// the script process, die timers calling the instance's OnDieTimer.
#include "bndEffectScripts.h"

#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientWrap.h"
#include "clnObjects/clnTimeMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

namespace bnd {

namespace {

// CEffect's OnDieTimer, the slot script classes override.
constexpr int32_t kiEffectOnDieTimerSlot = 164;

// Null while no mode is current, so callers must test the result before they use the process.
CZSLProcess* ModeProcess()
{
    CClient* pxMode = cln::CClientWrap::GetCurrentClient();
    return pxMode != nullptr ? pxMode->GetScripts().GetSystem().GetProcess() : nullptr;
}

// The class of that name when it is CEffect or derived from it.
CClassDesc* EffectClass(CZSLProcess& p_rxProcess, const YStr& p_krClass)
{
    CTypeMgr& rxTypes = p_rxProcess.GetTypeMgr();
    CClassDesc* pxClass = rxTypes.GetClassDesc(rxTypes.FindTypeByName(p_krClass));
    // Both descriptors come from the same process's type manager, so the derivation test compares
    // classes of one type table. An unknown name and a class outside CEffect's line end alike: one
    // log line and null.
    const CClassDesc* pkEffect = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr("CEffect")));
    if (pxClass == nullptr || pkEffect == nullptr || !IsDerivedFrom(pxClass, pkEffect)) {
        YLogHook::Log(cln::CClientWrap::kpkChannel, kiLogInfo, "no effect class '%s'", p_krClass.c_str());
        return nullptr;
    }
    return pxClass;
}

}  // namespace

CEffectObj* CEffectScripts::CreateInstance(const YStr& p_krClass)
{
    CZSLProcess* pxProcess = m_pxCalling != nullptr ? m_pxCalling : ModeProcess();
    CClassDesc* pxClass = pxProcess != nullptr ? EffectClass(*pxProcess, p_krClass) : nullptr;
    if (pxClass == nullptr) {
        return nullptr;
    }
    // On success the call is left open in the default context. The caller can still set up the
    // effect and then owes it one EndCall.
    CVMContext& rxContext = pxProcess->GetDefCtx();
    // The native part is made now, the script constructors run at EndCall.
    CClassInstance* pxInstance = rxContext.NewInstance(pxClass, 0);
    auto* pxEffect = pxInstance != nullptr ? static_cast<CEffectObj*>(pxInstance->GetNativePtr()) : nullptr;
    // An instance without a native effect is of no use to the caller. The open call is ended
    // first, so that the context is not left in the middle of it, and then the instance is
    // deleted.
    if (pxEffect == nullptr && pxInstance != nullptr) {
        rxContext.EndCall();
        (void)pxProcess->DeleteInstance(pxInstance);
    }
    return pxEffect;
}

void CEffectScripts::EndCall(CEffectObj& p_rxEffect)
{
    // The process is found through the effect's own instance and not through m_pxCalling, which
    // may have changed since CreateInstance opened the call.
    CClassInstance* pxScript = p_rxEffect.GetScriptInstance();
    if (pxScript != nullptr && pxScript->m_pxProcess != nullptr) {
        pxScript->m_pxProcess->GetDefCtx().EndCall();
    }
}

void CEffectScripts::DeleteInstance(CEffectObj& p_rxEffect)
{
    // Instance and process are read before the deletion; afterwards the caller must treat
    // p_rxEffect as gone.
    CClassInstance* pxScript = p_rxEffect.GetScriptInstance();
    CZSLProcess* pxProcess = pxScript != nullptr ? pxScript->m_pxProcess : nullptr;
    // The effect object goes with its instance (DeleteSelf).
    if (pxProcess == nullptr || !pxProcess->DeleteInstance(pxScript)) {
        YLogHook::Log(cln::CClientWrap::kpkChannel, kiLogWarn, "an effect's script object could not be deleted");
    }
}

void CEffectScripts::BindDieTimer(CEffectObj& p_rxEffect, CTimerObj& p_rxTimer)
{
    p_rxTimer.m_xOnTimer.Clear();
    p_rxTimer.m_xOnTimer.m_pxTarget = CClassInstance::CreateReference(p_rxEffect.GetScriptInstance());
    // Without a target the method index is -1, so a slot number never stands beside a null target.
    p_rxTimer.m_xOnTimer.m_iMethod = p_rxTimer.m_xOnTimer.m_pxTarget != nullptr ? kiEffectOnDieTimerSlot : -1;
}

CEffectScripts& ProgramEffectScripts()
{
    static CEffectScripts s_xScripts;
    return s_xScripts;
}

// The initialiser reads the outer process before the body replaces it, so scopes nest: with A
// outside and B inside, the calling process goes from null to A to B, then back to A and to null.
// This holds only if scopes end in reverse order, as local variables do.
CEffectProcessScope::CEffectProcessScope(CZSLProcess* p_pxProcess)
    : m_pxOuter(ProgramEffectScripts().GetCallingProcess())
{
    ProgramEffectScripts().SetCallingProcess(p_pxProcess);
}

CEffectProcessScope::~CEffectProcessScope()
{
    ProgramEffectScripts().SetCallingProcess(m_pxOuter);
}

}  // namespace bnd
