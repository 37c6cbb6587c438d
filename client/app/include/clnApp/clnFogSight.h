#pragma once
// The fog-of-war sight decisions of the frame tick: which cells are in sight,
// how fast the fog follows, which enemy units show, and where the sound
// listener sits between the camera and the look-at point. The fog map, the
// client objects and the diplomacy are reached through IFogWorld, which their
// managers implement.
#include "yem/yFourCC.h"
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

// One client object as the sight decisions read it.
struct CFogObjectView
{
    int32_t m_iOwner = -1;
    Vec3 m_vPos;
    CFourCC m_xType;
    uint32_t m_iFlags = 0;
    float m_fSightRadius = 0.0f;
    uint32_t m_iVisibilityMask = 0;
    bool m_bVisible = false;
    bool m_bFogged = false;
};

// A reveal circle of its own (an automatic cut-scene's).
struct CFogExtraSight
{
    bool m_bEnabled = false;
    Vec3 m_vPos;
    float m_fRadius = 0.0f;
};

class IFogWorld
{
public:
    virtual ~IFogWorld() = default;
    // The fog map: a grid of 16 x 16 unit cells.
    virtual bool HasFogGrid() const = 0;
    virtual void ClearInSight() = 0;
    virtual void SetCircle(float p_fRadius, const Vec3& p_krvPos, uint8_t p_iValue) = 0;
    virtual void Fade(int32_t p_iRise, int32_t p_iFall) = 0;
    // 255 without a grid, 0 outside it.
    virtual int32_t GetBrightness(int32_t p_iColumn, int32_t p_iRow) const = 0;
    // The live client objects.
    virtual int32_t GetObjectCount() const = 0;
    virtual CFogObjectView GetObject(int32_t p_iIndex) const = 0;
    virtual void SetObjectFogState(int32_t p_iIndex, bool p_bVisible, bool p_bFogged) = 0;
    // Diplomacy relation 2 of the owner towards the viewer.
    virtual bool IsAlly(int32_t p_iViewer, int32_t p_iOwner) const = 0;
};

constexpr double kfFogRefreshInterval = 0.2;
constexpr double kfFogFadeStep = 0.04;
constexpr int32_t kiFogRise = 6;
constexpr int32_t kiFogFall = 2;
constexpr uint8_t kiFogInSight = 3;
constexpr int32_t kiFogCellSize = 16;
constexpr int32_t kiFogHiddenBrightness = 127;

class CFogSight
{
public:
    // One frame: the sight refresh when due and the fade steps; in the game
    // mode also the objects' visible and fogged bits.
    void Update(IFogWorld& p_rxWorld, double p_fNow, double p_fInterval, int32_t p_iViewer, bool p_bGameMode,
                const CFogExtraSight* p_pkExtra);

private:
    void Refresh(IFogWorld& p_rxWorld, int32_t p_iViewer, bool p_bGameMode, const CFogExtraSight* p_pkExtra);
    void FadeSteps(IFogWorld& p_rxWorld, double p_fNow);

    bool m_bStarted = false;
    double m_fLastRefresh = 0.0;
    double m_fLastFade = 0.0;
};

// The per-object part of the refresh, game mode only.
void UpdateObjectFog(IFogWorld& p_rxWorld, int32_t p_iIndex, int32_t p_iLocalPlayer);

// The vector added to the camera eye for the 3D sound listener.
Vec3 GetListenerOffset(const Vec3& p_krvEye, const Vec3& p_krvLookAt);

}  // namespace cln
