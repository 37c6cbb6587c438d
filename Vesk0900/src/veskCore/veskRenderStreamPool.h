#pragma once
// The render manager's pool of dynamic streams. Each slot is keyed by
// material and two state-flag words (its stream carries format and
// primitive type); geometry of one key from many callers accumulates in one
// stream and is drawn with one call when the pool is drawn, or earlier when
// the slot must be taken for another key.
#include "veskCore/veskDXGStream.h"

#include "yem/yRefPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Vesk {

// What the pool and the job stream need of the material renderer.
class IRenderMaterials
{
public:
    virtual ~IRenderMaterials() = default;
    virtual void SetMaterialByID(int32_t p_iID, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi) = 0;
    virtual uint64_t GetMaterialKey(int32_t p_iID) const = 0;
    // -1 when the material's textures do not batch.
    virtual int32_t GetTextureKey(int32_t p_iID) const = 0;
};

struct CRenderStreamSlot
{
    int32_t m_iMaterial = -1;
    uint32_t m_iFlagsLo = 0;
    uint32_t m_iFlagsHi = 0;
    YRefPtr<CDXGVStream> m_xStream;
    CVStreamWriter m_xWriter;
};

// The pool's configuration, bounded: at least 15 streams (one of each
// fixed format plus four of the first) and 16-bit pool indices.
struct CRenderPoolConfig
{
    static constexpr int32_t kiMinStreams = 15;
    static constexpr int32_t kiMaxStreams = 256;
    static constexpr int32_t kiMinVerts = 3;
    static constexpr int32_t kiMaxVerts = 65535;

    int32_t m_iNumStreams = 30;
    int32_t m_iNumVertsPerStream = 7000;

    // Clamps both values; false when one had to be changed.
    bool Clamp();
};

class CRenderStreamPool
{
public:
    static constexpr int32_t kiKeptSlots = 6;
    static constexpr int32_t kiTriangleList = 4;

    // Makes one pool stream (format, vertices, indices, name); null on failure.
    using StreamFactory = std::function<CDXGVStream*(int32_t, uint32_t, uint32_t, const char*)>;

    // The formats of a pool of p_iCount slots, in slot order.
    static std::vector<int32_t> Composition(int32_t p_iCount);
    // "VF_PNUV1 Stream", ...
    static const char* StreamName(int32_t p_iFormat);

    void SetMaterials(IRenderMaterials* p_pxMaterials) { m_pxMaterials = p_pxMaterials; }
    // Frees the old pool and makes new slots; false (and the slots made so
    // far left without later streams) when a stream cannot be created.
    bool Build(const CRenderPoolConfig& p_krConfig, const StreamFactory& p_krFactory);
    // Unlocks every writer and drops every stream; the slots stay.
    void Release();
    void Clear() { m_vpxSlots.clear(); }

    // Null when no slot has the format.
    CDXGVStream* FindStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts, uint32_t p_iIndices,
                            int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi);
    // Null when no slot has the format and primitive type.
    CVStreamWriter* GetObjectStream(int32_t p_iFormat, int32_t p_iType, uint32_t p_iVerts, uint32_t p_iIndices,
                                    int32_t p_iMaterial, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi);
    void FlushStream(int32_t p_iSlot);
    // Draws every slot and forgets the keys of the drawn ones.
    void DrawAll();
    // Frame start: the keys of all but the last kiKeptSlots slots.
    void ForgetKeys();

    int32_t NumSlots() const { return int32_t(m_vpxSlots.size()); }
    CRenderStreamSlot& Slot(int32_t p_iIndex) { return *m_vpxSlots[size_t(p_iIndex)]; }
    int32_t GetVertsPerStream() const { return m_iVertsPerStream; }

    // Frame statistics; TakeStats returns them and zeroes them.
    void TakeStats(int32_t po_aiStats[3]);
    int32_t m_iStreamsUsed = 0;
    int32_t m_iMostVertices = 0;
    int32_t m_iOverflows = 0;

private:
    void DrawSlot(CRenderStreamSlot& p_rxSlot);
    void ApplyAndFlush(CRenderStreamSlot& p_rxSlot);
    void Claim(CRenderStreamSlot& p_rxSlot, int32_t p_iType, int32_t p_iMaterial, uint32_t p_iFlagsLo,
               uint32_t p_iFlagsHi);
    void NoteUse(int32_t p_iSlot, int64_t p_iVertices);
    bool HasRoom(const CDXGVStream& p_krStream, uint32_t p_iVerts, uint32_t p_iIndices) const;

    std::vector<std::unique_ptr<CRenderStreamSlot>> m_vpxSlots;
    IRenderMaterials* m_pxMaterials = nullptr;
    int32_t m_iVertsPerStream = 0;
};

}  // namespace Vesk
