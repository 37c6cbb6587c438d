#pragma once
// The client's fog-of-war state: 2-bit sight layers that the game server's
// "SFOW" records fill and the client's sight refresh marks, and a fade grid
// of one byte per cell that follows layer 0 smoothly for the renderers.
// After every update record the map broadcasts "FOWUpdCl".
#include "veskCore/veskModule.h"

#include "yem/yEvtSource.h"
#include "yem/yMsgBlock.h"
#include "yem/yRectList.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CFOWMap;

// One layer of 2-bit cells, four to a byte, the first cell of a byte in its
// two lowest bits; every row is stride bytes long.
class CFOWLayer
{
public:
    // Cell values: bit 1 in sight, bit 0 explored.
    static constexpr int32_t kiInSight = 2;
    // A cell is 16 x 16 world units.
    static constexpr float kfCellSize = 16.0f;

    // Sets every cell whose centre lies within radius + half a cell of the
    // world position to the value (0..3).
    void SetCircle(float p_fRadius, float p_fX, float p_fY, int32_t p_iValue);
    // Clears the in-sight bit of every cell; explored stays.
    void ClearVisible();
    // 0 for a cell outside the grid.
    int32_t GetCell(int32_t p_iX, int32_t p_iY) const;
    void SetCell(int32_t p_iX, int32_t p_iY, int32_t p_iValue);

    std::vector<uint8_t>& Data() { return m_viData; }
    const std::vector<uint8_t>& Data() const { return m_viData; }

private:
    friend class CFOWMap;

    // For cells known to lie inside the grid.
    void SetCellUnchecked(int32_t p_iX, int32_t p_iY, int32_t p_iValue);
    // Cells from..to-1 of the row, whole bytes at once.
    void SetRun(int32_t p_iY, int32_t p_iFrom, int32_t p_iTo, int32_t p_iValue);

    CFOWMap* m_pxOwner = nullptr;
    int32_t m_iIndex = 0;
    std::vector<uint8_t> m_viData;
};

class CFOWUpdate;

class CFOWMap : public CModule
{
    VESK_MODULE_ID("Vesk::CFOWMap", "FOWMAP")

public:
    static constexpr const char* kpkChannel = "VeskGfx.FOWMap";
    // The largest grid the map takes, in cells.
    static constexpr int64_t kiMaxCells = int64_t{1} << 24;

    CFOWMap();
    ~CFOWMap() override;

    int32_t GetKind() const override { return MK_Manager; }
    const char* GetName() const override { return "FogOfWarMap"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;

    // Bytes per row for a width: the cell bytes rounded up to a multiple of
    // 4, plus 4 spare bytes that hold no cell.
    static int32_t RowStride(int32_t p_iWidth);
    // Sizes positive and at most kiMaxCells cells.
    static bool IsValidSize(int32_t p_iWidth, int32_t p_iHeight);

    // All cells of all layers become 0; the fade grid stays. False (and
    // nothing changed) for sizes outside IsValidSize or a bad layer count.
    bool Resize(int32_t p_iLayers, int32_t p_iWidth, int32_t p_iHeight);
    // One layer taking the cells (layer-size bytes) by swapping them with
    // the old layer's; the fade grid stays.
    bool ResizeWithCells(int32_t p_iWidth, int32_t p_iHeight, std::vector<uint8_t>& p_rviCells);
    // Kept across whole-grid records so that reading one allocates nothing.
    std::vector<uint8_t>& StagingBuffer() { return m_viStaging; }
    // "SFOW" 1: one layer and a fade grid of zeros.
    bool Init(int32_t p_iWidth, int32_t p_iHeight);
    // No layers and sizes 0; the fade grid keeps its buffer.
    void Reset();
    CFOWUpdate* CreateUpdate();
    // Broadcasts "FOWUpdCl" with this map and the rectangles (cells).
    void NotifyChanged(const YRectList& p_krRects);
    // Steps the fade grid toward in-sight (up) or out of sight (down); steps
    // above 255 act as 255.
    void UpdateFade(int32_t p_iIncrease, int32_t p_iDecrease);
    // The rows of layer 0 as text, "FOWMAP %2i: " and one digit per cell.
    std::vector<YStr> Dump() const;

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    int32_t GetStride() const { return m_iStride; }
    int32_t GetLayerSize() const { return m_iLayerSize; }
    int32_t NumLayers() const { return static_cast<int32_t>(m_vxLayers.size()); }
    CFOWLayer* GetLayer(int32_t p_iIndex);
    const CFOWLayer* GetLayer(int32_t p_iIndex) const;
    const std::vector<uint8_t>& GetFadeGrid() const { return m_viFade; }
    std::vector<uint8_t>& FadeGrid() { return m_viFade; }
    // 0 outside the fade grid.
    uint8_t GetFade(int32_t p_iX, int32_t p_iY) const;
    CEvtSource& GetEventSource() { return m_xEvents; }

    // The change event's class and its two payload fields, valid only while
    // the broadcast runs.
    static CEvtClass EventClass();
    static CFOWMap* EventMap(const CMsgBlock& p_krEvent);
    static const YRectList* EventRects(const CMsgBlock& p_krEvent);

private:
    CEvtSource m_xEvents;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iStride = 0;
    int32_t m_iLayerSize = 0;
    std::vector<CFOWLayer> m_vxLayers;
    std::vector<uint8_t> m_viFade;
    std::vector<uint8_t> m_viStaging;
    CEvtPointer m_xChangeEvent;
};

}  // namespace Vesk
