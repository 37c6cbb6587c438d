#pragma once
// Static vertex/index buffers, and the Direct3D side of dynamic streams.
// Both are named by their owner and a resource text ending in "(Init)" or
// "(Reset)", by which a device reset lists what is still alive.
#include "veskCore/veskDXGStream.h"

#include "yem/yRefPtr.h"
#include "yem/yStr.h"

#include <d3d9.h>

#include <cstdint>

namespace Vesk {

class CDXGDevice;

// Bits of the creation flags of buffers and streams.
constexpr uint32_t kiBufferSoftwareShaders = 0x1;
constexpr uint32_t kiBufferDynamic = 0x2;

class CDXGVBuffer : public YRefCounted
{
public:
    // Takes the caller's references on both buffers (the index buffer may
    // be null).
    CDXGVBuffer(CDXGDevice* p_pxDevice, IDirect3DVertexBuffer9* p_pxVertices, IDirect3DIndexBuffer9* p_pxIndices,
                int32_t p_iFormat, int32_t p_iPrimitiveType, uint32_t p_iVertexCount, uint32_t p_iIndexCount,
                uint32_t p_iId, const char* p_pkOwner, const char* p_pkResource, uint32_t p_iFlags);
    ~CDXGVBuffer() override;
    CDXGVBuffer(const CDXGVBuffer&) = delete;
    CDXGVBuffer& operator=(const CDXGVBuffer&) = delete;

    // Null for a range outside the buffer or a failed lock. Discard is
    // used only for buffers created dynamic.
    void* LockVertices(uint32_t p_iFirst, uint32_t p_iCount, bool p_bDiscard);
    void UnlockVertices();
    uint16_t* LockIndices(uint32_t p_iFirst, uint32_t p_iCount, bool p_bDiscard);
    void UnlockIndices();

    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_pxVertices; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_pxIndices; }
    int32_t GetFormat() const { return m_iFormat; }
    int32_t GetPrimitiveType() const { return m_iPrimitiveType; }
    uint32_t GetVertexCount() const { return m_iVertexCount; }
    uint32_t GetIndexCount() const { return m_iIndexCount; }
    uint32_t GetId() const { return m_iId; }
    const YStr& GetName() const { return m_sName; }
    uint32_t GetFlags() const { return m_iFlags; }

private:
    uint32_t LockFlags(bool p_bDiscard) const;

    IDirect3DVertexBuffer9* m_pxVertices;
    IDirect3DIndexBuffer9* m_pxIndices;
    CDXGDevice* m_pxDevice;
    int32_t m_iFormat;
    int32_t m_iPrimitiveType;
    uint32_t m_iVertexCount;
    uint32_t m_iIndexCount;
    uint32_t m_iId;
    YStr m_sName;
    uint32_t m_iFlags;
};

// A stream's dynamic buffers on the device; the device draws the stream and
// keeps it in its stream list.
class CD3DVStreamBackend : public IVStreamBackend
{
public:
    // Takes the caller's references on both buffers.
    CD3DVStreamBackend(CDXGDevice* p_pxDevice, IDirect3DVertexBuffer9* p_pxVertices,
                       IDirect3DIndexBuffer9* p_pxIndices);
    ~CD3DVStreamBackend() override;
    CD3DVStreamBackend(const CD3DVStreamBackend&) = delete;
    CD3DVStreamBackend& operator=(const CD3DVStreamBackend&) = delete;

    bool HasVertexBuffer() const override { return m_pxVertices != nullptr; }
    bool HasIndexBuffer() const override { return m_pxIndices != nullptr; }
    void* LockVertices(uint32_t p_iOffset, uint32_t p_iBytes, bool p_bDiscard) override;
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t p_iBytes, bool p_bDiscard) override;
    bool UnlockVertices() override;
    bool UnlockIndices() override;
    int32_t Draw(CDXGVStream& p_rxStream) override;
    void Attach(CDXGVStream& p_rxStream) override;
    void Detach(CDXGVStream& p_rxStream) override;

    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_pxVertices; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_pxIndices; }

private:
    CDXGDevice* m_pxDevice;
    IDirect3DVertexBuffer9* m_pxVertices;
    IDirect3DIndexBuffer9* m_pxIndices;
};

}  // namespace Vesk
