// The natives of the object-change subscriptions: windows subscribe to the
// changes of client objects and read the events they are sent.
#include "bndClient.zslbind.h"

#include "clnApp/clnGameWrapHost.h"
#include "wefa/wefaWindow.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslPtrMember.h"

// The engine batch's filter-change record.
extern int32_t ZslGwid_CTechTreeDef_TFilterChangeDesc;

namespace {

// The receiving window's handle; 0 for a null window.
uint32_t SubWindow(const Weve::CWindow* p_pkWindow)
{
    // Callers use the result directly as a condition, so 0 means "skip the call", whether the
    // window is null or its handle is 0.
    return p_pkWindow != nullptr ? p_pkWindow->GetHandle() : 0;
}

}  // namespace

// The handle is written through a reference, while the two masks are optional and may be null. On
// failure the masks are left untouched, but the handle was already given to the manager's reader,
// so use it after true only.
bool ZslNative_CSubscriptionMgr_EvtGetData_ObjChange(const CEvtPointer& p_kxrEvt, CClntHndl& po_xrHandle,
                                                     uint32_t* po_dwrTypes, uint32_t* po_dwrAttribGroups)
{
    // The manager's reader wants references, and the script's mask pointers can be null, so the
    // masks land in locals first.
    uint32_t dwTypes = 0;
    uint32_t dwGroups = 0;
    if (!CSubscriptionMgr::EvtGetData_ObjChange(p_kxrEvt, po_xrHandle, dwTypes, dwGroups)) {
        return false;
    }
    if (po_dwrTypes != nullptr) {
        *po_dwrTypes = dwTypes;
    }
    if (po_dwrAttribGroups != nullptr) {
        *po_dwrAttribGroups = dwGroups;
    }
    return true;
}

// A copy the script owns: the change it describes is gone after delivery.
CClassInstance* ZslNative_CSubscriptionMgr_EvtGetData_ObjChangeTTFilterChanges(CBindCall& p_rxCall,
                                                                               const CEvtPointer& p_kxrEvt)
{
    cln::IGameWrapHost* pxHost = cln::CGameWrapState::GetHost();
    // Host, manager and definition may each be null; every step passes null along, so the single
    // test below covers all three.
    CSubscriptionMgr* pxMgr = pxHost != nullptr ? pxHost->GetSubscriptionMgr() : nullptr;
    const Vesk::CTechTreeDef* pkDef = pxMgr != nullptr ? pxMgr->EvtGetData_ObjChangeTTFilterChanges(p_kxrEvt) : nullptr;
    if (pkDef == nullptr) {
        return nullptr;
    }
    // This local ends with the function, so the wrapper has to hold its own copy and not point at
    // it.
    Vesk::CTechTreeDef::TFilterChangeDesc xDesc;
    pkDef->GetFilterChangeDesc(xDesc);
    CZSLProcess* pxProcess = p_rxCall.GetProcess();
    // The type is resolved for the calling process, so without a process no wrapper can be made
    // and the script gets null.
    return pxProcess != nullptr
               ? ZslNewOwningWrapper(pxProcess, ZslTypeOfGlobalId(pxProcess, ZslGwid_CTechTreeDef_TFilterChangeDesc),
                                     xDesc)
               : nullptr;
}

CEvtClass ZslNative_CSubscriptionMgr_GetEvtClass_ObjChange()
{
    return CSubscriptionMgr::GetEvtClass_ObjChange();
}

// The subscribe natives take the groups as text themselves, so a script needn't come here first.
uint32_t ZslNative_CSubscriptionMgr_GetGroupMask(CSubscriptionMgr* p_pxSelf, const YStr& p_ksrGroups)
{
    return p_pxSelf->GetGroupMask(p_ksrGroups);
}

// The manager is given the window's handle, not its pointer. A null window makes the call do
// nothing, without an error to the script.
void ZslNative_CSubscriptionMgr_SubscribeObjChanges(CSubscriptionMgr* p_pxSelf, CBindCall&, Weve::CWindow* p_pxRecv,
                                                    const CClntHndl& p_kxrHandle, uint32_t p_dwTypes,
                                                    const YStr& p_ksrAttribGroups)
{
    if (const uint32_t iWindow = SubWindow(p_pxRecv)) {
        p_pxSelf->SubscribeObjChanges(iWindow, p_kxrHandle, p_dwTypes, p_ksrAttribGroups);
    }
}

// Without an object handle, this form subscribes by types and groups alone.
void ZslNative_CSubscriptionMgr_SubscribeObjChanges_2(CSubscriptionMgr* p_pxSelf, CBindCall&, Weve::CWindow* p_pxRecv,
                                                      uint32_t p_dwTypes, const YStr& p_ksrAttribGroups)
{
    if (const uint32_t iWindow = SubWindow(p_pxRecv)) {
        p_pxSelf->SubscribeObjChanges(iWindow, p_dwTypes, p_ksrAttribGroups);
    }
}

// Just the window is named here; the forms below narrow the removal by types and groups.
void ZslNative_CSubscriptionMgr_UnsubscribeObjChanges(CSubscriptionMgr* p_pxSelf, CBindCall&, Weve::CWindow* p_pxRecv)
{
    if (const uint32_t iWindow = SubWindow(p_pxRecv)) {
        p_pxSelf->UnsubscribeObjChanges(iWindow);
    }
}

// Takes the same arguments as the first subscribe form, object handle included.
void ZslNative_CSubscriptionMgr_UnsubscribeObjChanges_2(CSubscriptionMgr* p_pxSelf, CBindCall&, Weve::CWindow* p_pxRecv,
                                                        const CClntHndl& p_kxrHandle, uint32_t p_dwTypes,
                                                        const YStr& p_ksrAttribGroups)
{
    if (const uint32_t iWindow = SubWindow(p_pxRecv)) {
        p_pxSelf->UnsubscribeObjChanges(iWindow, p_kxrHandle, p_dwTypes, p_ksrAttribGroups);
    }
}

// The counterpart of the subscribe form without an object handle.
void ZslNative_CSubscriptionMgr_UnsubscribeObjChanges_3(CSubscriptionMgr* p_pxSelf, CBindCall&, Weve::CWindow* p_pxRecv,
                                                        uint32_t p_dwTypes, const YStr& p_ksrAttribGroups)
{
    if (const uint32_t iWindow = SubWindow(p_pxRecv)) {
        p_pxSelf->UnsubscribeObjChanges(iWindow, p_dwTypes, p_ksrAttribGroups);
    }
}
