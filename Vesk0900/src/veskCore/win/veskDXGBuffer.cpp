/*
 * Wraps pairs of Direct3D vertex and index buffers in two ways. CDXGVBuffer is addressed in whole
 * vertices and indices and checks each range against its counts before locking. CD3DVStreamBackend
 * is addressed in bytes and leaves the placing of data to its caller, passing drawing and
 * registration of the stream on to the device. Both own the buffers they are given and release
 * them on destruction, and both send Direct3D results through Check, so a failed lock comes back
 * as null.
 */
#include "veskCore/win/veskDXGBuffer.h"

#include "veskCore/veskDXResult.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "yem/yPlatform.h"

namespace Vesk {

namespace {

constexpr const char* kpkBufferSource = "veskDXGVBuffer";
constexpr const char* kpkStreamSource = "veskDXGVStream";

bool Check(HRESULT p_hResult, const char* p_pkSource, int32_t p_iLine)
{
    return CDXResult(static_cast<int32_t>(p_hResult)).Check(p_pkSource, p_iLine);
}

// The sum is taken in 64 bits because it could wrap in 32: first 0xFFFFFFFF with count 2 would
// give 1 and pass. A count of zero is refused, since Direct3D reads a lock of offset 0 and size 0
// as the whole buffer.
bool InRange(uint32_t p_iFirst, uint32_t p_iCount, uint32_t p_iTotal)
{
    return p_iCount > 0 && uint64_t(p_iFirst) + p_iCount <= p_iTotal;
}

// Nulls the pointer after the release, so a second call does nothing.
template <class T>
void ReleaseD3D(T*& p_rpxObject)
{
    if (p_rpxObject != nullptr) {
        p_rpxObject->Release();
        p_rpxObject = nullptr;
    }
}

void DebuggerLine(const char* p_pkLine)
{
    DebugPrintf("%s\n", p_pkLine);
}

// The writer's lines go to the debugger output once Direct3D streams exist.
const bool g_bStreamOutput = (SetStreamDebugOutput(&DebuggerLine), true);

}  // namespace

CDXGVBuffer::CDXGVBuffer(CDXGDevice* p_pxDevice, IDirect3DVertexBuffer9* p_pxVertices,
                         IDirect3DIndexBuffer9* p_pxIndices, int32_t p_iFormat, int32_t p_iPrimitiveType,
                         uint32_t p_iVertexCount, uint32_t p_iIndexCount, uint32_t p_iId, const char* p_pkOwner,
                         const char* p_pkResource, uint32_t p_iFlags)
    : m_pxVertices(p_pxVertices),
      m_pxIndices(p_pxIndices),
      m_pxDevice(p_pxDevice),
      m_iFormat(p_iFormat),
      m_iPrimitiveType(p_iPrimitiveType),
      m_iVertexCount(p_iVertexCount),
      m_iIndexCount(p_iIndexCount),
      m_iId(p_iId),
      m_sName(
          YStr::Create("%s: %s", p_pkOwner != nullptr ? p_pkOwner : "", p_pkResource != nullptr ? p_pkResource : "")),
      m_iFlags(p_iFlags)
{
    (void)g_bStreamOutput;
}

CDXGVBuffer::~CDXGVBuffer()
{
    ReleaseD3D(m_pxVertices);
    ReleaseD3D(m_pxIndices);
}

// Direct3D allows the discard flag only on dynamic buffers, so for others the request is dropped
// and the lock is an ordinary one that keeps the contents.
uint32_t CDXGVBuffer::LockFlags(bool p_bDiscard) const
{
    return p_bDiscard && (m_iFlags & kiBufferDynamic) != 0 ? D3DLOCK_DISCARD : 0;
}

void* CDXGVBuffer::LockVertices(uint32_t p_iFirst, uint32_t p_iCount, bool p_bDiscard)
{
    if (m_pxVertices == nullptr || !InRange(p_iFirst, p_iCount, m_iVertexCount)) {
        return nullptr;
    }
    // Direct3D locks by bytes: with a vertex size of 32, first 10 and count 4 become offset 320
    // and length 128.
    const uint32_t iSize = VertexFormatSize(m_iFormat);
    void* pData = nullptr;
    if (!Check(m_pxVertices->Lock(iSize * p_iFirst, iSize * p_iCount, &pData, LockFlags(p_bDiscard)), kpkBufferSource,
               __LINE__)) {
        // Null means that nothing is locked, so the caller must call UnlockVertices only after a
        // non-null result.
        return nullptr;
    }
    return pData;
}

void CDXGVBuffer::UnlockVertices()
{
    if (m_pxVertices != nullptr) {
        Check(m_pxVertices->Unlock(), kpkBufferSource, __LINE__);
    }
}

uint16_t* CDXGVBuffer::LockIndices(uint32_t p_iFirst, uint32_t p_iCount, bool p_bDiscard)
{
    if (m_pxIndices == nullptr || !InRange(p_iFirst, p_iCount, m_iIndexCount)) {
        return nullptr;
    }
    void* pData = nullptr;
    // Indices are 16 bits wide, hence the factor 2: first 6 and count 3 lock 6 bytes at offset 12.
    if (!Check(m_pxIndices->Lock(2 * p_iFirst, 2 * p_iCount, &pData, LockFlags(p_bDiscard)), kpkBufferSource,
               __LINE__)) {
        return nullptr;
    }
    return static_cast<uint16_t*>(pData);
}

void CDXGVBuffer::UnlockIndices()
{
    if (m_pxIndices != nullptr) {
        Check(m_pxIndices->Unlock(), kpkBufferSource, __LINE__);
    }
}

CD3DVStreamBackend::CD3DVStreamBackend(CDXGDevice* p_pxDevice, IDirect3DVertexBuffer9* p_pxVertices,
                                       IDirect3DIndexBuffer9* p_pxIndices)
    : m_pxDevice(p_pxDevice), m_pxVertices(p_pxVertices), m_pxIndices(p_pxIndices)
{
}

// Only the buffers are released; the device is borrowed and must outlive this object.
CD3DVStreamBackend::~CD3DVStreamBackend()
{
    ReleaseD3D(m_pxVertices);
    ReleaseD3D(m_pxIndices);
}

// Discard hands back fresh memory and gives up the old contents. Without it, the no-overwrite flag
// promises Direct3D that data used by earlier draws since the last discard stays untouched, so the
// caller must write only beyond that data; breaking the promise can corrupt draws still in
// progress.
void* CD3DVStreamBackend::LockVertices(uint32_t p_iOffset, uint32_t p_iBytes, bool p_bDiscard)
{
    void* pData = nullptr;
    if (m_pxVertices == nullptr ||
        !Check(m_pxVertices->Lock(p_iOffset, p_iBytes, &pData, p_bDiscard ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE),
               kpkStreamSource, __LINE__)) {
        return nullptr;
    }
    return pData;
}

uint16_t* CD3DVStreamBackend::LockIndices(uint32_t p_iOffset, uint32_t p_iBytes, bool p_bDiscard)
{
    void* pData = nullptr;
    if (m_pxIndices == nullptr ||
        !Check(m_pxIndices->Lock(p_iOffset, p_iBytes, &pData, p_bDiscard ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE),
               kpkStreamSource, __LINE__)) {
        return nullptr;
    }
    return static_cast<uint16_t*>(pData);
}

// False covers both a missing buffer and a failed unlock.
bool CD3DVStreamBackend::UnlockVertices()
{
    return m_pxVertices != nullptr && Check(m_pxVertices->Unlock(), kpkStreamSource, __LINE__);
}

bool CD3DVStreamBackend::UnlockIndices()
{
    return m_pxIndices != nullptr && Check(m_pxIndices->Unlock(), kpkStreamSource, __LINE__);
}

int32_t CD3DVStreamBackend::Draw(CDXGVStream& p_rxStream)
{
    return m_pxDevice != nullptr ? m_pxDevice->DrawStream(p_rxStream, false) : 0;
}

// The device receives the plain address of the stream, so a stream has to be detached before it is
// destroyed.
void CD3DVStreamBackend::Attach(CDXGVStream& p_rxStream)
{
    if (m_pxDevice != nullptr) {
        m_pxDevice->AddStream(&p_rxStream);
    }
}

void CD3DVStreamBackend::Detach(CDXGVStream& p_rxStream)
{
    if (m_pxDevice != nullptr) {
        m_pxDevice->RemoveStream(&p_rxStream);
    }
}

}  // namespace Vesk
