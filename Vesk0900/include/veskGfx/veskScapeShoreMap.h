#pragma once
// CScapeShoreMap: what the terrain's heights say about the coast. Every
// 32-unit block, and each 4-unit sub-cell of a coast block, is dry land,
// coast (gentle or steep), sea or a small lake, with the coast's direction
// and a short coast segment. Its second product are the breaking-wave strips
// along the traced coast lines, kept in a cache file per height checksum.
#include "veskCore/veskGeometry.h"

#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

class YArc;

namespace Vesk {

class CDXGDevice;
class CDXGVBuffer;
class CTerrain;

enum EShoreClass : int32_t
{
    kSC_Dry = 0,
    kSC_CoastGentle = 1,
    kSC_CoastSteep = 2,
    kSC_Lake = 3,
    kSC_Sea = 4,
    kSC_LakeCoast = 5,
};

// The 8 x 8 sub-cells of a coast block, indexed row x 8 + column.
class CShoreSubCells
{
public:
    static constexpr int32_t kiCount = 64;

    CShoreSubCells();

    int32_t m_aiClass[kiCount];
    float m_afDirX[kiCount];
    float m_afDirY[kiCount];
    float m_afDistance[kiCount];
    CSegment m_axSegment[kiCount];
};

// One element of a wave strip; also the cache file's record.
struct SShoreWaveRecord
{
    Vec3 m_vLand;
    Vec3 m_vSea;
    float m_fU = 0.0f;
    float m_fFade = 0.0f;
    int32_t m_iKind = 0;
};

// Kinds of wave records: a strip's start, then steps of the land side, the
// sea side or both (the longer side named).
enum EShoreWaveKind : int32_t
{
    kSW_Start = 0,
    kSW_Land = 1,
    kSW_Sea = 2,
    kSW_BothLandLonger = 3,
    kSW_BothSeaLonger = 4,
};

struct SShoreBlockWaves
{
    std::vector<SShoreWaveRecord> m_vxRecords;
    int32_t m_iVertices = 0;
    int32_t m_iTriangles = 0;
};

struct SShoreBlock
{
    int32_t m_iClass = kSC_Dry;
    // Unit coast normal in the plane; -10, -10 where no coast was found.
    float m_fDirX = -10.0f;
    float m_fDirY = -10.0f;
    float m_fDistance = 1000000.0f;
    CSegment m_xSegment;
    std::unique_ptr<CShoreSubCells> m_pxSubCells;
};

// A closed coast line: land and sea point of each station.
struct SShoreLine
{
    std::vector<Vec3> m_vvLand;
    std::vector<Vec3> m_vvSea;
};

// The per-block buffers live on the device side (win/).
class IShoreBlockBuffers
{
public:
    virtual ~IShoreBlockBuffers() = default;
};

class CScapeShoreMap
{
public:
    static constexpr float kfSeaLevel = 16.0f;
    static constexpr int32_t kiSubDivision = 8;
    static constexpr int32_t kiLakeThreshold = 4096;
    static constexpr int32_t kiMaxBlockVertices = 65535;

    CScapeShoreMap();
    ~CScapeShoreMap();
    CScapeShoreMap(const CScapeShoreMap&) = delete;
    CScapeShoreMap& operator=(const CScapeShoreMap&) = delete;

    // Classification.
    void Build(const CTerrain& p_krTerrain);
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    // Null outside.
    const SShoreBlock* GetBlock(float p_fX, float p_fY) const;
    const SShoreBlock* GetBlockAt(int32_t p_iBlockX, int32_t p_iBlockY) const;
    // -1 outside.
    int32_t GetBlockType(int32_t p_iBlockX, int32_t p_iBlockY) const;
    // Row x 8 + column of the sub-cell; -1 outside the map.
    int32_t GetCellIndex(float p_fX, float p_fY, int32_t& po_riBlockX, int32_t& po_riBlockY, int32_t& po_riColumn,
                         int32_t& po_riRow) const;
    // The nearest gentle coast segment serving the point; steep coasts never
    // serve.
    bool FindShoreSegment(float p_fX, float p_fY, CSegment& po_rxSegment, float& po_rfParam) const;
    // The coast normal at the point (sub-cell first, then block); false
    // where none is set or outside the map.
    bool GetShoreDir(float p_fX, float p_fY, float& po_rfX, float& po_rfY) const;

    // Wave data.
    void BuildWaveData(float p_fRadius, float p_fUScale);
    void RequestWaveData() { m_bWavesWanted = true; }
    bool IsWaveDataWanted() const { return m_bWavesWanted; }
    bool IsWaveDataBuilt() const { return m_bWaveDataBuilt; }
    // What the water renderer does on a map load or clear.
    void ClearWaveData() { m_bWaveDataBuilt = false; }
    bool AreBuffersBuilt() const { return m_bBuffersBuilt; }
    const std::vector<SShoreLine>& GetShoreLines() const { return m_vxLines; }
    // Null outside.
    const SShoreBlockWaves* GetBlockWaves(int32_t p_iBlockX, int32_t p_iBlockY) const;
    // Whether the last BuildWaveData took its data from the cache file.
    bool WaveDataFromCache() const { return m_bFromCache; }
    // The cache's folder; empty: the configuration's temporary folder.
    void SetCacheFolder(const YStr& p_krFolder) { m_sCacheFolder = p_krFolder; }
    // Empty when the name cannot be made (no terrain, no folder).
    YStr GetCachePath() const;

    // Device buffers (win/).
    void Alternative_CreateBlockVB(CDXGDevice* p_pxDevice, float p_fAlpha);
    void GetBlockBuffer(int32_t p_iBlockX, int32_t p_iBlockY, CDXGVBuffer*& po_rpBuffer, int32_t& po_riTriangles) const;
    void ReleaseBuffers();

private:
    void FreeBlocks();
    void ClassifyBlock(int32_t p_iBlockX, int32_t p_iBlockY);
    void ClassifySubCells(SShoreBlock& p_rxBlock, int32_t p_iBlockX, int32_t p_iBlockY);
    void MarkLakes();
    bool LoadCache(const YStr& p_krPath);
    void SaveCache(const YStr& p_krPath) const;
    bool TraceAndCut(float p_fRadius, float p_fUScale);

    const CTerrain* m_pkTerrain = nullptr;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    bool m_bWaveDataBuilt = false;
    bool m_bBuffersBuilt = false;
    bool m_bWavesWanted = false;
    bool m_bGridRefused = false;
    bool m_bFromCache = false;
    YStr m_sCacheFolder;
    std::vector<SShoreBlock> m_vxBlocks;
    std::vector<SShoreBlockWaves> m_vxWaves;
    std::vector<SShoreLine> m_vxLines;
    std::unique_ptr<IShoreBlockBuffers> m_pxBuffers;
};

}  // namespace Vesk
