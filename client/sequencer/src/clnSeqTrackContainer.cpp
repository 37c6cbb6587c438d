/*
 * Keeps a group of tracks, hands them the shared track control and the sequence, and paints the
 * cut ranges and the time line over them. Tracks and control are held as window handles and looked
 * up at each use, so a destroyed window reads as null. The sequence is a plain pointer guarded by
 * its life record.
 */
#include "clnSeq/clnItemCut.h"
#include "clnSeq/clnSeqGlobalTrack.h"
#include "clnSeq/clnSeqTrackView.h"
#include "clnSeq/clnSeqTracks.h"
#include "clnSeq/clnSequence.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts the fraction off: 2.5 pixels for 3 frames gives 7. A result that is not finite gives 0, and
// the clamp keeps the cast defined.
int32_t TrackContainerPixel(double p_fPixels, int32_t p_iFrames)
{
    const double fValue = std::trunc(p_fPixels * p_iFrames);
    return std::isfinite(fValue) ? static_cast<int32_t>(std::clamp(fValue, -2147483648.0, 2147483647.0)) : 0;
}

}  // namespace

CTrackContainer::~CTrackContainer() = default;

void CTrackContainer::SetTrackCtrl(Weve::CTrackCtrl* p_pxCtrl)
{
    m_iTrackCtrl = p_pxCtrl != nullptr ? p_pxCtrl->GetHandle() : 0;
    for (int32_t i = 0; i < NumTracks(); ++i) {
        if (IBaseTrack* pxTrack = GetTrack(i); pxTrack != nullptr) {
            pxTrack->SetTrackCtrl(p_pxCtrl);
        }
    }
}

Weve::CTrackCtrl* CTrackContainer::GetTrackCtrl() const
{
    return dynamic_cast<Weve::CTrackCtrl*>(Weve::CWindowMgr::Get().GetWindow(m_iTrackCtrl));
}

void CTrackContainer::AddTrack(IBaseTrack* p_pxTrack)
{
    // A track already in the list is ignored, or it would be set up twice.
    if (p_pxTrack == nullptr ||
        std::find(m_aiTracks.begin(), m_aiTracks.end(), p_pxTrack->GetHandle()) != m_aiTracks.end()) {
        return;
    }
    m_aiTracks.push_back(p_pxTrack->GetHandle());
    // Just the control is passed on here; the track gets its sequence with the next SetSequence.
    p_pxTrack->SetTrackCtrl(GetTrackCtrl());
}

IBaseTrack* CTrackContainer::GetTrack(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumTracks()) {
        return nullptr;
    }
    return dynamic_cast<IBaseTrack*>(Weve::CWindowMgr::Get().GetWindow(m_aiTracks[static_cast<size_t>(p_iIndex)]));
}

void CTrackContainer::SetSequence(CSequence* p_pxSequence)
{
    m_pxSequence = p_pxSequence;
    // Kept beside the pointer so that GetSequence can tell that the sequence is gone without
    // touching it.
    m_xSequenceLife = p_pxSequence != nullptr ? p_pxSequence->GetLife().Get() : nullptr;
    for (int32_t i = 0; i < NumTracks(); ++i) {
        if (IBaseTrack* pxTrack = GetTrack(i); pxTrack != nullptr) {
            pxTrack->SetSequence(p_pxSequence);
        }
    }
    InvalidateWindow();
}

CSequence* CTrackContainer::GetSequence() const
{
    return m_xSequenceLife != nullptr && m_xSequenceLife->m_bAlive ? m_pxSequence : nullptr;
}

// The current time as a red line and every Cut item's range shaded, over
// the whole height.
void CTrackContainer::PaintOverlay(Weve::CPaintContext& p_rxContext)
{
    const auto* pkView = dynamic_cast<const cln::ISeqTrackView*>(GetTrackCtrl());
    CSequence* pxSequence = GetSequence();
    if (pxSequence == nullptr || pkView == nullptr) {
        return;
    }
    const double fPixels = pkView->GetPixelsPerFrame();
    const double fMarkIn = pxSequence->GetMarkIn();
    const int32_t iHeight = GetHeight();
    CSeqGlobalItemList& rxList = pxSequence->GetGlobalItems();
    for (int32_t i = 0; i < rxList.NumItems(); ++i) {
        const CSeqGlobalItem* pkItem = rxList.GetItem(i);
        if (pkItem == nullptr || pkItem->GetKind() != SeqGlobalKind::Cut) {
            continue;
        }
        const int32_t iLeft = TrackContainerPixel(fPixels, cln::SeqFrameD(pkItem->GetStart() - fMarkIn));
        const int32_t iRight = TrackContainerPixel(fPixels, cln::SeqFrameD(pkItem->GetEnd() - fMarkIn));
        // A cut that starts before mark in is shaded from the left edge. At 2 pixels per frame,
        // one from 10 frames before mark in to 30 after it covers 0 to 60.
        p_rxContext.FillRect(YRct(std::max(iLeft, 0), 0, iRight, iHeight), YColor(0x80000000u), true);
    }
    // Measured from mark in like the cuts, so that line and shading agree.
    const int32_t iNow = TrackContainerPixel(fPixels, cln::SeqFrameD(pxSequence->GetTime() - fMarkIn));
    p_rxContext.DrawLine(YPnt(iNow, 0), YPnt(iNow, iHeight - 1), YColor(0xFFFF0000u));
}
