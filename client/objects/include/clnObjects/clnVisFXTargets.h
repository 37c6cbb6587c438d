#pragma once
// The effect scripts' engine modules: the weather manager for the weather,
// the bloom module, the sky manager for the bloom colours, and the lava-glow
// switch of the terrain renderer that the water renderer hands out.
#include "clnObjects/clnVisFXManager.h"

namespace Vesk {
class FXBlooming;
class CSkyMgr;
class CWeatherManager;
}  // namespace Vesk

namespace cln {

// The terrain renderer's lava-glow switch, reached through the water
// renderer, which binds it only once it has started.
class ILavaGlowSwitch
{
public:
    // False while there is no terrain renderer to switch.
    virtual bool SetLavaGlow(bool p_bEnable) = 0;
    virtual bool GetLavaGlow() const = 0;

protected:
    ~ILavaGlowSwitch() = default;
};

class CVisFXEngineTargets : public IVisFXTargets
{
public:
    // Any may be null: its calls are then skipped as absent.
    CVisFXEngineTargets(Vesk::CWeatherManager* p_pxWeather, Vesk::CSkyMgr* p_pxSky,
                        Vesk::FXBlooming* p_pxBloom = nullptr, ILavaGlowSwitch* p_pxLavaGlow = nullptr)
        : m_pxWeather(p_pxWeather), m_pxSky(p_pxSky), m_pxBloom(p_pxBloom), m_pxLavaGlow(p_pxLavaGlow)
    {
    }

    bool EnableBloom(bool p_bEnable) override;
    void SetBloomBlurRange(int32_t p_iRange) override;
    void GetBloomValues(uint32_t& po_rdwDot3, uint32_t& po_rdwBlend, float& po_rfFactor) override;
    void SetBloomValues(uint32_t p_dwDot3, uint32_t p_dwBlend, float p_fFactor) override;
    void EnableWeather(bool p_bEnable) override;
    bool IsWeatherEnabled() override;
    void SetWeatherType(int32_t p_iType) override;
    int32_t GetWeatherType() override;
    void SetWeatherIntensity(float p_fIntensity) override;
    float GetWeatherIntensity() override;
    void SetWind(const Vec3& p_krvWind) override;
    Vec3 GetWind() override;
    void SetFlakeTexture(int32_t p_iKind, int32_t p_iSlot, const YStr& p_krName) override;
    void SetLavaGlow(bool p_bEnable) override;
    bool GetLavaGlow() override;

private:
    // The weather manager, or null after one "absent" line.
    Vesk::CWeatherManager* Weather();

    Vesk::CWeatherManager* m_pxWeather;
    Vesk::CSkyMgr* m_pxSky;
    Vesk::FXBlooming* m_pxBloom;
    ILavaGlowSwitch* m_pxLavaGlow;
};

}  // namespace cln
