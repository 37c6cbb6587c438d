#pragma once
// Banks of loaded descriptions: the bank header, object and animation
// entries, point blocks, markers and animation bindings, with the accessors
// the client, the renderers and the animation code read them through.
#include "veskGfx/veskObjArena.h"
#include "veskGfx/veskObjRecords.h"

#include "veskCore/veskBox.h"

#include <cstdint>
#include <vector>

namespace Vesk {

#pragma pack(push, 1)

struct SPointBlock
{
    uint32_t m_iWord0;
    SRelArray m_xPoints;  // 16-byte records
    SRelRef m_xBits;
    uint32_t m_iBitCount;
};

struct STrackRef
{
    SRelRef m_xAnim;
    int32_t m_iFrames;
};

// One binding of animations to an object: a track per skeleton slot.
struct CGFXAnimBinding
{
    SRelRef m_xOwner;
    SRelArray m_xTracks;  // STrackRef

    // The first SkeletonAnim track with a loop start other than -1.
    const SSkeletonAnimRec* FindSkeletonAnim() const;
    // 0 without such a track; its loop speed when above 0, else its end speed.
    float GetLoopSpeed() const;
};

struct SAnimPhaseInfo
{
    int32_t m_iLoopStart;
    int32_t m_iLoopEnd;
    float m_afSpeed[3];
};

// The members' initial values are the empty entry.
class CGeneralObject
{
public:
    uint32_t m_iKind = 0xFFFFFFFFu;
    SRelRef m_xName;
    SRelArray m_xComponents;  // self-relative references
    SRelRef m_xMaterials;
    uint32_t m_iEntryFlags;
    uint32_t m_iParticleRange;  // first | count << 16
    uint32_t m_iLinkRange;      // first (0xFFFF none) | count << 16
    uint8_t m_iHasBills;
    uint8_t m_iSkeletonSlots;
    uint8_t m_iCollShapes;
    uint8_t m_iCloths;
    uint8_t m_iFirstShadingVolume = 255;
    uint8_t m_iShadingVolumes;
    uint8_t m_iSpeedLines;
    uint8_t m_iReserved;
    SRelRef m_xPoints;
    SRelArray m_xMarkers;  // SMarker
    SPVec3 m_vBoxOrigin;
    SPVec3 m_vBoxSize;
    SRelArray m_xBindings;  // CGFXAnimBinding

    void SetEmpty();
    int32_t NumComponents() const { return m_xComponents.m_xFirst.IsNone() ? 0 : m_xComponents.m_iCount; }
    // The record of component i; null for none or an index outside the array.
    uint8_t* Component(int32_t p_iIndex) const;

    static bool QueryComponentInfo(const CGFXAnimBinding& p_krBinding, SAnimPhaseInfo& po_rxInfo);
    // Position within the link-point range of the first link with the key;
    // -1 when none.
    int32_t FindComponent(uint32_t p_iKey) const;
    // The position field of link point i; null outside the range.
    SPVec3* GetComponent(int32_t p_iIndex) const;
    uint8_t* FindByKey(uint32_t p_iType, uint32_t p_iRequired, uint32_t p_iExcluded) const;
    void CalcBoundingBox(CAABox& p_rxBox, bool p_bCopy) const;
    // Releases every component and the material list.
    void DeleteComponents(CObjArena& p_rxArena);
};

struct SAnimEntry
{
    uint32_t m_iKind = 0xFFFFFFFFu;
    SRelRef m_xName;
    SRelArray m_xComponents;
    SRelRef m_xMaterials;
    uint32_t m_iEntryFlags;
    uint32_t m_iFrameCount;

    void SetEmpty();
};

struct SBankHeader
{
    uint32_t m_iBankIndex;
    uint32_t m_iNextObject;
    uint32_t m_iNextAnim;
    uint32_t m_iReserved;
    SRelArray m_xObjects;  // CGeneralObject
    SRelArray m_xAnims;    // SAnimEntry
    uint32_t m_iUsedMaterialDefs;
    SRelArray m_xMaterialDefs;
};

#pragma pack(pop)

static_assert(sizeof(SPointBlock) == 20 && sizeof(STrackRef) == 8 && sizeof(CGFXAnimBinding) == 12);
static_assert(sizeof(CGeneralObject) == 84 && sizeof(SAnimEntry) == 28 && sizeof(SBankHeader) == 44);
static_assert(offsetof(CGeneralObject, m_xPoints) == 40 && offsetof(CGeneralObject, m_vBoxOrigin) == 52);
static_assert(offsetof(CGeneralObject, m_xBindings) == 76 && offsetof(SBankHeader, m_xMaterialDefs) == 36);

// Frame period of a set of tracks: the least common multiple of their frame
// counts, in 64 bits and capped at 0x7FFFFFFF; 0 for no tracks.
int32_t GetAnimFrameLCM(const SRelArray& p_krTracks);

// Component release by type; false (one log line, record kept) for a type
// that has no release.
bool ReleaseComponent(CObjArena& p_rxArena, uint8_t* p_pRecord);
void ReleaseMaterialList(CObjArena& p_rxArena, SRelRef& p_rxList);
void ReleasePointBlock(CObjArena& p_rxArena, SRelRef& p_rxBlock);

// Entry release and the bank's tables.
void ReleaseObjectEntry(CObjArena& p_rxArena, CGeneralObject& p_rxEntry);
void ReleaseAnimEntry(CObjArena& p_rxArena, SAnimEntry& p_rxEntry);
bool CreateBankTables(CObjArena& p_rxArena, SBankHeader& p_rxHeader, int32_t p_iObjects = 4096,
                      int32_t p_iAnims = 3072);
void FreeBankTables(CObjArena& p_rxArena, SBankHeader& p_rxHeader);

// A client object's running animations. The object field is the client's
// field holding a self-relative reference to the object entry.
class CGFXAnimList
{
public:
    struct SRunning
    {
        std::vector<const uint8_t*> m_vpkTracks;
        int32_t m_iPeriod = 0;
        uint32_t m_aiWords[3] = {};
    };

    void SetObjectField(const SRelRef* p_pkField) { m_pkObjField = p_pkField; }
    const CGeneralObject* GetObject() const;
    bool AddAnim(const CGFXAnimBinding& p_krBinding, uint32_t p_iWord0, uint32_t p_iWord1, uint32_t p_iWord2);
    const std::vector<SRunning>& Running() const { return m_vxRunning; }

private:
    const SRelRef* m_pkObjField = nullptr;
    std::vector<SRunning> m_vxRunning;
};

}  // namespace Vesk
