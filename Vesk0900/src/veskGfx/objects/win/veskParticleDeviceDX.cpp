/*
 * Forwards the particle code's requests to the bound modules and turns a missing module into a
 * neutral answer: false, null, zero, -1 or no action. Bind has to run before the drawing calls,
 * while BindView alone is enough for the camera, since both fill the same graphics reference. The
 * getters that report through references leave their outputs untouched when they return false, so
 * callers must test the result first. One render section is made on demand and kept until Unbind
 * or destruction.
 */
#include "veskGfx/objects/win/veskParticleDeviceDX.h"

#include "veskCore/veskCamera.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskGfx/veskObjMaterials.h"

namespace Vesk {

CParticleDeviceDX::CParticleDeviceDX() = default;
CParticleDeviceDX::~CParticleDeviceDX() = default;

// Binds the graphics module alone, which is what GetParticleView needs; the render manager and the
// material modules can stay unbound.
bool CParticleDeviceDX::BindView(int32_t p_iRow, CModule* p_pxOwner)
{
    return m_xGraphics.Bind(p_iRow, p_pxOwner);
}

// Stricter than GetCamera, which settles for a module with a device: here the graphics module must
// also have started.
bool CParticleDeviceDX::GetParticleView(Vec3& po_rvEye, Mat4& po_rxScreen) const
{
    return m_xGraphics.IsStarted() && GetCamera(po_rvEye, po_rxScreen);
}

// Sets one bit for each of four modules that bound, so with just the material manager absent the
// result is kDevice, kRenderMgr and kMaterialRenderer combined.
uint32_t CParticleDeviceDX::Bind(int32_t p_iRow, CModule* p_pxOwner)
{
    uint32_t iBound = 0;
    iBound |= m_xGraphics.Bind(p_iRow, p_pxOwner) ? kDevice : 0u;
    iBound |= m_xRender.Bind(p_iRow, p_pxOwner) ? kRenderMgr : 0u;
    iBound |= m_xMaterialRenderer.Bind(p_iRow, p_pxOwner) ? kMaterialRenderer : 0u;
    iBound |= m_xMaterials.Bind(p_iRow, p_pxOwner) ? kMaterialMgr : 0u;
    // The light renderer is optional and has no bit in the result; GetAmbient and GetFog test for
    // it at each call.
    m_xLights.Bind(p_iRow, p_pxOwner);
    return iBound;
}

// Drops the section and four references but keeps the graphics one, so the particle view goes on
// working afterwards.
void CParticleDeviceDX::Unbind()
{
    m_pxSection.reset();
    m_xRender = CModuleRef<CRenderMgr>();
    m_xMaterialRenderer = CModuleRef<CMaterialRenderer>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_xLights = CModuleRef<CLightRenderer>();
}

bool CParticleDeviceDX::IsRenderMgrStarted() const
{
    return m_xRender.IsStarted();
}

// Asks for a module that is present, not one that has started. The returned index is what
// InsertSorted takes; -1 means there is no render manager.
int32_t CParticleDeviceDX::RegisterSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity)
{
    return m_xRender.Get() != nullptr ? m_xRender->RegisterSortedList(p_pOwner, p_pfCallback, p_iCapacity) : -1;
}

// Gives -1 both without a render manager and when the index finds no list.
int32_t CParticleDeviceDX::InsertSorted(int32_t p_iList, float p_fDepth)
{
    CSortedJobList* pxList = m_xRender.Get() != nullptr ? m_xRender->GetSortedList(p_iList) : nullptr;
    return pxList != nullptr ? pxList->Insert(p_fDepth) : -1;
}

void CParticleDeviceDX::Flush()
{
    if (m_xRender.Get() != nullptr) {
        m_xRender->Flush(false);
    }
}

void CParticleDeviceDX::BeginSection(const char* p_pkName)
{
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return;
    }
    // The renderer opens one section only, "Particles".
    if (m_pxSection == nullptr) {
        m_pxSection = std::make_unique<CRenderSection>(p_pkName, pxDevice);
    }
    m_pxSection->Begin();
}

void CParticleDeviceDX::EndSection()
{
    if (m_pxSection != nullptr) {
        m_pxSection->End();
    }
}

void CParticleDeviceDX::SetDefaultMaterial()
{
    if (m_xMaterialRenderer.Get() != nullptr) {
        m_xMaterialRenderer->SetMaterialByID(-1, 0, 0);
    }
}

// Source and cache come from the same manager, so ids found in the cache belong to the source that
// is asked.
int32_t CParticleDeviceDX::ResolveMaterial(const SMaterialList& p_krList, uint32_t p_iSlot)
{
    if (m_xMaterials.Get() == nullptr) {
        return -1;
    }
    return CGeneralMaterials::GetMaterialID(p_krList, m_xMaterials->GetObjectMaterialSource(),
                                            m_xMaterials->GetObjectMaterialCache(), p_iSlot, true);
}

// An unknown id gives 0, which a caller cannot tell from a material with no flags set.
uint32_t CParticleDeviceDX::GetMaterialFlags(int32_t p_iMaterial) const
{
    const CMaterial* pkRecord = m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialRecord(p_iMaterial) : nullptr;
    return pkRecord != nullptr ? pkRecord->m_iFlagsLo : 0;
}

const float* CParticleDeviceDX::GetUVTransform(int32_t p_iMaterial) const
{
    return m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterialRect(p_iMaterial) : nullptr;
}

const uint32_t* CParticleDeviceDX::GetPartyColors() const
{
    return m_xMaterialRenderer.Get() != nullptr ? m_xMaterialRenderer->GetPartyColors() : nullptr;
}

bool CParticleDeviceDX::GetAmbient(uint32_t& po_riFirst, uint32_t& po_riSecond) const
{
    if (!m_xLights.IsStarted()) {
        return false;
    }
    po_riFirst = m_xLights->m_iAmbientColor;
    po_riSecond = m_xLights->m_iSkyColor;
    return true;
}

// Fog counts as present when the light renderer has started, fog is enabled and the configuration
// has not turned it off.
bool CParticleDeviceDX::GetFog(float& po_rfStart, float& po_rfEnd) const
{
    if (!m_xLights.IsStarted() || !m_xLights->m_xFog.m_bEnabled || m_xLights->m_xFog.m_bDisabledByConfig) {
        return false;
    }
    po_rfStart = m_xLights->m_xFog.m_fStart;
    po_rfEnd = m_xLights->m_xFog.m_fEnd;
    return true;
}

bool CParticleDeviceDX::GetViewport(float& po_rfWidth, float& po_rfHeight) const
{
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return false;
    }
    po_rfWidth = static_cast<float>(pxDevice->GetViewport().Width);
    po_rfHeight = static_cast<float>(pxDevice->GetViewport().Height);
    return true;
}

// Eye and matrix are read from the same camera view, so they match each other. GetParticleView
// uses this too.
bool CParticleDeviceDX::GetCamera(Vec3& po_rvEye, Mat4& po_rxScreen) const
{
    CDXGDevice* pxDevice = m_xGraphics.Get() != nullptr ? m_xGraphics->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return false;
    }
    po_rvEye = pxDevice->GetCameraView().GetEye();
    po_rxScreen = pxDevice->GetCameraView().GetScreenMatrix();
    return true;
}

}  // namespace Vesk
