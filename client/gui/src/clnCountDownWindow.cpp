// The HUD's counter line with game and campaign variables.
#include "clnGui/clnCountDownWindow.h"

#include "clnGui/clnGameUIHost.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaVisualization.h"
#include "yem/yPropDB.h"

namespace cln {

namespace {

constexpr int32_t kiCountDownTextX = 14;
constexpr int32_t kiCountDownTextY = 32;

// Gives null while the window has no device, so callers must test the result before drawing or
// measuring.
const Weve::CVisualization* CountDownSkin(const Weve::CWindow& p_krWindow)
{
    Weve::CDevAbstraction* pxDevice = p_krWindow.GetDevice();
    return pxDevice != nullptr
               ? Weve::CVisualizationMgr::Get().GetVisualization(pxDevice, p_krWindow.GetVisualizationId())
               : nullptr;
}

}  // namespace

YStr CCountDownWindow::GetVariable(const YStr& p_krName)
{
    IGameUIHost* pxHost = IGameUIHost::Get();
    CPropDB* pxGame = pxHost != nullptr ? pxHost->GetGamePropDB() : nullptr;
    const YStr sPath = "Variables/" + p_krName;
    // The game's variables come first. A node found there hides a campaign variable of the same
    // name, even when it lacks a "value" child and so reads as empty text.
    const CPropDB::CNode* pkNode = pxGame != nullptr ? pxGame->FindNode(sPath.c_str(), false) : nullptr;
    if (pkNode != nullptr) {
        const CPropDB::CNode* pkValue = pkNode->Find("value");
        return pkValue != nullptr ? pkValue->Value() : YStr();
    }
    CPropDB* pxProfile = pxHost != nullptr ? pxHost->GetProfilePropDB() : nullptr;
    if (pxProfile == nullptr) {
        return YStr();
    }
    CPropDB::CNode* pxVariables = pxProfile->FindNode("Campaign/Variables", true);
    if (pxVariables == nullptr) {
        return YStr();
    }
    // The name is one child's name, never a path.
    const CPropDB::CNode* pkVariable = pxVariables->Find(p_krName);
    if (pkVariable == nullptr) {
        // An unknown name is entered with an empty value, so merely reading a variable can change
        // the profile. The next lookup then finds the node.
        pxVariables->AddValue(p_krName, YStr());
        return YStr();
    }
    return pkVariable->Value();
}

// One pass: the text after an inserted value is searched, the value itself
// never, so a value holding "$(...)" cannot make the text grow.
YStr CCountDownWindow::ExpandVariables(const YStr& p_krText)
{
    YStr sOut;
    int32_t iPos = 0;
    const int32_t iLength = p_krText.GetLength();
    while (iPos < iLength) {
        const int32_t iDollar = p_krText.Find('$', iPos);
        const int32_t iOpen = iDollar >= 0 ? p_krText.Find('(', iDollar) : -1;
        const int32_t iClose = iOpen >= 0 ? p_krText.Find(')', iOpen) : -1;
        // Without a "$", a "(" and a ")" in that order nothing more can be expanded, and the rest
        // is copied unchanged after the loop.
        if (iClose < 0) {
            break;
        }
        const YStr sName = p_krText.Mid(iOpen + 1, iClose - iOpen - 1);
        // The parenthesis must follow the dollar sign directly. For "$5 (a) $(b)" iDollar is 0 and
        // iOpen is 3, so "$5 (" is copied and the search goes on at 4, where "$(b)" is still
        // found.
        if (iOpen == iDollar + 1) {
            sOut += p_krText.Mid(iPos, iDollar - iPos) + GetVariable(sName);
            iPos = iClose + 1;
        } else {
            sOut += p_krText.Mid(iPos, iOpen + 1 - iPos);
            iPos = iOpen + 1;
        }
    }
    return sOut + p_krText.Mid(iPos);
}

void CCountDownWindow::SetText(const YStr& p_krText)
{
    // The text is stored already expanded, so a variable that changes later shows only after
    // another call.
    m_sText = ExpandVariables(p_krText);
    InvalidateContent();
}

void CCountDownWindow::OnUpdateContent()
{
    // Stays empty without a skin or font, which leaves kiExtraWidth as the whole window width
    // below.
    m_xTextRect = YRct();
    const Weve::CVisualization* pkSkin = CountDownSkin(*this);
    Weve::CFont* pxFont = pkSkin != nullptr ? pkSkin->GetFont(Weve::FONT_ToolTip) : nullptr;
    if (pxFont != nullptr) {
        const int32_t iWidth = pkSkin->GetTextWidth(GetDevice(), Weve::FONT_ToolTip, m_sText);
        int32_t iCell = 0;
        int32_t iAscent = 0;
        int32_t iDescent = 0;
        pkSkin->GetFontMetrics(Weve::FONT_ToolTip, iCell, iAscent, iDescent);
        m_xTextRect = YRct(kiCountDownTextX, kiCountDownTextY, kiCountDownTextX + iWidth, kiCountDownTextY + iCell);
    }
    // A text 100 wide spans 14 to 114 here, so the window becomes 100 plus kiExtraWidth wide. The
    // height does not depend on the font.
    SetSize(m_xTextRect.right - m_xTextRect.left + kiExtraWidth, kiHeight);
    // An empty text hides the whole window, frame included.
    SetVisible(!m_sText.IsEmpty());
    InvalidateWindow();
}

void CCountDownWindow::Paint(Weve::CPaintContext& p_rxContext)
{
    const Weve::CVisualization* pkSkin = CountDownSkin(*this);
    if (pkSkin == nullptr) {
        return;
    }
    // The frame is drawn before the text, or it would cover it.
    pkSkin->DrawFrame(p_rxContext, GetRect(), Weve::FT_Custom6, IsEnabled() ? 0 : 1);
    pkSkin->DrawTextAligned(p_rxContext, Weve::FONT_ToolTip, m_xTextRect, 1, m_sText, 0);
}

bool CCountDownWindow::UpdateVisualization()
{
    CWindow::UpdateVisualization();
    return true;
}

}  // namespace cln
