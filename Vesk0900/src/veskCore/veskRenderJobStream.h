#pragma once
// The render manager's job stream: a run of small jobs written one after
// the other; consecutive jobs of one material and keys share a chunk of a
// pool stream and are drawn with one call.
#include "veskCore/veskDXGStream.h"

#include "yem/yRefPtr.h"

#include <cstdint>

namespace Vesk {

class CRenderStreamPool;
class IRenderMaterials;

class CRenderJobStream
{
public:
    static constexpr int32_t kiNoFormat = 32;

    CRenderJobStream(CRenderStreamPool* p_pxPool, IRenderMaterials* p_pxMaterials);
    // Detaches without drawing.
    ~CRenderJobStream();
    CRenderJobStream(const CRenderJobStream&) = delete;
    CRenderJobStream& operator=(const CRenderJobStream&) = delete;

    // Room for one job; false when the pool has no stream of the format or
    // the writer cannot lock (empty or oversized request, failed lock).
    bool BeginJob(int32_t p_iFormat, int32_t p_iType, int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi,
                  uint32_t p_iVerts, uint32_t p_iIndices, void*& po_rpVertices, uint16_t*& po_rpiIndices,
                  int32_t& po_riBaseVertex);
    // Gives back the unwritten part of the last reservation.
    bool Commit(uint32_t p_iUnusedVerts, uint32_t p_iUnusedIndices);
    void Reset();
    void Flush();

    int32_t GetMaterial() const { return m_iMaterial; }
    int32_t GetTextureKey() const { return m_iTextureKey; }
    CDXGVStream* GetStream() const { return m_xStream.Get(); }

private:
    bool NeedsNewChunk(int32_t p_iFormat, int32_t p_iType, int32_t p_iMaterial, uint32_t p_iFlagsLo,
                       uint32_t p_iFlagsHi, uint32_t p_iVerts, uint32_t p_iIndices);
    void DrawChunk();

    uint64_t m_iMaterialKey = 0;
    int32_t m_iMaterial = -1;
    int32_t m_iTextureKey = -1;
    uint32_t m_iFlagsLo = 0;
    uint32_t m_iFlagsHi = 0;
    int32_t m_iFormat = kiNoFormat;
    int32_t m_iPrimitiveType = 1;
    YRefPtr<CDXGVStream> m_xStream;
    CVStreamWriter m_xWriter;
    CRenderStreamPool* m_pxPool;
    IRenderMaterials* m_pxMaterials;
};

}  // namespace Vesk
