// The formatted text window: measuring, relayout, hit tests and the skin's
// colours. Painting is in wefaTextFloatBoxPaint.cpp.
#include "wefa/wefaTextFloatBox.h"

#include "wefa/wefaBmpFont.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <cmath>

namespace Weve {

// Shows formatted text, with pictures, in a scrolling window. m_xDoc holds the parsed items; this
// code measures them, lets the document place them and sets the content size that the scroll bars
// follow. Changes mostly just mark the layout or the document as dirty, and RelayoutIfDirty does
// the work later in one go. Pictures are loaded on first use and kept in a list. The window
// manager holds a paint registration from construction to destruction.
CTextFloatBox::CTextFloatBox()
{
    CWindowMgr::Get().RegisterPaintNotify(this);
}

// The registration goes first, so the manager cannot notify an object whose lists are already
// being emptied.
CTextFloatBox::~CTextFloatBox()
{
    CWindowMgr::Get().UnregisterPaintNotify(this);
    m_axImages.clear();
    m_axColorStack.clear();
    m_xColors.ClearColors();
    m_xFonts.ClearFonts();
}

// The layout depends on the window size, but the work is put off: several size changes in a row
// cost one relayout.
bool CTextFloatBox::OnResize()
{
    CScrollWindow2::OnResize();
    m_bLayoutDirty = true;
    InvalidateWindow();
    return true;
}

void CTextFloatBox::OnUpdateContent()
{
    RelayoutIfDirty();
}

// Returns true only when a relayout really ran. Without a device Relayout leaves at once with the
// flags still set, so the next call tries again.
bool CTextFloatBox::RelayoutIfDirty()
{
    if (!m_bLayoutDirty && !m_xDoc.IsDirty()) {
        return false;
    }
    Relayout();
    return GetDevice() != nullptr;
}

bool CTextFloatBox::UpdateVisualization()
{
    CScrollWindow2::UpdateVisualization();
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pxSkin != nullptr) {
        // The skin has no colours of its own for links here; its selected and hovered text colours
        // serve for links and for the highlighted link.
        m_xTextColor = pxSkin->GetTextColor(TP_Normal);
        m_xLinkColor = pxSkin->GetTextColor(TP_Selected);
        m_xHighlightColor = pxSkin->GetTextColor(TP_Hovered);
        int32_t iCell = 0;
        int32_t iAscent = 0;
        int32_t iDescent = 0;
        pxSkin->GetFontMetrics(FONT_TextBox, iCell, iAscent, iDescent);
        // A scroll step is a little over one line, cut to whole pixels and never below 5: a cell
        // of 16 gives 17, and a cell of 4 gives 5.
        const int32_t iStep = std::max(5, static_cast<int32_t>(1.1 * iCell));
        for (int32_t iBar : {SB_Horz, SB_Vert}) {
            if (CScrollBar* pxBar = GetScrollBar(iBar)) {
                pxBar->SetScrollSpeed(iStep);
            }
        }
    }
    // Another skin can bring other fonts and frame sizes, so old measurements no longer hold.
    m_bLayoutDirty = true;
    InvalidateWindow();
    return true;
}

// m_bLayoutDirty is not touched here; whether a relayout follows depends on the document's own
// dirty state.
void CTextFloatBox::AppendFromNativeString(const YStr& p_krText, bool p_bAutoPara)
{
    m_xDoc.Parse(p_krText.c_str(), p_bAutoPara);
    InvalidateWindow();
}

// The colour stack is emptied with the text, so entries left from the old content do not reach the
// new. Loaded pictures and defined fonts are kept.
void CTextFloatBox::Clear()
{
    m_xDoc.Clear();
    m_axColorStack.clear();
    InvalidateContent();
}

void CTextFloatBox::DefineFont(int32_t p_iIndex, const YStr& p_krFace, int32_t p_iSize, bool p_bBold, bool p_bItalic)
{
    // Handed over on each call because the window's device can have changed, or appeared, since
    // the last one. GetFont does the same.
    m_xFonts.SetDevice(GetDevice());
    m_xFonts.DefineFont(p_iIndex, p_krFace, p_iSize, p_bBold, p_bItalic);
}

void CTextFloatBox::SetContentIndentX(int32_t p_iIndent)
{
    if (p_iIndent != m_iIndentX) {
        m_iIndentX = p_iIndent;
        InvalidateWindow();
    }
}

// Relayout does not read the highlighted link, so a repaint is enough, and setting the same link
// again costs nothing.
void CTextFloatBox::SetHighlightLink(int64_t p_iLink)
{
    if (p_iLink != m_iHighlightLink) {
        m_iHighlightLink = p_iLink;
        InvalidateWindow();
    }
}

// The skin's normal font is the fallback for the lookup. Without a device or skin that fallback is
// null, so callers have to expect null.
CFont* CTextFloatBox::GetFont(int32_t p_iIndex)
{
    CDevAbstraction* pxDevice = GetDevice();
    m_xFonts.SetDevice(pxDevice);
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    return m_xFonts.GetFont(p_iIndex, pxSkin != nullptr ? pxSkin->GetFont(FONT_Normal) : nullptr);
}

// Returns the first visible item in document order whose box holds the point, or -1. The scroll
// offset is taken off first, as items are stored in content coordinates. The box grows by the
// tolerance on each side: an item at x 10 with width 50 and tolerance 2 is hit from 8 up to, but
// not including, 62. A negative tolerance counts as 0.
int32_t CTextFloatBox::HitTest(const YPnt& p_xPnt, int32_t p_iTolerance)
{
    const YPnt xOffset = GetClientOffset();
    const double fX = static_cast<double>(p_xPnt.x) - xOffset.x;
    const double fY = static_cast<double>(p_xPnt.y) - xOffset.y;
    const double fTol = std::max(p_iTolerance, 0);
    for (int32_t i = 0; i < m_xDoc.NumItems(); ++i) {
        const CTextFloatItem& krItem = m_xDoc.GetItem(i);
        if (krItem.IsVisible() && krItem.m_fX - fTol <= fX && fX < krItem.m_fX + krItem.m_fWidth + fTol &&
            krItem.m_fY - fTol <= fY && fY < krItem.m_fY + krItem.m_fRaise + krItem.m_fAscent + fTol) {
            return i;
        }
    }
    return -1;
}

// Has to run before Layout, which places the items by these sizes. Invisible items are skipped and
// keep their old values.
void CTextFloatBox::MeasureItems(CDevAbstraction* p_pxDevice)
{
    for (int32_t i = 0; i < m_xDoc.NumItems(); ++i) {
        if (!m_xDoc.GetItem(i).IsVisible()) {
            continue;
        }
        CTextFloatItem& rxItem = m_xDoc.EditItem(i);
        rxItem.m_fRaise = 0.0;
        if (rxItem.IsPicture()) {
            // This may load the picture. Its whole height counts as ascent, so it stands on the
            // baseline with nothing below.
            const YPnt xSize = GetImageSize(rxItem);
            rxItem.m_fWidth = xSize.x;
            rxItem.m_fAscent = xSize.y;
            rxItem.m_fDescent = 0.0;
            continue;
        }
        CFont* pxFont = GetFont(rxItem.m_iFont);
        rxItem.m_fWidth = p_pxDevice->GetTextWidth(pxFont, rxItem.m_sText);
        // The kind check protects the casts below: only a bitmap font may be read as CBmpFont.
        // Other kinds, and a null font, get an ascent and descent of 0.
        const bool bBmp = pxFont != nullptr && pxFont->GetKind() == kiFontKindBmp;
        rxItem.m_fAscent = bBmp ? static_cast<const CBmpFont*>(pxFont)->GetAscent() : 0;
        rxItem.m_fDescent = bBmp ? static_cast<const CBmpFont*>(pxFont)->GetDescent() : 0;
    }
}

// A content size that shows or hides the vertical bar changes the layout
// width, so the layout runs once more in that case.
void CTextFloatBox::Relayout()
{
    CDevAbstraction* pxDevice = GetDevice();
    if (pxDevice == nullptr) {
        return;
    }
    MeasureItems(pxDevice);
    for (int32_t iPass = 0; iPass < 2; ++iPass) {
        const bool bBarBefore = IsBarShown(SB_Vert);
        const YRct xFrame = GetFrameSize();
        const CScrollBar* pxBarV = GetScrollBar(SB_Vert);
        const CScrollBar* pxBarH = GetScrollBar(SB_Horz);
        // A bar takes room only while it is shown. With a width of 300, a frame of 2 on each side
        // and a bar of 16, the text gets 280.
        const int32_t iBarW = IsBarShown(SB_Vert) && pxBarV != nullptr ? pxBarV->GetWidth() : 0;
        const int32_t iBarH = IsBarShown(SB_Horz) && pxBarH != nullptr ? pxBarH->GetHeight() : 0;
        m_xDoc.SetLayoutSize(GetWidth() - xFrame.left - xFrame.right - iBarW,
                             GetHeight() - xFrame.top - xFrame.bottom - iBarH);
        m_xDoc.SetOrigin(xFrame.left + m_iIndentX, xFrame.top);
        m_xDoc.Layout();
        // Finds the lowest edge of the items, which need not belong to the last one.
        double fBottom = 0.0;
        for (int32_t i = 0; i < m_xDoc.NumItems(); ++i) {
            const CTextFloatItem& krItem = m_xDoc.GetItem(i);
            fBottom = std::max(fBottom, krItem.m_fY + krItem.m_fAscent + krItem.m_fDescent);
        }
        // Limited before the cast, because converting a double beyond the int32 range is
        // undefined. A bottom of 119.5 becomes 120.5 and then 120.
        const double fHeight = std::min(1.0 + fBottom, static_cast<double>(INT32_MAX));
        SetContentSize(GetWidth(), static_cast<int32_t>(fHeight));
        // The bar is as it was when the width was computed, so the layout fits and the second pass
        // is not needed.
        if (IsBarShown(SB_Vert) == bBarBefore) {
            break;
        }
        // Marks the placed text as outdated, so that the next pass lays it out for the changed
        // width.
        m_xDoc.SetDirty();
    }
    m_bLayoutDirty = false;
    InvalidateWindow();
}

int32_t CTextFloatBox::GetImageIndex(const YStr& p_krName)
{
    return FindOrLoadImage(m_axImages, p_krName, YStr());
}

// Reading the size loads the picture if need be. One that could not be loaded measures 0 by 0 and
// takes no room.
YPnt CTextFloatBox::GetImageSize(const CTextFloatItem& p_krItem)
{
    return ListImageSize(m_axImages, GetImageIndex(p_krItem.m_sText));
}

void CTextFloatBox::DrawImageItem(const CTextFloatItem& p_krItem, CPaintContext& p_rxContext, const YRct& p_krRect)
{
    DrawListImage(m_axImages, GetImageIndex(p_krItem.m_sText), p_rxContext, p_krRect);
}

// Always returns a valid index. A name that is refused or fails to load gets an entry too, without
// a bitmap, so later layouts and paints find it by name and do not try the file or log the error
// again.
int32_t CTextFloatBox::FindOrLoadImage(std::vector<STextFloatImage>& p_rxList, const YStr& p_krName,
                                       const YStr& p_krBase)
{
    for (size_t i = 0; i < p_rxList.size(); ++i) {
        if (p_rxList[i].m_sName == p_krName) {
            return static_cast<int32_t>(i);
        }
    }
    STextFloatImage xEntry;
    xEntry.m_sName = p_krName;
    YStr sPath;
    // A name that already begins with the base has it cut off, so the base is not applied twice:
    // with base "img/", both "img/a.png" and "a.png" become "a.png".
    const YStr sRelative =
        p_krName.Left(p_krBase.GetLength()) == p_krBase ? p_krName.Mid(p_krBase.GetLength()) : p_krName;
    // Only a path accepted by this check reaches Create; a refused name is logged and no file is
    // opened for it.
    if (!YConfinePath(p_krBase.c_str(), sRelative.c_str(), sPath)) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "Formatted text: image name '%s' refused", p_krName.c_str());
    } else {
        xEntry.m_xBitmap.Create(sPath);
        // The size is copied into the entry, so measuring works without asking the bitmap again.
        if (xEntry.m_xBitmap.IsNotNull()) {
            xEntry.m_iWidth = xEntry.m_xBitmap->GetWidth();
            xEntry.m_iHeight = xEntry.m_xBitmap->GetHeight();
        }
    }
    p_rxList.push_back(xEntry);
    return static_cast<int32_t>(p_rxList.size()) - 1;
}

YPnt CTextFloatBox::ListImageSize(const std::vector<STextFloatImage>& p_krList, int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(p_krList.size())) {
        return YPnt(0, 0);
    }
    const STextFloatImage& krEntry = p_krList[static_cast<size_t>(p_iIndex)];
    return YPnt(krEntry.m_iWidth, krEntry.m_iHeight);
}

void CTextFloatBox::DrawListImage(const std::vector<STextFloatImage>& p_krList, int32_t p_iIndex,
                                  CPaintContext& p_rxContext, const YRct& p_krRect)
{
    if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(p_krList.size())) {
        return;
    }
    const STextFloatImage& krEntry = p_krList[static_cast<size_t>(p_iIndex)];
    // Entries kept for failed names have no bitmap and are passed over here. Others are drawn from
    // the top left corner of the rectangle.
    if (krEntry.m_xBitmap.IsNotNull() && krEntry.m_iWidth > 0) {
        p_rxContext.DrawBitmap(YPnt(p_krRect.left, p_krRect.top), *krEntry.m_xBitmap, p_krRect, true);
    }
}

}  // namespace Weve
