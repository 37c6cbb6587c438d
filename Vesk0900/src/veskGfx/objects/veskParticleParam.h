/*
 * Names the bits of a source's flag word and declares the source class that tests them through
 * Has. Four overrides form its entry points: one reads parameters, one updates the source, and
 * Emit and Step each handle one particle slot. Private helpers such as Move, Spin and Animate work
 * on a single particle passed by reference. Numeric fields have starting values here, so a new
 * source holds defined numbers before any parameter is read.
 */
#pragma once
// Particle source kind 3: the parametric emitter whose whole behaviour
// comes from the flag word and up to 29 parameters of its component.
#include "veskGfx/objects/veskParticleSource.h"

#include <cfloat>
#include <cstdint>

namespace Vesk {

namespace ParticleFlag {
// One bit per name, bits 0 to 30, so flags combine with a plain OR; a new flag must not reuse a
// taken bit.
inline constexpr uint32_t kBall = 0x1;
inline constexpr uint32_t kExplode = 0x2;
inline constexpr uint32_t kKeepPos = 0x4;
inline constexpr uint32_t kKeepRotation = 0x8;
inline constexpr uint32_t kKeepSize = 0x10;
inline constexpr uint32_t kKeepFrame = 0x20;
inline constexpr uint32_t kRadial = 0x40;
inline constexpr uint32_t kAgeZero = 0x80;
inline constexpr uint32_t kLoop = 0x100;
inline constexpr uint32_t kRing = 0x200;
inline constexpr uint32_t kReverseLoop = 0x400;
inline constexpr uint32_t kPingPong = 0x800;
inline constexpr uint32_t kReversePingPong = 0x1000;
inline constexpr uint32_t kKeepColour = 0x2000;
inline constexpr uint32_t kFadeAlpha = 0x4000;
inline constexpr uint32_t kFadeAll = 0x8000;
inline constexpr uint32_t kPlanarRadial = 0x10000;
inline constexpr uint32_t kUpward = 0x20000;
inline constexpr uint32_t kBelowBase = 0x40000;
// The quad code tests the source's m_bWorldSpace member, not this bit.
inline constexpr uint32_t kWorldSpace = 0x80000;
inline constexpr uint32_t kRandomFrame = 0x100000;
inline constexpr uint32_t kAttractOrigin = 0x200000;
inline constexpr uint32_t kSwirlOrigin = 0x400000;
inline constexpr uint32_t kHemisphere = 0x800000;
inline constexpr uint32_t kNoSpread = 0x1000000;
inline constexpr uint32_t kStatic = 0x2000000;
inline constexpr uint32_t kAxisGravity = 0x4000000;
inline constexpr uint32_t kConeRim = 0x8000000;
inline constexpr uint32_t kConeFlat = 0x10000000;
inline constexpr uint32_t kFollowMotion = 0x20000000;
// RenderParticleSource tests this bit: the quads then lie flat in world x and y instead of facing
// the screen.
inline constexpr uint32_t kWorldPlane = 0x40000000;
}  // namespace ParticleFlag

class CParticleSourceParam : public CParticleSource
{
public:
    void Emit(int32_t p_iSlot, bool p_bReEmit) override;
    bool Step(int32_t p_iSlot, float p_fDt) override;
    void ReadParams() override;
    int32_t Update(float p_fDt) override;

    // Every kind-3 source with 0x20000000 sets it in its update.
    static Mat4& ObjectToScreen();

    float m_fSize = 0.0f;
    float m_fLifetime = 0.0f;
    float m_fRotationParam = 0.0f;
    float m_fGravity = 0.0f;
    float m_fSizeVariation = 0.0f;
    float m_fDrag = 0.0f;
    float m_fFadeIn = 0.0f;
    float m_fFadeOut = 0.0f;
    float m_fAnimSpeed = 1.0f;
    float m_fLifetimeVariation = 0.0f;
    float m_fGrowth = 0.0f;
    int32_t m_aiColourVariation[3] = {};
    float m_fBurstInterval = 0.0f;
    float m_fSpeedVariation = 0.0f;
    float m_fBurstJitter = 0.0f;
    uint32_t m_iBaseColour = 0xFFFFFFFFu;
    float m_fRotationStep = 0.0f;
    float m_fSwirl = 0.0f;
    float m_fAttraction = 0.0f;
    float m_fAttractionDamping = 1.0f;
    float m_fSpinVariation = 0.0f;
    int32_t m_iAlpha = 255;
    float m_fSpacing = 0.0f;
    float m_fSpacingCarry = 0.0f;
    float m_fGrowthExponent = 0.0f;
    // Starts at the most negative finite float, so a real factor of 0 can be told from the
    // default.
    float m_fConeFactor = -FLT_MAX;
    float m_fBurstTimer = 0.0f;
    float m_fRotationAcc = 0.0f;

private:
    void ReadOptional(int32_t p_iParams);
    // True when at least one bit of the mask is set; a mask of several flags therefore asks for
    // any of them, not all.
    bool Has(uint32_t p_iFlag) const { return (m_iFlagWord & p_iFlag) != 0; }
    Vec3 EmitVelocity(const Vec3& p_krvBall, float p_fDX, float p_fDY, float p_fD, const Vec3& p_krvPos,
                      const Vec3& p_krvEmit) const;
    void ChooseFirstFrame(CParticle& p_rxP) const;
    void EmitRotation(CParticle& p_rxP, bool p_bReEmit);
    // The angle of the motion from a to b as seen on screen or in the world
    // plane; false when the move is too short to tell.
    bool MotionAngle(const Vec3& p_krvA, const Vec3& p_krvB, float& po_rfAngle) const;
    // Being const, this may change the particle but not the source's own members; Move and
    // EmitRotation are not const and may change both.
    void FadeAndColour(CParticle& p_rxP) const;
    void Animate(CParticle& p_rxP) const;
    void Move(CParticle& p_rxP, float p_fDt);
    void Spin(CParticle& p_rxP, int32_t p_iSlot, float p_fDt) const;
    bool UpdateBurst(float p_fDt);
};

}  // namespace Vesk
