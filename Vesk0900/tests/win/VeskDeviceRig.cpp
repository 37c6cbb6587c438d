/*
 * Brings up a Direct3D 9 device through the module manager, on a window the rig owns, and reads
 * single pixels back from its render target.
 */
#include "VeskDeviceRig.h"

namespace vesktest {

CDeviceRig::CDeviceRig(const std::string& p_krPrefix, uint32_t p_iWidth, uint32_t p_iHeight)
    : m_xConfig(p_krPrefix), m_xWindow(p_iWidth, p_iHeight)
{
}

CDeviceRig::~CDeviceRig()
{
    // The manager was given a raw pointer to the module, so it shuts down before the module is
    // freed.
    m_xMgr.Shutdown();
    m_pxModule.reset();
}

Vesk::CDXGDevice* CDeviceRig::Start()
{
    m_pxModule = std::make_unique<Vesk::CDirectGraphics>();
    auto* pxParam = new Vesk::CDeviceModuleParam(&m_xMgr);
    pxParam->m_iAdapter = -1;
    pxParam->m_pWindow = m_xWindow.Get();
    m_xMgr.AddModule(m_pxModule.get(), true);
    m_xMgr.AddParam(pxParam);
    m_xMgr.StartModules();
    return Device();
}

uint32_t CDeviceRig::ReadPixel(int32_t p_iX, int32_t p_iY) const
{
    IDirect3DSurface9* pxTarget = nullptr;
    if (Device() == nullptr || Device()->GetRenderTarget(0, pxTarget).Failed()) {
        return 0xDEADBEEF;
    }
    const uint32_t iPixel = tltest::ReadSurfacePixel(Device()->GetD3DDevice(), pxTarget, p_iX, p_iY);
    pxTarget->Release();
    return iPixel;
}

}  // namespace vesktest
