#pragma once
// The render test switches of the tweak hub that the render manager
// registers; most are read by other renderers.
#include <cstdint>

namespace Vesk {

struct CRenderSwitches
{
    bool m_bJobStreamForceFlush = false;
    bool m_bForceFlush = false;
    int32_t m_iRenderMesh = 2;
    bool m_bRenderMeshAlpha = true;
    bool m_bRenderMeshAnim = true;
    bool m_bRenderMeshAnimAlpha = true;
    int32_t m_iRenderMeshSkinned = 2;
    bool m_bRenderCloth = true;
    bool m_bRenderClothSkinned = true;
    bool m_bBillCloudShader = true;
    bool m_bSortStreamDataMesh = true;
    bool m_bSortStreamDataMeshSkinned = true;
    bool m_bSingleMaterial = false;
    bool m_bSingleMaterialParticle = false;
    bool m_bRenderParticles = true;
    bool m_bRenderSpeedLines = true;
    bool m_bDumpStreamedMeshes = false;
    bool m_bRenderDynamicMesh = true;
    bool m_bRenderStaticMesh = true;
    // bRenderANML, BLDG, CHTR, SHIP, TREE, VHCL, FOOD, STON, VGTN, WOOD.
    bool m_abRenderKinds[10] = {true, true, true, true, true, true, true, true, true, true};
    bool m_bRenderForest = true;
    bool m_bWireframe = false;
    bool m_bSkipStreamedMeshes = false;
    int32_t m_iForceUnitLod = -1;
};

// The process's switches; usable before they are registered.
CRenderSwitches& RenderSwitches();
// Puts them into the tweak hub; only the first call registers.
void RegisterRenderSwitches();

}  // namespace Vesk
