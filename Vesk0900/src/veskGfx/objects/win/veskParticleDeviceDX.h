/*
 * Declares one object that serves two callers: the particle manager asks it for a camera view, the
 * particle renderer for materials, lighting values, sorted lists and sections. Both work through
 * the same graphics reference, so BindView and Bind each refresh it for the other.
 */
#pragma once
// The particle manager's camera and the particle renderer's face of the
// render core over the real modules: device, render manager, material
// renderer and manager, and the light renderer when there is one.
#include "veskCore/veskModule.h"
#include "veskGfx/veskParticleMgr.h"
#include "veskGfx/veskParticleRenderer.h"

#include <memory>

namespace Vesk {

class CDirectGraphics;
class CLightRenderer;
class CMaterialMgr;
class CMaterialRenderer;
class CRenderMgr;
class CRenderSection;

class CParticleDeviceDX : public IParticleRenderDevice, public IParticleView
{
public:
    CParticleDeviceDX();
    // Defined in the source file, where CRenderSection is complete, as the unique_ptr below needs
    // the full type to delete it.
    ~CParticleDeviceDX() override;

    bool BindView(int32_t p_iRow, CModule* p_pxOwner) override;
    bool GetParticleView(Vec3& po_rvEye, Mat4& po_rxScreen) const override;

    uint32_t Bind(int32_t p_iRow, CModule* p_pxOwner) override;
    void Unbind() override;
    bool IsRenderMgrStarted() const override;
    int32_t RegisterSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity) override;
    int32_t InsertSorted(int32_t p_iList, float p_fDepth) override;
    void Flush() override;
    void BeginSection(const char* p_pkName) override;
    void EndSection() override;
    void SetDefaultMaterial() override;
    int32_t ResolveMaterial(const SMaterialList& p_krList, uint32_t p_iSlot) override;
    uint32_t GetMaterialFlags(int32_t p_iMaterial) const override;
    const float* GetUVTransform(int32_t p_iMaterial) const override;
    const uint32_t* GetPartyColors() const override;
    bool GetAmbient(uint32_t& po_riFirst, uint32_t& po_riSecond) const override;
    bool GetFog(float& po_rfStart, float& po_rfEnd) const override;
    bool GetViewport(float& po_rfWidth, float& po_rfHeight) const override;
    bool GetCamera(Vec3& po_rvEye, Mat4& po_rxScreen) const override;

private:
    CModuleRef<CDirectGraphics> m_xGraphics;
    CModuleRef<CRenderMgr> m_xRender;
    CModuleRef<CMaterialRenderer> m_xMaterialRenderer;
    CModuleRef<CMaterialMgr> m_xMaterials;
    // May stay unbound; ambient and fog queries then return false.
    CModuleRef<CLightRenderer> m_xLights;
    // Null until the first BeginSection that finds a device. Being declared last, it is destroyed
    // before the module references.
    std::unique_ptr<CRenderSection> m_pxSection;
};

}  // namespace Vesk
