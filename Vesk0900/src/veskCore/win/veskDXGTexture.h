#pragma once
// Texture and surface objects: counted holders of one Direct3D texture or
// surface each. Five live counters tell the device's reset which kinds are
// still held, since Direct3D refuses to reset while default-pool objects
// live.
#include "veskCore/veskVertexFormats.h"

#include "yem/yRefPtr.h"

#include <d3d9.h>

#include <cstdint>

namespace Vesk {

class CDXGDevice;

// Direct3D textures and surfaces currently held by texture objects.
struct CLiveTextureCounts
{
    int32_t m_iTextures = 0;
    int32_t m_iAnimated = 0;
    int32_t m_iCubes = 0;
    int32_t m_iVolumes = 0;
    int32_t m_iSurfaces = 0;

    bool Any() const { return (m_iTextures | m_iAnimated | m_iCubes | m_iVolumes | m_iSurfaces) != 0; }
};
CLiveTextureCounts& LiveTextureCounts();

enum ETextureClass : int32_t
{
    kTC_2D = 1,
    kTC_Cube = 2,
    kTC_Volume = 3,
    kTC_Animated = 4
};

// What 2D, cube and volume textures share.
class CDXGBaseTexture : public YRefCounted
{
public:
    // Null once the Direct3D texture is gone.
    virtual IDirect3DBaseTexture9* GetBaseTexture() const = 0;
    virtual uint32_t GetMemorySize() const = 0;

    CDXGDevice* GetDevice() const { return m_pxDevice; }
    uint32_t GetFormat() const { return m_iFormat; }
    int32_t GetClass() const { return m_iClass; }

protected:
    CDXGBaseTexture(CDXGDevice* p_pxDevice, uint32_t p_iFormat, int32_t p_iClass)
        : m_pxDevice(p_pxDevice), m_iFormat(p_iFormat), m_iClass(p_iClass)
    {
    }

    CDXGDevice* m_pxDevice;
    uint32_t m_iFormat;
    int32_t m_iClass;
};

class CDXGTexture : public CDXGBaseTexture
{
public:
    // Takes the caller's reference on p_pxTexture. Width and height are
    // those the texture was asked for (a scaled-down load keeps the file's).
    CDXGTexture(CDXGDevice* p_pxDevice, IDirect3DTexture9* p_pxTexture, uint32_t p_iFormat, uint32_t p_iWidth,
                uint32_t p_iHeight, bool p_bDynamic);
    ~CDXGTexture() override;

    IDirect3DBaseTexture9* GetBaseTexture() const override { return m_pxTexture; }
    uint32_t GetMemorySize() const override;
    // Level by level onto the other texture; true when any level was copied.
    virtual bool CopyTo(CDXGTexture* p_pxOther);

    // Level 0; false with pitch 0 and bits null on failure.
    bool LockRect(int32_t& po_riPitch, void*& po_rpBits, bool p_bWritable);
    void UnlockRect();

    IDirect3DTexture9* GetTexture() const { return m_pxTexture; }
    uint32_t GetWidth() const { return m_iWidth; }
    uint32_t GetHeight() const { return m_iHeight; }
    bool IsDynamic() const { return m_bDynamic; }

protected:
    bool m_bDynamic;
    IDirect3DTexture9* m_pxTexture;
    uint32_t m_iWidth;
    uint32_t m_iHeight;
};

class CDXGCubeTexture : public CDXGBaseTexture
{
public:
    CDXGCubeTexture(CDXGDevice* p_pxDevice, IDirect3DCubeTexture9* p_pxTexture, uint32_t p_iFormat, uint32_t p_iEdge);
    ~CDXGCubeTexture() override;

    IDirect3DBaseTexture9* GetBaseTexture() const override { return m_pxTexture; }
    uint32_t GetMemorySize() const override;
    IDirect3DCubeTexture9* GetTexture() const { return m_pxTexture; }
    uint32_t GetEdge() const { return m_iEdge; }

private:
    IDirect3DCubeTexture9* m_pxTexture;
    uint32_t m_iEdge;
};

class CDXGVolumeTexture : public CDXGBaseTexture
{
public:
    CDXGVolumeTexture(CDXGDevice* p_pxDevice, IDirect3DVolumeTexture9* p_pxTexture, uint32_t p_iFormat);
    ~CDXGVolumeTexture() override;

    IDirect3DBaseTexture9* GetBaseTexture() const override { return m_pxTexture; }
    uint32_t GetMemorySize() const override { return 0; }
    IDirect3DVolumeTexture9* GetTexture() const { return m_pxTexture; }

private:
    IDirect3DVolumeTexture9* m_pxTexture;
};

// A one-level texture in system memory, filled by the CPU and uploaded.
class CDXGSysMemTexture : public YRefCounted
{
public:
    CDXGSysMemTexture(CDXGDevice* p_pxDevice, IDirect3DTexture9* p_pxTexture, int32_t p_iKind, uint32_t p_iWidth,
                      uint32_t p_iHeight);
    ~CDXGSysMemTexture() override;

    bool LockRect(int32_t& po_riPitch, void*& po_rpBits, bool p_bWritable);
    void UnlockRect();
    // Uploads into the texture; with p_bFilter its mip chain is rebuilt by
    // the box filter.
    bool UpdateTexture(CDXGTexture* p_pxTexture, bool p_bFilter);

    IDirect3DTexture9* GetTexture() const { return m_pxTexture; }
    int32_t GetKind() const { return m_iKind; }
    uint32_t GetWidth() const { return m_iWidth; }
    uint32_t GetHeight() const { return m_iHeight; }

private:
    CDXGDevice* m_pxDevice;
    int32_t m_iKind;
    IDirect3DTexture9* m_pxTexture;
    uint32_t m_iWidth;
    uint32_t m_iHeight;
};

class CDXGSurface : public YRefCounted
{
public:
    CDXGSurface(CDXGDevice* p_pxDevice, IDirect3DSurface9* p_pxSurface, uint32_t p_iFormat, uint32_t p_iWidth,
                uint32_t p_iHeight);
    ~CDXGSurface() override;

    IDirect3DSurface9* GetSurface() const { return m_pxSurface; }
    uint32_t GetFormat() const { return m_iFormat; }
    uint32_t GetWidth() const { return m_iWidth; }
    uint32_t GetHeight() const { return m_iHeight; }

private:
    CDXGDevice* m_pxDevice;
    uint32_t m_iFormat;
    uint32_t m_iWidth;
    uint32_t m_iHeight;
    IDirect3DSurface9* m_pxSurface;
};

}  // namespace Vesk
