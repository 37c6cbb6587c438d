#pragma once
// The choices the device wrapper makes before and around Direct3D calls:
// creation and presentation settings from the creation word and the
// adapter's capabilities, the depth formats to try, gamma, the frame-rate
// rings, window fitting and the capture file kind. Plain values only, so
// that every rule is checked without a device.
#include "veskCore/veskDeviceModule.h"

#include <cstdint>

namespace Vesk {

// The creation word of CDXGDevice::Create.
namespace DeviceFlag {
constexpr uint32_t kiVertexProcessingMask = 0x03;
constexpr uint32_t kiPureDevice = 0x04;
constexpr uint32_t kiFullScreen = 0x08;
constexpr uint32_t kiDisableDriverManagement = 0x10;
constexpr uint32_t kiSwapMask = 0x60;
constexpr uint32_t kiSwapDiscard = 0x20;
constexpr uint32_t kiSwapFlip = 0x40;
constexpr uint32_t kiSwapCopy = 0x60;
constexpr uint32_t kiVSync = 0x80;
}  // namespace DeviceFlag

enum EVertexProcessing : int32_t
{
    VP_Hardware = 1,
    VP_Software = 2,
    VP_Mixed = 3,
};

// Everything CDXGDevice::Create decides before it asks for the device.
struct CDeviceChoice
{
    int32_t m_iVertexProcessing = VP_Hardware;
    bool m_bHardwareVertexProcessing = false;
    // The card has no vertex shaders: they run in software while the rest
    // of the device stays in hardware.
    bool m_bSoftwareVertexShaders = false;
    int32_t m_iVertexShaderVersion = 0;
    int32_t m_iMaxVertexShaderConsts = 0;
    bool m_bPixelShaders = false;
    int32_t m_iPixelShaderVersion = 0;
    uint32_t m_iBehaviorFlags = 0;
    uint32_t m_iSwapEffect = D3DValue::kiSwapDiscard;
    uint32_t m_iPresentInterval = D3DValue::kiIntervalImmediate;
    bool m_bWindowed = true;
    // 0 x 0 in a window: the window's client size.
    uint32_t m_iBackBufferWidth = 0;
    uint32_t m_iBackBufferHeight = 0;
    uint32_t m_iBackBufferFormat = D3DValue::kiFmtA8R8G8B8;

    // Binding a vertex shader turns software processing on, clearing it
    // turns it off again.
    bool SwitchesProcessingForShaders() const { return m_bHardwareVertexProcessing && m_bSoftwareVertexShaders; }
};

// Steps 5-10 of the device creation.
CDeviceChoice ChooseDevice(const CAdapterInfo& p_krAdapter, uint32_t p_iFlags, const CDisplayMode& p_krMode,
                           uint32_t p_iFullScreenWidth, uint32_t p_iFullScreenHeight, bool p_b32BitBackBuffer);

// Depth-stencil formats in the order they are tried.
constexpr int32_t kiDepthFormatCount = 3;
extern const uint32_t kviDepthFormats[kiDepthFormatCount];

constexpr float kfMinGamma = 0.1f;
constexpr float kfMaxGamma = 10.0f;
constexpr int32_t kiGammaRampSize = 256;
// Also turns NaN into 1.0, which the ramp could not use.
float ClampGamma(float p_fGamma);
// Entry i = (i / 255)^(1 / gamma) x 65535, the same for all three channels.
void BuildGammaRamp(float p_fGamma, uint16_t (&po_rviRamp)[kiGammaRampSize]);

// Frame rate over the last five presents, smoothed with weight 0.1.
class CFrameRate
{
public:
    static constexpr int32_t kiRing = 6;
    static constexpr double kfSameMillisecondFps = 1000000.0;

    // Every ring time starts at the given time.
    explicit CFrameRate(int64_t p_iNowMs);
    void Present(int64_t p_iNowMs, int64_t p_iPrimitives);

    double GetFps() const { return m_fFps; }
    double GetSmoothedFps() const { return m_fSmoothedFps; }
    double GetPrimsPerSec() const { return m_fPrimsPerSec; }
    double GetSmoothedPrimsPerSec() const { return m_fSmoothedPrimsPerSec; }

private:
    double m_fSmoothedFps = 0.0;
    double m_fFps = 0.0;
    double m_fSmoothedPrimsPerSec = 0.0;
    double m_fPrimsPerSec = 0.0;
    int64_t m_viTimeMs[kiRing] = {};
    int64_t m_viPrimitives[kiRing] = {};
};

struct CScreenRect
{
    int32_t m_iLeft = 0;
    int32_t m_iTop = 0;
    int32_t m_iRight = 0;
    int32_t m_iBottom = 0;

    bool operator==(const CScreenRect& p_krOther) const = default;
};

// Pulls a window that sticks out of its monitor back in, or stretches it to
// the monitor where it is larger. True when the rectangle changed.
bool FitRectToMonitor(CScreenRect& p_rxWindow, const CScreenRect& p_krMonitor);

// A screenshot is a TGA when the name ends in ".tga" in any case, else JPEG.
bool IsTgaFileName(const char* p_pkName);

}  // namespace Vesk
