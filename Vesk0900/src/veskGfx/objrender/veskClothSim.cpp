/*
 * Moves a cloth's free vertices by position-based steps: forces become displacements, constraints
 * pull linked particles toward their rest lengths, and collisions push them out of obstacles. A
 * call to Step checks the frame's target pose, builds or resets the particles when needed, puts
 * pinned ones on their targets, runs the sub-steps and writes the result back over the targets.
 * Face normals come last because they read that finished array. The tuning values live in one
 * settings object shared by every cloth, while particles, constraints and adjacency belong to the
 * instance and are sized by Init for one sub-mesh.
 */
#include "veskGfx/objrender/veskClothSim.h"

#include "veskCore/veskGeometry.h"
#include "veskGfx/veskFOWLandscape.h"
#include "veskGfx/veskObjRecords.h"
#include "yem/yRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

bool ClothFinite(const Vec3& p_krv)
{
    return std::isfinite(p_krv.x) && std::isfinite(p_krv.y) && std::isfinite(p_krv.z);
}

// Tells whether every triangle of a list names vertices below the given count; an empty list
// passes. The indices are copied out with memcpy, so the 6-byte records need no particular
// alignment.
bool ClothIndicesBelow(const SRelArray& p_krList, uint32_t p_iVertices)
{
    const int32_t iCount = p_krList.IsEmpty() ? 0 : p_krList.m_iCount;
    for (int32_t t = 0; t < iCount; ++t) {
        uint16_t aiTri[3];
        std::memcpy(aiTri, p_krList.Item(t, 6), 6);
        if (aiTri[0] >= p_iVertices || aiTri[1] >= p_iVertices || aiTri[2] >= p_iVertices) {
            return false;
        }
    }
    return true;
}

// p is moved onto the surface when strictly inside; only the position
// changes, so the particle keeps its velocity.
void ClothPushOutOfSphere(Vec3& p_rvPos, const Vec3& p_krvCentre, float p_fRadius, float p_fRadiusSq)
{
    const Vec3 v = p_rvPos - p_krvCentre;
    // The test uses the squared radius and the push uses the plain one. Both come from the
    // collider, so whoever fills it must keep the two in step.
    if (LengthSq(v) < p_fRadiusSq) {
        p_rvPos = p_krvCentre + Normalized(v) * p_fRadius;
    }
}

// Works in x and y alone and leaves z as it is, which is what makes the cylinder vertical and
// endless.
void ClothPushOutOfCylinder(Vec3& p_rvPos, const Vec3& p_krvCentre, float p_fRadius)
{
    Vec2 v(p_rvPos.x - p_krvCentre.x, p_rvPos.y - p_krvCentre.y);
    if (v.x * v.x + v.y * v.y < p_fRadius * p_fRadius) {
        v.Normalize();
        p_rvPos.x = p_krvCentre.x + v.x * p_fRadius;
        p_rvPos.y = p_krvCentre.y + v.y * p_fRadius;
    }
}

}  // namespace

SClothSettings& CClothSim::Settings()
{
    // Built on first use and handed out by reference, so a change is seen by every cloth from its
    // next read on.
    static SClothSettings s_xSettings;
    return s_xSettings;
}

float CClothSim::SetWaterOffset(float p_fLevel)
{
    // Despite the method's name this sets m_fWaterLevel. m_fWaterOffset is a separate setting, and
    // Collide adds the two to get the height of the water plane.
    Settings().m_fWaterLevel = p_fLevel;
    return p_fLevel;
}

void CClothSim::EnableCollision(bool p_bOn)
{
    SClothSettings& rxSet = Settings();
    rxSet.m_bWaterActive = p_bOn && rxSet.m_bWaterConfigured;
    rxSet.m_bScapeActive = p_bOn && rxSet.m_bScapeConfigured;
}

CClothSim::CClothSim()
{
    // A random start in 0..65535 puts cloths at different points of the wind's cycle, so they
    // don't sway in unison.
    m_iStepCounter = static_cast<int32_t>(g_xRandom.Rand() & 0xFFFFu);
    // Maps 16 random bits to -1 up to just under 1. With a wind frequency of 0.004 the offset then
    // lies within 0.0004 either way, a tenth of the frequency, so cloths also drift apart over
    // time.
    const float fUnit = static_cast<float>(g_xRandom.Rand() & 0xFFFFu) / 32768.0f - 1.0f;
    m_fFreqOffset = fUnit * Settings().m_fWindFreq * 0.1f;
}

bool CClothSim::Init(const SClothSub& p_krSub, int32_t p_iRecordBytes, const Vec3* p_pkPositions, int32_t p_iCount)
{
    const uint32_t iVertices = p_krSub.m_iVertexCount;
    // Everything is checked before any member changes, so a refused call leaves an earlier build
    // intact. The index checks matter for memory: BuildAdjacency uses the indices as array
    // positions without testing them again.
    if (p_iCount < 0 || static_cast<uint32_t>(p_iCount) < iVertices ||
        (iVertices > 0 && p_krSub.m_xVertices.IsNone()) || !ClothIndicesBelow(p_krSub.m_xTriangles, iVertices) ||
        !ClothIndicesBelow(p_krSub.m_xSecondTriangles, iVertices)) {
        return false;
    }
    m_bInitialised = true;
    m_vxParticles.assign(iVertices, SClothParticle());
    const uint8_t* pkRecords = p_krSub.m_xVertices.Get();
    for (uint32_t i = 0; i < iVertices; ++i) {
        SClothParticle& rxP = m_vxParticles[i];
        // Equal current and previous positions mean zero velocity, so the cloth starts at rest.
        rxP.m_vPos = rxP.m_vPrev = p_pkPositions[i];
        // Bit 0 of byte 5 in a vertex record marks the vertex as pinned. The record size is only
        // the stride here, so byte 5 is read the same way for either size.
        rxP.m_iPinned = pkRecords[static_cast<size_t>(i) * static_cast<size_t>(p_iRecordBytes) + 5] & 1u;
    }
    const int32_t iTriangles = p_krSub.m_xTriangles.IsEmpty() ? 0 : p_krSub.m_xTriangles.m_iCount;
    m_vvFaceNormals.assign(static_cast<size_t>(iTriangles), Vec3());
    BuildAdjacency(p_krSub, iVertices);
    m_vxConstraints.clear();
    BuildConstraints(p_krSub, false, p_pkPositions);
    BuildConstraints(p_krSub, true, p_pkPositions);
    return true;
}

// Two passes over the triangles into two flat arrays: a list per vertex
// would cost an allocation per vertex.
void CClothSim::BuildAdjacency(const SClothSub& p_krSub, uint32_t p_iVertices)
{
    const int32_t iTriangles = p_krSub.m_xTriangles.IsEmpty() ? 0 : p_krSub.m_xTriangles.m_iCount;
    m_viAdjStart.assign(static_cast<size_t>(p_iVertices) + 1, 0);
    m_viAdjTriangles.assign(static_cast<size_t>(iTriangles) * 3, 0);
    for (int32_t t = 0; t < iTriangles; ++t) {
        uint16_t aiTri[3];
        std::memcpy(aiTri, p_krSub.m_xTriangles.Item(t, 6), 6);
        for (const uint16_t iV : aiTri) {
            // Counts go one slot to the right so that the running sum below turns them into start
            // offsets. Triangles (0,1,2) and (0,2,3) give 0,2,1,2,1 and then 0,2,3,5,6: vertex 2
            // owns entries 3 and 4.
            ++m_viAdjStart[static_cast<size_t>(iV) + 1];
        }
    }
    for (uint32_t i = 0; i < p_iVertices; ++i) {
        m_viAdjStart[i + 1] += m_viAdjStart[i];
    }
    // A copy of the starts serves as write cursors, because m_viAdjStart itself must stay
    // unchanged for lookups. The last element is the total, not a start, and is left out. Filling
    // in triangle order keeps each vertex's list ascending.
    std::vector<int32_t> viNext(m_viAdjStart.begin(), m_viAdjStart.end() - 1);
    for (int32_t t = 0; t < iTriangles; ++t) {
        uint16_t aiTri[3];
        std::memcpy(aiTri, p_krSub.m_xTriangles.Item(t, 6), 6);
        for (const uint16_t iV : aiTri) {
            m_viAdjTriangles[static_cast<size_t>(viNext[iV]++)] = t;
        }
    }
}

// The returned list points into m_viAdjTriangles and is valid until the next Init rebuilds that
// array. Before Init the start array is empty, so the range test fails and the list stays empty.
SClothTriangleList CClothSim::GetAdjacentTriangles(int32_t p_iVertex) const
{
    SClothTriangleList xList;
    if (p_iVertex >= 0 && static_cast<size_t>(p_iVertex) + 1 < m_viAdjStart.size()) {
        const int32_t iStart = m_viAdjStart[static_cast<size_t>(p_iVertex)];
        xList.m_pkFirst = m_viAdjTriangles.data() + iStart;
        xList.m_iCount = m_viAdjStart[static_cast<size_t>(p_iVertex) + 1] - iStart;
    }
    return xList;
}

// Clears both stores of motion, the gap between the two positions and the carried displacement.
// Pinned particles are skipped because Step places them itself. A negative count is treated as
// zero.
void CClothSim::Reset(const Vec3* p_pkPositions, int32_t p_iCount)
{
    const size_t iCount = std::min(m_vxParticles.size(), static_cast<size_t>(std::max(p_iCount, 0)));
    for (size_t i = 0; i < iCount; ++i) {
        SClothParticle& rxP = m_vxParticles[i];
        if (rxP.m_iPinned == 0) {
            rxP.m_vPos = rxP.m_vPrev = p_pkPositions[i];
            rxP.m_vAccel = Vec3();
        }
    }
}

// Advances the cloth by one step of three sub-steps. p_pvPositions is both input and output, and
// on every path that returns false it is left as the caller filled it.
bool CClothSim::Step(const SClothSub& p_krSub, int32_t p_iRecordBytes, Vec3* p_pvPositions, int32_t p_iCount,
                     const SClothStepInput& p_krIn)
{
    const uint32_t iVertices = p_krSub.m_iVertexCount;
    if (p_iCount < 0 || static_cast<uint32_t>(p_iCount) < iVertices) {
        return false;
    }
    // The whole pose is tested before anything is written, so one bad vertex can't leave the cloth
    // half updated.
    for (uint32_t i = 0; i < iVertices; ++i) {
        if (!ClothFinite(p_pvPositions[i])) {
            // Drawn as the frame gives it; the next good frame starts over.
            m_bNeedsReset = true;
            return false;
        }
    }
    const bool bForceOk = ClothFinite(p_krIn.m_vForce);
    // A changed vertex count also leads to a full rebuild, since particles and constraints are
    // tied to the old numbering. A fresh build already rests on the targets, so it needs no reset.
    if (!m_bInitialised || m_vxParticles.size() != iVertices) {
        if (!Init(p_krSub, p_iRecordBytes, p_pvPositions, p_iCount)) {
            return false;
        }
    } else if (p_krIn.m_bReset || m_bNeedsReset || !bForceOk) {
        Reset(p_pvPositions, p_iCount);
    }
    m_bNeedsReset = false;
    for (uint32_t i = 0; i < iVertices; ++i) {
        // Pinned particles jump to their targets once per step, before the sub-steps, so the
        // constraints pull the free ones after them. Their previous position isn't updated, as
        // Integrate skips them.
        if (m_vxParticles[i].m_iPinned != 0) {
            m_vxParticles[i].m_vPos = p_pvPositions[i];
        }
    }
    ++m_iStepCounter;
    // A force that isn't finite is replaced by none; added to the particles it would spread
    // through their positions and stay there.
    const Vec3 vForce = bForceOk ? p_krIn.m_vForce : Vec3();
    for (int32_t s = 0; s < kiSubSteps; ++s) {
        ApplyForces(vForce);
        Integrate();
        // Collisions run on both sides of the constraint pass. The first keeps the constraints
        // from working on penetrating positions, and the second pushes out particles that the
        // constraints have just dragged back into an obstacle.
        if (!p_krIn.m_bSkipCollisions) {
            Collide(p_krIn.m_pkColliders, p_krIn.m_iColliders, p_krIn.m_bWater);
        }
        SatisfyConstraints();
        if (!p_krIn.m_bSkipCollisions) {
            Collide(p_krIn.m_pkColliders, p_krIn.m_iColliders, p_krIn.m_bWater);
        }
    }
    // The copy has to come first: the normals are computed from this array, which then holds
    // simulated free vertices and the frame's pinned ones.
    CopyOut(p_pvPositions, p_iCount);
    ComputeFaceNormals(p_pvPositions, p_iCount, p_krSub);
    return true;
}

void CClothSim::CopyOut(Vec3* p_pvPositions, int32_t p_iCount) const
{
    const size_t iCount = std::min(m_vxParticles.size(), static_cast<size_t>(std::max(p_iCount, 0)));
    for (size_t i = 0; i < iCount; ++i) {
        if (m_vxParticles[i].m_iPinned == 0) {
            p_pvPositions[i] = m_vxParticles[i].m_vPos;
        }
    }
}

void CClothSim::ComputeFaceNormals(const Vec3* p_pkPositions, int32_t p_iCount, const SClothSub& p_krSub)
{
    const int32_t iTriangles = p_krSub.m_xTriangles.IsEmpty() ? 0 : p_krSub.m_xTriangles.m_iCount;
    if (m_vvFaceNormals.size() < static_cast<size_t>(iTriangles)) {
        m_vvFaceNormals.resize(static_cast<size_t>(iTriangles));
    }
    for (int32_t t = 0; t < iTriangles; ++t) {
        uint16_t aiTri[3];
        std::memcpy(aiTri, p_krSub.m_xTriangles.Item(t, 6), 6);
        // A triangle that reaches past the given positions is skipped and keeps its earlier
        // normal.
        if (aiTri[0] >= p_iCount || aiTri[1] >= p_iCount || aiTri[2] >= p_iCount) {
            continue;
        }
        const Vec3& krvP0 = p_pkPositions[aiTri[0]];
        // With corners (0,0,0), (1,0,0) and (0,1,0) this gives (0,0,1), so the normal points to
        // the side from which the corners run counter-clockwise.
        m_vvFaceNormals[static_cast<size_t>(t)] =
            Cross(krvP0 - p_pkPositions[aiTri[1]], krvP0 - p_pkPositions[aiTri[2]]);
    }
}

// A horizontal vector of constant length m_fWindAmp that turns with the step counter; at a
// frequency of 0.004 one turn takes 250 steps. The counter rises once per Step, so all three
// sub-steps feel the same wind. The angle is computed in double because the counter can be large
// and float would make it coarse.
Vec3 CClothSim::Wind() const
{
    const SClothSettings& krSet = Settings();
    const double fTheta = (static_cast<double>(krSet.m_fWindFreq) + static_cast<double>(m_fFreqOffset)) *
                          static_cast<double>(m_iStepCounter) * 6.28318530718;
    const double fAmp = krSet.m_fWindAmp;
    return Vec3(static_cast<float>(fAmp * std::sin(fTheta)), static_cast<float>(fAmp * std::cos(fTheta)), 0.0f);
}

void CClothSim::ApplyForces(const Vec3& p_krvForce)
{
    const Vec3 vWind = Wind();
    const Vec3 vFree(vWind.x, vWind.y, Settings().m_fGravity);
    for (SClothParticle& rxP : m_vxParticles) {
        if (rxP.m_iPinned != 0) {
            continue;
        }
        // A particle resting on the terrain gets neither gravity nor wind, so it stays put instead
        // of being pressed down or slid along. The caller's force still reaches it.
        if (rxP.m_iContact == 0) {
            rxP.m_vAccel += vFree;
        }
        rxP.m_vAccel += p_krvForce;
    }
}

// Velocity isn't stored but is the gap between m_vPos and m_vPrev. Code that moves m_vPos alone
// therefore changes the next displacement as well, and code that must stop a particle sets both.
void CClothSim::Integrate()
{
    const float fDamping = Settings().m_fDamping;
    for (SClothParticle& rxP : m_vxParticles) {
        if (rxP.m_iPinned != 0) {
            continue;
        }
        const Vec3 vNext = rxP.m_vPos + (rxP.m_vPos - rxP.m_vPrev) + rxP.m_vAccel;
        // Replaces the used-up displacement with the drag for the next sub-step. The damping is
        // negative, so a move of 0.1 at -0.022 leaves -0.0022 against the motion, and ApplyForces
        // adds to that.
        rxP.m_vAccel = (vNext - rxP.m_vPos) * fDamping;
        rxP.m_vPrev = rxP.m_vPos;
        rxP.m_vPos = vNext;
    }
}

// One pass in list order, where later constraints see the positions moved by earlier ones. It
// brings lengths closer to rest rather than exactly onto it.
void CClothSim::SatisfyConstraints()
{
    for (const SClothConstraint& krC : m_vxConstraints) {
        SClothParticle& rxA = m_vxParticles[static_cast<size_t>(krC.m_iFirst)];
        SClothParticle& rxB = m_vxParticles[static_cast<size_t>(krC.m_iSecond)];
        if (rxA.m_iPinned != 0 && rxB.m_iPinned != 0) {
            continue;
        }
        const Vec3 vD = rxB.m_vPos - rxA.m_vPos;
        const float fLenSq = LengthSq(vD);
        // Coinciding particles have no direction to be pushed apart in.
        if (!(fLenSq > 0.0f)) {
            continue;
        }
        // Uses squared lengths to avoid a square root. At rest length 1, current length 2 and
        // stiffness 0.3, the factor is (4 - 1) / 4 * 0.3 = 0.225; two free ends share it and the
        // length becomes 1.55. A pair that is too close gives a negative factor and is pushed
        // apart.
        const float fK = (fLenSq - krC.m_fRestSq) / fLenSq * krC.m_fStiffness;
        // A pinned end can't move, so the free end takes the whole correction.
        if (rxA.m_iPinned != 0) {
            rxB.m_vPos = rxB.m_vPos - vD * fK;
        } else if (rxB.m_iPinned != 0) {
            rxA.m_vPos += vD * fK;
        } else {
            rxA.m_vPos += vD * (0.5f * fK);
            rxB.m_vPos = rxB.m_vPos - vD * (0.5f * fK);
        }
    }
}

void CClothSim::Collide(const SClothCollider* p_pkColliders, int32_t p_iColliders, bool p_bWater)
{
    const SClothSettings& krSet = Settings();
    const bool bGround = krSet.m_bScapeActive && krSet.m_pkTerrain != nullptr;
    // Water counts only while terrain collision is active too. Otherwise the height is the lowest
    // finite float, which no finite z is below, so the water test needs no extra flag.
    const float fWater =
        bGround && krSet.m_bWaterActive && p_bWater ? krSet.m_fWaterOffset + krSet.m_fWaterLevel : -3.4028235e38f;
    for (SClothParticle& rxP : m_vxParticles) {
        if (rxP.m_iPinned == 0) {
            CollideParticle(rxP, p_pkColliders, p_pkColliders != nullptr ? p_iColliders : 0, fWater);
        }
    }
}

void CClothSim::CollideParticle(SClothParticle& p_rxP, const SClothCollider* p_pkColliders, int32_t p_iColliders,
                                float p_fWaterHeight) const
{
    for (int32_t c = 0; c < p_iColliders; ++c) {
        const SClothCollider& krC = p_pkColliders[c];
        if (krC.m_iKind == SClothCollider::kiSphere) {
            ClothPushOutOfSphere(p_rxP.m_vPos, krC.m_vCentre, krC.m_fRadius, krC.m_fRadiusSq);
        } else if (krC.m_iKind == SClothCollider::kiCylinder) {
            ClothPushOutOfCylinder(p_rxP.m_vPos, krC.m_vCentre, krC.m_fRadius);
        }
    }
    if (p_rxP.m_vPos.z < p_fWaterHeight) {
        // Setting the previous z as well removes the vertical velocity; otherwise the fall would
        // carry on in the next sub-step.
        p_rxP.m_vPos.z = p_rxP.m_vPrev.z = p_fWaterHeight;
    }
    const SClothSettings& krSet = Settings();
    if (!krSet.m_bScapeActive || krSet.m_pkTerrain == nullptr) {
        return;
    }
    const float fGround = krSet.m_pkTerrain->GetGroundHeight(p_rxP.m_vPos.x, p_rxP.m_vPos.y);
    const float fRest = fGround + krSet.m_fScapeOffset;
    // Contact is easier to keep than to gain, so a particle doesn't flicker between the states.
    // With the ground at 5 and an offset of 0.1, a free particle lands at 5.1 or below, while one
    // in contact is held and pulled back down up to 5.2.
    if (p_rxP.m_vPos.z <= fRest + (p_rxP.m_iContact != 0 ? 0.1f : 0.0f)) {
        p_rxP.m_vPos.z = p_rxP.m_vPrev.z = fRest;
        p_rxP.m_iContact = 1;
    } else {
        p_rxP.m_iContact = 0;
    }
}

}  // namespace Vesk
