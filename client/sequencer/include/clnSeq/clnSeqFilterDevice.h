#pragma once
// What the sequencer's screen filters draw with: screen-space quads in
// dynamic vertex streams of the render device, and the subtitle's text
// texture. The application installs the device's; without one the filters
// keep their state and draw nothing.
#include "yem/yStr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cln {

// Pre-transformed vertex formats of the device.
inline constexpr int32_t kiSeqFormatColour = 22;
inline constexpr int32_t kiSeqFormatColourUV = 18;
inline constexpr int32_t kiSeqTriangleList = 4;
// The subtitle texture's size.
inline constexpr int32_t kiSeqSubTitleWidth = 1024;
inline constexpr int32_t kiSeqSubTitleHeight = 128;

// A rectangle in pixels of render target 0; textured quads map (0, 0) to
// (1, 1) over it.
struct SeqScreenQuad
{
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 0.0f;
    float m_fBottom = 0.0f;
    uint32_t m_iColour = 0;
};

struct SeqStreamDesc
{
    int32_t m_iFormat;
    uint32_t m_iVertices;
    uint32_t m_iIndices;
    const char* m_pkName;
    const char* m_pkTag;
};

// One filter's vertex stream.
class ISeqQuadStream
{
public:
    virtual ~ISeqQuadStream() = default;
    // The quads in one draw with the material (-1 the default material).
    virtual void DrawQuads(const std::vector<SeqScreenQuad>& p_krvQuads, int32_t p_iMaterial) = 0;
    // Textured by the subtitle texture on stage 0.
    virtual void DrawTextQuad(const SeqScreenQuad& p_krQuad) = 0;
};

// A line of subtitle text drawn by the skin's font: 32-bit pixels, rows of
// m_iPitch pixels.
struct SeqTextBlock
{
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iPitch = 0;
    std::vector<uint32_t> m_vPixels;
};

class ISeqFilterDevice
{
public:
    virtual ~ISeqFilterDevice() = default;
    // False without a device.
    virtual bool GetTargetSize(int32_t& po_riWidth, int32_t& po_riHeight) const = 0;
    // Null when it failed.
    virtual std::unique_ptr<ISeqQuadStream> CreateStream(const SeqStreamDesc& p_krDesc) = 0;
    // The subtitle's system-memory and device textures (1024 x 128,
    // A8R8G8B8); false when either failed.
    virtual bool CreateTextTextures() = 0;
    virtual void ReleaseTextTextures() = 0;
    // The whole system-memory texture, copied into the device texture.
    virtual bool UploadText(const std::vector<uint32_t>& p_krvPixels) = 0;
    // The line in the skin's subtitle font and colour; false without a font.
    virtual bool DrawTextLine(const YStr& p_krLine, uint32_t p_iColour, SeqTextBlock& po_rxBlock) = 0;
    // The skin's text colour (the subtitle takes it with alpha 250).
    virtual uint32_t GetTextColour() const = 0;
    // The application's full-screen video hides the fade.
    virtual bool IsVideoFullScreen() const { return false; }
    // The UI desktop's colour; false without a desktop.
    virtual bool GetDesktopColour(uint32_t& po_riColour) const
    {
        (void)po_riColour;
        return false;
    }
    virtual void SetDesktopColour(uint32_t p_iColour) { (void)p_iColour; }

    // The installed device, or null; null uninstalls.
    static ISeqFilterDevice* Get();
    static void Set(ISeqFilterDevice* p_pxDevice);
};

}  // namespace cln
