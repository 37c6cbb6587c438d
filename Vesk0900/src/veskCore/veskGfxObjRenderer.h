#pragma once
// The module face of the object renderer (its own subsystem): what the
// display-state manager asks of it. The object renderer derives from it;
// until then a program may register a stand-in.
#include "veskCore/veskModule.h"

#include <cstdint>

namespace Vesk {

class CGFXObjRenderer : public CModule
{
    VESK_MODULE_ID("Vesk::CGfxObjRenderer", "GFXORND")

public:
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "GfxObjRenderer"; }

    // The bone matrices (three float4 rows each) of a skeleton saved this
    // frame; count 0 and null for an index it does not know.
    virtual void GetBoneMatrices(int32_t p_iSkeleton, int32_t& po_riCount, const float*& po_rpkMatrices) = 0;
    virtual const char* GetCurrentLabel() const = 0;
    virtual void SetCurrentLabel(const char* p_pkLabel) = 0;

    // "Shader"/"DynamicMeshShader", published by the display-state manager
    // at every frame start: skinned meshes go to its hardware skinning.
    void SetDynamicMeshShader(bool p_bOn) { m_bDynamicMeshShader = p_bOn; }
    bool IsDynamicMeshShader() const { return m_bDynamicMeshShader; }

private:
    bool m_bDynamicMeshShader = true;
};

}  // namespace Vesk
