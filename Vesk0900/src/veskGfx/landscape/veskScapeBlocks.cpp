// Block geometry of the terrain renderer.
#include "veskGfx/landscape/veskScapeBlocks.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

// Bytes held by the block caches of the whole process: Store adds and Drop subtracts, and both
// must use the same sizes per vertex and index.
int64_t s_iScapeGeometryBytes = 0;
float s_fScapeGlobalSeaLevel = CRenderContext::kfDefaultSeaLevel;

// Samples lie 2 units apart, so a block 32 units wide owns samples 0-15; sample 16 is sample 0 of
// the next block.
constexpr int32_t kiScapeBlockSamples = 16;
// Maps a record byte of 0-255 to a texture coordinate of 0-4.
constexpr float kfScapeSlopeScale = 4.0f / 255.0f;
// Evenly spread inner grid points: what a record outside the array stands for.
constexpr uint8_t kaiScapeFlatSlopeRecord[CTerrain::kiSlopeRecordBytes] = {
    0,  63, 127, 191, 63, 127, 191, 63,  127, 191, 63,  127, 191, 63,  127, 191,
    63, 63, 63,  63,  63, 127, 127, 127, 127, 127, 191, 191, 191, 191, 191};

// The offsets are relative to the patch's origin block. A true result also means the patch is not
// null, which callers rely on before using it.
bool ScapePatchCovers(const ITerrainPatch* p_pkPatch, int32_t p_iDX, int32_t p_iDY)
{
    return p_pkPatch != nullptr && p_iDX >= 0 && p_iDY >= 0 && p_iDX < p_pkPatch->GetWidthBlocks() &&
           p_iDY < p_pkPatch->GetHeightBlocks();
}

float ScapeLerp(float p_fP, float p_fQ, float p_fF)
{
    return p_fP + (p_fQ - p_fP) * p_fF;
}

// The eight edge values around a cell group: L0 L1 R0 R1 B0 B1 T0 T1.
void ScapeSlopeEdges(const uint8_t* p_pkiRecord, int32_t p_iCellX, int32_t p_iCellY, float (&po_rafEdges)[8])
{
    // A group is 2 x 2 cells, so a block has 4 x 4 groups with three inner grid lines per axis.
    // Bytes 1-15 hold five rows of three S values, bytes 16-30 three rows of five T values. Cell
    // (2, 5) is in group (1, 2) and starts at bytes 7 and 22.
    const int32_t iGX = p_iCellX / 2;
    const int32_t iGY = p_iCellY / 2;
    const int32_t iU = iGX + 3 * iGY;
    const int32_t iV = iGX + 5 * iGY + 11;
    // The block's outer edges are not in the record; they are fixed at 0 and 4, and the bounds
    // tests keep the indices within its 31 bytes.
    po_rafEdges[0] = iGX > 0 ? p_pkiRecord[iU] * kfScapeSlopeScale : 0.0f;
    po_rafEdges[1] = iGX > 0 ? p_pkiRecord[iU + 3] * kfScapeSlopeScale : 0.0f;
    po_rafEdges[2] = iGX < 3 ? p_pkiRecord[iU + 1] * kfScapeSlopeScale : 4.0f;
    po_rafEdges[3] = iGX < 3 ? p_pkiRecord[iU + 4] * kfScapeSlopeScale : 4.0f;
    po_rafEdges[4] = iGY > 0 ? p_pkiRecord[iV] * kfScapeSlopeScale : 0.0f;
    po_rafEdges[5] = iGY > 0 ? p_pkiRecord[iV + 1] * kfScapeSlopeScale : 0.0f;
    po_rafEdges[6] = iGY < 3 ? p_pkiRecord[iV + 5] * kfScapeSlopeScale : 4.0f;
    po_rafEdges[7] = iGY < 3 ? p_pkiRecord[iV + 6] * kfScapeSlopeScale : 4.0f;
}

}  // namespace

// Takes the area of a circle in blocks, its radius widened by one block, and adds 10 to spare. A
// distance of 320 gives radius 11 and area 380.1, so 390. A distance that is not finite gives -1.
int32_t EstimateVisibleBlocks(float p_fFarDistance)
{
    if (!std::isfinite(p_fFarDistance)) {
        return -1;
    }
    const float fRadius = p_fFarDistance / 32.0f + 1.0f;
    const float fN = 3.14159265f * fRadius * fRadius;
    if (fN < 1.0f) {
        return 10;
    }
    // Tested before the cast, since a float too large for an integer must not be converted. A
    // square that overflows to infinity ends here too.
    if (!(fN < static_cast<float>(kiMaxVisibleEstimate))) {
        return kiMaxVisibleEstimate;
    }
    return static_cast<int32_t>(fN) + 10;
}

int64_t GetScapeGeometryBytes()
{
    return s_iScapeGeometryBytes;
}

float GetGlobalSeaLevel()
{
    return s_fScapeGlobalSeaLevel;
}

void SetGlobalSeaLevel(float p_fSeaLevel)
{
    s_fScapeGlobalSeaLevel = p_fSeaLevel;
}

// Looks the module up again on each call, so it may start or stop between blocks. False means the
// block was not handed on.
bool CScapeGrassLink::Notify(const CModuleMgr* p_pkMgr, int32_t p_iBlockX, int32_t p_iBlockY)
{
    CModule* pxModule = p_pkMgr != nullptr ? p_pkMgr->FindModule(kpkModuleName, -1) : nullptr;
    auto* pxGrass = dynamic_cast<IScapeBlockBuilt*>(pxModule);
    // A null module casts to a null interface, so the state is read only from a module that
    // exists.
    if (pxGrass == nullptr || pxModule->GetState() != CModule::kiStarted) {
        // Logs the first miss only; a successful call rearms the message.
        if (!m_bMissLogged) {
            m_bMissLogged = true;
            YLogHook::Log(CTerrain::kpkLogChannel, kiLogInfo, "no started %s: built blocks are not handed on",
                          kpkModuleName);
        }
        return false;
    }
    m_bMissLogged = false;
    pxGrass->OnBlockBuilt(p_iBlockX, p_iBlockY);
    return true;
}

// Takes over the buffers without touching the byte total, as the same memory stays in use.
CScapeBlockCache::CScapeBlockCache(CScapeBlockCache&& p_rxOther) noexcept : m_bBuilt(p_rxOther.m_bBuilt)
{
    for (int32_t i = 0; i < kiPageSlots; ++i) {
        m_axSlots[i] = std::move(p_rxOther.m_axSlots[i]);
        // Zeroed so that a later Drop of the source does not subtract the moved bytes a second
        // time.
        p_rxOther.m_axSlots[i].m_iVertices = 0;
        p_rxOther.m_axSlots[i].m_iIndices = 0;
    }
    p_rxOther.m_bBuilt = false;
}

void CScapeBlockCache::Drop()
{
    for (CScapeBlockSlot& rxSlot : m_axSlots) {
        // The counts must be read before they are cleared. Afterwards they are 0, so a repeated
        // Drop subtracts nothing.
        s_iScapeGeometryBytes -= 44 * int64_t{rxSlot.m_iVertices} + 2 * int64_t{rxSlot.m_iIndices};
        rxSlot.m_pxVertices.reset();
        rxSlot.m_piIndices.reset();
        rxSlot.m_iVertices = 0;
        rxSlot.m_iIndices = 0;
    }
    m_bBuilt = false;
}

// Copies the data, so the caller may reuse its arrays at once. The slot must be empty beforehand,
// because the bytes of earlier contents are not subtracted here; BuildBlock drops the cache first.
// The page must be a valid slot index.
void CScapeBlockCache::Store(int32_t p_iPage, const SScapeVertex* p_pkVertices, int32_t p_iVertices,
                             const uint16_t* p_pkiIndices, int32_t p_iIndices)
{
    CScapeBlockSlot& rxSlot = m_axSlots[p_iPage];
    rxSlot.m_pxVertices = std::make_unique<SScapeVertex[]>(static_cast<size_t>(p_iVertices));
    std::memcpy(rxSlot.m_pxVertices.get(), p_pkVertices, sizeof(SScapeVertex) * static_cast<size_t>(p_iVertices));
    rxSlot.m_piIndices = std::make_unique<uint16_t[]>(static_cast<size_t>(p_iIndices));
    std::memcpy(rxSlot.m_piIndices.get(), p_pkiIndices, sizeof(uint16_t) * static_cast<size_t>(p_iIndices));
    rxSlot.m_iVertices = p_iVertices;
    rxSlot.m_iIndices = p_iIndices;
    s_iScapeGeometryBytes += 44 * int64_t{p_iVertices} + 2 * int64_t{p_iIndices};
}

// Negative sizes count as 0, which leaves GetCache with nothing to return. Pointers from earlier
// GetCache calls are invalid afterwards.
void CScapeBlockStore::Reset(int32_t p_iWidthBlocks, int32_t p_iHeightBlocks)
{
    m_vxCaches.clear();
    m_iWidth = std::max(p_iWidthBlocks, 0);
    m_iHeight = std::max(p_iHeightBlocks, 0);
    m_vxCaches.resize(static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight));
}

void CScapeBlockStore::DropAll()
{
    for (CScapeBlockCache& rxCache : m_vxCaches) {
        rxCache.Drop();
    }
}

void CScapeBlockStore::DropChanged(const YRectList& p_krRects)
{
    int32_t iPos = 0;
    YRct xRect;
    p_krRects.BeginIter(iPos);
    while (p_krRects.Next(iPos, xRect)) {
        // The range starts one block early on both axes because a block's far edge uses samples of
        // the next one. A rectangle with left 5 and right 6 drops columns 4 and 5.
        const int32_t iX0 = std::max(xRect.left - 1, 0);
        const int32_t iY0 = std::max(xRect.top - 1, 0);
        // right and bottom are exclusive. The clamps also ensure that GetCache does not return
        // null in the loop.
        const int32_t iX1 = std::min(xRect.right - 1, m_iWidth - 1);
        const int32_t iY1 = std::min(xRect.bottom - 1, m_iHeight - 1);
        for (int32_t y = iY0; y <= iY1; ++y) {
            for (int32_t x = iX0; x <= iX1; ++x) {
                GetCache(x, y)->Drop();
            }
        }
    }
}

// Makes one fresh scratch per page. The clamp keeps page numbers within the slots that Store can
// index.
void CScapeBlockStore::SetPageCount(int32_t p_iPages)
{
    m_vxScratch.clear();
    m_vxScratch.resize(static_cast<size_t>(std::clamp(p_iPages, 0, CScapeBlockCache::kiPageSlots)));
}

// Caches lie row by row; a position off the map gives null.
CScapeBlockCache* CScapeBlockStore::GetCache(int32_t p_iBlockX, int32_t p_iBlockY)
{
    if (p_iBlockX < 0 || p_iBlockY < 0 || p_iBlockX >= m_iWidth || p_iBlockY >= m_iHeight) {
        return nullptr;
    }
    return &m_vxCaches[static_cast<size_t>(p_iBlockY) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(p_iBlockX)];
}

bool CScapeBlockStore::IsBuilt(int32_t p_iBlockX, int32_t p_iBlockY)
{
    const CScapeBlockCache* pkCache = GetCache(p_iBlockX, p_iBlockY);
    return pkCache != nullptr && pkCache->IsBuilt();
}

// Appends one 4 x 4-unit cell to the scratch of its tile's page, as 3 x 3 vertices and four quads.
// All 64 cells may share a page, so a scratch needs room for 576 vertices and 1536 indices.
// BuildBlock has to clear the counts before the first cell.
void CScapeBlockStore::BuildCell(CTerrain& p_rxTerrain, const IScapePages& p_krPages, int32_t p_iBlockX,
                                 int32_t p_iBlockY, int32_t p_iCellX, int32_t p_iCellY)
{
    // The level editor's template preview replaces tiles and heights where
    // it lies; a seam sample follows the block it belongs to, as the
    // terrain's patched height query does.
    int32_t iPatchX = 0;
    int32_t iPatchY = 0;
    const ITerrainPatch* pkPatch = p_rxTerrain.GetOverridePatch(iPatchX, iPatchY);
    const uint16_t iWord = ScapePatchCovers(pkPatch, p_iBlockX - iPatchX, p_iBlockY - iPatchY)
                               ? pkPatch->GetTile(p_iBlockX - iPatchX, p_iBlockY - iPatchY, p_iCellX, p_iCellY)
                               : p_rxTerrain.GetTile(p_iBlockX, p_iBlockY, p_iCellX, p_iCellY);
    const int32_t iPage = p_krPages.GetScapeTilePage(iWord);
    // The caches hold 16 page slots; a page past them (or past the table)
    // leaves the cell out.
    if (iPage < 0 || iPage >= GetPageCount()) {
        return;
    }
    CScapePageScratch& rxScratch = m_vxScratch[static_cast<size_t>(iPage)];
    // Starts as the whole texture, which holds if the call leaves it unwritten.
    float afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    p_krPages.GetScapeTileRect(iWord, afRect);
    const uint8_t* pkiRecord = p_rxTerrain.GetSlopeTexCoords(p_iBlockX, p_iBlockY);
    float afEdges[8];
    ScapeSlopeEdges(pkiRecord != nullptr ? pkiRecord : kaiScapeFlatSlopeRecord, p_iCellX, p_iCellY, afEdges);
    // Indices count from the page's first vertex, so the cell's starting point is kept before the
    // count moves on.
    const int32_t iFirst = rxScratch.m_iVertices;
    SScapeVertex* pxOut = rxScratch.m_vxVertices.data() + iFirst;
    for (int32_t j = 0; j < 3; ++j) {
        for (int32_t i = 0; i < 3; ++i) {
            SScapeVertex& rxV = *pxOut++;
            int32_t iBX = p_iBlockX;
            int32_t iBY = p_iBlockY;
            int32_t iSX = 2 * p_iCellX + i;
            int32_t iSY = 2 * p_iCellY + j;
            // Cell 7 with i = 2 gives 16 and so reads sample 0 of the next block. Both neighbours
            // use the same sample there, and their edges meet without a gap.
            if (iSX == kiScapeBlockSamples) {
                iSX = 0;
                ++iBX;
            }
            if (iSY == kiScapeBlockSamples) {
                iSY = 0;
                ++iBY;
            }
            // Uses the cell's own block, not the wrapped one: block 1, cell 7, i = 2 gives 32 + 28
            // + 4 = 64, the start of block 2.
            rxV.m_fX = static_cast<float>(32 * p_iBlockX + 4 * p_iCellX + 2 * i);
            rxV.m_fY = static_cast<float>(32 * p_iBlockY + 4 * p_iCellY + 2 * j);
            if (iBX >= p_rxTerrain.GetWidthBlocks() || iBY >= p_rxTerrain.GetHeightBlocks()) {
                // Past the map's far edge there is no sample to read, so the vertex gets height 0
                // and a normal pointing up.
                rxV.m_fZ = 0.0f;
                rxV.m_fNX = rxV.m_fNY = 0.0f;
                rxV.m_fNZ = 1.0f;
            } else if (ScapePatchCovers(pkPatch, iBX - iPatchX, iBY - iPatchY)) {
                rxV.m_fZ = pkPatch->GetSampleHeight(iBX - iPatchX, iBY - iPatchY, iSX, iSY);
                // Only heights are taken from the patch; its vertices are lit as flat ground.
                rxV.m_fNX = rxV.m_fNY = 0.0f;
                rxV.m_fNZ = 1.0f;
            } else {
                rxV.m_fZ = p_rxTerrain.GetSampleHeight(iBX, iBY, iSX, iSY);
                const Vec3 vNormal = p_rxTerrain.GetSampleNormal(iBX, iBY, iSX, iSY);
                rxV.m_fNX = vNormal.x;
                rxV.m_fNY = vNormal.y;
                rxV.m_fNZ = vNormal.z;
            }
            rxV.m_iColor = 0xFFFFFFFFu;
            // Steps of half the rectangle, so the tile's texture spans the cell once.
            rxV.m_fU = afRect[0] + (afRect[2] - afRect[0]) * static_cast<float>(i) * 0.5f;
            rxV.m_fV = afRect[1] + (afRect[3] - afRect[1]) * static_cast<float>(j) * 0.5f;
            // Position within the group of two cells: an even cell covers 0-0.5 and an odd one
            // 0.5-1. Cell 5 with i = 1 gives 0.75.
            const float fA = static_cast<float>(i) * 0.25f + ((p_iCellX & 1) != 0 ? 0.5f : 0.0f);
            const float fB = static_cast<float>(j) * 0.25f + ((p_iCellY & 1) != 0 ? 0.5f : 0.0f);
            // S runs from the left to the right edge values and T from the bottom to the top ones.
            // Neighbouring groups read the same record bytes on their common edge, so the
            // coordinates join up.
            rxV.m_fS = ScapeLerp(ScapeLerp(afEdges[0], afEdges[2], fA), ScapeLerp(afEdges[1], afEdges[3], fA), fB);
            rxV.m_fT = ScapeLerp(ScapeLerp(afEdges[4], afEdges[5], fA), ScapeLerp(afEdges[6], afEdges[7], fA), fB);
        }
    }
    rxScratch.m_iVertices += 9;
    uint16_t* piOut = rxScratch.m_viIndices.data() + rxScratch.m_iIndices;
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t c = 0; c < 2; ++c) {
            // The quad's first corner, with three vertices to a row. For r = 1 and c = 1 the
            // triangles are 4, 5, 7 and 7, 5, 8 after iFirst.
            const uint16_t iV = static_cast<uint16_t>(iFirst + 3 * r + c);
            const uint16_t aiQuad[6] = {iV,
                                        static_cast<uint16_t>(iV + 1),
                                        static_cast<uint16_t>(iV + 3),
                                        static_cast<uint16_t>(iV + 3),
                                        static_cast<uint16_t>(iV + 1),
                                        static_cast<uint16_t>(iV + 4)};
            std::memcpy(piOut, aiQuad, sizeof(aiQuad));
            piOut += 6;
        }
    }
    rxScratch.m_iIndices += 24;
}

// Rebuilds a block from scratch whether or not it was built before; false means the position is
// off the map. Cells are gathered per page first, so each page ends up with a single vertex and
// index array.
bool CScapeBlockStore::BuildBlock(CTerrain& p_rxTerrain, const IScapePages& p_krPages, int32_t p_iBlockX,
                                  int32_t p_iBlockY)
{
    CScapeBlockCache* pxCache = GetCache(p_iBlockX, p_iBlockY);
    if (pxCache == nullptr) {
        return false;
    }
    for (CScapePageScratch& rxScratch : m_vxScratch) {
        // Only the counts are cleared; the scratch arrays are reused and overwritten from block to
        // block.
        rxScratch.m_iVertices = 0;
        rxScratch.m_iIndices = 0;
    }
    // Must precede Store, which adds to the byte total without subtracting the old buffers.
    pxCache->Drop();
    for (int32_t iCellY = 0; iCellY < 8; ++iCellY) {
        for (int32_t iCellX = 0; iCellX < 8; ++iCellX) {
            BuildCell(p_rxTerrain, p_krPages, p_iBlockX, p_iBlockY, iCellX, iCellY);
        }
    }
    for (int32_t iPage = 0; iPage < GetPageCount(); ++iPage) {
        const CScapePageScratch& krScratch = m_vxScratch[static_cast<size_t>(iPage)];
        // Pages that no cell uses keep the empty slot left by Drop.
        if (krScratch.m_iVertices > 0) {
            pxCache->Store(iPage, krScratch.m_vxVertices.data(), krScratch.m_iVertices, krScratch.m_viIndices.data(),
                           krScratch.m_iIndices);
        }
    }
    pxCache->SetBuilt();
    ++m_iBuiltCount;
    // Called last, when the block is stored and marked as built, so the hook can already look it
    // up.
    if (m_xBuiltHook) {
        m_xBuiltHook(p_iBlockX, p_iBlockY);
    }
    return true;
}

}  // namespace Vesk
