/*
 * Builds simplified meshes of the ground above the reflection level for blocks at or beside the
 * shoreline, and writes them out for drawing. CAboveWaterMeshes::Build asks ScapeReflectionWanted
 * block by block, feeds the wanted blocks as coarse triangles through one CAboveWaterBuilder and
 * copies the result into a row-major array. The builder halves triangles around the level and
 * merges nearby points; it is reused, so it must be cleared before each block. RebuildChanged
 * repeats this for changed rectangles, but only on a set that Build has filled.
 * WriteAboveWaterMesh finally shifts a mesh's indices to its place in a vertex buffer.
 */
#include "veskGfx/landscape/veskScapeReflection.h"

#include "veskGfx/veskTerrain.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

// A squared distance: points closer than about 0.316 units become one. That must stay below the
// cell width of 0.5 (two cells per unit), or AddPoint's search of the adjoining cells would miss
// partners.
constexpr float kfReflMergeSq = 0.1f;
constexpr int32_t kiReflMaxDepth = 13;
constexpr float kfReflCellsPerUnit = 2.0f;

Vec3 ReflMid(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return (p_krvA + p_krvB) * 0.5f;
}

Vec3 ReflLifted(const Vec3& p_krvPoint)
{
    return Vec3(p_krvPoint.x, p_krvPoint.y, std::max(p_krvPoint.z, kfScapeReflectionLevel));
}

uint64_t ReflCellKey(int64_t p_iX, int64_t p_iY)
{
    // x takes the upper half and y the lower. The mask keeps a negative y from spilling its sign
    // bits into x: cell (1, -1) gives 0x00000001FFFFFFFF.
    return (static_cast<uint64_t>(p_iX) << 32) ^ (static_cast<uint64_t>(p_iY) & 0xFFFFFFFFu);
}

int64_t ReflCellOf(float p_fValue)
{
    // Rounding down, not towards zero, keeps cells equally wide across the origin: -0.3 falls into
    // cell -1, while 0.3 falls into cell 0.
    return static_cast<int64_t>(std::floor(p_fValue * kfReflCellsPerUnit));
}

// The height span of the surface drawn for a block: its own samples and
// the first samples of its +x and +y neighbours inside the map, where its
// last quads end. The block box alone misses a rise at the block's edge.
void ReflSurfaceSpan(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY, float& po_rfLow,
                     float& po_rfHigh)
{
    Vec3 vOrigin;
    Vec3 vSize;
    p_krTerrain.GetBlockBox(p_iBlockX, p_iBlockY, vOrigin, vSize);
    po_rfLow = vOrigin.z;
    po_rfHigh = vOrigin.z + vSize.z;
    const int32_t iX0 = 32 * p_iBlockX;
    const int32_t iY0 = 32 * p_iBlockY;
    const bool bRight = p_iBlockX + 1 < p_krTerrain.GetWidthBlocks();
    const bool bBottom = p_iBlockY + 1 < p_krTerrain.GetHeightBlocks();
    const auto xTake = [&](int32_t p_iX, int32_t p_iY) {
        const float fHeight = p_krTerrain.GetHeight(static_cast<float>(p_iX), static_cast<float>(p_iY), false);
        po_rfLow = std::min(po_rfLow, fHeight);
        po_rfHigh = std::max(po_rfHigh, fHeight);
    };
    for (int32_t i = 0; i <= 32; i += 2) {
        // The step of 2 is the sample spacing. The corner at i = 32 belongs to the diagonal
        // neighbour, so it needs both flags and is taken here only, not in the lower row too.
        if (bRight && (i < 32 || bBottom)) {
            xTake(iX0 + 32, iY0 + i);
        }
        if (bBottom && i < 32) {
            xTake(iX0 + i, iY0 + 32);
        }
    }
}

bool ReflCrosses(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY)
{
    float fLow = 0.0f;
    float fHigh = 0.0f;
    ReflSurfaceSpan(p_krTerrain, p_iBlockX, p_iBlockY, fLow, fHigh);
    // Both comparisons are strict: a surface that merely touches the level does not cross it.
    return fLow < kfScapeReflectionLevel && fHigh > kfScapeReflectionLevel;
}

}  // namespace

void CAboveWaterBuilder::Clear()
{
    m_vxPoints.clear();
    m_viIndices.clear();
    m_xCells.clear();
    m_bOverflow = false;
}

// Halves a triangle at its longest edge until each piece is above the level, below it or small
// enough. Midpoints are interpolated, so no terrain height is read here. Each pair of halves keeps
// the corner order of its parent, and with it the facing.
void CAboveWaterBuilder::Clip(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, int32_t p_iDepth)
{
    const float fH = LengthSq(p_krvA - p_krvC);
    const float fU = LengthSq(p_krvB - p_krvC);
    const float fW = LengthSq(p_krvA - p_krvB);
    const float fL = kfScapeReflectionLevel;
    // The size test multiplies the three squared edge lengths. A flat starting triangle has 16 *
    // 16 * 32 = 8192, and each halving divides that by 8, so it ends after six halvings at 0.03.
    // Steep ones take longer and are stopped by the depth. This test precedes the one for pieces
    // below the level, so a small enough piece is emitted on either side, lifted to the level.
    if (fH * fU * fW < 0.2f || p_iDepth > kiReflMaxDepth || (p_krvA.z >= fL && p_krvB.z >= fL && p_krvC.z >= fL)) {
        Emit(p_krvA, p_krvB, p_krvC);
        return;
    }
    if (p_krvA.z < fL && p_krvB.z < fL && p_krvC.z < fL) {
        return;
    }
    const int32_t iDepth = p_iDepth + 1;
    // fW belongs to edge AB, fU to BC and fH to AC. When two edges tie for the longest, the last
    // branch splits AC.
    if (fU < fW && fH < fW) {
        const Vec3 vM = ReflMid(p_krvA, p_krvB);
        Clip(p_krvA, vM, p_krvC, iDepth);
        Clip(p_krvB, p_krvC, vM, iDepth);
    } else if (fU > fW && fH < fU) {
        const Vec3 vM = ReflMid(p_krvB, p_krvC);
        Clip(p_krvA, p_krvB, vM, iDepth);
        Clip(p_krvA, vM, p_krvC, iDepth);
    } else {
        const Vec3 vM = ReflMid(p_krvA, p_krvC);
        Clip(p_krvA, p_krvB, vM, iDepth);
        Clip(p_krvB, p_krvC, vM, iDepth);
    }
}

// After an overflow nothing more is stored, though the recursion still runs to its end. The second
// check keeps the -1 of a failed AddPoint out of the indices. The narrowing to 16 bits relies on
// kiScapeReflectionMaxPoints being at most 65536.
void CAboveWaterBuilder::Emit(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC)
{
    if (m_bOverflow) {
        return;
    }
    const int32_t aiIndex[3] = {AddPoint(ReflLifted(p_krvA)), AddPoint(ReflLifted(p_krvB)),
                                AddPoint(ReflLifted(p_krvC))};
    if (m_bOverflow) {
        return;
    }
    for (int32_t iIndex : aiIndex) {
        m_viIndices.push_back(static_cast<uint16_t>(iIndex));
    }
}

// The first point of the list within the merge distance, else a new one.
int32_t CAboveWaterBuilder::AddPoint(const Vec3& p_krvPoint)
{
    const int64_t iCx = ReflCellOf(p_krvPoint.x);
    const int64_t iCy = ReflCellOf(p_krvPoint.y);
    int32_t iFound = -1;
    for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
            const auto it = m_xCells.find(ReflCellKey(iCx + dx, iCy + dy));
            if (it == m_xCells.end()) {
                continue;
            }
            for (int32_t iIndex : it->second) {
                // Cells are visited in grid order, so the lowest index is kept explicitly to get
                // the earliest point. Height counts in the distance too: points above each other
                // stay apart if their gap is large enough.
                if ((iFound < 0 || iIndex < iFound) &&
                    LengthSq(m_vxPoints[static_cast<size_t>(iIndex)] - p_krvPoint) < kfReflMergeSq) {
                    iFound = iIndex;
                }
            }
        }
    }
    if (iFound >= 0) {
        return iFound;
    }
    if (static_cast<int32_t>(m_vxPoints.size()) >= kiScapeReflectionMaxPoints) {
        m_bOverflow = true;
        return -1;
    }
    m_vxPoints.push_back(p_krvPoint);
    const int32_t iIndex = static_cast<int32_t>(m_vxPoints.size()) - 1;
    // Only new points enter the grid, under their own cell; a merged point leaves the stored
    // position unchanged.
    m_xCells[ReflCellKey(iCx, iCy)].push_back(iIndex);
    return iIndex;
}

void CAboveWaterMeshes::Build(const CTerrain& p_krTerrain)
{
    // Cleared first, so a terrain without a map leaves an empty set and not the previous map's
    // meshes.
    Clear();
    if (!p_krTerrain.HasMap()) {
        return;
    }
    m_iWidth = p_krTerrain.GetWidthBlocks();
    m_iHeight = p_krTerrain.GetHeightBlocks();
    m_vxMeshes.resize(static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight));
    for (int32_t y = 0; y < m_iHeight; ++y) {
        for (int32_t x = 0; x < m_iWidth; ++x) {
            if (ScapeReflectionWanted(p_krTerrain, x, y)) {
                BuildBlock(p_krTerrain, x, y, m_vxMeshes[static_cast<size_t>(y * m_iWidth + x)]);
            }
        }
    }
}

void CAboveWaterMeshes::RebuildChanged(const CTerrain& p_krTerrain, const YRectList& p_krRects)
{
    if (IsEmpty()) {
        return;
    }
    // The row-major array fits only the size it was built for. After a change of size the set is
    // emptied, and Build must run again.
    if (p_krTerrain.GetWidthBlocks() != m_iWidth || p_krTerrain.GetHeightBlocks() != m_iHeight) {
        Clear();
        return;
    }
    int32_t iPos = 0;
    YRct xRect;
    p_krRects.BeginIter(iPos);
    while (p_krRects.Next(iPos, xRect)) {
        // A block's mesh reads the first samples of the next blocks, and
        // whether it is wanted depends on its neighbours' surfaces.
        const int32_t iX0 = std::max(xRect.left, 0) - 2;
        const int32_t iY0 = std::max(xRect.top, 0) - 2;
        const int32_t iX1 = std::min(xRect.right, m_iWidth - 1);
        const int32_t iY1 = std::min(xRect.bottom, m_iHeight - 1);
        // The two extra blocks cover a chain: if block 5 changes, block 4's surface ends on its
        // samples, and block 3 may be wanted because block 4 crosses the level.
        for (int32_t y = std::max(iY0, 0); y <= iY1; ++y) {
            for (int32_t x = std::max(iX0, 0); x <= iX1; ++x) {
                CAboveWaterMesh& rxMesh = m_vxMeshes[static_cast<size_t>(y * m_iWidth + x)];
                // Reset before the test, because BuildBlock appends points and returns without
                // touching the mesh when it has nothing to store. A block no longer wanted thus
                // loses its old mesh.
                rxMesh = CAboveWaterMesh();
                if (ScapeReflectionWanted(p_krTerrain, x, y)) {
                    BuildBlock(p_krTerrain, x, y, rxMesh);
                }
            }
        }
    }
}

// po_rxMesh must arrive empty. The block is covered by 8 x 8 cells of 4 units, so only every
// second terrain sample per axis is read.
void CAboveWaterMeshes::BuildBlock(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY,
                                   CAboveWaterMesh& po_rxMesh)
{
    m_xBuilder.Clear();
    const auto xCorner = [&p_krTerrain](float p_fX, float p_fY) {
        // The mesh lies half a unit below the ground; a corner therefore needs ground at least 0.5
        // above the level to count as above water.
        return Vec3(p_fX, p_fY, p_krTerrain.GetHeight(p_fX, p_fY, false) - 0.5f);
    };
    const float fX0 = 32.0f * static_cast<float>(p_iBlockX);
    const float fY0 = 32.0f * static_cast<float>(p_iBlockY);
    for (int32_t j = 0; j < 8; ++j) {
        for (int32_t i = 0; i < 8; ++i) {
            const float fX = fX0 + 4.0f * static_cast<float>(i);
            const float fY = fY0 + 4.0f * static_cast<float>(j);
            const Vec3 v00 = xCorner(fX, fY);
            const Vec3 v10 = xCorner(fX + 4.0f, fY);
            const Vec3 v01 = xCorner(fX, fY + 4.0f);
            const Vec3 v11 = xCorner(fX + 4.0f, fY + 4.0f);
            m_xBuilder.Clip(v00, v10, v01, 0);
            m_xBuilder.Clip(v10, v11, v01, 0);
        }
    }
    // A mesh that ran out of points lacks triangles, so it is dropped whole and the block stays
    // without one.
    if (m_xBuilder.IsOverflowed()) {
        YLogHook::Log("VeskGfx.Terrain", kiLogWarn, "reflection mesh of block %d,%d has more than %d points: dropped",
                      static_cast<int>(p_iBlockX), static_cast<int>(p_iBlockY),
                      static_cast<int>(kiScapeReflectionMaxPoints));
        return;
    }
    // A wanted block can end here: ground rising less than 0.5 above the level lies wholly below
    // it once lowered.
    if (m_xBuilder.Points().empty()) {
        return;
    }
    po_rxMesh.m_bPresent = true;
    po_rxMesh.m_bRefill = true;
    po_rxMesh.m_vxPoints.reserve(m_xBuilder.Points().size());
    for (const Vec3& krvPoint : m_xBuilder.Points()) {
        po_rxMesh.m_vxPoints.push_back(ReflLifted(krvPoint));
    }
    po_rxMesh.m_viIndices = m_xBuilder.Indices();
}

void CAboveWaterMeshes::Clear()
{
    m_vxMeshes.clear();
    m_vxMeshes.shrink_to_fit();
    m_iWidth = 0;
    m_iHeight = 0;
}

// The pointer refers into the array: Build and Clear invalidate it, while RebuildChanged replaces
// meshes in place as long as the map size is unchanged.
CAboveWaterMesh* CAboveWaterMeshes::Get(int32_t p_iBlockX, int32_t p_iBlockY)
{
    if (p_iBlockX < 0 || p_iBlockY < 0 || p_iBlockX >= m_iWidth || p_iBlockY >= m_iHeight) {
        return nullptr;
    }
    return &m_vxMeshes[static_cast<size_t>(p_iBlockY * m_iWidth + p_iBlockX)];
}

int32_t CAboveWaterMeshes::NumPresent() const
{
    // Blocks without a mesh keep their slot, so the array's size would not give this number.
    return static_cast<int32_t>(std::count_if(m_vxMeshes.begin(), m_vxMeshes.end(),
                                              [](const CAboveWaterMesh& p_krMesh) { return p_krMesh.m_bPresent; }));
}

bool ScapeReflectionWanted(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY)
{
    float fLow = 0.0f;
    float fHigh = 0.0f;
    ReflSurfaceSpan(p_krTerrain, p_iBlockX, p_iBlockY, fLow, fHigh);
    if (fHigh < kfScapeReflectionLevel) {
        return false;
    }
    if (fLow < kfScapeReflectionLevel && fHigh > kfScapeReflectionLevel) {
        return true;
    }
    // The block does not cross the level itself, so it counts only if one of its four side
    // neighbours does; diagonal ones are not asked. Dry land next to the shore is thus included,
    // dry land further inland is not.
    const int32_t aiDx[4] = {-1, 1, 0, 0};
    const int32_t aiDy[4] = {0, 0, -1, 1};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t iX = p_iBlockX + aiDx[i];
        const int32_t iY = p_iBlockY + aiDy[i];
        if (iX >= 0 && iY >= 0 && iX < p_krTerrain.GetWidthBlocks() && iY < p_krTerrain.GetHeightBlocks() &&
            ReflCrosses(p_krTerrain, iX, iY)) {
            return true;
        }
    }
    return false;
}

uint32_t ScapeReflectionKey(int32_t p_iBlockX, int32_t p_iBlockY)
{
    const uint32_t iX = static_cast<uint32_t>(p_iBlockX);
    const uint32_t iY = static_cast<uint32_t>(p_iBlockY);
    // x lands in bits 20 to 31, y in bits 8 to 19, and the low byte is always 0xFF: block (3, 5)
    // gives 0x003005FF. Keys are distinct for coordinates from 0 to 4095; 4096 wraps to 0.
    return (((iY & 0xFFFu) | (iX << 12)) << 8) | 0xFFu;
}

bool ScapeReflectionRectLargeEnough(const YRct& p_krVisible)
{
    const int64_t iSpanX = int64_t(p_krVisible.right) - p_krVisible.left;
    const int64_t iSpanY = int64_t(p_krVisible.bottom) - p_krVisible.top;
    // The sign tests matter because two negative spans would multiply to a positive area. Spans of
    // 4 by 4 are just enough, 3 by 5 are not.
    return iSpanX >= 0 && iSpanY >= 0 && iSpanX * iSpanY >= 16;
}

bool WriteAboveWaterMesh(const CAboveWaterMesh& p_krMesh, float* po_pfVertices, uint16_t* po_piIndices,
                         int32_t p_iFirstVertex)
{
    // The last index may be 65535 at most: from first vertex 65000 a mesh of 536 points still
    // fits, one of 537 does not. The test comes before any write, so a refusal leaves both buffers
    // untouched.
    if (p_iFirstVertex < 0 || int64_t(p_iFirstVertex) + p_krMesh.NumVertices() > 65536) {
        return false;
    }
    float* pfOut = po_pfVertices;
    for (const Vec3& krvPoint : p_krMesh.m_vxPoints) {
        // Each point takes 8 floats: the position, an upward normal and the fixed pair 0, 1. The
        // caller's buffer must have room for that.
        const float afVertex[8] = {krvPoint.x, krvPoint.y, krvPoint.z, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
        std::memcpy(pfOut, afVertex, sizeof(afVertex));
        pfOut += 8;
    }
    for (size_t i = 0; i < p_krMesh.m_viIndices.size(); ++i) {
        po_piIndices[i] = static_cast<uint16_t>(p_krMesh.m_viIndices[i] + p_iFirstVertex);
    }
    return true;
}

}  // namespace Vesk
