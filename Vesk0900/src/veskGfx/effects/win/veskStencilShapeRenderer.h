#pragma once
// CStencilShapeRenderer: tints the parts of the visible scene that lie
// inside queued boxes and upright elliptic cylinders. Each shape's volume is
// counted into the stencil buffer (front faces up, back faces down), then a
// screen quad in the shape's colour covers the pixels left non-zero. Owners
// queue their shapes again for every pass.
#include "veskCore/veskModule.h"
#include "veskGfx/effects/veskStencilShapes.h"

#include "yem/yRefPtr.h"

#include <cstdint>

namespace Vesk {

class CDirectGraphics;
class CDXGDevice;
class CDXGVStream;
class CMaterialRenderer;

class CStencilShapeRenderer : public CModule
{
    VESK_MODULE_ID("Vesk::CStencilShapeRenderer", "STENCRND")

public:
    static constexpr const char* kpkChannel = CStencilShapeQueue::kpkChannel;
    static constexpr uint32_t kiVolumeVertices = 512;
    static constexpr uint32_t kiVolumeIndices = 768;

    CStencilShapeRenderer();
    ~CStencilShapeRenderer() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "StencilShapeRenderer"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;

    // Kind 1 box, 2 elliptic cylinder; box = minimum corner, then sizes.
    // False for a box that is not finite.
    bool AddShape(uint32_t p_iColor, int32_t p_iKind, const float (&p_krafBox)[6]);
    // Clears the device's stencil buffer to 0.
    void ClearStencil();

    const CStencilShapeQueue& GetQueue() const { return m_xQueue; }
    int32_t GetVisibleShapes() const { return m_iVisible; }
    CDXGVStream* GetVolumeStream() const { return m_xVolumes.Get(); }
    CDXGVStream* GetScreenStream() const { return m_xScreen.Get(); }

private:
    class CVolumeSink;

    CDXGDevice* Device() const;
    void CreateStreams(const char* p_pkCaller, bool p_bReset);
    void ReleaseStreams();
    int32_t MarkVisible();
    void DrawShape(const SStencilShape& p_krShape, const StencilProjector& p_krProject);
    // The two counting draws, after which the stream is empty.
    void DrawVolumes();
    void DrawColorQuad(uint32_t p_iColor);

    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CMaterialRenderer> m_xMaterials;
    CStencilShapeQueue m_xQueue;
    int32_t m_iVisible = 0;
    SStencilNearPlane m_xNear;
    YRefPtr<CDXGVStream> m_xVolumes;
    YRefPtr<CDXGVStream> m_xScreen;
};

}  // namespace Vesk
