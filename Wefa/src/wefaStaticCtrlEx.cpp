/*
 * Keeps the state of the extended label and splits its text into the lines that are later measured
 * and painted. Changes of text, wrapping or window size only mark the content as stale;
 * OnUpdateContent then runs Layout, which fills m_asLines and, with automatic size on, fits the
 * window to them. Height and width are computed from m_asLines, so they are only as fresh as the
 * last layout. A bitmap takes precedence over the text when sizing, and setting a new text drops
 * it.
 */
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaControlAttrib.h"
#include "wefaControlWrap.h"

#include <algorithm>

namespace Weve {

namespace {
// Taken off the window's width to get the room for wrapping.
constexpr int32_t kiStaticExMargin = 5;
// The least width GetAutoSizeWidth reports, also without a device.
constexpr int32_t kiStaticExMinWidth = 10;

// Ties a frame name to the element numbers that the skin is given for the frame and for the
// background.
struct SStaticExFrame
{
    const char* m_pkName;
    int32_t m_iFrame;
    int32_t m_iBackground;
};

// clang-format off
constexpr SStaticExFrame kaxStaticExFrames[] = {
    {"Custom1", 13, 9},  {"Custom2", 14, 10},       {"Custom3", 15, 9},       {"Custom3Hovered", 16, 9},
    {"Custom3Down", 17, 9}, {"Custom4", 18, 11},    {"Custom5", 19, 0},       {"Custom6", 20, 0},
    {"Custom5Hovered", 21, 0}, {"Custom5Down", 22, 0}, {"GroupBox", 12, 0},   {"Window", 7, 0},
    {"ToolTip", 0, 7},   {"BtnUp", 2, 1},           {"BtnDown", 5, 1},        {"BtnUpActive", 3, 1},
    {"BtnUpHovered", 4, 1},
};
// clang-format on

// "\n" and "\t" written as two characters become the characters.
bool StaticExUnescape(YStr& p_rsText)
{
    // Both replacements must run, so their counts are added. Joining the calls with || would skip
    // the tabs whenever a line feed had been replaced.
    const int32_t iLines = p_rsText.Replace("\\n", "\n");
    return iLines + p_rsText.Replace("\\t", "\t") > 0;
}
}  // namespace

CStaticCtrlEx::CStaticCtrlEx()
{
    SetFrame(false);
    SetSize(50, 20);
}

CStaticCtrlEx::CStaticCtrlEx(const YPnt& p_krPos, const YStr& p_krText, int32_t p_iAlignH, int32_t p_iAlignV)
{
    SetFrame(false);
    // The alignments are stored after this without their setter; the text does not depend on them.
    SetText(p_krText);
    SetPos(p_krPos);
    m_iAlignH = p_iAlignH;
    m_iAlignV = p_iAlignV;
}

CStaticCtrlEx::CStaticCtrlEx(const YPnt& p_krPos, const CBitmapPtr& p_krBitmap) : m_xBitmap(p_krBitmap)
{
    SetFrame(false);
    SetPos(p_krPos);
}

CStaticCtrlEx::~CStaticCtrlEx()
{
    // Passes the font together with the device recorded for it. SetFont hands over both fields,
    // while UpdateVisualization sets only the font, taken from the skin.
    ControlReleaseFont(m_pxFont, m_pxFontDevice);
}

CVisualization* CStaticCtrlEx::GetSkin() const
{
    CDevAbstraction* pxDevice = GetDevice();
    return pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
}

YStr CStaticCtrlEx::GetClassDescription() const
{
    return YStr("CStaticCtrl Label = ") + GetText();
}

bool CStaticCtrlEx::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && (p_krMsg->HasTag(UIMsg::sWAct) || p_krMsg->HasTag(UIMsg::sWDeAct))) {
        return false;
    }
    return CWindow::DispatchMessage(p_krMsg);
}

void CStaticCtrlEx::SetText(const YStr& p_krText)
{
    // With a bitmap shown, even the same text must go through, because that is what removes the
    // bitmap.
    if (m_xBitmap.IsNull() && GetText() == p_krText) {
        return;
    }
    CWindow::SetText(p_krText);
    m_xBitmap.Release();
    InvalidateContent();
}

void CStaticCtrlEx::SetBitmap(const YStr& p_krFileName)
{
    if ((m_xBitmap.IsNotNull() && m_xBitmap->GetName() == p_krFileName) ||
        (m_xBitmap.IsNull() && p_krFileName.IsEmpty())) {
        return;
    }
    ControlLoadBitmap(m_xBitmap, p_krFileName);
    // A bitmap changes the size only with automatic size on, and then right away, since it needs
    // no line layout.
    if (m_bAutoSize) {
        SizeToContent(false);
    }
    InvalidateWindow();
}

void CStaticCtrlEx::SetBitmap(const CBitmapPtr& p_krBitmap)
{
    if (m_xBitmap.Get() == p_krBitmap.Get()) {
        return;
    }
    m_xBitmap = p_krBitmap;
    if (m_bAutoSize) {
        SizeToContent(false);
    }
    InvalidateWindow();
}

void CStaticCtrlEx::SetFont(const YStr& p_krFace, int32_t p_iSize, int32_t p_iWeight)
{
    ControlMakeFont(*this, p_krFace, p_iSize, p_iWeight, m_pxFont, m_pxFontDevice);
    InvalidateWindow();
}

// clang-format off
void CStaticCtrlEx::SetSpecialProperty(int32_t p_iProperty) { if (m_iSpecial != p_iProperty) { m_iSpecial = p_iProperty; InvalidateWindow(); } }
void CStaticCtrlEx::SetTextIndent(int32_t p_iIndent)       { if (m_iTextIndent != p_iIndent) { m_iTextIndent = p_iIndent; InvalidateWindow(); } }
void CStaticCtrlEx::SetWefaAlpha(bool p_bOn)               { if (m_bWefaAlpha != p_bOn) { m_bWefaAlpha = p_bOn; InvalidateWindow(); } }
// clang-format on

void CStaticCtrlEx::SetTextAlign(int32_t p_iAlignH, int32_t p_iAlignV)
{
    if (m_iAlignH != p_iAlignH || m_iAlignV != p_iAlignV) {
        m_iAlignH = p_iAlignH;
        m_iAlignV = p_iAlignV;
        InvalidateWindow();
    }
}

void CStaticCtrlEx::SetTextColor(const YColor& p_krColor)
{
    if (m_xTextColor != p_krColor) {
        m_xTextColor = p_krColor;
        m_bOwnTextColor = true;
    }
}

void CStaticCtrlEx::SetTextOutline(bool p_bOn)
{
    m_bOutline = p_bOn;
    InvalidateWindow();
}

void CStaticCtrlEx::SetWordWrap(bool p_bOn)
{
    if (m_bWordWrap != p_bOn) {
        m_bWordWrap = p_bOn;
        // Other lines result, so a repaint alone would still show the old ones.
        InvalidateContent();
    }
}

void CStaticCtrlEx::SetFrameType(const YStr& p_krName)
{
    // Defaults first, so a name that is not in the table leaves a defined frame and background
    // instead of those set before.
    m_iFrameElement = FT_WindowFixed;
    m_iBackgroundElement = BG_Normal;
    for (const SStaticExFrame& krFrame : kaxStaticExFrames) {
        // For example "btnup" matches "BtnUp" and gives frame 2 and background 1.
        if (p_krName.CompareNoCase(krFrame.m_pkName) == 0) {
            m_iFrameElement = krFrame.m_iFrame;
            m_iBackgroundElement = krFrame.m_iBackground;
            break;
        }
    }
    InvalidateWindow();
}

bool CStaticCtrlEx::OnResize()
{
    InvalidateContent();
    return true;
}

void CStaticCtrlEx::OnUpdateContent()
{
    Layout(false);
}

bool CStaticCtrlEx::UpdateVisualization()
{
    const CVisualization* pxSkin = GetSkin();
    // The skin's font is only a fallback for a label without one. Its colour is taken in the same
    // step, unless the label has a colour of its own.
    if (pxSkin != nullptr && m_pxFont == nullptr) {
        m_pxFont = pxSkin->GetFont(0);
        if (!m_bOwnTextColor) {
            m_xTextColor = pxSkin->GetTextColor(0);
        }
    }
    if (m_bAutoSize) {
        SizeToContent(false);
    }
    return CWindow::UpdateVisualization();
}

int32_t CStaticCtrlEx::LineHeight() const
{
    return ControlFontHeight(m_pxFont);
}

// Needs a device, which callers check first. Without lines the result is 0.
int32_t CStaticCtrlEx::WidestLine() const
{
    CDevAbstraction* pxDevice = GetDevice();
    int32_t iWidest = 0;
    for (const YStr& krLine : m_asLines) {
        iWidest = std::max(iWidest, pxDevice->GetTextWidth(m_pxFont, krLine));
    }
    return iWidest;
}

// Rebuilds m_asLines from the text. Without a device the list stays empty, as nothing can be
// measured. p_bKeepWidth matters only with automatic size on.
void CStaticCtrlEx::Layout(bool p_bKeepWidth)
{
    m_asLines.clear();
    CDevAbstraction* pxDevice = GetDevice();
    if (pxDevice == nullptr) {
        return;
    }
    YStr sText = GetText();
    if (StaticExUnescape(sText)) {
        // Stores the converted text through the base class, because the label's own SetText would
        // drop a bitmap and mark the content stale again.
        CWindow::SetText(sText);
    }
    const int32_t iAvail = GetWidth() - kiStaticExMargin;
    const FControlTextWidth fnWidth = [this, pxDevice](const YStr& p_krText) {
        return pxDevice->GetTextWidth(m_pxFont, p_krText);
    };
    int32_t iStart = 0;
    // Cuts at each line feed: "ab\ncd" gives "ab" from 0 to 2, then starts at 3 and takes "cd".
    // The piece after the last feed is always added, so an empty text passes through once as an
    // empty line.
    for (;;) {
        const int32_t iFeed = sText.Find('\n', iStart);
        const YStr sLine = sText.Mid(iStart, (iFeed < 0 ? sText.GetLength() : iFeed) - iStart);
        if (m_bWordWrap) {
            WrapControlLine(sLine, iAvail, fnWidth, m_asLines);
        } else {
            m_asLines.push_back(sLine);
        }
        if (iFeed < 0) {
            break;
        }
        iStart = iFeed + 1;
    }
    if (m_bAutoSize) {
        SizeToContent(p_bKeepWidth);
    }
}

// Fits the window to the bitmap if there is one, whatever p_bKeepWidth says, otherwise to the
// lines of the last layout.
void CStaticCtrlEx::SizeToContent(bool p_bKeepWidth)
{
    if (GetDevice() == nullptr) {
        return;
    }
    if (m_xBitmap.IsNotNull()) {
        SetSize(m_xBitmap->GetWidth(), m_xBitmap->GetHeight());
        return;
    }
    // Three lines of height 12 give 36, or 37 with the outline.
    const int32_t iHeight = static_cast<int32_t>(m_asLines.size()) * LineHeight() + (m_bOutline ? 1 : 0);
    SetSize(p_bKeepWidth ? GetWidth() : WidestLine(), iHeight);
}

int32_t CStaticCtrlEx::GetAutoSizeWidth()
{
    if (GetDevice() == nullptr) {
        return kiStaticExMinWidth;
    }
    return std::max(WidestLine(), kiStaticExMinWidth);
}

int32_t CStaticCtrlEx::GetAutoSizeHeight()
{
    // Lays out afresh so the count matches the present text and width. Keeping the width matters:
    // fitting it here would change the very width the lines were wrapped to.
    Layout(true);
    return static_cast<int32_t>(m_asLines.size()) * LineHeight() + (m_bOutline ? 1 : 0);
}

}  // namespace Weve
