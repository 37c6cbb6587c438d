/*
 * A text label for a sequence item that sizes itself to its text and can be dragged with the
 * mouse. SetText stores the translated text and marks the content as outdated; OnUpdateContent
 * then measures the lines and sets the window size. A drag runs through DispatchMessage, which
 * moves the window, and OnChangePos, which passes the new position on to the item. The item is
 * also told when the window is destroyed, so m_pxItem must be null or point to a living item until
 * then.
 */
#include "clnSeq/clnItemTextWnd.h"

#include "clnSeq/clnItemText.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <algorithm>

namespace {

// The lines of a text whose line breaks may be written as a backslash and
// the letter n.
std::vector<YStr> SeqTextLines(YStr p_sText)
{
    p_sText.Replace("\\n", "\n");
    std::vector<YStr> vsLines;
    int32_t iFrom = 0;
    for (;;) {
        const int32_t iBreak = p_sText.Find('\n', iFrom);
        if (iBreak < 0) {
            // The rest after the last break is added even when empty: an empty text gives one
            // empty line, and "a\n" gives "a" and an empty line.
            vsLines.push_back(p_sText.Mid(iFrom));
            return vsLines;
        }
        vsLines.push_back(p_sText.Mid(iFrom, iBreak - iFrom));
        iFrom = iBreak + 1;
    }
}

YPnt SeqTextMsgPos(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = Weve::WefaWordA(p_krMsg);
    return YPnt(Weve::WefaPosX(iWord), Weve::WefaPosY(iWord));
}

}  // namespace

CItemTextWnd::CItemTextWnd(CItemText* p_pxItem) : m_pxItem(p_pxItem)
{
    SetTextColor(YColor(kdwTextColor));
    // The only display option the toolkit's control starts with on.
    SetWefaAlpha(false);
}

CItemTextWnd::~CItemTextWnd()
{
    if (m_pxItem != nullptr) {
        m_pxItem->OnWindowGone();
    }
}

void CItemTextWnd::SetText(const YStr& p_krText)
{
    CStaticCtrlEx::SetText(Weve::CLocalizer::Get().Translate(p_krText));
    InvalidateContent();
}

void CItemTextWnd::OnUpdateContent()
{
    CStaticCtrlEx::OnUpdateContent();
    Weve::CDevAbstraction* pxDevice = GetDevice();
    if (pxDevice == nullptr) {
        return;
    }
    Weve::CFont* pxFont = GetFontObject();
    const std::vector<YStr> vsLines = SeqTextLines(GetText());
    int32_t iWidest = 0;
    for (const YStr& krLine : vsLines) {
        iWidest = std::max(iWidest, pxDevice->GetTextWidth(pxFont, krLine));
    }
    // Only a bitmap font supplies a line height here. With another kind of font, or none, the
    // lines count as 0 high and the window is just kiExtraHeight tall.
    const int32_t iLineHeight = pxFont != nullptr && pxFont->GetKind() == Weve::kiFontKindBmp
                                    ? static_cast<const Weve::CBmpFont*>(pxFont)->GetCellHeight()
                                    : 0;
    SetSize(iWidest, static_cast<int32_t>(vsLines.size()) * iLineHeight + kiExtraHeight);
}

void CItemTextWnd::Paint(Weve::CPaintContext& p_rxContext)
{
    // The background goes below the text drawn by the base class, and the drag frame on top of
    // both.
    p_rxContext.FillRect(GetRect(), YColor(kdwBackColor), false);
    CStaticCtrlEx::Paint(p_rxContext);
    if (m_bDragging) {
        p_rxContext.DrawRect(GetRect(), YColor(kdwDragFrame));
    }
}

YStr CItemTextWnd::GetClassDescription() const
{
    return YStr("CStaticCtrl Label = ") + GetText();
}

bool CItemTextWnd::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == Weve::UIMsg::sMLDown) {
        if (m_bDraggable) {
            Weve::CWindowMgr::Get().SetCapture(this);
            m_bDragging = true;
            m_xGrab = SeqTextMsgPos(p_krMsg);
            InvalidateWindow();
        }
        return true;
    }
    if (xId == Weve::UIMsg::sMMove) {
        // A grab point of (-1, -1) stands for no drag. Otherwise the window moves by the distance
        // from the grab point: at x 100, grabbed at 10 with the mouse now at 15, it goes to 105.
        if (m_xGrab.x != -1 || m_xGrab.y != -1) {
            const YPnt xMouse = SeqTextMsgPos(p_krMsg);
            const YPnt xPos = GetPos();
            SetPos(xPos.x + xMouse.x - m_xGrab.x, xPos.y + xMouse.y - m_xGrab.y);
        }
        return true;
    }
    if (xId == Weve::UIMsg::sMLUp) {
        if (m_xGrab.x != -1 || m_xGrab.y != -1) {
            m_xGrab = YPnt(-1, -1);
            Weve::CWindowMgr::Get().ReleaseCapture(this);
            m_bDragging = false;
            InvalidateWindow();
        }
        return true;
    }
    return CStaticCtrlEx::DispatchMessage(p_krMsg);
}

bool CItemTextWnd::OnChangePos()
{
    // Only positions set during a drag reach the item; a move made by other code isn't reported
    // back to it.
    if (m_bDragging && m_pxItem != nullptr) {
        const YPnt xPos = GetPos();
        m_pxItem->OnWindowDragged(xPos.x, xPos.y);
    }
    return CStaticCtrlEx::OnChangePos();
}
