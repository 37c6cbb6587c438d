/*
 * Recognises PCM WAV and layer III MP3 data by their headers and turns PCM samples into 16-bit
 * ones. The WAV side walks the RIFF chunks until it has met the format and then the data; the MP3
 * side skips a leading ID3 tag and searches for a believable frame. Both write the caller's
 * SSoundFormat only on success. ConvertToPcm16 relies on the data offset and size recorded there.
 */
#include "veskLogic/veskSoundFormat.h"

#include <cstring>

namespace Vesk {

namespace {

uint32_t Le32(const uint8_t* p_pkAt)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of p_pkAt matters.
    return static_cast<uint32_t>(p_pkAt[0]) | (static_cast<uint32_t>(p_pkAt[1]) << 8) |
           (static_cast<uint32_t>(p_pkAt[2]) << 16) | (static_cast<uint32_t>(p_pkAt[3]) << 24);
}

uint16_t Le16(const uint8_t* p_pkAt)
{
    return static_cast<uint16_t>(p_pkAt[0] | (p_pkAt[1] << 8));
}

bool ReadFmt(const uint8_t* p_pkChunk, uint32_t p_iSize, SSoundFormat& po_rxFormat)
{
    // The fields read below end at byte 16, and format tag 1 is plain PCM.
    if (p_iSize < 16 || Le16(p_pkChunk) != 1) {
        return false;
    }
    po_rxFormat.m_iChannels = Le16(p_pkChunk + 2);
    // Without the mask a rate with the top bit set would turn negative in the cast.
    po_rxFormat.m_iRate = static_cast<int32_t>(Le32(p_pkChunk + 4) & 0x7FFFFFFF);
    po_rxFormat.m_iBits = Le16(p_pkChunk + 14);
    return po_rxFormat.m_iChannels >= 1 && po_rxFormat.m_iChannels <= 8 && po_rxFormat.m_iRate > 0 &&
           (po_rxFormat.m_iBits == 8 || po_rxFormat.m_iBits == 16);
}

// clang-format off
const int32_t kaiBitrateV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
const int32_t kaiBitrateV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
const int32_t kaiRateV1[3] = {44100, 48000, 32000};
// clang-format on

// Length in bytes of the layer III frame whose header starts at p_pkAt, 0
// when the four bytes are no such header.
uint32_t Mp3FrameLength(const uint8_t* p_pkAt, SSoundFormat& po_rxFormat)
{
    // A frame header starts with eleven set bits: all of the first byte and the top three of the
    // second.
    if (p_pkAt[0] != 0xFF || (p_pkAt[1] & 0xE0) != 0xE0) {
        return 0;
    }
    const int32_t iVersion = (p_pkAt[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int32_t iLayer = (p_pkAt[1] >> 1) & 3;    // 1 layer III
    const int32_t iBitrate = p_pkAt[2] >> 4;
    const int32_t iRateIdx = (p_pkAt[2] >> 2) & 3;
    if (iVersion == 1 || iLayer != 1 || iRateIdx == 3) {
        return 0;
    }
    const bool bV1 = iVersion == 3;
    const int32_t iKbps = bV1 ? kaiBitrateV1[iBitrate] : kaiBitrateV2[iBitrate];
    // Bitrate indexes 0 and 15 both read 0 from the tables; without a bitrate no length can be
    // computed.
    if (iKbps == 0) {
        return 0;
    }
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100 becomes 22050 or 11025.
    const int32_t iDiv = iVersion == 3 ? 1 : (iVersion == 2 ? 2 : 4);
    po_rxFormat.m_iRate = kaiRateV1[iRateIdx] / iDiv;
    po_rxFormat.m_iChannels = ((p_pkAt[3] >> 6) & 3) == 3 ? 1 : 2;
    po_rxFormat.m_iBits = 16;
    const int32_t iPadding = (p_pkAt[2] >> 1) & 1;
    po_rxFormat.m_iKbps = iKbps;
    // MPEG-1 at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418 with the
    // padding byte.
    po_rxFormat.m_iFrameBytes = static_cast<uint32_t>((bV1 ? 144 : 72) * iKbps * 1000 / po_rxFormat.m_iRate + iPadding);
    return po_rxFormat.m_iFrameBytes;
}

}  // namespace

bool HasMp3Extension(const char* p_pkName)
{
    const size_t iLength = p_pkName != nullptr ? std::strlen(p_pkName) : 0;
    if (iLength < 3) {
        return false;
    }
    const char* pkEnd = p_pkName + iLength - 3;
    return (pkEnd[0] | 0x20) == 'm' && (pkEnd[1] | 0x20) == 'p' && pkEnd[2] == '3';
}

uint64_t Mp3TagLength(const uint8_t* p_pkData, size_t p_iSize)
{
    if (p_pkData == nullptr || p_iSize < 10 || std::memcmp(p_pkData, "ID3", 3) != 0) {
        return 0;
    }
    uint64_t iBody = 0;
    // The tag size is stored with seven bits per byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257, and
    // with the ten header bytes the result is 267.
    for (int32_t i = 6; i < 10; ++i) {
        iBody = (iBody << 7) | (p_pkData[i] & 0x7F);
    }
    return 10 + iBody;
}

bool ReadWavInfo(const uint8_t* p_pkData, size_t p_iSize, SSoundFormat& po_rxFormat)
{
    return ReadWavHead(p_pkData, p_iSize, p_iSize, po_rxFormat);
}

// The head may be just the first part of the file. Chunk sizes are checked against the whole file,
// but the bytes looked at must lie within the head, so a data chunk may run far past it.
bool ReadWavHead(const uint8_t* p_pkHead, size_t p_iHeadSize, uint64_t p_iFileSize, SSoundFormat& po_rxFormat)
{
    if (p_pkHead == nullptr || p_iHeadSize < 12 || p_iHeadSize > p_iFileSize || p_iFileSize > UINT32_MAX ||
        std::memcmp(p_pkHead, "RIFF", 4) != 0 || std::memcmp(p_pkHead + 8, "WAVE", 4) != 0) {
        return false;
    }
    SSoundFormat xFormat;
    bool bHaveFmt = false;
    uint64_t iAt = 12;
    // The first test keeps the unsigned subtraction from wrapping once a chunk has carried iAt
    // past the head.
    while (iAt <= p_iHeadSize && p_iHeadSize - iAt >= 8) {
        const uint8_t* pkChunk = p_pkHead + iAt;
        const uint32_t iChunk = Le32(pkChunk + 4);
        iAt += 8;
        if (iChunk > p_iFileSize - iAt) {
            return false;
        }
        if (std::memcmp(pkChunk, "fmt ", 4) == 0) {
            bHaveFmt = iChunk <= p_iHeadSize - iAt && ReadFmt(p_pkHead + iAt, iChunk, xFormat);
            if (!bHaveFmt) {
                return false;
            }
        } else if (std::memcmp(pkChunk, "data", 4) == 0) {
            if (!bHaveFmt) {
                return false;
            }
            xFormat.m_iDataOffset = static_cast<uint32_t>(iAt);
            xFormat.m_iDataBytes = iChunk;
            po_rxFormat = xFormat;
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes moves iAt on by 6.
        iAt += iChunk + (iChunk & 1);
        if (iAt > p_iFileSize) {
            return false;
        }
    }
    return false;
}

bool InspectMp3(const uint8_t* p_pkData, size_t p_iSize, SSoundFormat& po_rxFormat)
{
    if (p_pkData == nullptr || p_iSize > UINT32_MAX) {
        return false;
    }
    const uint64_t iTag = Mp3TagLength(p_pkData, p_iSize);
    const size_t iStart = iTag < p_iSize ? static_cast<size_t>(iTag) : p_iSize;
    for (size_t iAt = iStart; iAt < p_iSize && p_iSize - iAt >= 4; ++iAt) {
        SSoundFormat xFormat;
        const uint32_t iLength = Mp3FrameLength(p_pkData + iAt, xFormat);
        if (iLength < 4 || iLength > p_iSize - iAt) {
            continue;
        }
        const size_t iNext = iAt + iLength;
        SSoundFormat xNext;
        // Sample data can look like a header by chance, so a frame counts only when it ends
        // exactly with the data or another header follows it.
        if (iNext != p_iSize && (p_iSize - iNext < 4 || Mp3FrameLength(p_pkData + iNext, xNext) == 0)) {
            continue;
        }
        xFormat.m_iDataOffset = static_cast<uint32_t>(iAt);
        xFormat.m_iDataBytes = static_cast<uint32_t>(p_iSize - iAt);
        po_rxFormat = xFormat;
        return true;
    }
    return false;
}

bool ConvertToPcm16(const uint8_t* p_pkData, size_t p_iSize, const SSoundFormat& p_krFormat,
                    std::vector<int16_t>& po_rviSamples)
{
    po_rviSamples.clear();
    if (p_pkData == nullptr || (p_krFormat.m_iBits != 8 && p_krFormat.m_iBits != 16) ||
        p_krFormat.m_iDataOffset > p_iSize || p_krFormat.m_iDataBytes > p_iSize - p_krFormat.m_iDataOffset) {
        return false;
    }
    const uint8_t* pkAt = p_pkData + p_krFormat.m_iDataOffset;
    if (p_krFormat.m_iBits == 8) {
        po_rviSamples.resize(p_krFormat.m_iDataBytes);
        for (uint32_t i = 0; i < p_krFormat.m_iDataBytes; ++i) {
            // 8-bit samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes
            // 32512.
            po_rviSamples[i] = static_cast<int16_t>((pkAt[i] - 128) * 256);
        }
        return true;
    }
    // An odd last byte is dropped.
    po_rviSamples.resize(p_krFormat.m_iDataBytes / 2);
    for (size_t i = 0; i < po_rviSamples.size(); ++i) {
        po_rviSamples[i] = static_cast<int16_t>(Le16(pkAt + 2 * i));
    }
    return true;
}

}  // namespace Vesk
