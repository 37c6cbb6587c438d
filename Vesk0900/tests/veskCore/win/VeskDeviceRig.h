#pragma once
// A started device module for the engine's device tests.
#include "../VeskTestSupport.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesktest {

// The device module on a hidden window of the given client size, under a
// configuration of the test's own. The module reads its settings when it is
// made, so Start makes it: a test can give settings first. The modules are
// shut down with the object.
class CDeviceRig
{
public:
    CDeviceRig(const std::string& p_krPrefix, uint32_t p_iWidth, uint32_t p_iHeight);
    ~CDeviceRig();
    CDeviceRig(const CDeviceRig&) = delete;
    CDeviceRig& operator=(const CDeviceRig&) = delete;

    // Makes the module, adds it with its parameters and starts the modules;
    // the device, null when none was made.
    Vesk::CDXGDevice* Start();

    CEngineConfig& Config() { return m_xConfig; }
    HWND Window() const { return m_xWindow.Get(); }
    Vesk::CModuleMgr& Mgr() { return m_xMgr; }
    // Null before Start.
    Vesk::CDirectGraphics* Module() const { return m_pxModule.get(); }
    Vesk::CDXGDevice* Device() const { return m_pxModule ? m_pxModule->GetDevice() : nullptr; }

    // The render target's pixel, alpha dropped; 0xDEADBEEF when unreadable.
    uint32_t ReadPixel(int32_t p_iX, int32_t p_iY) const;

private:
    CEngineConfig m_xConfig;
    tltest::CTestWindow m_xWindow;
    Vesk::CModuleMgr m_xMgr;
    std::unique_ptr<Vesk::CDirectGraphics> m_pxModule;
};

// A square colour target with its depth buffer for pictures read back,
// made on first use. Bind puts both on the device, Unbind puts back the
// ones it found. Default-pool surfaces: Free before a device reset.
class COffscreenTarget
{
public:
    explicit COffscreenTarget(int32_t p_iSize) : m_iSize(p_iSize) {}
    ~COffscreenTarget() { Free(); }
    COffscreenTarget(const COffscreenTarget&) = delete;
    COffscreenTarget& operator=(const COffscreenTarget&) = delete;

    // False when the surfaces cannot be made; nothing is bound then.
    bool Bind(IDirect3DDevice9* p_pxD3D);
    void Unbind(IDirect3DDevice9* p_pxD3D);
    void Free();
    std::vector<uint32_t> Read(IDirect3DDevice9* p_pxD3D) const;
    IDirect3DSurface9* Target() const { return m_pxTarget; }

private:
    int32_t m_iSize;
    IDirect3DSurface9* m_pxTarget = nullptr;
    IDirect3DSurface9* m_pxDepth = nullptr;
    IDirect3DSurface9* m_pxOldTarget = nullptr;
    IDirect3DSurface9* m_pxOldDepth = nullptr;
};

// The first p_iSize x p_iSize pixels of a 32-bit render target, row by row,
// alpha dropped; empty when it cannot be read.
std::vector<uint32_t> ReadTargetPixels(IDirect3DDevice9* p_pxD3D, IDirect3DSurface9* p_pxTarget, int32_t p_iSize);

// Channel means (r, g, b) of the 8 x 8 window at (x, y) of a picture of the
// given row width.
std::array<int32_t, 3> MeanRgb8x8(const std::vector<uint32_t>& p_krviPixels, int32_t p_iWidth, int32_t p_iX,
                                  int32_t p_iY);

}  // namespace vesktest
