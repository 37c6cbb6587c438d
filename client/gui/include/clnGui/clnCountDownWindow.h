#pragma once
// A line of text in the skin's counter frame whose "$(name)" parts show
// game and campaign variables; hidden while empty.
#include "wefa/wefaWindow.h"

namespace cln {

class CCountDownWindow : public Weve::CWindow
{
public:
    static constexpr int32_t kiHeight = 53;
    static constexpr int32_t kiExtraWidth = 24;

    CCountDownWindow() = default;
    YStr GetClassDescription() const override { return "CCountDownWindow"; }
    // Expands "$(name)" in one pass over the text given.
    void SetText(const YStr& p_krText) override;
    void OnUpdateContent() override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;

    const YStr& GetShownText() const { return m_sText; }
    const YRct& GetTextRect() const { return m_xTextRect; }

    // A game variable, else a campaign variable of the profile (created
    // empty when it is read and missing); empty without either.
    static YStr GetVariable(const YStr& p_krName);
    static YStr ExpandVariables(const YStr& p_krText);

private:
    YStr m_sText;
    YRct m_xTextRect;
};

}  // namespace cln
