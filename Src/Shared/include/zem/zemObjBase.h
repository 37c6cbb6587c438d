#pragma once
// The part of every game object that the game server and the client share:
// identity, type, owner, flag word, position and rotation, name, class,
// visibility, attribute set, tech-tree part and grouping, with its four
// archive forms. The server sends objects whole, then as deltas selected by
// update flags; a derived class hears of every replicated change through
// OnChanged.
#include "veskCore/veskBox.h"
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeDef.h"
#include "yem/DynArray.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "yem/yVecHistory.h"
#include "zsl/zslScriptLife.h"
#include "zem/zemUpdateFlags.h"

#include <cstdint>
#include <memory>

class YArc;

namespace Vesk {
class CGeneralObject;
}

namespace ZEM {

class CAttribs;
class CObjBase;

using COBox = Vesk::COBox;
using CAABox = Vesk::CAABox;

// The object's tech-tree filters; every change of them is an update of the
// object (UF_Techtree).
class CObjTechTreePart : public Vesk::CTechTreeListener
{
public:
    explicit CObjTechTreePart(CObjBase& p_rxObj);
    CObjTechTreePart(const CObjTechTreePart&) = delete;
    CObjTechTreePart& operator=(const CObjTechTreePart&) = delete;

    void OnTechTreeDefChanged() override;
    Vesk::CTechTreeDef& GetDef() { return m_xDef; }

private:
    CObjBase& m_rxObj;
    Vesk::CTechTreeDef m_xDef;
};

// The fields that travel in the archive forms. Readers fill a copy and take
// it over only when the whole form arrived, so a truncated form changes
// nothing.
class CObjBaseState
{
public:
    static constexpr int32_t kiGroupSlots = 16;

    struct TGroupedChild
    {
        CGuid m_xGuid;
        uint8_t m_byAux = 0;
    };

    uint32_t m_dwType = 0;  // four-character code, first character in the low byte
    uint32_t m_dwFlags = 0;
    int32_t m_iOwner = -1;
    uint32_t m_dwRndInvMask = 0;
    // Beside the type word: the frame render reads both for every object.
    uint8_t m_byVisibleMask = 255;
    YVec3History m_vPos;
    Quat m_qRot;
    Quat m_qAddRot;
    Quat m_qAddRotDest;
    float m_fAddRotDur = 0.0f;
    float m_fFOWSize = -1.0f;
    Vec3 m_vLastPos;
    Vec3 m_vLookAtPos;
    YStr m_sName;
    CGuid m_xGuid;
    int32_t m_iAux144 = 0;
    int32_t m_iClassID = -1;
    int32_t m_iAux164 = -1;
    TGroupedChild m_axGroupedChildren[kiGroupSlots];
    CGuid m_xGroupedParent;
    uint8_t m_byGroupFlags = 0;  // bit 0: has a grouped parent; bit 1: has grouped children
};

class CObjBase : protected CObjBaseState
{
public:
    // Flag word bits.
    static constexpr uint32_t kdwSelectable = 0x1;
    static constexpr uint32_t kdwHitable = 0x2;
    static constexpr uint32_t kdwPoisoned = 0x4;
    static constexpr uint32_t kdwDestructible = 0x8;
    static constexpr uint32_t kdwDisableShadowReceive = 0x10;
    static constexpr uint32_t kdwDisableShadowCast = 0x80;
    static constexpr uint32_t kdwVisInFOW = 0x100;
    static constexpr uint32_t kdwDynamicBBox = 0x200;
    static constexpr uint32_t kdwIced = 0x400;
    static constexpr uint32_t kdwHideMiniMap = 0x800;
    static constexpr uint32_t kdwAgeLow = 0x3000;  // age AND 3
    static constexpr uint32_t kdwPFBlocker = 0x4000;
    static constexpr uint32_t kdwCanWalk = 0x8000;
    static constexpr uint32_t kdwCanSwim = 0x10000;
    static constexpr uint32_t kdwCanFly = 0x20000;
    static constexpr uint32_t kdwPlaceBlocker = 0x40000;
    static constexpr uint32_t kdwAlarmSign = 0x80000;
    static constexpr uint32_t kdwDisguiseSign = 0x100000;
    static constexpr uint32_t kdwAggressive = 0x200000;
    static constexpr uint32_t kdwAgeHigh = 0x400000;  // age bit 2
    static constexpr uint32_t kdwSwimming = 0x800000;
    static constexpr uint32_t kdwOnWall = 0x1000000;
    static constexpr uint32_t kdwNoParticles = 0x2000000;
    static constexpr uint32_t kdwShowSpeedLines = 0x4000000;
    static constexpr uint32_t kdwBuildLevel = 0x70000000;  // construction or destruction level
    static constexpr uint32_t kdwNoCulling = 0x80000000;
    static constexpr uint32_t kdwAmphibian = kdwCanWalk | kdwCanSwim;

    static constexpr int32_t kiMaxAge = 5;
    static constexpr int32_t kiFinishedConstructLevel = 4;

    // Short events of an object (hit reactions and the like).
    enum : int32_t
    {
        EID_Invalid = -1,
        EID_HitReactionOVLAnim_F = 0,
        EID_HitReactionOVLAnim_FL = 1,
        EID_HitReactionOVLAnim_L = 2,
        EID_HitReactionOVLAnim_BL = 3,
        EID_HitReactionOVLAnim_B = 4,
        EID_HitReactionOVLAnim_BR = 5,
        EID_HitReactionOVLAnim_R = 6,
        EID_HitReactionOVLAnim_FR = 7,
        EID_BuildingHit_01 = 8,
        EID_Generic = 9,
    };

    struct TSCEvent
    {
        int32_t m_iEventID = EID_Invalid;
        double m_fStartTime = -1.0;  // seconds of game time
        double m_fDuration = 0.0;
    };
    using TSCEventList = DynArray<TSCEvent>;

    // Out of line: the owned parts are complete only there.
    CObjBase();
    CObjBase(const CObjBase&) = delete;
    CObjBase& operator=(const CObjBase&) = delete;

    // ---- virtual operations, in this order ----
    virtual ~CObjBase();
    virtual void SetOwner(int32_t p_iOwner) { m_iOwner = p_iOwner; }
    virtual void SetPos(float p_fX, float p_fY, float p_fZ);
    virtual void SetRot(float p_fX, float p_fY, float p_fZ, float p_fW) { m_qRot = Quat(p_fX, p_fY, p_fZ, p_fW); }
    virtual void SetName(const YStr& p_krName) { m_sName = p_krName; }
    virtual void OnChanged(uint32_t p_dwUpdateFlags) { (void)p_dwUpdateFlags; }
    // A new, empty set; derived classes attach the key manager and type.
    virtual void InitAttribs();
    virtual Vesk::CTechTree GetTechTree() const { return Vesk::CTechTree(); }
    // Turns by q after the current rotation (Hamilton product rotation * q).
    virtual void Rotate(const Quat& p_krxQ);
    virtual YStr GetClassName() const { return YStr("unknown"); }
    virtual COBox GetOBox() const { return COBox(); }
    virtual CAABox GetAABox() const { return CAABox(); }
    virtual Vesk::CGeneralObject* GetGfx() const { return nullptr; }
    virtual void SetAdditionalRot(const Quat& p_krxRot) { m_qAddRot = p_krxRot; }
    virtual void SetAdditionalRotDest(const Quat& p_krxRot, float p_fDuration);
    virtual void SetLookAtPos(float p_fX, float p_fY, float p_fZ) { m_vLookAtPos = Vec3(p_fX, p_fY, p_fZ); }
    // Full form; false (object unchanged when reading) on a short archive.
    virtual bool DoYArc(YArc& p_rxArc);

    // ---- archive forms ----
    // The fields the mask selects among the object base's own bits; the
    // mask itself travels ahead of them.
    bool DoYArcDelta(YArc& p_rxArc, uint32_t p_dwMask);
    // The delta form straight from bytes, for update batches: the same
    // fields and checks as the archive, without a stream per record. False
    // (object unchanged, one log line) when the record is not there whole;
    // po_riUsed is then left alone.
    bool ReadDelta(const uint8_t* p_pkBytes, uint32_t p_iBytes, uint32_t p_dwMask, uint32_t& po_riUsed);
    // The form carried by the object command messages.
    bool DoYArcCmd(YArc& p_rxArc);
    // The saved form; the version decides which fields are present.
    bool DoYArcVersioned(YArc& p_rxArc, int32_t p_iVersion);
    // Count, then per event its id and its start as a signed offset from
    // the base time in 1/25 s; the duration stays behind. Reading replaces
    // the list (durations 0); events without an id are not written.
    static bool DoYArcEvents(YArc& p_rxArc, TSCEventList& p_rxList, double p_fBaseTime);
    // Removes the events that ended before the time.
    static void RemoveExpiredEvents(TSCEventList& p_rxList, double p_fTime);

    // ---- identity ----
    uint32_t GetType() const { return m_dwType; }
    void SetType(uint32_t p_dwType);
    int32_t GetOwner() const { return m_iOwner; }
    const YStr& GetName() const { return m_sName; }
    const CGuid& GetGuid() const { return m_xGuid; }
    int32_t GetClassID() const { return m_iClassID; }
    // "Name: ...\nType: ...": the object in a few lines for tools.
    YStr GetInfoText() const;

    // ---- flags ----
    uint32_t GetFlags() const { return m_dwFlags; }
    // Sets or clears the mask's bits; OnChanged (UF_Flags) unless they all
    // had that state already.
    void SetFlag(uint32_t p_dwMask, bool p_bOn);
    bool IsSelectable() const { return HasFlag(kdwSelectable); }
    bool IsHitable() const { return HasFlag(kdwHitable); }
    bool GetPoisonedFlag() const { return HasFlag(kdwPoisoned); }
    bool IsDestructible() const { return HasFlag(kdwDestructible); }
    bool IsDisableShadowReceive() const { return HasFlag(kdwDisableShadowReceive); }
    bool IsDisableShadowCast() const { return HasFlag(kdwDisableShadowCast); }
    bool IsVisInFOW() const { return HasFlag(kdwVisInFOW); }
    bool IsDynamicBBox() const { return HasFlag(kdwDynamicBBox); }
    bool GetIcedFlag() const { return HasFlag(kdwIced); }
    bool GetHideMiniMap() const { return HasFlag(kdwHideMiniMap); }
    bool IsPFBlocker() const { return HasFlag(kdwPFBlocker); }
    bool CanWalk() const { return HasFlag(kdwCanWalk); }
    bool CanSwim() const { return HasFlag(kdwCanSwim); }
    bool CanFly() const { return HasFlag(kdwCanFly); }
    bool IsAmphibian() const { return (m_dwFlags & kdwAmphibian) == kdwAmphibian; }
    bool IsPlaceBlocker() const { return HasFlag(kdwPlaceBlocker); }
    bool GetAlarmSign() const { return HasFlag(kdwAlarmSign); }
    bool GetDisguiseSign() const { return HasFlag(kdwDisguiseSign); }
    bool IsAggressive() const { return HasFlag(kdwAggressive); }
    bool GetSwimming() const { return HasFlag(kdwSwimming); }
    bool GetOnWall() const { return HasFlag(kdwOnWall); }
    bool GetNoParticles() const { return HasFlag(kdwNoParticles); }
    bool GetShowSpeedLines() const { return HasFlag(kdwShowSpeedLines); }
    bool IsNoCulling() const { return HasFlag(kdwNoCulling); }
    void SetSelectable(bool p_bOn) { SetFlag(kdwSelectable, p_bOn); }
    void SetHitable(bool p_bOn) { SetFlag(kdwHitable, p_bOn); }
    void SetPoisonedFlag(bool p_bOn) { SetFlag(kdwPoisoned, p_bOn); }
    void SetDestructible(bool p_bOn) { SetFlag(kdwDestructible, p_bOn); }
    void SetDisableShadowReceive(bool p_bOn) { SetFlag(kdwDisableShadowReceive, p_bOn); }
    void SetDisableShadowCast(bool p_bOn) { SetFlag(kdwDisableShadowCast, p_bOn); }
    void SetVisInFOW(bool p_bOn) { SetFlag(kdwVisInFOW, p_bOn); }
    void SetDynamicBBox(bool p_bOn) { SetFlag(kdwDynamicBBox, p_bOn); }
    void SetIcedFlag(bool p_bOn) { SetFlag(kdwIced, p_bOn); }
    void SetHideMiniMap(bool p_bOn) { SetFlag(kdwHideMiniMap, p_bOn); }
    void SetCanWalk(bool p_bOn) { SetFlag(kdwCanWalk, p_bOn); }
    void SetCanSwim(bool p_bOn) { SetFlag(kdwCanSwim, p_bOn); }
    void SetCanFly(bool p_bOn) { SetFlag(kdwCanFly, p_bOn); }
    void SetAmphibian(bool p_bOn) { SetFlag(kdwAmphibian, p_bOn); }
    void SetPlaceBlocker(bool p_bOn) { SetFlag(kdwPlaceBlocker, p_bOn); }
    void SetAlarmSign(bool p_bOn) { SetFlag(kdwAlarmSign, p_bOn); }
    void SetAggressive(bool p_bOn) { SetFlag(kdwAggressive, p_bOn); }
    void SetSwimming(bool p_bOn) { SetFlag(kdwSwimming, p_bOn); }
    void SetOnWall(bool p_bOn) { SetFlag(kdwOnWall, p_bOn); }
    void SetNoParticles(bool p_bOn) { SetFlag(kdwNoParticles, p_bOn); }
    void SetShowSpeedLines(bool p_bOn) { SetFlag(kdwShowSpeedLines, p_bOn); }
    void SetNoCulling(bool p_bOn) { SetFlag(kdwNoCulling, p_bOn); }

    // Age 0..5 (clamped when set).
    int32_t GetAge() const;
    void SetAge(int32_t p_iAge);
    // Construction 0..3, 4 finished; destruction 0 (none) .. 3.
    int32_t GetConstructLevel() const;
    // The construction level coded in a flag word: codes 1..4 give 0..3,
    // every other code the finished level.
    static int32_t DecodeConstructLevel(uint32_t p_dwFlags);
    int32_t GetDestructLevel() const;
    void SetConstructLevel(int32_t p_iLevel);
    void SetDestructLevel(int32_t p_iLevel);
    // The shared model knows no (de)construction of its own.
    void SetConstructible(bool) {}
    void SetDeconstructible(bool) {}
    bool IsConstructible() const { return false; }
    bool IsDeconstructible() const { return false; }

    // ---- masks, visibility, fog of war ----
    uint32_t GetRndInvMask() const { return m_dwRndInvMask; }
    void SetRndInvMask(uint32_t p_dwMask);
    // True when the bit (0..31) is clear; false for other bits.
    bool GetRndInvMaskSingleFlagInv(int32_t p_iBit) const;
    // p_bSet clears the bit, otherwise it is set; other bits are ignored.
    void SetRndInvMaskSingleFlagInv(int32_t p_iBit, bool p_bSet);
    uint8_t GetVisibleMask() const { return m_byVisibleMask; }
    void SetVisible(bool p_bVisible) { SetVisibleMask(p_bVisible ? 255 : 0); }
    void SetVisibleMask(uint8_t p_byMask);
    // The sight radius on the fog-of-war map; -1.0 for none.
    float GetFOW() const { return m_fFOWSize; }
    void SetFOW(float p_fSize) { m_fFOWSize = p_fSize; }

    // ---- position and rotation ----
    Vec3 GetPos() const { return m_vPos; }
    float GetPosX() const { return m_vPos.x; }
    float GetPosY() const { return m_vPos.y; }
    float GetPosZ() const { return m_vPos.z; }
    Vec3 GetLastPos() const { return m_vLastPos; }
    // The stored vector itself, for scripts that take it by reference.
    Vec3& LastPosRef() { return m_vLastPos; }
    // Ends with the object: script wrappers of a deleted object report VM
    // error 4.
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }
    Vec3 GetLookAtPos() const { return m_vLookAtPos; }
    void ClearLookAtPos() { SetLookAtPos(0.0f, 0.0f, 0.0f); }
    const Quat& GetRot() const { return m_qRot; }
    // The rotation as three angles.
    Vec3 GetRotation() const { return m_qRot.ToVec3(); }
    // Rotate by the quaternion of three angles.
    void Rotate(const Vec3& p_krvAngles);
    const Quat& GetAdditionalRot() const { return m_qAddRot; }
    const Quat& GetAdditionalRotDest() const { return m_qAddRotDest; }
    float GetAdditionalRotDur() const { return m_fAddRotDur; }
    void RotateAdditional(const Quat& p_krxDest, float p_fDuration) { SetAdditionalRotDest(p_krxDest, p_fDuration); }
    void MoveBy(const Vec3& p_krvOffset);
    // Turns the object by q about the pivot: position and rotation.
    void RotateAround(const Quat& p_krxQ, const Vec3& p_krvPivot);
    // (vx t, vy t, vz t - g t^2 / 2).
    static Vec3 BallisticOffset(const Vec3& p_krvVelocity, float p_fTime, float p_fGravity);

    // ---- attributes and tech tree ----
    CAttribs* GetAttribs() const { return m_pxAttribs.get(); }
    void ShutAttribs();
    bool HasTechTree() const { return m_pxTechTree != nullptr; }
    // Creates the tech-tree part on first use.
    Vesk::CTechTreeDef* InitTechTreeDef();
    // Null without a tech-tree part.
    Vesk::CTechTreeDef* GetTechTreeDef() const;
    void ShutTechTreeDef();

    // ---- grouping ----
    static int32_t GetMaxGroupedChildSlots() { return kiGroupSlots; }
    // The null id for a slot outside 0..15.
    CGuid GetGroupedChild(int32_t p_iSlot) const;
    // False outside the slots.
    bool IsGroupedChildUsed(int32_t p_iSlot) const;
    CGuid GetGroupedParent() const { return m_xGroupedParent; }
    bool HasGroupedParent() const { return (m_byGroupFlags & 1) != 0; }
    bool HasGroupedChildren() const { return (m_byGroupFlags & 2) != 0; }

    // ---- combat geometry ----
    // Computed on first use, kept until the fields drop below 0 again.
    float GetCollisionRadius() const;
    float GetCollisionRadiusInner() const;
    // 1, 2 or 3 for the first reach that covers the enemy, else 0.
    int32_t IsInCombatRangeAttackZone(const CObjBase& p_krEnemy, float p_fMaxDist1, float p_fMaxDist2,
                                      float p_fMaxDist3, float p_fConeFallOff) const;

    // Takes the other's class, type, flags, owner, masks, placement, fog
    // size and name (the level editor's undo).
    void CopyFrom(const CObjBase& p_krOther);

protected:
    bool HasFlag(uint32_t p_dwMask) const { return (m_dwFlags & p_dwMask) != 0; }
    void CalcCollisionRadius() const;
    mutable float m_fCollRadius = -1.0f;
    mutable float m_fCollRadiusInner = -1.0f;
    std::unique_ptr<CAttribs> m_pxAttribs;
    std::unique_ptr<CObjTechTreePart> m_pxTechTree;
    CZslScriptLife m_xScriptLife;

private:
    // Fills the state by the form: straight when writing, through a copy
    // taken over on success when reading.
    template <class FORM>
    bool Transfer(YArc& p_rxArc, const char* p_pkForm, FORM p_xForm);
    // Clears the given flag bits left by a saved object, each with OnChanged.
    void ClearTransientFlags(uint32_t p_dwMask);
};

}  // namespace ZEM
