/*
 * Plays a list of texture manager indices as one texture. Update turns elapsed time into a frame
 * number, SelectFrame fetches that frame from the manager, and BorrowFrame copies its raw Direct3D
 * pointer and size into the base class fields. m_xFrameTexture holds the reference behind that
 * pointer, so the two must change together.
 */
#include "veskCore/win/veskAnimatedTexture.h"

#include "veskCore/win/veskTextureMgr.h"

#include <cmath>

namespace Vesk {

CDXGAnimatedTexture::CDXGAnimatedTexture(CDXGDevice* p_pxDevice)
    : CDXGTexture(p_pxDevice, nullptr, D3DFMT_UNKNOWN, 0, 0, false)
{
    m_iClass = kTC_Animated;
}

CDXGAnimatedTexture::~CDXGAnimatedTexture()
{
    // Borrowed from the frame texture: the base must not release it.
    m_pxTexture = nullptr;
}

bool CDXGAnimatedTexture::AddFrame(int32_t p_iTextureIndex)
{
    if (p_iTextureIndex < 0) {
        return false;
    }
    // The index is only stored; SelectFrame checks what it stands for when its turn comes.
    m_viFrames.AddEntry(p_iTextureIndex);
    m_iFrameCount = m_viFrames.NumEntries();
    return true;
}

void CDXGAnimatedTexture::Update(float p_fSeconds, CTextureMgr& p_rxMgr)
{
    if (m_iFrameCount <= 0 || !std::isfinite(p_fSeconds) || p_fSeconds < 0.0f) {
        return;
    }
    // The left-over fraction carries on: 0.1 s at 15 frames a second gives 1.5, so one frame
    // forward and 0.5 kept for the next call.
    const double fStep = static_cast<double>(p_fSeconds) * m_fFps + m_fFraction;
    // SetFps takes any rate, so a negative or non-finite step is caught here, before any state
    // changes.
    if (!std::isfinite(fStep) || fStep < 0.0) {
        return;
    }
    const double fWhole = std::floor(fStep);
    m_fFraction = static_cast<float>(fStep - fWhole);
    // Reduced first, so that a long pause cannot overflow the frame number.
    const int32_t iAdvance = static_cast<int32_t>(std::fmod(fWhole, static_cast<double>(m_iFrameCount)));
    m_iCurrentFrame = (m_iCurrentFrame + iAdvance) % m_iFrameCount;
    SelectFrame(p_rxMgr);
}

void CDXGAnimatedTexture::SelectFrame(CTextureMgr& p_rxMgr)
{
    if (m_iCurrentFrame < 0 || m_iCurrentFrame >= m_viFrames.NumEntries()) {
        return;
    }
    YRefPtr<CDXGBaseTexture> xFrame = p_rxMgr.GetTexture(m_viFrames[m_iCurrentFrame]);
    CDXGBaseTexture* pxBase = xFrame.Get();
    // The class check makes the cast valid; textures of another class leave no frame bound.
    m_xFrameTexture = pxBase != nullptr && pxBase->GetClass() == kTC_2D ? static_cast<CDXGTexture*>(pxBase) : nullptr;
    BorrowFrame();
}

void CDXGAnimatedTexture::ResetFrames()
{
    m_iCurrentFrame = 0;
    m_fFraction = 0.0f;
    m_iFrameCount = m_viFrames.NumEntries();
    m_xFrameTexture = nullptr;
    BorrowFrame();
}

void CDXGAnimatedTexture::BorrowFrame()
{
    CDXGTexture* pxFrame = m_xFrameTexture.Get();
    m_pxTexture = pxFrame != nullptr ? pxFrame->GetTexture() : nullptr;
    m_iWidth = pxFrame != nullptr ? pxFrame->GetWidth() : 0;
    m_iHeight = pxFrame != nullptr ? pxFrame->GetHeight() : 0;
}

}  // namespace Vesk
