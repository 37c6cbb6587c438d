#include "clnApp/clnAppSettings.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

#include <cstdlib>

namespace cln {

CFogSettings CFogSettings::Read(YConfig& p_rxConfig)
{
    CFogSettings xFog;
    xFog.m_bVisible = p_rxConfig.GetSetI("Vesk/Rendering/FOW/Visible", 1) != 0;
    xFog.m_iRendererType = p_rxConfig.GetSetI("Vesk/Rendering/FOW/Type", 0) == 1 ? 0 : 1;
    if (!xFog.m_bVisible) {
        xFog.m_iRendererType = -1;
    }
    xFog.m_bComplete = p_rxConfig.GetSetI("Vesk/Rendering/FOW/Complete", 1) != 0;
    xFog.m_iRed = p_rxConfig.GetSetI("Vesk/Rendering/FOW/ColorR", 160);
    xFog.m_iGreen = p_rxConfig.GetSetI("Vesk/Rendering/FOW/ColorG", 160);
    xFog.m_iBlue = p_rxConfig.GetSetI("Vesk/Rendering/FOW/ColorB", 160);
    xFog.m_fScapeOffset = p_rxConfig.GetSetF("Vesk/Rendering/FOW/ScapeOffset", 10.0f);
    xFog.m_iSoftnessLayers = p_rxConfig.GetSetI("Vesk/Rendering/FOW/SoftnessLayers", 3);
    if (xFog.m_iSoftnessLayers > kiMaxSoftnessLayers) {
        xFog.m_iSoftnessLayers = kiMaxSoftnessLayers;
        p_rxConfig.SetI("Vesk/Rendering/FOW/SoftnessLayers", kiMaxSoftnessLayers);
    }
    xFog.m_bSoftEdges = xFog.m_iSoftnessLayers > 1;
    xFog.m_fSoftnessWidth = p_rxConfig.GetSetF("Vesk/Rendering/FOW/SoftnessWidth", 10.0f);
    return xFog;
}

uint32_t CFogSettings::FilterColour() const
{
    return 0xFF000000u + (static_cast<uint32_t>(m_iRed) << 16) + (static_cast<uint32_t>(m_iGreen) << 8) +
           static_cast<uint32_t>(m_iBlue);
}

std::vector<int32_t> CFogSettings::LayerAlphas() const
{
    std::vector<int32_t> viAlphas;
    if (!m_bSoftEdges) {
        return viAlphas;
    }
    for (int32_t i = 1; i < m_iSoftnessLayers; ++i) {
        viAlphas.push_back(255 - static_cast<int32_t>(255.0f / static_cast<float>(m_iSoftnessLayers) * i));
    }
    return viAlphas;
}

bool SizeFitsDesktop(int32_t p_iWidth, int32_t p_iHeight, int32_t p_iDesktopWidth, int32_t p_iDesktopHeight)
{
    return p_iWidth < p_iDesktopWidth && p_iHeight < p_iDesktopHeight;
}

Vesk::CDisplayMode ChooseFullScreenMode(const Vesk::CDisplayMode& p_krDesktop,
                                        const DynArray<Vesk::CDisplayMode>& p_krModes, int32_t p_iWidth,
                                        int32_t p_iHeight)
{
    const auto fnDistance = [p_iWidth, p_iHeight](const Vesk::CDisplayMode& p_krMode) {
        return std::llabs(static_cast<int64_t>(p_krMode.m_iWidth) - p_iWidth) +
               std::llabs(static_cast<int64_t>(p_krMode.m_iHeight) - p_iHeight);
    };
    Vesk::CDisplayMode xChoice = p_krDesktop;
    for (const Vesk::CDisplayMode& krMode : p_krModes) {
        if (krMode.m_iBitsPerPixel > 16 && fnDistance(krMode) < fnDistance(xChoice)) {
            xChoice = krMode;
        }
    }
    return xChoice;
}

uint32_t DeviceCreationWord(bool p_bForceSoftwareVP, bool p_bFullScreen)
{
    // The engine's word: vertex processing in bits 0-1 (2 = software), full
    // screen in bit 3.
    return (p_bForceSoftwareVP ? kiDeviceForceSoftwareVP : 0u) | (p_bFullScreen ? kiDeviceFullScreen : 0u);
}

YStr CleanNamePart(const YStr& p_krName)
{
    YStr sClean = p_krName;
    for (int32_t i = 0; i < sClean.GetLength(); ++i) {
        const unsigned char cChar = static_cast<unsigned char>(sClean.GetAt(i));
        if (cChar < 0x20 || cChar >= 0x7f || YStr(" .<>:\"/\\|?*%").Find(static_cast<char>(cChar)) >= 0) {
            sClean.SetAt(i, '_');
        }
    }
    return sClean;
}

bool ExpandRuntimeLogPath(const YStr& p_krPattern, const YStr& p_krTempFolder, const CRuntimeLogNames& p_krNames,
                          YStr& po_rsPath)
{
    if (p_krPattern.IsEmpty() || p_krPattern.GetAt(0) == '-') {
        return false;
    }
    YStr sName = p_krPattern;
    sName.Replace("%%d", p_krNames.m_sTime.c_str());
    sName.Replace("%%u", CleanNamePart(p_krNames.m_sUser).c_str());
    sName.Replace("%%c", CleanNamePart(p_krNames.m_sComputer).c_str());
    if (!YConfinePath(p_krTempFolder.c_str(), sName.c_str(), po_rsPath)) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "ClientLogPattern leaves the temporary folder: no runtime log");
        return false;
    }
    return true;
}

bool IsKeepAliveDue(uint32_t p_iNow, uint32_t p_iLast)
{
    const int32_t iDiff = static_cast<int32_t>(p_iNow - p_iLast);
    return iDiff > static_cast<int32_t>(kiKeepAliveMs) || iDiff < -static_cast<int32_t>(kiKeepAliveMs);
}

int32_t AdvanceFrameCounter(int32_t p_iCounter)
{
    return p_iCounter < kiLastCountedFrame ? p_iCounter + 1 : kiLastCountedFrame;
}

}  // namespace cln
