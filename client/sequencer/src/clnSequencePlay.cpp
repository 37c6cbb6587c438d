/*
 * Runs a sequence's playback between mark in and mark out and brings actors, cameras and global
 * items to the current time. Time isn't counted here: Play resumes the time manager, and Update
 * reads the resulting time, steps the content and turns to EndOfRange at the mark out. EndOfRange
 * then ends a capture, stops, or jumps back to the mark in. Stop can end with the sequence
 * deleted, so no member may be used after it. The last methods hide objects in the sequence's
 * region and show them again.
 */
#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnModeView.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnAutoSeqPlayer.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSeqSoundTrack.h"
#include "clnSeq/clnSequence.h"
#include "veskLogic/veskGameTimeSync.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemRegionBase.h"
#include "zem/zemTimeMgrBase.h"

#include <algorithm>
#include <cstring>

namespace {

void SeqRefreshButtons(cln::ISeqEditor* p_pxEditor)
{
    if (p_pxEditor != nullptr) {
        p_pxEditor->RefreshButtons();
    }
}

// Types hidden wherever they stand in the region.
constexpr const char* kapkSeqHiddenTypes[] = {"CFXE", "QMRK", "VHCL", "ANML", "ITEM", "SHIP", "CHTR", "EFCT"};

bool SeqEndsWith(const YStr& p_krText, const char* p_pkTail)
{
    // The length test comes first so that the offset can't go below zero. "meat_food" has 9
    // characters and the tail "_food" has 5, so the comparison starts at offset 4 and matches.
    const size_t iLength = std::strlen(p_krText.c_str());
    const size_t iTail = std::strlen(p_pkTail);
    return iLength >= iTail && std::strcmp(p_krText.c_str() + iLength - iTail, p_pkTail) == 0;
}

// Whether an object inside the region is hidden, by type, class and name.
bool SeqHidesInRegion(cln::ISeqActorObj& p_rxObjs, CClntHndl p_xObj)
{
    const uint32_t dwType = p_rxObjs.GetType(p_xObj);
    for (const char* pkType : kapkSeqHiddenTypes) {
        if (dwType == cln::SeqCodeOf(pkType)) {
            return true;
        }
    }
    const YStr sClass = p_rxObjs.GetClassName(p_xObj);
    if (dwType == cln::SeqCodeOf("BLDG")) {
        const int32_t iPart = p_rxObjs.GetWallPart(sClass);
        // Wall parts 0 and 1 stay visible, and so does a negative answer; a building of part 2 or
        // higher is hidden.
        if (iPart >= 0 && iPart != 0 && iPart != 1) {
            return true;
        }
    }
    return SeqEndsWith(sClass, "_food") || sClass == YStr("CharacterCorpse") ||
           p_rxObjs.GetName(p_xObj) == YStr("scorpion_12");
}

// Whether an object attached to an actor's object is hidden.
bool SeqHidesAttached(cln::ISeqActorObj& p_rxObjs, CClntHndl p_xObj)
{
    const uint32_t dwType = p_rxObjs.GetType(p_xObj);
    if (dwType == cln::SeqCodeOf("EFCT") || dwType == cln::SeqCodeOf("CFXE")) {
        return true;
    }
    const YStr sClass = p_rxObjs.GetClassName(p_xObj);
    return sClass == YStr("fx_unique_pickup") || sClass == YStr("Sleepping_Animal_Fx");
}

}  // namespace

// Starts at the mark in, or continues after Pause: Pause leaves the playing flag set, so the start
// block is skipped and time goes on from where it stood.
void CSequence::Play()
{
    ZEM::CTimeMgrBase* pxTime = cln::SeqTimeMgr();
    const bool bSound = IsSoundAllowed() && m_pxSoundTrack != nullptr;
    if (!IsPlaying()) {
        cln::CAutoSeqPlayer::OnSequenceStart(*this);
        m_dwState |= kdwStatePlaying;
        // SetTime moves the time manager, so the virtual time is read before the jump and put back
        // after it; starting a sequence leaves it where it was.
        const double fDayTime = pxTime != nullptr ? pxTime->GetVirtualTime() : 0.0;
        SetTime(m_fMarkIn, false);
        if (pxTime != nullptr) {
            pxTime->SetVirtualTime(fDayTime);
        }
        SaveCamera();
        if (bSound && m_pxSoundTrack->IsOpen()) {
            m_pxSoundTrack->SetPosition(GetTime());
        }
    }
    cln::ISeqHost::Get().SetMarkerShapes(false);
    m_dwState &= ~kdwStatePaused;
    if (bSound) {
        m_pxSoundTrack->Play();
    }
    if (pxTime != nullptr) {
        pxTime->Resume();
    }
    SeqRefreshButtons(m_pxEditor);
}

void CSequence::DeleteSelf()
{
    if (IsPlaying()) {
        Stop();
    }
    delete this;
}

void CSequence::Pause()
{
    m_dwState |= kdwStatePaused;
    if (ZEM::CTimeMgrBase* pxTime = cln::SeqTimeMgr()) {
        pxTime->Pause();
    }
    if (IsSoundAllowed() && m_pxSoundTrack != nullptr) {
        m_pxSoundTrack->Pause();
    }
    SeqRefreshButtons(m_pxEditor);
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        krpxActor->OnPause(*this);
    }
}

void CSequence::Stop()
{
    // The flags are cleared first because Refresh below runs Update at the mark out. With the
    // playing flag still set, Update would find the range ended and reach Stop again through
    // EndOfRange.
    m_dwState &= ~(kdwStatePlaying | kdwStatePaused);
    SetTime(m_fMarkOut, false);
    // Paths and camera markers run on game time, not sequence time: with a start time of 100 and a
    // mark out of 8 they are placed for 108.
    const double fGameTime = m_fStartTime + GetTime();
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        rxObjs.FollowPath(krpxActor->GetObjHandle(), fGameTime);
    }
    MoveCameraMarkers(fGameTime);
    Refresh();
    cln::ISeqHost::Get().SetMarkerShapes(true);
    if (ZEM::CTimeMgrBase* pxTime = cln::SeqTimeMgr()) {
        pxTime->Pause();
    }
    m_iActiveCamera = -1;
    ShowCameraMarkers(true);
    if (IsSoundAllowed() && m_pxSoundTrack != nullptr) {
        m_pxSoundTrack->Stop();
    }
    m_xGlobalItems.OnStop();
    m_xCameraTrack.OnStop();
    SeqRefreshButtons(m_pxEditor);
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        krpxActor->OnStop(*this);
    }
    // Last: the automatic player deletes the sequence it owns.
    cln::CAutoSeqPlayer::Stop(*this);
}

bool CSequence::Update()
{
    m_xGlobalItems.Step(static_cast<float>(GetTime()));
    StepActors();
    for (const std::unique_ptr<CSeqCamera>& krpxCamera : m_vpxCameras) {
        krpxCamera->SyncCameraInfo();
    }
    if (m_pxEditor == nullptr || !m_pxEditor->IsCameraMode()) {
        UpdateCameraTrack(GetTime());
    }
    if (!IsPlaying()) {
        return false;
    }
    // Stop, reached through EndOfRange, can delete the sequence, so only a constant is returned
    // afterwards.
    if (GetTime() >= m_fMarkOut) {
        EndOfRange();
    }
    return true;
}

void CSequence::MoveCameraMarkers(double p_fGameTime)
{
    for (int32_t i = 0; i < m_xCameraTrack.NumItems(); ++i) {
        const CSeqCamera* pkCamera = GetCamera(m_xCameraTrack.GetItem(i)->GetCameraGuid());
        if (CCameraInfo* pxInfo = pkCamera != nullptr ? pkCamera->GetCameraInfo() : nullptr) {
            pxInfo->Animate(p_fGameTime);
        }
    }
}

void CSequence::StepActors()
{
    const double fTime = GetTime();
    // Two passes, so that a step doesn't meet another actor that still waits for its reset.
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        krpxActor->ResetToStart(fTime);
    }
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        krpxActor->Step(fTime);
    }
}

void CSequence::EndOfRange()
{
    if ((m_dwState & kdwStateCapturing) != 0) {
        CaptureStop();
        return;
    }
    if (!GetRepeat()) {
        Stop();
        return;
    }
    // Jumps back for the next round. With a start time of 100 and a mark in of 2 the manager is
    // set to 102, so GetTime gives 2 again, and the sound moves to the same point.
    m_xGlobalItems.SetStepFlag(false);
    m_fTimeOffset = m_fMarkIn;
    if (ZEM::CTimeMgrBase* pxTime = cln::SeqTimeMgr()) {
        pxTime->SetTime(m_fStartTime + m_fMarkIn);
    }
    if (Vesk::CGameTimeSync* pxSync = cln::ISeqHost::Get().GetTimeSync()) {
        pxSync->Update();
    }
    if (IsSoundAllowed() && m_pxSoundTrack != nullptr) {
        m_pxSoundTrack->SetPosition(m_fMarkIn);
    }
}

// Update alone is enough for a sequence that isn't dirty. A dirty one is first run at -1 and then
// again at its old time; the change of time also makes UpdateCameraTrack look up the camera anew
// instead of returning early.
void CSequence::Refresh()
{
    if (IsDirty()) {
        ClearDirty();
        const double fTime = GetTime();
        SetTime(-1.0, false);
        (void)Update();
        SetTime(fTime, true);
    }
    (void)Update();
}

void CSequence::CaptureStart(const YStr& p_krPath)
{
    m_dwState |= kdwStateCapturing;
    SetTime(m_fMarkIn, false);
    SetRepeat(false);
    Play();
    // Playback is already running here, so a capture that doesn't start leaves only the warning;
    // the sequence plays on and still ends through CaptureStop.
    if (!cln::ISeqHost::Get().StartCapture(p_krPath, 2)) {
        YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "frame capture to '%s' did not start", p_krPath.c_str());
    }
}

void CSequence::CaptureStop()
{
    cln::ISeqHost::Get().StopCapture();
    m_dwState &= ~kdwStateCapturing;
    Stop();
}

void CSequence::UpdateCameraTrack(double p_fTime)
{
    // An unchanged time keeps the camera that was found last.
    if (p_fTime == m_fLastCameraTime) {
        return;
    }
    m_fLastCameraTime = p_fTime;
    // -1 means no camera. It stays when no item is active, when the item holds an empty GUID, or
    // when no camera of the sequence has that GUID.
    m_iActiveCamera = -1;
    const CSeqGlobalItem* pkItem = m_xCameraTrack.FindActive(p_fTime);
    if (pkItem == nullptr) {
        return;
    }
    const CGuid xCamera = pkItem->GetCameraGuid();
    if (xCamera == CGuid()) {
        return;
    }
    for (int32_t i = 0; i < NumCameras(); ++i) {
        if (m_vpxCameras[static_cast<size_t>(i)]->GetGuid() == xCamera) {
            m_iActiveCamera = i;
            return;
        }
    }
}

void CSequence::SaveCamera()
{
    (void)cln::ISeqHost::Get().GetViewCamera(m_xCameraTrack.GetSavedCamera());
    ShowCameraMarkers(false);
}

void CSequence::ShowCameraMarkers(bool p_bShow)
{
    for (const std::unique_ptr<CSeqCamera>& krpxCamera : m_vpxCameras) {
        if (CCameraInfo* pxInfo = krpxCamera->GetCameraInfo()) {
            pxInfo->SetVisible(p_bShow);
        }
    }
}

void CSequence::ShowHiddenObjects()
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    for (const CClntHndl xObj : m_vxHiddenObjs) {
        if (rxObjs.Exists(xObj)) {
            rxObjs.SetVisible(xObj, 255);
        }
    }
    m_vxHiddenObjs.clear();
}

void CSequence::HideObj(CClntHndl p_xObj)
{
    cln::SeqActorObj().SetVisible(p_xObj, 0);
    AddHiddenObj(p_xObj);
}

// Rebuilds the hidden set from nothing: objects hidden earlier are shown first, so a new call also
// undoes what no longer applies. In the level editor the option decides; in other modes it isn't
// asked.
void CSequence::HideRegionObjects()
{
    ShowHiddenObjects();
    const cln::ISeqMode* pkMode = cln::ISeqHost::Get().GetMode();
    const bool bEditor = pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindLevelEditor;
    if (bEditor && !GetHideSeqRegObjs()) {
        return;
    }
    cln::ISeqRegions* pxRegions = cln::SeqRegions();
    const ZEM::CRegionBase* pkRegion = pxRegions != nullptr ? pxRegions->FindRegion(m_xRegionGuid) : nullptr;
    if (pkRegion == nullptr) {
        return;
    }
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    std::vector<CClntHndl> vxActorObjs;
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        vxActorObjs.push_back(krpxActor->GetObjHandle());
    }
    for (const CClntHndl xObj : rxObjs.QueryObjs(YStr(), YStr(), -2)) {
        if (std::find(vxActorObjs.begin(), vxActorObjs.end(), xObj) != vxActorObjs.end()) {
            continue;
        }
        if (pkRegion->IsInside(rxObjs.GetPlace(xObj).m_vPos) && SeqHidesInRegion(rxObjs, xObj)) {
            HideObj(xObj);
        }
    }
    // The actors' own objects were exempt above. Their attachments follow a separate rule without
    // a region test, so they are hidden wherever the actor stands.
    for (const CClntHndl xActorObj : vxActorObjs) {
        for (const cln::SeqObjChild& krChild : rxObjs.GetChildren(xActorObj)) {
            if (SeqHidesAttached(rxObjs, krChild.m_xHandle)) {
                HideObj(krChild.m_xHandle);
            }
        }
    }
}
