#pragma once
// The client event interface: the script events that native code raises on
// the current mode's main script instance. Events nobody has bound yet do
// nothing by default.
#include "clnObjects/clnClntHndl.h"
#include "yem/DynArray.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class CObj;
class CObjList;
class CObjMgr;

namespace Vesk {
class CDragBox;
}

namespace ZEM {
class CNewsTickerData;
}

namespace cln {
struct TObjPickRecord;
}

class IEvtInterface
{
public:
    virtual ~IEvtInterface() = default;

    virtual void Evt_OnConnectFailed() = 0;

    virtual void Evt_OnProcessBegin(int32_t p_iType) { (void)p_iType; }
    virtual void Evt_OnProcessEnd(int32_t p_iType) { (void)p_iType; }
    virtual void Evt_OnProcessFraction(float p_fValue, const YStr& p_krText)
    {
        (void)p_fValue;
        (void)p_krText;
    }
    virtual void Evt_OnGenericServerEvent(const YStr& p_krText) { (void)p_krText; }
    virtual void Evt_OnGenericLongStringEvent(const YStr& p_krText) { (void)p_krText; }
    virtual void Evt_OnDialogSceneStart(const YStr& p_krText) { (void)p_krText; }
    virtual void Evt_OnPause(int32_t p_iValue) { (void)p_iValue; }
    virtual void Evt_OnUnpause(int32_t p_iValue) { (void)p_iValue; }
    virtual void Evt_OnGameSpeedSet(int32_t p_iPlayer, float p_fSpeed)
    {
        (void)p_iPlayer;
        (void)p_fSpeed;
    }
    virtual void Evt_OnServerStarted(bool p_bRemote) { (void)p_bRemote; }
    virtual void Evt_OnServerNotFound() {}
    virtual void Evt_OnServerClosed() {}
    virtual void Evt_OnProxyServerStarted() {}
    virtual void Evt_OnGameSpyInitFailed() {}
    virtual void Evt_OnGameSpyErrorReason(const YStr& p_krReason) { (void)p_krReason; }
    virtual void Evt_OnShutInstance() {}
    virtual void Evt_OnUserProfileChanged() {}
    virtual void Evt_OnLevelInfoUpdate(uint32_t p_iChangedPlayers) { (void)p_iChangedPlayers; }
    virtual void Evt_OnFirstVisibleFrame() {}
    virtual void Evt_OnCloseGame() {}
    // The object manager's events.
    virtual void Evt_OnCreateObj(CClntHndl p_xHandle) { (void)p_xHandle; }
    virtual void Evt_OnDeleteEntry(CClntHndl p_xHandle) { (void)p_xHandle; }
    virtual void Evt_OnChangeSelection() {}
    virtual void Evt_OnIcedEffect(CObj* p_pxObj) { (void)p_pxObj; }
    virtual void Evt_OnPoisonedEffect(CObj* p_pxObj) { (void)p_pxObj; }
    // A shot's flight ended: on the target, or (null) without a hit.
    virtual void Evt_OnProjectileImpact(CObj* p_pxProjectile, CObj* p_pxTarget)
    {
        (void)p_pxProjectile;
        (void)p_pxTarget;
    }
    // Server events of an object: codes up to 8 are asked here first (false
    // skips the built-in reaction); codes from 9 on go to the generic event
    // as code - 9.
    virtual bool Evt_OnDefaultSCEvent(CObj* p_pxObj, int32_t p_iCode)
    {
        (void)p_pxObj;
        (void)p_iCode;
        return true;
    }
    virtual void Evt_OnGenericSCEvent(CObj* p_pxObj, int32_t p_iCode)
    {
        (void)p_pxObj;
        (void)p_iCode;
    }
    // The frame's hovered objects before they are taken; the script may
    // edit the list.
    virtual void Evt_OnFilterHoveredObjects(CObjList& p_rxHovered, uint32_t p_dwModifier)
    {
        (void)p_rxHovered;
        (void)p_dwModifier;
    }
    // The frame's pick records: the script orders them and sets the picked
    // bytes.
    // The region manager's events.
    virtual void Evt_OnCreateRegion(const CGuid& p_krGuid) { (void)p_krGuid; }
    virtual void Evt_OnChangeRegion(const CGuid& p_krGuid) { (void)p_krGuid; }
    virtual void Evt_OnDeleteRegion(const CGuid& p_krGuid) { (void)p_krGuid; }
    virtual void Evt_OnUpdateRegionTree() {}
    // The quest manager's quests changed.
    virtual void Evt_OnUpdateQuest() {}
    virtual void Evt_OnSortHitTestList(std::vector<cln::TObjPickRecord>& p_rvxRecords) { (void)p_rvxRecords; }
    // The "SGameCmd" handler's player and game events.
    virtual void Evt_OnGameAttribsUpdate() {}
    virtual void Evt_OnPlayerChanged() {}
    virtual void Evt_OnPlayerChangedTechTree(const DynArray<YStr>& p_krChanges) { (void)p_krChanges; }
    virtual void Evt_OnNewstickerEvent(const ZEM::CNewsTickerData& p_krData) { (void)p_krData; }
    virtual void Evt_OnStartGame() {}
    virtual void Evt_OnProcessUpdate(uint32_t p_dwType, const YStr& p_krText)
    {
        (void)p_dwType;
        (void)p_krText;
    }
    // Only scripts raise the scene end.
    virtual void Evt_OnDialogSceneEnd(const YStr& p_krScene) { (void)p_krScene; }
    // The automatic sequence player's events.
    virtual void Evt_OnSequenceStart(const YStr& p_krName) { (void)p_krName; }
    virtual void Evt_OnSequenceEnd(const YStr& p_krName, const YStr& p_krCamera, bool p_bQuit)
    {
        (void)p_krName;
        (void)p_krCamera;
        (void)p_bQuit;
    }
    virtual void Evt_OnUpdateSelectionTimer(CObjMgr& p_rxObjMgr, const Vesk::CDragBox& p_krDragBox)
    {
        (void)p_rxObjMgr;
        (void)p_krDragBox;
    }
};
