#pragma once
// Every news ticker notice of the game in one scrolling text: entries are
// appended, never replaced, and the view follows the last one while
// auto-scroll is on.
#include "clnGui/clnUIFloatBox.h"
#include "zem/zemNewsTickerData.h"

#include <vector>

namespace cln {

class CNewsTickerHistory : public CUIFloatBox
{
public:
    CNewsTickerHistory() = default;
    YStr GetClassDescription() const override { return "CNewsTickerHistory"; }
    // Appends the text (line feeds as line breaks) with the ticker's fonts
    // and colours.
    void SetText(const YStr& p_krText) override;
    // Lays out, then scrolls to the end while auto-scroll is on.
    void OnUpdateContent() override;
    bool UpdateVisualization() override;

    void AddEntry(const ZEM::CNewsTickerData& p_krData);
    void ClearHistory();
    int32_t NumEntries() const { return static_cast<int32_t>(m_axEntries.size()); }
    bool GetAutoScroll() const { return m_bAutoScroll; }
    void SetAutoScroll(bool p_bAutoScroll);

private:
    void ScrollToEnd();

    std::vector<ZEM::CNewsTickerData> m_axEntries;
    bool m_bAutoScroll = true;
};

}  // namespace cln
