#pragma once
// CDirectGraphics: the device module. It owns the Direct3D object and the
// device wrapper, probes every adapter when it is built, creates the device
// when the module manager starts it, begins each frame first and presents
// last, and takes part in the device-reset protocol. Modules that draw bind
// it by the id DEVICE.
#include "veskCore/veskDeviceModule.h"
#include "veskCore/veskModule.h"

#include "yem/DynArray.h"

#include <d3d9.h>

namespace Vesk {

class CCameraParams;
class CDXGDevice;

class CDirectGraphics : public CModule
{
    VESK_MODULE_ID("Vesk::CDirectGraphics", "DEVICE")

public:
    // Creates the Direct3D object and, when there is one, probes the
    // adapters.
    CDirectGraphics();
    ~CDirectGraphics() override;

    int32_t GetKind() const override { return MK_Device; }
    const char* GetName() const override { return "Device"; }
    // Creates the device from a CDeviceModuleParam; any other parameter
    // leaves the module stopped.
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;
    void OnEndFrameReverse(CUpdateContext& p_rxCtx) override;
    void OnResetDevice() override;
    bool TestCooperativeLevel() override;

    // Replaces the device wrapper by a new one for the adapter.
    void CreateDeviceObject(int32_t p_iAdapter);
    const CAdapterInfo* GetAdapter(int32_t p_iIndex) const { return PickAdapter(m_vxAdapters, p_iIndex); }
    const DynArray<CAdapterInfo>& GetAdapters() const { return m_vxAdapters; }
    CDXGDevice* GetDevice() const { return m_pxDevice; }

    // What the application asks of the device without seeing its class;
    // each does nothing (false) while no device exists.
    bool ClearTarget(uint32_t p_iColour);
    bool CaptureScreen(const char* p_pkFileName);
    bool FitWindowToMonitor(HWND p_hWnd);
    void SetNearPlane(float p_fDistance);
    void SetOutOfVideoMemoryHandler(uint8_t (*p_pfHandler)());
    void ApplyCamera(const CCameraParams& p_krCamera);
    IDirect3D9* GetDirect3D() const { return m_pxD3D; }

private:
    void ProbeAdapters();
    void ProbeAdapter(uint32_t p_iOrdinal, CAdapterInfo& po_rxAdapter, const CProbeSettings& p_krSettings);
    void ProbeModes(uint32_t p_iOrdinal, CAdapterInfo& po_rxAdapter);
    void ProbeMonitor(uint32_t p_iOrdinal, CAdapterInfo& po_rxAdapter);
    void ReleaseAll();

    CDXGDevice* m_pxDevice = nullptr;
    DynArray<CAdapterInfo> m_vxAdapters;
    IDirect3D9* m_pxD3D = nullptr;
};

}  // namespace Vesk
