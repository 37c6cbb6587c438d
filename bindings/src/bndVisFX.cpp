// The natives of the visual-effect switches (bloom, weather, lava glow):
// statics over the effect manager, whose targets the application sets.
#include "bndClient.zslbind.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cmath>
#include <cstring>

namespace {

// A wind that is not finite would spread to every flake's position.
bool VisFXFinite(const char* p_pkMethod, float p_fA, float p_fB = 0.0f)
{
    // The second value defaults to 0, which is finite, so callers with a single number test only
    // that one. NaN or infinity in either value fails the pair.
    if (std::isfinite(p_fA) && std::isfinite(p_fB)) {
        return true;
    }
    // The caller passes its own method name so that one message can serve all three wind setters.
    ZEM::LogPrint("Zem.Client.ObjMgr", kiLogWarn, "FXWeather.%s: refused, not a finite value", p_pkMethod);
    return false;
}

// Takes the colour as four raw bytes. Copying with memcpy makes no demand on the alignment or
// declared type of the script's memory, but the pointer must not be null and four bytes must be
// readable there.
uint32_t VisFXColorBits(const void* p_pkColor)
{
    uint32_t dwBits = 0;
    std::memcpy(&dwBits, p_pkColor, sizeof(dwBits));
    return dwBits;
}

// The reverse of VisFXColorBits, with the same byte order, so a colour read from the effect can be
// handed back unchanged. Null is allowed here and means the caller does not want this colour;
// otherwise four bytes are written.
void VisFXStoreColor(void* p_pColor, uint32_t p_dwBits)
{
    if (p_pColor != nullptr) {
        std::memcpy(p_pColor, &p_dwBits, sizeof(p_dwBits));
    }
}

}  // namespace

// Each call allocates a new object and hands it out without keeping a pointer. The other bloom
// natives take no instance and call statics, so all such objects stand for the same one effect.
CVisFXManager::FXBlooming* ZslNative_CVisFXManager_FXBlooming_constructor(CClassInstance*)
{
    return new CVisFXManager::FXBlooming();
}

void ZslNative_CVisFXManager_FXBlooming_Enable(bool p_bEnable)
{
    CVisFXManager::FXBlooming::Enable(p_bEnable);
}

void ZslNative_CVisFXManager_FXBlooming_GetCurrentValues(void* po_xrDot3Color, void* po_xrBlendColor,
                                                         float* po_frBlendFactor)
{
    // The effect fills references, while each of the script's pointers may be null, so locals
    // stand in between. They start at zero, so each output has a defined value.
    uint32_t dwDot3 = 0;
    uint32_t dwBlend = 0;
    float fFactor = 0.0f;
    CVisFXManager::FXBlooming::GetCurrentValues(dwDot3, dwBlend, fFactor);
    VisFXStoreColor(po_xrDot3Color, dwDot3);
    VisFXStoreColor(po_xrBlendColor, dwBlend);
    // Each output is checked separately: a caller that passes only the factor pointer still gets
    // the factor.
    if (po_frBlendFactor != nullptr) {
        *po_frBlendFactor = fFactor;
    }
}

void ZslNative_CVisFXManager_FXBlooming_SetBlurValues(int32_t p_iRange)
{
    CVisFXManager::FXBlooming::SetBlurValues(p_iRange);
}

void ZslNative_CVisFXManager_FXBlooming_SetCurrentValues(const void* p_kxDot3Color, const void* p_kxBlendColor,
                                                         float p_fBlendFactor)
{
    // The colours are inputs here and are read unconditionally, so null is not allowed, unlike in
    // GetCurrentValues.
    CVisFXManager::FXBlooming::SetCurrentValues(VisFXColorBits(p_kxDot3Color), VisFXColorBits(p_kxBlendColor),
                                                p_fBlendFactor);
}

void ZslNative_CVisFXManager_FXBlooming_SetDebug(bool p_bDebug)
{
    CVisFXManager::FXBlooming::SetDebug(p_bDebug);
}

// As with the bloom object, the instance carries nothing the other weather natives use; they all
// act on the shared weather state.
CVisFXManager::FXWeather* ZslNative_CVisFXManager_FXWeather_constructor(CClassInstance*)
{
    return new CVisFXManager::FXWeather();
}

void ZslNative_CVisFXManager_FXWeather_Enable(bool p_bEnable)
{
    CVisFXManager::FXWeather::Enable(p_bEnable);
}

int32_t ZslNative_CVisFXManager_FXWeather_GetIntensity()
{
    return CVisFXManager::FXWeather::GetIntensity();
}

int32_t ZslNative_CVisFXManager_FXWeather_GetType()
{
    return CVisFXManager::FXWeather::GetType();
}

void ZslNative_CVisFXManager_FXWeather_GetWind(float* po_frDirX, float* po_frDirY)
{
    // Both components are always fetched together, and then only those the caller gave a pointer
    // for are written.
    float fX = 0.0f;
    float fY = 0.0f;
    CVisFXManager::FXWeather::GetWind(fX, fY);
    if (po_frDirX != nullptr) {
        *po_frDirX = fX;
    }
    if (po_frDirY != nullptr) {
        *po_frDirY = fY;
    }
}

bool ZslNative_CVisFXManager_FXWeather_IsEnabled()
{
    return CVisFXManager::FXWeather::IsEnabled();
}

void ZslNative_CVisFXManager_FXWeather_SetIntensity(int32_t p_iIntensity)
{
    CVisFXManager::FXWeather::SetIntensity(p_iIntensity);
}

void ZslNative_CVisFXManager_FXWeather_SetRainTextures(const YStr& p_ksrTex0, const YStr& p_ksrTex1,
                                                       const YStr& p_ksrTex2, const YStr& p_ksrTex3)
{
    CVisFXManager::FXWeather::SetRainTextures(p_ksrTex0, p_ksrTex1, p_ksrTex2, p_ksrTex3);
}

void ZslNative_CVisFXManager_FXWeather_SetSnowTextures(const YStr& p_ksrTex0, const YStr& p_ksrTex1,
                                                       const YStr& p_ksrTex2, const YStr& p_ksrTex3)
{
    CVisFXManager::FXWeather::SetSnowTextures(p_ksrTex0, p_ksrTex1, p_ksrTex2, p_ksrTex3);
}

void ZslNative_CVisFXManager_FXWeather_SetType(int32_t p_iWeatherType)
{
    CVisFXManager::FXWeather::SetType(p_iWeatherType);
}

void ZslNative_CVisFXManager_FXWeather_SetWind(float p_fDirX, float p_fDirY)
{
    // Both components are tested before either is set, so the wind is never half changed: (1, NaN)
    // is refused whole and the 1 is not applied either.
    if (VisFXFinite("SetWind", p_fDirX, p_fDirY)) {
        CVisFXManager::FXWeather::SetWind(p_fDirX, p_fDirY);
    }
}

void ZslNative_CVisFXManager_FXWeather_SetWindDir(float p_fAngle)
{
    // A refused angle leaves the wind as it was. The native returns nothing, so a script learns of
    // it only from the log.
    if (VisFXFinite("SetWindDir", p_fAngle)) {
        CVisFXManager::FXWeather::SetWindDir(p_fAngle);
    }
}

void ZslNative_CVisFXManager_FXWeather_SetWindStrength(float p_fStrength)
{
    // Checks for a finite value only; a negative strength passes on to the weather effect.
    if (VisFXFinite("SetWindStrength", p_fStrength)) {
        CVisFXManager::FXWeather::SetWindStrength(p_fStrength);
    }
}

// Allocates a new object per call like the other two effect constructors, while enabling and
// querying the glow go through statics.
CVisFXManager::FXLavaGlow* ZslNative_CVisFXManager_FXLavaGlow_constructor(CClassInstance*)
{
    return new CVisFXManager::FXLavaGlow();
}

void ZslNative_CVisFXManager_FXLavaGlow_Enable(bool p_bEnable)
{
    CVisFXManager::FXLavaGlow::Enable(p_bEnable);
}

bool ZslNative_CVisFXManager_FXLavaGlow_IsEnabled()
{
    return CVisFXManager::FXLavaGlow::IsEnabled();
}
