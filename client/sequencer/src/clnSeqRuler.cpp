/*
 * Keeps a frame ruler in step with a sequence: a marked range, the current frame, a slider box, a
 * range bar and two number fields. The sequence holds the time and the marks; m_iStart, m_iEnd and
 * m_iCurrent mirror them in frames. SetSequence, SetItem and SetSeqCamera choose what is shown and
 * refresh the keys that go with it. Sequence and camera are kept with a life record and windows by
 * handle, and both are looked up again on use, so a link to something gone reads as null.
 */
#include "clnSeq/clnSeqRuler.h"

#include "clnSeq/clnItemCtrlKinds.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>
#include <cmath>

namespace {

// A null record counts as dead, so a link that was never set is treated like one whose object has
// gone.
bool RulerAlive(const CClassInstance::CLifePtr& p_krLife)
{
    return p_krLife != nullptr && p_krLife->m_bAlive;
}

}  // namespace

// ---- the number fields ----

CSeqRulerField::CSeqRulerField(CSeqRuler& p_rxRuler, bool p_bEnd)
    : Weve::CSpinCtrlNumber(YPnt(0, 0), 0.0f, 0.0f, 1.0f, 1.0f, 0), m_rxRuler(p_rxRuler), m_bEnd(p_bEnd)
{
    SetEditable(true);
    SetSize(kiWidth, kiHeight);
}

bool CSeqRulerField::OnChange()
{
    // Changes made while Update runs come from the ruler itself and must not go back to it as a
    // new mark.
    if (!m_bUpdating) {
        if (m_bEnd) {
            m_rxRuler.SetEndPos(GetValueInt());
        } else {
            m_rxRuler.SetStartPos(GetValueInt());
        }
    }
    return true;
}

void CSeqRulerField::Update(int32_t p_iMin, int32_t p_iMax, int32_t p_iValue)
{
    m_bUpdating = true;
    SetLimits(p_iMin, p_iMax, 1);
    SetValue(static_cast<double>(p_iValue));
    m_bUpdating = false;
}

// ---- the ruler ----

CSeqRuler::CSeqRuler()
{
    // A frame of -1 stands for no dragged key; DropKey and RefreshKeys set it again.
    m_xDragged.m_iFrame = -1;
    SetAlwaysOnTop(true);
    for (const bool bEnd : {false, true}) {
        auto* pxField = new CSeqRulerField(*this, bEnd);
        (bEnd ? m_iEndField : m_iStartField) = pxField->GetHandle();
        AddChild(pxField);
        pxField->SetVisible(true);
    }
    CWindow::SetSize(GetWidth(), kiHeight);
}

CSeqRuler::~CSeqRuler()
{
    for (const Weve::CWindowHandle iHandle : {m_iStartField, m_iEndField}) {
        // Deleting null has no effect, so a handle that no longer finds a window needs no test
        // here.
        delete Weve::CWindowMgr::Get().GetWindow(iHandle);
    }
}

CSeqRulerField* CSeqRuler::GetField(bool p_bEnd) const
{
    return dynamic_cast<CSeqRulerField*>(Weve::CWindowMgr::Get().GetWindow(p_bEnd ? m_iEndField : m_iStartField));
}

void CSeqRuler::SetSize(int32_t p_iWidth, int32_t p_iHeight)
{
    (void)p_iHeight;
    // Only the width is taken, as the layout places the fields and the range bar against the fixed
    // kiHeight.
    CWindow::SetSize(p_iWidth, kiHeight);
}

bool CSeqRuler::OnResize()
{
    for (const bool bEnd : {false, true}) {
        if (CSeqRulerField* pxField = GetField(bEnd)) {
            // The start field sits in the lower left corner and the end field in the lower right
            // one, so only the latter moves with the width.
            pxField->SetPos(bEnd ? GetWidth() - pxField->GetWidth() : 0, kiHeight - pxField->GetHeight());
        }
    }
    LayoutKeys();
    LayoutBoxes();
    return CWindow::OnResize();
}

CSequence* CSeqRuler::GetSequence() const
{
    return RulerAlive(m_xSequenceLife) ? m_pxSequence : nullptr;
}

CItemCtrl* CSeqRuler::GetItem() const
{
    return dynamic_cast<CItemCtrl*>(Weve::CWindowMgr::Get().GetWindow(m_iItem));
}

CSeqCamera* CSeqRuler::GetSeqCamera() const
{
    return RulerAlive(m_xCameraLife) ? m_pxCamera : nullptr;
}

bool CSeqRuler::IsKeyEdit() const
{
    return m_pxHost != nullptr && m_pxHost->IsEditMode();
}

int32_t CSeqRuler::SequenceFrame() const
{
    const CSequence* pkSequence = GetSequence();
    return pkSequence != nullptr ? cln::SeqFrameD(pkSequence->GetTime()) : 0;
}

int32_t CSeqRuler::KeyOffsetFrame() const
{
    return cln::SeqFrameF(m_fKeyOffset);
}

bool CSeqRuler::IsPathItem(bool p_bBeam) const
{
    const CItemCtrl* pkWindow = GetItem();
    const CSeqTrackElement* pkElement = pkWindow != nullptr ? pkWindow->GetElement() : nullptr;
    // A null element makes each cast null, so having no item window simply answers false. Beams
    // count only when p_bBeam asks for them.
    return dynamic_cast<const CItemVisPath*>(pkElement) != nullptr ||
           dynamic_cast<const CItemWalkAct*>(pkElement) != nullptr ||
           (p_bBeam && dynamic_cast<const CItemBeam*>(pkElement) != nullptr);
}

// ---- links ----

void CSeqRuler::SetSequence(CSequence* p_pxSequence)
{
    // Compared through GetSequence, so a new sequence that happens to lie at a dead one's address
    // still counts as another.
    const bool bOther = p_pxSequence != GetSequence();
    m_pxSequence = p_pxSequence;
    m_xSequenceLife = p_pxSequence != nullptr ? p_pxSequence->GetLife().Get() : nullptr;
    if (bOther) {
        // The keyed window or camera belongs to the sequence shown before.
        m_iItem = 0;
        m_pxCamera = nullptr;
        m_xCameraLife = nullptr;
        m_iLowest = 0;
        // The markers are laid out with the old range here; TakeSequenceRange below lays them out
        // again with the new one.
        RefreshKeys();
    }
    TakeSequenceRange();
}

void CSeqRuler::SetTrackCtrl(cln::ISeqRulerHost* p_pxHost)
{
    m_pxHost = p_pxHost;
    SetSequence(p_pxHost != nullptr ? p_pxHost->GetSequence() : nullptr);
}

void CSeqRuler::TakeSequenceRange()
{
    TakeRange();
    // The frame the sequence is at, so that a move to any other frame sets it.
    m_iCurrent = SequenceFrame();
    LayoutAll();
    Redraw();
}

void CSeqRuler::LayoutAll()
{
    LayoutKeys();
    LayoutBoxes();
    UpdateFields();
}

void CSeqRuler::TakeRange()
{
    const CSequence* pkSequence = GetSequence();
    m_iStart = pkSequence != nullptr ? cln::SeqFrameD(pkSequence->GetMarkIn()) : 0;
    // Without a sequence the range is 0 to 1, which keeps the span at one frame instead of zero.
    m_iEnd = pkSequence != nullptr ? cln::SeqFrameD(pkSequence->GetMarkOut()) : 1;
}

void CSeqRuler::SetItem(CItemCtrl* p_pxWindow)
{
    m_iItem = p_pxWindow != nullptr ? p_pxWindow->GetHandle() : 0;
    m_pxCamera = nullptr;
    m_xCameraLife = nullptr;
    const CSequence* pkSequence = GetSequence();
    const auto* pkCameraItem =
        dynamic_cast<const CItemCamera*>(p_pxWindow != nullptr ? p_pxWindow->GetElement() : nullptr);
    if (pkCameraItem != nullptr && pkSequence != nullptr) {
        // For a camera item both links are set: m_iItem names the window, while RefreshKeys
        // prefers the camera and lists its keys.
        m_pxCamera = pkSequence->GetCamera(pkCameraItem->GetCameraGuid());
        m_xCameraLife = m_pxCamera != nullptr ? m_pxCamera->GetLife().Get() : nullptr;
    }
    RefreshKeys();
    ApplyLowestFrame();
}

void CSeqRuler::SetSeqCamera(CSeqCamera* p_pxCamera)
{
    m_pxCamera = p_pxCamera;
    m_xCameraLife = p_pxCamera != nullptr ? p_pxCamera->GetLife().Get() : nullptr;
    m_iItem = 0;
    RefreshKeys();
}

void CSeqRuler::SetItemPropView(CItemPropView* p_pxView)
{
    m_iPropView = p_pxView != nullptr ? p_pxView->GetHandle() : 0;
}

void CSeqRuler::ApplyLowestFrame()
{
    m_iLowest = 0;
    const CItemCtrl* pkWindow = GetItem();
    if (!IsKeyEdit() || pkWindow == nullptr || pkWindow->GetElement() == nullptr || !IsPathItem(true)) {
        return;
    }
    // Path and beam items hold the ruler at least one frame past their start. An item starting at
    // frame 40 gives 41, and a ruler at 12 is sent there, as far as the range allows.
    m_iLowest = pkWindow->GetElement()->GetStartFrame() + 1;
    if (m_iCurrent < m_iLowest) {
        SetRulerPos(m_iLowest, true);
    }
}

// ---- range and position ----

int32_t CSeqRuler::GetStartPos() const
{
    const CSequence* pkSequence = GetSequence();
    return pkSequence != nullptr ? cln::SeqFrameD(pkSequence->GetMarkIn()) : 0;
}

int32_t CSeqRuler::GetEndPos() const
{
    const CSequence* pkSequence = GetSequence();
    return pkSequence != nullptr ? cln::SeqFrameD(pkSequence->GetMarkOut()) : 1;
}

int32_t CSeqRuler::GetLength() const
{
    const CSequence* pkSequence = GetSequence();
    return pkSequence != nullptr ? cln::SeqFrameD(pkSequence->GetLength()) : 1;
}

int32_t CSeqRuler::GetRulerPos() const
{
    return SequenceFrame();
}

// Returns the frame reached, or 0 without a sequence. Without p_bNotify the sequence keeps its
// time: the cursor column, drawn from m_iCurrent, moves, but the slider box, placed by the
// sequence's own time, does not.
int32_t CSeqRuler::SetRulerPos(int32_t p_iFrame, bool p_bNotify)
{
    CSequence* pxSequence = GetSequence();
    if (pxSequence == nullptr) {
        return 0;
    }
    // Raised to the start, then lowered to the end: the end wins when the
    // start lies beyond it.
    const int32_t iFrame = std::clamp(std::min(std::max(p_iFrame, m_iStart), m_iEnd), 0, GetLength());
    if (iFrame == m_iCurrent) {
        return iFrame;
    }
    if (p_bNotify) {
        // The second argument is true while a mouse drag or a pressed step button is still held.
        pxSequence->SetTime(static_cast<double>(cln::SeqFrameTime(iFrame)), m_dwDrag != 0);
    }
    if (m_pxHost != nullptr) {
        m_pxHost->RedrawTracks();
    }
    m_iCurrent = iFrame;
    LayoutBoxes();
    Redraw();
    return iFrame;
}

void CSeqRuler::SetStartPos(int32_t p_iFrame)
{
    SetRangeMark(false, p_iFrame);
}

void CSeqRuler::SetEndPos(int32_t p_iFrame)
{
    SetRangeMark(true, p_iFrame);
}

void CSeqRuler::SetRangeMark(bool p_bEnd, int32_t p_iFrame)
{
    CSequence* pxSequence = GetSequence();
    if (pxSequence == nullptr) {
        return;
    }
    const int32_t iFrame = std::clamp(p_iFrame, 0, GetLength());
    int32_t& riMark = p_bEnd ? m_iEnd : m_iStart;
    if (iFrame == riMark) {
        return;
    }
    // The member must change before SetRulerPos is called below, because that clamps to m_iStart
    // and m_iEnd.
    riMark = iFrame;
    const auto fTime = static_cast<double>(cln::SeqFrameTime(iFrame));
    if (p_bEnd) {
        pxSequence->SetMarkOut(fTime);
    } else {
        pxSequence->SetMarkIn(fTime);
    }
    // The ruler stays inside the range.
    const int32_t iAt = SequenceFrame();
    // If mark out moves from 90 to 60 while the time is at frame 75, the ruler is pulled back to
    // 60. A time already inside the range is left alone.
    if (p_bEnd ? iAt > iFrame : iAt < iFrame) {
        SetRulerPos(iFrame, true);
    }
    LayoutAll();
    RedrawAll();
}

void CSeqRuler::SetLength(int32_t p_iFrame)
{
    CSequence* pxSequence = GetSequence();
    if (pxSequence == nullptr || p_iFrame == GetLength()) {
        return;
    }
    // The sequence refuses (and logs) a negative length or one beyond a day.
    pxSequence->SetLength(static_cast<double>(cln::SeqFrameTime(p_iFrame)));
    // Reading the length back shows whether it was taken; after a refusal the marks stay as they
    // were.
    if (GetLength() != p_iFrame) {
        return;
    }
    if (p_iFrame < m_iEnd) {
        // Called once the new length is in place, since SetRangeMark clamps to it and passes the
        // lowered mark on to the sequence.
        SetEndPos(p_iFrame);
    }
    // The sequence lowered a mark in beyond the new length too.
    m_iStart = std::min(m_iStart, GetLength());
    LayoutAll();
    Redraw();
}

void CSeqRuler::UpdateFields()
{
    if (CSeqRulerField* pxStart = GetField(false)) {
        // The limits keep the two marks a frame apart when they are typed in. With a range of 10
        // to 50 and a length of 100, the start field takes 0 to 49 and the end field 11 to 100.
        pxStart->Update(0, m_iEnd - 1, m_iStart);
    }
    if (CSeqRulerField* pxEnd = GetField(true)) {
        pxEnd->Update(m_iStart + 1, GetLength(), m_iEnd);
    }
}

void CSeqRuler::RedrawAll()
{
    Redraw();
    if (m_pxHost != nullptr) {
        m_pxHost->RedrawTracks();
    }
}

void CSeqRuler::LayoutBoxes()
{
    const int32_t iWidth = GetWidth();
    const int32_t iSpan = m_iEnd - m_iStart;
    const double fBoxRoom = static_cast<double>(iWidth) - kiBoxWidth;
    // The box travels over the width less its own, so it touches the left edge at the start mark
    // and the right edge at the end mark. In a range of 100 to 200, frame 150 puts it halfway. An
    // empty or reversed range leaves it at 0.
    const int32_t iBoxX =
        iSpan > 0 ? cln::SeqTrunc((SequenceFrame() - static_cast<double>(m_iStart)) * fBoxRoom / iSpan) : 0;
    m_xCursorBox = YRct(iBoxX, 0, iBoxX + kiBoxWidth, kiBoxHeight);
    const CSeqRulerField* pkStart = GetField(false);
    const CSeqRulerField* pkEnd = GetField(true);
    const int32_t iLeft = pkStart != nullptr ? pkStart->GetWidth() : 0;
    const int32_t iRight = pkEnd != nullptr ? pkEnd->GetWidth() : 0;
    const int32_t iLength = GetLength();
    // Unlike the box, the bar is scaled to the whole sequence, laid over the room between the two
    // fields.
    const double fUnit = iLength > 0 ? (static_cast<double>(iWidth) - iLeft - iRight) / iLength : 0.0;
    const int32_t iBarX0 = cln::SeqTrunc(iLeft + std::trunc(fUnit * m_iStart));
    // A short range still gets kiMinBarWidth, which carries the right edge past the place of the
    // end mark.
    const int32_t iBarX1 = std::max(cln::SeqTrunc(iLeft + std::trunc(fUnit * m_iEnd)), iBarX0 + kiMinBarWidth);
    m_xRangeBar = YRct(iBarX0, kiBarTop, iBarX1, kiHeight);
    if (m_pxHost != nullptr) {
        m_pxHost->RelayoutAll();
    }
    Redraw();
}

void CSeqRuler::PauseSequence()
{
    CSequence* pxSequence = GetSequence();
    // The paused flag is tested as well, so that a sequence already paused gets no second Pause.
    if (pxSequence != nullptr && pxSequence->IsPlaying() &&
        (pxSequence->GetStateFlags() & CSequence::kdwStatePaused) == 0) {
        pxSequence->Pause();
    }
}
