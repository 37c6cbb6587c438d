/*
 * Keeps a bar window in step with the track element it stands for, along with two small frame
 * labels, the bar's bitmaps and its property rows. Element and bar refer to each other: the
 * destructor clears the element's side, and SetElement drops rows made for another element. Place
 * turns the element's start and length into pixels by the view's scale, then UpdateHandles puts
 * the labels beside the bar. Track and labels are held as window handles, not pointers, and looked
 * up through the window manager on each use.
 */
#include "clnSeq/clnItemCtrl.h"

#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqTrack.h"
#include "clnSeq/clnSeqTrackView.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaUtf8.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "zem/zemVisPath.h"

#include <algorithm>
#include <cmath>

namespace {

// LoadImages and GetImage rely on this order: start before end, and inactive before active within
// each pair.
constexpr const char* kapkItemCtrlImages[4] = {
    "seq_drag_start_inactive.tga",
    "seq_drag_start_active.tga",
    "seq_drag_end_inactive.tga",
    "seq_drag_end_active.tga",
};

// Pixel and frame values from products of scales: truncated and held to
// the 32-bit range.
int32_t ItemCtrlTrunc(double p_fValue)
{
    if (!std::isfinite(p_fValue)) {
        return 0;
    }
    // Casting a double outside the int32 range is undefined, so the clamp has to come first.
    // Truncation goes toward zero: 7.9 gives 7 and -7.9 gives -7.
    return static_cast<int32_t>(std::clamp(std::trunc(p_fValue), -2147483648.0, 2147483647.0));
}

Weve::CWindow* ItemCtrlWindow(Weve::CWindowHandle p_iHandle)
{
    return Weve::CWindowMgr::Get().GetWindow(p_iHandle);
}

}  // namespace

CItemCtrl::CItemCtrl(const SeqItemWindowDesc& p_krDesc) : m_xDesc(p_krDesc)
{
    TakeDesc(p_krDesc);
    m_sLabel = p_krDesc.m_pkLabel;
    m_sDragKind = p_krDesc.m_pkDragKind;
    SetIdentifier(m_sDragKind);
    SetAlwaysOnTop(p_krDesc.m_bOnTop);
    SetMinSize(YPnt(kiMinWidth, kiMinHeight));
    SetSize(std::max(GetWidth(), kiMinWidth), std::max(GetHeight(), kiMinHeight));
    LoadImages();
    for (Weve::CWindowHandle* piHandle : {&m_iStartHandle, &m_iEndHandle}) {
        // Only the window handle is kept. The destructor finds the label again by it and deletes
        // it.
        auto* pxHandle = new CItemCtrlHandle();
        *piHandle = pxHandle->GetHandle();
    }
}

CItemCtrl::~CItemCtrl()
{
    // The element is told first, so it no longer points to this window while the rows and labels
    // are taken down.
    if (CSeqTrackElement* pxElement = m_pxElement; pxElement != nullptr) {
        pxElement->SetCtrl(nullptr);
    }
    m_pxPropCtrl.reset();
    m_pxKeyPropCtrl.reset();
    for (const Weve::CWindowHandle iHandle : {m_iStartHandle, m_iEndHandle}) {
        // A lookup that finds no window hands delete a null pointer, which it ignores.
        delete ItemCtrlWindow(iHandle);
    }
}

void CItemCtrl::LoadImages()
{
    m_xStartInactive = LoadEditorImage(kapkItemCtrlImages[0]);
    m_xStartActive = LoadEditorImage(kapkItemCtrlImages[1]);
    m_xEndInactive = LoadEditorImage(kapkItemCtrlImages[2]);
    m_xEndActive = LoadEditorImage(kapkItemCtrlImages[3]);
}

// Takes over colours and the handle switch but leaves m_xDesc alone, so GetMinWidth goes on using
// the description given to the constructor.
void CItemCtrl::TakeDesc(const SeqItemWindowDesc& p_krDesc)
{
    m_dwFill = p_krDesc.m_dwFill;
    m_dwFillSelected = p_krDesc.m_dwFillSelected;
    m_bShowHandles = p_krDesc.m_bHandles;
    SetColor(YColor(m_dwFill));
}

Weve::CTrackElement* CItemCtrl::Copy() const
{
    CItemCtrl* pxCopy = NewOfKind();
    // Of this bar's state only the size is carried over here; the copy is not tied to the element.
    pxCopy->SetSize(GetWidth(), GetHeight());
    return pxCopy;
}

void CItemCtrl::SetPalette(bool p_bPalette)
{
    m_bPalette = p_bPalette;
    // A palette entry is dragged as a copy, so the entry itself stays in the palette.
    SetDragType(p_bPalette ? DT_Copy : DT_Move);
}

void CItemCtrl::SetSelected(bool p_bSelected)
{
    // Read before the base call overwrites it. Select and Deselect run only on a real change,
    // while the labels are brought up to date on each call.
    const bool bWas = IsSelected();
    CTrackElement::SetSelected(p_bSelected);
    UpdateHandles();
    if (p_bSelected && !bWas) {
        Select();
    } else if (!p_bSelected && bWas) {
        Deselect();
    }
}

void CItemCtrl::SetVisible(bool p_bVisible)
{
    // The base must go first, because the labels are then decided by IsShown.
    CTrackElement::SetVisible(p_bVisible);
    UpdateHandles();
}

void CItemCtrl::SetText(const YStr& p_krText)
{
    m_sLabel = p_krText;
    InvalidateWindow();
}

void CItemCtrl::SetElement(CSeqTrackElement* p_pxElement)
{
    // Setting the same element again keeps the rows already made.
    if (p_pxElement != m_pxElement) {
        // The rows speak of the element: they go with it.
        m_pxPropCtrl.reset();
        m_pxKeyPropCtrl.reset();
    }
    m_pxElement = p_pxElement;
}

void CItemCtrl::Refresh()
{
    if (m_pxElement != nullptr) {
        TakeDesc(m_pxElement->GetWindowDesc());
        // An element without a bar text leaves the present label standing.
        if (const YStr sText = m_pxElement->GetBarText(); !sText.IsEmpty()) {
            m_sLabel = sText;
        }
    }
    // Passes false because the element's data has not changed, so the view is not notified.
    Place(false);
    InvalidateWindow();
}

void CItemCtrl::RedrawTrack()
{
    if (Weve::CWindow* pxTrack = ItemCtrlWindow(m_iTrack); pxTrack != nullptr) {
        pxTrack->InvalidateWindow();
    }
}

cln::ISeqEditor* CItemCtrl::GetEditor() const
{
    return GetView();
}

cln::ISeqTrackView* CItemCtrl::GetView() const
{
    // The cast gives null both when there is no track control and when it is not a sequence view.
    return dynamic_cast<cln::ISeqTrackView*>(GetTrackCtrl());
}

void CItemCtrl::SetTrack(IBaseTrack* p_pxTrack)
{
    m_iTrack = p_pxTrack != nullptr ? p_pxTrack->GetHandle() : 0;
}

IBaseTrack* CItemCtrl::GetTrack() const
{
    return dynamic_cast<IBaseTrack*>(ItemCtrlWindow(m_iTrack));
}

CItemCtrlHandle* CItemCtrl::GetStartHandle() const
{
    return dynamic_cast<CItemCtrlHandle*>(ItemCtrlWindow(m_iStartHandle));
}

CItemCtrlHandle* CItemCtrl::GetEndHandle() const
{
    return dynamic_cast<CItemCtrlHandle*>(ItemCtrlWindow(m_iEndHandle));
}

const Weve::CBitmapPtr& CItemCtrl::GetImage(bool p_bEnd, bool p_bActive) const
{
    if (p_bEnd) {
        return p_bActive ? m_xEndActive : m_xEndInactive;
    }
    return p_bActive ? m_xStartActive : m_xStartInactive;
}

CPropCtrl* CItemCtrl::GetPropCtrl()
{
    // Rows are made on first request and kept until SetElement or the destructor drops them.
    // Without an element the result is null, and a later call tries again.
    if (m_pxPropCtrl == nullptr && m_pxElement != nullptr) {
        m_pxPropCtrl = m_pxElement->NewPropCtrl(this);
    }
    return m_pxPropCtrl.get();
}

CPropCtrl* CItemCtrl::GetKeyPropCtrl()
{
    if (m_pxKeyPropCtrl == nullptr && m_pxElement != nullptr) {
        m_pxKeyPropCtrl = m_pxElement->NewKeyPropCtrl();
    }
    return m_pxKeyPropCtrl.get();
}

void CItemCtrl::GetKeys(std::vector<SeqKeyEntry>& po_rvxKeys)
{
    if (m_pxElement != nullptr) {
        m_pxElement->GetKeys(po_rvxKeys, GetKeyPropCtrl());
    }
}

void CItemCtrl::DeleteKey(const SeqKeyEntry& p_krEntry)
{
    if (m_pxElement != nullptr) {
        m_pxElement->DeleteKey(p_krEntry);
    }
}

void CItemCtrl::MoveKey(const SeqKeyEntry& p_krEntry, int32_t p_iFrame)
{
    if (m_pxElement != nullptr) {
        m_pxElement->MoveKey(p_krEntry, p_iFrame);
    }
}

int32_t CItemCtrl::GetMinWidth() const
{
    int32_t iMin = m_xDesc.m_iMinWidth;
    if (m_xDesc.m_bAtLeastOneFrame) {
        const cln::ISeqTrackView* pkView = GetView();
        // With a minimum of 8 and 12.5 pixels a frame the bar may not be narrower than 12 pixels.
        // Without a view the fixed minimum stands alone.
        iMin = std::max(iMin, pkView != nullptr ? ItemCtrlTrunc(pkView->GetPixelsPerFrame()) : 0);
    }
    return iMin;
}

void CItemCtrl::Place(bool p_bNotify)
{
    cln::ISeqTrackView* pxView = GetView();
    // Comes before the element test, so the view hears of the change even from a bar without an
    // element.
    if (p_bNotify && pxView != nullptr) {
        pxView->OnItemDataChanged(*this);
    }
    if (m_pxElement == nullptr) {
        return;
    }
    const double fPixels = pxView != nullptr ? pxView->GetPixelsPerFrame() : 0.0;
    const int32_t iMarkIn = pxView != nullptr ? pxView->GetMarkInFrame() : 0;
    // Both products are truncated before subtracting. At 2.5 pixels a frame, start frame 12 and
    // mark-in 3 give 30 - 7 = 23, not the 22 of truncating 9 frames at once. The distance between
    // two bars thus stays the same when the mark-in moves.
    const int32_t iX = ItemCtrlTrunc(fPixels * m_pxElement->GetStartFrame()) - ItemCtrlTrunc(fPixels * iMarkIn);
    SetPos(iX, 0);
    const int32_t iWidth = ItemCtrlTrunc(fPixels * cln::SeqFrameF(m_pxElement->GetLength()));
    // A very short item, or a missing view with its scale of 0, still gets the minimum width.
    SetSize(std::max(iWidth, GetMinWidth()), GetHeight());
    UpdateHandles();
}

void CItemCtrl::ShowHandles()
{
    UpdateHandles();
}

void CItemCtrl::HideHandles()
{
    for (CItemCtrlHandle* pxHandle : {GetStartHandle(), GetEndHandle()}) {
        if (pxHandle != nullptr) {
            pxHandle->SetVisible(false);
        }
    }
}

void CItemCtrl::TakeSelectionFrom(CItemCtrl* p_pxPrevious)
{
    // The previous bar only loses its labels here; its selected state is not changed.
    if (p_pxPrevious != nullptr && p_pxPrevious != this) {
        p_pxPrevious->HideHandles();
    }
    // Select runs only if the bar was not selected yet, so taking the selection twice does not
    // repeat it.
    if (!IsSelected()) {
        CTrackElement::SetSelected(true);
        Select();
    }
    ShowHandles();
}

bool CItemCtrl::HandlesWanted() const
{
    const Weve::CWindow* pkParent = GetParentWindow();
    return pkParent != nullptr && IsSelected() && IsShown() && GetActive();
}

void CItemCtrl::UpdateHandles()
{
    CItemCtrlHandle* pxStart = GetStartHandle();
    CItemCtrlHandle* pxEnd = GetEndHandle();
    if (pxStart == nullptr || pxEnd == nullptr) {
        return;
    }
    YStr sFirst;
    YStr sLast;
    if (m_pxElement != nullptr) {
        const double fEnd = static_cast<double>(m_pxElement->GetStart()) + m_pxElement->GetLength();
        sFirst.Format("%d", m_pxElement->GetStartFrame());
        // Shows the last frame inside the bar, not the first one after it. At 25 frames a second
        // an end at 2.0 gives 49.9 and so 49.
        sLast.Format("%d", ItemCtrlTrunc(fEnd * cln::kiSeqFramesPerSecond - 0.1));
    }
    const bool bShow = HandlesWanted();
    const YPnt xAbs = GetAbsPos();
    // Both labels sit above the bar, one to the left of its left edge and one to the right of its
    // right edge. Their texts are set even while they are hidden.
    PlaceHandle(*pxStart, xAbs.x - CItemCtrlHandle::kiWidth, xAbs.y - CItemCtrlHandle::kiHeight, sFirst, bShow);
    PlaceHandle(*pxEnd, xAbs.x + GetWidth(), xAbs.y - CItemCtrlHandle::kiHeight, sLast, bShow);
}

// Handles hang on the bar's root window, so no track clips them.
void CItemCtrl::PlaceHandle(CItemCtrlHandle& p_rxHandle, int32_t p_iX, int32_t p_iY, const YStr& p_krText, bool p_bShow)
{
    p_rxHandle.SetText(p_krText);
    if (!p_bShow) {
        p_rxHandle.SetVisible(false);
        return;
    }
    Weve::CWindow* pxRoot = GetRootWindow();
    // A bar that is its own root, or has none, offers no window to hang the label on, so the
    // label's place and visibility stay as they were.
    if (pxRoot == nullptr || pxRoot == this) {
        return;
    }
    // Moves the label only when the bar's root has changed, since calls come on every placement.
    if (p_rxHandle.GetParentWindow() != pxRoot) {
        p_rxHandle.RemoveFromParent();
        pxRoot->AddChild(&p_rxHandle);
        p_rxHandle.SetAlwaysOnTop(true);
    }
    const YPnt xRoot = pxRoot->GetAbsPos();
    // The position arrives in absolute coordinates, but a child is placed relative to its parent:
    // 500 under a root at 120 becomes 380.
    p_rxHandle.SetPos(p_iX - xRoot.x, p_iY - xRoot.y);
    p_rxHandle.SetVisible(true);
}

void CItemCtrl::OnFrame(Vesk::CDebugHelper* p_pxDebug)
{
    // The helper's lines reach the sequencer through the object services.
    (void)p_pxDebug;
    CObjMgr* pxMgr = CObjMgr::Get();
    if (ZEM::IVisPathLines* pxLines = pxMgr != nullptr ? pxMgr->GetServices().GetDebugLines() : nullptr) {
        DebugDraw(*pxLines);
    }
}

void CItemCtrl::DebugDraw(ZEM::IVisPathLines& p_rxLines)
{
    ZEM::CVisualisationPath* pxPath = m_pxElement != nullptr ? m_pxElement->GetVisPath() : nullptr;
    // Only a selected bar draws its path.
    if (pxPath != nullptr && IsSelected()) {
        pxPath->DebugRender(p_rxLines, 0xFFFF0000u, 0xFFFFFF00u);
    }
}

// Not through the bitmap registry: its names stay below the resource
// folder, and these live below the data root.
Weve::CBitmapPtr CItemCtrl::LoadEditorImage(const char* p_pkFile)
{
    const YStr sRoot = cln::ISeqHost::Get().GetDataRoot();
    // Leaves out the first character of kpkImageFolder, so the path is built as one relative to
    // the data root.
    const YStr sRelative = YStr(kpkImageFolder + 1) + "/" + p_pkFile;
    YStr sPath;
    YImage xImage;
    // The file is loaded only if YConfinePath accepts the path. Either failure logs a warning and
    // gives a null bitmap, which the drawing and hit tests check for.
    if (!YConfinePath(sRoot.c_str(), sRelative.c_str(), sPath) || !xImage.Load(sPath.c_str())) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "can't load editor image '%s'", p_pkFile);
        return Weve::CBitmapPtr();
    }
    Weve::CBitmapPtr xBitmap(new Weve::CBitmap(1, 1, true));
    if (!xBitmap->CopyFromImage(xImage)) {
        return Weve::CBitmapPtr();
    }
    return xBitmap;
}

YStr CItemCtrl::ShortLabel(const YStr& p_krLabel, int32_t p_iWidth)
{
    if (p_iWidth >= kiFullLabelWidth) {
        return p_krLabel;
    }
    const auto* pkBytes = reinterpret_cast<const uint8_t*>(p_krLabel.c_str());
    const int32_t iLength = p_krLabel.GetLength();
    int32_t iAt = 0;
    // Counts up to four characters, not bytes, so a UTF-8 character is not cut in half. On a
    // narrow bar "Camera" becomes "Came...", and a shorter label such as "Cam" gets the dots too.
    for (int32_t iChars = 0; iChars < 4 && iAt < iLength; ++iChars) {
        int32_t iUsed = 1;
        Weve::Utf8Decode(pkBytes + iAt, iLength - iAt, iUsed);
        // At least one byte is used up each time, so the loop moves on whatever the decoder
        // reports.
        iAt += std::max(iUsed, 1);
    }
    return p_krLabel.Left(iAt) + "...";
}

CItemCtrlHandle::CItemCtrlHandle()
{
    SetSize(kiWidth, kiHeight);
    // Stays hidden until the bar's PlaceHandle has given it a parent and a position.
    SetVisible(false);
}
