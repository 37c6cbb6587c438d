#pragma once
// CDXGCapture: records what the device renders, one frame per engine frame,
// as numbered screenshot files (mode 1) or as one frame-sequence file
// (mode 2, see veskCaptureCodec.h). The read-back is double-buffered: the
// file runs one frame behind the screen.
#include "veskCore/veskCaptureCodec.h"
#include "veskCore/veskModule.h"

#include "yem/yArc.h"
#include "yem/yStr.h"

#include <d3d9.h>

#include <memory>

namespace Vesk {

class CDirectGraphics;

class CDXGCapture : public CModule
{
    VESK_MODULE_ID("Vesk::CDXGCapture", "CAPTURE")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.DXGCapture";
    static constexpr int32_t kiStopped = 0;
    static constexpr int32_t kiScreenshots = 1;
    static constexpr int32_t kiSequence = 2;

    CDXGCapture() = default;
    ~CDXGCapture() override;

    int32_t GetKind() const override { return MK_Capture; }
    const char* GetName() const override { return "DXGCapture"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void OnResetBegin() override;
    void OnEndFrame(CUpdateContext& p_rxCtx) override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    bool TestCooperativeLevel() override { return true; }

    // False, stopped, for an unsafe name pattern, another mode or a file
    // that cannot be opened.
    bool StartCapture(const char* p_pkName, int32_t p_iMode);
    void StopCapture();
    void CaptureFrame();

    int32_t GetMode() const { return m_iMode; }
    int32_t GetFrameCounter() const { return m_iFrameCounter; }
    // Frames of this capture that the encoder or the buffers refused.
    int32_t GetRefusedFrames() const { return m_iRefusedFrames; }

private:
    void CaptureSequenceFrame();
    bool ReadBack(IDirect3DDevice9* p_pxDevice, IDirect3DSurface9* p_pxTarget, const D3DSURFACE_DESC& p_krDesc);
    void EncodeOlderFrame(const D3DSURFACE_DESC& p_krDesc);
    void NoteRefused(const char* p_pkWhy);
    void ReleaseTextures();

    int32_t m_iMode = kiStopped;
    int32_t m_iFrameCounter = 0;
    YStr m_sName;
    CModuleRef<CDirectGraphics> m_xDevice;
    YArc m_xArc;
    IDirect3DTexture9* m_pxTextureA = nullptr;
    bool m_bValidA = false;
    IDirect3DTexture9* m_pxTextureB = nullptr;
    bool m_bValidB = false;
    int32_t m_iRefusedFrames = 0;
    bool m_bRefusalLogged = false;
    std::unique_ptr<CCaptureEncoder> m_pxEncoder;
};

}  // namespace Vesk
