// The weather renderer on Direct3D 9: the flake point buffer, the render
// manager's sorted list and one point-sprite draw per cell.
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskGfx/effects/veskWeatherRenderer.h"

#include "yem/yRefPtr.h"

#include <bit>
#include <cstring>

namespace Vesk {

namespace {

constexpr int32_t kiWeatherPointList = 1;

DWORD WeatherFloatBits(float p_fValue)
{
    return std::bit_cast<DWORD>(p_fValue);
}

class CWeatherRendererD3D : public CWeatherRendererDevice
{
public:
    ~CWeatherRendererD3D() override { ReleaseFlakes(); }

    // Each missing module is reported and the binding goes on, so any of the three references may
    // stay empty. The methods below therefore test the one they use.
    void Bind(CModule* p_pxOwner, int32_t p_iRow) override
    {
        if (!m_xDevice.Bind(p_iRow, p_pxOwner)) {
            CModuleMgr::ReportStartupText(kpkNeedsDevice);
        }
        if (!m_xRenderMgr.Bind(p_iRow, p_pxOwner)) {
            CModuleMgr::ReportStartupText(kpkNeedsRenderMgr);
        }
        if (!m_xMatRnd.Bind(p_iRow, p_pxOwner)) {
            CModuleMgr::ReportStartupText(kpkNeedsMaterialRenderer);
        }
    }

    void Unbind() override
    {
        m_xDevice = CModuleRef<CDirectGraphics>();
        m_xRenderMgr = CModuleRef<CRenderMgr>();
        m_xMatRnd = CModuleRef<CMaterialRenderer>();
    }

    // A missing device counts as lost, so one test covers both cases.
    bool IsLost() const override
    {
        CDXGDevice* pxDevice = Device();
        return pxDevice == nullptr || pxDevice->IsDeviceLost();
    }

    bool GetEye(Vec3& po_rvEye) const override
    {
        CDXGDevice* pxDevice = Device();
        if (pxDevice == nullptr) {
            return false;
        }
        po_rvEye = pxDevice->GetCamera().m_vEye;
        return true;
    }

    // Registers only with a render manager that has already started. Otherwise the result is -1,
    // which GetSortedList turns into a null list.
    int32_t RegisterSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity) override
    {
        CRenderMgr* pxRenderMgr = m_xRenderMgr.Get();
        return pxRenderMgr != nullptr && pxRenderMgr->GetState() == CModule::kiStarted
                   ? pxRenderMgr->RegisterSortedList(p_pOwner, p_pfCallback, p_iCapacity)
                   : -1;
    }

    CSortedJobList* GetSortedList(int32_t p_iIndex) override
    {
        return m_xRenderMgr.Get() != nullptr && p_iIndex >= 0 ? m_xRenderMgr->GetSortedList(p_iIndex) : nullptr;
    }

    void Flush() override
    {
        if (m_xRenderMgr.Get() != nullptr) {
            m_xRenderMgr->Flush(false);
        }
    }

    bool CreateFlakes(const SWeatherFlake* p_pkFlakes, int32_t p_iCount) override;
    void ReleaseFlakes() override { m_xFlakes = nullptr; }
    int32_t GetFlakeCount() const override
    {
        return m_xFlakes.Get() != nullptr ? static_cast<int32_t>(m_xFlakes->GetVertexCount()) : 0;
    }
    void DrawCell(int32_t p_iMaterial, float p_fScale, const Vec3& p_krvPos, const float (&p_krafPlane)[4],
                  int32_t p_iFirst, int32_t p_iCount) override;

private:
    CDXGDevice* Device() const { return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr; }

    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CRenderMgr> m_xRenderMgr;
    CModuleRef<CMaterialRenderer> m_xMatRnd;
    YRefPtr<CDXGVBuffer> m_xFlakes;
};

// Replaces the flake buffer with a copy of the given points. A missing device or a count below 1
// returns before the old buffer is touched; a later failure leaves no buffer at all.
bool CWeatherRendererD3D::CreateFlakes(const SWeatherFlake* p_pkFlakes, int32_t p_iCount)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || p_iCount < 1) {
        return false;
    }
    m_xFlakes = pxDevice->CreateVBuffer(kVF_PSD, kiWeatherPointList, static_cast<uint32_t>(p_iCount), 0,
                                        "Vesk::CWeatherRenderer::SetupFlakeBuffer", "FlakeBuffer", 0);
    if (m_xFlakes.Get() == nullptr) {
        return false;
    }
    void* pVertices = m_xFlakes->LockVertices(0, static_cast<uint32_t>(p_iCount), false);
    if (pVertices == nullptr) {
        // A buffer that could not be filled is dropped, so that GetFlakeCount reports 0 and
        // DrawCell draws nothing from it.
        m_xFlakes = nullptr;
        return false;
    }
    // A raw copy, so SWeatherFlake must have exactly the layout of kVF_PSD.
    std::memcpy(pVertices, p_pkFlakes, sizeof(SWeatherFlake) * static_cast<size_t>(p_iCount));
    m_xFlakes->UnlockVertices();
    return true;
}

// Draws p_iCount flakes from p_iFirst on as point sprites. The range is not checked against the
// buffer, so the caller must keep it within GetFlakeCount.
void CWeatherRendererD3D::DrawCell(int32_t p_iMaterial, float p_fScale, const Vec3& p_krvPos,
                                   const float (&p_krafPlane)[4], int32_t p_iFirst, int32_t p_iCount)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_xFlakes.Get() == nullptr || p_iCount < 1) {
        return;
    }
    CRenderSection xSection("Weather", pxDevice);
    xSection.Begin();
    if (m_xMatRnd.Get() != nullptr) {
        // The reset runs even for a negative material, so the flakes do not take over the material
        // of the previous draw.
        m_xMatRnd->ResetMaterial();
        if (p_iMaterial >= 0) {
            m_xMatRnd->SetMaterialByID(p_iMaterial, 0, 0);
        }
    }
    D3DMATRIX xSaved;
    pxDevice->GetTransform(D3DTS_WORLD, xSaved);
    // Scales the shared flake points and moves them to the cell. With scale 10 and position (100,
    // 200, 300), the point (1, 2, 3) lands at (110, 220, 330).
    D3DMATRIX xWorld = {};
    xWorld._11 = xWorld._22 = xWorld._33 = p_fScale;
    xWorld._41 = p_krvPos.x;
    xWorld._42 = p_krvPos.y;
    xWorld._43 = p_krvPos.z;
    xWorld._44 = 1.0f;
    pxDevice->SetTransform(D3DTS_WORLD, xWorld);
    pxDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    pxDevice->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    // A minimum of 0 lets far flakes go on shrinking instead of stopping at a fixed size.
    pxDevice->SetRenderState(D3DRS_POINTSIZE_MIN, WeatherFloatBits(0.0f));
    pxDevice->SetRenderState(D3DRS_POINTSCALE_A, WeatherFloatBits(0.0f));
    pxDevice->SetRenderState(D3DRS_POINTSCALE_B, WeatherFloatBits(0.0f));
    // Direct3D multiplies the point size by sqrt(1 / (A + B d + C d²)). With only C set, size
    // falls in proportion to distance: the factor is about 0.141 at d = 10 and 0.071 at d = 20.
    pxDevice->SetRenderState(D3DRS_POINTSCALE_C, WeatherFloatBits(0.5f));
    // The plane cuts the flakes of this draw only; it is switched off right after, before other
    // geometry can be clipped by it.
    pxDevice->SetClipPlane0(p_krafPlane);
    pxDevice->DrawVBuffer(m_xFlakes.Get(), p_iCount, static_cast<uint32_t>(p_iFirst));
    pxDevice->DisableClipPlanes();
    // Point states and the world matrix live on the device, so they are put back for whatever is
    // drawn next.
    pxDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    pxDevice->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
    pxDevice->SetTransform(D3DTS_WORLD, xSaved);
    xSection.End();
}

}  // namespace

std::unique_ptr<CWeatherRendererDevice> CWeatherRendererDevice::Create()
{
    return std::make_unique<CWeatherRendererD3D>();
}

}  // namespace Vesk
