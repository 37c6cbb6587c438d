#pragma once
// What a client object needs of its object description (box, link points,
// animations, parts, attack zones, component flags) and of the descriptions
// behind graphic-set entries, until the description loader takes this over.
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {
struct CGFXAnimBinding;
}

namespace ZEM {
struct CGfxSetEntry;
struct CGfxSoundDef;
}  // namespace ZEM

namespace cln {

struct TObjAttackZone
{
    int32_t m_iType = 0;
    // Type 0: a sphere.
    Vec3 m_vCentre{0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    // Type 1: a reach vector.
    Vec3 m_vVector{0.0f, 0.0f, 0.0f};
};

// One collision volume of a description, in object space.
struct TObjCollisionVolume
{
    static constexpr int32_t kiSphere = 0;
    int32_t m_iKind = kiSphere;
    Vec3 m_vCentre{0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
};

class IObjDesc
{
public:
    virtual ~IObjDesc() = default;
    virtual bool IsLoaded() const = 0;
    virtual Vec3 GetBoxOrigin() const = 0;
    virtual Vec3 GetBoxSize() const = 0;
    virtual int32_t NumLinkPoints() const = 0;
    // The four-character id of link point 0..NumLinkPoints() - 1.
    virtual uint32_t GetLinkPointId(int32_t p_iIndex) const = 0;
    // Object-space position and rotation of link point 0..NumLinkPoints() - 1.
    virtual void GetLinkPoint(int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot) const = 0;
    virtual int32_t NumAnims() const = 0;
    virtual int32_t GetAnimFrames(int32_t p_iIndex) const = 0;
    // The description's record of the animation (its tracks); null outside
    // the table and for descriptions that hold no records.
    virtual const Vesk::CGFXAnimBinding* GetAnimRecord(int32_t p_iIndex) const
    {
        (void)p_iIndex;
        return nullptr;
    }
    // The first and last frame of the animation's loop section; false
    // when it has none.
    virtual bool GetAnimLoop(int32_t p_iIndex, int32_t& po_riFirst, int32_t& po_riLast) const
    {
        (void)p_iIndex;
        po_riFirst = -1;
        po_riLast = -1;
        return false;
    }
    virtual int32_t NumParts() const = 0;
    // The part whose name has the CRC-32; -1 when none has.
    virtual int32_t FindPartByCrc(uint32_t p_dwCrc) const
    {
        (void)p_dwCrc;
        return -1;
    }
    virtual int32_t NumAttackZones() const = 0;
    virtual TObjAttackZone GetAttackZone(int32_t p_iIndex) const = 0;
    virtual bool HasComponentFlag(uint32_t p_dwFlag) const = 0;
    // The kind code ("Bldg", "Wall", ...), first character in the low byte;
    // 0 when the description has none.
    virtual uint32_t GetKindCode() const { return 0; }
    // The collision volumes in their list order; none until the loader
    // serves them.
    virtual int32_t NumCollisionVolumes() const { return 0; }
    virtual TObjCollisionVolume GetCollisionVolume(int32_t p_iIndex) const
    {
        (void)p_iIndex;
        return {};
    }
};

class IObjDescSource
{
public:
    virtual ~IObjDescSource() = default;
    // Null for an unknown name.
    virtual const ZEM::CGfxSetEntry* FindEntry(const YStr& p_krName) const = 0;
    // Null unless the set and the entry exist.
    virtual const ZEM::CGfxSetEntry* GetEntry(int32_t p_iSet, int32_t p_iEntry) const = 0;
    // The packed graphic id (block << 16 | index) of the entry's description;
    // -1 without one.
    virtual int32_t GetEntryGfxID(const ZEM::CGfxSetEntry& p_krEntry) const = 0;
    // Null for an id without description.
    virtual const IObjDesc* GetDesc(int32_t p_iGfxID) const = 0;
    // The alias of the entry whose description has the packed id (the way
    // back from GetEntryGfxID); empty when none has.
    virtual YStr GetGfxAlias(int32_t p_iGfxID) const
    {
        (void)p_iGfxID;
        return YStr();
    }
    // The sound table of graphic set p_iSet; null without one.
    virtual const std::vector<ZEM::CGfxSoundDef>* GetSetSounds(int32_t p_iSet) const
    {
        (void)p_iSet;
        return nullptr;
    }
};

}  // namespace cln
