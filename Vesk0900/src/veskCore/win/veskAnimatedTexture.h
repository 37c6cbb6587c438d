#pragma once
// An animated texture: a list of the texture manager's 2D textures shown one
// after the other. It borrows the Direct3D texture of its current frame and
// holds a reference on that frame's texture object instead.
#include "veskCore/win/veskDXGTexture.h"

#include "yem/DynArray.h"
#include "yem/yRefPtr.h"

#include <cstdint>

namespace Vesk {

class CTextureMgr;

class CDXGAnimatedTexture : public CDXGTexture
{
public:
    static constexpr float kfDefaultFps = 15.0f;

    explicit CDXGAnimatedTexture(CDXGDevice* p_pxDevice);
    ~CDXGAnimatedTexture() override;

    uint32_t GetMemorySize() const override { return 0; }

    // False for a negative index.
    bool AddFrame(int32_t p_iTextureIndex);
    // Moves on by the time; non-finite or negative times are ignored.
    void Update(float p_fSeconds, CTextureMgr& p_rxMgr);
    void SelectFrame(CTextureMgr& p_rxMgr);
    // Frame 0, no bound frame until the next SelectFrame.
    void ResetFrames();

    int32_t GetFrameCount() const { return m_iFrameCount; }
    int32_t GetCurrentFrame() const { return m_iCurrentFrame; }
    void SetFps(float p_fFps) { m_fFps = p_fFps; }
    CDXGTexture* GetFrameTexture() const { return m_xFrameTexture.Get(); }

private:
    void BorrowFrame();

    DynArray<int32_t> m_viFrames;
    int32_t m_iFrameCount = 0;
    // Frame 0 from the start: a clock that stands still (a paused or
    // not yet running game) must still show a picture.
    int32_t m_iCurrentFrame = 0;
    float m_fFps = kfDefaultFps;
    float m_fFraction = 0.0f;
    YRefPtr<CDXGTexture> m_xFrameTexture;
};

}  // namespace Vesk
