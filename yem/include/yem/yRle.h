#pragma once
#include <cstdint>

// Byte-oriented run-length code. A packet is 0x80 + n and one byte (n copies
// of it), or n (1..127) and n bytes taken as they are.

// Room that RleEncode may need for p_iLength bytes: alternating data costs
// three bytes for every two.
int32_t RleEncodeBound(int32_t p_iLength);

// Encodes p_iLength bytes (at least 1). p_riCapacity gives the room of the
// destination, which must be at least p_iLength * 5 / 4, and becomes the
// encoded size. False, with the capacity unchanged, when the input is empty,
// the room is below that minimum or the packets do not fit; nothing is
// written past the room.
bool RleEncode(const void* p_pkSource, int32_t p_iLength, void* po_pDest, int32_t& p_riCapacity);

// Decodes the packets of p_iLength bytes into at most p_riSize bytes;
// p_riSize becomes the number of bytes written. False when a packet is cut
// short by the end of the source or the data does not fit the given size
// (the destination then holds what fit). Nothing is read or written outside
// the sizes given.
bool RleDecode(const void* p_pkSource, int32_t p_iLength, void* po_pDest, int32_t& p_riSize);
