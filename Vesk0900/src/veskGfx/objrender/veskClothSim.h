#pragma once
// The simulation of one cloth: a triangle mesh whose free vertices move
// under wind and gravity, keep their edge and bend lengths, and are pushed
// out of spheres, vertical cylinders, the water plane and the terrain.
// Steps have no time variable: the caller runs one per 40 ms of game time,
// and each step is three sub-steps.
#include "yem/yPropDB.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CModuleMgr;
class IFOWTerrain;
struct SClothSub;

// The process-wide settings, scaled as the simulation uses them.
struct SClothSettings
{
    float m_fWindAmp = 0.00035f;
    float m_fWindFreq = 0.004f;
    float m_fGravity = -0.003f;
    float m_fDamping = -0.022f;
    float m_fStiffness1 = 0.3f;
    float m_fStiffness2 = 0.5f;
    bool m_bWaterConfigured = true;
    bool m_bWaterActive = true;
    float m_fWaterOffset = 0.2f;
    bool m_bScapeConfigured = true;
    bool m_bScapeActive = true;
    float m_fScapeOffset = 0.1f;
    // The "TERRAIN" module; without it neither terrain nor water collide.
    const IFOWTerrain* m_pkTerrain = nullptr;
    // The landscape renderer's water level.
    float m_fWaterLevel = 0.0f;
};

struct SClothParticle
{
    Vec3 m_vPos;
    Vec3 m_vPrev;
    Vec3 m_vAccel;  // the displacement the next integration adds
    uint8_t m_iPinned = 0;
    uint8_t m_iContact = 0;  // resting on the terrain
};

struct SClothConstraint
{
    int32_t m_iFirst = 0;  // the smaller index
    int32_t m_iSecond = 0;
    float m_fStiffness = 0.0f;
    float m_fRestSq = 0.0f;
};

struct SClothCollider
{
    static constexpr int32_t kiSphere = 0;
    static constexpr int32_t kiCylinder = 2;  // vertical, infinitely high

    int32_t m_iKind = kiSphere;
    Vec3 m_vCentre;
    float m_fRadius = 0.0f;
    float m_fRadiusSq = 0.0f;
    float m_fExtra = 0.0f;
};

// One step's inputs besides the mesh and the positions.
struct SClothStepInput
{
    const SClothCollider* m_pkColliders = nullptr;
    int32_t m_iColliders = 0;
    bool m_bReset = false;
    Vec3 m_vForce;  // added to every free particle in every sub-step
    bool m_bWater = true;
    bool m_bSkipCollisions = false;
};

// The triangles of one vertex, in triangle order.
struct SClothTriangleList
{
    const int32_t* m_pkFirst = nullptr;
    int32_t m_iCount = 0;

    const int32_t* begin() const { return m_pkFirst; }
    const int32_t* end() const { return m_pkFirst + m_iCount; }
    bool empty() const { return m_iCount == 0; }
};

class CClothSim
{
public:
    static constexpr const char* kpkChannel = "VeskGfx.ClothSim";
    static constexpr int32_t kiSubSteps = 3;

    static SClothSettings& Settings();
    // The "ClothSim" section, the sea renderer's "WaveOffset" and the
    // "TERRAIN" module of the manager's global list.
    static void ReadConfig(const CModuleMgr* p_pkMgr);
    static void ReadConfigFrom(CPropDB::CNode* p_pxCloth, CPropDB::CNode* p_pxSea, const IFOWTerrain* p_pkTerrain);
    // The landscape renderer's water level; returns it.
    static float SetWaterOffset(float p_fLevel);
    // False turns both active collision switches off, true restores the
    // configured ones.
    static void EnableCollision(bool p_bOn);

    // Draws the step counter and the frequency offset from the shared
    // generator, in that order.
    CClothSim();

    // Vertex records are 8 or 16 bytes. False (nothing built) for fewer
    // positions than vertices.
    bool Init(const SClothSub& p_krSub, int32_t p_iRecordBytes, const Vec3* p_pkPositions, int32_t p_iCount);
    // Free particles back onto the positions, at rest.
    void Reset(const Vec3* p_pkPositions, int32_t p_iCount);
    // Positions in: the frame's targets; out: the simulated ones. False
    // (nothing moves) for fewer positions than vertices or a target pose
    // that is not finite.
    bool Step(const SClothSub& p_krSub, int32_t p_iRecordBytes, Vec3* p_pvPositions, int32_t p_iCount,
              const SClothStepInput& p_krIn);
    // Free particles' positions into the array; pinned entries stay.
    void CopyOut(Vec3* p_pvPositions, int32_t p_iCount) const;
    // Not normalised: twice the area, so sums weight faces by area.
    void ComputeFaceNormals(const Vec3* p_pkPositions, int32_t p_iCount, const SClothSub& p_krSub);

    // The wind of the current step counter.
    Vec3 Wind() const;

    bool IsInitialised() const { return m_bInitialised; }
    int32_t GetStepCounter() const { return m_iStepCounter; }
    float GetFrequencyOffset() const { return m_fFreqOffset; }
    void SetFrequencyOffset(float p_fOffset) { m_fFreqOffset = p_fOffset; }
    const std::vector<SClothParticle>& GetParticles() const { return m_vxParticles; }
    std::vector<SClothParticle>& Particles() { return m_vxParticles; }
    const std::vector<SClothConstraint>& GetConstraints() const { return m_vxConstraints; }
    // Empty for a vertex outside the cloth or before Init.
    SClothTriangleList GetAdjacentTriangles(int32_t p_iVertex) const;
    const std::vector<Vec3>& GetFaceNormals() const { return m_vvFaceNormals; }

    void ApplyForces(const Vec3& p_krvForce);
    void Integrate();
    void SatisfyConstraints();
    void Collide(const SClothCollider* p_pkColliders, int32_t p_iColliders, bool p_bWater);

private:
    void BuildAdjacency(const SClothSub& p_krSub, uint32_t p_iVertices);
    void BuildConstraints(const SClothSub& p_krSub, bool p_bSecond, const Vec3* p_pkPositions);
    void CollideParticle(SClothParticle& p_rxParticle, const SClothCollider* p_pkColliders, int32_t p_iColliders,
                         float p_fWaterHeight) const;

    int32_t m_iStepCounter = 0;
    float m_fFreqOffset = 0.0f;
    bool m_bInitialised = false;
    bool m_bNeedsReset = false;  // after a frame that was not finite
    std::vector<SClothParticle> m_vxParticles;
    std::vector<SClothConstraint> m_vxConstraints;
    // Vertex i's triangles are m_viAdjTriangles[m_viAdjStart[i] .. m_viAdjStart[i + 1]).
    std::vector<int32_t> m_viAdjStart;
    std::vector<int32_t> m_viAdjTriangles;
    std::vector<Vec3> m_vvFaceNormals;
};

}  // namespace Vesk
