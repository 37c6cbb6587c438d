// Screenshots of the device wrapper: render target 0 into an image file.
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "yem/yImage.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr int32_t kiJpegQuality = 75;

// Copies a locked 32-bit surface into the image row by row: the surface's
// pitch may exceed the image's row. The unused byte of an X8R8G8B8 surface
// holds anything: it becomes opaque alpha, or viewers show the shot
// see-through.
bool CopyRows(IDirect3DSurface9* p_pxSurface, bool p_bOpaque, YImage& po_rxImage)
{
    D3DLOCKED_RECT xLock;
    if (FAILED(p_pxSurface->LockRect(&xLock, nullptr, D3DLOCK_READONLY))) {
        return false;
    }
    const size_t iRowBytes = static_cast<size_t>(po_rxImage.GetWidth()) * 4;
    for (int32_t iY = 0; iY < po_rxImage.GetHeight(); ++iY) {
        std::memcpy(po_rxImage.GetPixels() + iRowBytes * static_cast<size_t>(iY),
                    static_cast<const uint8_t*>(xLock.pBits) + static_cast<ptrdiff_t>(xLock.Pitch) * iY, iRowBytes);
    }
    if (p_bOpaque) {
        const size_t iBytes = iRowBytes * static_cast<size_t>(po_rxImage.GetHeight());
        for (size_t i = 3; i < iBytes; i += 4) {
            po_rxImage.GetPixels()[i] = 0xFF;
        }
    }
    p_pxSurface->UnlockRect();
    return true;
}

bool SaveImage(const YImage& p_krImage, const char* p_pkFileName)
{
    return IsTgaFileName(p_pkFileName) ? p_krImage.SaveTGA(p_pkFileName)
                                       : p_krImage.SaveJPEG(p_pkFileName, kiJpegQuality);
}

}  // namespace

bool CDXGDevice::CaptureScreen(const char* p_pkFileName)
{
    IDirect3DSurface9* pxTarget = nullptr;
    if (m_pxDevice == nullptr || p_pkFileName == nullptr || GetRenderTarget(0, pxTarget).Failed()) {
        return false;
    }
    D3DSURFACE_DESC xDesc;
    IDirect3DSurface9* pxCopy = nullptr;
    bool bSaved = false;
    // The image takes the pixels as they are: blue, green, red, alpha bytes.
    const bool b32Bit =
        SUCCEEDED(pxTarget->GetDesc(&xDesc)) && (xDesc.Format == D3DFMT_A8R8G8B8 || xDesc.Format == D3DFMT_X8R8G8B8);
    if (b32Bit &&
        SUCCEEDED(m_pxDevice->CreateOffscreenPlainSurface(xDesc.Width, xDesc.Height, xDesc.Format, D3DPOOL_SYSTEMMEM,
                                                          &pxCopy, nullptr)) &&
        SUCCEEDED(m_pxDevice->GetRenderTargetData(pxTarget, pxCopy))) {
        YImage xImage;
        if (xImage.Create(static_cast<int32_t>(xDesc.Width), static_cast<int32_t>(xDesc.Height), 32) &&
            CopyRows(pxCopy, xDesc.Format == D3DFMT_X8R8G8B8, xImage)) {
            bSaved = SaveImage(xImage, p_pkFileName);
        }
    }
    if (pxCopy != nullptr) {
        pxCopy->Release();
    }
    pxTarget->Release();
    return bSaved;
}

}  // namespace Vesk
