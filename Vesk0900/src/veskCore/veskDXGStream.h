#pragma once
// Dynamic vertex/index streams and the writer that fills them. A stream is
// a pair of dynamic buffers that renderers refill every frame: locked with
// discard when empty and with no-overwrite while it fills, so the driver
// never waits for the GPU within a frame, and drawn when full or flushed.
// The writer locks a whole stream once and hands out consecutive pieces.
#include "yem/yRefPtr.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

namespace Vesk {

class CDXGVStream;
class CVertexHeapAlloc;

// Where the writer's "Lock failed" lines go (the debugger output on
// Windows); null drops them.
using StreamDebugOutput = void (*)(const char* p_pkLine);
StreamDebugOutput SetStreamDebugOutput(StreamDebugOutput p_pfOutput);

// The device side of a stream: its buffers and the device that draws it.
class IVStreamBackend
{
public:
    virtual ~IVStreamBackend() = default;
    virtual bool HasVertexBuffer() const = 0;
    virtual bool HasIndexBuffer() const = 0;
    // Locks p_iBytes from p_iOffset, discarding the buffer's content first
    // or promising not to overwrite what was written; null on failure.
    virtual void* LockVertices(uint32_t p_iOffset, uint32_t p_iBytes, bool p_bDiscard) = 0;
    virtual uint16_t* LockIndices(uint32_t p_iOffset, uint32_t p_iBytes, bool p_bDiscard) = 0;
    virtual bool UnlockVertices() = 0;
    virtual bool UnlockIndices() = 0;
    // Draws the written part; the stream clears its counts afterwards.
    virtual int32_t Draw(CDXGVStream& p_rxStream) = 0;
    // The device's stream list: on creation and in the destructor.
    virtual void Attach(CDXGVStream& p_rxStream) = 0;
    virtual void Detach(CDXGVStream& p_rxStream) = 0;
};

class CDXGVStream : public YRefCounted
{
public:
    // The name is owner + ": " + resource, e.g. "...::OnInit: VStream (Init)".
    CDXGVStream(std::unique_ptr<IVStreamBackend> p_pxBackend, int32_t p_iFormat, int32_t p_iPrimitiveType,
                uint32_t p_iVertexCapacity, uint32_t p_iIndexCapacity, uint32_t p_iId, const char* p_pkOwner,
                const char* p_pkResource);
    ~CDXGVStream() override;
    CDXGVStream(const CDXGVStream&) = delete;
    CDXGVStream& operator=(const CDXGVStream&) = delete;

    // Appends room for the counts behind what is written. Refused (false,
    // counts unchanged) without both buffers or past either capacity.
    bool Lock(uint32_t p_iVertexCount, uint32_t p_iIndexCount, void*& po_rpVertices, uint16_t*& po_rpiIndices);
    // Gives back the unwritten rest of the last lock and unlocks.
    bool Unlock(uint32_t p_iSpareVertices, uint32_t p_iSpareIndices);
    // The vertex half of Lock, for streams without indices; null when refused.
    void* LockVB(uint32_t p_iVertexCount);
    bool UnlockVB();
    // Draws what is written and starts over; 0 when nothing was written.
    // With "RenderTests"/"SkipStreamedMeshes" on it only starts over.
    int32_t Flush();
    // After the device drew the stream.
    void MarkDrawn();

    int32_t GetFormat() const { return m_iFormat; }
    int32_t GetPrimitiveType() const { return m_iPrimitiveType; }
    // The render manager's pool hands a stream to callers of any primitive
    // type; the vertex layout stays the format's.
    void SetPrimitiveType(int32_t p_iType) { m_iPrimitiveType = p_iType; }
    uint32_t GetVertexCapacity() const { return m_iVertexCapacity; }
    uint32_t GetIndexCapacity() const { return m_iIndexCapacity; }
    uint32_t GetWrittenVertices() const { return m_iWrittenVertices; }
    uint32_t GetWrittenIndices() const { return m_iWrittenIndices; }
    uint32_t GetId() const { return m_iId; }
    const YStr& GetName() const { return m_sName; }
    IVStreamBackend* GetBackend() const { return m_pxBackend.get(); }

private:
    bool Fits(uint32_t p_iUsed, uint32_t p_iCount, uint32_t p_iCapacity) const;

    std::unique_ptr<IVStreamBackend> m_pxBackend;
    int32_t m_iFormat;
    int32_t m_iPrimitiveType;
    uint32_t m_iVertexCapacity;
    uint32_t m_iIndexCapacity;
    uint32_t m_iWrittenVertices = 0;
    uint32_t m_iWrittenIndices = 0;
    uint32_t m_iVertexSize;
    uint32_t m_iId;
    YStr m_sName;
};

// Hands out consecutive pieces of one locked stream (or of a vertex-heap
// allocation). Not counted; holds one reference to its stream.
class CVStreamWriter
{
public:
    CVStreamWriter() = default;
    // Drops the stream without unlocking it.
    ~CVStreamWriter() = default;
    CVStreamWriter(const CVStreamWriter&) = delete;
    CVStreamWriter& operator=(const CVStreamWriter&) = delete;

    void SetStream(CDXGVStream* p_pxStream);
    CDXGVStream* GetStream() const { return m_xStream.Get(); }
    // Unlocks an allocation already set, then writes into the new one.
    void SetAllocation(CVertexHeapAlloc* p_pxAlloc);
    // With no-flush set a full stream refuses instead of being drawn.
    void SetNoFlush(bool p_bOn) { m_bNoFlush = p_bOn; }

    // Room for the counts: pointers into the locked memory and the index of
    // the first vertex handed out. po_rbFlushed tells that the full stream
    // was drawn first and the piece starts a fresh one. Refused for empty
    // requests and for requests larger than the whole stream.
    bool DoLock(uint32_t p_iVertexCount, uint32_t p_iIndexCount, void*& po_rpVertices, uint16_t*& po_rpiIndices,
                int32_t& po_riBaseVertex, bool& po_rbFlushed);
    bool Lock(uint32_t p_iVertexCount, uint32_t p_iIndexCount, void*& po_rpVertices, uint16_t*& po_rpiIndices,
              int32_t& po_riBaseVertex);
    // Gives back room reserved by the last Lock but not written.
    void Advance(uint32_t p_iVertexCount, uint32_t p_iIndexCount);
    bool WouldOverflow(uint32_t p_iVertexCount, uint32_t p_iIndexCount) const;
    // Returns the spare rest to the stream and unlocks it.
    bool Unlock();
    // Unlocks and draws the stream.
    int32_t UnlockAndFlush();

    bool IsLocked() const { return m_pcVertexBase != nullptr; }
    uint32_t GetVerticesUsed() const { return m_iVerticesUsed; }
    uint32_t GetIndicesUsed() const { return m_iIndicesUsed; }

private:
    // Refused for counts above the allocation's.
    bool LockAllocation(uint32_t p_iVertexCount, uint32_t p_iIndexCount, void*& po_rpVertices, uint16_t*& po_rpiIndices,
                        int32_t& po_riBaseVertex);
    void Forget();

    CVertexHeapAlloc* m_pxAlloc = nullptr;
    uint8_t* m_pcVertexBase = nullptr;
    uint16_t* m_piIndexBase = nullptr;
    uint32_t m_iVerticesUsed = 0;
    uint32_t m_iIndicesUsed = 0;
    uint32_t m_iVertexSize = 0;
    bool m_bNoFlush = false;
    YRefPtr<CDXGVStream> m_xStream;
};

}  // namespace Vesk
