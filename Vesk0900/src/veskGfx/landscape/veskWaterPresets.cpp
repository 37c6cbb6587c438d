/*
 * Holds the water presets and the general water settings, and moves both to and from property
 * nodes. Reading replaces bad values with defaults and clamps others to their range. The preset
 * list combines presets from the node with built-in ones and remembers the requested climate name,
 * so the choice can be repeated after the list is reloaded. Current falls back to a fixed preset
 * when nothing is selected.
 */
#include "veskGfx/landscape/veskWaterPresets.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

constexpr const char* kpkWaterLogChannel = "VeskGfx.ScapeSeaRenderer";
// Upper limit for the string count read from a preset; the same number as kiShoreWaveStrings in
// veskWaterLookup.h.
constexpr int32_t kiWaterMaxStrings = 8;

// Reads one preset key; a value that is not finite, or not above zero
// where p_bPositive asks for it, takes the default with a warning.
class CWaterKeyReader
{
public:
    CWaterKeyReader(CPropDB::CNode& p_rxNode) : m_rxNode(p_rxNode) {}

    // Passes the default to the node as well, for a key it does not have. With p_bPositive, a
    // NormalMapScale0 of 0 is reported and becomes 64.
    float Real(const char* p_pkKey, float p_fDefault, bool p_bPositive = false)
    {
        const double fValue = m_rxNode.GetValueR(YStr(p_pkKey), p_fDefault);
        if (!std::isfinite(fValue) || (p_bPositive && fValue <= 0.0)) {
            Warn(p_pkKey);
            return p_fDefault;
        }
        return static_cast<float>(fValue);
    }

    // Finite values out of range are clamped without a warning, so 1.5 becomes 1; a value that is
    // not finite takes the default first.
    float Unit(const char* p_pkKey, float p_fDefault) { return std::clamp(Real(p_pkKey, p_fDefault), 0.0f, 1.0f); }

    // Clamps without a warning: a string count of 12 becomes 8.
    int32_t Int(const char* p_pkKey, int32_t p_iDefault, int32_t p_iMin, int32_t p_iMax)
    {
        return std::clamp(m_rxNode.GetValueI(YStr(p_pkKey), p_iDefault), p_iMin, p_iMax);
    }

private:
    void Warn(const char* p_pkKey)
    {
        YLogHook::Log(kpkWaterLogChannel, kiLogWarn, "water preset %s: bad %s, default used", m_rxNode.Name().c_str(),
                      p_pkKey);
    }

    // A reference, so the node must outlive the reader.
    CPropDB::CNode& m_rxNode;
};

// clang-format off
struct SBuiltInWaterPreset
{
    const char* m_pkName;
    float m_fMove;
    float m_fBrighten;
    float m_fIntensity0;
    float m_fReflectNear;
    float m_fReflectFar;
    float m_fRefract;
    float m_fDepthScale;
};

// Columns follow the member order of SBuiltInWaterPreset. The name "default" has to stay in the
// table, because CWaterPresetList::Select falls back on it.
constexpr SBuiltInWaterPreset kaxBuiltInWaterPresets[] = {
    {"default",   0.16f, 0.6f, 0.65f, 0.06f, 0.001f, 0.03125f, 0.5f},
    {"Icewaste",  0.16f, 0.6f, 0.75f, 0.03f, 0.001f, 0.0125f,  0.1f},
    {"Jungle",    0.16f, 0.8f, 0.65f, 0.03f, 0.001f, 0.0125f,  0.1f},
    {"Savanna",   0.12f, 0.7f, 0.65f, 0.03f, 0.01f,  0.0125f,  0.1f},
    {"Northland", 0.16f, 0.6f, 0.75f, 0.03f, 0.001f, 0.0125f,  0.1f},
    {"Ashvalley", 0.12f, 0.6f, 0.75f, 0.03f, 0.001f, 0.0125f,  0.1f},
    {"Cave1",     0.12f, 0.7f, 0.65f, 0.03f, 0.01f,  0.0125f,  0.1f},
};
// clang-format on

CWaterPreset BuiltInWaterPreset(const SBuiltInWaterPreset& p_krSpec)
{
    // One table value drives both move directions, and the shore wave values are the same for
    // every built-in preset. Members not set here, such as the Fresnel and depth values, keep the
    // defaults of CWaterPreset.
    CWaterPreset xPreset;
    xPreset.m_sName = YStr(p_krSpec.m_pkName);
    xPreset.m_fMoveX = p_krSpec.m_fMove;
    xPreset.m_fMoveY = p_krSpec.m_fMove;
    xPreset.m_fBrighten = p_krSpec.m_fBrighten;
    xPreset.m_fIntensity0 = p_krSpec.m_fIntensity0;
    xPreset.m_fReflectNear = p_krSpec.m_fReflectNear;
    xPreset.m_fReflectFar = p_krSpec.m_fReflectFar;
    xPreset.m_fRefract = p_krSpec.m_fRefract;
    xPreset.m_fDepthScale = p_krSpec.m_fDepthScale;
    xPreset.m_bDrawShoreWaves = true;
    xPreset.m_fShoreBrightness = 0.3f;
    xPreset.m_fMinStringWidth = 16.0f;
    xPreset.m_iStringCount = 4;
    xPreset.m_iDensity = 35;
    xPreset.m_fWaveSpeed = 1.0f;
    return xPreset;
}

bool WaterCfgB(CPropDB::CNode& p_rxNode, const char* p_pkKey, bool p_bDefault)
{
    return p_rxNode.GetValueI(YStr(p_pkKey), p_bDefault ? 1 : 0) != 0;
}

// Unlike CWaterKeyReader::Real, this replaces a value that is not finite without logging it.
float WaterCfgF(CPropDB::CNode& p_rxNode, const char* p_pkKey, float p_fDefault)
{
    const double fValue = p_rxNode.GetValueR(YStr(p_pkKey), p_fDefault);
    return std::isfinite(fValue) ? static_cast<float>(fValue) : p_fDefault;
}

}  // namespace

uint32_t WaterStrengthColor(double p_fStrength)
{
    // Infinity and NaN count as full strength, since clamping would let NaN through to the integer
    // cast.
    const double fScaled = std::isfinite(p_fStrength) ? std::clamp(p_fStrength * 255.0, 0.0, 255.0) : 255.0;
    const uint32_t iGrey = static_cast<uint32_t>(fScaled);
    // Copies the grey byte into the three colour channels under full alpha: 0.5 gives 127, so
    // 0xFF7F7F7F.
    return 0xFF000000u + iGrey * 0x10101u;
}

// Reads just the lowest byte, which suffices because WaterStrengthColor makes the colour channels
// equal. The fraction was cut off there, so 0.5 comes back as about 0.498.
double WaterStrengthOf(uint32_t p_iColor)
{
    return static_cast<double>(p_iColor & 0xFFu) / 255.0;
}

// Keeps the class defaults apart from the name and the near reflection distortion. It serves where
// no list entry can be used.
CWaterPreset CWaterPreset::Fallback()
{
    CWaterPreset xPreset;
    xPreset.m_sName = YStr("default");
    xPreset.m_fReflectNear = 0.125f;
    return xPreset;
}

void CWaterPreset::Read(CPropDB::CNode& p_rxNode)
{
    // Defaults come from a fresh preset, not from this object, so values held before the call do
    // not survive for missing keys. The name is not read here; CWaterPresetList::Read sets it from
    // the node.
    const CWaterPreset xD;
    CWaterKeyReader xR(p_rxNode);
    m_fMoveX = xR.Real("MoveX", xD.m_fMoveX);
    m_fMoveY = xR.Real("MoveY", xD.m_fMoveY);
    // The node holds the scale and the member its reciprocal: 64 is kept as 0.015625. Asking for a
    // positive value keeps zero out of the divisor.
    m_fNormalScale0 = 1.0f / xR.Real("NormalMapScale0", 64.0f, true);
    m_fNormalScale1 = 1.0f / xR.Real("NormalMapScale1", 16.0f, true);
    m_fBrighten = xR.Unit("Brighten", xD.m_fBrighten);
    m_fIntensity0 = xR.Unit("Intensity0", xD.m_fIntensity0);
    m_fReflectNear = xR.Real("ReflectDistortionNear", xD.m_fReflectNear);
    m_fReflectFar = xR.Real("ReflectDistortionFar", xD.m_fReflectFar);
    m_fRefract = xR.Real("RefractDistortion", xD.m_fRefract);
    m_fDepthScale = xR.Real("DepthScale", xD.m_fDepthScale);
    // The order in which they are written.
    m_fFresnelScale = xR.Real("FresnelScale", xD.m_fFresnelScale);
    m_fFresnelBias = xR.Real("FresnelBias", xD.m_fFresnelBias);
    // The full integer range makes the clamp do nothing; any number but 0 switches the waves on. A
    // missing key means off, whereas the built-in presets have them on.
    m_bDrawShoreWaves = xR.Int("DrawShoreWaves", 0, INT32_MIN, INT32_MAX) != 0;
    m_fShoreBrightness = xR.Unit("ShoreWaveBrightness", xD.m_fShoreBrightness);
    // The two depths, the width and the speed must be above zero, because ShoreWavePeriod and
    // CShoreWaveString::Step divide by them.
    m_fStringDepth = xR.Real("NewShoreStringDepthMeter", xD.m_fStringDepth, true);
    m_fMinStringWidth = xR.Real("NewMinShoreStringWidthMeter", xD.m_fMinStringWidth, true);
    m_iStringCount = xR.Int("NewShoreStringCount", xD.m_iStringCount, 0, kiWaterMaxStrings);
    m_iDensity = xR.Int("NewShoreStringDensityPercent", xD.m_iDensity, 0, 100);
    m_fShoreDepth = xR.Real("NewShoreDepthMeter", xD.m_fShoreDepth, true);
    m_fWaveSpeed = xR.Real("NewShoreWaveSpeedMS", xD.m_fWaveSpeed, true);
}

void CWaterPreset::Write(CPropDB::CNode& p_rxNode) const
{
    p_rxNode.SetValueR(YStr("MoveX"), m_fMoveX);
    p_rxNode.SetValueR(YStr("MoveY"), m_fMoveY);
    // Turns the reciprocal back into the scale that Read expects, so 0.015625 is written as 64.
    p_rxNode.SetValueR(YStr("NormalMapScale0"), 1.0 / m_fNormalScale0);
    p_rxNode.SetValueR(YStr("NormalMapScale1"), 1.0 / m_fNormalScale1);
    p_rxNode.SetValueR(YStr("Brighten"), m_fBrighten);
    p_rxNode.SetValueR(YStr("Intensity0"), m_fIntensity0);
    p_rxNode.SetValueR(YStr("ReflectDistortionNear"), m_fReflectNear);
    p_rxNode.SetValueR(YStr("ReflectDistortionFar"), m_fReflectFar);
    p_rxNode.SetValueR(YStr("RefractDistortion"), m_fRefract);
    p_rxNode.SetValueR(YStr("DepthScale"), m_fDepthScale);
    p_rxNode.SetValueR(YStr("FresnelScale"), m_fFresnelScale);
    p_rxNode.SetValueR(YStr("FresnelBias"), m_fFresnelBias);
    p_rxNode.SetValueI(YStr("DrawShoreWaves"), m_bDrawShoreWaves ? 1 : 0);
    p_rxNode.SetValueR(YStr("ShoreWaveBrightness"), m_fShoreBrightness);
    p_rxNode.SetValueR(YStr("NewShoreStringDepthMeter"), m_fStringDepth);
    p_rxNode.SetValueR(YStr("NewMinShoreStringWidthMeter"), m_fMinStringWidth);
    p_rxNode.SetValueI(YStr("NewShoreStringCount"), m_iStringCount);
    p_rxNode.SetValueI(YStr("NewShoreStringDensityPercent"), m_iDensity);
    p_rxNode.SetValueR(YStr("NewShoreDepthMeter"), m_fShoreDepth);
    p_rxNode.SetValueR(YStr("NewShoreWaveSpeedMS"), m_fWaveSpeed);
}

void SWaterSettings::Read(CPropDB::CNode& p_rxNode, int32_t p_iPixelShaderVersion, int32_t p_iVertexShaderVersion)
{
    m_bDebug = WaterCfgB(p_rxNode, "Debug", false);
    m_iMaxSurfaceAlpha = p_rxNode.GetValueI(YStr("MaxSurfaceAlpha"), 127);
    m_fTimeFactor = WaterCfgF(p_rxNode, "TimeFactor", 1.2f);
    m_fJitterFactor = WaterCfgF(p_rxNode, "JitterFactor", 2.1f);
    m_fTextureScale = WaterCfgF(p_rxNode, "WaterTextureScale", 1.0f);
    m_fEnvMapScale = WaterCfgF(p_rxNode, "WaterEnvMapScale", 0.125f);
    m_bAdvancedPerturbation = WaterCfgB(p_rxNode, "AdvancedPertubation", true);
    m_bNewWater = WaterCfgB(p_rxNode, "NewWater", false);
    // The new water needs both shader versions: pixel shader 20 with vertex shader 10 still turns
    // it off.
    if (m_bNewWater && (p_iPixelShaderVersion < 20 || p_iVertexShaderVersion < 11)) {
        m_bNewWater = false;
    }
    // Has to follow the version test, since both reflections depend on its outcome. When the new
    // water is off, their keys are not even looked up.
    m_bObjReflect = m_bNewWater && WaterCfgB(p_rxNode, "WaterObjReflect", true);
    m_bScapeReflect = m_bNewWater && WaterCfgB(p_rxNode, "WaterScapeReflect", true);
    m_iWaterStrength = WaterStrengthColor(p_rxNode.GetValueR(YStr("WaterStrength"), 1.0));
    m_iEnvStrength = WaterStrengthColor(p_rxNode.GetValueR(YStr("WaterEnvMapStrength"), 0.5));
}

void SWaterSettings::Write(CPropDB::CNode& p_rxNode) const
{
    p_rxNode.SetValueI(YStr("Debug"), m_bDebug ? 1 : 0);
    p_rxNode.SetValueI(YStr("MaxSurfaceAlpha"), m_iMaxSurfaceAlpha);
    p_rxNode.SetValueR(YStr("TimeFactor"), m_fTimeFactor);
    p_rxNode.SetValueR(YStr("JitterFactor"), m_fJitterFactor);
    p_rxNode.SetValueR(YStr("WaterTextureScale"), m_fTextureScale);
    p_rxNode.SetValueR(YStr("WaterEnvMapScale"), m_fEnvMapScale);
    p_rxNode.SetValueI(YStr("AdvancedPertubation"), m_bAdvancedPerturbation ? 1 : 0);
    p_rxNode.SetValueI(YStr("NewWater"), m_bNewWater ? 1 : 0);
}

// Always returns a usable preset. The fallback is static, so the reference to it stays valid after
// the call; one to a list entry lasts only until the list changes.
const CWaterPreset& CWaterPresetList::Current() const
{
    static const CWaterPreset s_xFallback = CWaterPreset::Fallback();
    return m_iCurrent >= 0 && m_iCurrent < Num() ? Get(m_iCurrent) : s_xFallback;
}

void CWaterPresetList::Clear()
{
    m_vxPresets.clear();
    // With no current preset, a later Read does not select one by itself.
    m_iCurrent = -1;
}

// Appends without looking for names already present. FindByName returns the first match, so a
// preset read earlier wins over a built-in one of the same name.
void CWaterPresetList::AddDefaultPresets()
{
    for (const SBuiltInWaterPreset& krSpec : kaxBuiltInWaterPresets) {
        m_vxPresets.push_back(BuiltInWaterPreset(krSpec));
    }
}

int32_t CWaterPresetList::FindByName(const YStr& p_krName) const
{
    for (int32_t i = 0; i < Num(); ++i) {
        if (Get(i).m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

bool CWaterPresetList::Select(const YStr& p_krName)
{
    // Keeps the name as asked for, not the one found, so that Read can look for it again in a new
    // list.
    m_sClimate = p_krName;
    const YStr sName = p_krName.IsEmpty() ? YStr("default") : p_krName;
    int32_t iFound = FindByName(sName);
    if (iFound < 0) {
        // An unknown climate takes the "default" preset and still counts as success.
        iFound = FindByName(YStr("default"));
    }
    if (iFound >= 0) {
        m_iCurrent = iFound;
        return true;
    }
    // Reached only when "default" is missing too. The list gets at least one entry, so index 0 is
    // valid, and false tells the caller that no name matched.
    if (m_vxPresets.empty()) {
        m_vxPresets.push_back(CWaterPreset::Fallback());
    }
    m_iCurrent = 0;
    return false;
}

void CWaterPresetList::Read(CPropDB::CNode& p_rxModuleNode)
{
    CPropDB::CNode* pxSettings = p_rxModuleNode.Find(YStr(kpkNodeName));
    // Without a settings node the presets already in the list stay.
    if (pxSettings != nullptr) {
        m_vxPresets.clear();
        for (int32_t i = 0; i < pxSettings->NumChildren(); ++i) {
            CPropDB::CNode* pxChild = pxSettings->GetChild(i);
            CWaterPreset xPreset;
            xPreset.m_sName = pxChild->Name();
            xPreset.Read(*pxChild);
            m_vxPresets.push_back(xPreset);
        }
    }
    // A node with nothing but "default" also gets the built-in presets, yet its own "default"
    // comes first and is the one found. If it holds only "Jungle", that stays at index 0 and the
    // built-in "default" follows at 1.
    if (FindByName(YStr("default")) < 0 || Num() < 2) {
        AddDefaultPresets();
    }
    // The list may have been replaced under the current index.
    if (m_iCurrent >= 0) {
        // Selects by name because the old index may now point at another preset or past the end.
        Select(m_sClimate);
    }
}

void CWaterPresetList::Write(CPropDB::CNode& p_rxModuleNode) const
{
    CPropDB::CNode* pxSettings = p_rxModuleNode.Find(YStr(kpkNodeName));
    if (pxSettings == nullptr) {
        pxSettings = p_rxModuleNode.AddValue(YStr(kpkNodeName), YStr());
    }
    if (pxSettings == nullptr) {
        return;
    }
    for (const CWaterPreset& krPreset : m_vxPresets) {
        // Reuses the child of that name and adds one only if there is none, so repeated writes do
        // not pile up nodes. Children whose names are not in the list are left alone.
        CPropDB::CNode* pxChild = pxSettings->Find(krPreset.m_sName);
        if (pxChild == nullptr) {
            pxChild = pxSettings->AddValue(krPreset.m_sName, YStr());
        }
        if (pxChild != nullptr) {
            krPreset.Write(*pxChild);
        }
    }
}

}  // namespace Vesk
