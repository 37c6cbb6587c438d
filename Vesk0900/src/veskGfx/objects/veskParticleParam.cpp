/*
 * Simulates a particle source whose look and motion come from a list of up to 29 parameters, one
 * of them a word of flags. ReadParams decodes the list and emits every slot once. Update then runs
 * per frame: it steps each slot, emits it again when its life has ended, and decides from burst
 * timer, distance, limits and travelled path whether the new particle may show. Emit and Step both
 * finish with FadeAndColour and Animate, which derive colour and frame from the age. Live counts
 * go through the shared SParticleFrame, and the object-to-screen matrix is one static that Update
 * refreshes for motion-aligned sources before stepping them.
 */
#include "veskGfx/objects/veskParticleParam.h"

#include "veskGfx/veskParticleMgr.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

using namespace ParticleFlag;

constexpr float kfParamTwoPi = 6.2831853f;
constexpr float kfParamPi = 3.14159265f;

// Product A times B, with x, y, z, w component order. Swapping the arguments gives a different
// rotation.
Quat ParamHamilton(const Quat& p_krxA, const Quat& p_krxB)
{
    return Quat(p_krxA.w * p_krxB.x + p_krxA.x * p_krxB.w + p_krxA.y * p_krxB.z - p_krxA.z * p_krxB.y,
                p_krxA.w * p_krxB.y - p_krxA.x * p_krxB.z + p_krxA.y * p_krxB.w + p_krxA.z * p_krxB.x,
                p_krxA.w * p_krxB.z + p_krxA.x * p_krxB.y - p_krxA.y * p_krxB.x + p_krxA.z * p_krxB.w,
                p_krxA.w * p_krxB.w - p_krxA.x * p_krxB.x - p_krxA.y * p_krxB.y - p_krxA.z * p_krxB.z);
}

// p_fW is 1 for a point and 0 for a direction, which drops the translation.
Vec3 ParamTransform(const Mat4& p_krxM, const Vec3& p_krv, float p_fW)
{
    const float* m = p_krxM.m;
    return Vec3(p_krv.x * m[0] + p_krv.y * m[4] + p_krv.z * m[8] + p_fW * m[12],
                p_krv.x * m[1] + p_krv.y * m[5] + p_krv.z * m[9] + p_fW * m[13],
                p_krv.x * m[2] + p_krv.y * m[6] + p_krv.z * m[10] + p_fW * m[14]);
}

// Divides by the w of the transformed point, so the result is in perspective.
Vec3 ParamProject(const Mat4& p_krxM, const Vec3& p_krv)
{
    const float* m = p_krxM.m;
    const float fW = p_krv.x * m[3] + p_krv.y * m[7] + p_krv.z * m[11] + m[15];
    return ParamTransform(p_krxM, p_krv, 1.0f) / fW;
}

// With row vectors the left matrix applies first, so world times screen takes object space to the
// screen.
Mat4 ParamMultiply(const Mat4& p_krxA, const Mat4& p_krxB)
{
    Mat4 xOut;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            float fSum = 0.0f;
            for (int32_t k = 0; k < 4; ++k) {
                fSum += p_krxA.At(i, k) * p_krxB.At(k, j);
            }
            xOut.At(i, j) = fSum;
        }
    }
    return xOut;
}

// A frame index from a count of steps: huge or NaN counts stay bounded.
int32_t ParamSteps(float p_fSteps)
{
    if (!(p_fSteps > 0.0f)) {
        return 0;
    }
    // The bound of 1.0e9 fits an int32, so the conversion stays defined for any larger count.
    return static_cast<int32_t>(std::min(p_fSteps, 1.0e9f));
}

// Dividing by 256 instead of 255 costs a little at the top: 255 at full alpha gives 254.
uint32_t ParamChannel(uint32_t p_iValue, int32_t p_iAlpha)
{
    return (p_iValue * static_cast<uint32_t>(p_iAlpha)) >> 8;
}

}  // namespace

// Shared by every source of this kind, so it holds the matrix of the last one that refreshed it in
// Update.
Mat4& CParticleSourceParam::ObjectToScreen()
{
    static Mat4 s_xMatrix;
    return s_xMatrix;
}

// Parameters that belong together are read only when the whole group is present. With 11 of them,
// the one at index 10 is ignored, because lifetime variation and growth need 12. Groups without a
// fallback leave their members as they were.
void CParticleSourceParam::ReadOptional(int32_t p_iParams)
{
    if (p_iParams >= 9) {
        m_fFadeIn = GetParamF(7);
        m_fFadeOut = GetParamF(8);
    }
    m_fAnimSpeed = p_iParams >= 10 ? GetParamF(9) : 1.0f;
    if (p_iParams >= 12) {
        m_fLifetimeVariation = GetParamF(10);
        m_fGrowth = GetParamF(11);
    }
    for (int32_t i = 0; i < 3 && p_iParams >= 15; ++i) {
        m_aiColourVariation[i] = GetParamI(12 + i);
    }
    m_fBurstInterval = p_iParams >= 16 ? GetParamF(15) : 0.0f;
    m_fSpeedVariation = p_iParams >= 17 ? GetParamF(16) : 0.0f;
    m_fBurstJitter = p_iParams >= 18 ? GetParamF(17) : 0.0f;
    if (p_iParams >= 21) {
        // Keeps the low byte, so 256 becomes 0 and -1 becomes 255, and no channel spills into its
        // neighbour.
        const auto Byte = [this](int32_t p_iIndex) { return static_cast<uint32_t>(GetParamI(p_iIndex)) & 0xFFu; };
        m_iBaseColour = 0xFF000000u | Byte(18) << 16 | Byte(19) << 8 | Byte(20);
    }
    // Given in degrees and stored in radians: 90 becomes about 1.5708.
    m_fRotationStep = p_iParams >= 22 ? GetParamF(21) * 0.0174533f : 0.0f;
    if (p_iParams >= 24) {
        m_fSwirl = GetParamF(22);
        m_fAttraction = GetParamF(23);
    }
    m_fAttractionDamping = p_iParams >= 25 ? GetParamF(24) : 1.0f;
    m_fSpinVariation = p_iParams >= 26 ? GetParamF(25) : 0.0f;
    // Held to a byte: it is shifted into the alpha byte of the colour.
    m_iAlpha = p_iParams >= 27 ? std::clamp(GetParamI(26), 0, 255) : 255;
    const float fPerUnit = p_iParams >= 28 ? GetParamF(27) : 0.0f;
    // The parameter is particles per unit of path, stored as the distance between two: 4 becomes
    // 0.25. A spacing of 0 switches emission by distance off.
    m_fSpacing = fPerUnit != 0.0f && std::isfinite(fPerUnit) ? 1.0f / fPerUnit : 0.0f;
    m_fGrowthExponent = p_iParams >= 29 ? GetParamF(28) : 0.0f;
}

// Reads the first seven parameters without looking at the count, so the component must supply
// them. The emission loop comes after the settings and cached flags because Emit depends on them.
void CParticleSourceParam::ReadParams()
{
    m_fSize = GetParamF(0);
    m_fLifetime = GetParamF(1);
    m_fRotationParam = GetParamF(2);
    m_fGravity = GetParamF(3);
    m_fSizeVariation = GetParamF(4);
    m_fDrag = GetParamF(5);
    m_iFlagWord = static_cast<uint32_t>(GetParamI(6));
    ReadOptional(NumParams());
    // -FLT_MAX marks a source without a cone, and EmitVelocity tests for exactly this value.
    m_fConeFactor = -FLT_MAX;
    if (ConeAngle() > -1.5708f) {
        const float fR = std::max(Radius(), 0.01f);
        const float fUp = 0.7f * Speed();
        // Scales a disc offset into sideways speed. With radius 3, fUp 4 and an angle of 30
        // degrees it is 5 * 0.5 / 3, about 0.83, so a start on the rim moves sideways at 2.5. The
        // floor on the radius keeps the division defined.
        m_fConeFactor = std::sqrt(fR * fR + fUp * fUp) * std::sin(ConeAngle()) / fR;
    }
    // Starting with a full timer lets the first Update emit at once instead of waiting an
    // interval.
    m_fBurstTimer = m_fBurstInterval;
    m_fRotationAcc = 0.0f;
    m_bWorldSpace = Has(kWorldSpace);
    m_bStatic = Has(kStatic);
    m_bBelowBase = Has(kBelowBase);
    for (int32_t i = 0; i < NumParticles(); ++i) {
        Emit(i, false);
        CParticle& rxP = Particle(i);
        // Emit has just set both flags, so they are taken back here. Without kiCycle, a kAgeZero
        // slot is emitted afresh by Update as soon as emission is allowed.
        if (m_vEmitter.z < 0.0f || m_fSpacing != 0.0f) {
            rxP.m_iFlags &= ~CParticle::kiAlive;
        }
        if (Has(kAgeZero) || m_fSpacing != 0.0f) {
            rxP.m_iFlags &= ~CParticle::kiCycle;
        }
    }
    m_fSpacingCarry = 0.0f;
}

// The first matching flag decides: planar, radial, explode, then the plain disc. The result is in
// the source's own space; Emit applies speed variation and the world matrix afterwards.
Vec3 CParticleSourceParam::EmitVelocity(const Vec3& p_krvBall, float p_fDX, float p_fDY, float p_fD,
                                        const Vec3& p_krvPos, const Vec3& p_krvEmit) const
{
    const float fSpeed = Speed();
    if (Has(kPlanarRadial)) {
        return Normalized(Vec3(p_krvBall.x, p_krvBall.y, 0.0f)) * fSpeed;
    }
    if (Has(kRadial)) {
        Vec3 v = p_krvBall;
        v.z = Has(kUpward) && v.z < 0.0f ? -v.z : v.z;
        return Normalized(v) * fSpeed;
    }
    if (Has(kExplode)) {
        // A radius of 0 leaves the ball point at the centre: no direction.
        Vec3 v = Radius() != 0.0f ? p_krvBall * (fSpeed / Radius()) : Vec3();
        if (Has(kKeepPos)) {
            float* pfV = &v.x;
            const float afOffset[3] = {p_krvPos.x - p_krvEmit.x, p_krvPos.y - p_krvEmit.y, p_krvPos.z - p_krvEmit.z};
            for (int32_t k = 0; k < 3; ++k) {
                // A kept particle would drift away life after life. An axis beyond the radius and
                // still heading outwards is turned back: with radius 2, an offset of 3 and
                // velocity 1 becomes -1.
                if ((afOffset[k] > Radius() && pfV[k] > 0.0f) || (afOffset[k] < -Radius() && pfV[k] < 0.0f)) {
                    pfV[k] = -pfV[k];
                }
            }
        }
        v.z = Has(kUpward) && v.z < 0.0f ? -v.z : v.z;
        return v;
    }
    float fHX = p_fDX;
    float fHY = Has(kConeFlat) ? 0.0f : p_fDY;
    // Pushes the offset out to the rim, so the sideways speed no longer depends on where in the
    // disc the particle starts. The test on p_fD prevents a division by zero at the centre.
    if (Has(kConeRim) && p_fD > 0.0f) {
        fHX = fHX / p_fD * Radius();
        fHY = fHY / p_fD * Radius();
    }
    if (m_fConeFactor != -FLT_MAX) {
        fHX *= m_fConeFactor;
        fHY *= m_fConeFactor;
    }
    return ParticleRotate(m_xOrientation, Vec3(fHX, fHY, 0.7f * fSpeed));
}

void CParticleSourceParam::ChooseFirstFrame(CParticle& p_rxP) const
{
    const int32_t iF0 = GetFirstFrame();
    // A count of -1 or 0 is treated as one frame, which keeps the remainder below defined.
    const int32_t iN = std::max(GetFrameCount(), 1);
    if (Has(kLoop) || Has(kPingPong)) {
        p_rxP.m_iFrame = iF0;
    } else if (Has(kReverseLoop) || Has(kReversePingPong)) {
        p_rxP.m_iFrame = iF0 + iN - 1;
    } else {
        p_rxP.m_iFrame = iF0 + ParticleRandInt() % iN;
    }
}

// Gives the angle of the move from A to B, on the screen or in the world's xy plane. Moves shorter
// than about 0.03 return false before po_rfAngle is written, so callers choose their own fallback.
bool CParticleSourceParam::MotionAngle(const Vec3& p_krvA, const Vec3& p_krvB, float& po_rfAngle) const
{
    Vec3 vA = p_krvA;
    Vec3 vB = p_krvB;
    if (Has(kWorldPlane)) {
        if (!m_bWorldSpace) {
            vA = ParamTransform(m_xWorld, vA, 1.0f);
            vB = ParamTransform(m_xWorld, vB, 1.0f);
        }
    } else {
        const Mat4& krxScreen = m_bWorldSpace ? ParticleFrame().m_xScreen : ObjectToScreen();
        // World-space particles need the screen matrix alone; the others must first pass through
        // the object's matrix, which ObjectToScreen includes.
        vA = ParamProject(krxScreen, vA);
        vB = ParamProject(krxScreen, vB);
    }
    const float fDX = vB.x - vA.x;
    const float fDY = vB.y - vA.y;
    const float fLenSq = fDX * fDX + fDY * fDY;
    if (!(fLenSq > 0.001f)) {
        return false;
    }
    const float fLen = std::sqrt(fLenSq);
    // With x as the first argument the angle is measured from the y axis: a move along +y gives 0
    // and one along +x gives pi / 2, before the offsets.
    po_rfAngle = std::atan2(fDX / fLen, fDY / fLen) + (Has(kWorldPlane) ? kfParamPi : 0.0f) + m_fRotationParam;
    return po_rfAngle != -FLT_MIN;
}

void CParticleSourceParam::EmitRotation(CParticle& p_rxP, bool p_bReEmit)
{
    if (Has(kFollowMotion)) {
        // The fallback for a particle that moves too little to have a direction.
        p_rxP.m_fRotation = m_fRotationParam;
        float fAngle = 0.0f;
        if (MotionAngle(p_rxP.m_vPos, p_rxP.m_vPos + p_rxP.m_vVel, fAngle)) {
            p_rxP.m_fRotation = fAngle;
        }
        return;
    }
    if (m_fRotationParam == 0.0f) {
        p_rxP.m_fRotation = 0.0f;
        return;
    }
    if (p_bReEmit && Has(kKeepRotation)) {
        return;
    }
    if (m_fRotationStep == 0.0f) {
        p_rxP.m_fRotation = (ParticleRand01() - 0.5f) * kfParamTwoPi;
        return;
    }
    // A zero angle that still carries the spin direction.
    p_rxP.m_fRotation = m_fRotationAcc != 0.0f ? m_fRotationAcc : (m_fRotationStep > 0.0f ? FLT_MIN : -FLT_MIN);
    // Successive emissions fan out by the step: at 90 degrees they start near 0, then at 1.57,
    // then at 3.14.
    m_fRotationAcc += m_fRotationStep;
}

// Starts a new life in a slot. With p_bReEmit the kKeep flags carry position, frame, size, colour
// or rotation over from the life before; a first emission sets them anew.
void CParticleSourceParam::Emit(int32_t p_iSlot, bool p_bReEmit)
{
    CParticle& rxP = Particle(p_iSlot);
    rxP.m_iFlags |= CParticle::kiAlive | CParticle::kiCycle;
    const Vec3 vEmit = GetEmitPos();
    const float fA = ParticleRand01() * kfParamTwoPi;
    const float fS = ParticleRand01();
    // The square root spreads the starts evenly over the disc's area instead of crowding the
    // centre.
    const float fD = std::sqrt(fS) * Radius();
    const float fDX = std::sin(fA) * fD;
    const float fDY = std::cos(fA) * fD;
    Vec3 vBall;
    if (Has(kExplode) || ((m_iFlagWord & (kBall | kRadial | kPlanarRadial | kHemisphere)) != 0 && !Has(kKeepPos))) {
        // sqrt(1 - fS) is the height of the ball above the disc point, so the point stays inside.
        // With fS 0.36 it lies 0.6 of the radius out and at most 0.8 up or down.
        const float fZ = Radius() * ParticleRand01() * std::sqrt(1.0f - fS);
        vBall = Vec3(fDX, fDY, (ParticleRandInt() & 1) != 0 ? -fZ : fZ);
    }
    if (!(p_bReEmit && Has(kKeepPos))) {
        Vec3 vOffset(fDX, fDY, 0.0f);
        if (Has(kBall)) {
            vOffset = vBall;
        } else if (Has(kHemisphere)) {
            vOffset = Vec3(vBall.x, vBall.y, std::fabs(vBall.z));
        } else if (Has(kRing)) {
            vOffset = Normalized(Vec3(fDX, fDY, 0.0f)) * Radius();
        }
        rxP.m_vPos = vEmit + ParticleRotate(m_xOrientation, vOffset);
    }
    Vec3 vVel = EmitVelocity(vBall, fDX, fDY, fD, rxP.m_vPos, vEmit);
    // Variation can only shorten a life: 0.25 on a life of 4 gives between 3 and 4.
    rxP.m_fLifetime =
        m_fLifetimeVariation > 0.0f ? (1.0f - ParticleRand01() * m_fLifetimeVariation) * m_fLifetime : m_fLifetime;
    // A re-emitted particle without kAgeZero keeps the remainder Step left in its age, so the
    // rhythm does not depend on frame length. First emissions are scattered over the lifetime
    // instead.
    if (Has(kAgeZero)) {
        rxP.m_fAge = 0.0f;
        if (!(p_bReEmit && Has(kKeepFrame))) {
            ChooseFirstFrame(rxP);
        }
    } else if (p_bReEmit) {
        if (!Has(kKeepFrame)) {
            ChooseFirstFrame(rxP);
        }
    } else {
        rxP.m_fAge = ParticleRand01() * m_fLifetime;
        ChooseFirstFrame(rxP);
    }
    if (!(p_bReEmit && Has(kKeepSize))) {
        rxP.m_fSize = m_fSizeVariation != 0.0f ? m_fSize * (1.0f + ParticleRand01() * m_fSizeVariation) : m_fSize;
    }
    if (!(p_bReEmit && Has(kKeepColour))) {
        uint32_t iColour = 0xFF000000u;
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t iShift = 16 - 8 * c;
            int32_t iValue = static_cast<int32_t>((m_iBaseColour >> iShift) & 0xFFu);
            if (m_aiColourVariation[c] > 0) {
                // Variation darkens: a channel of 200 with variation 50 ends between 151 and 200,
                // and 0 is the floor.
                iValue = std::max(iValue - ParticleRandInt() % m_aiColourVariation[c], 0);
            }
            iColour |= static_cast<uint32_t>(iValue) << iShift;
        }
        rxP.m_iBaseColour = iColour;
    }
    if (m_fSpeedVariation > 0.0f) {
        vVel = vVel * (1.0f + ParticleRand01() * m_fSpeedVariation);
    }
    if (Has(kWorldSpace)) {
        rxP.m_vPos = ParamTransform(m_xWorld, rxP.m_vPos, 1.0f);
        vVel = ParamTransform(m_xWorld, vVel, 0.0f);
        // A share of the object's smoothed velocity, kept apart from m_vVel so that Move can damp
        // it with its own drag.
        rxP.m_vInherited = ParticleFrame().m_fObjVelFactor * m_vObjVelocity;
    }
    // Stored before EmitRotation, which reads position and velocity to align with the motion. The
    // last two calls need the age, lifetime and base colour set above.
    rxP.m_vVel = vVel;
    EmitRotation(rxP, p_bReEmit);
    FadeAndColour(rxP);
    Animate(rxP);
}

// Fade lengths are shares of the life. With life 4 and fade-in 0.25, age 0.5 is half faded in.
// Where the two ranges overlap, the fade-out wins because it is computed last.
void CParticleSourceParam::FadeAndColour(CParticle& p_rxP) const
{
    const float fL = p_rxP.m_fLifetime;
    const float fAge = p_rxP.m_fAge;
    int32_t iA = 255;
    if (m_fFadeIn > 0.0f && fAge < m_fFadeIn * fL) {
        iA = ParticleNearestByte(255.0f / (m_fFadeIn * fL) * fAge);
    }
    if (m_fFadeOut > 0.0f && fAge > fL - m_fFadeOut * fL) {
        iA = ParticleNearestByte((fL - fAge) * 255.0f / (m_fFadeOut * fL));
    }
    const uint32_t iR = (p_rxP.m_iBaseColour >> 16) & 0xFFu;
    const uint32_t iG = (p_rxP.m_iBaseColour >> 8) & 0xFFu;
    const uint32_t iB = p_rxP.m_iBaseColour & 0xFFu;
    const uint32_t iP = static_cast<uint32_t>(m_iAlpha);
    // kFadeAll scales alpha and colour, kFadeAlpha alpha alone, and without either flag the colour
    // darkens while alpha stays at m_iAlpha.
    if (Has(kFadeAll)) {
        p_rxP.m_iColour =
            ParamChannel(iP, iA) << 24 | ParamChannel(iR, iA) << 16 | ParamChannel(iG, iA) << 8 | ParamChannel(iB, iA);
    } else if (Has(kFadeAlpha)) {
        p_rxP.m_iColour = ParamChannel(iP, iA) << 24 | iR << 16 | iG << 8 | iB;
    } else {
        p_rxP.m_iColour = iP << 24 | ParamChannel(iR, iA) << 16 | ParamChannel(iG, iA) << 8 | ParamChannel(iB, iA);
    }
}

void CParticleSourceParam::Animate(CParticle& p_rxP) const
{
    const int32_t iF0 = GetFirstFrame();
    const int32_t iN = std::max(GetFrameCount(), 1);
    // Draws a new frame on every call. With no animation flag at all, the frame chosen at emission
    // stays.
    if (Has(kRandomFrame) && (m_iFlagWord & (kLoop | kReverseLoop | kPingPong | kReversePingPong)) == 0) {
        p_rxP.m_iFrame = iF0 + ParticleRandInt() % iN;
        return;
    }
    if ((m_iFlagWord & (kLoop | kReverseLoop | kPingPong | kReversePingPong)) == 0) {
        return;
    }
    if (!(p_rxP.m_fLifetime > 0.0f)) {
        // Without a lifetime there is no position in the life to animate by.
        p_rxP.m_iFrame = iF0;
        return;
    }
    // At speed 1 the whole set plays once per life: with 8 frames, age 1 of 4 gives step 2. Speed
    // 2 plays it twice.
    const int32_t iK = ParamSteps(m_fAnimSpeed * p_rxP.m_fAge * static_cast<float>(iN) / p_rxP.m_fLifetime);
    if (Has(kLoop)) {
        p_rxP.m_iFrame = iF0 + iK % iN;
    } else if (Has(kReverseLoop)) {
        p_rxP.m_iFrame = iF0 + iN - 1 - iK % iN;
    } else if (Has(kPingPong)) {
        const int32_t iM = iK % (2 * iN);
        // With four frames the offsets run 0 1 2 3 3 2 1 0, so each end frame is held for two
        // steps.
        p_rxP.m_iFrame = iM < iN ? iF0 + iM : iF0 + 2 * iN - iM - 1;
    } else {
        const int32_t iM = iK % (2 * iN);
        // The mirrored course: 3 2 1 0 0 1 2 3 for four frames.
        p_rxP.m_iFrame = iM < iN ? iF0 + iN - iM - 1 : iF0 + iM - iN;
    }
}

// Forces change the velocity first, and the position then advances with the new velocity. The
// swirl is the exception and shifts the position directly.
void CParticleSourceParam::Move(CParticle& p_rxP, float p_fDt)
{
    if (m_fDrag != 0.0f) {
        // The cap keeps a long step from reversing the motion: drag 5 over 0.5 seconds would take
        // 2.5 times the velocity, and stops the particle instead.
        p_rxP.m_vVel = p_rxP.m_vVel * (1.0f - std::min(p_fDt * m_fDrag, 1.0f));
    }
    if (m_fGravity != 0.0f) {
        // The third row of the inverse world matrix is the world's z axis seen from the object, so
        // gravity ignores how the object is tilted. kAxisGravity uses the emitter's own axis
        // instead.
        const Vec3 vUp = Has(kAxisGravity) ? ParticleRotate(m_xOrientation, Vec3(0.0f, 0.0f, 1.0f))
                                           : Vec3(m_xInvWorld.m[8], m_xInvWorld.m[9], m_xInvWorld.m[10]);
        p_rxP.m_vVel = p_rxP.m_vVel - (p_fDt * m_fGravity) * vUp;
    }
    if (m_fSwirl != 0.0f) {
        // A quaternion holds half the angle, and the full turn in this step is p_fDt * m_fSwirl
        // radians.
        const float fHalf = 0.5f * p_fDt * m_fSwirl;
        const Quat& krxQ = m_xOrientation;
        const Quat xR = ParamHamilton(
            ParamHamilton(Quat(-krxQ.x, -krxQ.y, -krxQ.z, krxQ.w), Quat(0.0f, 0.0f, std::sin(fHalf), std::cos(fHalf))),
            krxQ);
        const Vec3 vU = Has(kSwirlOrigin) ? p_rxP.m_vPos : m_vEmitter - p_rxP.m_vPos;
        // With kSwirlOrigin, vU is the position itself and the sum reduces to the rotated
        // position, a turn about the origin.
        const Vec3 vNew = p_rxP.m_vPos + ParticleRotate(xR, vU) - vU;
        p_rxP.m_fRotation = m_fRotationParam;
        float fAngle = 0.0f;
        if (MotionAngle(p_rxP.m_vPos, vNew, fAngle)) {
            p_rxP.m_fRotation = fAngle;
        }
        p_rxP.m_vPos = vNew;
    }
    // Acts as a spring: the pull grows with distance from the target. Attraction 2 at distance 3
    // adds 0.6 in a step of 0.1. The damping term is scaled by the attraction too.
    if (m_fAttraction != 0.0f) {
        const Vec3 vTarget = Has(kAttractOrigin) ? Vec3() : m_vEmitter;
        Vec3 vW = vTarget - p_rxP.m_vPos;
        if (m_fAttractionDamping > 0.0f) {
            vW = vW - m_fAttractionDamping * p_rxP.m_vVel;
        }
        p_rxP.m_vVel = p_rxP.m_vVel + (p_fDt * m_fAttraction) * vW;
    }
    p_rxP.m_vPos = p_rxP.m_vPos + p_fDt * p_rxP.m_vVel;
    if (m_bWorldSpace) {
        // With a drag of 5.9, a step of 0.1 removes 59 percent of the inherited velocity, and the
        // cap stops it at zero.
        const float fK = std::min(p_fDt * ParticleFrame().m_fObjVelDrag, 1.0f);
        p_rxP.m_vInherited = p_rxP.m_vInherited * (1.0f - fK);
        p_rxP.m_vPos = p_rxP.m_vPos + p_fDt * p_rxP.m_vInherited;
    }
}

void CParticleSourceParam::Spin(CParticle& p_rxP, int32_t p_iSlot, float p_fDt) const
{
    // A swirl sets the angle in Move, so this branch serves sources without one.
    if (Has(kFollowMotion) && m_fSwirl == 0.0f) {
        float fAngle = 0.0f;
        if (MotionAngle(p_rxP.m_vPos, p_rxP.m_vPos + p_rxP.m_vVel, fAngle)) {
            p_rxP.m_fRotation = fAngle;
        }
        return;
    }
    if (!(m_fRotationParam > 0.0f)) {
        return;
    }
    float fSpin = m_fRotationParam;
    if (m_fSpinVariation > 0.0f) {
        // A fixed share per slot: one step of the particle generator on a
        // seed of the source, the record and the slot.
        const uint32_t iSeed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 4) ^
                               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&p_rxP) >> 2) ^
                               static_cast<uint32_t>(p_iSlot) * 2654435761u;
        const uint32_t iState = iSeed * 214013u + 2531011u;
        // The share lies in [0, 1), so spin 1 with variation 0.5 gives a rate from 1 up to 1.5. It
        // comes from addresses, so it holds while the record stays in place but can differ between
        // runs.
        fSpin += static_cast<float>((iState >> 16) & 0x7FFFu) / 32768.0f * m_fSpinVariation;
    }
    // The sign of the angle is the direction of turning. Taking off one full turn past 2 pi keeps
    // that sign: 6.4 becomes about 0.12 and still grows.
    if (p_rxP.m_fRotation > 0.0f) {
        p_rxP.m_fRotation += fSpin * p_fDt;
        p_rxP.m_fRotation -= p_rxP.m_fRotation > kfParamTwoPi ? kfParamTwoPi : 0.0f;
    } else {
        p_rxP.m_fRotation -= fSpin * p_fDt;
        p_rxP.m_fRotation += p_rxP.m_fRotation < -kfParamTwoPi ? kfParamTwoPi : 0.0f;
    }
}

// False means the life has ended and the caller should emit again. The slot is then not alive, and
// its age holds the time past the end: 2.1 in a life of 2 leaves 0.1. A lifetime of 0 or less does
// not expire here.
bool CParticleSourceParam::Step(int32_t p_iSlot, float p_fDt)
{
    CParticle& rxP = Particle(p_iSlot);
    if (rxP.m_fLifetime > 0.0f) {
        rxP.m_fAge += p_fDt;
        if (rxP.m_fAge >= rxP.m_fLifetime) {
            rxP.m_fAge = std::fmod(rxP.m_fAge, rxP.m_fLifetime);
            rxP.m_iFlags &= ~CParticle::kiAlive;
            return false;
        }
    }
    // A static source still spins, grows and fades; just the movement is skipped.
    if (!m_bStatic) {
        Move(rxP, p_fDt);
    }
    Spin(rxP, p_iSlot, p_fDt);
    if (m_fGrowth != 0.0f) {
        // Growth 0.5 adds 0.05 in a step of 0.1. With exponent 1 the rate is multiplied by the
        // age, so at age 2 the same step adds 0.1.
        rxP.m_fSize +=
            m_fGrowthExponent != 0.0f ? std::pow(rxP.m_fAge, m_fGrowthExponent) * m_fGrowth * p_fDt : p_fDt * m_fGrowth;
    }
    FadeAndColour(rxP);
    Animate(rxP);
    return true;
}

// Tells whether this update may emit. Without an interval it is always open; otherwise it opens
// for one update each time the timer runs full.
bool CParticleSourceParam::UpdateBurst(float p_fDt)
{
    if (!(m_fBurstInterval > 0.0f)) {
        return true;
    }
    m_fBurstTimer += p_fDt;
    if (m_fBurstTimer < m_fBurstInterval) {
        return false;
    }
    // Jitter gives the timer a head start. With interval 2 and jitter 0.5 it restarts between 0
    // and 1, so the next wait is 1 to 2 seconds.
    m_fBurstTimer = m_fBurstJitter > 0.0f ? ParticleRand01() * m_fBurstJitter * m_fBurstInterval : 0.0f;
    return true;
}

// Returns the number of living particles and adds them to the shared live count as it goes, so
// sources updated earlier have first call on the limit.
int32_t CParticleSourceParam::Update(float p_fDt)
{
    SParticleFrame& rxFrame = ParticleFrame();
    bool bMayEmit = UpdateBurst(p_fDt);
    if (!Has(kBelowBase) && m_vEmitter.z < 0.0f) {
        bMayEmit = false;
    }
    if (Has(kFollowMotion)) {
        ObjectToScreen() = ParamMultiply(m_xWorld, rxFrame.m_xScreen);
    }
    // The path available for emission: the movement since the last update plus the remainder
    // carried over. Spacing 0.25 with 0.6 moved and 0.1 carried pays for two particles and leaves
    // 0.2.
    float fBudget = m_fSpacing != 0.0f ? Length(m_vDisplacement) + m_fSpacingCarry : 0.0f;
    const int32_t iEmit = GetParticleEmitCount(Vec3(m_xWorld.m[12], m_xWorld.m[13], m_xWorld.m[14]), m_iCount);
    int32_t iCount = 0;
    for (int32_t i = 0; i < NumParticles(); ++i) {
        CParticle& rxP = Particle(i);
        const bool bMay = bMayEmit && i < iEmit && rxFrame.m_iLive < rxFrame.m_iLimit &&
                          (m_fSpacing == 0.0f || fBudget >= m_fSpacing);
        bool bEmitted = false;
        if (!Step(i, p_fDt)) {
            // Emission runs even when it is not allowed, and the flags are then cleared. The
            // hidden slot keeps ageing through Step, so it gets another chance when that life
            // ends.
            Emit(i, true);
            if (!bMay) {
                rxP.m_iFlags &= ~(CParticle::kiAlive | CParticle::kiCycle);
            }
            bEmitted = true;
        }
        // A kAgeZero slot without kiCycle is waiting for permission, and starts here as a first
        // emission, with the kKeep flags ignored.
        if (Has(kAgeZero) && bMay && (rxP.m_iFlags & CParticle::kiCycle) == 0) {
            Emit(i, false);
            bEmitted = true;
        }
        if (bMay && bEmitted && m_fSpacing != 0.0f) {
            fBudget -= m_fSpacing;
        }
        if ((rxP.m_iFlags & CParticle::kiAlive) != 0) {
            ++iCount;
            ++rxFrame.m_iLive;
        }
    }
    if (m_fSpacing != 0.0f) {
        const float fSteps = fBudget / m_fSpacing;
        // Carries over the fraction of one spacing. Whole steps left unspent, for want of a free
        // slot or permission, are dropped and do not pile up into a later burst.
        m_fSpacingCarry = (fSteps - std::trunc(fSteps)) * m_fSpacing;
    }
    // Spent now, so an object that reports no further move emits nothing by distance next time
    // beyond its carry.
    m_vDisplacement = Vec3();
    return iCount;
}

}  // namespace Vesk
