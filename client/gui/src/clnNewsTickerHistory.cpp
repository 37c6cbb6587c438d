// The news ticker's history of notices.
#include "clnGui/clnNewsTickerHistory.h"

#include "clnGui/clnNewsTickerText.h"

#include <cstdint>

namespace cln {

void CNewsTickerHistory::SetText(const YStr& p_krText)
{
    DefineNewsTickerStyle(*this, true);
    YStr sText = p_krText;
    sText.Replace("\n", "\\{br}");
    AppendFromNativeString(sText, true);
}

void CNewsTickerHistory::OnUpdateContent()
{
    RelayoutIfDirty();
    if (m_bAutoScroll) {
        ScrollToEnd();
    }
}

bool CNewsTickerHistory::UpdateVisualization()
{
    const bool bResult = CUIFloatBox::UpdateVisualization();
    DefineNewsTickerStyle(*this, true);
    return bResult;
}

void CNewsTickerHistory::AddEntry(const ZEM::CNewsTickerData& p_krData)
{
    m_axEntries.push_back(p_krData);
    SetText(BuildNewsTickerTexts(p_krData).m_sHistory);
    InvalidateContent();
    InvalidateWindow();
}

void CNewsTickerHistory::ClearHistory()
{
    Clear();
    m_axEntries.clear();
    SetText(YStr());
    InvalidateContent();
    InvalidateWindow();
}

void CNewsTickerHistory::SetAutoScroll(bool p_bAutoScroll)
{
    m_bAutoScroll = p_bAutoScroll;
    if (m_bAutoScroll) {
        ScrollToEnd();
    }
}

// One step back first, so that a view already at the end moves and
// announces it again. A hidden bar keeps a stale range: without a shown bar
// there is nothing to scroll.
void CNewsTickerHistory::ScrollToEnd()
{
    if (!IsBarShown(Weve::SB_Vert)) {
        return;
    }
    ScrollToV(GetScrollPosV() - 1);
    ScrollToV(INT32_MAX);
}

}  // namespace cln
