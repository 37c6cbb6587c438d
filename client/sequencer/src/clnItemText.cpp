/*
 * Shows a line of text over the desktop for the time of a sequence item, standing still or
 * scrolling across. The constructor makes the text window hidden; Start shows it, Update places it
 * from the elapsed share of the length, and End hides it. Setters for text, font, alignment and
 * position keep the members and the window in step, and the members are what gets archived. The
 * property control maps its nine rows to these setters.
 */
#include "clnSeq/clnItemText.h"

#include "clnObjects/clnModeView.h"
#include "clnSeq/clnItemTextWnd.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "wefa/wefaWindow.h"
#include "yem/yArc.h"
#include "yem/yConfig.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxTextWindow = {
    "Text", "Text", 0xff005b7f, 0xff005b7f, true, 14, 12, false,
};
// clang-format on

constexpr const char* kapkScrollNames[] = {"Still", "BottomTop", "TopBottom", "LeftRight", "RightLeft"};
// Indexed by the alignment value in GetKindRow, so the order must match the alignment constants.
constexpr const char* kapkAlignNames[] = {"Left", "Center", "Right"};

// trunc() of a float, held inside the pixel range a screen can have.
int32_t SeqTextPixel(float p_fValue)
{
    // NaN would pass through the clamp unchanged, so it is caught here along with the infinities.
    if (!std::isfinite(p_fValue)) {
        return 0;
    }
    // Clamping comes before the cast because converting a float outside the int32_t range is
    // undefined; 1.0e9 fits.
    return static_cast<int32_t>(std::clamp(p_fValue, -1.0e9f, 1.0e9f));
}

}  // namespace

namespace cln {

const char* SeqTextScrollName(int32_t p_iMode)
{
    // Mode 0 and values outside the table both give "Still".
    return p_iMode > 0 && p_iMode < static_cast<int32_t>(std::size(kapkScrollNames)) ? kapkScrollNames[p_iMode]
                                                                                     : kapkScrollNames[0];
}

int32_t SeqTextScrollOf(const YStr& p_krName)
{
    // The index found is returned as the mode, so "TopBottom" gives 2, and the table must keep the
    // order of the scroll constants. The search can skip index 0 because unknown text ends as
    // kiStill anyway.
    for (int32_t i = 1; i < static_cast<int32_t>(std::size(kapkScrollNames)); ++i) {
        if (p_krName == YStr(kapkScrollNames[i])) {
            return i;
        }
    }
    return CItemText::kiStill;
}

}  // namespace cln

CItemText::CItemText() : m_pxWindow(new CItemTextWnd(this))
{
    // Without a desktop the window still exists but has no parent, and Update then leaves it
    // alone.
    if (Weve::CWindow* pxDesktop = cln::ISeqHost::Get().GetDesktopWindow()) {
        pxDesktop->AddChild(m_pxWindow);
    }
    m_pxWindow->SetVisible(false);
    ApplyFont();
    m_pxWindow->SetText(m_sText);
    m_pxWindow->SetTextAlign(m_iAlign, Weve::CStaticCtrlEx::TAV_Center);
    // Calls the base version so that no item window is placed while the object is still being
    // built.
    CSeqGlobalItem::SetLength(5.0f, false);
}

CItemText::~CItemText()
{
    if (m_pxWindow != nullptr) {
        m_pxWindow->Detach();
        // The item deletes the window itself, even though the window was added to the desktop as a
        // child.
        delete m_pxWindow;
    }
}

const SeqItemWindowDesc& CItemText::WindowDesc()
{
    return kxTextWindow;
}

const SeqItemWindowDesc& CItemText::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemText::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlText>(p_pxWindow, *this);
}

void CItemText::SetCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    CSeqGlobalItem::SetCtrl(p_pxWindow);
    if (m_pxWindow != nullptr) {
        // The text can be dragged only while the item has a window on the sequence track; passing
        // null ends that.
        m_pxWindow->SetDraggable(p_pxWindow != nullptr);
    }
}

void CItemText::Start(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    cln::ISeqHost& rxHost = cln::ISeqHost::Get();
    YConfig* pxConfig = rxHost.GetConfig();
    // Without a configuration the option counts as on.
    const bool bOption = pxConfig == nullptr || pxConfig->GetSetB(kpkShowKey, true);
    const cln::ISeqMode* pkMode = rxHost.GetMode();
    const bool bEditor = pkMode != nullptr && pkMode->GetModeKind() == cln::IModeView::kiKindLevelEditor;
    // In the level editor the text is shown even with the option off, so that it can still be
    // edited.
    if (!bEditor && !bOption) {
        return;
    }
    if (m_pxWindow != nullptr) {
        m_pxWindow->SetVisible(true);
    }
}

// Works out the window position for a progress of 0 to 1. A scroll covers the desktop plus the
// window itself, so the text starts and ends just out of sight. With BottomTop, a desktop 600 high
// and a window 40 high, y runs from 600 at progress 0 over 600 - 320 = 280 at 0.5 to -40 at 1.
YPnt CItemText::PlaceAt(double p_fProgress, const YPnt& p_krDesktop, const YPnt& p_krWindow) const
{
    const float fW = static_cast<float>(p_krDesktop.x);
    const float fH = static_cast<float>(p_krDesktop.y);
    const float fProgress = static_cast<float>(p_fProgress);
    // The stored position counts in a frame of kiFrameWidth by kiFrameHeight and is scaled to the
    // desktop: half the frame width becomes 640 on a desktop 1280 wide. Scrolling replaces one
    // coordinate, and the other keeps this value.
    YPnt xAt(SeqTextPixel(static_cast<float>(m_iPosX) / kiFrameWidth * fW),
             SeqTextPixel(static_cast<float>(m_iPosY) / kiFrameHeight * fH));
    const int32_t iAcrossH = SeqTextPixel((fH + static_cast<float>(p_krWindow.y)) * fProgress);
    const int32_t iAcrossW = SeqTextPixel((fW + static_cast<float>(p_krWindow.x)) * fProgress);
    switch (m_iScroll) {
    case kiBottomTop:
        xAt.y = p_krDesktop.y - iAcrossH;
        break;
    case kiTopBottom:
        xAt.y = iAcrossH - p_krWindow.y;
        break;
    case kiLeftRight:
        xAt.x = iAcrossW - p_krWindow.x;
        break;
    case kiRightLeft:
        xAt.x = p_krDesktop.x - iAcrossW;
        break;
    // A still text, or an unknown mode, stays at the scaled position whatever the progress.
    default:
        break;
    }
    return xAt;
}

void CItemText::Update(CSequence& p_rxSequence, float p_fTime)
{
    (void)p_rxSequence;
    const Weve::CWindow* pkDesktop = m_pxWindow != nullptr ? m_pxWindow->GetParentWindow() : nullptr;
    if (pkDesktop == nullptr) {
        return;
    }
    // A time before the item's start counts as progress 0. There is no upper limit, so a time past
    // the end carries a scrolling text further out.
    const double fElapsed = std::max(0.0, static_cast<double>(p_fTime) - static_cast<double>(GetStart()));
    // A length of 0 or less has run through.
    const double fProgress = GetLength() > 0.0f ? fElapsed / static_cast<double>(GetLength()) : 1.0;
    // The sizes are read anew on each update, so a resized desktop or a changed text is taken into
    // account at once.
    m_pxWindow->SetPos(PlaceAt(fProgress, pkDesktop->GetSize(), m_pxWindow->GetSize()));
}

void CItemText::End(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    Reset();
}

void CItemText::Reset()
{
    if (m_pxWindow != nullptr) {
        m_pxWindow->SetVisible(false);
    }
}

void CItemText::SetStart(float p_fStart, bool p_bClamp)
{
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    AfterPlace();
}

void CItemText::SetLength(float p_fLength, bool p_bClamp)
{
    if (p_fLength != GetLength()) {
        CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    }
    // Runs even when the length is unchanged, so the item window is placed and the track redrawn
    // in either case.
    AfterPlace();
}

void CItemText::AfterPlace() const
{
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
        GetCtrl()->RedrawTrack();
    }
}

void CItemText::SetText(const YStr& p_krText)
{
    m_sText = p_krText;
    if (m_pxWindow != nullptr) {
        m_pxWindow->SetText(m_sText);
    }
}

void CItemText::SetFont(const YStr& p_krFace, int32_t p_iSize, int32_t p_iWeight)
{
    // An unchanged font returns early, which spares the window a needless rebuild of its content.
    if (p_krFace == m_sFontFace && p_iSize == m_iFontSize && p_iWeight == m_iFontWeight) {
        return;
    }
    m_sFontFace = p_krFace;
    m_iFontSize = p_iSize;
    m_iFontWeight = p_iWeight;
    ApplyFont();
}

void CItemText::ApplyFont()
{
    if (m_pxWindow != nullptr) {
        m_pxWindow->SetFont(m_sFontFace, m_iFontSize, m_iFontWeight);
        m_pxWindow->InvalidateContent();
    }
}

void CItemText::SetAlignment(int32_t p_iAlign)
{
    m_iAlign = p_iAlign;
    if (m_pxWindow != nullptr) {
        m_pxWindow->SetTextAlign(m_iAlign, Weve::CStaticCtrlEx::TAV_Center);
    }
}

void CItemText::SetPosition(int32_t p_iX, int32_t p_iY)
{
    m_iPosX = p_iX;
    m_iPosY = p_iY;
    if (m_pxWindow != nullptr) {
        m_pxWindow->SetPos(p_iX, p_iY);
    }
}

// Takes over a position that comes from the window, so only the members change; SetPosition also
// moves the window.
void CItemText::OnWindowDragged(int32_t p_iX, int32_t p_iY)
{
    m_iPosX = p_iX;
    m_iPosY = p_iY;
}

void CItemText::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    // A value without use that holds its place in the archive between the version and the font
    // name. Dropping it would shift the fields after it.
    uint32_t iUnused = 0;
    ::DoYArc(p_rxArc, iUnused);
    ::DoYArc(p_rxArc, m_sFontFace);
    ::DoYArc(::DoYArc(::DoYArc(p_rxArc, m_iFontSize), m_iFontWeight), m_iScroll);
    ::DoYArc(p_rxArc, m_sText);
    ::DoYArc(::DoYArc(::DoYArc(p_rxArc, m_iPosX), m_iPosY), m_iAlign);
    // The window was set up from the initial member values, so text and font that have just been
    // read must be passed on to it. When writing, or if the archive is not open, the window stays
    // as it is.
    if (p_rxArc.Reading() && p_rxArc.IsOpen() && m_pxWindow != nullptr) {
        m_pxWindow->SetText(m_sText);
        ApplyFont();
    }
}

PropRowDesc CItemPropCtrlText::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    switch (p_iRow) {
    case 0:
        xRow.m_sLabel = "text:";
        // The current text goes into the choices, because a text row with fewer than two pieces
        // becomes an edit field filled from there.
        xRow.m_sChoices = m_rxText.GetText();
        break;
    // Separators only: SetKindRow ignores both rows, but they take up an index, so the numbers
    // here and there must stay in line.
    case 1:
    case 5:
        xRow.m_iKind = kiPropSeparator;
        break;
    case 2:
        xRow.m_sChoices = "&nosort\tCourier New\tTahoma\tVerdana\tFixed Sys\tLucida Console\tLucida Sans Unicode";
        xRow.m_sValue = m_rxText.GetFontFace();
        break;
    case 3:
        xRow.m_sLabel = "size: ";
        xRow.m_sChoices = "&nosort\t8\t9\t10\t11\t12\t14\t16\t18\t20\t22\t24\t26\t28\t36\t48\t72";
        xRow.m_sValue = YStr::Create("%d", m_rxText.GetFontSize());
        break;
    case 4: {
        const int32_t iAlign = m_rxText.GetAlignment();
        xRow.m_sLabel = "Align: ";
        xRow.m_sChoices = "&nosort\tLeft\tCenter\tRight";
        // Values other than center and right show as "Left", which also keeps the index inside the
        // table.
        xRow.m_sValue =
            iAlign == CItemText::kiCenter || iAlign == CItemText::kiRight ? kapkAlignNames[iAlign] : kapkAlignNames[0];
        break;
    }
    case 6:
        xRow.m_sLabel = "anim mode: ";
        xRow.m_sChoices = "&nosort\tStill\tBottomTop\tTopBottom\tLeftRight\tRightLeft";
        xRow.m_sValue = cln::SeqTextScrollName(m_rxText.GetScrollMode());
        break;
    case 7:
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = "pos_x: ";
        xRow.m_sChoices = YStr::Create("%d\t%d\t%d", 0, CItemText::kiFrameWidth, 1);
        xRow.m_sValue = YStr::Create("%d", m_rxText.GetPosX());
        break;
    // Reached for row 8, the vertical position.
    default:
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = "pos_y: ";
        xRow.m_sChoices = YStr::Create("%d\t%d\t%d", 0, CItemText::kiFrameHeight, 1);
        xRow.m_sValue = YStr::Create("%d", m_rxText.GetPosY());
        break;
    }
    return xRow;
}

bool CItemPropCtrlText::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    switch (p_iRow) {
    case 0:
        m_rxText.SetText(p_krText);
        break;
    case 2:
        // Face and size are edited in separate rows but set together, so the parts not edited are
        // passed back unchanged; the weight has no row of its own.
        m_rxText.SetFont(p_krText, m_rxText.GetFontSize(), m_rxText.GetFontWeight());
        break;
    case 3:
        m_rxText.SetFont(m_rxText.GetFontFace(), cln::PropTextInt(p_krText), m_rxText.GetFontWeight());
        break;
    case 4:
        m_rxText.SetAlignment(p_krText == YStr("Right")    ? CItemText::kiRight
                              : p_krText == YStr("Center") ? CItemText::kiCenter
                                                           : CItemText::kiLeft);
        break;
    case 6:
        m_rxText.SetScrollMode(cln::SeqTextScrollOf(p_krText));
        break;
    case 7:
        // The other coordinate is read back from the item, so editing one row after a drag keeps
        // the dragged value of the other.
        m_rxText.SetPosition(cln::PropTextInt(p_krText), m_rxText.GetPosY());
        break;
    case 8:
        m_rxText.SetPosition(m_rxText.GetPosX(), cln::PropTextInt(p_krText));
        break;
    default:
        break;
    }
    // False for each row, since none of the values changes which rows there are.
    return false;
}
