/*
 * Keeps the state of the sky: time of day, sun and moon sprites, simple clouds and the colour
 * table they are read against. SetDayTime turns seconds into a day fraction, moves the sprites and
 * steps the simple clouds, and the colour getters then look up table rows at that fraction.
 * OnBeginFrame separately advances the sprite layers and the cloud layer. The sprites and the
 * cloud layer are optional, so code that uses them checks for null.
 */
#include "veskGfx/effects/veskSkyMgr.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskInterp.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace Vesk {

namespace {

constexpr float kfSkyTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kfSkyDaySeconds = 0.000011574074f;  // 1 / 86400

// Applied to small and big clouds separately, so the two together can reach twice kiMaxClouds.
int32_t SkyClampCount(int32_t p_iCount)
{
    return std::clamp(p_iCount, 0, CSkyMgr::kiMaxClouds);
}

}  // namespace

const Vec3& SSkySprite::GetDirection()
{
    // A z of -10 marks the direction as stale, a value no unit vector can have. Code that changes
    // the angles has to set it again, as SetDayTime does, or the old direction is returned.
    if (m_vDir.z == -10.0f) {
        m_vDir = Vec3(std::cos(m_fElevation) * std::cos(m_fAzimuth), std::cos(m_fElevation) * std::sin(m_fAzimuth),
                      std::sin(m_fElevation));
    }
    return m_vDir;
}

CSkyMgr::CSkyMgr() = default;

// OnDone resets the layer after the same two calls, so this only acts when OnDone has not run
// since the layer was created.
CSkyMgr::~CSkyMgr()
{
    if (m_pxCloudLayer != nullptr) {
        m_pxCloudLayer->Clear();
        m_pxCloudLayer->Release();
    }
}

void CSkyMgr::CreateSprites()
{
    m_pxSunSprite = std::make_unique<SSkySprite>();
    m_pxSunSprite->m_fSize = 100.0f;
    m_pxCloudLayer = std::make_unique<CCloudLayer>();
    m_pxCloudLayer->Init(this);
    m_pxMoonSprite = std::make_unique<SSkySprite>();
    m_pxMoonSprite->m_fSize = 80.0f;
}

void CSkyMgr::OnInit(CModuleParam* p_pxParam)
{
    // The cast gives null for a null or different parameter type; the manager then starts without
    // sprites or a cloud layer.
    const CSkyMgrParam* pkParam = dynamic_cast<const CSkyMgrParam*>(p_pxParam);
    if (pkParam != nullptr && pkParam->m_bCreateSprites) {
        CreateSprites();
    }
    // Comes after CreateSprites, because ReadConfig passes settings to the cloud layer only if it
    // exists.
    ReadConfig(nullptr);
    BindTextures();
    CPropDB::CNode* pxNode = ConfigNodeOf(nullptr);
    if (m_pxCloudLayer != nullptr && pxNode != nullptr) {
        m_pxCloudLayer->ReadConfig(pxNode->Find("CloudSim"));
    }
    SetState(kiStarted);
}

void CSkyMgr::OnDone()
{
    SetState(0);
    for (SSkySprite* pxSprite : {m_pxSunSprite.get(), m_pxMoonSprite.get()}) {
        if (pxSprite != nullptr) {
            pxSprite->m_iTexture = pxSprite->m_iTextureCopy = pxSprite->m_iBlendedTexture = -1;
        }
    }
    if (m_pxCloudLayer != nullptr) {
        m_pxCloudLayer->Clear();
        m_pxCloudLayer->Release();
    }
    // Must come before the cloud layer is reset below, or its CloudSim settings would not be
    // written.
    WriteConfig(nullptr);
    m_xTextures = CModuleRef<CTextureMgr>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_pxSunSprite.reset();
    m_pxMoonSprite.reset();
    m_pxCloudLayer.reset();
}

bool CSkyMgr::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode == nullptr) {
        // Having no node to write to counts as success; only a failure of the base class returns
        // false.
        return true;
    }
    pxNode->SetValueI("EnableSimpleClouds", m_bSimpleClouds ? 1 : 0);
    if (m_pxCloudLayer != nullptr) {
        m_pxCloudLayer->WriteConfig(pxNode->FindPath("CloudSim", true));
    }
    return true;
}

void CSkyMgr::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode == nullptr) {
        return;
    }
    m_bSimpleClouds = pxNode->GetValueI("EnableSimpleClouds", 0) != 0;
    m_bAlternativeGradient = pxNode->GetValueI("AlternativeSkyGradient", 0) != 0;
    CPropDB::CNode* pxClouds = pxNode->Find("CloudSim");
    if (m_pxCloudLayer != nullptr && pxClouds != nullptr) {
        m_pxCloudLayer->ReadConfig(pxClouds);
    }
}

void CSkyMgr::OnBeginFrame(CUpdateContext& /*p_rxCtx*/)
{
    // Kept in double: a float holding a day's worth of seconds has steps of about 0.008, too
    // coarse for frame times.
    const double fNow = static_cast<double>(GetGameTimeUs()) * 0.000001;
    // A negative previous time marks the first frame, which advances nothing.
    const float fDt = m_fPrevFrameTime < 0.0 ? 0.0f : static_cast<float>(fNow - m_fPrevFrameTime);
    m_fPrevFrameTime = fNow;
    for (SSkySprite* pxSprite : {m_pxSunSprite.get(), m_pxMoonSprite.get()}) {
        if (pxSprite == nullptr) {
            continue;
        }
        for (SSkyLayer& rxLayer : pxSprite->m_vxLayers) {
            rxLayer.m_fPhase += fDt * rxLayer.m_fRate;
        }
    }
    if (m_pxCloudLayer != nullptr && m_pxCloudLayer->IsEnabled()) {
        m_pxCloudLayer->Update();
    }
}

void CSkyMgr::SetDayTime(float p_fSeconds, float p_fClockTime)
{
    // A NaN or infinite time would spread into the day fraction and the angles, so the previous
    // state is kept instead.
    if (!std::isfinite(p_fSeconds) || !std::isfinite(p_fClockTime)) {
        YLogHook::Log(kpkChannel, kiLogError, "day time %f at %f ignored", static_cast<double>(p_fSeconds),
                      static_cast<double>(p_fClockTime));
        return;
    }
    const float fDays = p_fSeconds * kfSkyDaySeconds;
    // Keeps only the part within the day: 129600 seconds is 1.5 days and gives 0.5, noon.
    m_fDayFraction = (fDays - std::trunc(fDays)) * 86400.0f * kfSkyDaySeconds;
    const float fAngle = kfSkyTwoPi * m_fDayFraction;
    m_xSun.m_vDir.z = -10.0f;
    m_xSun.m_fAzimuth = fAngle + 4.712389f;
    // Swings from 0.2 at midnight to 0.6 at noon, so this sun never sinks below the horizon. The
    // visible sprite below runs from -0.6 to 0.6 on the same azimuth.
    m_xSun.m_fElevation = 0.4f - std::cos(fAngle) * 0.2f;
    if (m_pxSunSprite != nullptr) {
        m_pxSunSprite->m_vDir.z = -10.0f;
        m_pxSunSprite->m_fAzimuth = m_xSun.m_fAzimuth;
        m_pxSunSprite->m_fElevation = std::cos(fAngle) * -0.6f;
    }
    if (m_pxMoonSprite != nullptr) {
        // The moon stands half a turn from the sun with the opposite sprite elevation, so one
        // rises as the other sets.
        float fAzimuth = m_xSun.m_fAzimuth + std::numbers::pi_v<float>;
        m_pxMoonSprite->m_fAzimuth = fAzimuth > kfSkyTwoPi ? fAzimuth - kfSkyTwoPi : fAzimuth;
        m_pxMoonSprite->m_vDir.z = -10.0f;
        m_pxMoonSprite->m_fElevation = std::cos(fAngle) * 0.6f;
    }
    if (m_pxCloudLayer != nullptr) {
        // Gets the full seconds rather than the day fraction.
        m_pxCloudLayer->SetTime(p_fSeconds);
    }
    if (m_bSimpleClouds) {
        StepSimpleClouds(p_fClockTime);
    }
}

float CSkyMgr::RandomLifeTime() const
{
    return m_afCloudLife[0] + (m_afCloudLife[1] - m_afCloudLife[0]) * UnitRandom();
}

// Each cloud cycles through state 0 fading in, 1 shown, 2 fading out and 3 hidden. At most one
// state change happens per call, and time beyond the end of a state is dropped.
void CSkyMgr::StepSimpleClouds(float p_fClockTime)
{
    // A negative clock means no step has been made yet; starting from the current time makes the
    // first step 0.
    if (m_fPrevCloudClock < 0.0) {
        m_fPrevCloudClock = p_fClockTime;
    }
    const float fDt = static_cast<float>((p_fClockTime - m_fPrevCloudClock) * 0.01);
    m_fPrevCloudClock = p_fClockTime;
    for (SSimpleCloud& rxCloud : m_vxClouds) {
        // Worked out from the absolute clock rather than added up, so the angle does not depend on
        // how often this is called.
        const float fTurns = (p_fClockTime * rxCloud.m_fSpeed * 0.02f + rxCloud.m_fStartAngle) / kfSkyTwoPi;
        rxCloud.m_fAngle = (fTurns - std::trunc(fTurns)) * kfSkyTwoPi;
        // The timer counts down from 50 in a fade, and 0.02 is 1 / 50. At 25 left both fades give
        // 127; at 50 left state 0 gives 0 and state 2 gives 255.
        const int32_t aiAlpha[4] = {static_cast<int32_t>((1.0f - rxCloud.m_fTimer * 0.02f) * 255.0f), 255,
                                    static_cast<int32_t>(rxCloud.m_fTimer * 0.02f * 255.0f), 0};
        rxCloud.m_iAlpha = aiAlpha[rxCloud.m_iState & 3];
        rxCloud.m_fTimer -= fDt;
        if (rxCloud.m_fTimer <= 0.0f) {
            rxCloud.m_iState = (rxCloud.m_iState + 1) & 3;
            // Shown and hidden last a random life time, the fades 50.
            rxCloud.m_fTimer = (rxCloud.m_iState == 1 || rxCloud.m_iState == 3) ? RandomLifeTime() : 50.0f;
        }
    }
}

void CSkyMgr::SetCloudLifeTime(float p_fMin, float p_fMax)
{
    m_afCloudLife[0] = p_fMin;
    m_afCloudLife[1] = p_fMax;
}

void CSkyMgr::SetCloudSize(float p_fMin, float p_fMax)
{
    m_afCloudSize[0] = p_fMin;
    m_afCloudSize[1] = p_fMax;
}

void CSkyMgr::SetNrOfClouds(int32_t p_iSmall, int32_t p_iBig)
{
    m_iSmallClouds = SkyClampCount(p_iSmall);
    m_iBigClouds = SkyClampCount(p_iBig);
}

// Replaces all clouds with small ones first, then big ones. Changes to the counts or the size
// range take effect only when this runs.
void CSkyMgr::CreateSimpleClouds()
{
    m_vxClouds.clear();
    for (int32_t i = 0; i < m_iSmallClouds + m_iBigClouds; ++i) {
        const bool bBig = i >= m_iSmallClouds;
        SSimpleCloud xCloud{};
        xCloud.m_iAlpha = 255;
        xCloud.m_fStartAngle = UnitRandom() * kfSkyTwoPi;
        // A draw of 0.5 puts a big cloud at 0 and a small one at -65; SkySimpleCloudQuad adds this
        // to its base height.
        xCloud.m_fHeight = bBig ? UnitRandom() * 100.0f - 50.0f : UnitRandom() * 70.0f - 100.0f;
        xCloud.m_fSize =
            (m_afCloudSize[0] + (m_afCloudSize[1] - m_afCloudSize[0]) * UnitRandom()) * (bBig ? 2.0f : 1.0f);
        xCloud.m_fSpeed =
            (m_afCloudSpeed[0] + (m_afCloudSpeed[1] - m_afCloudSpeed[0]) * UnitRandom()) * (bBig ? 0.0002f : 0.0001f);
        // Big clouds take the six large atlas rectangles, 0 to 5, and small ones the eight from 6
        // to 13, as SkyCloudAtlas lays them out.
        xCloud.m_iTexture = bBig ? std::rand() % 6 : 6 + std::rand() % 8;
        // Random timers and states keep the clouds from fading in step. The draw is scaled to 50,
        // the length of a fade, so the alpha formulas stay in range.
        xCloud.m_fTimer = UnitRandom() * 50.0f;
        xCloud.m_iState = std::rand() % 4;
        m_vxClouds.push_back(xCloud);
    }
}

// The second value comes before the first in the arguments but after it in the stored layer.
// Without a sun sprite the layer is dropped.
void CSkyMgr::AddSunLayer(int32_t p_iKind, float p_fSecond, float p_fFirst, float p_fRate)
{
    if (m_pxSunSprite != nullptr) {
        m_pxSunSprite->m_vxLayers.push_back({std::clamp(p_iKind, 1, 6), p_fFirst, p_fSecond, 0.0f, p_fRate});
    }
}

bool CSkyMgr::LoadSkyColors(const char* p_pkPath)
{
    if (p_pkPath == nullptr) {
        return false;
    }
    // With the alternative gradient, "sky.TGA" is tried as "sky_day.tga" first; if that fails to
    // load, or the name has no such extension, the given path is used.
    if (m_bAlternativeGradient) {
        // The extension is matched without regard to case; the rest of the
        // path keeps its case for file systems that care.
        std::string sDay(p_pkPath);
        std::string sLower(sDay);
        std::transform(sLower.begin(), sLower.end(), sLower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Lowering the case byte by byte keeps the length, so a position found here is valid in
        // sDay too.
        const size_t iExt = sLower.rfind(".tga");
        if (iExt != std::string::npos) {
            sDay.replace(iExt, 4, "_day.tga");
            if (m_xColors.Load(sDay.c_str())) {
                return true;
            }
        }
    }
    return m_xColors.Load(p_pkPath);
}

bool CSkyMgr::SaveSkyColors(const char* p_pkPath) const
{
    return p_pkPath != nullptr && m_xColors.Save(p_pkPath);
}

namespace {

// Yields a path only if the name stays inside the folder; a null folder is refused as well, and
// refusals are logged.
bool SkyConfineName(const char* p_pkFolder, const char* p_pkName, YStr& po_rsPath)
{
    if (p_pkFolder != nullptr && YConfinePath(p_pkFolder, p_pkName, po_rsPath)) {
        return true;
    }
    YLogHook::Log(CSkyMgr::kpkChannel, kiLogError, "sky colour file \"%s\" refused: it leaves its folder",
                  p_pkName != nullptr ? p_pkName : "");
    return false;
}

}  // namespace

bool CSkyMgr::LoadSkyColorsIn(const char* p_pkFolder, const char* p_pkName)
{
    YStr sPath;
    // Short-circuits, so nothing is loaded when the name is refused.
    return SkyConfineName(p_pkFolder, p_pkName, sPath) && LoadSkyColors(sPath.c_str());
}

bool CSkyMgr::SaveSkyColorsIn(const char* p_pkFolder, const char* p_pkName) const
{
    YStr sPath;
    return SkyConfineName(p_pkFolder, p_pkName, sPath) && SaveSkyColors(sPath.c_str());
}

// Changes the table itself at the entry nearest the current time, so SaveSkyColors will store the
// new values. A table too short for the factor row is left untouched.
void CSkyMgr::SetBloomValues(uint32_t p_iColor, uint32_t p_iBlendColor, float p_fFactor)
{
    if (m_xColors.NumRows() <= kiRowBloomFactor) {
        return;
    }
    const float fFactor = std::clamp(p_fFactor, 0.0f, 1.0f);
    m_xColors.SetNearestColor(kiRowBloom, m_fDayFraction, p_iColor);
    m_xColors.SetNearestColor(kiRowBloomBlend, m_fDayFraction, p_iBlendColor);
    const uint32_t iOld = m_xColors.GetNearestColor(kiRowBloomFactor, m_fDayFraction);
    // The factor lives in the red byte and the other three keep their old values. 0.5 is stored as
    // 127, so GetBloomValues returns about 0.498.
    const uint32_t iRed = static_cast<uint32_t>(fFactor * 255.0f);
    m_xColors.SetNearestColor(kiRowBloomFactor, m_fDayFraction, (iOld & 0xFF00FFFFu) | (iRed << 16));
}

void CSkyMgr::GetBloomValues(uint32_t& po_riColor, uint32_t& po_riBlendColor, float& po_rfFactor) const
{
    po_riColor =
        m_xColors.HasRow(kiRowBloom) ? m_xColors.GetNearestColor(kiRowBloom, m_fDayFraction) : kiDefaultSkyColor;
    po_riBlendColor = m_xColors.HasRow(kiRowBloomBlend) ? m_xColors.GetNearestColor(kiRowBloomBlend, m_fDayFraction)
                                                        : GetRowColor(kiRowBase);
    po_rfFactor =
        m_xColors.NumRows() > kiRowBloomFactor
            ? static_cast<float>((m_xColors.GetNearestColor(kiRowBloomFactor, m_fDayFraction) >> 16) & 0xFF) / 255.0f
            : 0.0f;
}

// A missing row falls back to the base row, except bloom, which goes straight to the default
// colour. With no base row either, the base row and the rows from cloud to sea get the default
// with its alpha cleared.
uint32_t CSkyMgr::GetRowColor(int32_t p_iRow) const
{
    if (m_xColors.HasRow(p_iRow)) {
        return m_xColors.GetColor(p_iRow, m_fDayFraction);
    }
    if (m_xColors.HasRow(kiRowBase) && p_iRow != kiRowBloom) {
        return m_xColors.GetColor(kiRowBase, m_fDayFraction);
    }
    const bool bOpaque = !(p_iRow == kiRowBase || (p_iRow >= kiRowCloud && p_iRow <= kiRowSea));
    return bOpaque ? kiDefaultSkyColor : (kiDefaultSkyColor & 0x00FFFFFFu);
}

uint32_t CSkyMgr::GetReflectionColor(bool p_bTop) const
{
    // Rows 10 and 11 are used only when both exist; shorter tables reflect the base colour.
    if (m_xColors.NumRows() < 12) {
        return m_xColors.HasRow(kiRowBase) ? m_xColors.GetColor(kiRowBase, m_fDayFraction) : kiDefaultSkyColor;
    }
    return GetRowColor(p_bTop ? 11 : 10);
}

// Tables of 13 rows or more hold the gradient from row 12 on, with the last row lowest in the sky.
// Two-row tables use row 1, and other sizes start at row 0.
uint32_t CSkyMgr::GetSkyColor(float p_fElevation) const
{
    const int32_t iRows = m_xColors.NumRows();
    if (iRows == 0) {
        return kiDefaultSkyColor;
    }
    int32_t iRow = 0;
    float fMix = 0.0f;
    if (iRows == 2) {
        iRow = 1;
    } else if (iRows >= 13) {
        const float fSpan = static_cast<float>(iRows - 13);
        // Elevations from -pi/8 to pi/8 map to 0..1. With 20 rows, elevation 0 gives 0.5 and a
        // position of 3.5, so row 16 is mixed with row 17 at 0.5.
        const float fG = std::clamp(
            (p_fElevation + std::numbers::pi_v<float> / 8.0f) * 4.0f / std::numbers::pi_v<float>, 0.0f, 1.0f);
        const float fPos = fSpan * fG;
        iRow = iRows - 13 + 12 - static_cast<int32_t>(std::trunc(fPos));
        fMix = fPos - std::trunc(fPos);
    }
    // Held to the last row, so the lowest part of the gradient mixes that row with itself.
    const int32_t iNext = std::min(iRow + 1, iRows - 1);
    return LerpColor(fMix, GetRowColor(iNext), GetRowColor(iRow));
}

#if !defined(_WIN32)
// Texture and material managers exist only in the Windows build.
void CSkyMgr::BindTextures()
{
    CModuleMgr::ReportMissingModule(ClassName(), "Vesk::CTextureMgr");
    CModuleMgr::ReportMissingModule(ClassName(), "Vesk::CMaterialMgr");
}

bool CSkyMgr::CloudTexturesStarted() const
{
    return false;
}

YStr CSkyMgr::ResolveCloudPath(const char* /*p_pkName*/) const
{
    return YStr();
}

int32_t CSkyMgr::GetCloudMaterial(const YStr& /*p_krName*/)
{
    return -1;
}
#endif

}  // namespace Vesk
