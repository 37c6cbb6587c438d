#pragma once
// The texts of a news ticker record: the sender prefix and the message in
// the help markup of the ticker window and in the formatted text of the
// history, the record's icon, and the fonts and colour names both define.
// Player names and players' chat lines enter either markup as plain text.
#include "wefa/wefaTextFloatBox.h"
#include "zem/zemNewsTickerData.h"

namespace cln {

struct SNewsTickerTexts
{
    // Help markup (the ticker window's document).
    YStr m_sVeml;
    // Formatted text (the history's lines).
    YStr m_sHistory;
};

// The prefix and the message part of the record in both markups.
SNewsTickerTexts BuildNewsTickerTexts(const ZEM::CNewsTickerData& p_krData);

// The card-bitmap specification of the record's icon.
YStr NewsTickerIconSpec(const ZEM::CNewsTickerData& p_krData);

// Text that the help markup reads back unchanged: backslashes doubled, and
// a blank after a trailing one (no tag could follow it).
YStr EscapeVemlText(const YStr& p_krText);

// Fonts and colour names of both ticker classes. The window appends its
// style prefix and keeps the colours the view set; the history clears the
// colours and adds its box colours.
void DefineNewsTickerStyle(Weve::CTextFloatBox& p_rxBox, bool p_bHistory);

}  // namespace cln
