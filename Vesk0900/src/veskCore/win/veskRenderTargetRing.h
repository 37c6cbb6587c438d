#pragma once
// Texture sources and the ring of render targets. A ring lets a frame read
// what an earlier frame rendered without waiting for the GPU: each frame
// renders into the current entry, and the entry read back is the one that
// comes next in the ring, rendered count - 1 frames earlier.
#include "veskCore/win/veskDXGTexture.h"

#include "yem/DynArray.h"
#include "yem/yRefPtr.h"

#include <cstdint>

namespace Vesk {

class CDXGDevice;

class CTextureSource : public YRefCounted
{
public:
    CTextureSource() = default;
    ~CTextureSource() override = default;

    // Holds the new texture and drops the old one.
    virtual void SetTexture(CDXGTexture* p_pxTexture) { m_xTexture = p_pxTexture; }
    // The held texture with one reference added for the caller (null when
    // none).
    virtual CDXGTexture* GetTexture();

protected:
    YRefPtr<CDXGTexture> m_xTexture;
};

class CRenderTargetRing : public CTextureSource
{
public:
    struct CEntry
    {
        YRefPtr<CDXGTexture> m_xTexture;
        bool m_bUsed;
    };

    CRenderTargetRing() = default;
    ~CRenderTargetRing() override = default;

    // Count render targets of one level; on any failure the ring is empty.
    bool Create(CDXGDevice* p_pxDevice, int32_t p_iCount, uint32_t p_iWidth, uint32_t p_iHeight, int32_t p_iKind);
    void Clear();
    // Moves on one entry; the new current one is not used yet. Null when
    // empty.
    CEntry* Advance();
    // The current entry's texture with one added reference.
    CDXGTexture* GetCurrent();
    // Marks the current entry as rendered; returns its index.
    int32_t MarkUsed();

    // A ring owns its targets: what it is given is not kept.
    void SetTexture(CDXGTexture* p_pxTexture) override;
    // The previous entry's texture (one added reference) once it was
    // rendered, else null.
    CDXGTexture* GetTexture() override;

    int32_t NumEntries() const { return m_vxEntries.NumEntries(); }
    int32_t GetCurrentIndex() const { return m_iCurrent; }
    int32_t GetPreviousIndex() const { return m_iPrevious; }

private:
    DynArray<CEntry> m_vxEntries;
    int32_t m_iPrevious = 0;
    int32_t m_iCurrent = 0;
};

}  // namespace Vesk
