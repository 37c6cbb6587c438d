#pragma once
// The base library's bitmap: a width, a height, a pixel format (bytes per
// pixel and four channel masks) and one block of pixels, rows top first. A
// pixel is a little-endian number of its byte count; the masks select its
// channels, 0 for an absent channel. Reads TGA, JPEG and PCX files, writes
// TGA and JPEG, converts, scales and reduces colour depth.
#include "yem/yColor.h"
#include "yem/yRect.h"
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>

class YArc;

// How one channel moves between two masks: ((pixel >> right) & mask) << left.
struct YChannelShift
{
    int32_t m_iRight = 0;
    uint32_t m_iMask = 0;
    int32_t m_iLeft = 0;
};

// A zero mask on either side moves nothing. A wider destination gets zero
// low bits (5-bit 31 becomes 8-bit 248); a narrower one keeps the top bits.
YChannelShift GetChannelShift(uint32_t p_iSourceMask, uint32_t p_iDestMask);

// Bytes per pixel of a format: 4 when a mask reaches bit 31, else 3 when one
// reaches bit 23, else 2.
uint32_t BytesForMasks(uint32_t p_iRed, uint32_t p_iGreen, uint32_t p_iBlue, uint32_t p_iAlpha);

// Decodes a JPEG from the stream's position into width x height x 3 bytes,
// B, G, R per pixel, rows top first. The caller frees the buffer with
// std::free. Null for damaged or truncated data, CMYK images and sizes an
// image cannot hold.
uint8_t* DecodeJPEGFile(FILE* p_pxFile, int32_t& po_riWidth, int32_t& po_riHeight);

// Writes a baseline JPEG from R, G, B bytes per pixel, rows top first;
// quality 0..100.
bool EncodeJPEGFile(const YStr& p_krFileName, const uint8_t* p_pkRGB, int32_t p_iWidth, int32_t p_iHeight,
                    int32_t p_iQuality);

class YImage
{
public:
    YImage() = default;
    YImage(const YImage& p_krOther);
    YImage(YImage&& p_rxOther) noexcept;
    YImage& operator=(const YImage& p_krOther);
    YImage& operator=(YImage&& p_rxOther) noexcept;
    ~YImage() { Free(); }

    // Back to the empty image: every field 0, no pixels.
    void Free();

    // Bits 32 (B, G, R, A), 24 (B, G, R), 16 (1-5-5-5 with alpha) or 15
    // (5-5-5). The block holds one spare row and 8 spare bytes; its contents
    // are undefined. False with the image empty for other bits, negative or
    // overlarge sizes and failed allocation; false with the sizes set and no
    // block for an image without pixels.
    bool Create(int32_t p_iWidth, int32_t p_iHeight, int32_t p_iBits);

    // Tries TGA, then JPEG, then PCX, whatever the name's extension.
    bool Load(const char* p_pkFileName);
    // One format each, from the stream's start. A refused file leaves the
    // image empty.
    bool ReadTGA(FILE* p_pxFile);
    bool ReadJPEG(FILE* p_pxFile);
    bool ReadPCX(FILE* p_pxFile);

    // Uncompressed, top-left origin, descriptor 0x28. Refuses images
    // without pixels or wider or higher than the header can state.
    bool SaveTGA(const char* p_pkFileName) const;
    bool SaveJPEG(const char* p_pkFileName, int32_t p_iQuality) const;

    // Writes the pixels in another format into a caller's buffer of
    // height x pitch bytes; bytes of a row beyond its pixels stay untouched.
    void CopyConverted(uint8_t* po_pDest, int32_t p_iPitch, uint32_t p_iRed, uint32_t p_iGreen, uint32_t p_iBlue,
                       uint32_t p_iAlpha) const;
    // In place; false (image unchanged) when allocation fails.
    bool ConvertFormat(uint32_t p_iRed, uint32_t p_iGreen, uint32_t p_iBlue, uint32_t p_iAlpha);

    // 32-bit images only. Pixel 0 outside the image (or for another format).
    YColor GetPixel(int32_t p_iX, int32_t p_iY) const;
    // Fills the part of the rectangle inside the image.
    void FillRect(const YRct& p_krRect, uint32_t p_iValue);
    // Resamples the source rectangle of this image into the destination
    // rectangle of p_rxDest: equal sizes copy, others average or blend with
    // tiling. Both images 32-bit and both rectangles non-empty; an equal-size
    // copy also needs both rectangles inside their images.
    bool Scale(YImage& p_rxDest, const YRct& p_krSource, const YRct& p_krDest) const;
    // Converts to 32 bits and keeps the given bits (0..8) of each channel.
    // Mode 0 cuts, 1 biases every other pixel first, 2 diffuses the error.
    void Dither(int32_t p_iRedBits, int32_t p_iGreenBits, int32_t p_iBlueBits, int32_t p_iAlphaBits, int32_t p_iMode);

    // Nine 32-bit fields, then the pixels. Reading refuses (and drops the
    // archive for) fields that contradict each other.
    void DoYArc(YArc& p_rxArc);

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    int32_t GetPixelCount() const { return m_iPixelCount; }
    int32_t GetByteSize() const { return m_iByteSize; }
    uint32_t GetBytesPerPixel() const { return m_iBytesPerPixel; }
    uint8_t* GetPixels() { return m_pPixels; }
    const uint8_t* GetPixels() const { return m_pPixels; }
    uint32_t GetRedMask() const { return m_iRedMask; }
    uint32_t GetGreenMask() const { return m_iGreenMask; }
    uint32_t GetBlueMask() const { return m_iBlueMask; }
    uint32_t GetAlphaMask() const { return m_iAlphaMask; }

private:
    // Sets sizes and format; the block stays as it is.
    void SetFormat(int32_t p_iWidth, int32_t p_iHeight, uint32_t p_iBytes, uint32_t p_iRed, uint32_t p_iGreen,
                   uint32_t p_iBlue, uint32_t p_iAlpha);
    bool SetFormatForBits(int32_t p_iBits);
    // Releases the block and takes p_pBlock (from std::malloc) instead.
    void Adopt(uint8_t* p_pBlock);
    // A block of p_iBytes, a spare one (cleared) when there is one.
    bool AllocPixels(size_t p_iBytes);
    bool ReadTGABody(FILE* p_pxFile, const uint8_t* p_pkHeader, int64_t p_iLeft);
    bool ReadArcPixels(YArc& p_rxArc);

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iPixelCount = 0;
    int32_t m_iByteSize = 0;
    uint32_t m_iBytesPerPixel = 0;
    uint8_t* m_pPixels = nullptr;
    // Length of the block when it is known (it then goes back to the
    // spares); 0: only freed.
    size_t m_iBlockBytes = 0;
    uint32_t m_iRedMask = 0;
    uint32_t m_iGreenMask = 0;
    uint32_t m_iBlueMask = 0;
    uint32_t m_iAlphaMask = 0;
};
