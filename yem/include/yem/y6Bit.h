#pragma once
#include <cstdint>

#include "yem/yStr.h"

// Printable text form of bytes, 6 bits a character. A group of four
// characters carries three bytes, lowest bits first; the text starts with a
// group holding the data length, and a line feed follows every 72
// characters.

// Longest data that the header can describe.
const int32_t ki6BitMaxLength = 0xFFFFFF;

// The text of p_iLength bytes; the null string when the length is negative,
// above ki6BitMaxLength, or the data is missing.
YStr Encode6Bit(const void* p_pkData, int32_t p_iLength);

// The data length stored in the text's first four characters; -1 when they
// are not four characters of the code.
int32_t Decode6BitHeader(const char* p_pkText);

// Decodes into p_iCapacity bytes; returns the data length, or -1 when the
// capacity is below it or the text is damaged (a character outside the code,
// or the text ends early). One or two control characters after a group are
// skipped, so both line-end styles pass. Only the data length is written.
int32_t Decode6Bit(const char* p_pkText, void* po_pDest, int32_t p_iCapacity);
