// The weather manager on the device: the frame's camera and the flake
// materials.
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskGfx/effects/veskWeatherMgr.h"

namespace Vesk {

namespace {

constexpr uint32_t kiFlakeMaterialFlags = 0x304;

class CWeatherMgrD3D : public CWeatherMgrDevice
{
public:
    // The device is bound as required, while a missing material manager is only reported;
    // FlakeMaterial then answers -1.
    void Bind(CModule* p_pxOwner, int32_t p_iRow) override
    {
        m_xDevice.BindRequired(p_iRow, p_pxOwner, CWeatherManager::ClassName());
        if (!m_xMaterials.Bind(p_iRow, p_pxOwner)) {
            CModuleMgr::ReportStartupText(kpkNeedsMaterials);
        }
    }

    void Unbind() override
    {
        m_xDevice = CModuleRef<CDirectGraphics>();
        m_xMaterials = CModuleRef<CMaterialMgr>();
    }

    // Returns false without touching po_rxView when there is no device, so the caller must test
    // the result before using the view.
    bool GetView(SWeatherView& po_rxView) const override
    {
        CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
        if (pxDevice == nullptr) {
            return false;
        }
        po_rxView.m_vEye = pxDevice->GetCamera().m_vEye;
        po_rxView.m_fNear = pxDevice->GetCamera().m_fZNear;
        // Ray i and side normal i are stored under the same index, following the device's own
        // numbering of its frustum points and side planes.
        for (int32_t i = 0; i < 4; ++i) {
            po_rxView.m_avRays[i] = pxDevice->GetFrustumPoint(i);
            po_rxView.m_avSideNormals[i] = pxDevice->GetSidePlaneNormal(i);
        }
        return true;
    }

    // Gives -1 for a null file name or an unbound material manager, the value
    // CWeatherRendererD3D::DrawCell takes as no material to set.
    int32_t FlakeMaterial(const char* p_pkFile) override
    {
        return m_xMaterials.Get() != nullptr && p_pkFile != nullptr
                   ? m_xMaterials->GetMaterial(YStr(p_pkFile), kiFlakeMaterialFlags, 0, true, 1)
                   : -1;
    }

private:
    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CMaterialMgr> m_xMaterials;
};

}  // namespace

std::unique_ptr<CWeatherMgrDevice> CWeatherMgrDevice::Create()
{
    return std::make_unique<CWeatherMgrD3D>();
}

}  // namespace Vesk
