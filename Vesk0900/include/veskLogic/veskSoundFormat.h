#pragma once
// Header readers of the sound files: RIFF WAV and MPEG layer III. Both take
// the file's bytes as they came from disk and never read past them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vesk {

struct SSoundFormat
{
    int32_t m_iRate = 0;
    int32_t m_iChannels = 0;
    int32_t m_iBits = 0;
    // The sample bytes within the file (WAV); the first frame (MP3).
    uint32_t m_iDataOffset = 0;
    uint32_t m_iDataBytes = 0;
    // MP3 only: the first frame's bit rate and length, what a decoder is
    // opened with.
    int32_t m_iKbps = 0;
    uint32_t m_iFrameBytes = 0;
};

// PCM WAV with 8 or 16 bits and 1..8 channels; "fmt " must precede "data".
// False for anything else, a truncated chunk or a size past the end.
bool ReadWavInfo(const uint8_t* p_pkData, size_t p_iSize, SSoundFormat& po_rxFormat);

// The same from the first p_iHeadSize bytes of a file of p_iFileSize bytes,
// for files streamed from disk: the chunks before "data" must lie in the
// head, the sample bytes within the file.
bool ReadWavHead(const uint8_t* p_pkHead, size_t p_iHeadSize, uint64_t p_iFileSize, SSoundFormat& po_rxFormat);

// The first layer III frame after an optional ID3v2 tag. A frame counts only
// when it ends inside the data and is followed by another header or the end.
// Bits are 16: what the decoder gives.
bool InspectMp3(const uint8_t* p_pkData, size_t p_iSize, SSoundFormat& po_rxFormat);

// The name ends in "mp3", in any case: the extension decides the reader.
bool HasMp3Extension(const char* p_pkName);

// Bytes of an ID3v2 tag at the start (0 when none); may reach past the data.
uint64_t Mp3TagLength(const uint8_t* p_pkData, size_t p_iSize);

// The sample bytes of a parsed WAV as signed 16-bit samples (8-bit data is
// unsigned and widened). False when the format is not one ReadWavInfo gives.
bool ConvertToPcm16(const uint8_t* p_pkData, size_t p_iSize, const SSoundFormat& p_krFormat,
                    std::vector<int16_t>& po_rviSamples);

}  // namespace Vesk
