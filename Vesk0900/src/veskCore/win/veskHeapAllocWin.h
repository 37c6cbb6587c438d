#pragma once
// The device buffer of a vertex-heap page: a static CDXGVBuffer whose
// ranges are locked without discarding, since other meshes live in the
// rest of the buffer.
#include "veskCore/veskHeapAlloc.h"
#include "veskCore/win/veskDXGBuffer.h"

#include "yem/yRefPtr.h"

namespace Vesk {

class CDXGHeapPageBuffer : public IHeapPageBuffer
{
public:
    // Holds one reference to the buffer.
    explicit CDXGHeapPageBuffer(CDXGVBuffer* p_pxBuffer) : m_xBuffer(p_pxBuffer) {}

    void* LockVertices(int32_t p_iFirst, int32_t p_iCount) override;
    void UnlockVertices() override;
    uint16_t* LockIndices(int32_t p_iFirst, int32_t p_iCount) override;
    void UnlockIndices() override;

    // The buffer that draws the page's queued allocations.
    CDXGVBuffer* GetVBuffer() const { return m_xBuffer.Get(); }

private:
    YRefPtr<CDXGVBuffer> m_xBuffer;
};

}  // namespace Vesk
