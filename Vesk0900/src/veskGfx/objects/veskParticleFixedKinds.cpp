// Particle source kinds 0 (drift) and 1 (spray).
#include "veskGfx/objects/veskParticleSource.h"

#include "veskGfx/veskParticleMgr.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cmath>

namespace Vesk {

namespace {

constexpr float kfParticleTwoPi = 6.2831853f;
constexpr float kfParticlePi = 3.14159265f;
// B × this - pi is a uniform angle in [-pi, pi).
constexpr float kfParticleAngleStep = 0.000191755f;

// A spin of 0 gives an unrotated particle. Otherwise the sign of the drawn angle matters as much
// as its size, because ParticleSpin reads it as the direction of turning.
float ParticleStartRotation(float p_fSpin)
{
    return p_fSpin == 0.0f ? 0.0f : static_cast<float>(ParticleRandInt()) * kfParticleAngleStep - kfParticlePi;
}

// Positive angles grow and the rest shrink, so with a positive spin each particle keeps turning
// away from zero in the direction its start angle chose.
void ParticleSpin(CParticle& p_rxParticle, float p_fDt, float p_fSpin)
{
    if (p_rxParticle.m_fRotation > 0.0f) {
        p_rxParticle.m_fRotation += p_fDt * p_fSpin;
    } else {
        p_rxParticle.m_fRotation -= p_fDt * p_fSpin;
    }
}

}  // namespace

// The settings are stored before the loop because Emit reads the lifetime, fade-in, spin and size.
// The fade-in is a fifth of the life: the default 2.5 gives 0.5 seconds.
void CParticleSourceDrift::ReadParams()
{
    const int32_t iParams = NumParams();
    m_fSize = GetParamF(0);
    m_fLifetime = iParams >= 3 ? GetParamF(2) : 2.5f;
    m_fGravity = iParams >= 4 ? GetParamF(3) : -0.3f;
    m_fSpin = iParams >= 5 ? GetParamF(4) : 1.0f;
    m_fFadeIn = 0.2f * m_fLifetime;
    for (int32_t i = 0; i < NumParticles(); ++i) {
        Emit(i, false);
    }
}

// The distance from the axis is drawn uniformly, so starts crowd towards the centre. The same
// offset serves as sideways velocity: a particle starting 0.2 off the axis leaves it at 0.2 per
// second.
void CParticleSourceDrift::Emit(int32_t p_iSlot, bool p_bReEmit)
{
    CParticle& rxP = Particle(p_iSlot);
    rxP.m_iFlags |= CParticle::kiAlive | CParticle::kiCycle;
    const float fA = ParticleRand01() * kfParticleTwoPi;
    const float fR = ParticleRand01() * Radius();
    const float fX = std::sin(fA) * fR;
    const float fY = std::cos(fA) * fR;
    rxP.m_vPos = m_vEmitter + ParticleRotate(m_xOrientation, Vec3(fX, fY, 0.0f));
    rxP.m_vVel = ParticleRotate(m_xOrientation, Vec3(fX, fY, 0.7f * Speed()));
    const float fU = ParticleRand01();
    if (p_bReEmit) {
        // Added rather than assigned, so age already in the slot is kept. With a fade-in of 0.5
        // this skips at most 0.25 seconds and keeps particles from restarting in step.
        rxP.m_fAge += fU * m_fFadeIn * 0.5f;
    } else {
        // The slots come alive one by one as their ages pass the lifetime.
        rxP.m_iFlags &= ~CParticle::kiAlive;
        rxP.m_fAge = fU * m_fLifetime;
    }
    rxP.m_fRotation = ParticleStartRotation(m_fSpin);
    int32_t iFrames = GetFrameCount();
    // A count of -1 stands for four frames here.
    iFrames = iFrames == -1 ? 4 : iFrames;
    rxP.m_iFrame = GetFirstFrame() + ParticleRandInt() % iFrames;
    rxP.m_fSize = m_fSize + (ParticleRand01() - 0.5f) * 0.1f;
}

bool CParticleSourceDrift::Step(int32_t p_iSlot, float p_fDt)
{
    CParticle& rxP = Particle(p_iSlot);
    if (!ParticleAge(rxP, p_fDt, m_fLifetime)) {
        return false;
    }
    // Drag takes the share p_fDt of the velocity, 10 percent in a step of 0.1. The remaining
    // factor stays non-negative for steps up to one second.
    rxP.m_vVel = rxP.m_vVel - p_fDt * rxP.m_vVel;
    // Negative gravity, as in the default, lifts the particle.
    rxP.m_vVel.z -= p_fDt * m_fGravity;
    rxP.m_vPos = rxP.m_vPos + p_fDt * rxP.m_vVel;
    ParticleSpin(rxP, p_fDt, m_fSpin);
    // Opacity climbs to 255 over the fade-in and falls to 0 at the end of the life. With a life of
    // 2.5 and a fade-in of 0.5, ages 0.25 and 1.5 both give 127.5.
    const float fAlpha = rxP.m_fAge < m_fFadeIn ? rxP.m_fAge * 255.0f / m_fFadeIn
                                                : (m_fLifetime - rxP.m_fAge) * 255.0f / (m_fLifetime - m_fFadeIn);
    // The multiplication copies the byte into all four channels, so 0x80 becomes 0x80808080 and
    // colour fades together with alpha.
    rxP.m_iColour = static_cast<uint32_t>(ParticleNearestByte(fAlpha)) * 0x01010101u;
    rxP.m_iBaseColour = 0;
    return true;
}

void CParticleSourceSpray::ReadParams()
{
    const int32_t iParams = NumParams();
    m_fSize = GetParamF(0);
    m_fRise = iParams >= 2 ? GetParamF(1) : kfDefaultRise;
    m_fSpin = iParams >= 3 ? GetParamF(2) : 0.8f;
    m_fGravity = iParams >= 4 ? GetParamF(3) : -0.5f;
    if (!(m_fRise > 0.0f) || !std::isfinite(m_fRise)) {
        // The lifetime divides by it.
        YLogHook::Log(CParticleMgr::kpkChannel, kiLogWarn, "spray particle source: rise speed %g taken as 3",
                      static_cast<double>(m_fRise));
        m_fRise = kfDefaultRise;
    }
    // Speed 2 with rise 3 gives a life of 1 second.
    m_fLifetime = Speed() * 1.5f / m_fRise;
    for (int32_t i = 0; i < NumParticles(); ++i) {
        Emit(i, false);
        if (m_vEmitter.z < 0.0f) {
            // Emit sets kiAlive, so the flag has to be cleared after it. Slots of an emitter below
            // z 0 start out not alive.
            Particle(i).m_iFlags &= ~CParticle::kiAlive;
        }
    }
}

// Size and frame are not set here, since Step derives both from the age each time.
void CParticleSourceSpray::Emit(int32_t p_iSlot, bool p_bReEmit)
{
    CParticle& rxP = Particle(p_iSlot);
    rxP.m_iFlags |= CParticle::kiAlive | CParticle::kiCycle;
    const float fA = ParticleRand01() * kfParticleTwoPi;
    const float fR = ParticleRand01() * Radius();
    const float fX = std::sin(fA) * fR;
    const float fY = std::cos(fA) * fR;
    rxP.m_vPos = m_vEmitter + ParticleRotate(m_xOrientation, Vec3(fX, fY, 0.0f));
    rxP.m_vVel = ParticleRotate(m_xOrientation, Vec3(fX, fY, m_fRise));
    if (!p_bReEmit) {
        rxP.m_fAge = ParticleUniform() * m_fLifetime;
    }
    rxP.m_fRotation = ParticleStartRotation(m_fSpin);
    rxP.m_iColour = 0xFFFFFFFFu;
}

bool CParticleSourceSpray::Step(int32_t p_iSlot, float p_fDt)
{
    CParticle& rxP = Particle(p_iSlot);
    if (!ParticleAge(rxP, p_fDt, m_fLifetime)) {
        return false;
    }
    rxP.m_vVel = rxP.m_vVel - 0.5f * p_fDt * rxP.m_vVel;
    rxP.m_vVel.z -= p_fDt * m_fGravity;
    rxP.m_vPos = rxP.m_vPos + p_fDt * rxP.m_vVel;
    ParticleSpin(rxP, p_fDt, m_fSpin);
    // fT is 1 at both ends of the life and 0 in the middle, so the size runs from half of m_fSize
    // up to 1.5 times and back. At a quarter of the life it is 1.25 times.
    const float fT = std::fabs(2.0f * rxP.m_fAge / m_fLifetime - 1.0f);
    rxP.m_fSize = (1.0f - fT * fT) * m_fSize + 0.5f * m_fSize;
    const int32_t iE = 255 - ParticleNearestByte((m_fLifetime - rxP.m_fAge) * 255.0f / m_fLifetime);
    int32_t iFrames = GetFrameCount();
    // A count above kiMaxFrames would make iK 0, and the frame choice divides by iK.
    iFrames = iFrames == -1 ? 16 : (iFrames > kiMaxFrames ? kiMaxFrames : iFrames);
    const int32_t iK = kiMaxFrames / iFrames;
    rxP.m_iFrame = GetFirstFrame() + (iE < 128 ? (128 - iE) / iK : (iE - 128) / iK);
    return true;
}

}  // namespace Vesk
