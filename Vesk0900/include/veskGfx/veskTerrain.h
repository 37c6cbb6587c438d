#pragma once
// CTerrain: the landscape of the loaded map. W x H blocks of 32 x 32 units,
// each with 16 x 16 height samples (one every 2 units) and 8 x 8 cells of
// 4 x 4 units, all stored block-major. Every lookup is bounded by the flat
// index into its array: outside reads give height 2.0 and class 2.
#include "veskCore/veskModule.h"
#include "veskGfx/veskFOWLandscape.h"
#include "veskGfx/veskScapeShoreMap.h"
#include "veskGfx/veskTerrainBrush.h"

#include "yem/yEvtSource.h"
#include "yem/yRectList.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class YArc;
class YImage;

namespace Vesk {

struct COBox;
class CForestMgr;
class CPerlinPlane;
class CScapeTemplate;
class CTerrain;

// The noise parameters of one cell class: the layout the editor exchanges.
struct STerrainNoiseParams
{
    int32_t m_iOctaves = 6;
    float m_fPersistence = 1.2f;
    float m_fScaleX = 0.0075f;
    float m_fScaleY = 0.0075f;
};

// What the tile choice needs of the texture pages (CScapeTextureMgr).
class ITerrainTilePages
{
public:
    virtual ~ITerrainTilePages() = default;
    virtual bool TilePagesReady() const = 0;
    // The variation word of the class at (cell column, cell row) modulo 32.
    virtual uint32_t GetVariationWord(int32_t p_iClass, int32_t p_iColumn, int32_t p_iRow) const = 0;
};

// A template previewed over the map by the level editor.
class ITerrainPatch
{
public:
    virtual ~ITerrainPatch() = default;
    virtual int32_t GetWidthBlocks() const = 0;
    virtual int32_t GetHeightBlocks() const = 0;
    // 2.0 when the sample lies outside the template's own array.
    virtual float GetSampleHeight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const = 0;
    // The template's tile word of a cell, same layout as the terrain's.
    virtual uint16_t GetTile(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const = 0;
};

class CTerrain : public CModule, public IFOWTerrain
{
    VESK_MODULE_ID("Vesk::CTerrain", "TERRAIN")

public:
    static constexpr const char* kpkLogChannel = "VeskGfx.Terrain";
    static constexpr int32_t kiBlockUnits = 32;
    static constexpr int32_t kiMaxBlocks = 128;
    static constexpr int32_t kiMaxNameChars = 1024;
    static constexpr int32_t kiClasses = 8;
    static constexpr int32_t kiSlopeRecordBytes = 31;
    static constexpr uint16_t kiTileNotComputed = 0xFFFF;
    static constexpr float kfOutsideHeight = 2.0f;
    static constexpr int32_t kiOutsideClass = 2;

    CTerrain();
    ~CTerrain() override;

    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "Terrain"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void OnEndFrame(CUpdateContext& p_rxCtx) override;

    // Map set-up.
    bool InitMap(int32_t p_iWidth, int32_t p_iHeight, float p_fHeight);
    void Clear();
    bool HasMap() const { return !m_viHeights.empty(); }
    void SetMapName(const YStr& p_krName) { m_sMapName = p_krName; }
    const YStr& GetMapName() const { return m_sMapName; }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    int32_t GetWidthBlocks() const { return m_iWidthBlocks; }
    int32_t GetHeightBlocks() const { return m_iHeightBlocks; }
    int32_t GetSettingIndex() const { return m_iSetting; }
    void SetSettingIndex(int32_t p_iIndex) { m_iSetting = p_iIndex; }
    float GetSeaLevel() const { return m_fSeaLevel; }
    YRct GetBlockRect() const { return YRct(0, 0, m_iWidthBlocks, m_iHeightBlocks); }

    // What the fog-of-war renderer reads.
    int32_t GetBlocksX() const override { return m_iWidthBlocks; }
    int32_t GetBlocksY() const override { return m_iHeightBlocks; }
    float GetGroundHeight(float p_fX, float p_fY) const override { return GetHeight(p_fX, p_fY, false); }
    CEvtSource& GetTerrainEvents() override { return m_xEvents; }

    // Heights. Every object, effect and camera asks per frame: a point whose
    // four samples lie inside the map is answered inline.
    float GetHeight(float p_fX, float p_fY, bool p_bUsePatch) const
    {
        if (p_fX >= 0.0f && p_fY >= 0.0f && p_fX < m_fInsideX && p_fY < m_fInsideY &&
            (!p_bUsePatch || m_pkPatch == nullptr)) {
            return InsideBilinear(p_fX, p_fY);
        }
        return GetHeightEdge(p_fX, p_fY, p_bUsePatch);
    }
    float GetSampleHeight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const;
    float GetHeightAtSample(int32_t p_iX, int32_t p_iY) const;
    // The sample at even unit coordinates inside the map; on or beyond its
    // edges the outside height, never a sample of another block row.
    float GetMapSampleHeight(int32_t p_iX, int32_t p_iY) const
    {
        if (p_iX < 0 || p_iY < 0 || (p_iX >> 5) >= m_iWidthBlocks || (p_iY >> 5) >= m_iHeightBlocks) {
            return kfOutsideHeight;
        }
        const size_t iIndex =
            ((static_cast<size_t>(p_iY >> 5) * static_cast<size_t>(m_iWidthBlocks) + static_cast<size_t>(p_iX >> 5)) *
                 16 +
             static_cast<size_t>((p_iY & 31) >> 1)) *
                16 +
            static_cast<size_t>((p_iX & 31) >> 1);
        return iIndex < m_viHeights.size() ? static_cast<float>(m_viHeights[iIndex] & 0x7FFF) / 128.0f
                                           : kfOutsideHeight;
    }
    void SetSampleHeight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow, float p_fHeight);
    void AddBlockHeight(int32_t p_iBlockX, int32_t p_iBlockY, float p_fDelta);
    const std::vector<uint16_t>& GetSamples() const { return m_viHeights; }

    // Normals.
    static uint32_t PackNormal(const Vec3& p_krvNormal);
    static Vec3 UnpackNormal(uint32_t p_iWord);
    Vec3 GetNormal(int32_t p_iX, int32_t p_iY) const;
    Vec3 GetSampleNormal(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const;
    void SetNormal(int32_t p_iX, int32_t p_iY, const Vec3& p_krvNormal);
    // Null: the whole map.
    void UpdateNormals(const YRectList* p_pkList);
    void UpdateNormalsRect(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom);

    // Cell classes.
    int32_t GetCellClass(float p_fX, float p_fY, bool p_bUsePatch) const;
    void GetCellClasses(float p_fX, float p_fY, uint8_t* po_pviGrid, int32_t p_iW, int32_t p_iH) const;
    bool SetCellClasses(float p_fX, float p_fY, const uint8_t* p_pkviGrid, int32_t p_iW, int32_t p_iH);
    int32_t GetPredominantClass(int32_t p_iBlockX, int32_t p_iBlockY) const;
    const std::vector<uint8_t>& GetCellBytes() const { return m_viClasses; }

    // Block bounds.
    float GetBlockMinHeight(int32_t p_iBlockX, int32_t p_iBlockY) const;
    float GetBlockMaxHeight(int32_t p_iBlockX, int32_t p_iBlockY) const;
    // {x0, y0, z0} and {size x, size y, size z}.
    void GetBlockBox(int32_t p_iBlockX, int32_t p_iBlockY, Vec3& po_rvOrigin, Vec3& po_rvSize) const;
    void ResetBlockHeightCaches();

    // Render caches.
    uint16_t GetTile(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow);
    uint8_t GetClass2Weight(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow);
    // The block's 31-byte record; null outside.
    const uint8_t* GetSlopeTexCoords(int32_t p_iBlockX, int32_t p_iBlockY);
    void InitCaches();
    void SetSlopeTexCoordsOn(bool p_bOn) { m_bSlopeTexCoords = p_bOn; }
    // Normally bound in OnInit; tests and tools set it directly.
    void SetTilePages(const ITerrainTilePages* p_pkPages) { m_pkTilePages = p_pkPages; }

    // Class noise parameters and planes, one per class. A plane's 256 x 256
    // table is made when it is first read and made again when its octave
    // count or persistence changed: tens of milliseconds each, which a map
    // nobody draws the noise of need not pay.
    bool GetClassNoiseParams(int32_t p_iClass, STerrainNoiseParams& po_rxParams) const;
    void SetClassNoiseParams(const STerrainNoiseParams* p_pkxParams);
    void GetAllClassNoiseParams(STerrainNoiseParams* po_pxParams) const;
    // Row-major 256 x 256 values in 0..1; null for a class outside 0..7.
    const float* GetClassNoisePlane(int32_t p_iClass);

    // Override patch of the level editor.
    void SetOverridePatch(const ITerrainPatch* p_pkPatch, int32_t p_iBlockX, int32_t p_iBlockY);
    // Null when none is set; else its origin block too.
    const ITerrainPatch* GetOverridePatch(int32_t& po_riBlockX, int32_t& po_riBlockY) const
    {
        po_riBlockX = m_iPatchX;
        po_riBlockY = m_iPatchY;
        return m_pkPatch;
    }

    // The terrain renderer's visible blocks of the frame, in units (block
    // values times 32, corners inclusive).
    void SetVisibleRect(const YRct& p_krRect) { m_xVisibleRect = p_krRect; }
    const YRct& GetVisibleRect() const { return m_xVisibleRect; }

    // Editing. Brush cells outside the map are skipped; every height edit
    // adds its rectangle to the dirty list.
    int32_t ReadHeights(float p_fX, float p_fY, CTerrainBrush& po_rxBrush) const;
    void ApplyHeightBrush(float p_fX, float p_fY, const CTerrainBrush& p_krBrush, bool p_bAdditive);
    // 0, 6 raise; 1, 4 set; 2 smooth; 3 noise; others nothing.
    void ApplyBrushTool(int32_t p_iTool, float p_fX, float p_fY);
    CTerrainBrush& GetHeightBrush() { return m_xHeightBrush; }
    // 3 x 3 kernel, weighted by the brush's values and strength; p_rxOut
    // has the grid's size.
    static void SmoothGrid(const CTerrainBrush& p_krGrid, const CTerrainBrush& p_krWeights, CTerrainBrush& po_rxOut);
    // Object brush: heights towards the object's (from the alpha) and
    // classes from the colour bits, under the rotated footprint.
    void AdaptTerrain(const char* p_pkImage, const Vec3& p_krvPos, const Vec3& p_krvAngles, bool p_bUseObjectHeight);
    bool ImportHMap(const char* p_pkImage, float p_fScale);
    // Blocks added (negative: removed) on each side; false, map unchanged,
    // when the result leaves 1..128 blocks.
    bool Resize(int32_t p_iWest, int32_t p_iNorth, int32_t p_iEast, int32_t p_iSouth);
    // True when the file was opened, written and closed without fault.
    bool ExportObj(const char* p_pkPath) const;
    // False (template unchanged, logged) when the rectangle leaves the map.
    bool CopyToTemplate(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iW, int32_t p_iH,
                        CScapeTemplate& po_rxTemplate);
    // Only the blocks that land inside the map are written.
    void PasteTemplate(int32_t p_iBlockX, int32_t p_iBlockY, const CScapeTemplate& p_krTemplate);
    // Normally bound in OnInit; tests set it directly.
    void SetForest(CForestMgr* p_pxForest) { m_pxForest = p_pxForest; }

    // File form and change events.
    bool Serialize(YArc& p_rxArc);
    YStr GetHeightChecksum() const;
    CEvtSource& GetEventSource() { return m_xEvents; }
    YRectList& GetDirtyRects() { return m_xDirty; }
    const CScapeShoreMap& GetShoreMap() const { return m_xShoreMap; }
    // The water renderer builds the shore waves in it.
    CScapeShoreMap& GetShoreMap() { return m_xShoreMap; }
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool p_bChanged) { m_bChanged = p_bChanged; }

    static CEvtClass EvtMapLoaded();
    static CEvtClass EvtMapClosed();
    static CEvtClass EvtRectChanged();
    static CEvtPointer MakeMapLoadedEvent();
    static CEvtPointer MakeMapClosedEvent();
    static CEvtPointer MakeRectChangedEvent(const YRectList& p_krList);
    // Copies a "TRRctLCh" payload into the list; 16 n, or -1 (list kept)
    // when the block's size does not match its count.
    static int32_t ReadRectChange(const CEvtPointer& p_krEvent, YRectList& po_rxList);

private:
    struct CScratchMap;
    class CTerrainNormalRows;

    // Flat indices; -1 outside the arrays.
    int32_t SampleIndex(int32_t p_iX, int32_t p_iY) const;
    int32_t BlockSampleIndex(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iColumn, int32_t p_iRow) const;
    int32_t GlobalCellIndex(int32_t p_iCellX, int32_t p_iCellY) const;
    int32_t ClassAtGlobalCell(int32_t p_iCellX, int32_t p_iCellY) const;
    float HeightAtIndex(int32_t p_iIndex) const;
    // 0 <= x < 32 W - 2 and 0 <= y < 32 H - 2: all four samples exist, so no
    // bound is needed. The flat index is a row part plus a column part, both
    // looked up; next to a block edge they step into the next block.
    float InsideBilinear(float p_fX, float p_fY) const
    {
        const uint32_t iX = static_cast<uint32_t>(static_cast<int32_t>(p_fX)) & ~1u;
        const uint32_t iY = static_cast<uint32_t>(static_cast<int32_t>(p_fY)) & ~1u;
        const uint32_t* pkiColumn = m_viColumnOffsets.data() + (iX >> 1);
        const uint32_t* pkiRow = m_viRowOffsets.data() + (iY >> 1);
        const uint16_t* pkiSamples = m_viHeights.data();
        // In sample units, scaled once at the end: scaling by a power of two
        // is exact, so the result equals the interpolation of the heights.
        const float fH00 = static_cast<float>(pkiSamples[pkiRow[0] + pkiColumn[0]] & 0x7FFF);
        const float fH10 = static_cast<float>(pkiSamples[pkiRow[0] + pkiColumn[1]] & 0x7FFF);
        const float fH01 = static_cast<float>(pkiSamples[pkiRow[1] + pkiColumn[0]] & 0x7FFF);
        const float fH11 = static_cast<float>(pkiSamples[pkiRow[1] + pkiColumn[1]] & 0x7FFF);
        const float fFX = (p_fX - static_cast<float>(iX)) * 0.5f;
        const float fFY = (p_fY - static_cast<float>(iY)) * 0.5f;
        const float fTop = fH00 + fFX * (fH10 - fH00);
        return (fTop + fFY * (fH01 + fFX * (fH11 - fH01) - fTop)) * (1.0f / 128.0f);
    }
    float GetHeightEdge(float p_fX, float p_fY, bool p_bUsePatch) const;
    void SetDimensions(int32_t p_iWidthBlocks, int32_t p_iHeightBlocks);
    float PatchHeight(int32_t p_iX, int32_t p_iY, bool& po_rbInside) const;
    bool InPatch(int32_t p_iX, int32_t p_iY) const;
    void CornerClasses(int32_t p_iCellX, int32_t p_iCellY, int32_t po_viK[4]) const;
    uint16_t ComputeTile(int32_t p_iCellX, int32_t p_iCellY) const;
    bool SameClassRun(int32_t p_iCellX, int32_t p_iCellY, int32_t p_iSpan, int32_t p_iClass) const;
    void FillSlopeRecord(int32_t p_iBlockX, int32_t p_iBlockY, uint8_t* po_pviRecord) const;
    void ResetTilesAround(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iW, int32_t p_iH);
    void AllocateMap(int32_t p_iWidthBlocks, int32_t p_iHeightBlocks);
    bool ReadStream(YArc& p_rxArc, CScratchMap& po_rxMap) const;
    void WriteStream(YArc& p_rxArc);
    void TakeOver(CScratchMap& p_rxMap);
    void BroadcastEvent(const CEvtPointer& p_krEvent);
    void AdaptHeights(const YImage& p_krImage, const COBox& p_krBox, const Vec3& p_krvPos, bool p_bUseObjectHeight);
    void PaintObjectBrush(const YImage& p_krImage, const COBox& p_krBox);
    void PasteForest(int32_t p_iBlockX, int32_t p_iBlockY, const CScapeTemplate& p_krTemplate);

    CEvtSource m_xEvents;
    const ITerrainTilePages* m_pkTilePages = nullptr;
    CForestMgr* m_pxForest = nullptr;
    CTerrainBrush m_xHeightBrush;
    YStr m_sMapName;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iWidthBlocks = 0;
    int32_t m_iHeightBlocks = 0;
    int32_t m_iSetting = 0;
    // Derived from the block counts: the fast height query's limits and the
    // parts of the flat sample index of every sample row and column.
    float m_fInsideX = 0.0f;
    float m_fInsideY = 0.0f;
    std::vector<uint32_t> m_viRowOffsets;
    std::vector<uint32_t> m_viColumnOffsets;
    float m_fSeaLevel = 16.0f;
    bool m_bSlopeTexCoords = true;
    CScapeShoreMap m_xShoreMap;
    STerrainNoiseParams m_axNoiseParams[kiClasses];
    std::unique_ptr<CPerlinPlane> m_apxNoisePlanes[kiClasses];
    std::vector<uint16_t> m_viHeights;
    std::vector<uint32_t> m_viNormals;
    std::vector<uint8_t> m_viClasses;
    mutable std::vector<uint16_t> m_viTiles;
    mutable std::vector<uint8_t> m_viClass2Weights;
    mutable std::vector<uint8_t> m_viSlopeRecords;
    mutable std::vector<float> m_vfBlockMin;
    mutable std::vector<float> m_vfBlockMax;
    YRectList m_xDirty;
    bool m_bChanged = true;
    const ITerrainPatch* m_pkPatch = nullptr;
    int32_t m_iPatchX = 0;
    int32_t m_iPatchY = 0;
    YRct m_xVisibleRect;
};

}  // namespace Vesk
