#pragma once
// The start-up settings of the client application that are plain values:
// the fog of war, the post-effect colours, the window size against the
// desktop, the full-screen mode, the runtime log's file name and the main
// loop's counters.
#include "veskCore/veskDisplayMode.h"
#include "yem/DynArray.h"
#include "yem/yConfig.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace cln {

struct CFogSettings
{
    static constexpr int32_t kiMaxSoftnessLayers = 8;

    bool m_bVisible = true;
    // -1 none, 0 the first renderer, 1 the second.
    int32_t m_iRendererType = 1;
    bool m_bComplete = true;
    int32_t m_iRed = 160;
    int32_t m_iGreen = 160;
    int32_t m_iBlue = 160;
    float m_fScapeOffset = 10.0f;
    int32_t m_iSoftnessLayers = 3;
    bool m_bSoftEdges = true;
    float m_fSoftnessWidth = 10.0f;

    // "Vesk/Rendering/FOW/...", missing keys written with their defaults;
    // more than 8 softness layers are stored back as 8.
    static CFogSettings Read(YConfig& p_rxConfig);

    // 0xFF000000 + (R << 16) + (G << 8) + B.
    uint32_t FilterColour() const;
    // One alpha per extra softness layer: 255 - (255 / layers x i) for
    // i = 1 .. layers - 1; none without soft edges.
    std::vector<int32_t> LayerAlphas() const;
};

// Both strictly smaller than the desktop.
bool SizeFitsDesktop(int32_t p_iWidth, int32_t p_iHeight, int32_t p_iDesktopWidth, int32_t p_iDesktopHeight);

// Full screen: from the desktop mode, a mode of more than 16 bits per pixel
// replaces the choice when |dw| + |dh| to the request is strictly smaller.
Vesk::CDisplayMode ChooseFullScreenMode(const Vesk::CDisplayMode& p_krDesktop,
                                        const DynArray<Vesk::CDisplayMode>& p_krModes, int32_t p_iWidth,
                                        int32_t p_iHeight);

// The device parameter's flags (2 software vertex processing forced, 8 full
// screen) as the device's creation word: the same bits there, kept in this
// one place.
constexpr uint32_t kiDeviceForceSoftwareVP = 2;
constexpr uint32_t kiDeviceFullScreen = 8;
uint32_t DeviceCreationWord(bool p_bForceSoftwareVP, bool p_bFullScreen);

struct CRuntimeLogNames
{
    YStr m_sTime;  // "%Y-%m-%d-%H%M"
    YStr m_sUser;
    YStr m_sComputer;
};

// Every character a file name cannot hold (blanks and dots too) becomes '_'.
YStr CleanNamePart(const YStr& p_krName);

// The runtime log's file below the temporary folder. False for an empty
// pattern or one starting with '-' (no log), and, with a log line, for one
// whose expansion would leave the folder.
bool ExpandRuntimeLogPath(const YStr& p_krPattern, const YStr& p_krTempFolder, const CRuntimeLogNames& p_krNames,
                          YStr& po_rsPath);

// The keep-alive is due when the ticks lie more than 2000 ms apart either
// way; unsigned 32-bit ticks, so the wrap of the tick count changes nothing.
constexpr uint32_t kiKeepAliveMs = 2000;
bool IsKeepAliveDue(uint32_t p_iNow, uint32_t p_iLast);

// The main loop counts its first iterations up to 20 and then stays there.
constexpr int32_t kiLastCountedFrame = 20;
int32_t AdvanceFrameCounter(int32_t p_iCounter);

}  // namespace cln
