/*
 * Checks and fills in numbered file names, and packs captured frames for a sequence file. The
 * encoder copies a surface into a tight image, regroups each row by byte position and run-length
 * encodes the whole image. WriteCaptureRecord stores such bytes behind their frame number, game
 * time and length, while DoCaptureHeader handles the picture format. An encoding stays in the
 * encoder's own buffer, so it has to be written out before the next Encode call.
 */
#include "veskCore/veskCaptureCodec.h"

#include "yem/yArc.h"
#include "yem/yRle.h"

#include <cstdio>
#include <cstring>

namespace Vesk {

namespace {

bool CaptureIsIntConversion(char p_cChar)
{
    // strchr also finds the terminating zero, so without the second test a pattern ending in "%"
    // would count as a conversion and the caller's scan would run past the end.
    return std::strchr("diuxXo", p_cChar) != nullptr && p_cChar != '\0';
}

// Past one conversion's flags and width; the conversion character's index,
// or -1 when the conversion holds anything else.
int32_t CaptureConversionEnd(const char* p_pkPattern, int32_t p_iStart)
{
    int32_t i = p_iStart;
    // The zero test comes first for the same reason: strchr would match the terminator and the
    // loop would leave the string.
    while (p_pkPattern[i] != '\0' && std::strchr("-+ #0", p_pkPattern[i]) != nullptr) {
        ++i;
    }
    // Two digits of width at most: a name is never wider.
    for (int32_t iDigits = 0; p_pkPattern[i] >= '0' && p_pkPattern[i] <= '9'; ++iDigits, ++i) {
        // In "%04d" the 0 is taken as a flag and only the 4 as width. "%123d" is refused at its
        // third digit.
        if (iDigits == 2) {
            return -1;
        }
    }
    // A precision, a "*" or a length letter, as in "%.3d", "%*d" or "%ld", is still standing here
    // and gives -1. The last two would make snprintf expect other arguments than the one int it
    // gets.
    return CaptureIsIntConversion(p_pkPattern[i]) ? i : -1;
}

}  // namespace

bool CaptureNameIsSafe(const char* p_pkPattern)
{
    if (p_pkPattern == nullptr) {
        return false;
    }
    int32_t iConversions = 0;
    for (int32_t i = 0; p_pkPattern[i] != '\0'; ++i) {
        if (p_pkPattern[i] != '%') {
            continue;
        }
        // "%%" prints a percent sign and takes no argument; both characters are skipped so that
        // the second is not read as a new conversion.
        if (p_pkPattern[i + 1] == '%') {
            ++i;
            continue;
        }
        const int32_t iEnd = CaptureConversionEnd(p_pkPattern, i + 1);
        if (iEnd < 0) {
            return false;
        }
        ++iConversions;
        // Resumes behind the conversion character: in "shot%04d.bmp" the "%" is at 4, iEnd is 7
        // and the scan goes on at 8.
        i = iEnd;
    }
    // A second conversion would have no argument, and with none every number would give the same
    // name.
    return iConversions == 1;
}

YStr CaptureFormatName(const char* p_pkPattern, int32_t p_iNumber)
{
    if (!CaptureNameIsSafe(p_pkPattern)) {
        return YStr();
    }
    char acName[1024];
    // The check above allows only an int's conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int iLength = std::snprintf(acName, sizeof acName, p_pkPattern, p_iNumber);
#pragma GCC diagnostic pop
    // snprintf returns the length the full text needs, so 1024 or more means it was cut. An empty
    // name is returned rather than a shortened one.
    if (iLength < 0 || iLength >= static_cast<int>(sizeof acName)) {
        return YStr();
    }
    return YStr(acName);
}

void DoCaptureHeader(YArc& p_rxArc, CCaptureHeader& p_rxHeader)
{
    // The order of these calls is the layout of the header in the file.
    DoYArc(p_rxArc, p_rxHeader.m_iWidth);
    DoYArc(p_rxArc, p_rxHeader.m_iHeight);
    DoYArc(p_rxArc, p_rxHeader.m_iBitsPerPixel);
    DoYArc(p_rxArc, p_rxHeader.m_iRedMask);
    DoYArc(p_rxArc, p_rxHeader.m_iGreenMask);
    DoYArc(p_rxArc, p_rxHeader.m_iBlueMask);
    DoYArc(p_rxArc, p_rxHeader.m_iAlphaMask);
}

void CaptureRegroupRow(uint8_t* p_pcRow, int32_t p_iPixels, int32_t p_iBytesPerPixel, uint8_t* p_pcScratch)
{
    // Two pixels of three bytes, 1 2 3 4 5 6, become 1 4 2 5 3 6. Bytes of the same position often
    // repeat between neighbours, which gives the run-length encoder longer runs. The scratch
    // buffer must hold the whole row and not overlap it.
    for (int32_t b = 0; b < p_iBytesPerPixel; ++b) {
        for (int32_t x = 0; x < p_iPixels; ++x) {
            p_pcScratch[b * p_iPixels + x] = p_pcRow[x * p_iBytesPerPixel + b];
        }
    }
    std::memcpy(p_pcRow, p_pcScratch, static_cast<size_t>(p_iPixels) * p_iBytesPerPixel);
}

void CaptureUngroupRow(uint8_t* p_pcRow, int32_t p_iPixels, int32_t p_iBytesPerPixel, uint8_t* p_pcScratch)
{
    for (int32_t b = 0; b < p_iBytesPerPixel; ++b) {
        for (int32_t x = 0; x < p_iPixels; ++x) {
            // The two index expressions of CaptureRegroupRow change places, so 1 4 2 5 3 6 becomes
            // 1 2 3 4 5 6 again.
            p_pcScratch[x * p_iBytesPerPixel + b] = p_pcRow[b * p_iPixels + x];
        }
    }
    std::memcpy(p_pcRow, p_pcScratch, static_cast<size_t>(p_iPixels) * p_iBytesPerPixel);
}

CCaptureEncoder::CCaptureEncoder()
    : m_pcImage(new uint8_t[kiImageBytes]), m_pcEncoded(new uint8_t[kiImageBytes]), m_pcRow(new uint8_t[kiRowBytes])
{
}

CCaptureEncoder::EResult CCaptureEncoder::Encode(const uint8_t* p_pkSurface, int32_t p_iPitch, int32_t p_iWidth,
                                                 int32_t p_iHeight, int32_t p_iBitsPerPixel)
{
    // Cleared first, so that a refused call does not leave the length of an earlier frame.
    m_iEncodedLength = 0;
    const int32_t iPixelBytes = p_iBitsPerPixel / 8;
    if (p_pkSurface == nullptr || p_iWidth <= 0 || p_iHeight <= 0 || iPixelBytes <= 0 || iPixelBytes > 16) {
        return ER_TooLarge;
    }
    const int64_t iRowBytes = static_cast<int64_t>(p_iWidth) * iPixelBytes;
    const int64_t iImageBytes = iRowBytes * p_iHeight;
    // A row of 1600 pixels at 4 bytes just fills the 6400 bytes, and 1200 such rows fill the image
    // buffer. A pitch shorter than a row, negative ones included, is refused because rows would
    // overlap.
    if (iRowBytes > kiRowBytes || iImageBytes > kiImageBytes || p_iPitch < iRowBytes) {
        return ER_TooLarge;
    }
    for (int32_t y = 0; y < p_iHeight; ++y) {
        // Rows are placed iRowBytes apart, not p_iPitch, so the surface's padding never reaches
        // the encoder.
        uint8_t* pcRow = m_pcImage.get() + y * iRowBytes;
        std::memcpy(pcRow, p_pkSurface + static_cast<int64_t>(y) * p_iPitch, static_cast<size_t>(iRowBytes));
        CaptureRegroupRow(pcRow, p_iWidth, iPixelBytes, m_pcRow.get());
    }
    // Goes in as the room of the output buffer and comes back as the number of bytes used.
    int32_t iRoom = kiImageBytes;
    if (!RleEncode(m_pcImage.get(), static_cast<int32_t>(iImageBytes), m_pcEncoded.get(), iRoom)) {
        return ER_Refused;
    }
    m_iEncodedLength = iRoom;
    return ER_Encoded;
}

bool WriteCaptureRecord(YArc& p_rxArc, int32_t p_iFrame, double p_dGameTime, const uint8_t* p_pkData, int32_t p_iLength)
{
    // Meant for a writing archive: frame, time and length are local copies, so values read into
    // them would be lost.
    DoYArc(p_rxArc, p_iFrame);
    DoYArc(p_rxArc, p_dGameTime);
    DoYArc(p_rxArc, p_iLength);
    // p_iLength must not be negative, as the cast would turn it into a huge count.
    p_rxArc.DoData(const_cast<uint8_t*>(p_pkData), static_cast<uint32_t>(p_iLength));
    return p_rxArc.IsOpen();
}

}  // namespace Vesk
