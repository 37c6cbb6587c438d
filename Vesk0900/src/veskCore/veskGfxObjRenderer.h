#pragma once
// The object renderer as the render core sees it: its module id and the
// skeleton buffer that the display-state manager reads for device
// skinning. The object renderer module (graphics library) derives from it.
#include "veskCore/veskModule.h"
#include "veskCore/veskSkeletonBuffer.h"

#include <cstdint>

namespace Vesk {

class CGFXObjRendererBase : public CModule
{
    VESK_MODULE_ID("Vesk::CGFXObjRenderer", "GFXORND")

public:
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "GFXObjRenderer"; }
    // Last frame's skeleton slots become free.
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;

    // A slot valid until the next frame start, or -1 (logged) when the
    // buffer is exhausted.
    int32_t SaveSkeleton(const float* p_pkMatrices, int32_t p_iCount, bool p_bReplicate)
    {
        return m_xSkeletons.Save(p_pkMatrices, p_iCount, p_bReplicate);
    }
    // Three float4 rows per bone; count 0 and null for a slot not saved.
    virtual void GetSkeleton(int32_t p_iSlot, int32_t& po_riCount, const float*& po_rpkPalette)
    {
        m_xSkeletons.Get(p_iSlot, po_riCount, po_rpkPalette);
    }

    // "Shader"/"DynamicMeshShader", published by the display-state manager
    // at every frame start: skinned meshes go to its hardware skinning.
    void SetDynamicMeshShader(bool p_bOn) { m_bDynamicMeshShader = p_bOn; }
    bool IsDynamicMeshShader() const { return m_bDynamicMeshShader; }

protected:
    CSkeletonBuffer m_xSkeletons;

private:
    bool m_bDynamicMeshShader = true;
};

}  // namespace Vesk
