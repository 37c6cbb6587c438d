#pragma once
// The background video renderer's device-free part: the open, close, fade,
// loop and volume rules over the video layer, the copy into the 12 tiles and
// the screen layout of tiles and bars. The engine module draws what this
// computes.
#include "clnApp/clnVideoStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cln {

constexpr uint32_t kiBinkTileSide = 256;
constexpr uint32_t kiBinkTileCount = 12;

// What the renderer needs of the sound manager, the clock and the
// application; the client sound manager is reached through it.
class IBinkHost
{
public:
    virtual ~IBinkHost() = default;
    virtual float GetTrackVolume(int32_t p_iTrack) = 0;
    virtual void SetTrackVolume(int32_t p_iTrack, float p_fVolume, int32_t p_iRampMs) = 0;
    virtual bool IsGameStarted() = 0;
    virtual uint32_t GetTicksMs() = 0;
    virtual void SleepMs(uint32_t p_iMs) = 0;
    // The engine clock's scaled time, which fades are timed by.
    virtual double GetTimeSec() = 0;
};

// The tile textures as the frame copy writes them.
class IBinkTileSink
{
public:
    virtual ~IBinkTileSink() = default;
    // Nullptr when the tile cannot be written this frame.
    virtual void* LockTile(uint32_t p_iTile, uint32_t& po_riPitch) = 0;
    virtual void UnlockTile(uint32_t p_iTile) = 0;
};

struct SBinkQuad
{
    int32_t m_iLeft, m_iTop, m_iRight, m_iBottom;
    int32_t m_iTexture;  // tile texture, -1 for a bar
};

struct SBinkLayout
{
    uint32_t m_iGrey = 0;
    int32_t m_iScaledHeight = 0;
    int32_t m_iBar = 0;
    std::vector<SBinkQuad> m_vTiles;
    std::vector<SBinkQuad> m_vBars;  // empty unless the bar height is above 0
};

// Tiles past the twelfth have no texture and are left out; bars only when
// the bar height is positive.
SBinkLayout BinkLayout(int32_t p_iScreenW, int32_t p_iScreenH, uint32_t p_iVideoW, uint32_t p_iVideoH, double p_dLevel,
                       bool p_bHasVideo);

// Main x cut-scene x 3.2767, truncated, clamped to 0..32767.
int32_t BinkVideoVolume(float p_fMain, float p_fCutScene);

class CBinkPlayback
{
public:
    explicit CBinkPlayback(IBinkHost& p_rxHost) : m_rxHost(p_rxHost) {}
    ~CBinkPlayback() { Close(); }
    CBinkPlayback(const CBinkPlayback&) = delete;
    CBinkPlayback& operator=(const CBinkPlayback&) = delete;

    void SetActive(bool p_bActive);
    bool IsActive() const { return m_bActive; }
    void SetFadeTime(double p_dSeconds) { m_dFadeTime = p_dSeconds; }
    void Switch(const char* p_pkPath, bool p_bFade, double p_dNow);
    bool Open(const char* p_pkPath);
    void Close();

    // One frame: fades, opens the pending video, waits for the frame, copies
    // it to the tiles and steps or loops; clears and sets the cover flag.
    void FrameUpdate(double p_dNow, IBinkTileSink& p_rxTiles);
    SBinkLayout Layout(int32_t p_iScreenW, int32_t p_iScreenH) const;

    bool IsCovering() const { return m_bCover; }
    double GetFadeLevel() const { return m_dFadeLevel; }
    int32_t GetFadeState() const { return m_iFadeState; }
    const std::string& GetCurrentPath() const { return m_sCurrent; }
    const std::string& GetPendingPath() const { return m_sPending; }
    int32_t GetVideoVolume() const { return m_iVideoVolume; }
    const CVideoStream& GetVideo() const { return m_xVideo; }

private:
    void StepFade(double p_dNow);
    void CopyTiles(IBinkTileSink& p_rxTiles);

    IBinkHost& m_rxHost;
    CVideoStream m_xVideo;
    std::string m_sCurrent;
    std::string m_sPending;
    bool m_bActive = false;
    bool m_bCover = false;
    int32_t m_iFadeState = 0;
    double m_dFadeStart = 0.0;
    double m_dFadeTime = static_cast<double>(0.2f);
    double m_dFadeLevel = 1.0;
    int32_t m_iVideoVolume = 0;
};

}  // namespace cln
