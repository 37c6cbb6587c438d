#pragma once
// The stencil fog-of-war renderer's geometry: the lid over each fog cell,
// raised where the fade grid says fogged and sunk below the ground where
// it says clear, and the cap that closes the lid's volume where the near
// plane cuts it. The device side writes the quads into its stream.
#include "veskCore/veskGeometry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Vesk {

// Corner c of a cell: bit 0 the cell's high x, bit 1 its high y.
struct SFOWFadeView
{
    const uint8_t* m_pkiFade = nullptr;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;

    // (byte - 128) for bytes of 128 and more, else 0; 0 outside the grid;
    // 127 for every cell while width and height are both 0.
    int32_t Count(int32_t p_iX, int32_t p_iY) const;
    // 1 - (sum of the four cells sharing the corner) / 508: 1 fogged, 0 clear.
    void CornerValues(int32_t p_iM, int32_t p_iL, float (&po_rafCorners)[4]) const;
};

struct SFOWLidParams
{
    // "ScapeOffset": the lid stands 4 x this above the ground where fogged.
    float m_fLidOffset = 10.0f;
    // This layer's raise.
    float m_fLayerOffset = 0.0f;
    float m_fWaterLevel = 0.0f;
    // The last cell column and row (2 x terrain blocks - 1).
    int32_t m_iLastColumn = 0;
    int32_t m_iLastRow = 0;
};

using FOWGroundHeight = std::function<float(float, float)>;

// The four 8 x 8 quads of cell (m, l), four vertices each, in the order
// the lid is written; triangles (0, 1, 2) and (0, 2, 3).
void FOWCellLid(int32_t p_iM, int32_t p_iL, const float (&p_krafCorners)[4], const SFOWLidParams& p_krParams,
                const FOWGroundHeight& p_krGround, Vec3 (&po_ravQuads)[4][4]);

struct SFOWCapPoint
{
    Vec3 m_vPoint;
    float m_fH = 0.0f;
    float m_fV = 0.0f;
};

// The near-plane cap of one layer: which near-rectangle corners lie inside
// the fog volume and where the lid crosses the near rectangle.
class CFOWNearCap
{
public:
    static constexpr float kfEdgeSlack = 0.001f;

    // Corners 0..3 under the viewport corners (0, 0), (w, 0), (w, h), (0, h).
    void Begin(const Vec3 (&p_kravRect)[4]);
    // The corner and crossing tests of one lid quad (its prism down to z 0).
    void TestQuad(const Vec3 (&p_kravLid)[4]);
    // All four corners inside and nothing crossing: the whole rectangle.
    void Finish();
    // The cap's vertices and triangles; nothing when no cap is needed.
    void Build(std::vector<Vec3>& po_rvvVertices, std::vector<uint16_t>& po_rviIndices) const;

    bool IsNeeded() const { return m_bNeeded; }
    bool IsFull() const { return m_bFull; }
    uint8_t GetCornerMask() const { return m_iCornerMask; }
    const std::vector<SFOWCapPoint>& GetPoints() const { return m_vxPoints; }
    // Rectangle coordinates of a point: h along the width, v along the height.
    void RectCoords(const Vec3& p_krvPoint, float& po_rfH, float& po_rfV) const;

private:
    void TestCorners(const Vec3 (&p_kravLid)[4]);
    void TestTriangle(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC);
    void Keep(const Vec3& p_krvPoint);

    Vec3 m_avRect[4];
    Vec3 m_vNormal;
    float m_fDistance = 0.0f;
    bool m_bNeeded = false;
    bool m_bFull = true;
    uint8_t m_iCornerMask = 0;
    std::vector<SFOWCapPoint> m_vxPoints;
};

}  // namespace Vesk
