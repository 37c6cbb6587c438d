#pragma once
// Popup texts: short texts centred on a screen point that fade out over a
// given time. Each holds one reference of a text texture; the list gives
// it back when the text goes.
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace cln {

// The texture side of popup texts: handles of shared text textures.
class IPopupTextTextures
{
public:
    virtual ~IPopupTextTextures() = default;
    // 0 when no texture could be made.
    virtual uint32_t CreateText(const YStr& p_krText, const YStr& p_krFace, int32_t p_iSize) = 0;
    virtual void ReleaseText(uint32_t p_iHandle) = 0;
};

struct SPopupText
{
    uint32_t m_iTexture = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fAlpha = 1.0f;
    float m_fFadeRate = 0.0f;
};

class CPopupTextList
{
public:
    static constexpr const char* kpkDefaultFace = "Trebuchet MS";
    static constexpr int32_t kiDefaultSize = 12;
    // A fade time of 0 or below: gone at the first frame after a millisecond.
    static constexpr float kfInstantFadeRate = 10000.0f;
    // Larger sizes are drawn at this size (no text texture page holds more).
    static constexpr int32_t kiMaxSize = 128;

    explicit CPopupTextList(IPopupTextTextures* p_pxTextures = nullptr) : m_pxTextures(p_pxTextures) {}
    ~CPopupTextList() { Clear(); }
    CPopupTextList(const CPopupTextList&) = delete;
    CPopupTextList& operator=(const CPopupTextList&) = delete;

    void SetTextures(IPopupTextTextures* p_pxTextures) { m_pxTextures = p_pxTextures; }
    // False for a negative size or when no texture could be made.
    bool Add(const YStr& p_krText, float p_fFadeTime, int32_t p_iX, int32_t p_iY, const YStr& p_krFace,
             int32_t p_iSize);
    // Fades by the whole milliseconds since the previous call (the first
    // call fades nothing) and drops what fell below 0.
    void Fade(uint64_t p_iNowMs);
    // Drops every text whose city-block distance to the point is below p_iMaxDiff.
    void RemoveNear(int32_t p_iX, int32_t p_iY, int32_t p_iMaxDiff);
    // Every text goes, its texture reference given back.
    void Clear();
    const std::vector<SPopupText>& GetTexts() const { return m_axTexts; }

private:
    void Remove(size_t p_iIndex);

    IPopupTextTextures* m_pxTextures;
    std::vector<SPopupText> m_axTexts;
    uint64_t m_iLastFadeMs = 0;
    bool m_bFaded = false;
};

}  // namespace cln
