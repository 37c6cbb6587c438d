/*
 * Holds one process-wide set of render switches and exposes them as named tweak variables.
 * RenderSwitches hands out a single static struct with its defaults already set, so renderers can
 * read it before or without registration. RegisterRenderSwitches binds each tweak variable to the
 * address of a field in that struct, so both sides share the same memory and no copying step is
 * needed.
 */
#include "veskCore/veskRenderSwitches.h"

#include "yem/yTweakHub.h"

#include <memory>
#include <vector>

namespace Vesk {

CRenderSwitches& RenderSwitches()
{
    static CRenderSwitches s_xSwitches;
    return s_xSwitches;
}

void RegisterRenderSwitches()
{
    // Owns the tweak variables until the process ends. A non-empty vector doubles as the mark that
    // registration has been done. Being static, it is also reachable from the lambdas below
    // without a capture.
    static std::vector<std::unique_ptr<YTweakVar>> s_vpxVars;
    if (!s_vpxVars.empty()) {
        return;
    }
    CRenderSwitches& rxS = RenderSwitches();
    auto Bool = [](const char* p_pkGroup, const char* p_pkName, bool* p_pbVar) {
        s_vpxVars.push_back(std::make_unique<YTweakBool>(p_pkGroup, p_pkName, p_pbVar));
    };
    auto Int = [](const char* p_pkGroup, const char* p_pkName, int32_t* p_piVar, int32_t p_iMin, int32_t p_iMax) {
        s_vpxVars.push_back(std::make_unique<YTweakInt>(p_pkGroup, p_pkName, p_piVar, p_iMin, p_iMax, 1));
    };
    Bool("RenderTests", "RenderJobStream ForceFlush", &rxS.m_bJobStreamForceFlush);
    Bool("RenderTests", "ms_bForceFlush", &rxS.m_bForceFlush);
    Int("RenderTests", "Render: Mesh", &rxS.m_iRenderMesh, 0, 2);
    Bool("RenderTests", "Render: Mesh_Alpha", &rxS.m_bRenderMeshAlpha);
    Bool("RenderTests", "Render: MeshAnim", &rxS.m_bRenderMeshAnim);
    Bool("RenderTests", "Render: MeshAnim_Alpha", &rxS.m_bRenderMeshAnimAlpha);
    Int("RenderTests", "Render: MeshSkinned", &rxS.m_iRenderMeshSkinned, 0, 2);
    Bool("RenderTests", "Render: Cloth", &rxS.m_bRenderCloth);
    Bool("RenderTests", "Render: ClothSkinned", &rxS.m_bRenderClothSkinned);
    Bool("RenderTests", "BillCloudShader", &rxS.m_bBillCloudShader);
    Bool("RenderTests", "bSortStreamDataMesh", &rxS.m_bSortStreamDataMesh);
    Bool("RenderTests", "bSortStreamDataMeshSkinned", &rxS.m_bSortStreamDataMeshSkinned);
    Bool("RenderTests", "bSingleMaterial", &rxS.m_bSingleMaterial);
    Bool("RenderTests", "bSingleMaterialParticle", &rxS.m_bSingleMaterialParticle);
    Bool("RenderTests", "RenderParticles", &rxS.m_bRenderParticles);
    Bool("RenderTests", "RenderSpeedLines", &rxS.m_bRenderSpeedLines);
    Bool("Shader", "bDumpStreamedMeshes", &rxS.m_bDumpStreamedMeshes);
    Bool("Shader", "bRenderDynamicMesh", &rxS.m_bRenderDynamicMesh);
    Bool("Shader", "bRenderStaticMesh", &rxS.m_bRenderStaticMesh);
    // The order must match m_abRenderKinds, because the index is the only link between name and
    // flag: entry 3, bRenderSHIP, drives m_abRenderKinds[3].
    static const char* const s_apkKinds[10] = {"bRenderANML", "bRenderBLDG", "bRenderCHTR", "bRenderSHIP",
                                               "bRenderTREE", "bRenderVHCL", "bRenderFOOD", "bRenderSTON",
                                               "bRenderVGTN", "bRenderWOOD"};
    for (int32_t i = 0; i < 10; ++i) {
        Bool("RenderTests", s_apkKinds[i], &rxS.m_abRenderKinds[i]);
    }
    Bool("RenderTests", "bRenderForest", &rxS.m_bRenderForest);
    Bool("RenderTests", "bWireframe", &rxS.m_bWireframe);
    Bool("RenderTests", "SkipStreamedMeshes", &rxS.m_bSkipStreamedMeshes);
    // The lower bound must stay at -1, the field's default, so that the default remains a value
    // inside the tweak's range.
    Int("LOD", "ForceUnitLod", &rxS.m_iForceUnitLod, -1, 4);
}

}  // namespace Vesk
