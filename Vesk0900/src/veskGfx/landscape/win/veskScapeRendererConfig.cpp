// The terrain renderer's settings and its water material.
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"

namespace Vesk {

namespace {

// Number of caustics frames; the file index runs from 0 to 31, so the names go from
// Scape/caust00.dds to Scape/caust31.dds.
constexpr int32_t kiScapeCausticFrames = 32;

// With a null node the default comes back directly, so callers needn't check whether a config
// section was found. Booleans are kept as integers, and anything other than 0 counts as true: a
// stored 2 reads as true and is written back as 1.
bool ScapeCfgB(CPropDB::CNode* p_pxNode, const char* p_pkKey, bool p_bDefault)
{
    return p_pxNode != nullptr ? p_pxNode->GetValueI(p_pkKey, p_bDefault ? 1 : 0) != 0 : p_bDefault;
}

int32_t ScapeCfgI(CPropDB::CNode* p_pxNode, const char* p_pkKey, int32_t p_iDefault)
{
    return p_pxNode != nullptr ? p_pxNode->GetValueI(p_pkKey, p_iDefault) : p_iDefault;
}

float ScapeCfgF(CPropDB::CNode* p_pxNode, const char* p_pkKey, float p_fDefault)
{
    return p_pxNode != nullptr ? static_cast<float>(p_pxNode->GetValueR(p_pkKey, p_fDefault)) : p_fDefault;
}

}  // namespace

// Fills the settings from two config nodes, the module's own and the one named by kpkSeaSection.
// Each setting is overwritten on every call; a missing node gives the defaults listed here, not
// the values held before.
void CScapeRenderer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CModule::ReadConfig(p_pxNode);
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    SScapeSettings& rxS = m_xSettings;
    rxS.m_bStaticVBs = ScapeCfgB(pxNode, "StaticVBs", true);
    rxS.m_bCloudShadows = ScapeCfgB(pxNode, "CloudShadows", false);
    rxS.m_bLavaGlow = ScapeCfgB(pxNode, "LavaGlow", false);
    rxS.m_fMipMapLODBias = ScapeCfgF(pxNode, "ScapeMipMapLODBias", 0.0f);
    rxS.m_bNoScapeCulling = ScapeCfgB(pxNode, "NoScapeCulling", false);
    CPropDB::CNode* pxSea = CModuleMgr::GetModuleConfigNode(kpkSeaSection);
    rxS.m_bDraw = ScapeCfgB(pxSea, "Draw", true);
    rxS.m_bUseWaterTexture = ScapeCfgB(pxSea, "UseWaterTexture", true);
    rxS.m_bUseWaterVolumeTexture = ScapeCfgB(pxSea, "UseWaterVolumeTexture", true);
    rxS.m_sWaterEnvMapName =
        pxSea != nullptr ? pxSea->GetValueS("WaterEnvMapName", YStr("sky/testdome.dds")) : YStr("sky/testdome.dds");
    rxS.m_iMinAlpha = ScapeCfgI(pxSea, "MinAlpha", 127);
    rxS.m_iMaxAlpha = ScapeCfgI(pxSea, "MaxAlpha", 255);
    rxS.m_fDistFactor = ScapeCfgF(pxSea, "DistFactor", 2.5f);
    rxS.m_fDistOffset = ScapeCfgF(pxSea, "DistOffset", 0.0f);
    rxS.m_bWaveParticles = ScapeCfgB(pxSea, "WaveParticles", false);
    rxS.m_fWaveClipDist = ScapeCfgF(pxSea, "WaveClipDist", 6.0f);
    rxS.m_fWaveOffset = ScapeCfgF(pxSea, "WaveOffset", 0.2f);
    // The sea floor colour has no config key, so each read puts it back to the default and drops
    // the colour held until then.
    m_iSeaFloorColor = kiSeaFloorDefault;
    // Must come after the reads above, as it picks the material from m_bUseWaterTexture and
    // m_sWaterEnvMapName.
    SetupWaterMaterial();
}

// If the base class fails, false is returned before any key here is written. A null node merely
// skips its group of keys, and the result is still true.
bool CScapeRenderer::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    const SScapeSettings& krS = m_xSettings;
    if (pxNode != nullptr) {
        pxNode->SetValueI("StaticVBs", krS.m_bStaticVBs ? 1 : 0);
        pxNode->SetValueI("CloudShadows", krS.m_bCloudShadows ? 1 : 0);
        pxNode->SetValueI("LavaGlow", krS.m_bLavaGlow ? 1 : 0);
        pxNode->SetValueR("ScapeMipMapLODBias", krS.m_fMipMapLODBias);
        pxNode->SetValueI("NoScapeCulling", krS.m_bNoScapeCulling ? 1 : 0);
    }
    CPropDB::CNode* pxSea = CModuleMgr::GetModuleConfigNode(kpkSeaSection);
    if (pxSea != nullptr) {
        pxSea->SetValueI("Draw", krS.m_bDraw ? 1 : 0);
        pxSea->SetValueI("UseWaterTexture", krS.m_bUseWaterTexture ? 1 : 0);
        pxSea->SetValueI("UseWaterVolumeTexture", krS.m_bUseWaterVolumeTexture ? 1 : 0);
        // The name "None" is not stored, so this call leaves the node's WaterEnvMapName entry as
        // it was.
        if (krS.m_sWaterEnvMapName != YStr("None")) {
            pxSea->SetValueS("WaterEnvMapName", krS.m_sWaterEnvMapName);
        }
        pxSea->SetValueI("MinAlpha", krS.m_iMinAlpha);
        pxSea->SetValueI("MaxAlpha", krS.m_iMaxAlpha);
        pxSea->SetValueR("DistFactor", krS.m_fDistFactor);
        pxSea->SetValueR("DistOffset", krS.m_fDistOffset);
        pxSea->SetValueI("WaveParticles", krS.m_bWaveParticles ? 1 : 0);
        pxSea->SetValueR("WaveClipDist", krS.m_fWaveClipDist);
        pxSea->SetValueR("WaveOffset", krS.m_fWaveOffset);
    }
    return true;
}

void CScapeRenderer::SetupWaterMaterial()
{
    // -1 stands for no water material, either because the water texture is switched off or because
    // none could be made. It is registered under "*water" as well, so lookups by that name and
    // m_iWaterMaterial are given the same id.
    m_iWaterMaterial = m_xSettings.m_bUseWaterTexture ? MakeWaterMaterial() : -1;
    if (m_xMaterials.Get() != nullptr) {
        m_xMaterials->RegisterNamedMaterial(YStr("*water"), m_iWaterMaterial);
    }
}

// The caustics animation with the environment map; the environment map
// alone when the animation gives no material.
int32_t CScapeRenderer::MakeWaterMaterial()
{
    if (m_xMaterials.Get() == nullptr) {
        return -1;
    }
    const YStr& krEnv = m_xSettings.m_sWaterEnvMapName;
    int32_t iID = -1;
    if (m_xTextures.IsStarted()) {
        CTextureMgr& rxTextures = *m_xTextures.Get();
        const int32_t iAnim = rxTextures.DefineAnimatedTexture("Animated_Seascape");
        // Frames are loaded only while the animation has none, so calling this again after another
        // config read does not append the same 32 a second time.
        if (rxTextures.GetAnimatedFrames(iAnim) <= 0) {
            for (int32_t i = 0; i < kiScapeCausticFrames; ++i) {
                YStr sFrame;
                sFrame.Format("Scape/caust%02d.dds", i);
                rxTextures.LoadTextureAs(iAnim, sFrame.c_str(), 3);
            }
        }
        if (rxTextures.GetAnimatedFrames(iAnim) > 0) {
            const int32_t iEnv = rxTextures.LoadTexture(krEnv.c_str(), 0, false, 0, 1);
            iID = m_xMaterials->FindOrAddMaterial(iAnim, iEnv, 0x80202u, 0u);
        }
    }
    // Still negative if the texture manager is not started, the animation has no frames, or the
    // material manager returned a negative id; all three cases end in the environment map alone.
    if (iID < 0) {
        iID = m_xMaterials->FindOrCreateMaterial(krEnv, YStr(), YStr(), 0x202u, 0u, true, 0);
    }
    return iID;
}

}  // namespace Vesk
