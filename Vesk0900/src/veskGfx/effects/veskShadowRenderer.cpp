/*
 * Keeps the shadow renderer's settings, its list of map slots and the textures behind them, while
 * a device object does the graphics work. Starting up binds the device, empties the slots and
 * reads the configuration, which ends by bringing the textures in line with the settings. A caller
 * then asks for a map's slot and selects it, and later queries use the selected slot. A slot is
 * only a record here; the device holds the texture under the same index, so both sides must be
 * walked before the list is cleared. In slot arguments -1 means the selected slot, and -2 stands
 * for no slot.
 */
#include "veskGfx/effects/veskShadowRenderer.h"

#include "veskCore/veskGeometry.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskProjection.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yTweakHub.h"

#include <algorithm>

namespace Vesk {

namespace {

// Slot storage grows by this many records at a time.
constexpr int32_t kiShadowSlotStep = 16;

// The values come first because members are constructed in order and each tweak below is given the
// address of one of them.
struct SShadowTweakVars
{
    SShadowTweaks m_xValues;
    YTweakInt m_xMode{"ShadowTweaks", "ShadowMode", &m_xValues.m_iShadowMode, 0, 4, 1};
    YTweakFloat m_xOffset{"ShadowTweaks", "MeshVertexOffset", &m_xValues.m_fMeshVertexOffset, -5.0f, 5.0f, 0.01f};
    YTweakBool m_xFreeze{"ShadowTweaks", "Freeze Frustum", &m_xValues.m_bFreezeFrustum};
    YTweakBool m_xRender{"ShadowTweaks", "Render Frustum", &m_xValues.m_bRenderFrustum};
    YTweakFloat m_xClamp{"ShadowTweaks", "m_fBiasModifierClamp", &m_xValues.m_fBiasModifierClamp, 0.0f, 32.0f, 0.5f};
    YTweakFloat m_xBase{"ShadowTweaks", "m_fBiasModifierBase", &m_xValues.m_fBiasModifierBase, 0.1f, 2.0f, 0.1f};
    YTweakFloat m_xScale{"ShadowTweaks", "SampleScale", &m_xValues.m_fSampleScale, 0.0f, 2.0f, 0.01f};
};

class CShadowNullDevice : public CShadowRendererDevice
{
public:
    void Bind(CModule* /*p_pxOwner*/, int32_t /*p_iRow*/) override { CModuleMgr::ReportStartupText(kpkNeedsDevice); }
    void Unbind() override {}
    bool IsReady() const override { return false; }
    IDebugLines* GetDebugLines() const override { return nullptr; }
    int32_t GetTextureUnits() const override { return 0; }
    int32_t GetLightCount() const override { return 0; }
    bool GetViewer(SShadowViewer& /*po_rxViewer*/) const override { return false; }
    bool CreateMap(int32_t /*p_iSlot*/, int32_t /*p_iSize*/, bool /*p_bDepthTexture*/) override { return false; }
    void ReleaseMap(int32_t /*p_iSlot*/) override {}
    int32_t GetMapSize(int32_t /*p_iSlot*/) const override { return 0; }
    bool MapIsDepthTexture(int32_t /*p_iSlot*/) const override { return false; }
    void EnsureTargets(int32_t /*p_iSize*/, bool /*p_bDepthTexture*/) override {}
    void ReleaseTargets() override {}
    void BeginDepthPass(const SShadowDepthPass& /*p_krPass*/) override {}
    void ApplyDepthStates() override {}
    void SetViewProjection(const Mat4& /*p_krxView*/, const Mat4& /*p_krxProjection*/) override {}
    void EndDepthPass() override {}
    void SetVertexConstant(uint32_t /*p_iRegister*/, const float* /*p_pkValues*/, uint32_t /*p_iCount*/) override {}
    void SetPixelConstant(uint32_t /*p_iRegister*/, const float* /*p_pkValues*/, uint32_t /*p_iCount*/) override {}
    void BeginReceive(bool /*p_bFixedFunction*/, const Mat4& /*p_krxCameraToLight*/, int32_t /*p_iPixelShader*/,
                      int32_t /*p_iVertexShader*/) override
    {
    }
    void EndReceive(bool /*p_bFixedFunction*/) override {}
    void BindMap(int32_t /*p_iSlot*/, int32_t /*p_iStage*/) override {}
    void UnbindStage(int32_t /*p_iStage*/) override {}
    void DrawMapQuad(int32_t /*p_iSlot*/) override {}
};

}  // namespace

// The tweaks bound to a module's fields, made for the first module.
struct SShadowFieldTweaks
{
    // Each tweak gets the address of a field of this renderer, so the renderer must stay at its
    // address and outlive the tweaks.
    explicit SShadowFieldTweaks(CShadowRenderer& p_rxR)
        : m_xScape("ShadowTweaks", "ScapeShadow", &p_rxR.m_bScapeShadow),
          m_xColours("ShadowTweaks", "Dif. shadowcol for obj,scape", &p_rxR.m_bDifferentColours),
          m_xIntensity("ShadowTweaks", "ShadowIntensity", &p_rxR.m_fIntensity, 0.0f, 1.0f, 0.025f),
          m_xBias("ShadowTweaks", "m_fDepthBias", &p_rxR.m_fDepthBias, -10.0f, 2.0f, 0.1f),
          m_xSlope("ShadowTweaks", "SlopeBias Shader", &p_rxR.m_bSlopeBiasShader),
          m_xSlopeClamp("ShadowTweaks", "SBS GradientBiasClamp", &p_rxR.m_fSlopeBiasClamp, -10.0f, 10.0f, 0.1f),
          m_xSlopeBias("ShadowTweaks", "SBS ShadowGradientBias", &p_rxR.m_fSlopeBias, -10.0f, 10.0f, 0.05f),
          m_xFadeStart("ShadowTweaks", "SBS ShadowStartFade", &p_rxR.m_fFadeStart, 0.0f, 300.0f, 5.0f),
          m_xFadeEnd("ShadowTweaks", "SBS ShadowEndFade", &p_rxR.m_fFadeEnd, 0.0f, 300.0f, 5.0f)
    {
    }

    YTweakBool m_xScape;
    YTweakBool m_xColours;
    YTweakFloat m_xIntensity;
    YTweakFloat m_xBias;
    YTweakBool m_xSlope;
    YTweakFloat m_xSlopeClamp;
    YTweakFloat m_xSlopeBias;
    YTweakFloat m_xFadeStart;
    YTweakFloat m_xFadeEnd;
};

#ifndef _WIN32
// Platforms other than Windows get the null device, so the constructor's fallback still yields an
// object.
std::unique_ptr<CShadowRendererDevice> CShadowRendererDevice::Create()
{
    return std::make_unique<CShadowNullDevice>();
}
#endif

// Size 0 is what marks a slot as free for GetShadowMapSlot. The device's texture is not released
// here; ReleaseTextures has to do that.
void CShadowMapSlot::Reset()
{
    m_iSize = 0;
    m_vLightDir = Vec3();
    m_vSecondDir = Vec3();
    m_xCasterBox.SetInvalid();
    m_xPrevCasterBox.SetInvalid();
    m_xLightView = MatIdentity();
    m_xCameraToLight = MatIdentity();
}

// One set of values shared by all renderers, constructed on the first call.
SShadowTweaks& CShadowRenderer::Tweaks()
{
    static SShadowTweakVars s_xVars;
    return s_xVars.m_xValues;
}

// A null argument is replaced by the platform's own device, as the methods use the pointer without
// testing it.
CShadowRenderer::CShadowRenderer(std::unique_ptr<CShadowRendererDevice> p_pxDevice)
    : m_pxDevice(p_pxDevice != nullptr ? std::move(p_pxDevice) : CShadowRendererDevice::Create()),
      m_xIdentity(MatIdentity())
{
    // Holds until ReadConfig finds a configuration node and sets the type from it.
    m_iShadowType = kiMaxShadowType;
}

// Runs the release while the device member still exists. After OnDone the slot list is empty, so
// only the targets are released a second time.
CShadowRenderer::~CShadowRenderer()
{
    ReleaseTextures();
}

void CShadowRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_pxDevice->Bind(this, iRow);
    m_xLights.Bind(iRow, this);
    // Made once and kept, so a later OnInit does not bind the fields again.
    if (m_pxFieldTweaks == nullptr) {
        m_pxFieldTweaks = std::make_unique<SShadowFieldTweaks>(*this);
    }
    // Called only so that the shared tweak set exists from here on.
    Tweaks();
    m_vxSlots.clear();
    m_iMapSlot = -2;
    m_iCurrentSlot = -2;
    // Must follow the device binding and the clearing of the slots, since it ends in
    // SetUpTextures, which uses both.
    ReadConfig(nullptr);
    SetState(kiStarted);
}

void CShadowRenderer::OnDone()
{
    SetState(0);
    // Has to come before the slots are cleared, because it counts them to know which maps to
    // release, and before the device is unbound.
    ReleaseTextures();
    for (CShadowMapSlot& rxSlot : m_vxSlots) {
        rxSlot.Reset();
    }
    WriteConfig(nullptr);
    m_vxSlots.clear();
    m_iMapSlot = -2;
    m_iCurrentSlot = -2;
    m_pxDevice->Unbind();
    m_xLights = CModuleRef<CLightRenderer>();
}

// Fails only when the base class does; having no configuration node counts as success with nothing
// written. Flags are stored as 0 or 1, the form ReadConfig expects.
bool CShadowRenderer::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode == nullptr) {
        return true;
    }
    pxNode->SetValueI("bDifferentObjectAndScapeShadowColor", m_bDifferentColours ? 1 : 0);
    pxNode->SetValueI("Debug", m_bDebug ? 1 : 0);
    pxNode->SetValueR("DepthBias", m_fDepthBias);
    pxNode->SetValueR("AABBGrow", m_fAABBGrow);
    pxNode->SetValueI("Enable", m_bEnable ? 1 : 0);
    pxNode->SetValueI("Complexity", m_iComplexity);
    pxNode->SetValueI("ShadowTextureSize", m_iTextureSize);
    pxNode->SetValueR("MaxDistance", m_fMaxDistance);
    pxNode->SetValueR("FadeDistance", m_fFadeDistance);
    pxNode->SetValueI("AllObjShadows", m_bAllObjShadows ? 1 : 0);
    pxNode->SetValueI("BigObjShadows", m_bBigObjShadows ? 1 : 0);
    pxNode->SetValueI("ObjHighDetail", m_bObjHighDetail ? 1 : 0);
    pxNode->SetValueI("ObjShadowed", m_bObjShadowed ? 1 : 0);
    pxNode->SetValueI("ScapeShadow", m_bScapeShadow ? 1 : 0);
    pxNode->SetValueI("bSlopeBiasShader", m_bSlopeBiasShader ? 1 : 0);
    pxNode->SetValueR("fSlopeBiasClamp", m_fSlopeBiasClamp);
    pxNode->SetValueR("fSlopeBias", m_fSlopeBias);
    pxNode->SetValueR("fShadowFadeStart", m_fFadeStart);
    pxNode->SetValueR("fShadowFadeEnd", m_fFadeEnd);
    pxNode->SetValueR("fShadowIntensity", m_fIntensity);
    return true;
}

// Without a node the current values stay, but the limits below are still applied and the textures
// still set up. A key that is absent takes the default given here, so shadows are off unless the
// configuration enables them.
void CShadowRenderer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode != nullptr) {
        const auto B = [pxNode](const char* p_pkKey, bool p_bDefault) {
            return pxNode->GetValueI(p_pkKey, p_bDefault ? 1 : 0) != 0;
        };
        const auto F = [pxNode](const char* p_pkKey, double p_fDefault) {
            return static_cast<float>(pxNode->GetValueR(p_pkKey, p_fDefault));
        };
        m_bDifferentColours = B("bDifferentObjectAndScapeShadowColor", true);
        m_bDebug = B("Debug", false);
        m_fDepthBias = F("DepthBias", -0.5);
        m_fAABBGrow = F("AABBGrow", 0.0);
        SetShadowType(pxNode->GetValueI("ShadowType", 0));
        m_bEnable = B("Enable", false);
        m_iComplexity = pxNode->GetValueI("Complexity", 1);
        m_iTextureSize = pxNode->GetValueI("ShadowTextureSize", 128);
        m_fMaxDistance = F("MaxDistance", 120.0);
        m_fFadeDistance = F("FadeDistance", 100.0);
        m_bAllObjShadows = B("AllObjShadows", false);
        m_bBigObjShadows = B("BigObjShadows", false);
        m_bObjHighDetail = B("ObjHighDetail", false);
        m_bObjShadowed = B("ObjShadowed", false);
        m_bScapeShadow = B("ScapeShadow", false);
        m_bSlopeBiasShader = B("bSlopeBiasShader", true);
        m_fSlopeBiasClamp = F("fSlopeBiasClamp", 2.5);
        m_fSlopeBias = F("fSlopeBias", 0.25);
        m_fFadeStart = F("fShadowFadeStart", 70.0);
        m_fFadeEnd = F("fShadowFadeEnd", 140.0);
        m_fIntensity = F("fShadowIntensity", 0.7);
    }
    // Fading may not start beyond the range: with a maximum of 80, a fade distance of 100 becomes
    // 80.
    m_fFadeDistance = std::min(m_fFadeDistance, m_fMaxDistance);
    // A bad size would ask the device for a huge render target.
    const int32_t iSize = std::clamp(m_iTextureSize, kiShadowMinTextureSize, kiShadowMaxTextureSize);
    // Logged only when the value changes, for example 0 to 16 or 10000 to 4096.
    if (iSize != m_iTextureSize) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "ShadowTextureSize %i clamped to %i", m_iTextureSize, iSize);
        m_iTextureSize = iSize;
    }
    // Comes last because it depends on the enable flag, the shadow type and the corrected size.
    SetUpTextures();
}

// A capture under way is ended first, as its map and targets are about to be released. The slot
// records survive, so OnResetRecreateRessources can walk the same slots and indices afterwards.
void CShadowRenderer::OnResetReleaseRessources()
{
    if (m_bRendering) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Device Reset while capturing!");
        EndShadowMapRender();
    }
    ReleaseTextures();
}

void CShadowRenderer::OnResetRecreateRessources()
{
    SetUpTextures();
}

// Yields null for an index out of range, including -1 while nothing is selected. The pointer goes
// into the slot list, so do not keep it across GetShadowMapSlot, which may grow and move the list.
CShadowMapSlot* CShadowRenderer::SlotOf(int32_t p_iSlot)
{
    const int32_t iSlot = p_iSlot == -1 ? m_iCurrentSlot : p_iSlot;
    if (iSlot < 0 || iSlot >= NumSlots()) {
        return nullptr;
    }
    return &m_vxSlots[static_cast<size_t>(iSlot)];
}

const CShadowMapSlot* CShadowRenderer::SlotOf(int32_t p_iSlot) const
{
    // Shares the lookup above, which changes nothing, so casting the const away does no harm.
    return const_cast<CShadowRenderer*>(this)->SlotOf(p_iSlot);
}

const CShadowMapSlot* CShadowRenderer::GetShadowMapRecord(int32_t p_iSlot) const
{
    return SlotOf(p_iSlot);
}

// Refused during a capture, which leaves the selection as it was. Otherwise a bad index drops the
// old selection instead of keeping it, and -1 confirms the current slot if it still exists.
bool CShadowRenderer::SelectSlot(int32_t p_iSlot)
{
    if (m_bRendering) {
        return false;
    }
    const int32_t iSlot = p_iSlot == -1 ? m_iCurrentSlot : p_iSlot;
    m_iCurrentSlot = SlotOf(iSlot) != nullptr ? iSlot : -2;
    return m_iCurrentSlot >= 0;
}

// Only map 0 exists, and its slot is remembered: later calls return the same slot and ignore the
// size they pass. The first call reuses a free slot or appends one.
int32_t CShadowRenderer::GetShadowMapSlot(int32_t p_iMap, int32_t p_iSize)
{
    if (p_iMap != 0) {
        return -2;
    }
    if (m_iMapSlot >= 0) {
        return m_iMapSlot;
    }
    int32_t iSlot = -1;
    for (int32_t i = 0; i < NumSlots(); ++i) {
        if (m_vxSlots[static_cast<size_t>(i)].m_iSize == 0) {
            iSlot = i;
            m_vxSlots[static_cast<size_t>(i)].Reset();
            break;
        }
    }
    if (iSlot < 0) {
        // Reserving by steps means the records move once per 16 additions: 0 to 16, then 16 to 32.
        if (m_vxSlots.size() == m_vxSlots.capacity()) {
            m_vxSlots.reserve(m_vxSlots.size() + kiShadowSlotStep);
        }
        m_vxSlots.emplace_back();
        iSlot = NumSlots() - 1;
    }
    // -1 takes the configured size and other values are clamped, so a request for 0 becomes 16 and
    // cannot make the slot look free.
    const int32_t iSize =
        p_iSize == -1 ? m_iTextureSize : std::clamp(p_iSize, kiShadowMinTextureSize, kiShadowMaxTextureSize);
    m_vxSlots[static_cast<size_t>(iSlot)].m_iSize = iSize;
    // The result is not needed: with shadows disabled the slot is handed out without a texture,
    // and SetUpTextures creates it once they are enabled.
    CreateSlotMap(iSlot);
    m_iMapSlot = iSlot;
    return iSlot;
}

bool CShadowRenderer::CreateSlotMap(int32_t p_iSlot)
{
    if (!m_bEnable) {
        return false;
    }
    const CShadowMapSlot* pkSlot = SlotOf(p_iSlot);
    return pkSlot != nullptr && m_pxDevice->CreateMap(p_iSlot, pkSlot->m_iSize, ShadowUsesDepthTexture(m_iShadowType));
}

// Brings each slot's map and the shared targets to the configured size and kind. Disabled shadows
// return at once, leaving existing textures as they are.
void CShadowRenderer::SetUpTextures()
{
    if (!m_bEnable) {
        return;
    }
    const bool bDepth = ShadowUsesDepthTexture(m_iShadowType);
    for (int32_t i = 0; i < NumSlots(); ++i) {
        CShadowMapSlot& rxSlot = m_vxSlots[static_cast<size_t>(i)];
        // Either difference forces a new map: going from type 1 to 2 at the same size still
        // changes the kind. A slot made with its own size is moved to the configured one here.
        if (m_pxDevice->GetMapSize(i) != m_iTextureSize || m_pxDevice->MapIsDepthTexture(i) != bDepth) {
            rxSlot.m_iSize = m_iTextureSize;
            m_pxDevice->CreateMap(i, m_iTextureSize, bDepth);
        }
    }
    m_pxDevice->EnsureTargets(m_iTextureSize, bDepth);
}

// Frees only the device side. The slots keep their sizes and so still count as taken.
void CShadowRenderer::ReleaseTextures()
{
    for (int32_t i = 0; i < NumSlots(); ++i) {
        m_pxDevice->ReleaseMap(i);
    }
    m_pxDevice->ReleaseTargets();
}

void CShadowRenderer::SetLightAmbient(uint32_t p_iColour)
{
    ShadowAmbientFromColour(p_iColour, m_afLightAmbient);
}

// Points into the selected slot, or at the identity when there is none, so it is not null. Read it
// again after slots are added or cleared.
const float* CShadowRenderer::GetShadowMatrix() const
{
    const CShadowMapSlot* pkSlot = SlotOf(-1);
    return pkSlot != nullptr ? pkSlot->m_xLightViewProjection.m : m_xIdentity.m;
}

TShadowSettings CShadowRenderer::GetShadowSettings() const
{
    TShadowSettings xSettings;
    xSettings.m_fMaxDistance = m_fMaxDistance;
    xSettings.m_bAllObjShadows = m_bAllObjShadows;
    xSettings.m_bBigObjShadows = m_bBigObjShadows;
    xSettings.m_bObjShadowed = m_bObjShadowed;
    xSettings.m_iComplexity = m_iComplexity;
    return xSettings;
}

// Returns false for an unknown slot and leaves the record unwritten. Otherwise the record is first
// set to its defaults, then given the x and y of the point the light camera looks at.
bool CShadowRenderer::GetShadowMap(int32_t p_iSlot, TShadowMapRecord& po_rxRecord) const
{
    const CShadowMapSlot* pkSlot = SlotOf(p_iSlot);
    if (pkSlot == nullptr) {
        return false;
    }
    // No receiver polygon is kept: the object manager then takes every
    // caster in range.
    po_rxRecord = TShadowMapRecord();
    po_rxRecord.m_fRefX = pkSlot->m_xLightCamera.m_vLookAt.x;
    po_rxRecord.m_fRefY = pkSlot->m_xLightCamera.m_vLookAt.y;
    return true;
}

}  // namespace Vesk
