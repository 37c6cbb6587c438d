/*
 * Links a control's events to methods of its script object and to messages for its parent window.
 * Bind turns a method name into a slot, BindSlot keeps the target and slot if a script class
 * provides the method, and Call runs it later. A callback that could not be bound stays empty, and
 * calling it answers kiScriptNoMethod.
 */
#include "wefa/wefaCallback.h"

#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"

namespace Weve {

namespace {
// Yields null if the instance or its process is missing, so callers need only one check.
const CClassDesc* CallbackClassOf(const CClassInstance* p_pkInstance)
{
    CZSLProcess* pxProcess = p_pkInstance != nullptr ? p_pkInstance->m_pxProcess : nullptr;
    return pxProcess != nullptr ? pxProcess->GetTypeMgr().GetClassDesc(p_pkInstance->m_iTypeId) : nullptr;
}
}  // namespace

void CCallbackMember::Bind(CWindowScriptObject* p_pxObject, const char* p_pkMethod)
{
    CClassInstance* pxInstance = p_pxObject != nullptr ? p_pxObject->GetScriptInstance() : nullptr;
    const CClassDesc* pkClass = CallbackClassOf(pxInstance);
    BindSlot(p_pxObject, pkClass != nullptr ? pkClass->m_xMethods.FindMethod(p_pkMethod) : -1);
}

void CCallbackMember::BindSlot(CWindowScriptObject* p_pxObject, int32_t p_iSlot)
{
    // Cleared before anything is tested, so each early return leaves the callback unbound and not
    // on its former target.
    m_xProc.Clear();
    CClassInstance* pxInstance = p_pxObject != nullptr ? p_pxObject->GetScriptInstance() : nullptr;
    const CClassDesc* pkClass = CallbackClassOf(pxInstance);
    // A slot the class has no entry for is treated like -1, and the owner lookup is then skipped.
    const int32_t iSlot =
        p_iSlot >= 0 && pkClass != nullptr && pkClass->m_xMethods.GetEntry(p_iSlot) != nullptr ? p_iSlot : -1;
    const CClassDesc* pkOwner = iSlot >= 0 ? pkClass->GetSlotOwner(iSlot) : nullptr;
    // A slot the native class serves is the control's own handler.
    if (pkOwner == nullptr || pkOwner->GetGlobalWrapperID() >= 0) {
        return;
    }
    m_xProc.m_pxTarget = CClassInstance::CreateReference(pxInstance);
    m_xProc.m_iMethod = iSlot;
}

int32_t CCallbackMember::Call(const SScriptArgs& p_krArgs) const
{
    // The script system is checked at each call because it may have stopped since the binding was
    // made.
    if (!IsBound() || !CWindowMgr::Get().ScriptSystemRunning()) {
        return kiScriptNoMethod;
    }
    return CWindowMgr::Get().GetScriptSystem()->CallProc(m_xProc, p_krArgs);
}

// The message carries the sender's handle and is addressed to the parent, not to the sender
// itself.
void PostControlEvent(CWindow& p_rxSender, const CEvtClass& p_krId)
{
    CWindowMgr::Get().PostMessage(WefaMakeSenderMessage(p_krId, p_rxSender.GetHandle(), 0, 0),
                                  p_rxSender.GetParentHandle());
}

// Only kiScriptFailed brings up the script error. An unbound callback passes quietly, and the
// caller gets the answer in either case.
int32_t CallControlCallback(const CCallbackMember& p_krCallback)
{
    const int32_t iAnswer = p_krCallback.Call(SScriptArgs());
    if (iAnswer == kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    }
    return iAnswer;
}

}  // namespace Weve
