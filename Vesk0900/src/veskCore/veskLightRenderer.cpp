/*
 * Collects clustered and normal lights in two fixed arrays and turns them, together with the sun,
 * into the list of hardware lights sent to the device. The Add methods fill the arrays and
 * ClearLights empties them; PresentPass builds the hardware list from scratch, with the sun first,
 * then clusters, then normal lights while slots remain. The device has to be set before OnInit,
 * which sizes the hardware array from its light limit. Fog is sent at most once after each
 * OnPreRender.
 */
#include "veskCore/veskLightRenderer.h"

#include "veskCore/veskConfig.h"

#include <cstring>

namespace Vesk {

namespace {

// Turns the fifth material word back into the power it carries; memcpy copies the bits without
// breaking the aliasing rules that a pointer cast would.
float LightRndFloatOf(uint32_t p_iBits)
{
    float fValue = 0.0f;
    std::memcpy(&fValue, &p_iBits, sizeof(fValue));
    return fValue;
}

uint32_t LightRndBitsOf(float p_fValue)
{
    uint32_t iBits = 0;
    std::memcpy(&iBits, &p_fValue, sizeof(iBits));
    return iBits;
}

// List of a report line: 0 hardware, 1 normal, 2 clustered. Normal point
// lights and clustered directional and spot lights carry a "!".
YStr LightRndLine(const CLightDesc& p_krL, int32_t p_iList)
{
    const bool bMarked = p_iList == 1 ? p_krL.m_iType == LT_Point : (p_iList == 2 && p_krL.m_iType != LT_Point);
    const char* pkMark = bMarked ? "!" : " ";
    const YStr sPos = p_krL.m_vPosition.ToYStr();
    const YStr sDir = p_krL.m_vDirection.ToYStr();
    const float* pkAtt = p_krL.m_afAttenuation;
    if (p_krL.m_iType == LT_Directional) {
        return YStr::Create("Type: dir%s Dir:%s  Dif:%08x  Amb:%08x  Spc:%08x", pkMark, sDir.c_str(), p_krL.m_iDiffuse,
                            p_krL.m_iAmbient, p_krL.m_iSpecular);
    }
    if (p_krL.m_iType == LT_Spot) {
        return YStr::Create(
            "Type: spt%s Pos:%s  Dir:%s  Dif:%08x  Amb:%08x  Spc:%08x  Rng:%.2f  Att:%.2f/%.2f/%.2f  Con:%.2f/%.2f",
            pkMark, sPos.c_str(), sDir.c_str(), p_krL.m_iDiffuse, p_krL.m_iAmbient, p_krL.m_iSpecular,
            static_cast<double>(p_krL.m_fRange), static_cast<double>(pkAtt[0]), static_cast<double>(pkAtt[1]),
            static_cast<double>(pkAtt[2]), static_cast<double>(p_krL.m_fInnerCone),
            static_cast<double>(p_krL.m_fOuterCone));
    }
    return YStr::Create("Type: pnt%s Pos:%s  Dif:%08x  Amb:%08x  Spc:%08x  Rng:%.2f  Att:%.2f/%.2f/%.2f", pkMark,
                        sPos.c_str(), p_krL.m_iDiffuse, p_krL.m_iAmbient, p_krL.m_iSpecular,
                        static_cast<double>(p_krL.m_fRange), static_cast<double>(pkAtt[0]),
                        static_cast<double>(pkAtt[1]), static_cast<double>(pkAtt[2]));
}

void LightRndSection(YStr& p_rsText, const char* p_pkTitle, const CLightDesc* p_pkLights, int32_t p_iCount,
                     int32_t p_iList)
{
    // An empty list leaves out its title as well. Before OnInit the hardware array is null, and
    // its count of 0 ends the call here.
    if (p_iCount <= 0) {
        return;
    }
    p_rsText += p_pkTitle;
    for (int32_t i = 0; i < p_iCount; ++i) {
        p_rsText += LightRndLine(p_pkLights[i], p_iList);
        p_rsText += "\n";
    }
}

}  // namespace

// The last material word holds 20.0 as float bits, because SetMaterialColors decodes word 4 that
// way. The sun is a member of its own, outside both light arrays, so ClearLights does not remove
// its settings.
CLightRenderer::CLightRenderer()
    : m_aiMaterial{0xFF8F8F8Fu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, LightRndBitsOf(20.0f)}, m_aiLastMaterial{}
{
    m_xSun.m_iType = LT_Directional;
    m_xSun.m_iDiffuse = 0xFFBEBEBEu;
    m_xSun.m_iSpecular = 0xFF9F9F9Fu;
    m_xSun.m_iAmbient = 0xFF303030u;
    m_xSun.m_vDirection = Vec3(1.0f, 1.0f, 1.0f);
}

CLightRenderer::~CLightRenderer()
{
    m_pxHardware.reset();
    // The device is borrowed, so the pointer is dropped and not deleted.
    m_pxDevice = nullptr;
}

void CLightRenderer::OnInit(CModuleParam* /*p_pxParam*/)
{
    // A missing device is reported but does not stop the start: the array still gets its minimum
    // size, and PresentPass returns early later on.
    if (m_pxDevice == nullptr) {
        CModuleMgr::ReportMissingModule(ClassName(), "Vesk::CDirectGraphics");
    }
    m_xFog.m_bDisabledByConfig = CVeskConfig::GetInt("Rendering/FOG", "Enabled", 1) == 0;
    const int32_t iDeviceLights = m_pxDevice == nullptr ? 0 : m_pxDevice->GetMaxLights();
    // The minimum wins over a smaller device limit: a limit of 4 gives 8 slots, a limit of 16
    // gives 16. Slot 0 therefore always exists for the sun.
    m_iMaxHardware = iDeviceLights > kiMinHardware ? iDeviceLights : kiMinHardware;
    m_pxHardware.reset(new CLightDesc[m_iMaxHardware]);
    m_iHardwareAlloc = m_iMaxHardware;
    m_iNumHardware = 0;
    SetState(kiStarted);
}

void CLightRenderer::OnPreRender(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    // Rearms the fog. Whichever of ApplyFog and PresentPass comes first then sends it and sets the
    // flag again; the flag starts out true, so nothing is sent before the first call here.
    m_xFog.m_bApplied = false;
}

void CLightRenderer::PresentPass(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    // A renderer without its device (reported at start) draws nothing.
    if (m_pxDevice == nullptr || m_pxHardware == nullptr) {
        return;
    }
    // With lighting off, the material and lights are left alone, but the report and the fog below
    // are still handled.
    if (m_bLightingOn) {
        SetMaterialColors(m_aiMaterial);
        m_pxHardware[0] = m_xSun;
        // The scene's ambient colour travels on the sun's hardware light; only this copy changes,
        // and m_xSun keeps its own ambient.
        m_pxHardware[0].m_iAmbient = m_iAmbientColor;
        // Must be set before ClusterLights, which appends behind this count; a stale value would
        // leave old entries in the list.
        m_iNumHardware = 1;
        ClusterLights();
        // Normal lights get what the clusters leave: with 8 slots, the sun and 5 clusters, only
        // the first 2 fit and the others are not shown.
        for (int32_t i = 0; i < m_iNumNormal && m_iNumHardware < m_iMaxHardware; ++i) {
            m_pxHardware[m_iNumHardware++] = m_axNormal[i];
        }
        SetHardwareLights(m_iNumHardware);
        EnableHardwareLights(true);
    }
    DumpLights();
    m_xFog.Apply(*m_pxDevice);
}

void CLightRenderer::ClearLights()
{
    // Starts at 1, so the sun's slot stays as it is. It runs to the maximum and not to the current
    // count, which also switches off slots lit by an earlier, longer list.
    for (int32_t i = 1; m_pxDevice != nullptr && i < m_iMaxHardware; ++i) {
        m_pxDevice->LightEnable(i, false);
    }
    m_iNumHardware = 0;
    m_iNumNormal = 0;
    m_iNumClustered = 0;
    m_bHardwareLightsOn = false;
}

bool CLightRenderer::AddClusteredLight(const Vec3& p_krvPos, float p_fRange, uint32_t p_iAmbient, uint32_t p_iDiffuse,
                                       uint32_t p_iSpecular, float p_fAtt0, float p_fAtt1, float p_fAtt2)
{
    if (m_iNumClustered >= kiMaxClustered) {
        return false;
    }
    CLightDesc& rxL = m_axClustered[m_iNumClustered++];
    // Resets the whole record, since clustering writes visibility, radius and id into these slots
    // and they are reused.
    rxL = CLightDesc();
    rxL.m_vPosition = p_krvPos;
    rxL.m_fRange = p_fRange;
    rxL.m_iAmbient = p_iAmbient;
    rxL.m_iDiffuse = p_iDiffuse;
    rxL.m_iSpecular = p_iSpecular;
    rxL.m_afAttenuation[0] = p_fAtt0;
    rxL.m_afAttenuation[1] = p_fAtt1;
    rxL.m_afAttenuation[2] = p_fAtt2;
    return true;
}

bool CLightRenderer::AddDirectionalLight(const Vec3& p_krvDir, uint32_t p_iDiffuse, uint32_t p_iSpecular)
{
    if (m_iNumNormal >= kiMaxNormal) {
        return false;
    }
    // The record's other fields keep what an earlier frame left there.
    CLightDesc& rxL = m_axNormal[m_iNumNormal++];
    rxL.m_iType = LT_Directional;
    rxL.m_vDirection = p_krvDir;
    rxL.m_iDiffuse = p_iDiffuse;
    rxL.m_iSpecular = p_iSpecular;
    rxL.m_iAmbient = 0;
    return true;
}

bool CLightRenderer::AddSpotLight(const Vec3& p_krvPos, const Vec3& p_krvDir, float p_fRange, uint32_t p_iDiffuse,
                                  uint32_t p_iSpecular, float p_fAtt0, float p_fAtt1, float p_fAtt2, float p_fInner,
                                  float p_fOuter)
{
    if (m_iNumNormal >= kiMaxNormal) {
        return false;
    }
    // The slot is not reset, so the position, direction, colours, range, attenuation and cones of
    // a spot light all have to be written here.
    CLightDesc& rxL = m_axNormal[m_iNumNormal++];
    rxL.m_iType = LT_Spot;
    rxL.m_vPosition = p_krvPos;
    rxL.m_vDirection = p_krvDir;
    rxL.m_fRange = p_fRange;
    rxL.m_iDiffuse = p_iDiffuse;
    rxL.m_iSpecular = p_iSpecular;
    rxL.m_iAmbient = 0;
    rxL.m_afAttenuation[0] = p_fAtt0;
    rxL.m_afAttenuation[1] = p_fAtt1;
    rxL.m_afAttenuation[2] = p_fAtt2;
    rxL.m_fInnerCone = p_fInner;
    rxL.m_fOuterCone = p_fOuter;
    return true;
}

void CLightRenderer::SetMaterialColors(const uint32_t p_aiWords[5])
{
    // Copies all five words, so the caller must pass a full array. The copy is made before the
    // device test and so records the material even without a device.
    std::memcpy(m_aiLastMaterial, p_aiWords, sizeof(m_aiLastMaterial));
    if (m_pxDevice != nullptr) {
        m_pxDevice->SetMaterial(p_aiWords, LightRndFloatOf(p_aiWords[4]));
    }
}

void CLightRenderer::EnableHardwareLights(bool p_bEnable)
{
    // Covers only the slots counted in m_iNumHardware, so the list has to be built before this
    // call; with a count of 0 just the flag changes.
    for (int32_t i = 0; m_pxDevice != nullptr && i < m_iNumHardware; ++i) {
        m_pxDevice->LightEnable(i, p_bEnable);
    }
    m_bHardwareLightsOn = p_bEnable;
}

uint32_t CLightRenderer::GetBrightColor() const
{
    // Takes the larger of sun and ambient for each channel separately, with full alpha: a sun of
    // 0x204060 and an ambient of 0x502010 give 0xFF504060.
    uint32_t iColor = 0xFF000000u;
    for (int32_t iShift = 0; iShift <= 16; iShift += 8) {
        const uint32_t iSun = (m_xSun.m_iDiffuse >> iShift) & 0xFFu;
        const uint32_t iAmb = (m_iAmbientColor >> iShift) & 0xFFu;
        iColor |= (iSun > iAmb ? iSun : iAmb) << iShift;
    }
    return iColor;
}

void CLightRenderer::ApplyFog()
{
    // The override holds back this call only; PresentPass applies the fog without asking it.
    if (m_pxDevice != nullptr && !m_bFogOverride) {
        m_xFog.Apply(*m_pxDevice);
    }
}

void CLightRenderer::ClusterLights()
{
    if (m_pxDevice == nullptr || m_pxHardware == nullptr) {
        return;
    }
    // The device serves as far-plane source and visibility test alike. The result is the new total
    // including the entries already there, so a second call without resetting the count would
    // append the clusters twice.
    m_iNumHardware = LightClusterLights(m_axClustered, m_iNumClustered, m_pxDevice->GetFarPlane(), *m_pxDevice,
                                        m_pxHardware.get(), m_iNumHardware, m_iMaxHardware);
}

void CLightRenderer::SetHardwareLights(int32_t p_iCount)
{
    // Keeps the index inside the allocated array. Before OnInit the maximum is 0, so the null
    // array is not read.
    const int32_t iCount = p_iCount < 0 ? 0 : (p_iCount > m_iMaxHardware ? m_iMaxHardware : p_iCount);
    for (int32_t i = 0; m_pxDevice != nullptr && i < iCount; ++i) {
        m_pxDevice->SetLight(i, m_pxHardware[i]);
    }
}

YStr CLightRenderer::BuildReport() const
{
    if (!m_bLightingOn) {
        return YStr("Lighting is disabled.");
    }
    YStr sText = YStr::Create("Normal lights: %d   Clustered lights: %d   Hardware lights: %d\n", m_iNumNormal,
                              m_iNumClustered, m_iNumHardware);
    LightRndSection(sText, "\nHardware lights:\n", m_pxHardware.get(), m_iNumHardware, 0);
    LightRndSection(sText, "\nNormal lights:\n", m_axNormal, m_iNumNormal, 1);
    LightRndSection(sText, "\nClustered lights:\n", m_axClustered, m_iNumClustered, 2);
    return sText;
}

void CLightRenderer::DumpLights()
{
    // Without a slot entry the report is not built at all, which spares formatting a line per
    // light on each pass.
    if (m_xReport.m_iEntry == -1) {
        return;
    }
    m_xReport.SetText(BuildReport().c_str());
}

}  // namespace Vesk
