#pragma once
// UTF-8 as the UI toolkit reads it: lenient, never reading past the text.
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace Weve {

// Decodes one code point from at most p_iAvail bytes (at least 1). A
// continuation byte missing or out of range ends the sequence early, unread.
// Returns the code point; po_riUsed gets the bytes used (1 or more).
uint32_t Utf8Decode(const uint8_t* p_pkBytes, int32_t p_iAvail, int32_t& po_riUsed);

// Appends the text's code points as 16-bit units (higher bits dropped),
// emptying the array first unless p_bAppend is set.
void Utf8ToWide(const YStr& p_krText, std::vector<uint16_t>& po_rxWide, bool p_bAppend);

}  // namespace Weve
