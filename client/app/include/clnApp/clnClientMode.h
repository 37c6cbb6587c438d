#pragma once
// CClient: the base of the client modes (game mode, level editor). It defines
// the operations through which the application, the router, the connection
// manager and the frame tick drive a mode, in their slot order, and takes
// the "SRegions" channel, which its region manager takes; it owns the quest
// manager and the atmosphere sound manager. Members of subsystems not built
// yet (terrain manager) are absent: the steps that need them are skipped.
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnSpectatorView.h"
#include "clnObjects/clnEvtInterface.h"
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjSelection.h"
#include "clnObjects/clnPlayer.h"
#include "clnObjects/clnRegionMgr.h"
#include "clnSeq/clnSeqHost.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "yem/yTime.h"
#include "zem/zemPlayerSlotID.h"
#include "zsl/zslInstProcRef.h"

#include <cstdint>
#include <memory>

namespace ZEM {
class CLevelInfo;
}

class CClientConMgr;
class CConnection;
class CObjMgr;
class YConfig;

namespace Vesk {
class CDragBox;
class CFormPreview;
}  // namespace Vesk

namespace Weve {
class CWindow;
class CZslWindowScriptSystem;
}  // namespace Weve

namespace ZEM {
class CAddOnMgr;
class CDesktop;
class CObjClassMgrBase;
}  // namespace ZEM

namespace cln {

class CAtmoSoundMgrClient;
class CMusicMgrCalls;
class IAtmoSound;
class IAtmoWorld;
class CLevelInfoClient;
class CModeConsoles;

// What a mode's construction loads of the game model: the add-on manager
// takes the language, the tech-tree manager the filter files below the data
// root ("/Data/Base/Scripts/Server/settings/") with the reverse look-up, and
// the object classes are read again. A null member is logged absent.
struct CModeModelSource
{
    YStr m_sDataRoot;
    ZEM::CAddOnMgr* m_pxAddOns = nullptr;
    ZEM::CObjClassMgrBase* m_pxClasses = nullptr;
};

// The selection's process-wide object-alignment switch
// ("Game/GUIOptions/Selection/ObjAlign").
void SetObjAlign(bool p_bOn);
bool IsObjAlign();

}  // namespace cln

class CQuestMgrClient;

namespace ZEM {
class IDesktopHost;
}

namespace cln {

// What a mode's start and end ask of the application's UI manager.
class IModeUIHooks
{
public:
    virtual ~IModeUIHooks() = default;
    // The host of a native desktop for modes whose scripts have no
    // "CDesktop" class.
    virtual ZEM::IDesktopHost& GetDesktopHost() = 0;
    virtual void CreateMiniMap() = 0;
    virtual void DestroyMiniMap() = 0;
    // 1: the level editor's view (no margin, the window draws itself, no
    // camera following); 0: the game's.
    virtual void SetMiniMapEditorMode(int32_t p_iMode) = 0;
};

}  // namespace cln

class CClient : public cln::IModeView, public cln::ISeqMode, public cln::IRegionMgrHost
{
public:
    CClient();
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    // Stops being the client script class's current mode and the window
    // manager's script system.
    virtual ~CClient();
    virtual void Shutdown();
    // The desktop, UI, consoles, atmosphere, language and the selection's
    // alignment switch; the modes call it before StartZSL.
    virtual bool Init();
    // Null while the mode has no terrain manager.
    virtual cln::IScapeMgr* GetScapeMgr() const { return nullptr; }
    int32_t GetModeKind() const override { return kiKindBase; }
    // The modes run the base update first.
    virtual void Update() { BaseUpdate(); }
    virtual void ResetGame();

    // The drawing points of the render hooks, empty by default.
    virtual void RenderSceneOverlay() {}
    virtual void RenderObjects() {}
    virtual void RenderJobs() {}
    virtual void RenderFormPreview() {}
    virtual void RenderDragBox() {}

    virtual void PrepareRender() { BasePrepareRender(); }
    virtual void OnServerStarted(bool p_bRemote);
    virtual void OnServerNotFound();
    virtual void OnServerClosed();
    virtual void OnProxyServerStarted();
    virtual void OnGameSpyInitFailed();
    virtual void OnGameSpyErrorReason(const YStr& p_krReason);
    virtual void RequestReset() { ResetGame(); }
    // The local player's id, negative while none.
    int32_t GetLocalPlayerID() const override { return -1; }
    // The local player's slot; invalid while none.
    virtual ZEM::CPlayerSlotID GetPlayerSlotID() const { return ZEM::CPlayerSlotID(); }
    // The file of the base name in the current language; no localised files
    // exist yet, so the base name itself.
    static YStr GetLocalizedFileName(const YStr& p_krBaseName);
    // Takes "SRegions" 0-3 into the region manager; any other message is
    // left to the router.
    virtual bool HandleMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg);
    // To the game server; false while the mode has no link to one.
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        (void)p_krMsg;
        return false;
    }
    CRegionMgrClient& GetRegionMgr() { return *m_pxRegionMgr; }
    CQuestMgrClient& GetQuestMgr() { return *m_pxQuestMgr; }

    // The level's slot of the local player, -1 when absent (set by the
    // server's command 15).
    int32_t GetLocalPlayerSlot() const { return m_iLocalPlayerSlot; }
    void SetLocalPlayerSlot(int32_t p_iSlot) { m_iLocalPlayerSlot = p_iSlot; }
    // The level information's reset; the application's launch step calls it.
    virtual void ResetLevelInfo();
    // The mode's level information and the running game's (the game mode
    // keeps both); null while the mode has none.
    virtual ZEM::CLevelInfo* FindLevelInfo();
    cln::CLevelInfoClient& GetClientLevelInfo() { return *m_pxLevelInfo; }
    const cln::CLevelInfoClient& GetClientLevelInfo() const { return *m_pxLevelInfo; }
    // What the level information's writer ids carry; -1 in the base.
    virtual int32_t GetIdentity() const { return -1; }
    virtual ZEM::CLevelInfo* FindGameLevelInfo() { return nullptr; }
    // A text of the level information's generic data; empty while the mode
    // has no level information or the level lacks the entry.
    virtual YStr GetLevelDataText(const char* p_pkPath) const
    {
        (void)p_pkPath;
        return YStr();
    }

    // The current sequence (a new sequence registers itself, its destructor
    // lets go) and, in the level editor, the sequence editor.
    void SetSequence(CSequence* p_pxSequence) override { m_pxSequence = p_pxSequence; }
    CSequence* GetSequence() const override { return m_pxSequence; }
    void SetSeqTrackCtrl(CSeqTrackCtrl* p_pxCtrl) override { m_pxSeqTrackCtrl = p_pxCtrl; }
    CSeqTrackCtrl* GetSeqTrackCtrl() const override { return m_pxSeqTrackCtrl; }
    void SetSeqEdItemCtrl(ZEM::IDesktopSeqEdItemCtrl* p_pxWindow) override;

    // The player's mouse drag box, in screen pixels.
    Vesk::CDragBox& GetDragBox() const { return *m_pxDragBox; }
    // The placement preview the mode draws.
    Vesk::CFormPreview& GetFormPreview() const { return *m_pxFormPreview; }
    // The player a spectator views.
    cln::CSpectatorView& GetSpectatorView() { return m_xSpectator; }
    // The colour slot of each player index 0..7.
    CPlayerSlots& GetPlayerSlots() { return m_xPlayerSlots; }
    const CPlayerSlots& GetPlayerSlots() const { return m_xPlayerSlots; }

    // A chat line for this client: the chat procedure gets it.
    virtual void NotifyChatMsg(const YStr& p_krText);

    // The construction's steps: the script process with the client's
    // modules and the execution limits, then the game model of the source
    // given before (without one the model is logged absent).
    bool CreateScripts(YConfig& p_rxConfig, bool p_bTrace);
    void SetModelSource(const cln::CModeModelSource& p_krSource) { m_xModelSource = p_krSource; }
    // What StartZSL needs of the application: its settings with their
    // temporary folder, the "ZSL Error" box and the window manager's
    // resource folder. Without them StartZSL fails with a log line.
    void SetScriptEnv(YConfig* p_pxConfig, const YStr& p_krTempFolder, cln::IZslErrorBox* p_pxBox,
                      YStr* p_psBaseFolder);
    // Compiles or loads the mode's scripts and creates its main instance.
    bool StartZSL(const YStr& p_krFolder, const YStr& p_krListFile, const YStr& p_krMainClass);
    cln::CClientScripts& GetScripts() { return m_xScripts; }
    // The desktop's window, the mode's native one; null without one.
    Weve::CWindow* GetDesktopWindow() const;
    // The atmosphere sound manager: Init subscribes it and hands it these
    // process-wide hosts (null: it stays silent); the base update ticks it.
    cln::CAtmoSoundMgrClient& GetAtmoSoundMgr() { return *m_pxAtmo; }
    static void SetAtmoHosts(cln::IAtmoWorld* p_pxWorld, cln::IAtmoSound* p_pxSound)
    {
        ms_pxAtmoWorld = p_pxWorld;
        ms_pxAtmoSound = p_pxSound;
    }
    // Process-wide, set by the application; null: no UI manager.
    static void SetUIHooks(cln::IModeUIHooks* p_pxHooks) { ms_pxUIHooks = p_pxHooks; }
    static cln::IModeUIHooks* GetUIHooks() { return ms_pxUIHooks; }
    // Process-wide, set by the application: a closed server connection
    // clears its game flag, and the game mode's scripts read and set the
    // connection state through it. Null: nothing to clear.
    static void SetConMgr(CClientConMgr* p_pxConMgr) { ms_pxConMgr = p_pxConMgr; }
    // The application's connection manager; null while it has none.
    static CClientConMgr* GetConMgr() { return ms_pxConMgr; }
    // The desktop window, the native side of that instance; null while the
    // mode has none. The instance owns it.
    ZEM::CDesktop* GetDesktop() const { return m_pxDesktop; }
    void SetDesktop(ZEM::CDesktop* p_pxDesktop) { m_pxDesktop = p_pxDesktop; }
    // The desktop keeps its focus (the base update and the frame tick's
    // rounds while no map is loaded).
    void KeepDesktopFocus();
    // Set by the script methods SetProcRefTick, SetProcRefRender and
    // SetProcRefOnChatMsg.
    CProcRef& GetTickProc() { return m_xTickProc; }
    CProcRef& GetRenderProc() { return m_xRenderProc; }
    CProcRef& GetChatProc() { return m_xChatProc; }

    // The main script instance's events; null until one is bound.
    IEvtInterface* GetEvtInterface() const override { return m_pxEvents; }
    // In the level editor, to the sequence editor while one exists.
    bool HandToSeqEditor(CObj& p_rxObj, bool p_bRotated) override;
    void SetEvtInterface(IEvtInterface* p_pxEvents) { m_pxEvents = p_pxEvents; }
    // The script music manager's statics in this mode's script system.
    cln::CMusicMgrCalls& GetMusicCalls() { return *m_pxMusic; }

    // The object selection; null while the mode has none.
    cln::IObjSelection* GetObjSelection() override { return nullptr; }
    // The sequencer's tools (the level editor's camera and marker rows)
    // select in every mode's own selection.
    CObjSelection* GetModeSelection() override { return &m_xSelection; }
    // Set when the selection changed; the object manager raises the event
    // and clears it.
    bool IsSelectionChanged() const override { return m_bSelectionChanged; }
    void SetSelectionChanged(bool p_bOn) override { m_bSelectionChanged = p_bOn; }

    // Script members of the mode: when the hovered objects were last
    // updated, and the player's selection (the modes that select hand it
    // to the object manager).
    CTime m_xHoveredUpdateTime;
    CObjSelection m_xSelection;

    // The client objects a closed server connection deletes; null: none.
    void SetObjMgr(CObjMgr* p_pxObjMgr) { m_pxObjMgr = p_pxObjMgr; }
    CObjMgr* GetObjMgr() const { return m_pxObjMgr; }

    // The "Client" and "Server" consoles and the client shell, from Init to
    // Shutdown.
    // Held apart (clnModeConsoles.h): the consoles are toolkit windows.
    cln::CModeConsoles& GetConsoles() { return *m_pxConsoles; }

protected:
    // The desktop keeps its focus; the atmosphere and level ticks; the
    // region manager's flush; the quest manager's pending sends; then the
    // tick procedure.
    void BaseUpdate();
    // The desktop's frame notification, then the render procedure.
    void BasePrepareRender();

private:
    void CreateDesktop();
    void CreateNativeDesktop(const char* p_pkWhy);
    void DeleteNativeDesktop();
    void DropNativeDesktopScript();
    void ReleaseWindowScripts();
    void ClearDesktop();
    // The main instance hears the events when its class derives from
    // IEvtInterface; unbinding clears the record if it is this mode's.
    void BindEvtInterface(CClassInstance& p_rxMain);
    void UnbindEvtInterface();
    void LoadGameModel(YConfig& p_rxConfig);

    bool m_bSelectionChanged = false;
    void CallProc(const CProcRef& p_krProc, const DynArray<CScriptValue>& p_krArgs);

    // Declared before the procedure references: their targets live in it.
    cln::CClientScripts m_xScripts;
    ZEM::CDesktop* m_pxDesktop = nullptr;
    // The mode's native desktop; the mode owns it.
    uint32_t m_iNativeDesktop = 0;
    static cln::IModeUIHooks* ms_pxUIHooks;
    static CClientConMgr* ms_pxConMgr;
    static cln::IAtmoWorld* ms_pxAtmoWorld;
    static cln::IAtmoSound* ms_pxAtmoSound;
    void InitAtmo();
    bool m_bTrace = false;
    CProcRef m_xTickProc;
    CProcRef m_xRenderProc;
    CProcRef m_xChatProc;
    YConfig* m_pxConfig = nullptr;
    YStr m_sTempFolder;
    cln::IZslErrorBox* m_pxErrorBox = nullptr;
    YStr* m_psBaseFolder = nullptr;
    int32_t m_iLocalPlayerSlot = -1;
    IEvtInterface* m_pxEvents = nullptr;
    std::unique_ptr<cln::CModeConsoles> m_pxConsoles;
    std::unique_ptr<Vesk::CDragBox> m_pxDragBox;
    std::unique_ptr<Vesk::CFormPreview> m_pxFormPreview;
    cln::CSpectatorView m_xSpectator;
    CPlayerSlots m_xPlayerSlots;
    CObjMgr* m_pxObjMgr = nullptr;
    CSequence* m_pxSequence = nullptr;
    CSeqTrackCtrl* m_pxSeqTrackCtrl = nullptr;
    cln::CModeModelSource m_xModelSource;
    // The window manager makes script windows through it from Init on.
    std::unique_ptr<Weve::CZslWindowScriptSystem> m_pxWindowScripts;
    std::unique_ptr<CRegionMgrClient> m_pxRegionMgr;
    std::unique_ptr<CQuestMgrClient> m_pxQuestMgr;
    std::unique_ptr<cln::CLevelInfoClient> m_pxLevelInfo;
    std::unique_ptr<cln::CMusicMgrCalls> m_pxMusic;
    std::unique_ptr<cln::CAtmoSoundMgrClient> m_pxAtmo;
};
