// The ruler's mouse and character input: the slider box and its step
// buttons, the range bar and its grips, key drags and copies, clicks that
// move the time, and the "+", "-" and "2" characters.
#include "clnSeq/clnItemCtrl.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSeqRuler.h"
#include "clnSeq/clnSequence.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Rounds halves upwards, below zero too: 2.5 gives 3 and -2.5 gives -2.
int32_t RulerInputRound(double p_fValue)
{
    return cln::SeqTrunc(std::floor(p_fValue + 0.5));
}

// The bar drags reckon in 64 bits; a result too large for a frame sticks to the limit here, and
// SetRangeMark then clamps it to the sequence.
int32_t RulerFrame(int64_t p_iFrame)
{
    return static_cast<int32_t>(std::clamp<int64_t>(p_iFrame, INT32_MIN, INT32_MAX));
}

// Left and top belong to the rectangle, right and bottom do not, so two that touch share no pixel.
bool RulerContains(const YRct& p_krRect, const YPnt& p_krPos)
{
    return p_krPos.x >= p_krRect.left && p_krPos.x < p_krRect.right && p_krPos.y >= p_krRect.top &&
           p_krPos.y < p_krRect.bottom;
}

bool RulerInMarker(const SeqKeyEntry& p_krEntry, const YPnt& p_krPos)
{
    const int32_t* piMarker = p_krEntry.m_aiMarker;
    return RulerContains(YRct(piMarker[0], piMarker[1], piMarker[2], piMarker[3]), p_krPos);
}

// Null marks a kind that gets no tip; ShowKeyTip passes over such entries.
const char* RulerKeyName(int32_t p_iKind)
{
    switch (p_iKind) {
    case 0:
        return "pos";
    case 1:
        return "rot";
    case 2:
        return "fov";
    default:
        return nullptr;
    }
}

}  // namespace

bool CSeqRuler::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg) {
        const CEvtClass xId = p_krMsg->GetClass();
        if (xId == Weve::UIMsg::sCharKey) {
            const int32_t iChar = Weve::WefaWordA(p_krMsg);
            if (iChar == '+' || iChar == '-') {
                // SetEndPos clamps to the sequence's length, so "+" at the last frame changes
                // nothing.
                SetEndPos(m_iEnd + (iChar == '+' ? 1 : -1));
                return true;
            }
            if (iChar == '2') {
                DeleteSelectedKey();
                return true;
            }
        } else if (xId == Weve::UIMsg::sMLDown || xId == Weve::UIMsg::sMLDbl || xId == Weve::UIMsg::sMLUp ||
                   xId == Weve::UIMsg::sMMove) {
            const int32_t iWord = Weve::WefaWordA(p_krMsg);
            const YPnt xPos =
                Weve::CWindowMgr::Get().ScreenToWindow(GetHandle(), YPnt(Weve::WefaPosX(iWord), Weve::WefaPosY(iWord)));
            if (xId == Weve::UIMsg::sMLDown || xId == Weve::UIMsg::sMLDbl) {
                // A quick second press is a press too: the ruler has no
                // double click, and ">" pressed twice steps twice. The
                // shift key makes a key drag a copy.
                OnMouseDown(xPos, (Weve::WefaWordB(p_krMsg) & Weve::kiModShift) != 0);
            } else if (xId == Weve::UIMsg::sMLUp) {
                OnMouseUp();
            } else {
                OnMouseMove(xPos);
            }
            // These mouse messages end here even when the ruler is disabled or has no sequence and
            // the handler did nothing.
            return true;
        }
    }
    return CWindow::DispatchMessage(p_krMsg);
}

// The first hit wins: slider box, range bar, key markers in edit mode, and last the free area,
// where a click moves the time. The first three take the mouse capture and set a drag flag that
// OnMouseMove and OnMouseUp act on.
void CSeqRuler::OnMouseDown(const YPnt& p_krPos, bool p_bCopy)
{
    if (!IsEnabled() || GetSequence() == nullptr) {
        return;
    }
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    if (RulerContains(m_xCursorBox, p_krPos)) {
        // The step buttons are only marked as pressed here; the step itself is made on release.
        if (p_krPos.x < m_xCursorBox.left + kiButtonWidth) {
            m_dwDrag |= kdwDragStepBack;
        } else if (p_krPos.x >= m_xCursorBox.right - kiButtonWidth) {
            m_dwDrag |= kdwDragStepOn;
        } else {
            m_dwDrag |= kdwDragBox;
            // Keeps the point inside the box at which it was grabbed, so the box does not jump to
            // the pointer on the first move.
            m_xAnchor = YPnt(p_krPos.x - m_xCursorBox.left, p_krPos.y - m_xCursorBox.top);
            PauseSequence();
        }
        rxMgr.SetCapture(this);
        return;
    }
    if (RulerContains(m_xRangeBar, p_krPos)) {
        rxMgr.SetCapture(this);
        m_xAnchor = YPnt(p_krPos.x - m_xRangeBar.left, p_krPos.y - m_xRangeBar.top);
        if (p_krPos.x < m_xRangeBar.left + kiButtonWidth) {
            m_dwDrag |= kdwDragBarStart;
        } else if (p_krPos.x >= m_xRangeBar.right - kiButtonWidth) {
            m_dwDrag |= kdwDragBarEnd;
        } else {
            m_dwDrag |= kdwDragBar;
        }
        return;
    }
    if (IsKeyEdit() && PressKey(p_krPos, p_bCopy)) {
        return;
    }
    if (m_fPixels <= 0.0f) {
        return;
    }
    PauseSequence();
    // Picks the frame whose left edge is nearest. At 10 pixels a frame and a start of 100, x = 47
    // gives 4.7 + 0.5, cut to 5, so frame 105.
    SetRulerPos(cln::SeqTrunc(std::trunc(p_krPos.x / static_cast<double>(m_fPixels) + 0.5) + m_iStart), true);
    SelectEntry(-1);
}

bool CSeqRuler::PressKey(const YPnt& p_krPos, bool p_bCopy)
{
    // Runs backwards because PaintMarkers draws forwards: where markers overlap, the one on top is
    // taken.
    for (auto i = static_cast<int32_t>(m_vxEntries.size()) - 1; i >= 0; --i) {
        if (!RulerInMarker(m_vxEntries[static_cast<size_t>(i)], p_krPos)) {
            continue;
        }
        m_dwDrag |= kdwDragKey;
        int32_t iSelect = i;
        if (p_bCopy) {
            m_dwDrag |= kdwDragCopy;
            // The copy exists only in this list while it is dragged, and the original entry keeps
            // its frame. DropKey turns it into a real key or discards it.
            m_vxEntries.push_back(m_vxEntries[static_cast<size_t>(i)]);
            iSelect = static_cast<int32_t>(m_vxEntries.size()) - 1;
        }
        SelectEntry(iSelect);
        // Remembers the entry as it was before the drag; DropKey compares frames with it to learn
        // whether the key moved.
        m_xDragged = m_vxEntries[static_cast<size_t>(iSelect)];
        Weve::CWindowMgr::Get().SetCapture(this);
        Redraw();
        return true;
    }
    return false;
}

// Gives the pixels for one frame when the whole sequence fills the window's width, so 500 pixels
// and 250 frames give 2. Zero means there is nothing to measure by, and the drag methods then
// return before dividing.
double CSeqRuler::BarUnit() const
{
    const int32_t iLength = GetLength();
    return iLength > 0 && GetWidth() > 0 ? static_cast<double>(GetWidth()) / iLength : 0.0;
}

void CSeqRuler::OnMouseMove(const YPnt& p_krPos)
{
    if ((m_dwDrag & kdwDragBox) != 0 && m_iFrameCount > 0) {
        const double fStep = (static_cast<double>(GetWidth()) - kiBoxWidth) / m_iFrameCount;
        // The step is zero or less when the window is no wider than the box, which then has no
        // room to move.
        if (fStep > 0.0) {
            const int32_t iFrame = cln::SeqTrunc(m_iStart + std::trunc((p_krPos.x - m_xAnchor.x) / fStep));
            // SetRulerPos knows only the range, so the lowest frame of a path or beam item has to
            // be applied first.
            SetRulerPos(std::max(iFrame, GetLowestFrame()), true);
        }
    }
    if ((m_dwDrag & kdwDragBar) != 0) {
        DragBar(p_krPos);
    } else if ((m_dwDrag & kdwDragBarStart) != 0) {
        DragBarStart(p_krPos);
    } else if ((m_dwDrag & kdwDragBarEnd) != 0) {
        DragBarEnd(p_krPos);
    }
    if ((m_dwDrag & kdwDragKey) != 0) {
        DragKey(p_krPos);
    }
    ShowKeyTip(p_krPos);
}

void CSeqRuler::DragBar(const YPnt& p_krPos)
{
    const double fUnit = BarUnit();
    if (fUnit <= 0.0) {
        return;
    }
    // Pointer less grab offset is where the bar's left edge should be; less its present left edge,
    // that is the shift. At 2 pixels a frame, 7 pixels make 3 frames.
    const int64_t iDelta = cln::SeqTrunc((p_krPos.x - m_xAnchor.x - m_xRangeBar.left) / fUnit);
    const int64_t iSpan = int64_t{m_iEnd} - m_iStart;
    int64_t iStart = m_iStart;
    int64_t iEnd = m_iEnd;
    if (iDelta < 0) {
        // The span is kept when the bar meets an end of the sequence. A range of 5 to 25 shifted
        // by -8 becomes 0 to 20; shifted by 8 in a sequence of 30 frames it becomes 10 to 30.
        iStart = m_iStart + iDelta < 1 ? 0 : m_iStart + iDelta;
        iEnd = iStart + iSpan;
    } else if (iDelta > 0) {
        iEnd = std::min<int64_t>(m_iEnd + iDelta, GetLength());
        iStart = iEnd - iSpan;
    }
    SetStartPos(RulerFrame(iStart));
    SetEndPos(RulerFrame(iEnd));
}

void CSeqRuler::DragBarStart(const YPnt& p_krPos)
{
    const double fUnit = BarUnit();
    if (fUnit <= 0.0) {
        return;
    }
    const int64_t iDelta = cln::SeqTrunc((p_krPos.x - m_xAnchor.x - m_xRangeBar.left) / fUnit);
    int64_t iStart = iDelta < 0 && m_iStart + iDelta < 1 ? 0 : m_iStart + iDelta;
    // Tested only when the range shrinks: the start mark is held back so that the range still
    // measures about kiMinBarWidth pixels.
    if (iDelta > 0 && static_cast<double>(m_iEnd - iStart) * fUnit < kiMinBarWidth) {
        iStart = m_iEnd - int64_t{cln::SeqTrunc(kiMinBarWidth / fUnit)};
    }
    SetStartPos(RulerFrame(iStart));
}

void CSeqRuler::DragBarEnd(const YPnt& p_krPos)
{
    const double fUnit = BarUnit();
    if (fUnit <= 0.0) {
        return;
    }
    const int64_t iDelta = RulerInputRound((p_krPos.x - m_xAnchor.x - m_xRangeBar.left) / fUnit);
    int64_t iEnd = m_iEnd + iDelta;
    if (iDelta < 0 && static_cast<double>(iEnd - m_iStart) * fUnit < kiMinBarWidth) {
        iEnd = m_iStart + int64_t{RulerInputRound(kiMinBarWidth / fUnit)};
    }
    SetEndPos(RulerFrame(iEnd));
    // The grab point is taken anew because the shift is measured from the left edge, which stays
    // put while the right one is dragged. With the old anchor each further move would add the
    // whole distance again.
    m_xAnchor = YPnt(p_krPos.x - m_xRangeBar.left, p_krPos.y - m_xRangeBar.top);
}

void CSeqRuler::DragKey(const YPnt& p_krPos)
{
    if (m_fPixels <= 0.0f || m_iSelected < 0 || m_iSelected >= static_cast<int32_t>(m_vxEntries.size())) {
        return;
    }
    double fFrame = std::trunc(p_krPos.x / static_cast<double>(m_fPixels)) + m_iStart;
    const CItemCtrl* pkWindow = GetItem();
    if (IsPathItem(false) && pkWindow->GetElement() != nullptr) {
        // Keys of a path item count from the item's start: with the pointer at frame 130 and an
        // item starting at 100, the key goes to 30.
        fFrame -= pkWindow->GetElement()->GetStartFrame();
    }
    // Only the entry on the ruler changes during the drag; the camera or item learns of it from
    // DropKey.
    m_vxEntries[static_cast<size_t>(m_iSelected)].m_iFrame = CSeqCamera::ClampFrame(cln::SeqTrunc(fFrame));
    LayoutKeys();
    Redraw();
}

void CSeqRuler::ShowKeyTip(const YPnt& p_krPos)
{
    // Item keys count from the item's start; a Camera window shows its
    // camera's keys, which count from the sequence's.
    const int32_t iItemStart = KeyOffsetFrame();
    for (const SeqKeyEntry& krEntry : m_vxEntries) {
        const char* pkName = RulerKeyName(krEntry.m_iKind);
        if (pkName != nullptr && RulerInMarker(krEntry, p_krPos)) {
            // A position key at 30 in an item that starts at frame 100 reads "pos: 130".
            SetToolTipText(YStr::Create("%s: %d", pkName, krEntry.m_iFrame + iItemStart));
            return;
        }
    }
    // Clears the tip left by an earlier move once the pointer is on no marker.
    SetToolTipText(YStr());
}

void CSeqRuler::OnMouseUp()
{
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    if ((m_dwDrag & kdwDragBox) != 0) {
        rxMgr.ReleaseCapture(this);
        m_dwDrag &= ~kdwDragBox;
        LayoutBoxes();
        Redraw();
    }
    for (const uint32_t dwFlag : {kdwDragStepBack, kdwDragStepOn}) {
        if ((m_dwDrag & dwFlag) != 0) {
            StepButtonUp(dwFlag);
        }
    }
    if ((m_dwDrag & (kdwDragBar | kdwDragBarStart | kdwDragBarEnd)) != 0) {
        m_dwDrag &= ~(kdwDragBar | kdwDragBarStart | kdwDragBarEnd);
        rxMgr.ReleaseCapture(this);
    }
    if ((m_dwDrag & kdwDragKey) != 0) {
        rxMgr.ReleaseCapture(this);
        Redraw();
        // DropKey clears the key flags itself, because it must read the copy flag first.
        DropKey();
    }
}

// Steps one frame wherever the button is let go, as the release position is not looked at.
void CSeqRuler::StepButtonUp(uint32_t p_dwFlag)
{
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    rxMgr.ReleaseCapture(this);
    const int32_t iBoxX = m_xCursorBox.left;
    SetRulerPos(SequenceFrame() + (p_dwFlag == kdwDragStepBack ? -1 : 1), true);
    LayoutBoxes();
    // The pointer stays on the button the box carried away.
    const YPnt xMouse = rxMgr.GetMousePos();
    // If the step moved the box from 200 to 206, the pointer is moved 6 pixels to the right as
    // well, ready for the next press.
    rxMgr.SetMousePosNoMMove(xMouse.x + m_xCursorBox.left - iBoxX, xMouse.y);
    Redraw();
    // Cleared last, so the SetTime call made by the step still reports a drag.
    m_dwDrag &= ~p_dwFlag;
}

void CSeqRuler::DropKey()
{
    const bool bCopy = (m_dwDrag & kdwDragCopy) != 0;
    m_dwDrag &= ~(kdwDragKey | kdwDragCopy);
    const SeqKeyEntry* pkEntry = GetSelectedKeyEntry();
    const int32_t iFrame = pkEntry != nullptr ? pkEntry->m_iFrame : m_xDragged.m_iFrame;
    CSeqCamera* pxCamera = GetSeqCamera();
    if (pkEntry != nullptr && iFrame != m_xDragged.m_iFrame && !bCopy) {
        // The old frame is put back first: MoveSelectedKey returns at once if the entry is already
        // at the target, and it needs the old frame to name the key to the camera or item.
        m_vxEntries[static_cast<size_t>(m_iSelected)].m_iFrame = m_xDragged.m_iFrame;
        MoveSelectedKey(iFrame);
    } else if (pkEntry != nullptr && iFrame != m_xDragged.m_iFrame && pxCamera != nullptr) {
        // Copies are made for camera keys only; with an item's keys the branch below just removes
        // the extra marker.
        pxCamera->AddKeyFromText(m_xDragged, iFrame);
        RefreshKeys();
    } else if (bCopy) {
        // A copy that made no key leaves no marker behind.
        RefreshKeys();
    }
    m_xDragged.m_iFrame = -1;
}
