// The ruler's keys: the entries of the keyed camera or item window, their
// markers, the selection, going from key to key, and moving and deleting
// the selected key.
#include "clnSeq/clnItemCtrlKinds.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSeqRuler.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>

void CSeqRuler::RefreshKeys()
{
    m_vxEntries.clear();
    m_fKeyOffset = 0.0f;
    // The camera goes first, since a camera item has both links set. Its keys leave the offset at
    // zero, whereas an item's keys are shifted by the start of its element.
    if (CSeqCamera* pxCamera = GetSeqCamera()) {
        pxCamera->FillKeyEntries(m_vxEntries);
    } else if (CItemCtrl* pxWindow = GetItem()) {
        pxWindow->GetKeys(m_vxEntries);
        m_fKeyOffset = pxWindow->GetElement() != nullptr ? pxWindow->GetElement()->GetStart() : 0.0f;
    }
    SelectEntry(-1);
    m_xDragged.m_iFrame = -1;
    LayoutKeys();
    Redraw();
}

void CSeqRuler::SelectEntry(int32_t p_iIndex)
{
    // Stale entries must go before the property view is given a key control, as theirs no longer
    // exists.
    DropStaleEntries();
    const auto iCount = static_cast<int32_t>(m_vxEntries.size());
    // An index past the end selects the last entry; a negative one or an empty list selects none,
    // which also empties the property view.
    m_iSelected = p_iIndex < 0 || iCount == 0 ? -1 : std::min(p_iIndex, iCount - 1);
    if (auto* pxView = dynamic_cast<CItemPropView*>(Weve::CWindowMgr::Get().GetWindow(m_iPropView))) {
        pxView->Init(m_iSelected >= 0 ? m_vxEntries[static_cast<size_t>(m_iSelected)].m_pxPropCtrl : nullptr);
    }
    Redraw();
}

bool CSeqRuler::EntriesStale() const
{
    // Entries of a camera or window that is gone, or of a window whose
    // element let go of it, point at a key control that is gone too.
    const CItemCtrl* pkWindow = GetItem();
    // A life record that is set while GetSeqCamera answers null means the camera has died. No
    // record at all means no camera was keyed, and only then does the item window count.
    const bool bCameraGone = m_xCameraLife != nullptr && GetSeqCamera() == nullptr;
    const bool bItemGone =
        m_xCameraLife == nullptr && m_iItem != 0 && (pkWindow == nullptr || pkWindow->GetElement() == nullptr);
    return bCameraGone || bItemGone;
}

void CSeqRuler::DropStaleEntries()
{
    if (EntriesStale()) {
        m_vxEntries.clear();
    }
}

// Stale entries read as no selection, but are left in the list, since a const method cannot drop
// them. The pointer holds only until m_vxEntries changes.
const SeqKeyEntry* CSeqRuler::GetSelectedKeyEntry() const
{
    return m_iSelected >= 0 && m_iSelected < static_cast<int32_t>(m_vxEntries.size()) && !EntriesStale()
               ? &m_vxEntries[static_cast<size_t>(m_iSelected)]
               : nullptr;
}

void CSeqRuler::LayoutKeys()
{
    // Both marks belong to the range, so 10 to 19 makes 10 frames, each 50 pixels wide on a ruler
    // of 500.
    m_iFrameCount = cln::SeqTrunc(static_cast<double>(m_iEnd) - m_iStart + 1.0);
    m_fPixels = m_iFrameCount > 0 ? static_cast<float>(GetWidth()) / static_cast<float>(m_iFrameCount) : 0.0f;
    const int32_t iOffset = KeyOffsetFrame();
    for (SeqKeyEntry& rxEntry : m_vxEntries) {
        int32_t iY = 0;
        // Each known kind has its own row and colour, so keys of different kinds on one frame stay
        // apart. Other kinds land at the top and keep the colour they came with.
        switch (rxEntry.m_iKind) {
        case 0:
            rxEntry.m_dwColour = 0xFFFF0000u;
            iY = 15;
            break;
        case 1:
            rxEntry.m_dwColour = 0xFF00FF00u;
            iY = 25;
            break;
        case 2:
            rxEntry.m_dwColour = 0xFF0000FFu;
            iY = 35;
            break;
        default:
            break;
        }
        const double fFrame = static_cast<double>(iOffset) + rxEntry.m_iFrame - m_iStart;
        const int32_t iX = cln::SeqTrunc(static_cast<double>(m_fPixels) * fFrame + 0.5);
        rxEntry.m_aiMarker[0] = cln::SeqTrunc(iX + 1.0);
        rxEntry.m_aiMarker[1] = iY;
        // A marker is at least 7 pixels wide so that it can still be hit when frames are narrow.
        // With iX at 100 it runs from 101 to 108 at 3 pixels a frame, and to 120 at 20 pixels.
        rxEntry.m_aiMarker[2] = std::max(cln::SeqTrunc(iX + 8.0), cln::SeqTrunc(iX + static_cast<double>(m_fPixels)));
        rxEntry.m_aiMarker[3] = iY + kiMarkerHeight;
    }
}

std::vector<int32_t> CSeqRuler::KeyFrames() const
{
    std::vector<int32_t> viFrames;
    const int32_t iOffset = KeyOffsetFrame();
    for (const SeqKeyEntry& krEntry : m_vxEntries) {
        const int32_t iFrame = cln::SeqTrunc(static_cast<double>(krEntry.m_iFrame) + iOffset);
        if (iFrame >= m_iStart && iFrame <= m_iEnd) {
            viFrames.push_back(iFrame);
        }
    }
    std::sort(viFrames.begin(), viFrames.end());
    // Joins only neighbours, hence the sort before it. A position and a rotation key on the same
    // frame become one stop.
    viFrames.erase(std::unique(viFrames.begin(), viFrames.end()), viFrames.end());
    return viFrames;
}

void CSeqRuler::GoToPrevKey()
{
    const std::vector<int32_t> viFrames = KeyFrames();
    if (viFrames.empty()) {
        return;
    }
    // Finds the first key at or after the current frame, so the one before it is strictly earlier.
    // With keys at 10, 20 and 30, frame 20 goes to 10, and frame 10 wraps round to 30.
    auto it = std::lower_bound(viFrames.begin(), viFrames.end(), m_iCurrent);
    SetRulerPos(it == viFrames.begin() ? viFrames.back() : *(it - 1), true);
}

void CSeqRuler::GoToNextKey()
{
    const std::vector<int32_t> viFrames = KeyFrames();
    if (viFrames.empty()) {
        return;
    }
    // Finds the first key strictly after the current frame: 20 goes to 30, and 30 wraps round to
    // 10.
    auto it = std::upper_bound(viFrames.begin(), viFrames.end(), m_iCurrent);
    SetRulerPos(it == viFrames.end() ? viFrames.front() : *it, true);
}

void CSeqRuler::RemoveOtherKeyAt(int32_t p_iKind, int32_t p_iFrame)
{
    for (int32_t i = 0; i < static_cast<int32_t>(m_vxEntries.size()); ++i) {
        const SeqKeyEntry& krEntry = m_vxEntries[static_cast<size_t>(i)];
        if (i == m_iSelected || krEntry.m_iKind != p_iKind || krEntry.m_iFrame != p_iFrame) {
            continue;
        }
        if (CSeqCamera* pxCamera = GetSeqCamera()) {
            pxCamera->RemoveKey(krEntry);
        } else if (CItemCtrl* pxWindow = GetItem()) {
            pxWindow->DeleteKey(krEntry);
        }
        // Erased only after the key itself is removed, because krEntry refers into this vector.
        m_vxEntries.erase(m_vxEntries.begin() + i);
        if (i < m_iSelected) {
            // Keeps the selection on the same entry: with entry 4 selected, erasing entry 1 makes
            // it entry 3.
            --m_iSelected;
        }
        return;
    }
}

void CSeqRuler::MoveSelectedKey(int32_t p_iFrame)
{
    const int32_t iFrame = CSeqCamera::ClampFrame(p_iFrame);
    if (GetSelectedKeyEntry() == nullptr || m_vxEntries[static_cast<size_t>(m_iSelected)].m_iFrame == iFrame) {
        return;
    }
    // Frees the target frame first, so that two keys of one kind do not end up on it.
    RemoveOtherKeyAt(m_vxEntries[static_cast<size_t>(m_iSelected)].m_iKind, iFrame);
    // Taken only now, because the call above may erase an entry and change m_iSelected.
    SeqKeyEntry& rxEntry = m_vxEntries[static_cast<size_t>(m_iSelected)];
    if (CSeqCamera* pxCamera = GetSeqCamera()) {
        pxCamera->MoveKey(rxEntry.m_iKind, rxEntry.m_iFrame, iFrame);
    } else if (CItemCtrl* pxWindow = GetItem()) {
        pxWindow->MoveKey(rxEntry, iFrame);
    }
    // Updated after the calls above, which need the old frame to name the key.
    rxEntry.m_iFrame = iFrame;
    LayoutKeys();
    Redraw();
}

void CSeqRuler::DeleteSelectedKey()
{
    const SeqKeyEntry* pkEntry = GetSelectedKeyEntry();
    if (pkEntry == nullptr || !IsKeyEdit()) {
        return;
    }
    if (CSeqCamera* pxCamera = GetSeqCamera()) {
        pxCamera->RemoveKey(*pkEntry);
    } else if (IsPathItem(false)) {
        GetItem()->DeleteKey(*pkEntry);
    }
    // Fills the list anew and drops the selection, so pkEntry must not be used after this.
    RefreshKeys();
}
