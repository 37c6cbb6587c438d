/*
 * Holds Direct3D textures and surfaces for the engine and gives the CPU access to them.
 * Constructors take over the caller's reference; for 2D, cube and volume textures and surfaces
 * they also raise a shared live counter, which the destructor lowers again. Pixels usually travel
 * from a locked system-memory texture through UpdateTexture into a device texture, with the lower
 * mip levels optionally filtered from level 0. CopyTo moves existing levels from one texture to
 * another instead.
 */
#include "veskCore/win/veskDXGTexture.h"

#include "veskCore/win/veskD3DXLoader.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <algorithm>

namespace Vesk {

namespace {

// Counts one held Direct3D object of a kind while it is not null.
template <class T>
void Hold(T* p_pxObject, int32_t& p_riCounter)
{
    if (p_pxObject != nullptr) {
        ++p_riCounter;
    }
}

// Must mirror Hold on the same counter, or the live counts drift and a reset is told the wrong
// thing. Nulling the pointer keeps a second call from lowering the count twice.
template <class T>
void Drop(T*& p_rpxObject, int32_t& p_riCounter)
{
    if (p_rpxObject != nullptr) {
        p_rpxObject->Release();
        p_rpxObject = nullptr;
        --p_riCounter;
    }
}

// Clears both outputs first, so a failed lock cannot leave the caller with an old pitch or
// address. The pitch is the byte distance between rows and may exceed the width in bytes, so rows
// must be stepped by it.
bool LockLevel0(IDirect3DTexture9* p_pxTexture, int32_t& po_riPitch, void*& po_rpBits, bool p_bWritable)
{
    po_riPitch = 0;
    po_rpBits = nullptr;
    D3DLOCKED_RECT xLocked = {};
    if (p_pxTexture == nullptr ||
        FAILED(p_pxTexture->LockRect(0, &xLocked, nullptr, p_bWritable ? 0 : D3DLOCK_READONLY))) {
        return false;
    }
    po_riPitch = xLocked.Pitch;
    po_rpBits = xLocked.pBits;
    return true;
}

}  // namespace

// Created on first use, so textures built during static initialization are counted too.
CLiveTextureCounts& LiveTextureCounts()
{
    static CLiveTextureCounts s_xCounts;
    return s_xCounts;
}

CDXGTexture::CDXGTexture(CDXGDevice* p_pxDevice, IDirect3DTexture9* p_pxTexture, uint32_t p_iFormat, uint32_t p_iWidth,
                         uint32_t p_iHeight, bool p_bDynamic)
    : CDXGBaseTexture(p_pxDevice, p_iFormat, kTC_2D),
      m_bDynamic(p_bDynamic),
      m_pxTexture(p_pxTexture),
      m_iWidth(p_iWidth),
      m_iHeight(p_iHeight)
{
    Hold(m_pxTexture, LiveTextureCounts().m_iTextures);
}

CDXGTexture::~CDXGTexture()
{
    Drop(m_pxTexture, LiveTextureCounts().m_iTextures);
}

// Computed from the size the texture was asked for, not from Direct3D, so after a scaled-down load
// it reflects the larger file size.
uint32_t CDXGTexture::GetMemorySize() const
{
    return TextureMemorySize(KindOfFormat(m_iFormat), m_iWidth, m_iHeight);
}

// Copies as many levels as both textures have: with 9 levels here and 1 in the other, only level 0
// is copied. A failed level does not stop the later ones, so true can also mean a partial copy.
// Direct3D's UpdateSurface needs the source in system memory and the destination in the default
// pool.
bool CDXGTexture::CopyTo(CDXGTexture* p_pxOther)
{
    if (m_pxTexture == nullptr || p_pxOther == nullptr || p_pxOther->m_pxTexture == nullptr || m_pxDevice == nullptr) {
        return false;
    }
    const DWORD iLevels = std::min(m_pxTexture->GetLevelCount(), p_pxOther->m_pxTexture->GetLevelCount());
    bool bCopied = false;
    for (DWORD iLevel = 0; iLevel < iLevels; ++iLevel) {
        IDirect3DSurface9* pxSource = nullptr;
        IDirect3DSurface9* pxDest = nullptr;
        m_pxTexture->GetSurfaceLevel(iLevel, &pxSource);
        p_pxOther->m_pxTexture->GetSurfaceLevel(iLevel, &pxDest);
        const bool bBoth = pxSource != nullptr && pxDest != nullptr;
        if (bBoth && m_pxDevice->UpdateSurface(pxSource, nullptr, pxDest, nullptr).Succeeded()) {
            bCopied = true;
        }
        // GetSurfaceLevel adds a reference to each surface, so both are released on every pass,
        // even when only one was obtained.
        if (pxSource != nullptr) {
            pxSource->Release();
        }
        if (pxDest != nullptr) {
            pxDest->Release();
        }
        if (!bBoth) {
            break;
        }
    }
    return bCopied;
}

bool CDXGTexture::LockRect(int32_t& po_riPitch, void*& po_rpBits, bool p_bWritable)
{
    return LockLevel0(m_pxTexture, po_riPitch, po_rpBits, p_bWritable);
}

void CDXGTexture::UnlockRect()
{
    if (m_pxTexture != nullptr) {
        m_pxTexture->UnlockRect(0);
    }
}

CDXGCubeTexture::CDXGCubeTexture(CDXGDevice* p_pxDevice, IDirect3DCubeTexture9* p_pxTexture, uint32_t p_iFormat,
                                 uint32_t p_iEdge)
    : CDXGBaseTexture(p_pxDevice, p_iFormat, kTC_Cube), m_pxTexture(p_pxTexture), m_iEdge(p_iEdge)
{
    Hold(m_pxTexture, LiveTextureCounts().m_iCubes);
}

CDXGCubeTexture::~CDXGCubeTexture()
{
    Drop(m_pxTexture, LiveTextureCounts().m_iCubes);
}

uint32_t CDXGCubeTexture::GetMemorySize() const
{
    const uint64_t iBytes = uint64_t(m_iEdge) * m_iEdge * m_iEdge * 8 / 3;
    return iBytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(iBytes);
}

CDXGVolumeTexture::CDXGVolumeTexture(CDXGDevice* p_pxDevice, IDirect3DVolumeTexture9* p_pxTexture, uint32_t p_iFormat)
    : CDXGBaseTexture(p_pxDevice, p_iFormat, kTC_Volume), m_pxTexture(p_pxTexture)
{
    Hold(m_pxTexture, LiveTextureCounts().m_iVolumes);
}

CDXGVolumeTexture::~CDXGVolumeTexture()
{
    Drop(m_pxTexture, LiveTextureCounts().m_iVolumes);
}

// Leaves the live counters alone, since system-memory textures do not block a device reset; the
// destructor therefore releases without Drop.
CDXGSysMemTexture::CDXGSysMemTexture(CDXGDevice* p_pxDevice, IDirect3DTexture9* p_pxTexture, int32_t p_iKind,
                                     uint32_t p_iWidth, uint32_t p_iHeight)
    : m_pxDevice(p_pxDevice), m_iKind(p_iKind), m_pxTexture(p_pxTexture), m_iWidth(p_iWidth), m_iHeight(p_iHeight)
{
}

CDXGSysMemTexture::~CDXGSysMemTexture()
{
    if (m_pxTexture != nullptr) {
        m_pxTexture->Release();
    }
}

// Pixels meant for upload need a writable lock: a read-only one does not mark the area as changed,
// and Direct3D's UpdateTexture transfers only changed areas.
bool CDXGSysMemTexture::LockRect(int32_t& po_riPitch, void*& po_rpBits, bool p_bWritable)
{
    return LockLevel0(m_pxTexture, po_riPitch, po_rpBits, p_bWritable);
}

void CDXGSysMemTexture::UnlockRect()
{
    if (m_pxTexture != nullptr) {
        m_pxTexture->UnlockRect(0);
    }
}

bool CDXGSysMemTexture::UpdateTexture(CDXGTexture* p_pxTexture, bool p_bFilter)
{
    if (m_pxTexture == nullptr || p_pxTexture == nullptr || p_pxTexture->GetTexture() == nullptr ||
        m_pxDevice == nullptr || m_pxDevice->GetD3DDevice() == nullptr) {
        return false;
    }
    if (FAILED(m_pxDevice->GetD3DDevice()->UpdateTexture(m_pxTexture, p_pxTexture->GetTexture()))) {
        return false;
    }
    // The first call may load the D3DX library, even when no filtering is wanted.
    const CD3DXLoader& krD3DX = GetD3DXLoader();
    // Filtering is optional: if the function is missing or fails, the result is still true,
    // because the upload itself succeeded. Source level 0 means that the levels below are rebuilt
    // from the pixels just uploaded.
    if (p_bFilter && krD3DX.m_pfFilterTexture != nullptr) {
        krD3DX.m_pfFilterTexture(p_pxTexture->GetTexture(), nullptr, 0, D3DX_FILTER_BOX);
    }
    return true;
}

CDXGSurface::CDXGSurface(CDXGDevice* p_pxDevice, IDirect3DSurface9* p_pxSurface, uint32_t p_iFormat, uint32_t p_iWidth,
                         uint32_t p_iHeight)
    : m_pxDevice(p_pxDevice), m_iFormat(p_iFormat), m_iWidth(p_iWidth), m_iHeight(p_iHeight), m_pxSurface(p_pxSurface)
{
    Hold(m_pxSurface, LiveTextureCounts().m_iSurfaces);
}

// Releases the reference taken over in the constructor and lowers the surface count, which a reset
// needs to see at zero.
CDXGSurface::~CDXGSurface()
{
    Drop(m_pxSurface, LiveTextureCounts().m_iSurfaces);
}

}  // namespace Vesk
