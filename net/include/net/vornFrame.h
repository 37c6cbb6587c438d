#pragma once
// The frame every batch of records travels in, and the record stream inside
// it. All fields are little-endian.
//
//   frame:   +0 u32 magic "VORN" ("V" most significant: bytes N R O V)
//            +4 u32 packed size P      (payload bytes after the header)
//            +8 u32 unpacked size U    (bytes of the record stream)
//           +12 u32 CRC-32 of the record stream, or 0 without checksums
//           +16 P bytes of zlib data (compress2)
//
//   record stream entry: u32 prefix L, then the record: u32 length L
//            (the same value, at least 16), 8-byte channel tag,
//            u16 command, u16 client id, L - 16 payload bytes.
#include "yem/yByteOrder.h"

#include <cstdint>
#include <cstring>

const uint32_t kiFrameMagic = 0x564F524Eu;  // 'V' << 24 | 'O' << 16 | 'R' << 8 | 'N'
const int32_t kiFrameHeaderBytes = 16;
// The most a receiver takes for P and U.
const uint32_t kiMaxFrameBytes = 268435456u;
// deflate never shrinks data by more than this; a header claiming more is a lie.
const uint32_t kiMaxDeflateRatio = 1032u;
const int32_t kiRecordPrefixBytes = 4;
const int32_t kiMinRecordBytes = 16;

struct CFrameHeader
{
    uint32_t m_iMagic = kiFrameMagic;
    uint32_t m_iPacked = 0;
    uint32_t m_iUnpacked = 0;
    uint32_t m_iCrc = 0;
};

inline CFrameHeader ReadFrameHeader(const uint8_t* p_pkBytes)
{
    return CFrameHeader{YReadLE32(p_pkBytes), YReadLE32(p_pkBytes + 4), YReadLE32(p_pkBytes + 8),
                        YReadLE32(p_pkBytes + 12)};
}

inline void WriteFrameHeader(uint8_t* po_pBytes, const CFrameHeader& p_krHeader)
{
    YWriteLE32(po_pBytes, p_krHeader.m_iMagic);
    YWriteLE32(po_pBytes + 4, p_krHeader.m_iPacked);
    YWriteLE32(po_pBytes + 8, p_krHeader.m_iUnpacked);
    YWriteLE32(po_pBytes + 12, p_krHeader.m_iCrc);
}

// What a resync accepts as the next header: the magic and both sizes below
// the limit.
inline bool LooksLikeFrameHeader(const uint8_t* p_pkBytes)
{
    return YReadLE32(p_pkBytes) == kiFrameMagic && YReadLE32(p_pkBytes + 4) < kiMaxFrameBytes &&
           YReadLE32(p_pkBytes + 8) < kiMaxFrameBytes;
}

// True when the record stream is whole records whose prefix equals their
// own length field (at least 16) and none runs past the end.
bool IsValidRecordStream(const uint8_t* p_pkBytes, int32_t p_iCount);
