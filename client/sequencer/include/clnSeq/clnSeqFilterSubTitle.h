#pragma once
// The subtitle band: text lines in the skin's font, centred in a 1024 x 128
// texture drawn at the bottom of the screen over a band at least as high as
// the wide-screen bars.
#include "clnSeq/clnSeqFilters.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class CFXSeqFilterSubTitle : public CFXSeqFilter
{
public:
    static constexpr uint32_t kiBackground = 0xFF000000u;
    static constexpr int32_t kiMinBand = 96;

    CFXSeqFilterSubTitle();
    void InitRsc() override;
    void ReleaseRsc() override;
    void Render() override;

    // "\n" as two characters breaks lines too. Nothing without textures.
    void SetText(const YStr& p_krText);
    const YStr& GetText() const { return m_sText; }
    uint32_t GetTextColour() const { return m_iTextColour; }
    // The pixels last uploaded (rows of 1024).
    const std::vector<uint32_t>& GetPixels() const { return m_vPixels; }

    // The line block over the texture pixels at (left, top): pixel 0 keeps
    // the texture, alpha 255 replaces it, others blend by their alpha;
    // nothing outside the texture is written.
    static void BlendLine(std::vector<uint32_t>& p_rvTexture, const cln::SeqTextBlock& p_krBlock, int32_t p_iLeft,
                          int32_t p_iTop);

private:
    YStr m_sText;
    uint32_t m_iTextColour = 0xFFFF0000u;
    bool m_bHaveFont = false;
    bool m_bTextures = false;
    std::vector<uint32_t> m_vPixels;
};
