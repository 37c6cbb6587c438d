// The natives of the sky manager: fog, view depth, clouds and the colour
// sets (whose names stay inside the texture folder).
#include "bndClient.zslbind.h"

#include "clnApp/clnClientWrap.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cmath>

namespace {

// A distance or cloud value that is not finite would reach the projection
// and every cloud's position.
bool SkyFinite(const char* p_pkMethod, float p_fA, float p_fB = 0.0f)
{
    // NaN and both infinities fail. Callers with one value leave p_fB at 0.0f, which is finite, so
    // p_fA alone decides for them.
    if (std::isfinite(p_fA) && std::isfinite(p_fB)) {
        return true;
    }
    // One bad value refuses the whole pair, so the setters below never pass on half of it; the
    // message names the script method concerned.
    ZEM::LogPrint(cln::kpkSkyChannel, kiLogWarn, "CSkyMgr.%s: refused, not a finite value", p_pkMethod);
    return false;
}

}  // namespace

cln::CSkyMgr* ZslNative_CClientWrap_GetSkyMgr()
{
    cln::IClientWrapHost* pxHost = cln::CClientWrap::GetHost();
    // The host may be absent, so it is tested before use; the script then gets null instead of a
    // manager.
    return pxHost != nullptr ? pxHost->GetSkyMgr() : nullptr;
}

void ZslNative_CSkyMgr_GetFogDistances(cln::CSkyMgr* p_pxSelf, float* po_frStart, float* po_frEnd)
{
    // The manager fills references, while a script may pass null for either output, so locals take
    // both distances first.
    float fStart = 0.0f;
    float fEnd = 0.0f;
    p_pxSelf->GetFogDistances(fStart, fEnd);
    if (po_frStart != nullptr) {
        *po_frStart = fStart;
    }
    if (po_frEnd != nullptr) {
        *po_frEnd = fEnd;
    }
}

float ZslNative_CSkyMgr_GetViewDepth(cln::CSkyMgr* p_pxSelf)
{
    return p_pxSelf->GetViewDepth();
}

void ZslNative_CSkyMgr_InitPostLevelLoaded(cln::CSkyMgr* p_pxSelf)
{
    p_pxSelf->InitPostLevelLoaded();
}

// The manager's result is dropped here, so the script receives no success value. The same holds
// for loading and saving the colour sets.
void ZslNative_CSkyMgr_LoadSkyClouds(cln::CSkyMgr* p_pxSelf, const YStr& p_ksrPath)
{
    (void)p_pxSelf->LoadSkyClouds(p_ksrPath.c_str());
}

void ZslNative_CSkyMgr_LoadSkyColors(cln::CSkyMgr* p_pxSelf, const YStr& p_ksrPath)
{
    (void)p_pxSelf->LoadSkyColors(p_ksrPath.c_str());
}

void ZslNative_CSkyMgr_SaveSkyColors(cln::CSkyMgr* p_pxSelf, const YStr& p_ksrPath)
{
    (void)p_pxSelf->SaveSkyColors(p_ksrPath.c_str());
}

void ZslNative_CSkyMgr_SetCloudHeightOffset(cln::CSkyMgr* p_pxSelf, float p_fHeightOffset)
{
    if (SkyFinite("SetCloudHeightOffset", p_fHeightOffset)) {
        p_pxSelf->SetCloudHeightOffset(p_fHeightOffset);
    }
}

void ZslNative_CSkyMgr_SetCloudLifeTime(cln::CSkyMgr* p_pxSelf, float p_fMinTime, float p_fMaxTime)
{
    // Only finiteness is tested here; the pair is handed on in the order given, without comparing
    // minimum and maximum.
    if (SkyFinite("SetCloudLifeTime", p_fMinTime, p_fMaxTime)) {
        p_pxSelf->SetCloudLifeTime(p_fMinTime, p_fMaxTime);
    }
}

void ZslNative_CSkyMgr_SetCloudSize(cln::CSkyMgr* p_pxSelf, float p_fMinSize, float p_fMaxSize)
{
    if (SkyFinite("SetCloudSize", p_fMinSize, p_fMaxSize)) {
        p_pxSelf->SetCloudSize(p_fMinSize, p_fMaxSize);
    }
}

void ZslNative_CSkyMgr_SetCloudSpeed(cln::CSkyMgr* p_pxSelf, float p_fMinSpeed, float p_fMaxSpeed)
{
    if (SkyFinite("SetCloudSpeed", p_fMinSpeed, p_fMaxSpeed)) {
        p_pxSelf->SetCloudSpeed(p_fMinSpeed, p_fMaxSpeed);
    }
}

void ZslNative_CSkyMgr_SetCloudsEnabled(cln::CSkyMgr* p_pxSelf, bool p_bEnable)
{
    p_pxSelf->SetCloudsEnabled(p_bEnable);
}

void ZslNative_CSkyMgr_SetFogDistances(cln::CSkyMgr* p_pxSelf, float p_fStart, float p_fEnd)
{
    // Both distances are checked before the call, so a start without a usable end leaves the fog
    // as it was.
    if (SkyFinite("SetFogDistances", p_fStart, p_fEnd)) {
        p_pxSelf->SetFogDistances(p_fStart, p_fEnd);
    }
}

void ZslNative_CSkyMgr_SetNrOfClouds(cln::CSkyMgr* p_pxSelf, int32_t p_iSmallClouds, int32_t p_iBigClouds)
{
    // Whole numbers are always finite, so the counts need no check like the one for the float
    // setters.
    p_pxSelf->SetNrOfClouds(p_iSmallClouds, p_iBigClouds);
}

void ZslNative_CSkyMgr_SetViewDepth(cln::CSkyMgr* p_pxSelf, float p_fViewDepth)
{
    if (SkyFinite("SetViewDepth", p_fViewDepth)) {
        p_pxSelf->SetViewDepth(p_fViewDepth);
    }
}
