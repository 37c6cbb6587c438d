// IEvtInterface's natives: the constructor makes the do-nothing native
// interface of a script object; the event methods call the native
// interface's handlers (objects as the native objects their wrappers hold);
// GetCurEvtInterface hands out the current event interface.
#include "bindings/bndClient.h"
#include "bndClient.zslbind.h"
#include "bndEvtInterface.h"
#include "clnApp/clnCurEvtInterface.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjRenderIf.h"
#include "zem/zemNewsTickerData.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"

#include <vector>

namespace {

// Callouts hand a client object over as its CObjBase, whose dispatcher
// serves the inherited slots.
CObj* BndEvtObj(ZEM::CObjBase* p_pxObj)
{
    // The cast down from ZEM::CObjBase has no runtime check, so the pointer must really belong to
    // a CObj; null passes through as null and is left to the handler.
    return static_cast<CObj*>(p_pxObj);
}

// Reads the native pointer out of a script wrapper. T is the caller's promise, since nothing here
// compares it with the wrapper's class. A null wrapper and a wrapper holding no native both give
// null, so one test covers both.
template <class T>
T* BndEvtNative(CClassInstance* p_pxInstance)
{
    return p_pxInstance != nullptr ? static_cast<T*>(p_pxInstance->GetNativePtr()) : nullptr;
}

// Lets the client get from a script instance to its native interface without knowing the script
// types. It owns the single set of callouts, so each GetCallouts call returns the same object.
class CBndEvtBinding : public cln::IEvtInterfaceBinding
{
public:
    IEvtInterface* FindNative(CClassInstance& p_rxInstance) override
    {
        // Type ids are looked up per process, so an instance without one cannot be classified. A
        // negative global id is turned away before it reaches the lookup.
        CZSLProcess* pxProcess = p_rxInstance.m_pxProcess;
        if (pxProcess == nullptr || ZslGwid_IEvtInterface < 0) {
            return nullptr;
        }
        CTypeMgr& rxTypes = pxProcess->GetTypeMgr();
        // The base class is known by its global id, which must first be mapped to this process's
        // own type id; the instance's m_iTypeId is already such an id. Both descriptors come from
        // the same manager, which makes them comparable.
        const CClassDesc* pkBase = rxTypes.GetClassDesc(rxTypes.GetTypeFromGlobalTypeID(ZslGwid_IEvtInterface));
        const CClassDesc* pkClass = rxTypes.GetClassDesc(p_rxInstance.m_iTypeId);
        // This check is what justifies the cast below: a script class derived from IEvtInterface
        // passes, while an instance of an unrelated class gives null instead of a pointer of the
        // wrong type.
        if (pkBase == nullptr || pkClass == nullptr || !IsDerivedFrom(pkClass, pkBase)) {
            return nullptr;
        }
        return static_cast<IEvtInterface*>(p_rxInstance.GetNativePtr());
    }
    IEvtInterface& GetCallouts() override { return m_xCallouts; }

private:
    bnd::CEvtCallouts m_xCallouts;
};

// Static storage keeps the binding and its callouts alive until the program ends, as the client is
// given their address and not a copy.
CBndEvtBinding g_xBndEvtBinding;

}  // namespace

namespace bnd {

void InstallEvtInterfaceBinding()
{
    // Hands over the address of the one static binding, so a repeated call passes the same pointer
    // again.
    cln::SetEvtInterfaceBinding(&g_xBndEvtBinding);
}

}  // namespace bnd

IEvtInterface* ZslNative_IEvtInterface_constructor(CClassInstance* p_pxSelf)
{
    // When the instance has a root holder, that holder is recorded in place of p_pxSelf, so
    // GetScriptObject later returns the whole script object and not the part being constructed.
    // The new interface is returned without a reference to it being kept here.
    return new bnd::CScriptEvtInterface(p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf);
}

void ZslNative_IEvtInterface_Evt_OnChangeRegion(IEvtInterface* p_pxSelf, const CGuid& p_krxGUID)
{
    // The event natives call virtually, so the effect depends on the object behind p_pxSelf: one
    // made by the constructor above ignores the event, while one obtained from GetCurEvtInterface
    // may have handlers of its own.
    p_pxSelf->Evt_OnChangeRegion(p_krxGUID);
}

void ZslNative_IEvtInterface_Evt_OnChangeSelection(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnChangeSelection();
}

void ZslNative_IEvtInterface_Evt_OnCloseGame(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnCloseGame();
}

void ZslNative_IEvtInterface_Evt_OnConnectFailed(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnConnectFailed();
}

void ZslNative_IEvtInterface_Evt_OnCreateObj(IEvtInterface* p_pxSelf, const CClntHndl& p_kxrObj)
{
    // The script's handle comes by reference but the handler takes it by value, so whatever the
    // handler does to its copy leaves the script's handle alone.
    p_pxSelf->Evt_OnCreateObj(p_kxrObj);
}

void ZslNative_IEvtInterface_Evt_OnCreateRegion(IEvtInterface* p_pxSelf, const CGuid& p_krxGUID)
{
    p_pxSelf->Evt_OnCreateRegion(p_krxGUID);
}

bool ZslNative_IEvtInterface_Evt_OnDefaultSCEvent(IEvtInterface* p_pxSelf, ZEM::CObjBase* p_pxTarget, uint32_t p_dwID)
{
    // Scripts pass an unsigned id where the handler expects a signed code. The cast keeps the
    // bits: 7 stays 7, and 0xFFFFFFFF arrives as -1. The handler's answer goes back to the script
    // unchanged.
    return p_pxSelf->Evt_OnDefaultSCEvent(BndEvtObj(p_pxTarget), static_cast<int32_t>(p_dwID));
}

void ZslNative_IEvtInterface_Evt_OnDeleteEntry(IEvtInterface* p_pxSelf, const CClntHndl& p_kxrObj)
{
    p_pxSelf->Evt_OnDeleteEntry(p_kxrObj);
}

void ZslNative_IEvtInterface_Evt_OnDeleteRegion(IEvtInterface* p_pxSelf, const CGuid& p_krxGUID)
{
    p_pxSelf->Evt_OnDeleteRegion(p_krxGUID);
}

void ZslNative_IEvtInterface_Evt_OnDialogSceneEnd(IEvtInterface* p_pxSelf, const YStr& p_ksrScene)
{
    // CEvtCallouts declares an override for the scene's start but none for its end, so on the
    // callouts this call runs the inherited handler.
    p_pxSelf->Evt_OnDialogSceneEnd(p_ksrScene);
}

void ZslNative_IEvtInterface_Evt_OnDialogSceneStart(IEvtInterface* p_pxSelf, const YStr& p_ksrScene)
{
    p_pxSelf->Evt_OnDialogSceneStart(p_ksrScene);
}

void ZslNative_IEvtInterface_Evt_OnFilterHoveredObjects(IEvtInterface* p_pxSelf, CObjList& po_xrObjList,
                                                        uint32_t p_dwCurModifier)
{
    // The event returns nothing; the handler gets the script's own list by mutable reference, so
    // entries it removes are gone for the script as well.
    p_pxSelf->Evt_OnFilterHoveredObjects(po_xrObjList, p_dwCurModifier);
}

void ZslNative_IEvtInterface_Evt_OnFirstVisibleFrame(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnFirstVisibleFrame();
}

void ZslNative_IEvtInterface_Evt_OnGameAttribsUpdate(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnGameAttribsUpdate();
}

void ZslNative_IEvtInterface_Evt_OnGameSpeedSet(IEvtInterface* p_pxSelf, int32_t p_iPlayerID, float p_fGameSpeed)
{
    p_pxSelf->Evt_OnGameSpeedSet(p_iPlayerID, p_fGameSpeed);
}

void ZslNative_IEvtInterface_Evt_OnGameSpyErrorReason(IEvtInterface* p_pxSelf, const YStr& p_ksrErrorReason)
{
    p_pxSelf->Evt_OnGameSpyErrorReason(p_ksrErrorReason);
}

void ZslNative_IEvtInterface_Evt_OnGameSpyInitFailed(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnGameSpyInitFailed();
}

void ZslNative_IEvtInterface_Evt_OnGenericLongStringEvent(IEvtInterface* p_pxSelf, const YStr& p_ksrEvent)
{
    p_pxSelf->Evt_OnGenericLongStringEvent(p_ksrEvent);
}

void ZslNative_IEvtInterface_Evt_OnGenericSCEvent(IEvtInterface* p_pxSelf, ZEM::CObjBase* p_pxTarget, int32_t p_iID)
{
    // The id is already signed here, so it needs no cast, and unlike the default event there is no
    // answer to pass back.
    p_pxSelf->Evt_OnGenericSCEvent(BndEvtObj(p_pxTarget), p_iID);
}

void ZslNative_IEvtInterface_Evt_OnGenericServerEvent(IEvtInterface* p_pxSelf, const YStr& p_ksrEvent)
{
    p_pxSelf->Evt_OnGenericServerEvent(p_ksrEvent);
}

void ZslNative_IEvtInterface_Evt_OnIcedEffect(IEvtInterface* p_pxSelf, ZEM::CObjBase* p_pxTarget)
{
    p_pxSelf->Evt_OnIcedEffect(BndEvtObj(p_pxTarget));
}

void ZslNative_IEvtInterface_Evt_OnLevelInfoUpdate(IEvtInterface* p_pxSelf, uint32_t p_dwUpdateFlags)
{
    p_pxSelf->Evt_OnLevelInfoUpdate(p_dwUpdateFlags);
}

void ZslNative_IEvtInterface_Evt_OnNewstickerEvent(IEvtInterface* p_pxSelf, CClassInstance* p_kxrData)
{
    // The data arrives as a script wrapper, but the handler takes a reference and so needs a real
    // object. With a null wrapper or one without a native, the event is dropped silently.
    if (const auto* pkData = BndEvtNative<ZEM::CNewsTickerData>(p_kxrData)) {
        p_pxSelf->Evt_OnNewstickerEvent(*pkData);
    }
}

void ZslNative_IEvtInterface_Evt_OnPause(IEvtInterface* p_pxSelf, int32_t p_iPlayerID)
{
    p_pxSelf->Evt_OnPause(p_iPlayerID);
}

void ZslNative_IEvtInterface_Evt_OnPlayerChanged(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnPlayerChanged();
}

void ZslNative_IEvtInterface_Evt_OnPlayerChangedTechTree(IEvtInterface* p_pxSelf, CClassInstance* p_krasChanges)
{
    // Only the client's own interface reads the changes; a script array's
    // texts stay with the script.
    (void)p_krasChanges;
    // The handler still runs, but with no entries: a script passing three changes causes a call
    // with zero. The array is a temporary, so the handler must not keep a reference to it.
    p_pxSelf->Evt_OnPlayerChangedTechTree(DynArray<YStr>());
}

void ZslNative_IEvtInterface_Evt_OnPoisonedEffect(IEvtInterface* p_pxSelf, ZEM::CObjBase* p_pxTarget)
{
    p_pxSelf->Evt_OnPoisonedEffect(BndEvtObj(p_pxTarget));
}

void ZslNative_IEvtInterface_Evt_OnProcessBegin(IEvtInterface* p_pxSelf, uint32_t p_dwProcessType)
{
    // The type is unsigned for scripts and signed for the handler: 2 stays 2, while values above
    // 2147483647 turn negative. Evt_OnProcessEnd converts the same way, so a begin and its end
    // still match.
    p_pxSelf->Evt_OnProcessBegin(static_cast<int32_t>(p_dwProcessType));
}

void ZslNative_IEvtInterface_Evt_OnProcessEnd(IEvtInterface* p_pxSelf, uint32_t p_dwProcessType)
{
    p_pxSelf->Evt_OnProcessEnd(static_cast<int32_t>(p_dwProcessType));
}

void ZslNative_IEvtInterface_Evt_OnProcessFraction(IEvtInterface* p_pxSelf, float p_fFraction,
                                                   const YStr& p_ksrDescription)
{
    p_pxSelf->Evt_OnProcessFraction(p_fFraction, p_ksrDescription);
}

void ZslNative_IEvtInterface_Evt_OnProcessUpdate(IEvtInterface* p_pxSelf, uint32_t p_dwProcessType,
                                                 const YStr& p_ksrUpdateString)
{
    // This handler takes the type unsigned, so it goes through without the cast that begin and end
    // need.
    p_pxSelf->Evt_OnProcessUpdate(p_dwProcessType, p_ksrUpdateString);
}

void ZslNative_IEvtInterface_Evt_OnProjectileImpact(IEvtInterface* p_pxSelf, ZEM::CObjBase* p_pxProjectile,
                                                    ZEM::CObjBase* p_pxTarget)
{
    // Each object is converted on its own, so a null target still lets the projectile through, and
    // the handler has to cope with either being null.
    p_pxSelf->Evt_OnProjectileImpact(BndEvtObj(p_pxProjectile), BndEvtObj(p_pxTarget));
}

void ZslNative_IEvtInterface_Evt_OnProxyServerStarted(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnProxyServerStarted();
}

void ZslNative_IEvtInterface_Evt_OnSequenceEnd(IEvtInterface* p_pxSelf, const YStr& p_ksrSeqName,
                                               const YStr& p_ksrCameraData, bool p_bQuitAfterSequence)
{
    p_pxSelf->Evt_OnSequenceEnd(p_ksrSeqName, p_ksrCameraData, p_bQuitAfterSequence);
}

void ZslNative_IEvtInterface_Evt_OnSequenceStart(IEvtInterface* p_pxSelf, const YStr& p_ksrSeqName)
{
    p_pxSelf->Evt_OnSequenceStart(p_ksrSeqName);
}

void ZslNative_IEvtInterface_Evt_OnServerClosed(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnServerClosed();
}

void ZslNative_IEvtInterface_Evt_OnServerNotFound(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnServerNotFound();
}

void ZslNative_IEvtInterface_Evt_OnServerStarted(IEvtInterface* p_pxSelf, bool p_bNetwork)
{
    p_pxSelf->Evt_OnServerStarted(p_bNetwork);
}

void ZslNative_IEvtInterface_Evt_OnShutInstance(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnShutInstance();
}

void ZslNative_IEvtInterface_Evt_OnSortHitTestList(IEvtInterface* p_pxSelf, bnd::CHitTestList& po_xrHitTestList)
{
    // Must come before the handler gets the vector. Sorting moves records to other places and
    // resizing can reallocate, so a pointer to an entry taken earlier would name a different
    // record or freed memory.
    po_xrHitTestList.m_xEntryLife.End();
    p_pxSelf->Evt_OnSortHitTestList(po_xrHitTestList.m_vxEntries);
}

void ZslNative_IEvtInterface_Evt_OnStartGame(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnStartGame();
}

void ZslNative_IEvtInterface_Evt_OnUnpause(IEvtInterface* p_pxSelf, int32_t p_iPlayerID)
{
    p_pxSelf->Evt_OnUnpause(p_iPlayerID);
}

void ZslNative_IEvtInterface_Evt_OnUpdateQuest(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnUpdateQuest();
}

void ZslNative_IEvtInterface_Evt_OnUpdateRegionTree(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnUpdateRegionTree();
}

void ZslNative_IEvtInterface_Evt_OnUpdateSelectionTimer(IEvtInterface* p_pxSelf, CObjMgr& p_rxObjMgr,
                                                        const Vesk::CDragBox& p_krxDragBox)
{
    // The object manager is passed as mutable and the drag box as const, so the handler may change
    // the first but only read the second.
    p_pxSelf->Evt_OnUpdateSelectionTimer(p_rxObjMgr, p_krxDragBox);
}

void ZslNative_IEvtInterface_Evt_OnUserProfileChanged(IEvtInterface* p_pxSelf)
{
    p_pxSelf->Evt_OnUserProfileChanged();
}

IEvtInterface* ZslNative_IEvtInterface_GetCurEvtInterface()
{
    // Returns the pointer as stored, null included; nothing is created or copied, so the script
    // gets the very object that the client holds as current.
    return cln::GetCurEvtInterface().m_pxNative;
}
