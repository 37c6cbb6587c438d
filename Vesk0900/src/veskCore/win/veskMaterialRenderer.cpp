/*
 * Turns a material id, or three texture indices and a flag word, into device state.
 * SetMaterialByID merges the caller's flags with the record's and hands over to SetStateKey, which
 * runs BuildMaterialStates first, then binds textures and calls SetupShaders. That order matters:
 * the alpha threshold and the pass switches left in members along the way are inputs to the shader
 * step. OnInit has to bind the modules and build the state lists before any of this; while no
 * device is available the drawing calls change no device state.
 */
#include "veskCore/win/veskMaterialRenderer.h"

#include "veskCore/veskConfig.h"
#include "veskCore/veskMaterialConsts.h"
#include "veskCore/veskStateTable.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskShader.h"
#include "veskCore/win/veskTextureMgr.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yTweakHub.h"

#include <memory>

namespace Vesk {

namespace {

// Direct3D's transform state of texture stage 1.
constexpr int32_t kiMatRndTextureTransform1 = 17;
constexpr int32_t kiMatRndViewSlot = 2;

// Normal mapping can only ever be switched on for the first instance made.
std::unique_ptr<YTweakBool>& MatRndAllowTweak()
{
    static std::unique_ptr<YTweakBool> s_pxTweak;
    return s_pxTweak;
}

// Once set this is never cleared, so a renderer built after the first one has been destroyed
// registers no tweak either.
bool& MatRndAnyConstructed()
{
    static bool s_bAny = false;
    return s_bAny;
}

}  // namespace

CMaterialRenderer::CMaterialRenderer()
{
    m_vpxVertexShaders.SetArraySize(kiVertexShaderSlots);
    m_vpxPixelShaders.SetArraySize(kiPixelShaderSlots);
    // Null marks a shader that has not been built yet: BindShader creates it on first use, and the
    // destructor deletes whatever the slots hold.
    for (CDXGVertexShader*& rpxShader : m_vpxVertexShaders) {
        rpxShader = nullptr;
    }
    for (CDXGPixelShader*& rpxShader : m_vpxPixelShaders) {
        rpxShader = nullptr;
    }
    if (!MatRndAnyConstructed()) {
        MatRndAnyConstructed() = true;
        // The tweak keeps the address of this instance's flag, so it must not outlive the
        // instance; the destructor sees to that.
        MatRndAllowTweak() = std::make_unique<YTweakBool>("Shader", "AllowNormalMapping", &m_bNormalMappingAllowed);
    }
}

CMaterialRenderer::~CMaterialRenderer()
{
    std::unique_ptr<YTweakBool>& rpxTweak = MatRndAllowTweak();
    // The tweak is shared by all renderers, so it is released only if its hub entry points at this
    // instance's flag. Destroying a later renderer leaves the first one's tweak in place.
    if (rpxTweak != nullptr &&
        YTweakHub::Get().GetEntry(rpxTweak->GetIndex()).m_pVariable == &m_bNormalMappingAllowed) {
        rpxTweak.reset();
    }
    for (CDXGVertexShader*& rpxShader : m_vpxVertexShaders) {
        delete rpxShader;
        rpxShader = nullptr;
    }
    for (CDXGPixelShader*& rpxShader : m_vpxPixelShaders) {
        delete rpxShader;
        rpxShader = nullptr;
    }
    m_xPartyColors.Free();
    ClearStateLists();
}

// Null until a graphics module is bound. BindShader, UploadGroups and UploadBillCloud dereference
// the result unchecked and rely on SetupShaders having tested it.
CDXGDevice* CMaterialRenderer::Device() const
{
    return m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
}

const CMaterialPresets& CMaterialRenderer::Presets() const
{
    if (m_xMaterials.Get() != nullptr) {
        return *m_xMaterials.Get();
    }
    return m_xOwnPresets;
}

void CMaterialRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xMaterials.BindRequired(iRow, this, ClassName());
    m_xTextures.BindRequired(iRow, this, ClassName());
    m_xGraphics.BindRequired(iRow, this, ClassName());
    m_xLights.Bind(iRow, this);
    m_xShadow.Bind(iRow, this);
    m_xSky.Bind(iRow, this);
    // The fallback presets must be built before BuildStateLists, because Presets() returns them
    // when no material manager is bound.
    if (m_xMaterials.Get() == nullptr) {
        m_xOwnPresets.Build();
    }
    BuildStateLists(Presets(), CVeskConfig::GetBool("Rendering", "PartyCol_Modulate2X", true));
    ReadLevelIconColors();
    if (m_xTextures.Get() != nullptr) {
        m_iRiverNormalMap = m_xTextures->LoadTexture("Scape/RiverNormalMap.tga", 5, false, 0, 1);
    }
    SetState(kiStarted);
}

void CMaterialRenderer::ReadLevelIconColors()
{
    static const char* const s_apkKeys[3][3] = {
        {"nat_r", "nat_g", "nat_b"}, {"tec_r", "tec_g", "tec_b"}, {"res_r", "res_g", "res_b"}};
    static const int32_t s_aiDefaults[3][3] = {{156, 190, 61}, {138, 153, 184}, {235, 104, 45}};
    for (int32_t i = 0; i < 3; ++i) {
        // Starts opaque, then shifts red by 16, green by 8 and blue by 0. The defaults 156, 190,
        // 61 become 0xFF9CBE3D. Each value is masked to 8 bits, not clamped, so a configured 256
        // ends up as 0.
        uint32_t iColor = 0xFF000000u;
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t iValue = CVeskConfig::GetInt("Rendering/LevelIcons", s_apkKeys[i][c], s_aiDefaults[i][c]);
            iColor |= (static_cast<uint32_t>(iValue) & 0xFFu) << (16 - 8 * c);
        }
        m_aiLevelIconColors[i] = iColor;
    }
}

void CMaterialRenderer::OnDone()
{
    // Only the sky reference is dropped here; the other module references stay as OnInit bound
    // them.
    m_xSky = CModuleRef<CSkyMgrBase>();
    SetState(0);
}

void CMaterialRenderer::OnPreRender(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    // The flag is cleared even when the load fails, so a missing file is tried once and not on
    // every frame. Setting it again asks for a reload.
    if (m_bPartyColorsPending) {
        LoadPartyColors();
        m_bPartyColorsPending = false;
    }
    m_xCurrent.Reset();
}

void CMaterialRenderer::LoadPartyColors()
{
    m_xPartyColors.Free();
    const YStr sPath =
        m_xTextures.Get() != nullptr ? m_xTextures->ResolvePath("Effects/partycol.tga") : YStr("Effects/partycol.tga");
    if (!m_xPartyColors.Load(sPath.c_str())) {
        m_xPartyColors.Free();
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Load of PartyCols failed: %s\n", sPath.c_str());
        return;
    }
    // GetPartyColors hands the pixels out as plain 32-bit words, so a table of another size or
    // pixel depth is discarded rather than read with the wrong layout. Unlike a failed load, this
    // is not logged.
    if (m_xPartyColors.GetWidth() != kiPartyColumns || m_xPartyColors.GetHeight() != kiPartyRows ||
        m_xPartyColors.GetBytesPerPixel() != 4) {
        m_xPartyColors.Free();
    }
}

const uint32_t* CMaterialRenderer::GetPartyColors() const
{
    return reinterpret_cast<const uint32_t*>(m_xPartyColors.GetPixels());
}

void CMaterialRenderer::SetMaterial(const CRenderStateList& p_krList, bool p_bUnbindShaders)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    p_krList.Apply(pxDevice->GetStateCache());
    // During a shadow pass the bound shaders belong to that pass, so a request to unbind them is
    // ignored.
    if (p_bUnbindShaders && !m_bInShadowPass) {
        pxDevice->ClearPixelShader();
        pxDevice->ClearVertexShader();
    }
}

// Clears textures and returns to the default state list but leaves the shaders bound;
// ApplyDefaultMaterial unbinds them itself.
void CMaterialRenderer::ResetStates()
{
    if (m_xTextures.Get() != nullptr) {
        m_xTextures->ClearTextures();
    }
    m_xCurrent = m_xDefault;
    SetMaterial(m_xDefault, false);
}

void CMaterialRenderer::ApplyDefaultMaterial()
{
    // Runs before ResetStates so that constant 18, the alpha threshold and the fog are refreshed,
    // while the default list is applied last and wins wherever both set the same state.
    BuildMaterialStates(MF_Unlit);
    ResetStates();
    CDXGDevice* pxDevice = Device();
    if (pxDevice != nullptr && !m_bInShadowPass) {
        pxDevice->ClearPixelShader();
        pxDevice->ClearVertexShader();
    }
}

void CMaterialRenderer::SetMaterialByID(int32_t p_iID, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi)
{
    if (p_iID == -1) {
        ApplyDefaultMaterial();
        return;
    }
    const CMaterial* pkMat = m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialRecord(p_iID) : nullptr;
    if (pkMat == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Material id 0x%08X has no record; drawn as the default material",
                      static_cast<uint32_t>(p_iID));
        ApplyDefaultMaterial();
        return;
    }
    // The top byte of the id doubles as flag bits: id 0x12000005 adds 0x12000000 to the low word.
    // Everything is ORed, so a caller can add flags but cannot remove one that the record sets.
    const uint32_t iLo = p_iFlagsLo | (static_cast<uint32_t>(p_iID) & 0xFF000000u) | pkMat->m_iFlagsLo;
    const uint32_t iHi = p_iFlagsHi | pkMat->m_iFlagsHi;
    SetStateKey(pkMat->m_aiTextures[0], pkMat->m_aiTextures[1], pkMat->m_aiTextures[2],
                (static_cast<uint64_t>(iHi) << 32) | iLo);
}

// Merges the id's top byte and the record's flags as SetMaterialByID does, without caller flags.
// Zero means no record, but a record with no flags and a zero top byte gives zero as well.
uint64_t CMaterialRenderer::GetMaterialKey(int32_t p_iID) const
{
    const CMaterial* pkMat = m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialRecord(p_iID) : nullptr;
    if (pkMat == nullptr) {
        return 0;
    }
    return (static_cast<uint64_t>(pkMat->m_iFlagsHi) << 32) |
           ((static_cast<uint32_t>(p_iID) & 0xFF000000u) | pkMat->m_iFlagsLo);
}

YStr CMaterialRenderer::GetTextureNames(int32_t p_iID) const
{
    const CMaterial* pkMat = m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialRecord(p_iID) : nullptr;
    YStr sNames;
    if (pkMat == nullptr || m_xTextures.Get() == nullptr) {
        return sNames;
    }
    // Each name is followed by a separator, so a non-empty result ends in ", ". Slots holding -1
    // are skipped.
    for (int32_t iTexture : pkMat->m_aiTextures) {
        if (iTexture != -1) {
            sNames += m_xTextures->GetTextureName(iTexture);
            sNames += ", ";
        }
    }
    return sNames;
}

void CMaterialRenderer::SetStateKey(int32_t p_iTexture1, int32_t p_iTexture2, int32_t p_iTexture3, uint64_t p_iFlags)
{
    BuildMaterialStates(p_iFlags);
    CDXGDevice* pxDevice = Device();
    CTextureMgr* pxTextures = m_xTextures.Get();
    if (pxDevice == nullptr || pxTextures == nullptr) {
        return;
    }
    const uint32_t iLo = static_cast<uint32_t>(p_iFlags);
    const uint32_t iHi = static_cast<uint32_t>(p_iFlags >> 32);
    // A negative first index leaves stage 0 with the texture it already has.
    if (p_iTexture1 >= 0) {
        pxTextures->SetTextureByIndex(p_iTexture1, 0);
    }
    // These three switches must be set before SetupShaders, which copies them into the pass
    // description that decides the shaders.
    m_bNormalMapActive = (iLo & MF_NormalMap) != 0 && m_bNormalMappingAllowed;
    m_bDepthEqual = (iLo & MF_DepthEqual) != 0;
    m_bSimpleReceiver = (iLo & MF_SimpleReceiver) != 0;
    int32_t iEnvStage = SetupShaders(MatFamilyOf(iLo, iHi), p_iFlags);
    CRenderStateCache& rxCache = pxDevice->GetStateCache();
    // River materials keep their normal map on stage 2 and move the environment map to stage 4,
    // whatever stage SetupShaders returned.
    if ((iHi & MFH_River) != 0) {
        rxCache.SetSamplerState(2, SAMP_MINFILTER, TEXF_POINT);
        rxCache.SetSamplerState(2, SAMP_MIPFILTER, TEXF_POINT);
        rxCache.SetSamplerState(2, SAMP_MAGFILTER, TEXF_LINEAR);
        pxTextures->SetTextureByIndex(m_iRiverNormalMap, 2);
        iEnvStage = 4;
    }
    // With an environment map the third texture is bound and the second is not used; otherwise the
    // second goes to stage 1. When the environment map is not on stage 1, the default texture
    // coordinate list is applied over the composed states.
    if ((iLo & MF_EnvMap) != 0) {
        const uint32_t iStage = static_cast<uint32_t>(iEnvStage);
        rxCache.SetSamplerState(iStage, SAMP_MINFILTER, TEXF_LINEAR);
        rxCache.SetSamplerState(iStage, SAMP_MIPFILTER, TEXF_POINT);
        rxCache.SetSamplerState(iStage, SAMP_MAGFILTER, TEXF_LINEAR);
        pxTextures->SetTextureByIndex(p_iTexture3, iStage);
        if (iEnvStage != 1) {
            Presets().m_xTexCoordDefault.Apply(rxCache);
        }
    } else {
        pxTextures->SetTextureByIndex(p_iTexture2, 1);
    }
}

void CMaterialRenderer::BuildMaterialStates(uint64_t p_iFlags)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    const uint32_t iLo = static_cast<uint32_t>(p_iFlags);
    const uint32_t iHi = static_cast<uint32_t>(p_iFlags >> 32);
    const float afOne[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // White is the neutral value. It is sent for every material so that a party colour from an
    // earlier draw does not linger; a party material overwrites it further down.
    SetVertexConstant(18, afOne);
    CMatComposeInput xIn;
    xIn.m_iLo = iLo;
    xIn.m_iHi = iHi;
    xIn.m_bShadowMapPass = m_bShadowMapPass;
    xIn.m_bLightingAvailable = LightsStarted() && m_xLights->m_bLightingOn;
    xIn.m_bWireframe = m_bWireframe;
    xIn.m_pkPartyTable = GetPartyColors();
    CMatComposeResult xOut;
    MatComposeStates(*this, Presets(), xIn, m_xStencilMarks, xOut);
    m_fAlphaThreshold = xOut.m_fAlphaThreshold;
    // A base-only result needs just the alpha threshold in pixel constant 9; the environment
    // transform and party colour are skipped.
    if (xOut.m_bBaseOnly) {
        const float afThreshold[4] = {m_fAlphaThreshold, 0.0f, 0.0f, 0.0f};
        SetPixelConstant(9, afThreshold);
    } else {
        if ((iLo & MF_EnvMap) != 0) {
            D3DMATRIX xView;
            pxDevice->GetTransform(kiMatRndViewSlot, xView);
            // Transposing the upper 3x3 of the view matrix inverts its rotation, so reflection
            // vectors in camera space turn back to world orientation. The translation is left out
            // because directions have no position.
            D3DMATRIX xEnv = {};
            for (int32_t i = 0; i < 3; ++i) {
                for (int32_t j = 0; j < 3; ++j) {
                    xEnv.m[i][j] = xView.m[j][i];
                }
            }
            xEnv._44 = 1.0f;
            pxDevice->SetTransform(kiMatRndTextureTransform1, xEnv);
        }
        if (xOut.m_bParty) {
            float afParty[4];
            MatColorToFloats(xOut.m_iPartyColor, afParty);
            afParty[3] = 1.0f;
            SetVertexConstant(18, afParty);
        }
    }
    xOut.m_xList.Apply(pxDevice->GetStateCache());
    if (!LightsStarted()) {
        return;
    }
    CLightRenderer& rxLights = *m_xLights.Get();
    rxLights.ApplyFog();
    // With additive blending, fog must fade a surface towards black, which adds nothing, instead
    // of towards the fog colour. Clearing m_bApplied records that the device no longer holds the
    // light renderer's own fog colour.
    if (rxLights.m_xFog.m_bEnabled && (iLo & MF_ColorAdd) != 0) {
        pxDevice->GetStateCache().SetRenderState(RS_FOGCOLOR, 0);
        rxLights.m_xFog.m_bApplied = false;
    }
}

// The count is in registers of four floats, so p_pkValues must hold 4 * p_iCount values. Without a
// device the call does nothing.
void CMaterialRenderer::SetVertexConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount)
{
    if (CDXGDevice* pxDevice = Device()) {
        pxDevice->SetVertexShaderConstantF(p_iRegister, p_pkValues, p_iCount);
    }
}

void CMaterialRenderer::SetPixelConstant(uint32_t p_iRegister, const float* p_pkValues, uint32_t p_iCount)
{
    if (CDXGDevice* pxDevice = Device()) {
        pxDevice->SetPixelShaderConstantF(p_iRegister, p_pkValues, p_iCount);
    }
}

}  // namespace Vesk
