#pragma once
// Particle sources: one emitter of one object with a fixed number of
// particle slots that it recycles. The base holds what every kind shares
// (frames, variant, component parameters, emission point) and the random
// numbers of the particle code; the kinds emit and step their particles.
#include "veskCore/veskGeometry.h"
#include "veskGfx/veskObjRecords.h"

#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CParticleMgr;

struct CParticle
{
    static constexpr uint32_t kiAlive = 0x1;
    static constexpr uint32_t kiCycle = 0x2;

    uint32_t m_iFlags = 0;
    Vec3 m_vPos;
    float m_fSize = 0.0f;
    float m_fRotation = 0.0f;
    uint32_t m_iColour = 0;
    uint32_t m_iBaseColour = 0;
    int32_t m_iFrame = 0;
    Vec3 m_vVel;
    Vec3 m_vInherited;
    float m_fAge = -1.0f;
    float m_fLifetime = 0.0f;
};

// Generator A: [0, 1) in steps of 1/32768.
float ParticleRand01();
// Generator B: 0..32767.
int32_t ParticleRandInt();
// [0, 1) from two draws of the shared MT19937 generator.
float ParticleUniform();
// Test hook: the states of generators A and B (else seeded on first use
// from the cycle time).
void SeedParticleRandom(uint32_t p_iA, uint32_t p_iB);
// Rounds to the nearest integer (halves to even) and keeps it in 0..255;
// NaN gives 0.
int32_t ParticleNearestByte(float p_fValue);
// v turned by the quaternion (x, y, z, w).
Vec3 ParticleRotate(const Quat& p_krxQ, const Vec3& p_krv);

class CParticleSource
{
public:
    CParticleSource() = default;
    virtual ~CParticleSource();
    CParticleSource(const CParticleSource&) = delete;
    CParticleSource& operator=(const CParticleSource&) = delete;

    virtual bool AllocParticles();
    virtual bool FreeParticles();
    virtual void Init(int32_t p_iVariant, const Vec3& p_krvPos, const Vec3& p_krvShape, const Quat& p_krxOrientation,
                      int32_t p_iCount);
    virtual int32_t Update(float p_fDt);
    virtual void Emit(int32_t p_iSlot, bool p_bReEmit) = 0;
    virtual bool Step(int32_t p_iSlot, float p_fDt) = 0;
    virtual void ReadParams() = 0;

    // False for a type word other than the two particle-source forms.
    bool AttachComponent(const uint8_t* p_pkComponent);
    float GetParamF(int32_t p_iIndex) const;
    int32_t GetParamI(int32_t p_iIndex) const;
    int32_t NumParams() const;
    int32_t GetFirstFrame() const;
    int32_t GetFrameCount() const;
    int32_t GetMaterialIndex() const;
    Vec3 GetEmitPos() const;
    void SetWorld(const Mat4& p_krxWorld);
    float Radius() const { return m_vShape.x; }
    float Speed() const { return m_vShape.z; }
    // The cone angle: the emission shape's second value.
    float ConeAngle() const { return m_vShape.y; }
    int32_t NumParticles() const { return static_cast<int32_t>(m_vxParticles.size()); }
    CParticle& Particle(int32_t p_iSlot) { return m_vxParticles[static_cast<size_t>(p_iSlot)]; }
    const CParticle& Particle(int32_t p_iSlot) const { return m_vxParticles[static_cast<size_t>(p_iSlot)]; }

    CParticleMgr* m_pxMgr = nullptr;
    Mat4 m_xWorld;
    Mat4 m_xInvWorld;
    uint32_t m_iFlagWord = 0;
    Vec3 m_vObjVelocity;
    int64_t m_iTimeStamp = 0;
    uint8_t m_iTileRows = 0;
    uint8_t m_iTileColumns = 0;
    uint8_t m_iSubGrid = 0;
    uint8_t m_iTileOffset = 0;
    uint8_t m_iPivotX = 127;
    uint8_t m_iPivotY = 127;
    Vec3 m_vEmitter;
    Vec3 m_vShape;
    Quat m_xOrientation;
    int32_t m_iCount = 0;
    Vec3 m_vDisplacement;
    int32_t m_iVariant = 0;
    int32_t m_iAlive = 0;
    bool m_bWorldSpace = false;
    bool m_bStatic = false;
    bool m_bBelowBase = false;

protected:
    const SVariant* Variant() const;

    std::vector<CParticle> m_vxParticles;
    const SPartTail* m_pkTail = nullptr;
};

// Kind 0: particles leave a disc, slow down, rise, spin and fade in, then out.
class CParticleSourceDrift : public CParticleSource
{
public:
    void Emit(int32_t p_iSlot, bool p_bReEmit) override;
    bool Step(int32_t p_iSlot, float p_fDt) override;
    void ReadParams() override;

    float m_fSize = 0.0f;
    float m_fLifetime = 2.5f;
    float m_fFadeIn = 0.5f;
    float m_fGravity = -0.3f;
    float m_fSpin = 1.0f;
};

// Kind 1: particles are thrown out of a disc and upward, slow down, grow
// then shrink and sweep through their frames.
class CParticleSourceSpray : public CParticleSource
{
public:
    static constexpr float kfDefaultRise = 3.0f;
    static constexpr int32_t kiMaxFrames = 128;

    void Emit(int32_t p_iSlot, bool p_bReEmit) override;
    bool Step(int32_t p_iSlot, float p_fDt) override;
    void ReadParams() override;

    float m_fSize = 0.0f;
    float m_fLifetime = 0.0f;
    float m_fRise = kfDefaultRise;
    float m_fSpin = 0.8f;
    float m_fGravity = -0.5f;
};

// The ageing of kinds 0 and 1: false (and the slot dead) once the age
// passes the lifetime, the age wrapped.
bool ParticleAge(CParticle& p_rxParticle, float p_fDt, float p_fLifetime);

}  // namespace Vesk
