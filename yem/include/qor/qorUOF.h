#pragma once
// The chunk container: a tree of tagged chunks in one stream. All chunk
// headers come first, in depth-first pre-order, then all chunk data blocks
// in the same order, without gaps. Offsets count from the container's start
// at channel offset 0; integers are little-endian.
//
// Chunk header: tag (4 characters), end offset (32-bit: just past the
// headers of this chunk and all its descendants, where the next sibling's
// header begins), flags (16-bit), sub-chunk count (16-bit), then the
// optional fields the flags select, in flag order.
#include <cstdint>

// Optional header fields.
constexpr uint16_t kiUOFName = 1;           // 16-bit n = length + 1, the name and its zero
constexpr uint16_t kiUOFVersion = 2;        // 32-bit major * 65536 + minor
constexpr uint16_t kiUOFReservedByte = 4;   // 1 byte, skipped
constexpr uint16_t kiUOFDataSize = 8;       // 32-bit
constexpr uint16_t kiUOFReservedWord = 16;  // 32-bit, skipped
constexpr uint16_t kiUOFDataOffset = 32;    // 32-bit

constexpr uint32_t kiUOFFixedHeaderBytes = 12;
