#pragma once
// The above-water meshes of the water reflection: for each terrain block
// near the water line, the part of its surface above height 16, with the
// points below it lifted onto 16, so that the reflection shows the shores.
// Built once per map on first use; no device needed.
#include "veskCore/veskGeometry.h"

#include "yem/yRect.h"
#include "yem/yRectList.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Vesk {

class CTerrain;

constexpr float kfScapeReflectionLevel = 16.0f;
// Indices are 16 bits.
constexpr int32_t kiScapeReflectionMaxPoints = 65535;

struct CAboveWaterMesh
{
    bool m_bPresent = false;
    // Set when built, cleared once written to a display-state buffer: an
    // instance still holding the old map's geometry is refilled.
    bool m_bRefill = false;
    std::vector<Vec3> m_vxPoints;
    std::vector<uint16_t> m_viIndices;

    int32_t NumVertices() const { return static_cast<int32_t>(m_vxPoints.size()); }
    int32_t NumIndices() const { return static_cast<int32_t>(m_viIndices.size()); }
};

// The build state of one mesh: clips triangles at height 16 and collects
// the kept ones, reusing points closer than the merge distance.
class CAboveWaterBuilder
{
public:
    void Clear();
    // Splits the longest edge until the piece is small, 13 levels deep, or
    // wholly above or below 16.
    void Clip(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, int32_t p_iDepth);
    void Emit(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC);

    const std::vector<Vec3>& Points() const { return m_vxPoints; }
    const std::vector<uint16_t>& Indices() const { return m_viIndices; }
    // More points than 16-bit indices reach: the mesh is unusable.
    bool IsOverflowed() const { return m_bOverflow; }

private:
    int32_t AddPoint(const Vec3& p_krvPoint);

    std::vector<Vec3> m_vxPoints;
    std::vector<uint16_t> m_viIndices;
    // Half-unit cells of the points, to find close ones without a scan.
    std::unordered_map<uint64_t, std::vector<int32_t>> m_xCells;
    bool m_bOverflow = false;
};

// One mesh per terrain block, row-major.
class CAboveWaterMeshes
{
public:
    void Build(const CTerrain& p_krTerrain);
    // After an edit of the block rectangles (right and bottom exclusive):
    // builds again every mesh the changed samples reach, those of the blocks
    // before them and their neighbours included. Nothing while unbuilt.
    void RebuildChanged(const CTerrain& p_krTerrain, const YRectList& p_krRects);
    void Clear();
    bool IsEmpty() const { return m_vxMeshes.empty(); }
    // Null outside the map of the last build.
    CAboveWaterMesh* Get(int32_t p_iBlockX, int32_t p_iBlockY);
    int32_t NumPresent() const;

private:
    void BuildBlock(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY, CAboveWaterMesh& po_rxMesh);

    std::vector<CAboveWaterMesh> m_vxMeshes;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    CAboveWaterBuilder m_xBuilder;
};

// Whether the block gets a mesh: the top of its drawn surface reaches 16
// and that surface, or a neighbour's inside the map, crosses 16.
bool ScapeReflectionWanted(const CTerrain& p_krTerrain, int32_t p_iBlockX, int32_t p_iBlockY);
// The display-state instance key of a block's mesh.
uint32_t ScapeReflectionKey(int32_t p_iBlockX, int32_t p_iBlockY);
// Whether the inclusive visible block rectangle is large enough to draw
// reflections; an empty (inverted) one is not.
bool ScapeReflectionRectLargeEnough(const YRct& p_krVisible);
// Eight floats a point (position, normal (0, 0, 1), uv (0, 1)) and the
// indices moved by the first vertex; false, nothing written, when the
// indices would pass 16 bits.
bool WriteAboveWaterMesh(const CAboveWaterMesh& p_krMesh, float* po_pfVertices, uint16_t* po_piIndices,
                         int32_t p_iFirstVertex);

}  // namespace Vesk
