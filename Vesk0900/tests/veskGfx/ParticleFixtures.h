/*
 * Builds particle-source components as raw bytes in memory, so a test can hand the manager an
 * exact kind, parameter list and variant list. Parameter words and variants go into
 * CPartComponent, and its Record() pointer is what the manager's AllocComponentSource receives.
 * The component owns those bytes, so it has to outlive each use of the pointer. ResetParticleFrame
 * puts the shared frame values and the random generators into a known state and has to run before
 * sources are made.
 */
#pragma once
// Particle-source component records made in memory: the record, its
// variants and its parameters in one block, joined by self-relative arrays.
#include "veskGfx/objects/veskParticleSource.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskParticleMgr.h"

#include "yem/yRandom.h"

#include <cstring>
#include <vector>

namespace parttest {

// A parameter word from a float.
inline uint32_t F(float p_fValue)
{
    uint32_t iBits = 0;
    std::memcpy(&iBits, &p_fValue, sizeof iBits);
    return iBits;
}

inline Vesk::SVariant Variant(uint8_t p_iMaterial, uint8_t p_iColumns, uint8_t p_iRows, uint8_t p_iFirst,
                              uint8_t p_iCountMinusOne, uint8_t p_iSubGrid = 0, uint8_t p_iOffset = 0)
{
    Vesk::SVariant xVariant{};
    const uint8_t aiBytes[5] = {p_iMaterial, p_iColumns, p_iRows, p_iFirst, p_iCountMinusOne};
    std::memcpy(xVariant.m_aiByte, aiBytes, sizeof aiBytes);
    // The shift binds before the or: the sub-grid fills the low byte and the offset the high one,
    // so 2 and 1 give 0x0102.
    xVariant.m_iValue = static_cast<uint16_t>(p_iSubGrid | p_iOffset << 8);
    xVariant.m_iByte7 = 127;
    xVariant.m_iByte8 = 127;
    return xVariant;
}

class CPartComponent
{
public:
    CPartComponent(uint32_t p_iKind, int32_t p_iCount, const Vec3& p_krvPos, const Vec3& p_krvShape,
                   const std::vector<uint32_t>& p_krviParams,
                   const std::vector<Vesk::SVariant>& p_krvxVariants = {Variant(0, 0, 0, 0, 0)},
                   uint32_t p_iType = Vesk::ObjType::kParticleSource)
    {
        const size_t iVariantBytes = p_krvxVariants.size() * sizeof(Vesk::SVariant);
        // Both record types get the skinned record's size as header, so the variants start at the
        // same offset either way. This relies on the skinned record being at least as large as the
        // plain one.
        m_vBytes.assign(sizeof(Vesk::SParticleSkinnedRec) + iVariantBytes + p_krviParams.size() * 4 + 4, 0);
        uint8_t* pRecord = m_vBytes.data();
        std::memcpy(pRecord, &p_iType, 4);
        Vesk::SEmitter xEmitter{};
        xEmitter.m_iKind = p_iKind;
        xEmitter.m_vPos.Put(p_krvPos);
        xEmitter.m_vVector.Put(p_krvShape);
        xEmitter.m_iCount = static_cast<uint32_t>(p_iCount);
        // The plain record's offset serves both types, so the two layouts must agree up to the
        // emitter; the tail is picked by type.
        std::memcpy(pRecord + offsetof(Vesk::SParticleRec, m_xEmitter), &xEmitter, sizeof xEmitter);
        Vesk::SPartTail* pxTail = p_iType == Vesk::ObjType::kParticleSourceSkinned
                                      ? &reinterpret_cast<Vesk::SParticleSkinnedRec*>(pRecord)->m_xTail
                                      : &reinterpret_cast<Vesk::SParticleRec*>(pRecord)->m_xTail;
        uint8_t* pVariants = pRecord + sizeof(Vesk::SParticleSkinnedRec);
        // With an empty list the count stays 0 from the zero fill, which is how a test makes a
        // component without variant 0.
        if (!p_krvxVariants.empty()) {
            std::memcpy(pVariants, p_krvxVariants.data(), iVariantBytes);
            pxTail->m_xVariants.m_xFirst.Set(pVariants);
            pxTail->m_xVariants.m_iCount = static_cast<int32_t>(p_krvxVariants.size());
        }
        uint8_t* pParams = pVariants + iVariantBytes;
        if (!p_krviParams.empty()) {
            std::memcpy(pParams, p_krviParams.data(), p_krviParams.size() * 4);
            pxTail->m_xParams.m_xFirst.Set(pParams);
            pxTail->m_xParams.m_iCount = static_cast<int32_t>(p_krviParams.size());
        }
    }
    CPartComponent(const CPartComponent&) = delete;
    CPartComponent& operator=(const CPartComponent&) = delete;

    const uint8_t* Record() const { return m_vBytes.data(); }

private:
    // Not resized after construction, so Record() stays valid for the object's life.
    std::vector<uint8_t> m_vBytes;
};

// The frame values and the generators as every particle test starts.
inline void ResetParticleFrame()
{
    Vesk::ParticleFrame() = Vesk::SParticleFrame();
    g_xRandom.Seed(1);
    Vesk::SeedParticleRandom(12345, 54321);
}

inline Mat4 Translation(float p_fX, float p_fY, float p_fZ)
{
    Mat4 xM;
    xM.SetIdentity();
    xM.m[12] = p_fX;
    xM.m[13] = p_fY;
    xM.m[14] = p_fZ;
    return xM;
}

}  // namespace parttest
