// CDXGDevice: creation and loading of textures, buffers and streams, their
// binding and drawing, and the account of what is alive at a reset.
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskTextureFileCheck.h"
#include "veskCore/veskTempFileCache.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskD3DXLoader.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"

#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPlatform.h"

#include <cstring>
#include <vector>

namespace Vesk {

namespace {

constexpr const char* kpkResourceLogChannel = "VeskGfx.DXGDevice";

// The format must hold exactly one %s, as a single text is passed along.
void Warn(const char* p_pkFormat, const char* p_pkText)
{
    YLogHook::Log(kpkResourceLogChannel, kiLogWarn, p_pkFormat, p_pkText);
}

// A D3DX function the engine needs but the library lacks refuses the call
// instead of crashing it.
template <class FUNC>
bool Have(FUNC p_pfFunction, const char* p_pkName)
{
    if (p_pfFunction == nullptr) {
        Warn("D3DX lacks %s", p_pkName);
        return false;
    }
    return true;
}

D3DFORMAT Format(uint32_t p_iFormat)
{
    return static_cast<D3DFORMAT>(p_iFormat);
}

// The name a texture is opened and reported by: mapped, and lower-cased
// when longer than four characters.
YStr TextureName(const char* p_pkFileName, bool p_bLowerCase, bool& po_rbDds)
{
    // A null name becomes an empty one. "A.DDS" turns into "a.dds", so the comparison of the last
    // four characters finds the extension in either case. Without lower-casing, po_rbDds stays
    // false whatever the extension.
    YStr sName = YMapFileName(p_pkFileName != nullptr ? p_pkFileName : "");
    po_rbDds = false;
    if (p_bLowerCase && sName.GetLength() > 4) {
        sName.MakeLower();
        po_rbDds = std::strcmp(sName.c_str() + sName.GetLength() - 4, ".dds") == 0;
    }
    return sName;
}

// The file's header against its bytes and the device's limits, before
// D3DX sees it; a file that lies is refused as a missing one is.
bool TextureFilePasses(IDirect3DDevice9* p_pxDevice, const YStr& p_ksName)
{
    // Without the caps there are no limits to check against, so the file is refused and not let
    // through unchecked.
    D3DCAPS9 xCaps = {};
    if (FAILED(p_pxDevice->GetDeviceCaps(&xCaps))) {
        Warn("Can't check texture %s: no device caps", p_ksName.c_str());
        return false;
    }
    const STextureLimits xLimits{static_cast<uint32_t>(xCaps.MaxTextureWidth),
                                 static_cast<uint32_t>(xCaps.MaxTextureHeight),
                                 static_cast<uint32_t>(xCaps.MaxVolumeExtent)};
    // Only the head of the file is read here; the full size is passed beside it so that the check
    // can compare the two.
    std::vector<uint8_t> viHead;
    uint64_t iFileSize = 0;
    if (!ReadTextureFileHead(p_ksName.c_str(), viHead, iFileSize)) {
        Warn("Can't read texture %s", p_ksName.c_str());
        return false;
    }
    STextureFileFacts xFacts;
    const char* pkReason = CheckTextureFile(viHead.data(), viHead.size(), iFileSize, p_ksName.c_str(), xLimits, xFacts);
    // A null reason means the file passed. Any other value is the text for the log.
    if (pkReason != nullptr) {
        YLogHook::Log(kpkResourceLogChannel, kiLogWarn, "Texture %s refused: %s", p_ksName.c_str(), pkReason);
        return false;
    }
    return true;
}

// The common start of the file loaders: the file must exist, D3DX must
// offer the loader and the file must pass its check.
template <class FUNC>
bool LoaderReady(IDirect3DDevice9* p_pxDevice, const YStr& p_ksName, const char* p_pkMissing, FUNC p_pfLoader,
                 const char* p_pkLoaderName)
{
    // Existence is tested first, so a missing file gets the caller's message and not one about an
    // unreadable header.
    if (!DataFileExists(p_ksName.c_str())) {
        Warn(p_pkMissing, p_ksName.c_str());
        return false;
    }
    // The order matters: the null test of the device must precede TextureFilePasses, which calls
    // the device.
    return p_pxDevice != nullptr && Have(p_pfLoader, p_pkLoaderName) && TextureFilePasses(p_pxDevice, p_ksName);
}

}  // namespace

// Runs the creation a second time at most, and only if video memory ran out and the installed
// handler answers 1. The callable may therefore run twice and has to be repeatable. Other errors
// go back unchanged.
template <class FUNC>
HRESULT CDXGDevice::CreateWithRetry(FUNC p_xCreate)
{
    HRESULT hResult = p_xCreate();
    if (hResult == D3DERR_OUTOFVIDEOMEMORY && m_pfOutOfVideoMemory != nullptr && m_pfOutOfVideoMemory() == 1) {
        hResult = p_xCreate();
    }
    return hResult;
}

// Shared by the plain texture creators below. The result is a raw Direct3D pointer whose reference
// the caller passes on to its wrapper object, or null. p_iLine is the caller's own line, so a
// failure is reported there and not here.
IDirect3DTexture9* CDXGDevice::NewD3DXTexture(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iMipLevels,
                                              DWORD p_iUsage, D3DFORMAT p_eFormat, D3DPOOL p_ePool, bool p_bRetry,
                                              int32_t p_iLine)
{
    const CD3DXLoader& krD3DX = GetD3DXLoader();
    if (m_pxDevice == nullptr || !Have(krD3DX.m_pfCreateTexture, "D3DXCreateTexture")) {
        return nullptr;
    }
    IDirect3DTexture9* pxTexture = nullptr;
    const auto xCreate = [&] {
        return krD3DX.m_pfCreateTexture(m_pxDevice, p_iWidth, p_iHeight, p_iMipLevels, p_iUsage, p_eFormat, p_ePool,
                                        &pxTexture);
    };
    const HRESULT hResult = p_bRetry ? CreateWithRetry(xCreate) : xCreate();
    // Counted before the result is checked, so failed attempts are included. A retry inside
    // CreateWithRetry doesn't count again.
    m_xFrameStats.Count(CFrameStats::kiTexturesCreated);
    if (!Check(hResult, p_iLine) || pxTexture == nullptr) {
        return nullptr;
    }
    return pxTexture;
}

CDXGTexture* CDXGDevice::CreateTexture(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iMipLevels, uint32_t p_iFormat,
                                       bool p_bDynamic)
{
    // The request for a dynamic texture holds only if the device setting allows it. The wrapper
    // receives the effective value, not the requested one.
    const bool bDynamic = p_bDynamic && m_bDynamicTextures;
    const D3DPOOL ePool = m_bManagedDynTextures ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    IDirect3DTexture9* pxTexture = NewD3DXTexture(p_iWidth, p_iHeight, p_iMipLevels, bDynamic ? D3DUSAGE_DYNAMIC : 0,
                                                  Format(p_iFormat), ePool, true, __LINE__);
    if (pxTexture == nullptr) {
        return nullptr;
    }
    return new CDXGTexture(this, pxTexture, p_iFormat, p_iWidth, p_iHeight, bDynamic);
}

// Kinds other than the three named here fall back to A8R8G8B8. The pool is fixed because Direct3D
// 9 accepts render targets and depth textures only in the default pool, so they must be gone
// before a reset.
CDXGTexture* CDXGDevice::CreateRenderTarget(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iMipLevels,
                                            int32_t p_iKind)
{
    D3DFORMAT eFormat = D3DFMT_A8R8G8B8;
    DWORD iUsage = D3DUSAGE_RENDERTARGET;
    if (p_iKind == kFK_R5G6B5 || p_iKind == kFK_R32F) {
        eFormat = Format(FormatOfKind(p_iKind));
    } else if (p_iKind == kFK_D24S8Texture) {
        // A depth texture is bound as depth-stencil, so this usage replaces the render target flag
        // instead of joining it.
        eFormat = D3DFMT_D24S8;
        iUsage = D3DUSAGE_DEPTHSTENCIL;
    }
    IDirect3DTexture9* pxTexture =
        NewD3DXTexture(p_iWidth, p_iHeight, p_iMipLevels, iUsage, eFormat, D3DPOOL_DEFAULT, true, __LINE__);
    if (pxTexture == nullptr) {
        return nullptr;
    }
    // The object names the format it really has, so its memory size and
    // readers agree with the device.
    return new CDXGTexture(this, pxTexture, eFormat, p_iWidth, p_iHeight, false);
}

// Accepts the three plain depth kinds and returns null for the rest. Unlike the texture creators,
// it makes a single attempt without the out-of-memory handler.
CDXGSurface* CDXGDevice::CreateDepthSurface(uint32_t p_iWidth, uint32_t p_iHeight, int32_t p_iKind)
{
    if (m_pxDevice == nullptr || (p_iKind != kFK_D24S8 && p_iKind != kFK_D24X8 && p_iKind != kFK_D16)) {
        return nullptr;
    }
    const D3DFORMAT eFormat = Format(FormatOfKind(p_iKind));
    IDirect3DSurface9* pxSurface = nullptr;
    // The TRUE lets the driver discard the depth contents when another depth surface is set, so
    // don't count on them surviving a switch.
    if (!Check(m_pxDevice->CreateDepthStencilSurface(p_iWidth, p_iHeight, eFormat, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                     &pxSurface, nullptr),
               __LINE__) ||
        pxSurface == nullptr) {
        return nullptr;
    }
    return new CDXGSurface(this, pxSurface, eFormat, p_iWidth, p_iHeight);
}

// Always dynamic, in the default pool and with one level, whatever the settings that steer
// CreateTexture say.
CDXGTexture* CDXGDevice::CreateDynamicTexture(uint32_t p_iWidth, uint32_t p_iHeight, int32_t p_iKind)
{
    const D3DFORMAT eFormat = Format(FormatOfKind(p_iKind));
    IDirect3DTexture9* pxTexture =
        NewD3DXTexture(p_iWidth, p_iHeight, 1, D3DUSAGE_DYNAMIC, eFormat, D3DPOOL_DEFAULT, true, __LINE__);
    if (pxTexture == nullptr) {
        return nullptr;
    }
    return new CDXGTexture(this, pxTexture, eFormat, p_iWidth, p_iHeight, true);
}

// Makes no second attempt, since a system memory texture takes no video memory that the handler
// could free. The wrapper gets the kind here, not the Direct3D format.
CDXGSysMemTexture* CDXGDevice::CreateSysMemTexture(uint32_t p_iWidth, uint32_t p_iHeight, int32_t p_iKind)
{
    IDirect3DTexture9* pxTexture =
        NewD3DXTexture(p_iWidth, p_iHeight, 1, 0, Format(FormatOfKind(p_iKind)), D3DPOOL_SYSTEMMEM, false, __LINE__);
    if (pxTexture == nullptr) {
        return nullptr;
    }
    return new CDXGSysMemTexture(this, pxTexture, p_iKind, p_iWidth, p_iHeight);
}

// Loads through D3DX after the file has passed its check, and may shrink the image to the
// configured limit. Returns null if the file, a needed D3DX function or the creation fails.
CDXGTexture* CDXGDevice::LoadTexture(const char* p_pkFileName, int32_t p_iKind, uint32_t p_iMipLevels)
{
    bool bDds = false;
    const YStr sName = TextureName(p_pkFileName, true, bDds);
    const CD3DXLoader& krD3DX = GetD3DXLoader();
    if (!LoaderReady(m_pxDevice, sName, "Can't load texture %s", krD3DX.m_pfCreateTextureFromFileExA,
                     "D3DXCreateTextureFromFileExA") ||
        !Have(krD3DX.m_pfGetImageInfoFromFileA, "D3DXGetImageInfoFromFileA")) {
        return nullptr;
    }
    // The address is what identifies this opening, so the variable must live until the matching
    // FileLogClosed.
    const int32_t iLogHandle = 0;
    FileLogOpened(sName.c_str(), false, &iLogHandle);
    const DWORD iUsage = m_bLockableLoad ? D3DUSAGE_DYNAMIC : 0;
    // D3DFMT_UNKNOWN makes D3DX keep the format stored in the file, which suits DDS. A lockable
    // load needs the format of the requested kind, so it converts even those.
    const D3DFORMAT eFormat = bDds && !m_bLockableLoad ? D3DFMT_UNKNOWN : Format(FormatOfKind(p_iKind));
    const D3DPOOL ePool = m_bManagedFileTextures ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    D3DXIMAGE_INFO xInfo = {};
    UINT iWidth = D3DX_DEFAULT;
    UINT iHeight = D3DX_DEFAULT;
    // The size is asked for only when a limit is set. If the query fails, both sides stay at
    // D3DX_DEFAULT and D3DX takes them from the file.
    if (m_iMaxTextureSize > 0 && Check(krD3DX.m_pfGetImageInfoFromFileA(sName.c_str(), &xInfo), __LINE__)) {
        iWidth = xInfo.Width;
        iHeight = xInfo.Height;
        const UINT iMax = static_cast<UINT>(m_iMaxTextureSize);
        // Never down to 0, which would ask D3DX for the file's size again.
        while (iWidth > iMax || iHeight > iMax) {
            // Both sides are halved together, which keeps the proportions until one reaches 1.
            // With a limit of 1024, 4096 x 512 becomes 2048 x 256 and then 1024 x 128.
            iWidth = iWidth > 1 ? iWidth / 2 : 1;
            iHeight = iHeight > 1 ? iHeight / 2 : 1;
        }
    }
    IDirect3DTexture9* pxTexture = nullptr;
    const HRESULT hResult = CreateWithRetry([&] {
        return krD3DX.m_pfCreateTextureFromFileExA(m_pxDevice, sName.c_str(), iWidth, iHeight, p_iMipLevels, iUsage,
                                                   eFormat, ePool, D3DX_FILTER_LINEAR, D3DX_DEFAULT, 0, &xInfo, nullptr,
                                                   &pxTexture);
    });
    // D3DX has closed the file again either way.
    FileLogClosed(&iLogHandle);
    if (!Check(hResult, __LINE__) || pxTexture == nullptr) {
        return nullptr;
    }
    return new CDXGTexture(this, pxTexture, xInfo.Format, xInfo.Width, xInfo.Height, m_bLockableLoad);
}

// Takes the same path as LoadTexture but applies no size limit, and a DDS file always keeps its
// own format.
CDXGCubeTexture* CDXGDevice::LoadCubeTexture(const char* p_pkFileName, int32_t p_iKind, uint32_t p_iMipLevels)
{
    bool bDds = false;
    const YStr sName = TextureName(p_pkFileName, true, bDds);
    const CD3DXLoader& krD3DX = GetD3DXLoader();
    if (!LoaderReady(m_pxDevice, sName, "Can't load texture %s", krD3DX.m_pfCreateCubeTextureFromFileExA,
                     "D3DXCreateCubeTextureFromFileExA")) {
        return nullptr;
    }
    const D3DFORMAT eFormat = bDds ? D3DFMT_UNKNOWN : Format(FormatOfKind(p_iKind));
    const D3DPOOL ePool = m_bManagedFileTextures ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    D3DXIMAGE_INFO xInfo = {};
    IDirect3DCubeTexture9* pxTexture = nullptr;
    const HRESULT hResult = CreateWithRetry([&] {
        return krD3DX.m_pfCreateCubeTextureFromFileExA(m_pxDevice, sName.c_str(), D3DX_DEFAULT, p_iMipLevels, 0,
                                                       eFormat, ePool, D3DX_FILTER_LINEAR, D3DX_DEFAULT, 0, &xInfo,
                                                       nullptr, &pxTexture);
    });
    // Only reports the failure with the file's name; the null test that follows decides the
    // return.
    if (!Check(hResult, __LINE__)) {
        YLogHook::Log(kpkResourceLogChannel, kiLogWarn, "Invalid cube texture %s (possible object:%s)\n", sName.c_str(),
                      "");
    }
    if (pxTexture == nullptr) {
        return nullptr;
    }
    return new CDXGCubeTexture(this, pxTexture, xInfo.Format, xInfo.Width);
}

CDXGVolumeTexture* CDXGDevice::LoadVolumeTexture(const char* p_pkFileName, int32_t p_iKind, uint32_t p_iMipLevels)
{
    bool bDds = false;
    // The name keeps its case here, so the DDS flag stays false and the format always follows the
    // requested kind.
    const YStr sName = TextureName(p_pkFileName, false, bDds);
    const CD3DXLoader& krD3DX = GetD3DXLoader();
    if (!LoaderReady(m_pxDevice, sName, "Can't load volume texture %s", krD3DX.m_pfCreateVolumeTextureFromFileExA,
                     "D3DXCreateVolumeTextureFromFileExA")) {
        return nullptr;
    }
    const D3DPOOL ePool = m_bManagedFileTextures ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    D3DXIMAGE_INFO xInfo = {};
    IDirect3DVolumeTexture9* pxTexture = nullptr;
    const HRESULT hResult = CreateWithRetry([&] {
        return krD3DX.m_pfCreateVolumeTextureFromFileExA(
            m_pxDevice, sName.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, p_iMipLevels, 0,
            Format(FormatOfKind(p_iKind)), ePool, D3DX_FILTER_LINEAR, D3DX_DEFAULT, 0, &xInfo, nullptr, &pxTexture);
    });
    if (!Check(hResult, __LINE__)) {
        Warn("Invalid volume texture %s", sName.c_str());
    }
    // A failed creation leaves the pointer null, so the warning above needs no return of its own.
    if (pxTexture == nullptr) {
        return nullptr;
    }
    return new CDXGVolumeTexture(this, pxTexture, xInfo.Format);
}

// Creates 16-bit indices only. The caller receives the reference and has to release the buffer.
IDirect3DIndexBuffer9* CDXGDevice::CreateIndexBuffer(uint32_t p_iCount, uint32_t p_iFlags)
{
    // Two bytes an index: at the largest count allowed, 1073741823, the length is 2147483646 and
    // still fits in 31 bits.
    if (m_pxDevice == nullptr || p_iCount == 0 || p_iCount > 0x7FFFFFFFu / 2) {
        return nullptr;
    }
    DWORD iUsage = D3DUSAGE_WRITEONLY;
    iUsage |= (p_iFlags & kiBufferDynamic) != 0 ? D3DUSAGE_DYNAMIC : 0;
    // The caller's flag matters only if the device was set up with software vertex shaders.
    if ((p_iFlags & kiBufferSoftwareShaders) != 0 && m_xChoice.m_bSoftwareVertexShaders) {
        iUsage |= D3DUSAGE_SOFTWAREPROCESSING;
    }
    const D3DPOOL ePool = m_bManagedBuffers ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    m_xFrameStats.Count(CFrameStats::kiIndexBuffersCreated);
    IDirect3DIndexBuffer9* pxIndices = nullptr;
    const HRESULT hResult = CreateWithRetry([&] {
        return m_pxDevice->CreateIndexBuffer(2 * p_iCount, iUsage, D3DFMT_INDEX16, ePool, &pxIndices, nullptr);
    });
    return Check(hResult, __LINE__) ? pxIndices : nullptr;
}

namespace {

struct CBufferPair
{
    IDirect3DVertexBuffer9* m_pxVertices = nullptr;
    IDirect3DIndexBuffer9* m_pxIndices = nullptr;
};

}  // namespace

// The wrapper object takes over both buffers. Either may be null when its count is zero, which is
// how a buffer without indices is made.
CDXGVBuffer* CDXGDevice::CreateVBuffer(int32_t p_iFormat, int32_t p_iPrimitiveType, uint32_t p_iVertexCount,
                                       uint32_t p_iIndexCount, const char* p_pkOwner, const char* p_pkResource,
                                       uint32_t p_iFlags)
{
    IDirect3DVertexBuffer9* pxVertices = nullptr;
    IDirect3DIndexBuffer9* pxIndices = nullptr;
    if (!CreateBufferPair(p_iFormat, p_iPrimitiveType, p_iVertexCount, p_iIndexCount, p_iFlags, false, pxVertices,
                          pxIndices)) {
        return nullptr;
    }
    return new CDXGVBuffer(this, pxVertices, pxIndices, p_iFormat, p_iPrimitiveType, p_iVertexCount, p_iIndexCount,
                           NextResourceId(), p_pkOwner, p_pkResource, p_iFlags);
}

// Differs from CreateVBuffer in that the buffers are always dynamic and belong to a backend
// object, which DrawStream later asks for them.
CDXGVStream* CDXGDevice::CreateVStream(int32_t p_iFormat, int32_t p_iPrimitiveType, uint32_t p_iVertexCapacity,
                                       uint32_t p_iIndexCapacity, const char* p_pkOwner, const char* p_pkResource,
                                       uint32_t p_iFlags)
{
    IDirect3DVertexBuffer9* pxVertices = nullptr;
    IDirect3DIndexBuffer9* pxIndices = nullptr;
    if (!CreateBufferPair(p_iFormat, p_iPrimitiveType, p_iVertexCapacity, p_iIndexCapacity, p_iFlags, true, pxVertices,
                          pxIndices)) {
        return nullptr;
    }
    return new CDXGVStream(std::make_unique<CD3DVStreamBackend>(this, pxVertices, pxIndices), p_iFormat,
                           p_iPrimitiveType, p_iVertexCapacity, p_iIndexCapacity, NextResourceId(), p_pkOwner,
                           p_pkResource);
}

// Gives both buffers or neither: on failure the two outputs are null and nothing stays allocated.
// A count of zero skips that buffer and still succeeds.
bool CDXGDevice::CreateBufferPair(int32_t p_iFormat, int32_t p_iPrimitiveType, uint32_t p_iVertexCount,
                                  uint32_t p_iIndexCount, uint32_t p_iFlags, bool p_bStream,
                                  IDirect3DVertexBuffer9*& po_rpxVertices, IDirect3DIndexBuffer9*& po_rpxIndices)
{
    po_rpxVertices = nullptr;
    po_rpxIndices = nullptr;
    // A size of 0 marks a format that can't be used and ends the creation below. The product is
    // formed in 64 bits: 24 bytes times 200000000 vertices is 4800000000, which in 32 bits would
    // wrap to 505032704 and slip past the limit.
    const uint32_t iSize = VertexFormatSize(p_iFormat);
    // Byte sizes must fit Direct3D's 32-bit lengths.
    if (m_pxDevice == nullptr || iSize == 0 || uint64_t(iSize) * p_iVertexCount > 0x7FFFFFFFu ||
        uint64_t(2) * p_iIndexCount > 0x7FFFFFFFu) {
        return false;
    }
    // Write-only memory must not be read back through a lock. Streams are refilled all the time,
    // so they are dynamic whatever the flags say.
    DWORD iUsage = D3DUSAGE_WRITEONLY | (p_bStream ? D3DUSAGE_DYNAMIC : 0);
    // A device without hardware vertex processing needs this usage on every buffer; otherwise the
    // caller must ask for it and the device must have software vertex shaders.
    if (!m_xChoice.m_bHardwareVertexProcessing ||
        ((p_iFlags & kiBufferSoftwareShaders) != 0 && m_xChoice.m_bSoftwareVertexShaders)) {
        iUsage |= D3DUSAGE_SOFTWAREPROCESSING;
    }
    iUsage |= !p_bStream && (p_iFlags & kiBufferDynamic) != 0 ? D3DUSAGE_DYNAMIC : 0;
    // Direct3D requires this usage for vertex buffers that are drawn as point lists.
    iUsage |= p_iPrimitiveType == D3DPT_POINTLIST ? D3DUSAGE_POINTS : 0;
    const D3DPOOL ePool = m_bManagedBuffers ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    if (p_iVertexCount > 0) {
        m_xFrameStats.Count(CFrameStats::kiVertexBuffersCreated);
        const HRESULT hResult = CreateWithRetry([&] {
            return m_pxDevice->CreateVertexBuffer(iSize * p_iVertexCount, iUsage, VertexFormatCode(p_iFormat), ePool,
                                                  &po_rpxVertices, nullptr);
        });
        if (!Check(hResult, __LINE__) || po_rpxVertices == nullptr) {
            po_rpxVertices = nullptr;
            return false;
        }
    }
    if (p_iIndexCount > 0) {
        m_xFrameStats.Count(CFrameStats::kiIndexBuffersCreated);
        const HRESULT hResult = CreateWithRetry([&] {
            return m_pxDevice->CreateIndexBuffer(2 * p_iIndexCount, iUsage, D3DFMT_INDEX16, ePool, &po_rpxIndices,
                                                 nullptr);
        });
        if (!Check(hResult, __LINE__) || po_rpxIndices == nullptr) {
            po_rpxIndices = nullptr;
            // The vertex buffer already exists at this point and would leak, as the caller sees
            // only a failure.
            if (po_rpxVertices != nullptr) {
                po_rpxVertices->Release();
                po_rpxVertices = nullptr;
            }
            return false;
        }
    }
    return true;
}

// Binds through a cache and does nothing if the stage already holds the object. A null texture is
// refused as an invalid call, so this function can't be used to unbind a stage.
CDXResult CDXGDevice::SetTexture(CDXGBaseTexture* p_pxTexture, uint32_t p_iStage)
{
    if (p_pxTexture == nullptr || m_pxDevice == nullptr || p_iStage >= static_cast<uint32_t>(kiTextureSlotCount)) {
        return CDXResult(static_cast<int32_t>(D3DERR_INVALIDCALL));
    }
    // An animated texture changes its Direct3D texture under the same
    // object, so it is sent again every time.
    if (m_xStates.GetBoundTexture(p_iStage) == p_pxTexture && p_pxTexture->GetClass() != kTC_Animated) {
        return CDXResult();
    }
    m_xFrameStats.Count(CFrameStats::kiTextureBinds);
    m_xStates.SetBoundTexture(p_iStage, p_pxTexture);
    Check(m_pxDevice->SetTexture(p_iStage, p_pxTexture->GetBaseTexture()), __LINE__);
    // The result of the call checked just above.
    return m_xLastResult;
}

// Sends only what differs from the last binding, and counts both the changes and the calls saved.
// The device must not be null, which both callers test first.
void CDXGDevice::BindBuffers(uint32_t p_iFVF, IDirect3DVertexBuffer9* p_pxVertices, uint32_t p_iStride,
                             IDirect3DIndexBuffer9* p_pxIndices)
{
    if (p_iFVF != m_iCurrentFVF) {
        m_xFrameStats.Count(CFrameStats::kiFVFChanges);
        m_iCurrentFVF = p_iFVF;
        m_pxDevice->SetFVF(p_iFVF);
    }
    // With drawing switched off the buffers are tracked and counted as usual but not sent to the
    // device.
    const bool bDraw = (m_iSkipFlags & kiSkipDraw) == 0;
    if (p_pxVertices != m_pxCurrentVB) {
        if (p_pxVertices != nullptr) {
            m_xFrameStats.Count(CFrameStats::kiStreamChanges);
        }
        if (bDraw) {
            m_pxDevice->SetStreamSource(0, p_pxVertices, 0, p_iStride);
        }
        m_pxCurrentVB = p_pxVertices;
    } else if (p_pxVertices != nullptr) {
        m_xFrameStats.Count(CFrameStats::kiStreamsSkipped);
    }
    if (p_pxIndices != m_pxCurrentIB) {
        if (p_pxIndices != nullptr) {
            m_xFrameStats.Count(CFrameStats::kiIndexBufferChanges);
        }
        if (bDraw) {
            m_pxDevice->SetIndices(p_pxIndices);
        }
        m_pxCurrentIB = p_pxIndices;
    } else if (p_pxIndices != nullptr) {
        m_xFrameStats.Count(CFrameStats::kiIndexBuffersSkipped);
    }
}

// Draws the whole buffer or a part of it. p_iStart is the first index when there are indices and
// the first vertex when there are none.
void CDXGDevice::DrawVBuffer(CDXGVBuffer* p_pxBuffer, int32_t p_iPrimitiveCount, uint32_t p_iStart,
                             uint32_t p_iVertexCount, uint32_t p_iMinIndex, IDirect3DIndexBuffer9* p_pxIndexOverride)
{
    if (p_pxBuffer == nullptr || m_pxDevice == nullptr) {
        return;
    }
    IDirect3DIndexBuffer9* pxIndices = p_pxIndexOverride != nullptr ? p_pxIndexOverride : p_pxBuffer->GetIndexBuffer();
    int32_t iCount = p_iPrimitiveCount;
    // -1 means everything the buffer holds: a triangle list with 36 indices gives 12 primitives.
    // An override buffer's length isn't known here, so with one the caller must state the count,
    // and -1 ends at the test below.
    if (p_pxIndexOverride == nullptr && iCount == -1) {
        const uint32_t iElements = pxIndices != nullptr ? p_pxBuffer->GetIndexCount() : p_pxBuffer->GetVertexCount();
        iCount = PrimitiveCount(p_pxBuffer->GetPrimitiveType(), static_cast<int32_t>(iElements));
    }
    if (iCount <= 0) {
        return;
    }
    const int32_t iFormat = p_pxBuffer->GetFormat();
    BindBuffers(VertexFormatCode(iFormat), p_pxBuffer->GetVertexBuffer(), VertexFormatSize(iFormat), pxIndices);
    // Counted ahead of the skip test, so the statistics stay the same with drawing switched off.
    CountDraw(iFormat, iCount);
    if ((m_iSkipFlags & kiSkipDraw) != 0) {
        return;
    }
    FlushShaderConstants();
    const D3DPRIMITIVETYPE eType = static_cast<D3DPRIMITIVETYPE>(p_pxBuffer->GetPrimitiveType());
    if (pxIndices != nullptr) {
        // A vertex count of 0 stands for all the vertices of the buffer.
        const uint32_t iVertices = p_iVertexCount != 0 ? p_iVertexCount : p_pxBuffer->GetVertexCount();
        Check(m_pxDevice->DrawIndexedPrimitive(eType, 0, p_iMinIndex, iVertices, p_iStart, iCount), __LINE__);
    } else {
        Check(m_pxDevice->DrawPrimitive(eType, p_iStart, iCount), __LINE__);
    }
}

// Draws what has been written so far and returns the number of primitives, or 0 if there was
// nothing to draw. In skip mode the number is still returned, as if the draw had happened.
int32_t CDXGDevice::DrawStream(CDXGVStream& p_rxStream, bool p_bResetAfterDraw)
{
    // The cast is unchecked, so the stream must carry the backend that CreateVStream gives it.
    const CD3DVStreamBackend* pkBackend = static_cast<const CD3DVStreamBackend*>(p_rxStream.GetBackend());
    if (m_pxDevice == nullptr || pkBackend == nullptr) {
        return 0;
    }
    IDirect3DIndexBuffer9* pxIndices = pkBackend->GetIndexBuffer();
    const uint32_t iElements = pxIndices != nullptr ? p_rxStream.GetWrittenIndices() : p_rxStream.GetWrittenVertices();
    const int32_t iCount = PrimitiveCount(p_rxStream.GetPrimitiveType(), static_cast<int32_t>(iElements));
    // Too few elements for one primitive, such as a single vertex of a line list, end here, and
    // the stream is not marked as drawn.
    if (iCount <= 0) {
        return 0;
    }
    const int32_t iFormat = p_rxStream.GetFormat();
    BindBuffers(VertexFormatCode(iFormat), pkBackend->GetVertexBuffer(), VertexFormatSize(iFormat), pxIndices);
    CountDraw(iFormat, iCount);
    if ((m_iSkipFlags & kiSkipDraw) == 0) {
        FlushShaderConstants();
        const D3DPRIMITIVETYPE eType = static_cast<D3DPRIMITIVETYPE>(p_rxStream.GetPrimitiveType());
        if (pxIndices != nullptr) {
            Check(m_pxDevice->DrawIndexedPrimitive(eType, 0, 0, p_rxStream.GetWrittenVertices(), 0, iCount), __LINE__);
        } else {
            Check(m_pxDevice->DrawPrimitive(eType, 0, iCount), __LINE__);
        }
    }
    // Comes after the draw call, which still reads the written counts. Without the flag the
    // contents stay and can be drawn again.
    if (p_bResetAfterDraw) {
        p_rxStream.MarkDrawn();
    }
    return iCount;
}

// Both draw functions call this only with a positive count, so the conversion to unsigned loses
// nothing.
void CDXGDevice::CountDraw(int32_t p_iFormat, int32_t p_iPrimitives)
{
    m_iPrimitivesThisFrame += p_iPrimitives;
    m_xFrameStats.AddPrimitives(static_cast<uint32_t>(p_iPrimitives));
    m_xFrameStats.AddFormatPrimitives(p_iFormat, static_cast<uint32_t>(p_iPrimitives));
    m_xFrameStats.Count(CFrameStats::kiDrawCalls);
}

// Uses the top level of each texture. A missing texture, or a wrapper without a Direct3D texture,
// passes null on for that part.
void CDXGDevice::PushRenderTargetTexture(CDXGTexture* p_pxColour, CDXGTexture* p_pxDepth)
{
    IDirect3DSurface9* pxColour = nullptr;
    IDirect3DSurface9* pxDepth = nullptr;
    if (p_pxColour != nullptr && p_pxColour->GetTexture() != nullptr) {
        Check(p_pxColour->GetTexture()->GetSurfaceLevel(0, &pxColour), __LINE__);
    }
    if (p_pxDepth != nullptr && p_pxDepth->GetTexture() != nullptr) {
        Check(p_pxDepth->GetTexture()->GetSurfaceLevel(0, &pxDepth), __LINE__);
    }
    PushRenderTargetSurfaces(pxColour, pxDepth);
    // GetSurfaceLevel added a reference to each surface, which has to be given back once they have
    // been pushed.
    if (pxColour != nullptr) {
        pxColour->Release();
    }
    if (pxDepth != nullptr) {
        pxDepth->Release();
    }
}

void CDXGDevice::PushRenderTarget(CDXGTexture* p_pxColour, CDXGSurface* p_pxDepth)
{
    IDirect3DSurface9* pxColour = nullptr;
    if (p_pxColour != nullptr && p_pxColour->GetTexture() != nullptr) {
        Check(p_pxColour->GetTexture()->GetSurfaceLevel(0, &pxColour), __LINE__);
    }
    // The depth surface is borrowed from its wrapper without a new reference, so only the colour
    // surface is released below.
    PushRenderTargetSurfaces(pxColour, p_pxDepth != nullptr ? p_pxDepth->GetSurface() : nullptr);
    if (pxColour != nullptr) {
        pxColour->Release();
    }
}

// The list holds plain pointers and owns nothing. A stream must be removed before it is destroyed,
// because the two reports below read every entry. Adding the same stream twice keeps one entry.
void CDXGDevice::AddStream(CDXGVStream* p_pxStream)
{
    if (p_pxStream != nullptr) {
        m_vpxStreams.AddUniqueValue(p_pxStream);
    }
}

void CDXGDevice::RemoveStream(CDXGVStream* p_pxStream)
{
    m_vpxStreams.RemoveValue(p_pxStream);
}

// Textures and surfaces are reported as counts by class in the log, while streams are listed one
// by one with name, capacity and format in the debug output.
void CDXGDevice::ReportLiveResources()
{
    // The counts stay: the objects still decrement them when they go.
    const CLiveTextureCounts& rxCounts = LiveTextureCounts();
    if (rxCounts.Any()) {
        YLogHook::LogText(kpkResourceLogChannel, kiLogWarn,
                          "Trying to reset with unreleased textures and/or surfaces!");
        YLogHook::Log(kpkResourceLogChannel, kiLogWarn, "  -- CDXGTexture: %d", rxCounts.m_iTextures);
        YLogHook::Log(kpkResourceLogChannel, kiLogWarn, "  -- CDXGAnimatedTexture: %d", rxCounts.m_iAnimated);
        YLogHook::Log(kpkResourceLogChannel, kiLogWarn, "  -- CDXGCubeTexture: %d", rxCounts.m_iCubes);
        YLogHook::Log(kpkResourceLogChannel, kiLogWarn, "  -- CDXGVolumeTexture: %d", rxCounts.m_iVolumes);
        YLogHook::Log(kpkResourceLogChannel, kiLogWarn, "  -- CDXGSurface: %d", rxCounts.m_iSurfaces);
    }
    if (m_vpxStreams.NumEntries() == 0) {
        return;
    }
    DebugPrintf("%d unreleased streams:\n", m_vpxStreams.NumEntries());
    for (const CDXGVStream* pkStream : m_vpxStreams) {
        DebugPrintf("%s: %d Verts, %d Indices, %s\n", pkStream->GetName().c_str(),
                    static_cast<int32_t>(pkStream->GetVertexCapacity()),
                    static_cast<int32_t>(pkStream->GetIndexCapacity()), VertexFormatName(pkStream->GetFormat()));
    }
}

// Gives one warning for each stream that still holds vertices, and neither draws nor clears them.
void CDXGDevice::WarnUnflushedStreams()
{
    for (const CDXGVStream* pkStream : m_vpxStreams) {
        if (pkStream->GetWrittenVertices() > 0) {
            YLogHook::LogText(kpkResourceLogChannel, kiLogWarn, "stream not flushed since last end frame");
        }
    }
}

}  // namespace Vesk
