// The news ticker notice window.
#include "clnGui/clnNewsTickerWindow.h"

#include "clnCardPlatform.h"
#include "clnGui/clnGameUIHost.h"
#include "clnGui/clnNewsTickerText.h"
#include "wefa/wefaVemlParser.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace cln {

namespace {
// Shows one notice as a small markup view that fits its height to its content and reacts to
// clicks. The constructor builds the text and the picture list once; UpdateVisualization then
// navigates to the internal document, for which LoadDocument parses that stored text. After
// layout, OnUpdateContent sets the height and tells the parent. Mouse messages update the hovered
// and pressed state that the cursor follows, and releasing the left button passes the notice's
// position to a bound script.
constexpr int32_t kiTickerWidth = 233;
constexpr int32_t kiTickerHeight = 20;
}  // namespace

CNewsTickerWindow::CNewsTickerWindow(const ZEM::CNewsTickerData& p_krData)
{
    SetBackgroundType(Weve::BT_None);
    // The text names its icon by an entry in m_axImages, so the two are filled together and belong
    // together.
    m_sText = BuildWindowText(p_krData, m_axImages);
    SetScrollType(Weve::SB_Horz, Weve::ST_NEVER);
    SetScrollType(Weve::SB_Vert, Weve::ST_NEVER);
    // The height is only a start value; OnUpdateContent replaces it, while the width stays.
    SetSize(kiTickerWidth, kiTickerHeight);
    SetFrame(true);
    SetCursor(kiCursorRest);
    m_vPosition = p_krData.m_vPos;
    Weve::CWindowMgr::Get().SetWindowFlags(GetHandle(), Weve::CWindowMgr::kiRecordEnterLeave, true);
}

// Adds the icon to the given table if needed and returns markup that refers to it by name. The
// message starts on a new line, even without a picture.
YStr CNewsTickerWindow::BuildWindowText(const ZEM::CNewsTickerData& p_krData,
                                        std::vector<Weve::STextFloatImage>& p_rxTable)
{
    IGameUIHost* pxHost = IGameUIHost::Get();
    const Weve::CBitmapPtr xIcon =
        pxHost != nullptr ? pxHost->ComposeCard(NewsTickerIconSpec(p_krData)) : Weve::CBitmapPtr();
    YStr sName;
    for (const Weve::STextFloatImage& krEntry : p_rxTable) {
        // A bitmap already in the table keeps its name, so the same icon is not entered twice.
        if (xIcon.IsNotNull() && krEntry.m_xBitmap.GetBitmap() == xIcon.GetBitmap()) {
            sName = krEntry.m_sName;
        }
    }
    if (xIcon.IsNotNull() && sName.IsEmpty()) {
        // Without a generated name the markup could not refer to the icon, so the notice is built
        // from its text alone.
        if (NewGuidText(sName)) {
            p_rxTable.push_back({xIcon, sName, xIcon->GetWidth(), xIcon->GetHeight()});
        } else {
            YLogHook::Log(Weve::CWindow::kpkLogChannel, kiLogWarn, "News ticker: no name for the icon, shown without");
        }
    }
    const YStr sPicture = sName.IsEmpty() ? YStr() : "\\{img -lalign " + sName + "}";
    return sPicture + "\n" + BuildNewsTickerTexts(p_krData).m_sVeml;
}

int32_t CNewsTickerWindow::GetCursorType() const
{
    // -0.0 and NaN compare as the Part says: -0.0 equals 0, NaN does not.
    if (m_vPosition.x == 0.0f && m_vPosition.y == 0.0f && m_vPosition.z == 0.0f) {
        // A position of exactly 0, 0, 0 counts as no place to go to, so the cursor stays at rest
        // even while hovered or pressed. With 0, 0, 5 it reacts.
        return kiCursorRest;
    }
    return m_bPressed ? kiCursorPressed : m_bHovered ? kiCursorHover : kiCursorRest;
}

void CNewsTickerWindow::SetMouseState(bool p_bHovered, bool p_bPressed)
{
    m_bHovered = p_bHovered;
    m_bPressed = p_bPressed;
    InvalidateWindow();
    // GetCursorType reads the two flags, so they have to be stored before this call.
    SetCursor(GetCursorType());
}

bool CNewsTickerWindow::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // A null message has no tag to test and goes straight to the base class.
    if (!p_krMsg) {
        return CVemlView::DispatchMessage(p_krMsg);
    }
    if (p_krMsg->HasTag(UIMsg::sMEnter)) {
        SetMouseState(true, m_bPressed);
        return true;
    }
    if (p_krMsg->HasTag(UIMsg::sMLeave)) {
        // Leaving also drops the pressed state, so a button released outside does not leave the
        // pressed cursor behind.
        SetMouseState(false, false);
        return true;
    }
    if (p_krMsg->HasTag(UIMsg::sMLDown)) {
        SetMouseState(m_bHovered, true);
        return true;
    }
    if (p_krMsg->HasTag(UIMsg::sMLUp)) {
        // The pressed state ends before the script is called. The script's answer then decides
        // whether the message counts as handled.
        SetMouseState(m_bHovered, false);
        return OnClick();
    }
    if (p_krMsg->HasTag(UIMsg::sMLDbl)) {
        // A double click is taken here without calling the script.
        SetMouseState(m_bHovered, false);
        return true;
    }
    return CVemlView::DispatchMessage(p_krMsg);
}

bool CNewsTickerWindow::OnClick()
{
    // With no script bound, the click still counts as handled.
    if (!m_xOnActivateNewtickerLink.IsBound()) {
        return true;
    }
    Weve::SScriptArgs xArgs;
    xArgs.m_vVector = m_vPosition;
    const int32_t iAnswer = m_xOnActivateNewtickerLink.Call(xArgs);
    if (iAnswer == Weve::kiScriptFailed) {
        Weve::CWindowMgr::Get().ShowScriptError();
    }
    // A script without the method counts as handled, like one that answers true. A failed call
    // shows the error and gives false.
    return iAnswer == Weve::kiScriptTrue || iAnswer == Weve::kiScriptNoMethod;
}

bool CNewsTickerWindow::UpdateVisualization()
{
    const bool bResult = CVemlView::UpdateVisualization();
    if (GetDevice() != nullptr) {
        // Loads the notice's text again once the base class has updated. Without a device this is
        // left out and m_bInitialized keeps its value.
        Navigate(kpkInternalDoc);
        m_bInitialized = false;
    }
    return bResult;
}

void CNewsTickerWindow::OnUpdateContent()
{
    // The layout has to be current before the content's height is read below.
    RelayoutIfDirty();
    const YRct xFrame = HasFlag(Weve::WF_Frame) ? GetFrameSize() : YRct();
    // Content 40 high with frame edges of 3 above and below gives a height of 46.
    SetSize(GetWidth(), xFrame.top + GetTrueClientSize().y + xFrame.bottom);
    if (Weve::CWindow* pxParent = GetParentWindow()) {
        // The height may have changed, so the parent has to arrange its content again.
        pxParent->InvalidateContent();
    }
    m_bInitialized = true;
}

// Whatever document the view asks for, it is the notice's text.
Weve::CVemlDocument* CNewsTickerWindow::LoadDocument(const YStr&)
{
    Weve::CVemlParser xParser;
    return xParser.Parse(m_sText.c_str());
}

void CNewsTickerWindow::ResetStyles()
{
    DefineNewsTickerStyle(*this, false);
}

int32_t CNewsTickerWindow::GetImageIndex(const YStr& p_krName)
{
    // Drawing and measuring both look up a picture here, so they arrive at the same entry for the
    // same name.
    return FindOrLoadImage(m_axImages, p_krName, GetCurrentFolder());
}

void CNewsTickerWindow::DrawImageItem(const Weve::CTextFloatItem& p_krItem, Weve::CPaintContext& p_rxContext,
                                      const YRct& p_krRect)
{
    DrawListImage(m_axImages, GetImageIndex(p_krItem.m_sText), p_rxContext, p_krRect);
}

YPnt CNewsTickerWindow::GetImageSize(const Weve::CTextFloatItem& p_krItem)
{
    return ListImageSize(m_axImages, GetImageIndex(p_krItem.m_sText));
}

void CNewsTickerWindow::DrawTextItem(const Weve::CTextFloatItem& p_krItem, Weve::CPaintContext& p_rxContext,
                                     const YRct& p_krRect)
{
    Weve::CDevAbstraction* pxDevice = GetDevice();
    // Without a device or a skin, the text is not drawn.
    if (pxDevice == nullptr ||
        Weve::CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) == nullptr) {
        return;
    }
    Weve::CTextFloatItem xLowered = p_krItem;
    // Works on a copy because the item is const. Adding the raise moves the text down: y 10 with
    // raise 3 is drawn at 13.
    xLowered.m_fY += p_krItem.m_fRaise;
    CTextFloatBox::DrawTextItem(xLowered, p_rxContext, p_krRect);
}

}  // namespace cln
