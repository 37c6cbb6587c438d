#pragma once
// CForestMgr: where trees stand. Forest cells coincide with the terrain's
// 32 x 32-unit blocks; a cell holds no forest or a 32-byte record of 31 tree
// entries whose positions come from one of 32 fixed layout patterns, so only
// each tree's size and state are stored. The server decides which cells are
// forest; the renderer, the grass and the placement checker ask here.
#include "veskCore/veskGeometry.h"
#include "veskCore/veskModule.h"

#include "yem/yEvtSource.h"
#include "yem/yRect.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CTerrain;

// One layout pattern as stored in the table: 156 32-bit words.
struct SForestPattern
{
    static constexpr int32_t kiEntries = 31;

    int32_t m_iCount;
    float m_afX[kiEntries];
    float m_afY[kiEntries];
    float m_afSize[kiEntries];
    // Free for the renderer: a tree's kind and rotation come from it.
    uint32_t m_aiWord[kiEntries];
    int32_t m_aiEdge[kiEntries];
};
static_assert(sizeof(SForestPattern) == 156 * 4, "a layout pattern is 156 words");

// The 32 bytes the server sends for a cell: byte 0 is not read, byte k + 1
// is tree entry k (bits 0-4 size, 5-6 state). Any bytes read as sizes and
// states only.
class CForestCell
{
public:
    static constexpr int32_t kiEntries = SForestPattern::kiEntries;
    // Entries 15-30 are the renderer's bushes; the queries look at 0-14.
    static constexpr int32_t kiTreeEntries = 15;

    // 0 for an entry outside 0..30.
    int32_t GetTreeSize(int32_t p_iEntry) const { return Entry(p_iEntry) & 0x1F; }
    int32_t GetTreeState(int32_t p_iEntry) const { return (Entry(p_iEntry) >> 5) & 3; }
    // Entries 0-14 of state 2, whatever their size, over 15.
    float GetDensity() const;

    uint8_t m_aiBytes[32] = {};

private:
    uint8_t Entry(int32_t p_iEntry) const
    {
        return p_iEntry >= 0 && p_iEntry < kiEntries ? m_aiBytes[p_iEntry + 1] : uint8_t{0};
    }
};
static_assert(sizeof(CForestCell) == 32, "a forest cell is the 32 bytes the server sends");

// FindNearestTree's answer; found is 2 when a tree qualified.
struct SForestTreeHit
{
    int32_t m_iCellId = 0;  // (row << 16) | col
    int32_t m_iEntry = 0;
    int32_t m_iFound = 0;
};

class CForestMgr : public CModule
{
    VESK_MODULE_ID("Vesk::CForestMgr", "FRSTMNGR")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.Forest";
    static constexpr int32_t kiPatterns = 32;
    static constexpr int32_t kiCellUnits = 32;

    CForestMgr();
    ~CForestMgr() override;

    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "ForestMgr"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnPostInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;

    // -1 when no grid exists.
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    // Null when no grid exists, outside it, or where there is no forest.
    CForestCell* GetCell(int32_t p_iCol, int32_t p_iRow);
    const CForestCell* GetCell(int32_t p_iCol, int32_t p_iRow) const;
    bool HasCell(int32_t p_iCol, int32_t p_iRow) const { return GetCell(p_iCol, p_iRow) != nullptr; }
    // Not tested against the grid: any coordinates pick a pattern.
    const SForestPattern& GetPattern(int32_t p_iCol, int32_t p_iRow) const;

    // (0, 0) takes the terrain's size in blocks. A negative size or one
    // beyond the terrain's largest map is refused (false, logged) and the
    // grid kept; the same size keeps it too.
    bool Resize(int32_t p_iWidth, int32_t p_iHeight);
    void FreeGrid();
    // Create and fill / delete a cell, announcing it; false (nothing done)
    // outside the grid, on an existing cell or on an empty one.
    bool AddCell(int32_t p_iCol, int32_t p_iRow);
    bool RemoveCell(int32_t p_iCol, int32_t p_iRow);
    // Broadcasts "FMRctCha" with (col, row, col + 1, row + 1); nothing
    // outside the grid.
    void NotifyCellChanged(int32_t p_iCol, int32_t p_iRow);

    // Standing trees (state 2, size not 0) near the point.
    int32_t CountTrees(float p_fX, float p_fY, float p_fRadius) const;
    // The nearest tree whose state has the bit (0 or 1) and whose size lies
    // in [min, max]; nothing found for any other bit.
    SForestTreeHit FindNearestTree(float p_fX, float p_fY, float p_fRadius, int32_t p_iStateBit, int32_t p_iMinSize,
                                   int32_t p_iMaxSize) const;
    // A tree of state 2 or 3, of any size, inside the oriented rectangle.
    bool HasTreesInBox(const COBox2D& p_krRect) const;

    // The entry byte a new cell gets for a pattern entry: its size factor,
    // edge type and which of the neighbours N, NE, S, W have forest.
    static uint8_t FillEntry(float p_fSizeFactor, int32_t p_iEdgeType, bool p_bN, bool p_bNE, bool p_bS, bool p_bW);

    CEvtSource& GetForestEvents() { return m_xEvents; }
    static CEvtClass EvtCellChanged();
    // The rectangle of a "FMRctCha"; false for any other or a short block.
    static bool ReadCellChange(const CEvtPointer& p_krEvent, YRct& po_rxRect);

private:
    class CSink : public CEvtSink
    {
    public:
        explicit CSink(CForestMgr* p_pxOwner) : m_pxOwner(p_pxOwner) {}
        bool OnPush(const CEvtPointer& p_krEvent) override;
        const char* GetName() const override { return "EventSink_CForestMgr_TerrainChanges"; }

        CForestMgr* m_pxOwner;
    };

    bool IsInside(int32_t p_iCol, int32_t p_iRow) const;
    int32_t CellIndex(int32_t p_iCol, int32_t p_iRow) const { return p_iRow * m_iWidth + p_iCol; }
    void FillCell(int32_t p_iCol, int32_t p_iRow, CForestCell& po_rxCell) const;
    bool OnTerrainEvent(const CEvtPointer& p_krEvent);
    // The cells a search square or box touches, clamped to the grid;
    // false when it touches none.
    bool CellRange(float p_fMinX, float p_fMinY, float p_fMaxX, float p_fMaxY, YRct& po_rxRange) const;
    Vec2 TreePos(int32_t p_iCol, int32_t p_iRow, int32_t p_iEntry) const;

    int32_t m_iWidth = -1;
    int32_t m_iHeight = -1;
    CEvtSource m_xEvents;
    CSink m_xSink;
    CModuleRef<CTerrain> m_xTerrain;
    bool m_bSubscribed = false;
    std::array<SForestPattern, kiPatterns> m_axPatterns;
    std::vector<std::unique_ptr<CForestCell>> m_vpxCells;
};

}  // namespace Vesk
