/*
 * Plays one sequence file by itself, taking over the screen, cursor, time sync and selection and
 * handing them back at the end. Start saves settings and fades out, the fade calls Load, and Load
 * reads the file and plays it. OnSequenceStart does the second half of the saving, and Stop leads
 * to EndRun, which undoes the steps taken. All of them share one program-wide state, whose flags
 * record how far the run has come. Calls about a sequence other than the one being run are
 * ignored.
 */
#include "clnSeq/clnAutoSeqPlayer.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqFilters.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "zem/zemTimeMgrBase.h"

#include <cstring>
#include <string>

namespace {

// The program-wide state of the one automatic run.
struct AutoSeqState
{
    // Not owned; SetHost just stores the pointer.
    cln::IAutoSeqHost* m_pxHost = nullptr;
    cln::SeqStartRequest m_xRequest;
    std::unique_ptr<CSequence> m_pxSequence;
    bool m_bRunning = false;
    // Set by Start and cleared by the first Load, so each request is loaded once, whether the fade
    // or Skip gets there first.
    bool m_bLoadPending = false;
    YStr m_sPath;
    bool m_bSyncWasOn = false;
    // False when the host could not tell the UI state; visibility and colour are then not written
    // back.
    bool m_bHaveUI = false;
    bool m_bUIVisible = true;
    uint32_t m_iUIColour = 0;
    // Steps of the run taken so far, undone at its end.
    bool m_bCursorHidden = false;
    bool m_bDesktopHidden = false;
    // Set once OnSequenceStart has saved occlusion and selection; EndRun puts those two back only
    // then.
    bool m_bStarted = false;
    bool m_bOcclusionWasOn = false;
    std::vector<CClntHndl> m_vxSelection;
};

// A local static is created on first use, so it does not depend on the order in which other
// globals are set up.
AutoSeqState& State()
{
    static AutoSeqState s_xState;
    return s_xState;
}

double AutoSeqNow()
{
    const ZEM::CTimeMgrBase* pkTime = cln::SeqTimeMgr();
    return pkTime != nullptr ? pkTime->GetTime() : 0.0;
}

// Null without screen filters or without a fade; callers then go on without fading.
CFXSeqFilterFade* AutoSeqFade()
{
    cln::ISeqScreenFilters* pxFilters = cln::SeqScreenFilters();
    return pxFilters != nullptr ? pxFilters->GetFade() : nullptr;
}

// Created with the default when missing.
float AutoSeqSetting(cln::IAutoSeqHost& p_rxHost, const char* p_pkKey)
{
    YConfig* pxConfig = p_rxHost.GetConfig();
    return pxConfig != nullptr ? pxConfig->GetSetF(p_pkKey, cln::CAutoSeqPlayer::kfDefaultFade)
                               : cln::CAutoSeqPlayer::kfDefaultFade;
}

// The name below the folder of the data root; false when it leaves it.
bool AutoSeqFile(const char* p_pkFolder, const YStr& p_krName, YStr& po_rsPath)
{
    const std::string sFolder = std::string(cln::ISeqHost::Get().GetDataRoot().c_str()) + p_pkFolder;
    return YConfinePath(sFolder.c_str(), p_krName.c_str(), po_rsPath);
}

// Reads the file word and the sequence record; false when neither place
// opens.
bool AutoSeqRead(const YStr& p_krName, CSequence& p_rxSequence, YStr& po_rsTried)
{
    YArc xArc;
    bool bOpen = false;
    // The sequence folder is tried first, so a file there wins over one of the same name directly
    // under /Data/.
    for (const char* pkFolder : {"/Data/Base/Sequences/", "/Data/"}) {
        YStr sPath;
        if (AutoSeqFile(pkFolder, p_krName, sPath)) {
            // Overwritten by each attempt, so the message in Load names the last place tried.
            po_rsTried = sPath;
            bOpen = xArc.OpenRead(sPath.c_str());
        } else {
            // A name that leads out of the folder is not opened; this text only serves the
            // message.
            po_rsTried = YStr((std::string(pkFolder) + p_krName.c_str()).c_str());
        }
        if (bOpen) {
            break;
        }
    }
    if (!bOpen) {
        return false;
    }
    // Read to move past it, as the sequence record begins right behind it.
    uint32_t iFileWord = 0;
    ::DoYArc(xArc, iFileWord);
    p_rxSequence.DoYArc(xArc);
    return true;
}

}  // namespace

namespace cln {

void CAutoSeqPlayer::SetHost(IAutoSeqHost* p_pxHost)
{
    State().m_pxHost = p_pxHost;
}

bool CAutoSeqPlayer::IsRunning()
{
    return State().m_bRunning;
}

// Null until Load has read the file, and again once the run has ended or been abandoned.
CSequence* CAutoSeqPlayer::GetSequence()
{
    return State().m_pxSequence.get();
}

const SeqStartRequest& CAutoSeqPlayer::GetRequest()
{
    return State().m_xRequest;
}

// Keeps the path of the last sequence loaded, also after its run has ended.
const YStr& CAutoSeqPlayer::GetPath()
{
    return State().m_sPath;
}

// Cuts a path down to the part below the data folder. "D:\x\Data\Base\Sequences\a\b.seq" gives
// "a/b.seq", and "D:\x\Data\c\b.seq" gives "c/b.seq". The longer folder is searched first, or the
// first example would give "Base/Sequences/a/b.seq". Without either folder only the slashes
// change.
YStr CAutoSeqPlayer::SequencePath(const YStr& p_krFile)
{
    std::string sPath(p_krFile.c_str());
    for (char& rcChar : sPath) {
        rcChar = rcChar == '\\' ? '/' : rcChar;
    }
    for (const char* pkFolder : {"/Data/Base/Sequences/", "/Data/"}) {
        const size_t iAt = sPath.find(pkFolder);
        if (iAt != std::string::npos) {
            return YStr(sPath.substr(iAt + std::strlen(pkFolder)).c_str());
        }
    }
    return YStr(sPath.c_str());
}

// Saves what the run will disturb and begins the fade; the file is not opened until Load. Without
// a host nothing happens apart from a log entry.
void CAutoSeqPlayer::Start(const SeqStartRequest& p_krRequest)
{
    AutoSeqState& rxState = State();
    if (rxState.m_pxHost == nullptr) {
        static bool s_bLogged = false;
        SeqLogAbsent(s_bLogged, "the automatic player's application services", kpkAutoSeqChannel);
        return;
    }
    // A second request would overwrite what the first saved.
    if (rxState.m_bRunning) {
        Skip();
    }
    IAutoSeqHost& rxHost = *rxState.m_pxHost;
    rxState.m_xRequest = p_krRequest;
    // Must be read before the next line switches it off; EndRun and Abandon restore this value.
    rxState.m_bSyncWasOn = rxHost.GetTimeSyncEnabled();
    rxHost.SetTimeSyncEnabled(false);
    rxState.m_bHaveUI = rxHost.GetUIState(rxState.m_bUIVisible, rxState.m_iUIColour);
    if (!rxState.m_bHaveUI) {
        static bool s_bLogged = false;
        SeqLogAbsent(s_bLogged, "the UI manager's visible flag and colour", kpkAutoSeqChannel);
    }
    rxState.m_bRunning = true;
    rxHost.SetSequenceRunning(true);
    // Set before the fade begins, as Load returns at once without it.
    rxState.m_bLoadPending = true;
    rxHost.CreateBlockingWindow();
    rxHost.ShowCursor(false);
    rxState.m_bCursorHidden = true;
    if (CFXSeqFilterFade* pxFade = AutoSeqFade()) {
        pxFade->FadeOut(AutoSeqSetting(rxHost, kpkFadeOutKey), AutoSeqNow(), &CAutoSeqPlayer::Load, false);
    } else {
        // Nothing would ever call the load.
        Load();
    }
}

// Reached as the callback of the fade, directly from Start when there is no fade, or early from
// Skip.
void CAutoSeqPlayer::Load()
{
    AutoSeqState& rxState = State();
    if (!rxState.m_bLoadPending || rxState.m_pxHost == nullptr) {
        return;
    }
    // Cleared before any work, so a fade that finishes after Skip has loaded does nothing more.
    rxState.m_bLoadPending = false;
    // The sequence begins at normal speed, whatever rate was set before.
    if (ZEM::CTimeMgrBase* pxTime = SeqTimeMgr()) {
        (void)pxTime->SetRate(1.0);
    }
    auto pxSequence = std::make_unique<CSequence>(AutoSeqNow());
    YStr sTried;
    if (!AutoSeqRead(rxState.m_xRequest.m_sFile, *pxSequence, sTried)) {
        YLogHook::Log(kpkAutoSeqChannel, kiLogError, "sequence file '%s' can't be open to read", sTried.c_str());
        pxSequence.reset();
        // Even a failed load has to end the run, or the cursor would stay hidden and the blocking
        // window open.
        EndRun(nullptr);
        return;
    }
    IAutoSeqHost& rxHost = *rxState.m_pxHost;
    rxHost.SetUIVisible(false);
    rxState.m_sPath = SequencePath(rxState.m_xRequest.m_sFile);
    if (rxState.m_bHaveUI) {
        rxHost.SetUIColour(rxState.m_iUIColour);
    }
    rxHost.HideDesktopWindows();
    rxState.m_bDesktopHidden = true;
    // Stored before Play, because OnSequenceStart and Stop recognise the run's sequence by this
    // pointer.
    rxState.m_pxSequence = std::move(pxSequence);
    // Play may end the run at once (an empty range): touch nothing after.
    CSequence* pxPlaying = rxState.m_pxSequence.get();
    pxPlaying->Play();
    // Only the addresses are compared, which is valid even if Play led to the sequence being
    // destroyed.
    if (State().m_pxSequence.get() == pxPlaying) {
        pxPlaying->Refresh();
    }
}

// Saves and switches off occlusion and selection, then announces the start.
void CAutoSeqPlayer::OnSequenceStart(CSequence& p_rxSequence)
{
    AutoSeqState& rxState = State();
    if (rxState.m_pxSequence.get() != &p_rxSequence || rxState.m_pxHost == nullptr) {
        return;
    }
    IAutoSeqHost& rxHost = *rxState.m_pxHost;
    rxHost.SetDesktopCapture(true);
    // A sequence without sound still names a track, so the music manager receives kpkSilence
    // instead of an empty name.
    const YStr sSound = p_rxSequence.GetSoundFile().IsEmpty() ? YStr(kpkSilence) : p_rxSequence.GetSoundFile();
    rxHost.CallMusicMgr("OnSequenceStart", &sSound);
    rxHost.TickWindows();
    rxState.m_bOcclusionWasOn = rxHost.GetOcclusion();
    rxHost.SetOcclusion(false);
    rxState.m_vxSelection = rxHost.GetSelection();
    rxHost.SetSelection({});
    // Set after occlusion and selection are saved, since EndRun takes it as proof that both hold
    // valid values.
    rxState.m_bStarted = true;
    YLogHook::Log(kpkAutoSeqChannel, kiLogInfo, "automatic sequence started: %s", rxState.m_sPath.c_str());
    rxHost.RaiseSequenceStart(rxState.m_sPath);
    if (ISeqScreenFilters* pxFilters = SeqScreenFilters()) {
        pxFilters->ResetWideScreen();
    }
}

void CAutoSeqPlayer::Stop(CSequence& p_rxSequence)
{
    if (State().m_pxSequence.get() == &p_rxSequence) {
        EndRun(&p_rxSequence);
    }
}

// A run skipped during the fade is loaded and played first, so its sequence is stopped like one
// already playing. If that load fails, EndRun has already finished the run and there is no
// sequence left to stop.
void CAutoSeqPlayer::Skip()
{
    AutoSeqState& rxState = State();
    if (rxState.m_bLoadPending) {
        Load();
    }
    if (CSequence* pxSequence = rxState.m_pxSequence.get()) {
        pxSequence->Stop();
    }
}

// Drops the run without its usual ending: the cursor and time sync are given back, but actors are
// not moved and no end is announced.
void CAutoSeqPlayer::Abandon()
{
    AutoSeqState& rxState = State();
    if (rxState.m_bRunning && rxState.m_pxHost != nullptr) {
        if (rxState.m_bCursorHidden) {
            rxState.m_pxHost->ShowCursor(true);
        }
        rxState.m_pxHost->SetTimeSyncEnabled(rxState.m_bSyncWasOn);
    }
    rxState.m_pxSequence.reset();
    rxState.m_bRunning = false;
    rxState.m_bLoadPending = false;
    rxState.m_bCursorHidden = false;
    rxState.m_bDesktopHidden = false;
    rxState.m_bStarted = false;
    rxState.m_vxSelection.clear();
}

// Shows the UI as it was when Start saved it. EndRun does not do this, so the UI stays hidden
// until this is called.
void CAutoSeqPlayer::FadeIn()
{
    AutoSeqState& rxState = State();
    if (rxState.m_pxHost == nullptr) {
        return;
    }
    if (CFXSeqFilterFade* pxFade = AutoSeqFade()) {
        pxFade->FadeIn(AutoSeqSetting(*rxState.m_pxHost, kpkFadeInKey), AutoSeqNow(), nullptr, false);
    }
    if (rxState.m_bHaveUI) {
        rxState.m_pxHost->SetUIVisible(rxState.m_bUIVisible);
    }
}

// Undoes the run and announces its end. The host must be set. A null sequence means that the file
// could not be read, so there are no actors or camera to put back.
void CAutoSeqPlayer::EndRun(CSequence* p_pxSequence)
{
    AutoSeqState& rxState = State();
    IAutoSeqHost& rxHost = *rxState.m_pxHost;
    rxHost.SetDesktopCapture(false);
    rxHost.CallMusicMgr("OnSequenceEnd", nullptr);
    if (rxState.m_bStarted) {
        rxHost.SetOcclusion(rxState.m_bOcclusionWasOn);
    }
    rxHost.SetTimeSyncEnabled(rxState.m_bSyncWasOn);
    ISeqActorObj& rxObjs = SeqActorObj();
    for (int32_t i = 0; p_pxSequence != nullptr && i < p_pxSequence->NumActors(); ++i) {
        CActor& rxActor = *p_pxSequence->GetActor(i);
        const CClntHndl xObj = rxActor.GetObjHandle();
        if (!rxObjs.Exists(xObj)) {
            continue;
        }
        // Starts from the current place so that scale and owner stay as they are; only position
        // and rotation can be swapped for the saved ones.
        SeqObjPlace xPlace = rxObjs.GetPlace(xObj);
        if (rxState.m_xRequest.m_bRestoreActors) {
            xPlace.m_vPos = rxActor.GetSavedPlace().m_vPos;
            xPlace.m_xRot = rxActor.GetSavedPlace().m_xRot;
        }
        // The saved place is made equal to the final one, so a later return to it leaves the actor
        // where the run put it.
        rxActor.SetSavedPlace(xPlace.m_vPos, xPlace.m_xRot);
        rxHost.SendActorPlace(rxObjs.GetGuid(xObj), xPlace.m_vPos, xPlace.m_xRot);
        rxObjs.SetPlace(xObj, xPlace);
    }
    YStr sCamera;
    // Either the saved camera is set here and the end event carries an empty text, or the event
    // passes on the request's camera data. A failed load takes the second way.
    if (rxState.m_xRequest.m_bRestoreCamera && p_pxSequence != nullptr) {
        rxHost.SetViewCamera(p_pxSequence->GetCameraTrack().GetSavedCamera());
    } else {
        sCamera = rxState.m_xRequest.m_sCameraData;
    }
    if (rxState.m_bCursorHidden) {
        rxHost.ShowCursor(true);
    }
    if (rxState.m_bDesktopHidden) {
        rxHost.RestoreDesktopWindows();
    }
    if (rxState.m_bStarted) {
        rxHost.SetSelection(rxState.m_vxSelection);
    }
    // After a failed load m_sPath still belongs to an earlier run, so the path is worked out from
    // the request.
    const YStr sPath = p_pxSequence != nullptr ? rxState.m_sPath : SequencePath(rxState.m_xRequest.m_sFile);
    rxHost.RaiseSequenceEnd(sPath, sCamera, rxState.m_xRequest.m_bQuitAfter);
    // The sequence may be the caller of this: it is not touched again.
    std::unique_ptr<CSequence> pxEnded = std::move(rxState.m_pxSequence);
    // The state has already let go of the sequence, so GetSequence answers null while it is being
    // destroyed.
    pxEnded.reset();
    rxHost.DestroyBlockingWindow();
    if (CFXSeqFilterFade* pxFade = AutoSeqFade()) {
        pxFade->Reset();
        pxFade->SetValue(255, false);
    }
    if (ISeqScreenFilters* pxFilters = SeqScreenFilters()) {
        pxFilters->ResetWideScreen();
    }
    rxHost.SetSequenceRunning(false);
    // Cleared this late, IsRunning still answers true to anyone handling RaiseSequenceEnd.
    rxState.m_bRunning = false;
    rxState.m_bLoadPending = false;
    rxState.m_bCursorHidden = false;
    rxState.m_bDesktopHidden = false;
    rxState.m_bStarted = false;
    rxState.m_vxSelection.clear();
}

}  // namespace cln
