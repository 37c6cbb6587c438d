#pragma once
// The script side of the client's events: the native object behind a
// script's IEvtInterface, the callouts through which native code calls the
// current event interface's methods by index, and the binding the client
// mode asks when it binds its main script instance.
#include "clnObjects/clnEvtInterface.h"
#include "editor/clnLevelEditorInst.h"
#include "zsl/zslBindCall.h"

class CClassInstance;

namespace bnd {

// Made by IEvtInterface's constructor: every handler does nothing (the
// default special-effect event answers true); it names the script object
// it belongs to, which GetCurEvtInterface hands back to scripts.
class CScriptEvtInterface : public IEvtInterface, public CZslScriptBacked
{
public:
    explicit CScriptEvtInterface(CClassInstance* p_pxScript) : m_pxScript(p_pxScript) {}
    CClassInstance* GetScriptObject() const override { return m_pxScript; }
    void Evt_OnConnectFailed() override {}

private:
    CClassInstance* m_pxScript;
};

// The mode's native interface while a script hears the events: each event
// converts its arguments (values; strings copied; objects as temporary
// wrappers that borrow them and die after the call), calls the current
// event interface's method of that index and releases what it made. Without
// a current interface nothing happens and the default special-effect event
// answers false. The level editor's two events follow the client's.
class CEvtCallouts : public IEvtInterfaceLE
{
public:
    void Evt_OnChangeRegion(const CGuid& p_krGuid) override;
    void Evt_OnChangeSelection() override;
    void Evt_OnCloseGame() override;
    void Evt_OnConnectFailed() override;
    void Evt_OnCreateObj(CClntHndl p_xHandle) override;
    void Evt_OnCreateRegion(const CGuid& p_krGuid) override;
    bool Evt_OnDefaultSCEvent(CObj* p_pxObj, int32_t p_iCode) override;
    void Evt_OnDeleteEntry(CClntHndl p_xHandle) override;
    void Evt_OnDeleteRegion(const CGuid& p_krGuid) override;
    void Evt_OnDialogSceneStart(const YStr& p_krText) override;
    void Evt_OnFilterHoveredObjects(CObjList& p_rxHovered, uint32_t p_dwModifier) override;
    void Evt_OnFirstVisibleFrame() override;
    void Evt_OnGameAttribsUpdate() override;
    void Evt_OnGameSpeedSet(int32_t p_iPlayer, float p_fSpeed) override;
    void Evt_OnGameSpyErrorReason(const YStr& p_krReason) override;
    void Evt_OnGameSpyInitFailed() override;
    void Evt_OnGenericLongStringEvent(const YStr& p_krText) override;
    void Evt_OnGenericSCEvent(CObj* p_pxObj, int32_t p_iCode) override;
    void Evt_OnGenericServerEvent(const YStr& p_krText) override;
    void Evt_OnIcedEffect(CObj* p_pxObj) override;
    void Evt_OnLevelInfoUpdate(uint32_t p_iChangedPlayers) override;
    void Evt_OnNewstickerEvent(const ZEM::CNewsTickerData& p_krData) override;
    void Evt_OnPause(int32_t p_iValue) override;
    void Evt_OnPlayerChanged() override;
    void Evt_OnPlayerChangedTechTree(const DynArray<YStr>& p_krChanges) override;
    void Evt_OnPoisonedEffect(CObj* p_pxObj) override;
    void Evt_OnProcessBegin(int32_t p_iType) override;
    void Evt_OnProcessEnd(int32_t p_iType) override;
    void Evt_OnProcessFraction(float p_fValue, const YStr& p_krText) override;
    void Evt_OnProcessUpdate(uint32_t p_dwType, const YStr& p_krText) override;
    void Evt_OnProjectileImpact(CObj* p_pxProjectile, CObj* p_pxTarget) override;
    void Evt_OnProxyServerStarted() override;
    // Both tell the game server first ("SGameCmd" 33 and 34).
    void Evt_OnSequenceEnd(const YStr& p_krName, const YStr& p_krCamera, bool p_bQuit) override;
    void Evt_OnSequenceStart(const YStr& p_krName) override;
    void Evt_OnServerClosed() override;
    void Evt_OnServerNotFound() override;
    void Evt_OnServerStarted(bool p_bRemote) override;
    void Evt_OnShutInstance() override;
    void Evt_OnSortHitTestList(std::vector<cln::TObjPickRecord>& p_rvxRecords) override;
    void Evt_OnStartGame() override;
    void Evt_OnUnpause(int32_t p_iValue) override;
    void Evt_OnUpdateQuest() override;
    void Evt_OnUpdateRegionTree() override;
    void Evt_OnUpdateSelectionTimer(CObjMgr& p_rxObjMgr, const Vesk::CDragBox& p_krDragBox) override;
    void Evt_OnUserProfileChanged() override;
    void Evt_OnResetTriggerDescMgr() override;
    void Evt_OnUndoBufferChanged() override;
};

// The client's event binding: IEvtInterface's classes and the callouts.
void InstallEvtInterfaceBinding();

}  // namespace bnd
