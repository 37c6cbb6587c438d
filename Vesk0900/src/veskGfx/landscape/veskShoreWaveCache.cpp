// The shore wave cache file: per block (rows first) the vertex count, the
// triangle count, the record count n and n records of sea x, y, z, land x,
// y, z, u, fade (floats) and kind (int32). It has no header, so every field
// is checked against the map's size and the strip rules before it is used.
#include "veskGfx/landscape/veskShoreWaveData.h"

#include "yem/yArc.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// Read and written as raw bytes, so member order and size are the file format.
struct SShoreCacheRecord
{
    float m_afValues[8];
    int32_t m_iKind;
};
static_assert(sizeof(SShoreCacheRecord) == 36, "cache record layout");

// One NaN or infinity would spread into vertex positions and colours, so the reader refuses the
// whole file for it.
bool ShoreCacheFinite(const SShoreCacheRecord& p_krRecord)
{
    for (float fValue : p_krRecord.m_afValues) {
        if (!std::isfinite(fValue)) {
            return false;
        }
    }
    return true;
}

// Sea comes before land here, and WriteShoreWaveCache must fill the values in the same order.
SShoreWaveRecord ShoreCacheTake(const SShoreCacheRecord& p_krRecord)
{
    const float* pkfV = p_krRecord.m_afValues;
    SShoreWaveRecord xRecord;
    xRecord.m_vSea = Vec3(pkfV[0], pkfV[1], pkfV[2]);
    xRecord.m_vLand = Vec3(pkfV[3], pkfV[4], pkfV[5]);
    xRecord.m_fU = pkfV[6];
    xRecord.m_fFade = pkfV[7];
    xRecord.m_iKind = p_krRecord.m_iKind;
    return xRecord;
}

// Null when the block keeps to the rules, else the broken rule.
const char* ShoreCacheReadBlock(YArc& p_rxArc, SShoreBlockWaves& po_rxBlock)
{
    int32_t aiHead[3] = {0, 0, 0};
    p_rxArc.DoData(aiHead, sizeof aiHead);
    // A read that runs out of data shows as an archive that is no longer open, so this is tested
    // before the counts are used.
    if (!p_rxArc.IsOpen()) {
        return "file ends in a block's counts";
    }
    // Every record adds at least one vertex.
    if (aiHead[2] < 0 || aiHead[2] > CScapeShoreMap::kiMaxBlockVertices) {
        return "record count outside 0..65535";
    }
    // The count was limited first, so a damaged file can ask for at most 65535 * 36 = 2359260
    // bytes here.
    std::vector<SShoreCacheRecord> vxRaw(static_cast<size_t>(aiHead[2]));
    p_rxArc.DoData(vxRaw.data(), static_cast<uint32_t>(vxRaw.size() * sizeof(SShoreCacheRecord)));
    if (!p_rxArc.IsOpen()) {
        return "file ends in a block's records";
    }
    int32_t iVertices = 0;
    int32_t iTriangles = 0;
    for (size_t i = 0; i < vxRaw.size(); ++i) {
        const int32_t iKind = vxRaw[i].m_iKind;
        if (iKind < kSW_Start || iKind > kSW_BothSeaLonger) {
            return "record kind outside 0..4";
        }
        if (i == 0 && iKind != kSW_Start) {
            return "block's records do not start with kind 0";
        }
        if (!ShoreCacheFinite(vxRaw[i])) {
            return "value not finite";
        }
        // Must match what BuildShoreStrip adds per kind. A start, a one-sided and a two-sided step
        // give 2 + 1 + 3 = 6 vertices and 0 + 1 + 3 = 4 triangles.
        iVertices += iKind == kSW_Start ? 2 : (iKind <= kSW_Sea ? 1 : 3);
        iTriangles += iKind == kSW_Start ? 0 : (iKind <= kSW_Sea ? 1 : 3);
    }
    if (iVertices > CScapeShoreMap::kiMaxBlockVertices) {
        return "block over 65535 vertices";
    }
    if (iVertices != aiHead[0] || iTriangles != aiHead[1]) {
        return "vertex or triangle count differs from the kinds";
    }
    // The block is filled after its last check, so a refused one stays empty.
    po_rxBlock.m_iVertices = iVertices;
    po_rxBlock.m_iTriangles = iTriangles;
    po_rxBlock.m_vxRecords.reserve(vxRaw.size());
    for (const SShoreCacheRecord& krRaw : vxRaw) {
        po_rxBlock.m_vxRecords.push_back(ShoreCacheTake(krRaw));
    }
    return nullptr;
}

}  // namespace

// Blocks are read into a local vector and swapped in at the end, so a fault in a late block does
// not leave earlier ones in the output.
bool ReadShoreWaveCache(YArc& p_rxArc, int32_t p_iBlocks, std::vector<SShoreBlockWaves>& po_rvxBlocks,
                        const char*& po_rpkFault)
{
    po_rvxBlocks.clear();
    po_rpkFault = p_rxArc.Reading() ? nullptr : "archive not open for reading";
    std::vector<SShoreBlockWaves> vxBlocks(static_cast<size_t>(std::max(0, p_iBlocks)));
    // The first fault ends the loop, because without block markers the position of the next block
    // would be unknown.
    for (size_t i = 0; i < vxBlocks.size() && po_rpkFault == nullptr; ++i) {
        po_rpkFault = ShoreCacheReadBlock(p_rxArc, vxBlocks[i]);
    }
    uint8_t iMore = 0;
    // The file must end exactly here; one more readable byte means it does not fit this number of
    // blocks.
    if (po_rpkFault == nullptr && p_rxArc.DoData(&iMore, 1) != 0) {
        po_rpkFault = "data after the last block";
    }
    if (po_rpkFault != nullptr) {
        return false;
    }
    po_rvxBlocks.swap(vxBlocks);
    return true;
}

// Blocks are identified by position alone, so an empty block must still write its three zero
// counts. The stored counts have to agree with the kinds, or the next read refuses the file.
void WriteShoreWaveCache(YArc& p_rxArc, const std::vector<SShoreBlockWaves>& p_krvxBlocks)
{
    for (const SShoreBlockWaves& krBlock : p_krvxBlocks) {
        int32_t aiHead[3] = {krBlock.m_iVertices, krBlock.m_iTriangles,
                             static_cast<int32_t>(krBlock.m_vxRecords.size())};
        p_rxArc.DoData(aiHead, sizeof aiHead);
        for (const SShoreWaveRecord& krRecord : krBlock.m_vxRecords) {
            SShoreCacheRecord xRaw{{krRecord.m_vSea.x, krRecord.m_vSea.y, krRecord.m_vSea.z, krRecord.m_vLand.x,
                                    krRecord.m_vLand.y, krRecord.m_vLand.z, krRecord.m_fU, krRecord.m_fFade},
                                   krRecord.m_iKind};
            p_rxArc.DoData(&xRaw, sizeof xRaw);
        }
    }
}

}  // namespace Vesk
