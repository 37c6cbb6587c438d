/*
 * Keeps a list of short texts, each drawn beforehand into a texture, which lose alpha over time
 * until they are dropped. Add creates the texture and stores the fade as a rate per second, which
 * Fade multiplies by the time since its last call. Fade, RemoveNear and Clear drop entries through
 * Remove, which hands the texture back before erasing the entry.
 */
#include "clnGui/clnPopupTexts.h"

#include <cmath>

namespace cln {

bool CPopupTextList::Add(const YStr& p_krText, float p_fFadeTime, int32_t p_iX, int32_t p_iY, const YStr& p_krFace,
                         int32_t p_iSize)
{
    if (p_iSize < 0 || m_pxTextures == nullptr) {
        return false;
    }
    const uint32_t iTexture = m_pxTextures->CreateText(p_krText, p_krFace, p_iSize > kiMaxSize ? kiMaxSize : p_iSize);
    if (iTexture == 0) {
        return false;
    }
    SPopupText xText;
    xText.m_iTexture = iTexture;
    xText.m_fX = static_cast<float>(p_iX);
    // An infinite fade time gives a rate of 0, so such a text stays until RemoveNear or Clear
    // takes it.
    xText.m_fY = static_cast<float>(p_iY);
    // NaN is no time above 0: the text goes at once.
    xText.m_fFadeRate = p_fFadeTime > 0.0f ? 1.0f / p_fFadeTime : kfInstantFadeRate;
    m_axTexts.push_back(xText);
    return true;
}

void CPopupTextList::Fade(uint64_t p_iNowMs)
{
    // The first call, or a clock that went back, counts as no time. A fade time of 2 s gives a
    // rate of 0.5, so 500 ms take 0.25 off the alpha.
    const uint64_t iElapsedMs = m_bFaded && p_iNowMs > m_iLastFadeMs ? p_iNowMs - m_iLastFadeMs : 0;
    m_iLastFadeMs = p_iNowMs;
    m_bFaded = true;
    const float fElapsed = static_cast<float>(iElapsedMs) / 1000.0f;
    // Runs from the end, so an erased entry shifts just those already handled.
    for (size_t i = m_axTexts.size(); i-- > 0;) {
        SPopupText& rxText = m_axTexts[i];
        rxText.m_fAlpha -= fElapsed * rxText.m_fFadeRate;
        if (rxText.m_fAlpha < 0.0f) {
            Remove(i);
        }
    }
}

void CPopupTextList::RemoveNear(int32_t p_iX, int32_t p_iY, int32_t p_iMaxDiff)
{
    const float fMax = static_cast<float>(p_iMaxDiff);
    for (size_t i = 0; i < m_axTexts.size();) {
        const SPopupText& krText = m_axTexts[i];
        // Distance is the sum of both axes: from (10, 10) to (13, 14) is 7, which a limit of 8
        // removes and a limit of 7 keeps.
        const float fDist =
            std::fabs(static_cast<float>(p_iX) - krText.m_fX) + std::fabs(static_cast<float>(p_iY) - krText.m_fY);
        if (fDist < fMax) {
            Remove(i);
        } else {
            ++i;
        }
    }
}

void CPopupTextList::Clear()
{
    while (!m_axTexts.empty()) {
        Remove(m_axTexts.size() - 1);
    }
}

void CPopupTextList::Remove(size_t p_iIndex)
{
    if (m_pxTextures != nullptr) {
        m_pxTextures->ReleaseText(m_axTexts[p_iIndex].m_iTexture);
    }
    m_axTexts.erase(m_axTexts.begin() + static_cast<std::ptrdiff_t>(p_iIndex));
}

}  // namespace cln
