#pragma once
// The engine's side of the shadow and sky modules: what the material
// renderer and the sky renderer call on them. The world-effects subsystem
// derives its modules from these and fills them in (the shadow renderer is
// veskGfx/effects/veskShadowRenderer.h, the sky manager
// veskGfx/effects/veskSkyMgr.h); on their own they do nothing harmful.
#include "veskCore/veskModule.h"

#include "yem/DynArray.h"

namespace Vesk {

class CShadowModule : public CModule
{
    VESK_MODULE_ID("Vesk::CShadowRenderer", "SHADOW")

public:
    static constexpr int32_t kiMaxShadowType = 4;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ShadowRenderer"; }

    // 0..4; values outside are clamped.
    void SetShadowType(int32_t p_iType);
    virtual int32_t GetShadowType() const { return m_iShadowType; }
    // Types 2 and 3 draw mesh casters with pixel shader 22 instead of 4.
    bool UsesAlphaCasterShader() const { return m_iShadowType == 2 || m_iShadowType == 3; }

    // Depth-pass states and constants of the next mesh.
    virtual void SetupMeshShadowPass(float p_fAlphaThreshold);
    // The map and the receive constants for the next material.
    virtual void BindShadowMap(bool p_bLit);
    virtual void BindShadowMapTexture();
    // The current shadow map's light view-projection (identity until one
    // exists).
    virtual const float* GetShadowMatrix() const;
    // The sky's ambient colour of the frame.
    virtual void SetLightAmbient(uint32_t p_iColor);

protected:
    int32_t m_iShadowType = 0;
    float m_afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// What the material renderer reads of the sky manager, which derives from
// this and carries its id.
class CSkyMgrBase : public CModule
{
    VESK_MODULE_ID("Vesk::CSkyMgr", "SKYMGR")

public:
    static constexpr uint32_t kiDefaultSkyColor = 0xFF607090u;

    // The water reflection colours: row 11 with the flag, 10 without.
    virtual uint32_t GetReflectionColor(bool p_bTop) const = 0;
};

}  // namespace Vesk
