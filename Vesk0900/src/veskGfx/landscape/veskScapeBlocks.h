#pragma once
// The terrain renderer's block geometry: the landscape vertex, the visible-
// block record, the per-block caches of triangle lists (one slot per texture
// page) and the builder that fills them cell by cell from the terrain.
#include "veskGfx/veskTerrain.h"

#include "yem/yRectList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Vesk {

// Vertex format 2.
struct SScapeVertex
{
    float m_fX, m_fY, m_fZ;
    float m_fNX, m_fNY, m_fNZ;
    uint32_t m_iColor;
    float m_fU, m_fV;
    float m_fS, m_fT;
};
static_assert(sizeof(SScapeVertex) == 44, "the landscape vertex is 44 bytes");

// One block in view; the fog renderer reads these records as 56 bytes with
// x and y at bytes 2 and 4.
struct CVisibleBlock
{
    uint8_t m_iDistance;
    uint8_t m_iLevel;
    int16_t m_iX;
    int16_t m_iY;
    uint8_t m_iTouchesWater;
    uint8_t m_iWithinRange;
    float m_afCullBox[6];   // origin x, y, z, size x, y, z
    float m_afRangeBox[6];  // same layout
};
static_assert(sizeof(CVisibleBlock) == 56, "a visible-block record is 56 bytes");
static_assert(offsetof(CVisibleBlock, m_iX) == 2 && offsetof(CVisibleBlock, m_iY) == 4, "block x and y at 2 and 4");

// pi (far / 32 + 1)^2 + 10 (10 below 1); -1 for a distance that is not
// finite. Bounded by kiMaxVisibleEstimate.
int32_t EstimateVisibleBlocks(float p_fFarDistance);
constexpr int32_t kiMaxVisibleEstimate = 1 << 18;

// What the builder asks of the texture pages.
class IScapePages
{
public:
    virtual ~IScapePages() = default;
    virtual int32_t GetScapePageCount() const = 0;
    // -1 when the word maps to no page.
    virtual int32_t GetScapeTilePage(uint16_t p_iWord) const = 0;
    // ua, va, ub, vb.
    virtual void GetScapeTileRect(uint16_t p_iWord, float (&po_rafRect)[4]) const = 0;
};

// The bytes of all block caches (44 per vertex, 2 per index).
int64_t GetScapeGeometryBytes();

// The engine's sea level as the terrain renderer last published it.
float GetGlobalSeaLevel();
void SetGlobalSeaLevel(float p_fSeaLevel);

// What the grass renderer takes from the terrain renderer: the blocks whose
// geometry was just built.
class IScapeBlockBuilt
{
public:
    virtual ~IScapeBlockBuilt() = default;
    virtual void OnBlockBuilt(int32_t p_iBlockX, int32_t p_iBlockY) = 0;
};

// Hands built blocks to the started module "GrassRenderer". Without one the
// block is skipped, logged once until such a module appears.
class CScapeGrassLink
{
public:
    static constexpr const char* kpkModuleName = "GrassRenderer";

    // False when nobody took the block.
    bool Notify(const CModuleMgr* p_pkMgr, int32_t p_iBlockX, int32_t p_iBlockY);

private:
    bool m_bMissLogged = false;
};

struct CScapeBlockSlot
{
    std::unique_ptr<SScapeVertex[]> m_pxVertices;
    int32_t m_iVertices = 0;
    std::unique_ptr<uint16_t[]> m_piIndices;
    int32_t m_iIndices = 0;
};

class CScapeBlockCache
{
public:
    static constexpr int32_t kiPageSlots = 16;

    CScapeBlockCache() = default;
    ~CScapeBlockCache() { Drop(); }
    CScapeBlockCache(CScapeBlockCache&& p_rxOther) noexcept;
    CScapeBlockCache& operator=(CScapeBlockCache&&) = delete;
    CScapeBlockCache(const CScapeBlockCache&) = delete;
    CScapeBlockCache& operator=(const CScapeBlockCache&) = delete;

    void Drop();
    void Store(int32_t p_iPage, const SScapeVertex* p_pkVertices, int32_t p_iVertices, const uint16_t* p_pkiIndices,
               int32_t p_iIndices);
    bool IsBuilt() const { return m_bBuilt; }
    void SetBuilt() { m_bBuilt = true; }
    const CScapeBlockSlot& GetSlot(int32_t p_iPage) const { return m_axSlots[p_iPage]; }

private:
    bool m_bBuilt = false;
    CScapeBlockSlot m_axSlots[kiPageSlots];
};

// Vertices and indices of one page while a block is built.
struct CScapePageScratch
{
    static constexpr int32_t kiVertices = 16900;
    static constexpr int32_t kiIndices = 24576;

    std::vector<SScapeVertex> m_vxVertices = std::vector<SScapeVertex>(kiVertices);
    std::vector<uint16_t> m_viIndices = std::vector<uint16_t>(kiIndices);
    int32_t m_iVertices = 0;
    int32_t m_iIndices = 0;
};

// The caches of every block, row-major, and their building.
class CScapeBlockStore
{
public:
    using BuiltHook = std::function<void(int32_t p_iBlockX, int32_t p_iBlockY)>;

    // One empty cache per block of the terrain's size.
    void Reset(int32_t p_iWidthBlocks, int32_t p_iHeightBlocks);
    void DropAll();
    // The blocks before each changed rectangle too: a block's last samples
    // are its +x and +y neighbours' first.
    void DropChanged(const YRectList& p_krRects);
    void SetPageCount(int32_t p_iPages);
    int32_t GetPageCount() const { return static_cast<int32_t>(m_vxScratch.size()); }
    int32_t NumCaches() const { return static_cast<int32_t>(m_vxCaches.size()); }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    // Null outside the map.
    CScapeBlockCache* GetCache(int32_t p_iBlockX, int32_t p_iBlockY);
    bool IsBuilt(int32_t p_iBlockX, int32_t p_iBlockY);

    void BuildCell(CTerrain& p_rxTerrain, const IScapePages& p_krPages, int32_t p_iBlockX, int32_t p_iBlockY,
                   int32_t p_iCellX, int32_t p_iCellY);
    // False outside the map.
    bool BuildBlock(CTerrain& p_rxTerrain, const IScapePages& p_krPages, int32_t p_iBlockX, int32_t p_iBlockY);
    const CScapePageScratch& GetScratch(int32_t p_iPage) const { return m_vxScratch[p_iPage]; }
    void SetBuiltHook(BuiltHook p_xHook) { m_xBuiltHook = std::move(p_xHook); }
    int32_t GetBuiltCount() const { return m_iBuiltCount; }
    void ClearBuiltCount() { m_iBuiltCount = 0; }

    bool m_bRebuildAll = false;

private:
    std::vector<CScapeBlockCache> m_vxCaches;
    std::vector<CScapePageScratch> m_vxScratch;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iBuiltCount = 0;
    BuiltHook m_xBuiltHook;
};

}  // namespace Vesk
