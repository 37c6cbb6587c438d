#pragma once
// Subtitle lines drawn by a skin's subtitle font into 32-bit pixel blocks,
// through the toolkit's memory device.
#include "clnSeq/clnSeqFilterDevice.h"

namespace Weve {
class CVisualization;
}

namespace cln {

// The skin's font for subtitles.
inline constexpr int32_t kiSeqSubTitleFont = 8;

// One line in the colour; the block is the font's cell high and the text
// wide (pitch = width), uncovered pixels 0. False without the font.
bool SeqDrawSkinLine(const Weve::CVisualization& p_krSkin, const YStr& p_krLine, uint32_t p_iColour,
                     SeqTextBlock& po_rxBlock);

}  // namespace cln
