/*
 * Passes the effect settings on to the engine modules: bloom switch and blur to the bloom effect,
 * bloom colours to the sky manager, weather to the weather manager and lava glow to its own
 * target. Each module pointer may be null on its own; setters then log and skip the call, while
 * getters return a fallback or leave their outputs alone. Nothing here clamps or scales the
 * values.
 */
#include "clnObjects/clnVisFXTargets.h"

#include "veskGfx/effects/veskFXBloomMirage.h"
#include "veskGfx/effects/veskSkyMgr.h"
#include "veskGfx/effects/veskWeatherMgr.h"
#include "zem/zemLog.h"

#include "yem/yLog.h"

namespace cln {

namespace {

constexpr const char* kpkVisFXChannel = "Zem.Client.VisFX";

void VisFXAbsent(const char* p_pkWhat)
{
    ZEM::LogPrint(kpkVisFXChannel, kiLogInfo, "absent: %s, call skipped", p_pkWhat);
}

}  // namespace

// Logs on each call without a manager, so the weather getters test m_pxWeather directly and stay
// quiet when polled.
Vesk::CWeatherManager* CVisFXEngineTargets::Weather()
{
    if (m_pxWeather == nullptr) {
        VisFXAbsent("weather manager");
    }
    return m_pxWeather;
}

bool CVisFXEngineTargets::EnableBloom(bool p_bEnable)
{
    if (m_pxBloom == nullptr) {
        VisFXAbsent("bloom");
        return false;
    }
    m_pxBloom->SetActive(p_bEnable);
    // True means the bloom effect was there to be switched, not that bloom is now on.
    return true;
}

void CVisFXEngineTargets::SetBloomBlurRange(int32_t p_iRange)
{
    if (m_pxBloom == nullptr) {
        VisFXAbsent("bloom");
        return;
    }
    m_pxBloom->SetBlurValues(p_iRange);
}

void CVisFXEngineTargets::GetBloomValues(uint32_t& po_rdwDot3, uint32_t& po_rdwBlend, float& po_rfFactor)
{
    // Without a sky manager the three outputs stay as the caller set them, so they must be
    // initialised before the call.
    if (m_pxSky != nullptr) {
        m_pxSky->GetBloomValues(po_rdwDot3, po_rdwBlend, po_rfFactor);
    } else {
        VisFXAbsent("sky manager");
    }
}

void CVisFXEngineTargets::SetBloomValues(uint32_t p_dwDot3, uint32_t p_dwBlend, float p_fFactor)
{
    if (m_pxSky != nullptr) {
        m_pxSky->SetBloomValues(p_dwDot3, p_dwBlend, p_fFactor);
    } else {
        VisFXAbsent("sky manager");
    }
}

void CVisFXEngineTargets::EnableWeather(bool p_bEnable)
{
    if (Vesk::CWeatherManager* pxWeather = Weather()) {
        pxWeather->Enable(p_bEnable);
    }
}

bool CVisFXEngineTargets::IsWeatherEnabled()
{
    return m_pxWeather != nullptr && m_pxWeather->IsEnabled();
}

void CVisFXEngineTargets::SetWeatherType(int32_t p_iType)
{
    if (Vesk::CWeatherManager* pxWeather = Weather()) {
        pxWeather->SetType(p_iType);
    }
}

int32_t CVisFXEngineTargets::GetWeatherType()
{
    return m_pxWeather != nullptr ? m_pxWeather->GetType() : 0;
}

void CVisFXEngineTargets::SetWeatherIntensity(float p_fIntensity)
{
    if (Vesk::CWeatherManager* pxWeather = Weather()) {
        pxWeather->SetIntensity(p_fIntensity);
    }
}

float CVisFXEngineTargets::GetWeatherIntensity()
{
    return m_pxWeather != nullptr ? m_pxWeather->GetIntensity() : 0.0f;
}

void CVisFXEngineTargets::SetWind(const Vec3& p_krvWind)
{
    if (Vesk::CWeatherManager* pxWeather = Weather()) {
        pxWeather->SetWind(p_krvWind);
    }
}

Vec3 CVisFXEngineTargets::GetWind()
{
    return m_pxWeather != nullptr ? m_pxWeather->GetWind() : Vec3();
}

void CVisFXEngineTargets::SetFlakeTexture(int32_t p_iKind, int32_t p_iSlot, const YStr& p_krName)
{
    if (Vesk::CWeatherManager* pxWeather = Weather()) {
        pxWeather->SetFlakeTexture(p_iKind, p_iSlot, p_krName.c_str());
    }
}

void CVisFXEngineTargets::SetLavaGlow(bool p_bEnable)
{
    // The message also appears when the target is present but its SetLavaGlow returns false; the
    // null test has to come first.
    if (m_pxLavaGlow == nullptr || !m_pxLavaGlow->SetLavaGlow(p_bEnable)) {
        VisFXAbsent("lava glow");
    }
}

bool CVisFXEngineTargets::GetLavaGlow()
{
    return m_pxLavaGlow != nullptr && m_pxLavaGlow->GetLavaGlow();
}

}  // namespace cln
