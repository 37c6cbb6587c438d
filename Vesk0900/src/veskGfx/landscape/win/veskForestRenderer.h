#pragma once
// CForestRenderer: the engine module that draws the forest data's trees and
// bushes. The object manager's frame collects the forest cells in view, then
// has the trees drawn into the shadow map and into the scene: near trees as
// models through the object renderer's forest face, far ones as cross-hatch
// billboards from one atlas, batched into one stream.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskRenderStateList.h"
#include "veskGfx/landscape/veskForestDraw.h"

#include "yem/yRefPtr.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CCulling;
class CDirectGraphics;
class CForestMgr;
class CForestCell;
class CGFXObjRendererBase;
class CMaterialMgr;
class CMaterialRenderer;
class CScapeRenderer;
class CShadowModule;
class CTerrain;
class CTextureMgr;
class IScapeShadowMaps;

// A forest cell in view this frame.
struct SForestVisibleCell
{
    int32_t m_iX;
    int32_t m_iY;
    const CForestCell* m_pkCell;
};

class CForestRenderer : public CModule
{
    VESK_MODULE_ID("Vesk::CForestRenderer", "FOREST")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.Forest";
    static constexpr const char* kpkAtlas = "vegetation/Nor_TreeFake_a.tga";
    static constexpr uint32_t kiStreamVertices = 8192;
    static constexpr uint32_t kiStreamIndices = 12288;

    CForestRenderer();
    ~CForestRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ForestRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    // The object manager's frame: before drawing, in the shadow map, in the
    // scene (models, then the batch of billboards).
    void CollectVisibleCells();
    void TestCell(int32_t p_iX, int32_t p_iY, bool p_bShadowMode);
    void RenderShadowTrees();
    void RenderTrees();
    // The trees of the blocks the terrain renderer shows, and "TreeLOD2";
    // false without forest data or terrain.
    bool GetShownTrees(std::vector<SForestShownTree>& po_rvxTrees, float& po_rfTreeLod2) const;

    // Set by the forest decoration.
    void SetShow(bool p_bShow) { m_bShow = p_bShow; }
    bool GetShow() const { return m_bShow; }
    // Settings, kind tables and graphic records.
    CForestDraw& Trees() { return m_xDraw; }
    const SForestSettings& GetSettings() const { return m_xDraw.m_xSettings; }
    // The object manager overwrites the five distances every frame.
    void SetLODDistances(const float (&p_krafDistances)[5]);
    const std::vector<SForestVisibleCell>& GetVisibleCells() const { return m_vxCells; }
    float GetFarDistance() const { return m_fFarDistance; }
    CDXGVStream* GetStream() const { return m_xStream.Get(); }
    int32_t GetAtlas() const { return m_iAtlas; }
    int32_t GetShadowSlot() const { return m_iShadowSlot; }
    const CRenderStateList& GetStates() const { return m_xStates; }

private:
    bool SwitchesOn() const;
    bool ShadowMode();
    IScapeShadowMaps* ShadowMaps();
    IForestModels* Models();
    CForestDraw::SFrame Frame(bool p_bShadowPass);
    void BindModules(int32_t p_iRow);
    void CreateStream(const char* p_pkSuffix, const char* p_pkOwner);
    void ReleaseStream();
    void BuildStates();
    void DrawBatch();

    CForestDraw m_xDraw;
    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CTerrain> m_xTerrain;
    CModuleRef<CTextureMgr> m_xTextures;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CMaterialRenderer> m_xMatRenderer;
    CModuleRef<CGFXObjRendererBase> m_xObjRenderer;
    CModuleRef<CForestMgr> m_xForest;
    CModuleRef<CCulling> m_xCulling;
    CModuleRef<CShadowModule> m_xShadow;
    CModuleRef<CScapeRenderer> m_xScape;
    bool m_bShow = true;
    bool m_bModelsLogged = false;
    bool m_bShadowFaceLogged = false;
    int32_t m_iAtlas = -1;
    YRefPtr<CDXGVStream> m_xStream;
    CVStreamWriter m_xWriter;
    CRenderStateList m_xStates;
    float m_fFarDistance = CRenderContext::kfDefaultViewDepth;
    bool m_bHasCamera = false;
    std::vector<SForestVisibleCell> m_vxCells;
    int32_t m_iShadowSlot = -2;
};

}  // namespace Vesk
