// The card's question to its script class: which window a drag carries.
#include "bndGameWindowNatives.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslValue.h"
#include "zsl/zslVMError.h"
#include "zsl/zslVMStack.h"

namespace {

// The native window behind a script's answer: the object a reference
// stands for, then its native part.
Weve::CWindow* CardDragNativeWindow(CClassInstance* p_pxAnswer)
{
    CClassInstance* pxLevel = p_pxAnswer;
    if (pxLevel != nullptr && (pxLevel->m_iFlags & kiInstReference) != 0) {
        pxLevel = pxLevel->IsDangling() ? nullptr : pxLevel->GetReferenced();
    }
    for (; pxLevel != nullptr; pxLevel = pxLevel->GetBasePart()) {
        if (pxLevel->CarriesNativeObject()) {
            return static_cast<Weve::CWindow*>(pxLevel->GetLiveData());
        }
    }
    return nullptr;
}

}  // namespace

namespace bnd {

Weve::CWindow* AskCardDragWindow(cln::CCard& p_rxCard, bool& po_rbAsked)
{
    po_rbAsked = false;
    const Weve::CWindowScriptObject* pkObject = p_rxCard.GetScriptObject();
    CClassInstance* pxInstance = pkObject != nullptr ? pkObject->GetScriptInstance() : nullptr;
    CZSLProcess* pxProcess = pxInstance != nullptr ? pxInstance->m_pxProcess : nullptr;
    const CClassDesc* pkClass =
        pxProcess != nullptr ? pxProcess->GetTypeMgr().GetClassDesc(pxInstance->m_iTypeId) : nullptr;
    const int32_t iSlot = pkClass != nullptr ? pkClass->m_xMethods.FindMethod("OnDragWindow") : -1;
    const CClassDesc* pkOwner = iSlot >= 0 ? pkClass->GetSlotOwner(iSlot) : nullptr;
    // The native class's own answer is the card's default.
    if (pkOwner == nullptr || pkOwner->GetGlobalWrapperID() >= 0) {
        return nullptr;
    }
    po_rbAsked = true;
    CScriptValue xResult;
    CVMMonitor& rxMonitor = pxProcess->GetMonitor();
    rxMonitor.m_iLastVMError = kiVMErrNone;
    if (!pxInstance->CallWithArgs(iSlot, nullptr, &xResult, pxProcess->GetDefCtx()) ||
        rxMonitor.m_iLastVMError != kiVMErrNone) {
        return nullptr;
    }
    CClassInstance* pxAnswer = PointerFromCell<CClassInstance>(xResult.GetPayload());
    Weve::CWindow* pxWindow = CardDragNativeWindow(pxAnswer);
    // A returned reference is the caller's to free.
    if (pxAnswer != nullptr && (pxAnswer->m_iFlags & kiInstReference) != 0) {
        delete pxAnswer;
    }
    return pxWindow;
}

}  // namespace bnd
