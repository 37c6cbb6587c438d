/*
 * Works out device settings and small display rules from plain values, without calling Direct3D.
 * ChooseDevice fills one CDeviceChoice in a fixed order: vertex processing, then shaders, which
 * may change that processing, then the behavior flags built from the final value, and last the
 * swap and back buffer settings. CFrameRate is the one part that keeps state, moving its rings on
 * with each Present and deriving the rates from them. Gamma, window fitting and the file name test
 * depend on their arguments alone.
 */
#include "veskCore/veskDeviceRules.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

// Versions are held as major x 10 + minor, so this is 2.0.
constexpr int32_t kiSoftwareVertexShaderVersion = 20;
constexpr int32_t kiSoftwareVertexShaderConsts = 256;
constexpr double kfSmoothing = 0.1;

// A card without hardware transform and lighting always gets software processing, whatever the
// flags ask for. Otherwise 2 and 3 select software and mixed, and both 0 and 1 mean hardware.
int32_t VertexProcessingOf(const CAdapterInfo& p_krAdapter, uint32_t p_iFlags)
{
    if (!p_krAdapter.m_bHardwareTnL) {
        return VP_Software;
    }
    switch (p_iFlags & DeviceFlag::kiVertexProcessingMask) {
    case 2:
        return VP_Software;
    case 3:
        return VP_Mixed;
    default:
        return VP_Hardware;
    }
}

void ChooseShaders(const CAdapterInfo& p_krAdapter, CDeviceChoice& po_rxChoice)
{
    po_rxChoice.m_iMaxVertexShaderConsts = p_krAdapter.m_iMaxVSConsts;
    if (!p_krAdapter.m_bVertexShaders) {
        po_rxChoice.m_bSoftwareVertexShaders = true;
        po_rxChoice.m_iVertexShaderVersion = kiSoftwareVertexShaderVersion;
        po_rxChoice.m_iMaxVertexShaderConsts = kiSoftwareVertexShaderConsts;
        // Shaders in software need a device that can switch processing.
        if (po_rxChoice.m_iVertexProcessing == VP_Hardware) {
            po_rxChoice.m_iVertexProcessing = VP_Mixed;
        }
    } else {
        po_rxChoice.m_iVertexShaderVersion = p_krAdapter.m_iVSMajor * 10 + p_krAdapter.m_iVSMinor;
    }
    po_rxChoice.m_bPixelShaders = p_krAdapter.m_bPixelShaders;
    po_rxChoice.m_iPixelShaderVersion =
        p_krAdapter.m_bPixelShaders ? p_krAdapter.m_iPSMajor * 10 + p_krAdapter.m_iPSMinor : 0;
}

uint32_t BehaviorFlagsOf(int32_t p_iVertexProcessing, uint32_t p_iFlags)
{
    // Without this flag Direct3D 9 may switch the calling thread's floating-point unit to single
    // precision, which would also affect the program's double arithmetic.
    uint32_t iBehavior = D3DValue::kiCreateFpuPreserve;
    if (p_iVertexProcessing == VP_Hardware) {
        iBehavior |= D3DValue::kiCreateHardwareVP;
    } else if (p_iVertexProcessing == VP_Software) {
        iBehavior |= D3DValue::kiCreateSoftwareVP;
    } else {
        iBehavior |= D3DValue::kiCreateMixedVP;
    }
    if ((p_iFlags & DeviceFlag::kiDisableDriverManagement) != 0) {
        iBehavior |= D3DValue::kiCreateDisableDriverManagement;
    }
    if ((p_iFlags & DeviceFlag::kiPureDevice) != 0) {
        iBehavior |= D3DValue::kiCreatePureDevice;
    }
    return iBehavior;
}

// Vertical sync only where the swap effect was left to the default or asks
// for a copy.
void ChooseSwap(uint32_t p_iFlags, CDeviceChoice& po_rxChoice)
{
    const bool bVSync = (p_iFlags & DeviceFlag::kiVSync) != 0;
    // The discard and flip cases keep this value. Flags 0x80 give discard with interval one, 0xE0
    // copy with interval one, but 0xA0, an explicit discard, stays immediate in spite of the sync
    // bit.
    po_rxChoice.m_iPresentInterval = D3DValue::kiIntervalImmediate;
    switch (p_iFlags & DeviceFlag::kiSwapMask) {
    case DeviceFlag::kiSwapDiscard:
        po_rxChoice.m_iSwapEffect = D3DValue::kiSwapDiscard;
        break;
    case DeviceFlag::kiSwapFlip:
        po_rxChoice.m_iSwapEffect = D3DValue::kiSwapFlip;
        break;
    case DeviceFlag::kiSwapCopy:
        po_rxChoice.m_iSwapEffect = D3DValue::kiSwapCopy;
        if (bVSync) {
            po_rxChoice.m_iPresentInterval = D3DValue::kiIntervalOne;
        }
        break;
    default:
        po_rxChoice.m_iSwapEffect = D3DValue::kiSwapDiscard;
        if (bVSync) {
            po_rxChoice.m_iPresentInterval = D3DValue::kiIntervalOne;
        }
        break;
    }
}

}  // namespace

const uint32_t kviDepthFormats[kiDepthFormatCount] = {D3DValue::kiFmtD24S8, D3DValue::kiFmtD15S1, D3DValue::kiFmtD16};

CDeviceChoice ChooseDevice(const CAdapterInfo& p_krAdapter, uint32_t p_iFlags, const CDisplayMode& p_krMode,
                           uint32_t p_iFullScreenWidth, uint32_t p_iFullScreenHeight, bool p_b32BitBackBuffer)
{
    CDeviceChoice xChoice;
    xChoice.m_iVertexProcessing = VertexProcessingOf(p_krAdapter, p_iFlags);
    // Taken before ChooseShaders, which may turn hardware into mixed. It stays true in that case,
    // and SwitchesProcessingForShaders relies on this.
    xChoice.m_bHardwareVertexProcessing = xChoice.m_iVertexProcessing == VP_Hardware;
    ChooseShaders(p_krAdapter, xChoice);
    // Has to follow ChooseShaders, or the flags would still ask for pure hardware processing where
    // shaders run in software.
    xChoice.m_iBehaviorFlags = BehaviorFlagsOf(xChoice.m_iVertexProcessing, p_iFlags);
    ChooseSwap(p_iFlags, xChoice);
    xChoice.m_bWindowed = (p_iFlags & DeviceFlag::kiFullScreen) == 0;
    if (!xChoice.m_bWindowed) {
        xChoice.m_iBackBufferWidth = p_iFullScreenWidth;
        xChoice.m_iBackBufferHeight = p_iFullScreenHeight;
    }
    xChoice.m_iBackBufferFormat = p_b32BitBackBuffer ? D3DValue::kiFmtA8R8G8B8 : p_krMode.m_iFormat;
    return xChoice;
}

float ClampGamma(float p_fGamma)
{
    // Comparisons with NaN are false, so without this test it would pass both limits and be
    // returned.
    if (std::isnan(p_fGamma)) {
        return 1.0f;
    }
    if (p_fGamma < kfMinGamma) {
        return kfMinGamma;
    }
    return p_fGamma > kfMaxGamma ? kfMaxGamma : p_fGamma;
}

void BuildGammaRamp(float p_fGamma, uint16_t (&po_rviRamp)[kiGammaRampSize])
{
    // The clamp keeps the divisor at 0.1 or more. For gamma 2 the exponent is 0.5, and entry 64
    // becomes the root of 0.25098 x 65535, cut to 32831.
    const double fExponent = 1.0 / ClampGamma(p_fGamma);
    for (int32_t i = 0; i < kiGammaRampSize; ++i) {
        const double fValue = std::pow(i * 0.003921569, fExponent) * 65535.0;
        // 255 x 0.003921569 is a hair above 1: the top entry stays in range.
        po_rviRamp[i] = fValue >= 65535.0 ? 65535 : static_cast<uint16_t>(fValue);
    }
}

CFrameRate::CFrameRate(int64_t p_iNowMs)
{
    for (int64_t& rTime : m_viTimeMs) {
        rTime = p_iNowMs;
    }
}

// Shifts both rings by one and puts the new present last. Six times enclose five intervals, hence
// 5000 / span in milliseconds: presents 20 ms apart span 100 ms and give 50 frames per second.
void CFrameRate::Present(int64_t p_iNowMs, int64_t p_iPrimitives)
{
    for (int32_t i = 0; i + 1 < kiRing; ++i) {
        m_viTimeMs[i] = m_viTimeMs[i + 1];
        m_viPrimitives[i] = m_viPrimitives[i + 1];
    }
    m_viTimeMs[kiRing - 1] = p_iNowMs;
    m_viPrimitives[kiRing - 1] = p_iPrimitives;
    const int64_t iSpanMs = p_iNowMs - m_viTimeMs[0];
    // Avoids a division by 0. The primitive rate keeps its last value here, as it also does when
    // only the latest two presents share a millisecond.
    if (iSpanMs == 0) {
        m_fFps = kfSameMillisecondFps;
    } else {
        m_fFps = 5000.0 / static_cast<double>(iSpanMs);
        if (p_iNowMs - m_viTimeMs[kiRing - 2] > 0) {
            m_fPrimsPerSec = m_fFps * static_cast<double>(p_iPrimitives);
        }
    }
    // Both averages start at 0 and climb slowly: a steady rate of 50 gives 5, then 9.5.
    m_fSmoothedFps = kfSmoothing * m_fFps + (1.0 - kfSmoothing) * m_fSmoothedFps;
    m_fSmoothedPrimsPerSec = kfSmoothing * m_fPrimsPerSec + (1.0 - kfSmoothing) * m_fSmoothedPrimsPerSec;
}

namespace {

// One axis of FitRectToMonitor.
bool FitSpan(int32_t& p_riLow, int32_t& p_riHigh, int32_t p_iMonitorLow, int32_t p_iMonitorHigh)
{
    // The old ends are kept because the parameters are overwritten and the result compares against
    // them.
    const int32_t iLow = p_riLow;
    const int32_t iHigh = p_riHigh;
    const int64_t iSize = static_cast<int64_t>(iHigh) - iLow;
    // Size is tested first, since a span larger than the monitor cannot be fitted by moving it. On
    // a monitor from 0 to 1920, a window from 1800 to 2200 moves to 1520 to 1920 and keeps its
    // size of 400.
    if (iSize > static_cast<int64_t>(p_iMonitorHigh) - p_iMonitorLow) {
        p_riLow = p_iMonitorLow;
        p_riHigh = p_iMonitorHigh;
    } else if (iLow < p_iMonitorLow) {
        p_riLow = p_iMonitorLow;
        p_riHigh = static_cast<int32_t>(p_iMonitorLow + iSize);
    } else if (iHigh > p_iMonitorHigh) {
        p_riHigh = p_iMonitorHigh;
        p_riLow = static_cast<int32_t>(p_iMonitorHigh - iSize);
    }
    return p_riLow != iLow || p_riHigh != iHigh;
}

}  // namespace

bool FitRectToMonitor(CScreenRect& p_rxWindow, const CScreenRect& p_krMonitor)
{
    // Both axes are fitted before the results are joined; calling FitSpan inside the || would skip
    // the vertical fit whenever the horizontal one changed something.
    const bool bHorizontal =
        FitSpan(p_rxWindow.m_iLeft, p_rxWindow.m_iRight, p_krMonitor.m_iLeft, p_krMonitor.m_iRight);
    const bool bVertical = FitSpan(p_rxWindow.m_iTop, p_rxWindow.m_iBottom, p_krMonitor.m_iTop, p_krMonitor.m_iBottom);
    return bHorizontal || bVertical;
}

bool IsTgaFileName(const char* p_pkName)
{
    if (p_pkName == nullptr) {
        return false;
    }
    const size_t iLength = std::strlen(p_pkName);
    // Keeps pkTail from pointing before the start of the name. The bare name ".tga" is long enough
    // and counts as a match.
    if (iLength < 4) {
        return false;
    }
    const char* pkTail = p_pkName + iLength - 4;
    const char* pkTga = ".tga";
    for (int32_t i = 0; i < 4; ++i) {
        // The cast matters because tolower is undefined for negative characters other than EOF.
        if (std::tolower(static_cast<unsigned char>(pkTail[i])) != pkTga[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace Vesk
