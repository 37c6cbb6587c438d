/*
 * Runs the level editor as a client: it starts the editor scripts, tells the server its mode,
 * holds game time and draws the editor's extras. Clocks, drawers, terrain manager and the GDI
 * window's maker may be missing; the code checks for them, and some gaps are logged through
 * Absent. Init makes the instance current and opens the data folder for script writing, and the
 * destructor takes both back. Server messages go to the base client first, and only trigger
 * descriptions are picked up here.
 */
#include "editor/clnLevelEditorInst.h"
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "editor/clnLevelPic.h"

#include "clnApp/clnLevelInfoClient.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnSeqTrackCtrl.h"
#include "veskGfx/veskDebrisScene.h"
#include "veskGfx/veskTerrain.h"

#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnClientWrap.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "zem/zemCmdSConnect.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"
#include "zem/zemTimeMgrBase.h"
#include "zsl/zslScriptPath.h"

#include <cmath>

namespace {

constexpr const char* kpkEditorChannel = "Zem.Client.Leveleditor";
constexpr uint8_t kiEditorModeLevelEditor = 1;

}  // namespace

namespace cln {

bool ReadGdiWindowPlace(YConfig& p_rxConfig, SGdiWindowPlace& po_rxPlace)
{
    // When the window is disabled the place is left untouched and its other settings are not asked
    // for.
    if (!p_rxConfig.GetSetB("Editor/GDIWindow/Enabled", false)) {
        return false;
    }
    po_rxPlace.m_iOffsetX = p_rxConfig.GetSetI("Editor/GDIWindow/Offset_X", -800);
    po_rxPlace.m_iOffsetY = p_rxConfig.GetSetI("Editor/GDIWindow/Offset_Y", 0);
    const int32_t iX = p_rxConfig.GetSetI("Editor/GDIWindow/Pos_X", 1024);
    const int32_t iY = p_rxConfig.GetSetI("Editor/GDIWindow/Pos_Y", 0);
    const int32_t iW = p_rxConfig.GetSetI("Editor/GDIWindow/Width", 1024);
    const int32_t iH = p_rxConfig.GetSetI("Editor/GDIWindow/Height", 768);
    // The settings hold a width and a height, but the rectangle takes right and bottom edges: the
    // defaults become 1024, 0, 2048, 768.
    po_rxPlace.m_xRect = YRct(iX, iY, iX + iW, iY + iH);
    return true;
}

}  // namespace cln

// The undo buffer's script side: script entries go to the calls the
// bindings install, the change event to the main instance.
class CLevelEditorInst::CUndoScripts final : public cln::IUndoScripts
{
public:
    explicit CUndoScripts(CLevelEditorInst& p_rxMode) : m_rxMode(p_rxMode) {}

    void CallUndo(CClassInstance& p_rxInstance) override
    {
        // A call set on this instance wins over the shared default. If neither exists the undo is
        // logged as absent, while a missing release call below is passed over silently.
        const UndoCall& rkfnUndo = m_fnUndo ? m_fnUndo : ms_fnDefaultUndo;
        if (rkfnUndo) {
            rkfnUndo(p_rxInstance);
        } else {
            m_rxMode.Absent("script undo entries");
        }
    }
    void Release(CClassInstance& p_rxInstance) override
    {
        const UndoCall& rkfnRelease = m_fnRelease ? m_fnRelease : ms_fnDefaultRelease;
        if (rkfnRelease) {
            rkfnRelease(p_rxInstance);
        }
    }
    void OnUndoBufferChanged() override
    {
        // The cast gives null both for no event interface and for one that is not the editor's;
        // the event is then dropped.
        if (auto* pxEvents = dynamic_cast<IEvtInterfaceLE*>(m_rxMode.GetEvtInterface())) {
            pxEvents->Evt_OnUndoBufferChanged();
        }
    }

    // Empty until SetUndoCalls fills them, and emptying them again brings the defaults back.
    UndoCall m_fnUndo;
    UndoCall m_fnRelease;

private:
    CLevelEditorInst& m_rxMode;
};

// Set by Init and not by the constructor, so an instance that was never started is not found here.
CLevelEditorInst* CLevelEditorInst::ms_pxLevelEditor = nullptr;

// The script helper receives this object while it is still being built, which works because its
// constructor only stores the reference.
CLevelEditorInst::CLevelEditorInst(const YStr& p_krDataRoot, CClientConMgr* p_pxConMgr)
    : m_sDataRoot(p_krDataRoot), m_pxConMgr(p_pxConMgr), m_pxUndoScripts(std::make_unique<CUndoScripts>(*this))
{
    m_xUndo.SetScripts(m_pxUndoScripts.get());
}

CLevelEditorInst::~CLevelEditorInst()
{
    m_pxGdiWindow.reset();
    // Cleared in the body, while the script helper given to SetScripts still exists; members are
    // destroyed only afterwards.
    m_xUndo.Clear();
    // If another instance has run Init since, it is the current one and keeps both its place and
    // the right to write.
    if (ms_pxLevelEditor == this) {
        ms_pxLevelEditor = nullptr;
        CZslScriptPaths::SetDataWritable(false);
    }
}

// The pointers are borrowed and may be null. They have to be set before Init, which otherwise
// cannot switch off the sync or pause the clock.
void CLevelEditorInst::SetClocks(Vesk::CGameClock* p_pxClock, Vesk::CGameTimeSync* p_pxSync,
                                 ZEM::CTimeMgrBase* p_pxTime)
{
    m_pxClock = p_pxClock;
    m_pxSync = p_pxSync;
    m_pxTime = p_pxTime;
}

void CLevelEditorInst::SetScapeEditDraw(std::unique_ptr<cln::IScapeEditDraw> p_pxDraw)
{
    // The assignment destroys the previous drawer, so the terrain manager, which works with the
    // raw pointer, is given the new one straight away.
    m_pxScapeEditDraw = std::move(p_pxDraw);
    if (m_pxScapeMgr != nullptr) {
        m_pxScapeMgr->SetEditDraw(m_pxScapeEditDraw.get());
    }
}

void CLevelEditorInst::SetUndoCalls(UndoCall p_fnUndo, UndoCall p_fnRelease)
{
    m_pxUndoScripts->m_fnUndo = std::move(p_fnUndo);
    m_pxUndoScripts->m_fnRelease = std::move(p_fnRelease);
}

// These are shared between instances and are looked up at the moment of an undo, so they also
// reach editors that already exist.
void CLevelEditorInst::SetDefaultUndoCalls(UndoCall p_fnUndo, UndoCall p_fnRelease)
{
    ms_fnDefaultUndo = std::move(p_fnUndo);
    ms_fnDefaultRelease = std::move(p_fnRelease);
}

bool CLevelEditorInst::Init()
{
    // A missing terrain manager is only logged; the editor still starts, and the methods that need
    // it test for it.
    if (m_pxScapeMgr == nullptr) {
        Absent("terrain manager");
    }
    if (!CClient::Init()) {
        return false;
    }
    cln::CClientWrap::SetCurrentClient(this);
    ms_pxLevelEditor = this;
    // The editor's job is editing game data: its scripts write below the data root.
    CZslScriptPaths::SetDataWritable(true);
    // A script failure does not end Init here. The result is kept until the mode, clock and window
    // are set up, and then returned. The instance is registered beforehand, so scripts can already
    // find it as they start.
    const bool bStarted =
        StartZSL(m_sDataRoot + "/Data/leveled/Scripts/", YStr("LevelEditor.ini"), YStr("CLevelEditorInst"));
    SendMode();
    if (cln::IModeUIHooks* pxHooks = GetUIHooks()) {
        pxHooks->SetMiniMapEditorMode(1);
    }
    if (m_pxSync != nullptr) {
        m_pxSync->SetEnabled(false);
    }
    SetTimePaused(true);
    OpenGdiWindow();
    return bStarted;
}

void CLevelEditorInst::OpenGdiWindow()
{
    cln::SGdiWindowPlace xPlace;
    if (m_pxConfig == nullptr || !cln::ReadGdiWindowPlace(*m_pxConfig, xPlace)) {
        return;
    }
    // Reached only when the settings ask for the window, so the log line marks a real gap and not
    // a disabled option.
    if (!m_fnMakeGdiWindow) {
        Absent("GDI window");
        return;
    }
    m_pxGdiWindow = m_fnMakeGdiWindow(xPlace);
}

void CLevelEditorInst::Update()
{
    BaseUpdate();
    if (m_pxScapeMgr != nullptr) {
        m_pxScapeMgr->Update();
    }
    if (CSeqTrackCtrl* pxTracks = GetSeqTrackCtrl()) {
        pxTracks->UpdateRulerFromTime();
    }
    if (m_pxGdiWindow != nullptr) {
        m_pxGdiWindow->Pump();
    }
}

void CLevelEditorInst::RenderSceneOverlay()
{
    if (m_pxAtmoDraw != nullptr) {
        GetAtmoSoundMgr().DrawDebug(*m_pxAtmoDraw);
    }
    CObjMgr* pxMgr = GetObjMgr();
    if (pxMgr != nullptr) {
        pxMgr->RenderEditorObjectPass1();
    }
    // The selection boxes need no object manager and are drawn without one, so the manager is
    // tested separately before and after them.
    m_xSelection.DrawDebugBoxes();
    if (pxMgr != nullptr && pxMgr->GetRenderEnv() != nullptr) {
        pxMgr->GetRenderEnv()->ShowAllRegions();
    }
}

void CLevelEditorInst::RenderObjects()
{
    CObjMgr* pxMgr = GetObjMgr();
    if (pxMgr == nullptr) {
        return;
    }
    // The first object pass is drawn by RenderSceneOverlay. The flush comes after this second pass
    // so that it also covers what the pass has queued.
    pxMgr->RenderEditorObjectPass2();
    if (pxMgr->GetRenderEnv() != nullptr) {
        pxMgr->GetRenderEnv()->FlushRenderMgr();
    }
}

void CLevelEditorInst::RenderFormPreview()
{
    if (m_pxMarksDebris != nullptr) {
        m_pxMarksDebris->FlushGroundMarks();
    }
    // Ground marks and the drag box have separate drawers, and either can be missing without
    // stopping the other.
    if (m_pxDragDebris != nullptr) {
        m_pxDragDebris->RenderDebrisPass(GetDragBox(), kiDragBoxColour, false);
    }
}

bool CLevelEditorInst::GenerateLevelPic(int32_t p_iSize, const YStr& p_krFileName)
{
    if (m_pxScapeMgr == nullptr) {
        Absent("terrain manager: no level picture");
        return false;
    }
    cln::SLevelPicSource xSource;
    // The terrain and forest are passed as borrowed pointers for the length of this call. The
    // terrain must be set first, because the map type below is read through it.
    xSource.m_pkTerrain = &m_pxScapeMgr->GetTerrain();
    xSource.m_pkForest = m_pkForest;
    xSource.m_sDataRoot = m_sDataRoot;
    xSource.m_sMapType = ZEM::CLevelInfo::GetMapTypeName(xSource.m_pkTerrain->GetSettingIndex());
    xSource.m_fDefaultCamera = GetClientLevelInfo().GetGenericData().GetValueF("Base/DefaultCamera", -1.0f);
    return cln::CLevelPic::Generate(xSource, p_iSize, p_krFileName);
}

void CLevelEditorInst::OnServerStarted(bool p_bRemote)
{
    CClient::OnServerStarted(p_bRemote);
    // Init may have run before a server was there, in which case its mode message was not sent;
    // this repeats it once the server is up.
    SendMode();
}

bool CLevelEditorInst::HandleMessage(CConnection& p_rxFrom, const CEvtPointer& p_krMsg)
{
    if (CClient::HandleMessage(p_rxFrom, p_krMsg)) {
        return true;
    }
    // Command numbers count only within their channel, so the tag is tested before the number. The
    // null test comes first because both others dereference the message.
    if (!p_krMsg || !p_krMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd)) ||
        ZEM::GetCmdNumber(*p_krMsg) != ZEM::kiSGameTriggerDescriptions) {
        return false;
    }
    if (!m_xTriggers.ReadCmd22(*p_krMsg)) {
        ZEM::LogPrint(kpkEditorChannel, kiLogWarn, "SGameCmd 22: trigger descriptions refused");
        // A refused message still counts as handled, so the caller does not treat it as unknown;
        // the scripts get no reset event for it.
        return true;
    }
    if (auto* pxEvents = dynamic_cast<IEvtInterfaceLE*>(GetEvtInterface())) {
        pxEvents->Evt_OnResetTriggerDescMgr();
    }
    return true;
}

bool CLevelEditorInst::SendToServer(const CEvtPointer& p_krMsg)
{
    // Needs both a connection manager and a live server link; without either the message is
    // dropped and false is returned.
    return m_pxConMgr != nullptr && m_pxConMgr->GetServerLink() && m_pxConMgr->SendToServer(p_krMsg);
}

void CLevelEditorInst::SendMode()
{
    CEvtPointer xMsg;
    // The warning covers only a message that was built but could not be sent.
    if (ZEM::BuildSConnect4(xMsg, kiEditorModeLevelEditor) && !SendToServer(xMsg)) {
        ZEM::LogPrint(kpkEditorChannel, kiLogWarn, "SConnect 4 not sent: no game server");
    }
}

bool CLevelEditorInst::GetTimePaused() const
{
    // No clock counts as paused, and so does a rate of zero or below.
    return m_pxClock == nullptr || !(m_pxClock->GetRate() > 0.0);
}

void CLevelEditorInst::SetTimePaused(bool p_bPaused)
{
    if (m_pxClock == nullptr) {
        Absent("game clock");
        return;
    }
    // The sign carries the pause and the size keeps the speed: 2.0 becomes -2.0 when paused and
    // 2.0 again afterwards. Taking the absolute value first makes a repeated pause harmless.
    const double fMagnitude = std::fabs(m_pxClock->GetRate());
    m_pxClock->SetRate(p_bPaused ? -fMagnitude : fMagnitude);
}

float CLevelEditorInst::DayFraction(int32_t p_iHour, int32_t p_iMinute, int32_t p_iSecond)
{
    const double fMinutes = static_cast<double>(p_iHour) * 60.0 + p_iMinute + p_iSecond;
    return static_cast<float>(fMinutes * 60.0 / kfDaySeconds);
}

void CLevelEditorInst::SetTime(int32_t p_iHour, int32_t p_iMinute, int32_t p_iSecond)
{
    if (m_pxTime == nullptr) {
        Absent("time manager");
        return;
    }
    // The manager takes its own virtual units: a day fraction of 0.5 with a day length of 600 sets
    // 300.
    m_pxTime->SetVirtualTime(DayFraction(p_iHour, p_iMinute, p_iSecond) * m_pxTime->GetVirtualDayLength());
}

void CLevelEditorInst::Log(int32_t p_iLevel, const YStr& p_krModule, const YStr& p_krText)
{
    const YStr sChannel = YStr("Zem.Client.ZSL.Leveleditor.") + p_krModule;
    // The script's text is passed as an argument and not as the format, so a percent sign in it is
    // printed as it stands.
    ZEM::LogPrint(sChannel.c_str(), p_iLevel, "%s", p_krText.c_str());
}

// Logged as information and not as a warning, since the editor carries on without the part.
void CLevelEditorInst::Absent(const char* p_pkWhat)
{
    ZEM::LogPrint(kpkEditorChannel, kiLogInfo, "absent: %s", p_pkWhat);
}
