/*
 * Draws the random numbers of the particle code and runs the shared part of an emitter that
 * recycles a fixed set of slots. AttachComponent has to come before Init, because Init reads the
 * variant bytes through the attached record, then allocates the slots and calls ReadParams of the
 * kind. Update then steps the slots and lets ended ones emit again within limits, counting live
 * particles in a frame record that it gets by reference from ParticleFrame. The two small
 * generators keep their state in a function-local static, so all sources draw from the same
 * sequences.
 */
#include "veskGfx/objects/veskParticleSource.h"

#include "veskGfx/veskParticleMgr.h"

#include "yem/yRandom.h"
#include "yem/yTimer.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

struct SParticleLcg
{
    uint32_t m_iState = 0;
    bool m_bSeeded = false;
};

SParticleLcg& ParticleLcg(int32_t p_iWhich)
{
    static SParticleLcg s_axLcg[2];
    return s_axLcg[p_iWhich];
}

uint32_t ParticleCycleMs()
{
#if defined(_WIN32)
    return static_cast<uint32_t>(GetCycleTimeUs() / 1000u);
#else
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
#endif
}

// The multiply and add wrap at 32 bits on purpose, and bits 16 to 30 form the result. From state 0
// the next state is 2531011 and the draw is 38, so ParticleRand01 would give 38/32768.
int32_t ParticleLcgDraw(int32_t p_iWhich)
{
    SParticleLcg& rxLcg = ParticleLcg(p_iWhich);
    if (!rxLcg.m_bSeeded) {
        rxLcg.m_iState = ParticleCycleMs() & 0x7FFFFFFFu;
        rxLcg.m_bSeeded = true;
    }
    rxLcg.m_iState = rxLcg.m_iState * 214013u + 2531011u;
    return static_cast<int32_t>((rxLcg.m_iState >> 16) & 0x7FFFu);
}

}  // namespace

float ParticleRand01()
{
    return static_cast<float>(ParticleLcgDraw(0)) / 32768.0f;
}

int32_t ParticleRandInt()
{
    return ParticleLcgDraw(1);
}

void SeedParticleRandom(uint32_t p_iA, uint32_t p_iB)
{
    ParticleLcg(0) = {p_iA, true};
    ParticleLcg(1) = {p_iB, true};
}

float ParticleUniform()
{
    const uint32_t iA = g_xRandom.Rand() & 0x7FFFu;
    const uint32_t iB = g_xRandom.Rand() & 0x7FFFu;
    // Bits 23 to 29 end up set, which is the exponent of a float in [1, 2). Both draws only touch
    // the mantissa, so taking away 1 gives [0, 1): two zero draws make 0x3FFFFFFF, just below 1
    // after the subtraction.
    const uint32_t iBits = (~(iB << 8) & 0x3FFFFFFFu) ^ iA;
    float fValue = 0.0f;
    std::memcpy(&fValue, &iBits, sizeof fValue);
    return fValue - 1.0f;
}

int32_t ParticleNearestByte(float p_fValue)
{
    // Written as a negated test so that NaN also leaves here; casting it to an integer would be
    // undefined.
    if (!(p_fValue > 0.0f)) {
        return 0;
    }
    if (p_fValue >= 255.0f) {
        return 255;
    }
    // Adding and taking away 2^23 rounds under the default rounding, halves
    // to even, without the library call that keeps the flags.
    return static_cast<int32_t>((p_fValue + 8388608.0f) - 8388608.0f);
}

// For a unit quaternion this turns the opposite way to the usual q v q* product: (0, 0, √½, √½)
// takes (1, 0, 0) to (0, -1, 0).
Vec3 ParticleRotate(const Quat& p_krxQ, const Vec3& p_krv)
{
    const float x = p_krxQ.x, y = p_krxQ.y, z = p_krxQ.z, w = p_krxQ.w;
    return Vec3((1 - 2 * (y * y + z * z)) * p_krv.x + 2 * (x * y + w * z) * p_krv.y + 2 * (x * z - w * y) * p_krv.z,
                2 * (x * y - w * z) * p_krv.x + (1 - 2 * (x * x + z * z)) * p_krv.y + 2 * (y * z + w * x) * p_krv.z,
                2 * (x * z + w * y) * p_krv.x + 2 * (y * z - w * x) * p_krv.y + (1 - 2 * (x * x + y * y)) * p_krv.z);
}

CParticleSource::~CParticleSource() = default;

bool CParticleSource::AllocParticles()
{
    // The swap resets every slot to its defaults, so no particle is alive afterwards. A negative
    // count gives no slots.
    std::vector<CParticle>(static_cast<size_t>(m_iCount > 0 ? m_iCount : 0)).swap(m_vxParticles);
    return true;
}

bool CParticleSource::FreeParticles()
{
    // Swapping with an empty vector releases the memory, which clear() need not do.
    std::vector<CParticle>().swap(m_vxParticles);
    return false;
}

// Keeps a pointer into the caller's bytes, so they must outlive their use here. An unknown type
// leaves the earlier attachment in place.
bool CParticleSource::AttachComponent(const uint8_t* p_pkComponent)
{
    uint32_t iType = 0;
    std::memcpy(&iType, p_pkComponent, sizeof iType);
    if (iType == ObjType::kParticleSource) {
        m_pkTail = &reinterpret_cast<const SParticleRec*>(p_pkComponent)->m_xTail;
        return true;
    }
    if (iType == ObjType::kParticleSourceSkinned) {
        m_pkTail = &reinterpret_cast<const SParticleSkinnedRec*>(p_pkComponent)->m_xTail;
        return true;
    }
    return false;
}

const SVariant* CParticleSource::Variant() const
{
    if (m_pkTail == nullptr || m_iVariant < 0 || m_iVariant >= m_pkTail->m_xVariants.m_iCount ||
        m_pkTail->m_xVariants.IsEmpty()) {
        return nullptr;
    }
    return m_pkTail->m_xVariants.At<SVariant>(m_iVariant);
}

// Gives 0 while nothing is attached, so the index checks of the two getters below also keep them
// from following a null tail.
int32_t CParticleSource::NumParams() const
{
    return m_pkTail != nullptr && !m_pkTail->m_xParams.IsEmpty() ? m_pkTail->m_xParams.m_iCount : 0;
}

float CParticleSource::GetParamF(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumParams()) {
        return -1.0f;
    }
    float fValue = 0.0f;
    std::memcpy(&fValue, m_pkTail->m_xParams.Item(p_iIndex, 4), sizeof fValue);
    return fValue;
}

int32_t CParticleSource::GetParamI(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumParams()) {
        return -1;
    }
    int32_t iValue = 0;
    std::memcpy(&iValue, m_pkTail->m_xParams.Item(p_iIndex, 4), sizeof iValue);
    return iValue;
}

int32_t CParticleSource::GetFirstFrame() const
{
    const SVariant* pkVariant = Variant();
    return pkVariant != nullptr ? pkVariant->m_aiByte[3] : 0;
}

int32_t CParticleSource::GetFrameCount() const
{
    const SVariant* pkVariant = Variant();
    if (pkVariant == nullptr || pkVariant->m_aiByte[4] == 255) {
        return -1;
    }
    // The byte holds the count less one: 15 means 16 frames. 255 is set apart and gives -1, as
    // does a missing variant.
    return pkVariant->m_aiByte[4] + 1;
}

int32_t CParticleSource::GetMaterialIndex() const
{
    const SVariant* pkVariant = Variant();
    return pkVariant != nullptr ? pkVariant->m_aiByte[0] : 0;
}

void CParticleSource::SetWorld(const Mat4& p_krxWorld)
{
    m_xWorld = p_krxWorld;
    p_krxWorld.Invert(m_xInvWorld);
}

// m_iVariant must be set before Variant() is asked and m_iCount before AllocParticles. If there is
// no variant, the tile and pivot fields keep their former values.
void CParticleSource::Init(int32_t p_iVariant, const Vec3& p_krvPos, const Vec3& p_krvShape,
                           const Quat& p_krxOrientation, int32_t p_iCount)
{
    m_vShape = p_krvShape;
    m_vEmitter = p_krvPos;
    m_xOrientation = p_krxOrientation;
    m_iCount = p_iCount;
    m_iVariant = p_iVariant;
    if (const SVariant* pkVariant = Variant()) {
        m_iTileColumns = pkVariant->m_aiByte[1];
        m_iTileRows = pkVariant->m_aiByte[2];
        // The low byte is the sub-grid and the next byte the tile offset: 0x0203 gives 3 and 2.
        m_iSubGrid = static_cast<uint8_t>(pkVariant->m_iValue & 0xFF);
        m_iTileOffset = static_cast<uint8_t>(pkVariant->m_iValue >> 8);
        m_iPivotX = pkVariant->m_iByte7;
        m_iPivotY = pkVariant->m_iByte8;
    }
    AllocParticles();
    ReadParams();
}

Vec3 CParticleSource::GetEmitPos() const
{
    if ((m_iFlagWord & 0x1000000u) != 0 || ((m_iFlagWord & 0x40000u) != 0 && m_vEmitter.z < 0.0f)) {
        return m_vEmitter;
    }
    // Picks a random point on the stretch behind the emitter: with a displacement of (4, 0, 0) and
    // a draw of 0.25, the point lies 1 back in x. The early return above takes no random draws.
    return m_vEmitter - ParticleUniform() * m_vDisplacement;
}

int32_t CParticleSource::Update(float p_fDt)
{
    SParticleFrame& rxFrame = ParticleFrame();
    const int32_t iEmit = GetParticleEmitCount(Vec3(m_xWorld.m[12], m_xWorld.m[13], m_xWorld.m[14]), m_iCount);
    int32_t iCount = 0;
    for (int32_t i = 0; i < NumParticles(); ++i) {
        CParticle& rxParticle = Particle(i);
        if (!Step(i, p_fDt)) {
            // Emit runs even when the slot is then switched off, so the limits decide only about
            // the alive flag. They bind ended slots alone; a particle that Step keeps is counted
            // even above the limit.
            Emit(i, true);
            if (!(i < iEmit && rxFrame.m_iLive < rxFrame.m_iLimit) || m_vEmitter.z < 0.0f) {
                rxParticle.m_iFlags &= ~CParticle::kiAlive;
            }
        }
        if ((rxParticle.m_iFlags & CParticle::kiAlive) != 0) {
            ++iCount;
            ++rxFrame.m_iLive;
        }
    }
    return iCount;
}

bool ParticleAge(CParticle& p_rxParticle, float p_fDt, float p_fLifetime)
{
    p_rxParticle.m_fAge += p_fDt;
    // An age equal to the lifetime already ends the particle. Age 2.4 with a step of 0.3 and a
    // lifetime of 2.5 wraps to 0.2.
    if (p_rxParticle.m_fAge >= p_fLifetime) {
        // A lifetime that is not positive would make the remainder NaN.
        p_rxParticle.m_fAge = p_fLifetime > 0.0f ? std::fmod(p_rxParticle.m_fAge, p_fLifetime) : 0.0f;
        p_rxParticle.m_iFlags &= ~CParticle::kiAlive;
        return false;
    }
    return true;
}

}  // namespace Vesk
