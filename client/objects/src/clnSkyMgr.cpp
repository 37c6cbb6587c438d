// The client's sky manager.
#include "clnObjects/clnSkyMgr.h"

#include "veskCore/veskModule.h"
#include "veskCore/veskSkyModules.h"
#include "veskGfx/effects/veskSkyRendererDevice.h"
#include "zem/zemLog.h"
#include "zem/zemTimeMgrBase.h"

#include "yem/yLog.h"
#include "yem/yPathFuncs.h"

#include <cmath>

namespace cln {

namespace {

// The sky clock starts its day at 6:00 (21600 s), and each half of the cycle lasts twelve hours,
// however long day and night are in virtual time.
constexpr float kfSkyDayStart = 21600.0f;
constexpr float kfSkyHalfDay = 43200.0f;

// The part of the sky clock (0..2) for the place h within the virtual day;
// the denominators are checked by the caller's finite test.
double SkyPhase(double p_fH, double p_fD, double p_fN)
{
    // Day runs from D to N and maps to 0..1, night maps to 1..2. Here the night wraps past the end
    // of the virtual day: with D 0.25 and N 0.75, h 0.5 gives 0.5, h 0.9 gives 1.3 and h 0.1 gives
    // 1.7. Equal offsets leave no day at all, and the night's denominator is then 1.
    if (p_fD <= p_fN) {
        if (p_fH >= p_fD && p_fH < p_fN) {
            return (p_fH - p_fD) / (p_fN - p_fD);
        }
        if (p_fH >= p_fN) {
            return 1.0 + (p_fH - p_fN) / (p_fD + 1.0 - p_fN);
        }
        return 1.0 + (p_fH + 1.0 - p_fN) / (p_fD + 1.0 - p_fN);
    }
    // With D after N it is the day that wraps: for D 0.75 and N 0.25, h 0.8 gives 0.1, h 0.1 gives
    // 0.7, and h 0.5 falls in the night at 1.5.
    if (p_fH < p_fN) {
        return (p_fH + 1.0 - p_fD) / (p_fN + 1.0 - p_fD);
    }
    if (p_fH >= p_fD) {
        return (p_fH - p_fD) / (p_fN + 1.0 - p_fD);
    }
    return 1.0 + (p_fH - p_fN) / (p_fD - p_fN);
}

}  // namespace

// Turns virtual time into seconds on the sky clock by taking the fraction of the current day,
// mapping it through SkyPhase and scaling. The output is written only on success, so callers must
// check the result.
bool SkyClockSeconds(double p_fTime, double p_fDayLength, float p_fDayOffset, float p_fNightOffset, float& po_rfSeconds)
{
    if (!std::isfinite(p_fTime) || !std::isfinite(p_fDayLength) || p_fDayLength <= 0.0 ||
        !std::isfinite(p_fDayOffset) || !std::isfinite(p_fNightOffset)) {
        return false;
    }
    const double fRatio = p_fTime / p_fDayLength;
    // The floor keeps h in 0..1 for times before the virtual zero too.
    double fH = fRatio - std::floor(fRatio);
    // A tiny negative ratio can round to exactly 1.0 after the floor is subtracted. The negated
    // test also catches the NaN left when the division overflows to infinity.
    if (!(fH < 1.0)) {
        fH = 0.0;
    }
    const double fM = SkyPhase(fH, p_fDayOffset, p_fNightOffset);
    // Phase 0 is 21600 (6:00), phase 1 is 64800 (18:00), and phases near 2 approach 108000. Values
    // past 86400 are not wrapped back here.
    const double fSeconds = fM * kfSkyHalfDay + kfSkyDayStart;
    if (!std::isfinite(fSeconds)) {
        return false;
    }
    po_rfSeconds = static_cast<float>(fSeconds);
    return true;
}

CSkyMgr::CSkyMgr() = default;

CSkyMgr::~CSkyMgr()
{
    m_pxRenderer.reset();
}

void CSkyRendererCln::DefineCloudTextures(const YStr& p_krCloudPath, const YStr& p_krCeilingPath)
{
    // Both textures are defined under fixed names whatever files they come from, and the results
    // go straight to the renderer.
    SetCloudTextures(Device().DefineTexture(kpkCloudTexture, p_krCloudPath.c_str()),
                     Device().DefineTexture(kpkCeilingTexture, p_krCeilingPath.c_str()));
}

// Picks a renderer, finds the cloud target, registers the modules and sets a first day time, in
// that order. A failed registration returns before the parameter is added and the time is set.
bool CSkyMgr::Init(Vesk::CModuleMgr& p_rxMgr, float p_fGameTime, float p_fWidth, float p_fHeight)
{
    // A second Init must not keep the clouds of the renderer it replaces.
    if (m_pxClouds != nullptr && m_pxClouds == dynamic_cast<ISkyCloudTarget*>(m_pxRenderer.get())) {
        // This has to happen before the renderer is replaced, while the old pointer can still be
        // compared. A cloud target that is not the renderer itself is kept.
        m_pxClouds = nullptr;
    }
    // A factory, if set, gets the first try; with no factory or a null result, the standard
    // renderer below is made instead.
    m_pxRenderer = m_xMakeRenderer ? m_xMakeRenderer(p_fWidth, p_fHeight) : nullptr;
    if (m_pxRenderer == nullptr) {
        m_pxRenderer = std::make_unique<CSkyRendererCln>(p_fWidth, p_fHeight);
    }
    if (m_pxClouds == nullptr) {
        // The cast gives null for a renderer that takes no clouds; the cloud calls test for that
        // and only log.
        m_pxClouds = dynamic_cast<ISkyCloudTarget*>(m_pxRenderer.get());
    }
    if (!p_rxMgr.AddModule(this, true) || !p_rxMgr.AddModuleToPass(0, m_pxRenderer.get(), true)) {
        ZEM::LogPrint(kpkSkyChannel, kiLogError, "sky modules could not be registered");
        return false;
    }
    p_rxMgr.AddParam(new Vesk::CSkyMgrParam(true));
    SetDayTime(0.0f, p_fGameTime);
    return true;
}

void CSkyMgr::UpdateDayTime(const ZEM::CTimeMgrBase& p_krTime)
{
    // Time stays in double for the clock calculation and is narrowed only when handed on. If no
    // clock value can be computed, the last day time remains.
    const double fTime = p_krTime.GetVirtualTimeExact();
    float fSeconds = 0.0f;
    if (SkyClockSeconds(fTime, p_krTime.GetVirtualDayLength(), p_krTime.GetVirtualDayOffset(),
                        p_krTime.GetVirtualNightOffset(), fSeconds)) {
        SetDayTime(fSeconds, static_cast<float>(fTime));
    }
}

void CSkyMgr::LoadSettingSky(const YStr& p_krFolder)
{
    // The file names are appended as they are, with no separator added. Both loads run even if the
    // first fails, and neither result reaches the caller.
    LoadSkyColors((p_krFolder + kpkColourSet).c_str());
    LoadSkyClouds((p_krFolder + kpkCloudMask).c_str());
}

void CSkyMgr::SetDefaultCloudLayers()
{
    SetCloudLayer(1, 90.0f, 4.0f, 0.1f);
    SetCloudLayer(2, 50.0f, 1.0f, 0.3f);
    // Layer 3 is written twice at start-up; the second write is what stays.
    SetCloudLayer(3, 40.0f, 1.0f, -0.24f);
    SetCloudLayer(3, 50.0f, 0.0f, 0.25f);
}

// Stores three values for a layer in 0..kiCloudLayers - 1. Any other index changes nothing and
// returns false.
bool CSkyMgr::SetCloudLayer(int32_t p_iLayer, float p_fFirst, float p_fSecond, float p_fThird)
{
    if (p_iLayer < 0 || p_iLayer >= kiCloudLayers) {
        return false;
    }
    m_aafCloudLayers[p_iLayer][0] = p_fFirst;
    m_aafCloudLayers[p_iLayer][1] = p_fSecond;
    m_aafCloudLayers[p_iLayer][2] = p_fThird;
    return true;
}

bool CSkyMgr::GetCloudLayer(int32_t p_iLayer, float (&po_rafValues)[3]) const
{
    if (p_iLayer < 0 || p_iLayer >= kiCloudLayers) {
        return false;
    }
    for (int32_t i = 0; i < 3; ++i) {
        po_rafValues[i] = m_aafCloudLayers[p_iLayer][i];
    }
    return true;
}

void CSkyMgr::GetFogDistances(float& po_rfStart, float& po_rfEnd) const
{
    // The fog range is the light renderer's; the outputs stay as they are.
    (void)po_rfStart;
    (void)po_rfEnd;
}

void CSkyMgr::SetFogDistances(float p_fStart, float p_fEnd)
{
    (void)p_fStart;
    (void)p_fEnd;
}

void CSkyMgr::InitPostLevelLoaded()
{
    CreateSimpleClouds();
}

// Shared by the loading and saving calls: YConfinePath checks the name against the texture folder
// and supplies the full path. Null is caught first, and the log prints a substitute text because
// %s must not be given a null pointer.
bool CSkyMgr::TexturePath(const char* p_pkName, YStr& po_rsPath) const
{
    const YStr sFolder = m_sDataRoot + "/Data/Base/Texture/";
    if (p_pkName == nullptr || !YConfinePath(sFolder.c_str(), p_pkName, po_rsPath)) {
        ZEM::LogPrint(kpkSkyChannel, kiLogError, "sky file name refused: %s",
                      p_pkName == nullptr ? "(null)" : p_pkName);
        return false;
    }
    return true;
}

bool CSkyMgr::LoadSkyClouds(const char* p_pkPath)
{
    if (m_pxRenderer == nullptr) {
        return false;
    }
    YStr sCloud;
    YStr sCeiling;
    // Both paths must be accepted before either texture is defined, so a refused name leaves the
    // current clouds alone. The ceiling file is fixed; only the cloud file varies.
    if (!TexturePath(p_pkPath, sCloud) || !TexturePath(kpkCeilingClouds, sCeiling)) {
        return false;
    }
    if (m_pxClouds == nullptr) {
        ZEM::LogPrint(kpkSkyChannel, kiLogInfo, "no sky cloud renderer, clouds '%s' not loaded", sCloud.c_str());
        return false;
    }
    m_pxClouds->DefineCloudTextures(sCloud, sCeiling);
    return true;
}

bool CSkyMgr::LoadSkyColors(const char* p_pkPath)
{
    YStr sPath;
    if (!TexturePath(p_pkPath, sPath)) {
        return false;
    }
    // The class qualifier is needed: without it this method would call itself. The base class
    // receives the full path, while callers pass a name relative to the texture folder.
    if (!Vesk::CSkyMgr::LoadSkyColors(sPath.c_str())) {
        ZEM::LogPrint(kpkSkyChannel, kiLogError, "Unable to load sky colors '%s'", sPath.c_str());
        return false;
    }
    return true;
}

// Builds its path the same way as LoadSkyColors, so a name used for saving also serves for
// loading.
bool CSkyMgr::SaveSkyColors(const char* p_pkPath)
{
    YStr sPath;
    if (!TexturePath(p_pkPath, sPath)) {
        return false;
    }
    if (!Vesk::CSkyMgr::SaveSkyColors(sPath.c_str())) {
        ZEM::LogPrint(kpkSkyChannel, kiLogError, "Unable to save sky colors '%s'", sPath.c_str());
        return false;
    }
    return true;
}

// The offset is passed on, not remembered: a call made while there is no cloud target has no later
// effect.
void CSkyMgr::SetCloudHeightOffset(float p_fHeightOffset)
{
    if (m_pxClouds == nullptr) {
        ZEM::LogPrint(kpkSkyChannel, kiLogInfo, "no sky cloud renderer, height offset not set");
        return;
    }
    m_pxClouds->SetCloudHeightOffset(p_fHeightOffset);
}

void CSkyMgr::SetCloudSpeed(float p_fMinSpeed, float p_fMaxSpeed)
{
    m_afCloudSpeed[0] = p_fMinSpeed;
    m_afCloudSpeed[1] = p_fMaxSpeed;
}

}  // namespace cln
