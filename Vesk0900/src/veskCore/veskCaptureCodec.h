#pragma once
// The frame-sequence file of the capture module: the name pattern check, the
// header, and the frame records whose pixels are packed row by row, each
// row's bytes regrouped by byte position, then run-length encoded.
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

class YArc;

namespace Vesk {

// A printf pattern of literal text, "%%" and exactly one integer conversion
// (flags and a width allowed); anything else could read past the argument.
bool CaptureNameIsSafe(const char* p_pkPattern);
// The pattern with the number; empty for an unsafe pattern.
YStr CaptureFormatName(const char* p_pkPattern, int32_t p_iNumber);

struct CCaptureHeader
{
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iBitsPerPixel = 0;
    uint32_t m_iRedMask = 0;
    uint32_t m_iGreenMask = 0;
    uint32_t m_iBlueMask = 0;
    uint32_t m_iAlphaMask = 0;
};

// Both directions, field by field.
void DoCaptureHeader(YArc& p_rxArc, CCaptureHeader& p_rxHeader);

// In place: byte 0 of every pixel, then byte 1, and so on.
void CaptureRegroupRow(uint8_t* p_pcRow, int32_t p_iPixels, int32_t p_iBytesPerPixel, uint8_t* p_pcScratch);
// The inverse, for readers of the file.
void CaptureUngroupRow(uint8_t* p_pcRow, int32_t p_iPixels, int32_t p_iBytesPerPixel, uint8_t* p_pcScratch);

// The work buffers, allocated once: the raw image, its encoding and a row.
class CCaptureEncoder
{
public:
    static constexpr int32_t kiImageBytes = 7680000;
    static constexpr int32_t kiRowBytes = 6400;

    enum EResult
    {
        ER_Encoded,
        // Rows or image larger than the work buffers.
        ER_TooLarge,
        // The encoder needs 5/4 of the input as room.
        ER_Refused,
    };

    CCaptureEncoder();

    // Packs the surface's rows (top first, pitch apart), regroups and
    // encodes them. On ER_Encoded the encoding is Encoded()/EncodedLength().
    EResult Encode(const uint8_t* p_pkSurface, int32_t p_iPitch, int32_t p_iWidth, int32_t p_iHeight,
                   int32_t p_iBitsPerPixel);
    const uint8_t* Encoded() const { return m_pcEncoded.get(); }
    int32_t EncodedLength() const { return m_iEncodedLength; }

private:
    std::unique_ptr<uint8_t[]> m_pcImage;
    std::unique_ptr<uint8_t[]> m_pcEncoded;
    std::unique_ptr<uint8_t[]> m_pcRow;
    int32_t m_iEncodedLength = 0;
};

// Frame number, game time, length and the encoded bytes.
bool WriteCaptureRecord(YArc& p_rxArc, int32_t p_iFrame, double p_dGameTime, const uint8_t* p_pkData,
                        int32_t p_iLength);

}  // namespace Vesk
