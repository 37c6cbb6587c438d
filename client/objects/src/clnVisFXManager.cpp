// The visual-effects settings: script calls forwarded to the engine modules.
#include "clnObjects/clnVisFXManager.h"

#include "veskCore/veskSineTable.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kfVisFXPi = 3.14159265358979f;

cln::IVisFXTargets* g_pxVisFXTargets = nullptr;
bool g_bVisFXAbsentLogged = false;

// Every forwarder below asks here and tests for null, so a call without targets does nothing or
// returns a fixed fallback. The absence is logged once for the process, even if targets are set
// and cleared again later.
cln::IVisFXTargets* VisFX()
{
    if (g_pxVisFXTargets == nullptr && !g_bVisFXAbsentLogged) {
        g_bVisFXAbsentLogged = true;
        ZEM::LogPrint("Zem.Client.ObjMgr", kiLogInfo, "absent: bloom module, weather manager, lava glow");
    }
    return g_pxVisFXTargets;
}

// The names come as a reference to an array of exactly four pointers, so a list of another length
// does not compile.
void VisFXSetTextures(int32_t p_iKind, const YStr* const (&p_rapkNames)[4])
{
    if (cln::IVisFXTargets* pxT = VisFX()) {
        for (int32_t i = 0; i < 4; ++i) {
            pxT->SetFlakeTexture(p_iKind, i, *p_rapkNames[i]);
        }
    }
}

}  // namespace

void CVisFXManager::SetTargets(cln::IVisFXTargets* p_pxTargets)
{
    // Only the pointer is kept and nothing here deletes it, so the targets must outlive their use
    // or be replaced with null first.
    g_pxVisFXTargets = p_pxTargets;
}

bool CVisFXManager::FXBlooming::Enable(bool p_bEnable)
{
    cln::IVisFXTargets* pxT = VisFX();
    return pxT != nullptr && pxT->EnableBloom(p_bEnable);
}

void CVisFXManager::FXBlooming::SetBlurValues(int32_t p_iRange)
{
    if (cln::IVisFXTargets* pxT = VisFX()) {
        // The range is held to 1..32: 0 becomes 1, 50 becomes 32.
        pxT->SetBloomBlurRange(std::clamp(p_iRange, 1, 32));
    }
}

void CVisFXManager::FXBlooming::GetCurrentValues(uint32_t& po_xrDot3Color, uint32_t& po_xrBlendColor,
                                                 float& po_frBlendFactor)
{
    // Cleared first because the call below is skipped without targets, and CVisFXEngineTargets
    // leaves the three values alone when it has no sky manager.
    po_xrDot3Color = 0;
    po_xrBlendColor = 0;
    po_frBlendFactor = 0.0f;
    if (cln::IVisFXTargets* pxT = VisFX()) {
        pxT->GetBloomValues(po_xrDot3Color, po_xrBlendColor, po_frBlendFactor);
    }
}

void CVisFXManager::FXBlooming::SetCurrentValues(uint32_t p_kxDot3Color, uint32_t p_kxBlendColor, float p_fBlendFactor)
{
    if (cln::IVisFXTargets* pxT = VisFX()) {
        pxT->SetBloomValues(p_kxDot3Color, p_kxBlendColor, p_fBlendFactor);
    }
}

void CVisFXManager::FXWeather::Enable(bool p_bEnable)
{
    if (cln::IVisFXTargets* pxT = VisFX()) {
        pxT->EnableWeather(p_bEnable);
    }
}

bool CVisFXManager::FXWeather::IsEnabled()
{
    cln::IVisFXTargets* pxT = VisFX();
    return pxT != nullptr && pxT->IsWeatherEnabled();
}

void CVisFXManager::FXWeather::SetType(int32_t p_iWeatherType)
{
    if (cln::IVisFXTargets* pxT = VisFX()) {
        pxT->SetWeatherType(p_iWeatherType);
    }
}

int32_t CVisFXManager::FXWeather::GetType()
{
    cln::IVisFXTargets* pxT = VisFX();
    return pxT != nullptr ? pxT->GetWeatherType() : 0;
}

void CVisFXManager::FXWeather::SetIntensity(int32_t p_iIntensity)
{
    if (cln::IVisFXTargets* pxT = VisFX()) {
        // Callers give percent, the targets take a fraction: 75 becomes 0.75. Values outside
        // 0..100 are passed on unclamped.
        pxT->SetWeatherIntensity(static_cast<float>(p_iIntensity) / 100.0f);
    }
}

int32_t CVisFXManager::FXWeather::GetIntensity()
{
    cln::IVisFXTargets* pxT = VisFX();
    // Back to percent with the rest cut off: 0.756 reads as 75.
    return pxT != nullptr ? static_cast<int32_t>(pxT->GetWeatherIntensity() * 100.0f) : 0;
}

void CVisFXManager::FXWeather::SetWind(float p_fDirX, float p_fDirY)
{
    if (cln::IVisFXTargets* pxT = VisFX()) {
        pxT->SetWind(Vec3(p_fDirX, p_fDirY, 0.0f));
    }
}

void CVisFXManager::FXWeather::GetWind(float& po_frDirX, float& po_frDirY)
{
    const Vec3 vWind = VisFX() != nullptr ? g_pxVisFXTargets->GetWind() : Vec3();
    po_frDirX = vWind.x;
    po_frDirY = vWind.y;
}

void CVisFXManager::FXWeather::SetWindDir(float p_fAngle)
{
    cln::IVisFXTargets* pxT = VisFX();
    if (pxT == nullptr) {
        return;
    }
    const Vec3 vWind = pxT->GetWind();
    // The present strength is kept while the direction changes, but not below 1; otherwise turning
    // a still wind would leave it still and lose the direction.
    const float fStrength = std::max(std::sqrt(vWind.x * vWind.x + vWind.y * vWind.y + vWind.z * vWind.z), 1.0f);
    const float fR = (360.0f - p_fAngle - 45.0f) * kfVisFXPi / 180.0f;
    // A negative index wraps by AND 255: below zero it would read before
    // the table.
    const int32_t iIndex =
        static_cast<int32_t>(std::lround(fR * static_cast<float>(Vesk::kiSineSteps) / (2.0f * kfVisFXPi)));
    const float* pkTable = Vesk::SineTable();
    // A quarter turn is 64 steps, so the cosine is read from the sine table 64 entries further on.
    // An angle of 45 gives 270 degrees and index 192; (192 + 64) & 255 is 0, so the cosine is 0
    // and the sine -1.
    const float fCos = pkTable[(iIndex + 64) & 255];
    const float fSin = pkTable[iIndex & 255];
    pxT->SetWind(Vec3(fStrength * fCos, fStrength * fSin, 0.0f));
}

void CVisFXManager::FXWeather::SetWindStrength(float p_fStrength)
{
    cln::IVisFXTargets* pxT = VisFX();
    if (pxT == nullptr) {
        return;
    }
    const Vec3 vWind = pxT->GetWind();
    const float fLength = std::sqrt(vWind.x * vWind.x + vWind.y * vWind.y + vWind.z * vWind.z);
    // The present direction is scaled to unit length and then to the new strength: (3, 4, 0) with
    // strength 10 becomes (6, 8, 0). The test avoids a division by zero. A still wind has no
    // direction to keep, so a direction must be set before the strength.
    const Vec3 vDir = fLength > 0.0f ? Vec3(vWind.x / fLength, vWind.y / fLength, vWind.z / fLength) : Vec3();
    pxT->SetWind(Vec3(vDir.x * p_fStrength, vDir.y * p_fStrength, vDir.z * p_fStrength));
}

void CVisFXManager::FXWeather::SetRainTextures(const YStr& p_ksrTex0, const YStr& p_ksrTex1, const YStr& p_ksrTex2,
                                               const YStr& p_ksrTex3)
{
    const YStr* const apkNames[4] = {&p_ksrTex0, &p_ksrTex1, &p_ksrTex2, &p_ksrTex3};
    VisFXSetTextures(kiRain, apkNames);
}

void CVisFXManager::FXWeather::SetSnowTextures(const YStr& p_ksrTex0, const YStr& p_ksrTex1, const YStr& p_ksrTex2,
                                               const YStr& p_ksrTex3)
{
    const YStr* const apkNames[4] = {&p_ksrTex0, &p_ksrTex1, &p_ksrTex2, &p_ksrTex3};
    VisFXSetTextures(kiSnow, apkNames);
}

void CVisFXManager::FXLavaGlow::Enable(bool p_bEnable)
{
    if (cln::IVisFXTargets* pxT = VisFX()) {
        pxT->SetLavaGlow(p_bEnable);
    }
}

bool CVisFXManager::FXLavaGlow::IsEnabled()
{
    cln::IVisFXTargets* pxT = VisFX();
    return pxT != nullptr && pxT->GetLavaGlow();
}
