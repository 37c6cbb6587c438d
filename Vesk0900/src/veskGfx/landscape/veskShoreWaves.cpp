// Shore wave data: traced on the wave grid, cut into per-block strips, kept
// in a cache file named after the height checksum.
#include "veskCore/veskConfig.h"
#include "veskGfx/landscape/veskShoreLines.h"
#include "veskGfx/landscape/veskShoreWaveGrid.h"
#include "veskGfx/landscape/veskShoreWaveData.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yArc.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// A side that moves no further than this counts as standing still.
constexpr float kfShoreWaveMinStep = 0.0001f;
constexpr float kfShoreWaveBlock = 32.0f;

float ShoreWaveStep(const Vec3& p_krvFrom, const Vec3& p_krvTo)
{
    return std::sqrt((p_krvTo.x - p_krvFrom.x) * (p_krvTo.x - p_krvFrom.x) +
                     (p_krvTo.y - p_krvFrom.y) * (p_krvTo.y - p_krvFrom.y) +
                     (p_krvTo.z - p_krvFrom.z) * (p_krvTo.z - p_krvFrom.z));
}

float ShoreWaveFade(float p_fU, float p_fLength)
{
    if (p_fU > p_fLength - 1.0f) {
        return p_fLength - p_fU;
    }
    return p_fU < 1.0f ? p_fU : 1.0f;
}

// The block of a land point; -1 outside the map.
int32_t ShoreWaveBlockOf(const Vec3& p_krvLand, int32_t p_iWidth, int32_t p_iHeight)
{
    // Written as a negated condition so that NaN also ends in -1 and does not reach the casts.
    // Width and height count blocks.
    if (!(p_krvLand.x > -kfShoreWaveBlock && p_krvLand.y > -kfShoreWaveBlock &&
          p_krvLand.x < kfShoreWaveBlock * static_cast<float>(p_iWidth) &&
          p_krvLand.y < kfShoreWaveBlock * static_cast<float>(p_iHeight))) {
        return -1;
    }
    // Row-major: x 70, y 40 on a map 4 blocks wide gives 1 * 4 + 2 = 6. The casts cut towards
    // zero, so values between -32 and 0 fall in the first row or column.
    return static_cast<int32_t>(p_krvLand.y / kfShoreWaveBlock) * p_iWidth +
           static_cast<int32_t>(p_krvLand.x / kfShoreWaveBlock);
}

// Stores both points whatever the kind, since the strip builder may need either for a later
// midpoint. The caller updates the block's counts.
void ShoreWaveAppend(SShoreBlockWaves& p_rxBlock, const SShoreLine& p_krLine, size_t p_iPoint, float p_fU,
                     float p_fLength, int32_t p_iKind)
{
    SShoreWaveRecord xRecord;
    xRecord.m_vLand = p_krLine.m_vvLand[p_iPoint];
    xRecord.m_vSea = p_krLine.m_vvSea[p_iPoint];
    xRecord.m_fU = p_fU;
    xRecord.m_fFade = ShoreWaveFade(p_fU, p_fLength);
    xRecord.m_iKind = p_iKind;
    p_rxBlock.m_vxRecords.push_back(xRecord);
}

// Walks the line twice: first for its full length in u, which the fade needs, then to hand out the
// steps. Land and sea points must be paired, and the blocks must already be sized to width *
// height.
void ShoreWaveCutLine(const SShoreLine& p_krLine, int32_t p_iWidth, int32_t p_iHeight, float p_fGrain,
                      std::vector<SShoreBlockWaves>& po_rvxBlocks)
{
    const size_t iCount = p_krLine.m_vvSea.size();
    float fLength = 0.0f;
    for (size_t j = 0; j < iCount; ++j) {
        // The point before the first is the last one, which closes the line. An empty line never
        // enters the loop, so there is no modulo by 0.
        const size_t iPrev = (j + iCount - 1) % iCount;
        fLength += (ShoreWaveStep(p_krLine.m_vvSea[iPrev], p_krLine.m_vvSea[j]) +
                    ShoreWaveStep(p_krLine.m_vvLand[iPrev], p_krLine.m_vvLand[j])) /
                   p_fGrain;
    }
    float fU = 0.0f;
    int32_t iLastBlock = -1;
    for (size_t j = 0; j < iCount; ++j) {
        const size_t iPrev = (j + iCount - 1) % iCount;
        const float fSea = ShoreWaveStep(p_krLine.m_vvSea[iPrev], p_krLine.m_vvSea[j]);
        const float fLand = ShoreWaveStep(p_krLine.m_vvLand[iPrev], p_krLine.m_vvLand[j]);
        const float fNextU = fU + (fSea + fLand) / p_fGrain;
        // The whole step goes to the block of its earlier land point, even if it ends in another
        // block.
        const int32_t iBlock = ShoreWaveBlockOf(p_krLine.m_vvLand[iPrev], p_iWidth, p_iHeight);
        if (iBlock >= 0) {
            SShoreBlockWaves& rxBlock = po_rvxBlocks[static_cast<size_t>(iBlock)];
            // A strip opens with the step's earlier points when the block changes. A line that
            // leaves a block and returns adds a second strip to the same records, and a step off
            // the map also breaks the strip.
            if (iBlock != iLastBlock) {
                ShoreWaveAppend(rxBlock, p_krLine, iPrev, fU, fLength, kSW_Start);
                rxBlock.m_iVertices += 2;
            }
            const bool bBoth = fLand > kfShoreWaveMinStep && fSea > kfShoreWaveMinStep;
            // Land 3 and sea 2 make land the longer side; equal steps count as sea longer. If
            // neither side moves, the step is still stored as kSW_Sea, keeping one record per
            // step.
            const int32_t iKind = bBoth ? (fLand > fSea ? kSW_BothLandLonger : kSW_BothSeaLonger)
                                        : (fLand > kfShoreWaveMinStep ? kSW_Land : kSW_Sea);
            ShoreWaveAppend(rxBlock, p_krLine, j, fNextU, fLength, iKind);
            // These amounts must equal what BuildShoreStrip adds per kind, which compares its
            // result with them, as does the cache reader.
            rxBlock.m_iVertices += bBoth ? 3 : 1;
            rxBlock.m_iTriangles += bBoth ? 3 : 1;
        }
        iLastBlock = iBlock;
        fU = fNextU;
    }
}

}  // namespace

void CutShoreSegments(const std::vector<SShoreLine>& p_krvxLines, int32_t p_iWidth, int32_t p_iHeight, float p_fUScale,
                      std::vector<SShoreBlockWaves>& po_rvxBlocks)
{
    po_rvxBlocks.assign(static_cast<size_t>(std::max(0, p_iWidth) * std::max(0, p_iHeight)), SShoreBlockWaves());
    // u grows by the sum of both sides' steps over this value: at scale 1, a sea step of 5 and a
    // land step of 3 advance it by 1. The scale must not be 0, as it ends up as a divisor.
    const float fGrain = 8.0f * p_fUScale;
    for (const SShoreLine& krLine : p_krvxLines) {
        ShoreWaveCutLine(krLine, p_iWidth, p_iHeight, fGrain, po_rvxBlocks);
    }
    for (size_t i = 0; i < po_rvxBlocks.size(); ++i) {
        if (po_rvxBlocks[i].m_iVertices > CScapeShoreMap::kiMaxBlockVertices) {
            YLogHook::Log(CTerrain::kpkLogChannel, kiLogWarn, "Shore waves: block %d has %d vertices; left empty",
                          static_cast<int32_t>(i), po_rvxBlocks[i].m_iVertices);
            // Indices have 16 bits, so a fuller block cannot be drawn as one buffer. Emptying its
            // records and counts together keeps it valid for the strip builder and the cache.
            po_rvxBlocks[i] = SShoreBlockWaves();
        }
    }
}

// An empty result means no caching. The map's own folder comes before the configured temp path,
// and the checksum in the name gives changed heights another file.
YStr CScapeShoreMap::GetCachePath() const
{
    YStr sFolder = m_sCacheFolder;
    if (sFolder.IsEmpty() && CVeskConfig::GetConfig() != nullptr) {
        sFolder = CVeskConfig::GetConfig()->GetTempPath();
    }
    YStr sPath;
    if (m_pkTerrain == nullptr || sFolder.IsEmpty() ||
        !YConfinePath(sFolder.c_str(), ("ShoreWaveData" + m_pkTerrain->GetHeightChecksum() + ".swd").c_str(), sPath)) {
        return YStr();
    }
    return sPath;
}

// A file that cannot be opened returns false silently, while a refused one is logged. m_vxWaves
// changes only after a full read.
bool CScapeShoreMap::LoadCache(const YStr& p_krPath)
{
    YArc xArc;
    if (!xArc.OpenRead(p_krPath)) {
        return false;
    }
    std::vector<SShoreBlockWaves> vxBlocks;
    const char* pkFault = nullptr;
    const bool bRead = ReadShoreWaveCache(xArc, m_iWidth * m_iHeight, vxBlocks, pkFault);
    xArc.Close();
    if (!bRead) {
        YLogHook::Log(CTerrain::kpkLogChannel, kiLogWarn, "Shore wave cache %s refused: %s; rebuilt", p_krPath.c_str(),
                      pkFault);
        return false;
    }
    m_vxWaves.swap(vxBlocks);
    return true;
}

// An empty path or a failed open is passed over, since the waves in memory remain usable without
// the file.
void CScapeShoreMap::SaveCache(const YStr& p_krPath) const
{
    YArc xArc;
    if (p_krPath.IsEmpty() || !xArc.OpenWrite(p_krPath)) {
        return;
    }
    WriteShoreWaveCache(xArc, m_vxWaves);
    xArc.Close();
}

// Needs a terrain, which BuildWaveData checks. The grid is sized in terrain units but the cut in
// blocks. It lives only for this call, and false means that it could not be set up.
bool CScapeShoreMap::TraceAndCut(float p_fRadius, float p_fUScale)
{
    CShoreWaveGrid xGrid;
    if (!xGrid.Init(m_pkTerrain->GetWidth(), m_pkTerrain->GetHeight())) {
        return false;
    }
    xGrid.FillFromHeights(*m_pkTerrain);
    xGrid.StampNearLand(p_fRadius);
    xGrid.CleanCheckerboard();
    xGrid.MarkFront(p_fRadius);
    TraceShoreLines(xGrid, m_vxLines);
    CutShoreSegments(m_vxLines, m_iWidth, m_iHeight, p_fUScale, m_vxWaves);
    return true;
}

void CScapeShoreMap::BuildWaveData(float p_fRadius, float p_fUScale)
{
    // Runs once per map: both a finished build and a refused grid end later calls here, so a
    // failure is not retried or logged again.
    if (m_bWaveDataBuilt || m_bGridRefused || m_pkTerrain == nullptr || m_iWidth == 0 || m_iHeight == 0) {
        return;
    }
    // The negated test catches zero, negative, infinite and NaN scales before they reach the
    // division.
    if (!(p_fUScale > 0.0f && std::isfinite(p_fUScale))) {
        YLogHook::Log(CTerrain::kpkLogChannel, kiLogWarn, "Shore waves: u scale %g taken as 1", p_fUScale);
        p_fUScale = 1.0f;
    }
    const YStr sPath = GetCachePath();
    // A cache hit fills m_vxWaves alone; m_vxLines is written only when the lines are traced.
    m_bFromCache = !sPath.IsEmpty() && LoadCache(sPath);
    if (!m_bFromCache) {
        if (!TraceAndCut(p_fRadius, p_fUScale)) {
            YLogHook::Log(CTerrain::kpkLogChannel, kiLogError, "Shore waves: no memory for the %d x %d wave grid",
                          m_pkTerrain->GetWidth(), m_pkTerrain->GetHeight());
            m_bGridRefused = true;
            return;
        }
        SaveCache(sPath);
    }
    m_bWaveDataBuilt = true;
}

}  // namespace Vesk
