/*
 * Works out what a player sees through the fog of war. Update first refreshes sight at a set
 * interval: it clears the sight marks, draws a circle for each suitable own or allied object and,
 * in game mode, updates the objects' visible and fogged states. It then fades the cells'
 * brightness in fixed time steps, independent of the frame rate. All map access goes through
 * IFogWorld, while the object itself keeps just the two clocks. A separate function computes the
 * listener's offset from the camera.
 */
#include "clnApp/clnFogSight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t kiFogSightNoUpdateFlag = 0x100;
constexpr uint32_t kiFogSightHiddenFlag = 0x8000000;
constexpr float kfFogSightListenerScale = 70.0f;
constexpr float kfFogSightListenerMax = 0.95f;

bool FogSightIsUnit(CFourCC p_xType)
{
    static const CFourCC s_kaxUnits[] = {CFourCC("VHCL"), CFourCC("ANML"), CFourCC("SHIP"), CFourCC("CHTR")};
    for (const CFourCC& krxUnit : s_kaxUnits) {
        if (krxUnit == p_xType) {
            return true;
        }
    }
    return false;
}

int32_t FogSightCell(float p_fCoord)
{
    // Truncated toward zero; a coordinate beyond the int range is off the map.
    const float fCell = p_fCoord / static_cast<float>(cln::kiFogCellSize);
    // The negated test also catches NaN, for which each comparison is false; converting such a
    // value to an integer would be undefined.
    if (!(std::fabs(fCell) < 1.0e9f)) {
        return -1;
    }
    return static_cast<int32_t>(fCell);
}

}  // namespace

namespace cln {

void CFogSight::Update(IFogWorld& p_rxWorld, double p_fNow, double p_fInterval, int32_t p_iViewer, bool p_bGameMode,
                       const CFogExtraSight* p_pkExtra)
{
    // An infinite or NaN time would get into both clocks and spoil all later differences.
    if (!std::isfinite(p_fNow)) {
        return;
    }
    // The first call only starts the clocks: both differences are then 0, so with an interval of 0
    // or more nothing is refreshed yet.
    if (!m_bStarted) {
        m_bStarted = true;
        m_fLastRefresh = p_fNow;
        m_fLastFade = p_fNow;
    }
    const double fSinceRefresh = p_fNow - m_fLastRefresh;
    // A clock that jumped back gives a negative difference and refreshes at once instead of
    // waiting until the old time is reached again.
    if ((fSinceRefresh > p_fInterval || fSinceRefresh < 0.0) && p_rxWorld.HasFogGrid() && p_iViewer >= 0) {
        m_fLastRefresh = p_fNow;
        Refresh(p_rxWorld, p_iViewer, p_bGameMode, p_pkExtra);
    }
    FadeSteps(p_rxWorld, p_fNow);
}

void CFogSight::Refresh(IFogWorld& p_rxWorld, int32_t p_iViewer, bool p_bGameMode, const CFogExtraSight* p_pkExtra)
{
    p_rxWorld.ClearInSight();
    const int32_t iCount = p_rxWorld.GetObjectCount();
    // The mask has 32 bits, and a shift by 32 or more would be undefined. A viewer beyond 31 gets
    // no bit, so no object adds a circle for it.
    const uint32_t iViewerBit = p_iViewer < 32 ? 1u << p_iViewer : 0u;
    for (int32_t i = 0; i < iCount; ++i) {
        const CFogObjectView xObj = p_rxWorld.GetObject(i);
        const bool bFriend = xObj.m_iOwner == p_iViewer || p_rxWorld.IsAlly(p_iViewer, xObj.m_iOwner);
        if (bFriend && xObj.m_fSightRadius > 0.0f && (xObj.m_iVisibilityMask & iViewerBit) != 0) {
            p_rxWorld.SetCircle(xObj.m_fSightRadius, xObj.m_vPos, kiFogInSight);
        }
    }
    if (p_pkExtra != nullptr && p_pkExtra->m_bEnabled) {
        p_rxWorld.SetCircle(p_pkExtra->m_fRadius, p_pkExtra->m_vPos, kiFogInSight);
    }
    // Runs as a second pass, after all circles are drawn, so the result does not depend on the
    // order of the objects.
    if (p_bGameMode) {
        for (int32_t i = 0; i < iCount; ++i) {
            UpdateObjectFog(p_rxWorld, i, p_iViewer);
        }
    }
}

void CFogSight::FadeSteps(IFogWorld& p_rxWorld, double p_fNow)
{
    const double fSince = p_fNow - m_fLastFade;
    // Used as it stands when the clock ran backwards: one step is faded and the clock restarts at
    // the new time.
    int64_t iSteps = 1;
    if (fSince >= 0.0) {
        if (fSince < kfFogFadeStep) {
            return;
        }
        // Whole steps in 64 bits: a long pause must not wrap the count.
        const double fSteps = std::floor(fSince / kfFogFadeStep);
        iSteps = fSteps < 1.0e15 ? static_cast<int64_t>(fSteps) : static_cast<int64_t>(1.0e15);
        // Keeps the unused part of a step. After 2.5 steps two are faded and the clock is set half
        // a step back, so the remainder counts next time.
        m_fLastFade = p_fNow - (fSince - static_cast<double>(iSteps) * kfFogFadeStep);
    } else {
        m_fLastFade = p_fNow;
    }
    // More than 255 / 2 steps already saturates every cell.
    const int64_t iCapped = iSteps < 256 ? iSteps : 256;
    p_rxWorld.Fade(static_cast<int32_t>(kiFogRise * iCapped), static_cast<int32_t>(kiFogFall * iCapped));
}

void UpdateObjectFog(IFogWorld& p_rxWorld, int32_t p_iIndex, int32_t p_iLocalPlayer)
{
    const CFogObjectView xObj = p_rxWorld.GetObject(p_iIndex);
    // The local player's own objects are always visible and never fogged, whatever the brightness
    // of their cell.
    if (xObj.m_iOwner == p_iLocalPlayer) {
        p_rxWorld.SetObjectFogState(p_iIndex, true, false);
        return;
    }
    const int32_t iBrightness = p_rxWorld.GetBrightness(FogSightCell(xObj.m_vPos.x), FogSightCell(xObj.m_vPos.y));
    const bool bFogged = iBrightness <= kiFogHiddenBrightness;
    bool bVisible = xObj.m_bVisible;
    // Fog decides visibility only for the unit types without the no-update flag; other objects
    // keep their visible state and just get a new fogged state.
    if ((xObj.m_iFlags & kiFogSightNoUpdateFlag) == 0 && FogSightIsUnit(xObj.m_xType)) {
        bVisible = !bFogged && (xObj.m_iFlags & kiFogSightHiddenFlag) == 0;
    }
    // The state is written back only when one of the two values changed.
    if (bVisible != xObj.m_bVisible || bFogged != xObj.m_bFogged) {
        p_rxWorld.SetObjectFogState(p_iIndex, bVisible, bFogged);
    }
}

Vec3 GetListenerOffset(const Vec3& p_krvEye, const Vec3& p_krvLookAt)
{
    const Vec3 vDiff(p_krvEye.x - p_krvLookAt.x, p_krvEye.y - p_krvLookAt.y, p_krvEye.z - p_krvLookAt.z);
    const float fLength = std::sqrt(vDiff.x * vDiff.x + vDiff.y * vDiff.y + vDiff.z * vDiff.z);
    Vec3 vDir = vDiff;
    vDir.Normalize();
    // Rounding can push z slightly past 1, where acos gives NaN, hence the clamp.
    const float fAngle = std::acos(std::clamp(vDir.z, -1.0f, 1.0f));
    // The steeper the camera looks down, the further the listener moves from the eye towards the
    // look-at point. At 45 degrees this gives about 0.785 * 70 = 55 units; with the look-at point
    // 40 units away the limit cuts it to 38. A level view gives 0, which is raised to 1.
    float fDist = (std::numbers::pi_v<float> / 2.0f - fAngle) * kfFogSightListenerScale;
    if (fDist < 1.0f) {
        fDist = 1.0f;
    } else if (fDist > kfFogSightListenerMax * fLength) {
        fDist = kfFogSightListenerMax * fLength;
    }
    return Vec3(-fDist * vDir.x, -fDist * vDir.y, -fDist * vDir.z);
}

}  // namespace cln
