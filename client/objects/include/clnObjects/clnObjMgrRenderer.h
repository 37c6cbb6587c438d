#pragma once
// The object manager's embedded object renderer: the engine's object
// renderer module with a pointer back to the manager, seen by the manager's
// render parts through IObjRenderer. A draw call's fields become the
// module's per-object state and its RenderComponent arguments. Its material
// binding also serves the graphic-set manager's pre-cache.
#include "clnObjects/clnGfxMgr.h"
#include "clnObjects/clnObjRenderIf.h"
#include "veskGfx/veskGFXObjRenderer.h"

#include <vector>

class CObjMgr;

namespace Vesk {
class CScratchBufferPool;
}  // namespace Vesk

namespace cln {

class CObjMgrRenderer : public Vesk::CGFXObjRenderer, public IObjRenderer, public IGfxMaterials
{
public:
    explicit CObjMgrRenderer(CObjMgr& p_rxMgr) : m_rxMgr(p_rxMgr) {}

    using Vesk::CGFXObjRenderer::RenderComponent;
    using Vesk::CGFXObjRenderer::RenderObject;

    void SetRenderMode(int32_t p_iMode) override { Vesk::CGFXObjRenderer::SetRenderMode(p_iMode); }
    void RenderComponent(const TObjDrawCall& p_krCall) override;
    void RenderObject(int32_t p_iGfxID, const Mat4& p_krMatrix) override;
    bool GetLinkPose(const CObj& p_krObj, int32_t p_iLinkIndex, Mat4& po_rxPose) override;
    void BeginBatch() override { BeginDeferredStreams(); }
    void FlushBatch() override { FlushDeferredStreams(); }
    // The manager's pick records are the hit-test list.
    bool IsInHitTestList(const CObj& p_krObj) override;
    // The cursor ray against the description's triangles in the object's
    // pose; a precise test (walls, buildings) ignores what lies below the
    // object's origin.
    bool HitTestMesh(const CObj& p_krObj, bool p_bPrecise) override;
    void SetHitResult(const CObj& p_krObj, bool p_bHit) override;
    // Nothing fills the list yet.
    const std::vector<TObjHeatSource>& GetHeatSources() const override { return m_vxHeatSources; }

    CObjMgr& GetObjMgr() { return m_rxMgr; }
    // The water reflection's pool, handed to every drawn object's engine
    // instance; null: none.
    void SetScratchPool(Vesk::CScratchBufferPool* p_pxPool) { m_pxScratchPool = p_pxPool; }

    // Slot i of the list as the pass resolves it; -1 without the render
    // core's material manager.
    int32_t TouchMaterial(const Vesk::SMaterialList& p_krList, int32_t p_iIndex) override;

private:
    // The per-object state of the call's record onto the module's members.
    void ApplyState(const TObjRenderState& p_krState);

    CObjMgr& m_rxMgr;
    std::vector<TObjHeatSource> m_vxHeatSources;
    Vesk::CScratchBufferPool* m_pxScratchPool = nullptr;
};

}  // namespace cln
