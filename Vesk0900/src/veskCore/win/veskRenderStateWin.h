#pragma once
// The state calls of a real Direct3D 9 device behind the cache's sink.
// (Windows)
#include "veskCore/veskRenderState.h"

struct IDirect3DDevice9;

namespace Vesk {

class CD3D9RenderStateSink : public IRenderStateSink
{
public:
    // Holds no reference: the device wrapper owns the device and clears
    // the sink before releasing it.
    explicit CD3D9RenderStateSink(IDirect3DDevice9* p_pxDevice = nullptr) : m_pxDevice(p_pxDevice) {}

    void SetDevice(IDirect3DDevice9* p_pxDevice) { m_pxDevice = p_pxDevice; }
    IDirect3DDevice9* GetDevice() const { return m_pxDevice; }

    // Without a device every call gives kiStateInvalidCall.
    int32_t SetRenderState(uint32_t p_iState, uint32_t p_iValue) override;
    int32_t GetRenderState(uint32_t p_iState, uint32_t& po_riValue) override;
    int32_t SetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t p_iValue) override;
    int32_t GetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t& po_riValue) override;
    int32_t SetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t p_iValue) override;
    int32_t GetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t& po_riValue) override;

private:
    IDirect3DDevice9* m_pxDevice;
};

}  // namespace Vesk
