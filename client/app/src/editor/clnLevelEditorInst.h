#pragma once
// CLevelEditorInst: the client mode in which a level's terrain and objects
// are edited. Its behaviour lives mostly in the level editor's scripts; the
// mode starts them, holds the terrain manager, the trigger descriptions and
// the undo buffer, and sends every edit to the game server, whose view is
// the authoritative one.
#include "clnApp/clnClientMode.h"
#include "clnWorld/clnAtmoWorld.h"
#include "editor/clnScapeMgrLE.h"
#include "editor/clnUndoBuffer.h"
#include "yem/yRect.h"
#include "zem/zemTriggerDescMgr.h"

#include <cstdint>
#include <functional>
#include <memory>

class CClientConMgr;
class YConfig;

namespace Vesk {
class CForestMgr;
class CGameClock;
class CGameTimeSync;
class IDebrisScene;
}  // namespace Vesk

namespace ZEM {
class CTimeMgrBase;
}

// The client's script events and the editor's two, raised after them.
class IEvtInterfaceLE : public IEvtInterface
{
public:
    virtual void Evt_OnResetTriggerDescMgr() {}
    virtual void Evt_OnUndoBufferChanged() {}
};

namespace cln {

// The second top-level window showing a rectangle of the desktop.
class IEditorGdiWindow
{
public:
    virtual ~IEditorGdiWindow() = default;
    // One pass of its message pump.
    virtual void Pump() = 0;
};

// "Editor/GDIWindow/...": where the window shows the desktop, where it
// stands on the screen and its size.
struct SGdiWindowPlace
{
    int32_t m_iOffsetX = -800;
    int32_t m_iOffsetY = 0;
    YRct m_xRect{1024, 0, 2048, 768};
};

// Reads the settings; false (the key created false when missing) while the
// window is off.
bool ReadGdiWindowPlace(YConfig& p_rxConfig, SGdiWindowPlace& po_rxPlace);

}  // namespace cln

class CLevelEditorInst : public CClient
{
public:
    static constexpr uint32_t kiDragBoxColour = 0xFFFF0000u;
    static constexpr float kfDaySeconds = 86400.0f;
    // The script process's calls (the level editor's bindings install them).
    using UndoCall = std::function<void(CClassInstance&)>;
    using GdiWindowMaker = std::function<std::unique_ptr<cln::IEditorGdiWindow>(const cln::SGdiWindowPlace&)>;

    // p_pxConMgr: the game server's link (null: nothing sent).
    CLevelEditorInst(const YStr& p_krDataRoot, CClientConMgr* p_pxConMgr);
    ~CLevelEditorInst() override;

    bool Init() override;
    cln::IScapeMgr* GetScapeMgr() const override { return m_pxScapeMgr.get(); }
    int32_t GetModeKind() const override { return kiKindLevelEditor; }
    void Update() override;
    // The editor keeps its regions and level information.
    void ResetGame() override {}
    // After the terrain: the atmosphere's display, the object manager's
    // editor overlays, the selection's boxes in opaque red, the regions.
    void RenderSceneOverlay() override;
    // The object passes shared with the game mode, then the depth-sorted
    // jobs.
    void RenderObjects() override;
    // No form preview: the queued ground marks, then the drag box in opaque
    // red while it is active (a running sequence too).
    void RenderFormPreview() override;
    void OnServerStarted(bool p_bRemote) override;
    void RequestReset() override { ResetGame(); }
    int32_t GetLocalPlayerID() const override { return 0; }
    bool HandleMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override;
    bool SendToServer(const CEvtPointer& p_krMsg) override;

    // The current level editor, null without one.
    static CLevelEditorInst* GetLevelEditor() { return ms_pxLevelEditor; }

    // Set up by the application before Init.
    void SetScapeMgr(std::unique_ptr<cln::CScapeMgrLE> p_pxScapeMgr) { m_pxScapeMgr = std::move(p_pxScapeMgr); }
    // Where the terrain manager draws its brushes and highlight; given after
    // the terrain manager, kept until the mode goes.
    void SetScapeEditDraw(std::unique_ptr<cln::IScapeEditDraw> p_pxDraw);
    void SetConfig(YConfig* p_pxConfig) { m_pxConfig = p_pxConfig; }
    void SetClocks(Vesk::CGameClock* p_pxClock, Vesk::CGameTimeSync* p_pxSync, ZEM::CTimeMgrBase* p_pxTime);
    void SetGdiWindowMaker(GdiWindowMaker p_fnMaker) { m_fnMakeGdiWindow = std::move(p_fnMaker); }
    // Where the atmosphere's volumes and listener are drawn each frame.
    void SetAtmoDebugDraw(std::unique_ptr<cln::IAtmoDebugDraw> p_pxDraw) { m_pxAtmoDraw = std::move(p_pxDraw); }
    void SetUndoCalls(UndoCall p_fnUndo, UndoCall p_fnRelease);
    // The scene's debris renderer (ground marks) and the after-scene one
    // (drag box); null: not drawn.
    void SetDebris(Vesk::IDebrisScene* p_pxMarks, Vesk::IDebrisScene* p_pxDragBox)
    {
        m_pxMarksDebris = p_pxMarks;
        m_pxDragDebris = p_pxDragBox;
    }
    // The application's forest grid, which the level picture reads; null:
    // no forest drawn.
    void SetForest(const Vesk::CForestMgr* p_pkForest) { m_pkForest = p_pkForest; }
    // The calls of every editor that sets none (the bindings' registration
    // installs them before an editor exists).
    static void SetDefaultUndoCalls(UndoCall p_fnUndo, UndoCall p_fnRelease);

    cln::CScapeMgrLE* GetScapeMgrLE() const { return m_pxScapeMgr.get(); }
    // Where the editor's files (templates, pictures) lie.
    const YStr& GetDataRoot() const { return m_sDataRoot; }
    ZEM::CTriggerDescMgr& GetTriggerDescMgr() { return m_xTriggers; }
    cln::CUndoBuffer& GetUndoBuffer() { return m_xUndo; }
    bool HasGdiWindow() const { return m_pxGdiWindow != nullptr; }

    // The statics of the script class CLevelEditorWrap.
    bool GetTimePaused() const;
    void SetTimePaused(bool p_bPaused);
    // The second argument counts in minutes, so does the third.
    static float DayFraction(int32_t p_iHour, int32_t p_iMinute, int32_t p_iSecond);
    void SetTime(int32_t p_iHour, int32_t p_iMinute, int32_t p_iSecond);
    // The overview picture of the level (CLevelPic::Generate) with this
    // mode's terrain, level data and data root; false, with a log line and
    // nothing written, when it cannot be made.
    bool GenerateLevelPic(int32_t p_iSize, const YStr& p_krFileName);
    // One line on "Zem.Client.ZSL.Leveleditor.<module>".
    static void Log(int32_t p_iLevel, const YStr& p_krModule, const YStr& p_krText);

private:
    class CUndoScripts;

    void SendMode();
    void OpenGdiWindow();
    void Absent(const char* p_pkWhat);

    static CLevelEditorInst* ms_pxLevelEditor;
    static inline UndoCall ms_fnDefaultUndo;
    static inline UndoCall ms_fnDefaultRelease;

    YStr m_sDataRoot;
    CClientConMgr* m_pxConMgr;
    YConfig* m_pxConfig = nullptr;
    Vesk::CGameClock* m_pxClock = nullptr;
    Vesk::CGameTimeSync* m_pxSync = nullptr;
    ZEM::CTimeMgrBase* m_pxTime = nullptr;
    GdiWindowMaker m_fnMakeGdiWindow;
    std::unique_ptr<CUndoScripts> m_pxUndoScripts;
    // Outlives the terrain manager that draws through it.
    std::unique_ptr<cln::IScapeEditDraw> m_pxScapeEditDraw;
    // Destroyed in reverse: the GDI window first, then the undo buffer, the
    // trigger descriptions and the terrain manager.
    std::unique_ptr<cln::CScapeMgrLE> m_pxScapeMgr;
    ZEM::CTriggerDescMgr m_xTriggers;
    cln::CUndoBuffer m_xUndo;
    std::unique_ptr<cln::IEditorGdiWindow> m_pxGdiWindow;
    std::unique_ptr<cln::IAtmoDebugDraw> m_pxAtmoDraw;
    Vesk::IDebrisScene* m_pxMarksDebris = nullptr;
    Vesk::IDebrisScene* m_pxDragDebris = nullptr;
    const Vesk::CForestMgr* m_pkForest = nullptr;
};
