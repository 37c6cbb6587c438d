/*
 * Keeps a sequence's length, marks and clock, and applies changes that reach the whole sequence,
 * such as moving it in space. Sequence time isn't a running value of its own: GetTime subtracts
 * the start time from the time manager's, and SetTime sets the manager and then lets the game time
 * sync follow. Numeric inputs are tested before they are stored.
 */
#include "clnObjects/clnModeView.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "veskLogic/veskGameTimeSync.h"
#include "zem/zemTimeMgrBase.h"

#include <cmath>

void CSequence::SetLength(double p_fLength)
{
    if (!cln::SeqLengthOk(p_fLength, "sequence length")) {
        return;
    }
    // Marks beyond the new end are pulled back to it: cutting a length of 10 to 6 with marks at 2
    // and 9 gives 2 and 6, and a current time of 8 moves to 6.
    m_fLength = p_fLength;
    m_fMarkIn = m_fMarkIn > p_fLength ? p_fLength : m_fMarkIn;
    m_fMarkOut = m_fMarkOut > p_fLength ? p_fLength : m_fMarkOut;
    m_xCameraTrack.Retile();
    if (GetTime() > p_fLength) {
        SetTime(p_fLength, false);
    }
}

void CSequence::SetMarkIn(double p_fTime)
{
    if (cln::SeqFiniteOk(p_fTime, "mark in")) {
        m_fMarkIn = p_fTime > m_fLength ? m_fLength : p_fTime;
    }
}

void CSequence::SetMarkOut(double p_fTime)
{
    if (cln::SeqFiniteOk(p_fTime, "mark out")) {
        m_fMarkOut = p_fTime > m_fLength ? m_fLength : p_fTime;
    }
}

double CSequence::GetTime() const
{
    const ZEM::CTimeMgrBase* pkTime = cln::SeqTimeMgr();
    return pkTime != nullptr ? pkTime->GetTime() - m_fStartTime : 0.0;
}

void CSequence::SetTime(double p_fTime, bool p_bStep)
{
    // Only finiteness is tested. Values outside the marks pass, and Refresh relies on that when it
    // goes to -1.
    if (!cln::SeqFiniteOk(p_fTime, "sequence time")) {
        return;
    }
    m_xGlobalItems.SetStepFlag(p_bStep);
    m_fTimeOffset = p_fTime;
    if (ZEM::CTimeMgrBase* pxTime = cln::SeqTimeMgr()) {
        pxTime->SetTime(m_fStartTime + p_fTime);
    }
    if (Vesk::CGameTimeSync* pxSync = cln::ISeqHost::Get().GetTimeSync()) {
        pxSync->Update();
    }
}

void CSequence::MarkDirty()
{
    // A sequence that plays isn't marked, as Update steps its content anyway.
    if (!IsPlaying()) {
        m_dwState |= kdwStateDirty;
    }
}

void CSequence::TranslatePos(const Vec3& p_krvBy)
{
    // The three parts are tested before anything moves, so a bad one can't leave the sequence
    // partly shifted.
    if (!cln::SeqFiniteOk(p_krvBy.x, "translation x") || !cln::SeqFiniteOk(p_krvBy.y, "translation y") ||
        !cln::SeqFiniteOk(p_krvBy.z, "translation z")) {
        return;
    }
    if (p_krvBy.x == 0.0f && p_krvBy.y == 0.0f && p_krvBy.z == 0.0f) {
        return;
    }
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        krpxActor->Translate(p_krvBy);
    }
    for (const std::unique_ptr<CSeqCamera>& krpxCamera : m_vpxCameras) {
        krpxCamera->Translate(p_krvBy);
    }
    m_vWorldPos.x += p_krvBy.x;
    m_vWorldPos.y += p_krvBy.y;
    m_vWorldPos.z += p_krvBy.z;
    MarkDirty();
}

void CSequence::SetRepeat(bool p_bOn)
{
    SetBit(m_dwState, kdwStateRepeat, p_bOn);
    if (m_pxEditor != nullptr) {
        m_pxEditor->RefreshButtons();
    }
}

void CSequence::SetHideSeqRegObjs(bool p_bOn)
{
    SetBit(m_dwOptions, kdwOptHideSeqRegObjs, p_bOn);
    HideRegionObjects();
}

int32_t CSequence::GetLipSyncSoundMode() const
{
    const cln::ISeqMode* pkMode = cln::ISeqHost::Get().GetMode();
    const bool bGame = pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindGame;
    return m_iLipSyncSoundMode == 2 && bGame ? 1 : m_iLipSyncSoundMode;
}
