#include "clnApp/clnBinkPlayback.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

enum EBinkFade : int32_t
{
    kiBinkFadeNone = 0,
    kiBinkFadeIn = 1,
    kiBinkFadeOut = 2
};

constexpr int32_t kiBinkTrackMain = 0;
constexpr int32_t kiBinkTrackCutScene = 6;

struct SBinkTrackRamp
{
    int32_t m_iTrack;
    int32_t m_iRampMs;
};
// Music and atmosphere slowly, 3D sound and global quickly.
constexpr SBinkTrackRamp kakBinkRamps[] = {{1, 2000}, {3, 2000}, {4, 250}, {5, 250}};

void BinkRampTracks(IBinkHost& p_rxHost, float p_fVolume)
{
    for (const SBinkTrackRamp& kRamp : kakBinkRamps) {
        p_rxHost.SetTrackVolume(kRamp.m_iTrack, p_fVolume, kRamp.m_iRampMs);
    }
}

SBinkQuad BinkQuad(int64_t p_iLeft, int64_t p_iTop, int64_t p_iRight, int64_t p_iBottom, int32_t p_iTexture)
{
    return {static_cast<int32_t>(p_iLeft), static_cast<int32_t>(p_iTop), static_cast<int32_t>(p_iRight),
            static_cast<int32_t>(p_iBottom), p_iTexture};
}

}  // namespace

int32_t BinkVideoVolume(float p_fMain, float p_fCutScene)
{
    const double dVolume = static_cast<double>(p_fMain) * p_fCutScene * 3.2767;
    return static_cast<int32_t>(std::clamp(dVolume, 0.0, 32767.0));
}

SBinkLayout BinkLayout(int32_t p_iScreenW, int32_t p_iScreenH, uint32_t p_iVideoW, uint32_t p_iVideoH, double p_dLevel,
                       bool p_bHasVideo)
{
    SBinkLayout xLayout;
    const int64_t iW = p_bHasVideo ? p_iVideoW : 10;
    const int64_t iH = p_bHasVideo ? p_iVideoH : 10;
    xLayout.m_iGrey =
        p_bHasVideo ? static_cast<uint32_t>(std::clamp(static_cast<int32_t>(p_dLevel * 255.0), 0, 255)) : 0;
    const int64_t iS = std::lround(p_iScreenW / (static_cast<double>(iW) / static_cast<double>(iH)));
    const int64_t iB = (p_iScreenH - iS) / 2;
    xLayout.m_iScaledHeight = static_cast<int32_t>(iS);
    xLayout.m_iBar = static_cast<int32_t>(iB);
    int32_t iTile = 0;
    for (int64_t y = 0; y < iH; y += kiBinkTileSide) {
        for (int64_t x = 0; x < iW; x += kiBinkTileSide, ++iTile) {
            if (iTile >= static_cast<int32_t>(kiBinkTileCount)) {
                continue;
            }
            xLayout.m_vTiles.push_back(BinkQuad(x * p_iScreenW / iW, iB + y * iS / iH, (x + 256) * p_iScreenW / iW,
                                                iB + (y + 256) * iS / iH, iTile));
        }
    }
    if (iB > 0) {
        xLayout.m_vBars.push_back(BinkQuad(0, 0, p_iScreenW, iB, -1));
        xLayout.m_vBars.push_back(BinkQuad(0, p_iScreenH - iB, p_iScreenW, p_iScreenH, -1));
    }
    return xLayout;
}

void CBinkPlayback::SetActive(bool p_bActive)
{
    if (!p_bActive) {
        Close();
    }
    m_bActive = p_bActive;
}

void CBinkPlayback::Switch(const char* p_pkPath, bool p_bFade, double p_dNow)
{
    m_dFadeStart = p_dNow;
    m_sPending = p_pkPath == nullptr ? "" : p_pkPath;
    if (!p_bFade) {
        m_iFadeState = kiBinkFadeNone;
        Close();
        m_dFadeLevel = 1.0;
    } else if (m_xVideo.IsOpen()) {
        m_iFadeState = kiBinkFadeOut;
    } else {
        m_iFadeState = kiBinkFadeIn;
        m_dFadeLevel = 0.0;
    }
}

bool CBinkPlayback::Open(const char* p_pkPath)
{
    Close();
    if (!m_xVideo.Open(p_pkPath)) {
        return false;
    }
    if (m_rxHost.IsGameStarted()) {
        BinkRampTracks(m_rxHost, 0.0f);
    }
    m_iVideoVolume =
        BinkVideoVolume(m_rxHost.GetTrackVolume(kiBinkTrackMain), m_rxHost.GetTrackVolume(kiBinkTrackCutScene));
    m_sCurrent = p_pkPath;
    return true;
}

void CBinkPlayback::Close()
{
    if (m_xVideo.IsOpen()) {
        BinkRampTracks(m_rxHost, 100.0f);
        m_xVideo.Close();
    }
    m_sCurrent.clear();
}

void CBinkPlayback::StepFade(double p_dNow)
{
    const bool bDone = m_dFadeStart + m_dFadeTime <= p_dNow;
    const double dPart = bDone ? 1.0 : std::clamp((p_dNow - m_dFadeStart) / m_dFadeTime, 0.0, 1.0);
    if (m_iFadeState == kiBinkFadeIn) {
        m_dFadeLevel = dPart;
        if (bDone) {
            m_iFadeState = kiBinkFadeNone;
        }
    } else if (m_iFadeState == kiBinkFadeOut) {
        m_dFadeLevel = 1.0 - dPart;
        if (bDone) {
            m_iFadeState = kiBinkFadeNone;
            Close();
            if (!m_sPending.empty()) {
                m_iFadeState = kiBinkFadeIn;
                m_dFadeStart = p_dNow;
            }
        }
    }
}

void CBinkPlayback::FrameUpdate(double p_dNow, IBinkTileSink& p_rxTiles)
{
    m_bCover = false;
    if (!m_bActive) {
        return;
    }
    StepFade(p_dNow);
    if (!m_xVideo.IsOpen() && !m_sPending.empty()) {
        const std::string sPath = m_sPending;
        m_sPending.clear();
        Open(sPath.c_str());
    }
    m_bCover = m_dFadeLevel >= 1.0;
    if (!m_xVideo.IsOpen()) {
        return;
    }
    while (m_xVideo.Wait(m_rxHost.GetTicksMs())) {
        m_rxHost.SleepMs(1);
    }
    if (m_xVideo.DoFrame()) {
        CopyTiles(p_rxTiles);
    }
    if (!m_xVideo.IsLastFrame()) {
        m_xVideo.NextFrame();
    } else {
        const std::string sLoop = m_sCurrent;
        Open(sLoop.c_str());
    }
}

void CBinkPlayback::CopyTiles(IBinkTileSink& p_rxTiles)
{
    const uint32_t iW = m_xVideo.GetWidth();
    const uint32_t iH = m_xVideo.GetHeight();
    uint32_t iTile = 0;
    for (uint32_t y = 0; y < iH && iTile < kiBinkTileCount; y += kiBinkTileSide) {
        for (uint32_t x = 0; x < iW && iTile < kiBinkTileCount; x += kiBinkTileSide, ++iTile) {
            uint32_t iPitch = 0;
            void* pBits = p_rxTiles.LockTile(iTile, iPitch);
            if (pBits == nullptr) {
                continue;
            }
            m_xVideo.CopyToBufferRect(pBits, iPitch, kiBinkTileSide, x, y, std::min(kiBinkTileSide, iW - x),
                                      std::min(kiBinkTileSide, iH - y));
            p_rxTiles.UnlockTile(iTile);
        }
    }
}

SBinkLayout CBinkPlayback::Layout(int32_t p_iScreenW, int32_t p_iScreenH) const
{
    return BinkLayout(p_iScreenW, p_iScreenH, m_xVideo.GetWidth(), m_xVideo.GetHeight(), m_dFadeLevel,
                      m_xVideo.IsOpen());
}

}  // namespace cln
