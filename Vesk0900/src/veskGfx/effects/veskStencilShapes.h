#pragma once
// The stencil shape renderer's queue and the geometry of its volumes: boxes
// and upright elliptic cylinders, with the cap that closes a volume where
// the near plane cuts it. The device side writes the pieces into its stream.
#include "veskCore/veskGeometry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Vesk {

struct SStencilShape
{
    static constexpr int32_t kiBox = 1;
    static constexpr int32_t kiCylinder = 2;

    int32_t m_iKind = 0;
    // Minimum corner x, y, z, then the sizes along x, y, z.
    float m_afBox[6] = {};
    bool m_bVisible = false;
};

struct SStencilColorGroup
{
    uint32_t m_iColor = 0;
    std::vector<SStencilShape> m_vxShapes;
};

// Colour groups in the order their colour was first added.
class CStencilShapeQueue
{
public:
    static constexpr const char* kpkChannel = "VeskGfx.StencilShapeRenderer";

    // False, with one Error line, for a box holding a value that is not
    // finite (its volume would be garbage).
    bool Add(uint32_t p_iColor, int32_t p_iKind, const float (&p_krafBox)[6]);
    void Clear() { m_vxGroups.clear(); }
    bool IsEmpty() const { return m_vxGroups.empty(); }
    std::vector<SStencilColorGroup>& Groups() { return m_vxGroups; }
    const std::vector<SStencilColorGroup>& Groups() const { return m_vxGroups; }

private:
    std::vector<SStencilColorGroup> m_vxGroups;
};

// The near clipping plane with the normal pointing away from the eye: a
// point with a negative distance is behind it.
struct SStencilNearPlane
{
    Vec3 m_vCentre;
    float m_fHalfDiagonal = 0.0f;
    Vec3 m_vNormal;
    float m_fDistance = 0.0f;

    // The plane through the centre, the centre + A and the centre + B, with
    // d = look-at - centre, A = up x d, B = d x A.
    static SStencilNearPlane Make(const Vec3& p_krvCentre, const Vec3& p_krvCorner, const Vec3& p_krvLookAt,
                                  const Vec3& p_krvUp);
    float SignedDistance(const Vec3& p_krvPoint) const { return Dot(m_vNormal, p_krvPoint) - m_fDistance; }
};

// Receives the volume's pieces: a piece's indices count from its own first
// vertex.
class IStencilVolumeSink
{
public:
    virtual ~IStencilVolumeSink() = default;
    virtual void AddPiece(const Vec3* p_pkvVertices, int32_t p_iVertices, const uint16_t* p_pkiIndices,
                          int32_t p_iIndices) = 0;
};

// World point to screen point (x, y in pixels).
using StencilProjector = std::function<Vec3(const Vec3&)>;

// 4 x round(log2(sqrt(a^2 + b^2))) clamped to 1..64.
int32_t StencilCylinderSegments(float p_fHalfX, float p_fHalfY);

// The box corner i: maximum x for bit 0, y for bit 1, z for bit 2.
Vec3 StencilBoxCorner(const float (&p_krafBox)[6], int32_t p_iCorner);

// The points where the box's edges cross the near plane; none unless the
// plane's centre lies inside the box grown by the half-diagonal.
std::vector<Vec3> StencilBoxCapPoints(const float (&p_krafBox)[6], const SStencilNearPlane& p_krPlane);

// Orders the points by their screen angle around their centroid and sends
// them as a fan; nothing for fewer than 3 points.
void StencilCapFan(std::vector<Vec3> p_vvPoints, const StencilProjector& p_krProject, IStencilVolumeSink& p_rxSink);

// The cap, then the five faces (the bottom is open).
void StencilBoxVolume(const float (&p_krafBox)[6], const SStencilNearPlane& p_krPlane,
                      const StencilProjector& p_krProject, IStencilVolumeSink& p_rxSink);
// The cap, then one side quad and one top triangle per segment.
void StencilCylinderVolume(const float (&p_krafBox)[6], const SStencilNearPlane& p_krPlane,
                           const StencilProjector& p_krProject, IStencilVolumeSink& p_rxSink);

}  // namespace Vesk
