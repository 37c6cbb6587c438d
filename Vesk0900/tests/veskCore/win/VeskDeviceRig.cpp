/*
 * Runs a Direct3D 9 device module on a test window and copies drawn pictures into system memory,
 * where tests can compare pixels. CDeviceRig owns the window, the module manager and the module;
 * Start joins them, and ReadPixel then goes through the device. COffscreenTarget needs only a
 * device: Bind, draw, Unbind, then Read, with Free before a reset. Read returns its pixels through
 * ReadTargetPixels, in the row order that MeanRgb8x8 expects.
 */
#include "VeskDeviceRig.h"

namespace vesktest {

CDeviceRig::CDeviceRig(const std::string& p_krPrefix, uint32_t p_iWidth, uint32_t p_iHeight)
    : m_xConfig(p_krPrefix), m_xWindow(p_iWidth, p_iHeight)
{
}

CDeviceRig::~CDeviceRig()
{
    // The manager holds a raw pointer to the module, so it shuts down while the module still
    // exists. Member destruction alone would drop the module first, since it is declared last.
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
    // The null test comes first, so a call before Start yields the marker value.
    if (Device() == nullptr || Device()->GetRenderTarget(0, pxTarget).Failed()) {
        return 0xDEADBEEF;
    }
    const uint32_t iPixel = tltest::ReadSurfacePixel(Device()->GetD3DDevice(), pxTarget, p_iX, p_iY);
    pxTarget->Release();
    return iPixel;
}

std::vector<uint32_t> ReadTargetPixels(IDirect3DDevice9* p_pxD3D, IDirect3DSurface9* p_pxTarget, int32_t p_iSize)
{
    std::vector<uint32_t> viPixels;
    IDirect3DSurface9* pxCopy = nullptr;
    D3DLOCKED_RECT xLock;
    // GetRenderTargetData needs a system-memory surface of the target's own size and format; when
    // a step fails, the rest are skipped and the result stays empty.
    if (SUCCEEDED(p_pxD3D->CreateOffscreenPlainSurface(p_iSize, p_iSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &pxCopy,
                                                       nullptr)) &&
        SUCCEEDED(p_pxD3D->GetRenderTargetData(p_pxTarget, pxCopy)) &&
        SUCCEEDED(pxCopy->LockRect(&xLock, nullptr, D3DLOCK_READONLY))) {
        for (int32_t y = 0; y < p_iSize; ++y) {
            // Pitch counts bytes and may exceed 4 * p_iSize, so rows are found by byte offset.
            const auto* pkRow =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(xLock.pBits) + y * xLock.Pitch);
            for (int32_t x = 0; x < p_iSize; ++x) {
                viPixels.push_back(pkRow[x] & 0xFFFFFFu);
            }
        }
        pxCopy->UnlockRect();
    }
    if (pxCopy != nullptr) {
        pxCopy->Release();
    }
    return viPixels;
}

namespace {

void ReleaseSurface(IDirect3DSurface9*& p_rpxSurface)
{
    if (p_rpxSurface != nullptr) {
        p_rpxSurface->Release();
        p_rpxSurface = nullptr;
    }
}

}  // namespace

bool COffscreenTarget::Bind(IDirect3DDevice9* p_pxD3D)
{
    // A null m_pxTarget stands for both surfaces missing. If the depth buffer fails after the
    // colour target was made, Free drops the target too, so the next Bind tries both again.
    if (m_pxTarget == nullptr &&
        (FAILED(p_pxD3D->CreateRenderTarget(m_iSize, m_iSize, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                            &m_pxTarget, nullptr)) ||
         FAILED(p_pxD3D->CreateDepthStencilSurface(m_iSize, m_iSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                   &m_pxDepth, nullptr)))) {
        Free();
        return false;
    }
    // Both getters add a reference that Unbind releases, so each Bind needs its Unbind before the
    // next one.
    p_pxD3D->GetRenderTarget(0, &m_pxOldTarget);
    p_pxD3D->GetDepthStencilSurface(&m_pxOldDepth);
    p_pxD3D->SetRenderTarget(0, m_pxTarget);
    p_pxD3D->SetDepthStencilSurface(m_pxDepth);
    return true;
}

void COffscreenTarget::Unbind(IDirect3DDevice9* p_pxD3D)
{
    p_pxD3D->SetRenderTarget(0, m_pxOldTarget);
    p_pxD3D->SetDepthStencilSurface(m_pxOldDepth);
    ReleaseSurface(m_pxOldTarget);
    ReleaseSurface(m_pxOldDepth);
}

void COffscreenTarget::Free()
{
    ReleaseSurface(m_pxTarget);
    ReleaseSurface(m_pxDepth);
}

std::vector<uint32_t> COffscreenTarget::Read(IDirect3DDevice9* p_pxD3D) const
{
    return ReadTargetPixels(p_pxD3D, m_pxTarget, m_iSize);
}

std::array<int32_t, 3> MeanRgb8x8(const std::vector<uint32_t>& p_krviPixels, int32_t p_iWidth, int32_t p_iX,
                                  int32_t p_iY)
{
    std::array<int32_t, 3> aiSum = {0, 0, 0};
    for (int32_t y = p_iY; y < p_iY + 8; ++y) {
        for (int32_t x = p_iX; x < p_iX + 8; ++x) {
            // An empty picture, as a failed read gives, makes at() throw.
            const uint32_t iPixel = p_krviPixels.at(static_cast<size_t>(y * p_iWidth + x));
            for (int32_t c = 0; c < 3; ++c) {
                aiSum[c] += static_cast<int32_t>((iPixel >> (16 - 8 * c)) & 0xFFu);
            }
        }
    }
    for (int32_t& riSum : aiSum) {
        // Adding half of 64 rounds to nearest: a sum of 95 gives 1, 96 gives 2.
        riSum = (riSum + 32) / 64;
    }
    return aiSum;
}

}  // namespace vesktest
