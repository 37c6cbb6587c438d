#pragma once
// CVisFXManager: the scripts' face of bloom, weather and the lava glow of
// water. It keeps no state: every method forwards to the engine modules the
// application hands over as targets. Without targets each call is skipped
// (one Info line) and reads give their zero values.
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

// The engine modules behind the effects: the bloom module and the sky
// manager's bloom colours, the weather manager, the terrain renderer's
// lava-glow switch.
class IVisFXTargets
{
public:
    virtual bool EnableBloom(bool p_bEnable) = 0;
    virtual void SetBloomBlurRange(int32_t p_iRange) = 0;
    virtual void GetBloomValues(uint32_t& po_rdwDot3, uint32_t& po_rdwBlend, float& po_rfFactor) = 0;
    virtual void SetBloomValues(uint32_t p_dwDot3, uint32_t p_dwBlend, float p_fFactor) = 0;
    virtual void EnableWeather(bool p_bEnable) = 0;
    virtual bool IsWeatherEnabled() = 0;
    virtual void SetWeatherType(int32_t p_iType) = 0;
    virtual int32_t GetWeatherType() = 0;
    virtual void SetWeatherIntensity(float p_fIntensity) = 0;
    virtual float GetWeatherIntensity() = 0;
    virtual void SetWind(const Vec3& p_krvWind) = 0;
    virtual Vec3 GetWind() = 0;
    // Flake texture slot 0..3 of weather kind 1 (snow) or 2 (rain).
    virtual void SetFlakeTexture(int32_t p_iKind, int32_t p_iSlot, const YStr& p_krName) = 0;
    virtual void SetLavaGlow(bool p_bEnable) = 0;
    virtual bool GetLavaGlow() = 0;

protected:
    ~IVisFXTargets() = default;
};

}  // namespace cln

class CVisFXManager
{
public:
    static constexpr int32_t kiSnow = 1;
    static constexpr int32_t kiRain = 2;

    // Null: the effects are absent.
    static void SetTargets(cln::IVisFXTargets* p_pxTargets);

    class FXBlooming
    {
    public:
        static bool Enable(bool p_bEnable);
        // Clamped to 1..32.
        static void SetBlurValues(int32_t p_iRange);
        static void GetCurrentValues(uint32_t& po_xrDot3Color, uint32_t& po_xrBlendColor, float& po_frBlendFactor);
        static void SetCurrentValues(uint32_t p_kxDot3Color, uint32_t p_kxBlendColor, float p_fBlendFactor);
        static void SetDebug(bool p_bDebug) { (void)p_bDebug; }
    };

    class FXWeather
    {
    public:
        static void Enable(bool p_bEnable);
        static bool IsEnabled();
        static void SetType(int32_t p_iWeatherType);
        static int32_t GetType();
        // Percent.
        static void SetIntensity(int32_t p_iIntensity);
        static int32_t GetIntensity();
        static void SetWind(float p_fDirX, float p_fDirY);
        static void GetWind(float& po_frDirX, float& po_frDirY);
        // A compass angle in degrees; the strength stays, at least 1.0.
        static void SetWindDir(float p_fAngle);
        static void SetWindStrength(float p_fStrength);
        static void SetRainTextures(const YStr& p_ksrTex0, const YStr& p_ksrTex1, const YStr& p_ksrTex2,
                                    const YStr& p_ksrTex3);
        static void SetSnowTextures(const YStr& p_ksrTex0, const YStr& p_ksrTex1, const YStr& p_ksrTex2,
                                    const YStr& p_ksrTex3);
    };

    class FXLavaGlow
    {
    public:
        static void Enable(bool p_bEnable);
        static bool IsEnabled();
    };
};
