/*
 * Gives animation and path tests a ready bench of an object manager, its services and a
 * graphic-set entry whose data is known in advance. AnimBench::Add puts an object into the
 * manager, binds it to set 0, entry 0, and creates its graphic instance; the services hand out
 * AnimSource, which leads from that entry through a graphic id to AnimDesc. One enum orders the
 * animations, and the name table, the frame table and the entry's parts all follow it. What the
 * object code triggers ends up in the services' journal, where tests count lines by prefix, while
 * clocks and switches are plain fields that a test sets directly.
 */
#pragma once
// A bench for animations and paths: a description double (animations of
// 30 and 100 frames, the second looping 20..79, and one animation per index
// field of the graphic-set entry), the entry with every index field, a set
// sound table, and neighbours that journal sounds, frame events and masks.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjAnimFields.h"
#include "clnObjects/clnObjDesc.h"
#include "veskGfx/veskObjEntry.h"
#include "zem/zemEffectInfo.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemVisPath.h"

#include <string>
#include <vector>

namespace animtest {

// clang-format off
// Animation index, name, frames; the index fields point at them.
enum EAnim : int16_t
{
    // The values index the two tables below and the entry's parts, so a new animation needs its
    // place in all of them, before keAnims, which is the count. The four hits of each group must
    // stay consecutive, because MakeAnimEntry reaches them by adding 0 to 3 to the first.
    keIdle, keWork, keWalk, keTurnFirst, keTurnSecond, keRide, keGrow, keStateOn, keStateOff,
    keHitA0, keHitA2, keHitA6, keHitA4, keHitB0, keHitB2, keHitB6, keHitB4, keDown, keUp, keAnims
};
inline const char* const kapkAnimNames[keAnims] = {
    "idle", "work", "walk", "turnL", "turnR", "ride", "grow", "on", "off",
    "hitA0", "hitA2", "hitA6", "hitA4", "hitB0", "hitB2", "hitB6", "hitB4", "down", "up"};
inline constexpr int32_t kaiAnimFrames[keAnims] = {30, 100, 40, 10, 10, 8, 5, 12, 12,
                                                   20, 20, 20, 20, 20, 20, 20, 20, 10, 10};
// clang-format on

class AnimDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return true; }
    Vec3 GetBoxOrigin() const override { return Vec3(0, 0, 0); }
    Vec3 GetBoxSize() const override { return Vec3(2, 3.5f, 2); }
    int32_t NumLinkPoints() const override { return 2; }
    // The index is added to the base, so the two link points get different, neighbouring ids.
    uint32_t GetLinkPointId(int32_t p_iIndex) const override { return 0x30304B4Cu + static_cast<uint32_t>(p_iIndex); }
    void GetLinkPoint(int32_t, Vec3& po_rvPos, Quat& po_rxRot) const override
    {
        po_rvPos = Vec3(0, 0, 1);
        po_rxRot = Quat(0, 0, 0, 1);
    }
    int32_t NumAnims() const override { return keAnims; }
    // No range check here, unlike GetAnimRecord: the index must lie within 0 to keAnims - 1.
    int32_t GetAnimFrames(int32_t p_iIndex) const override { return kaiAnimFrames[p_iIndex]; }
    const Vesk::CGFXAnimBinding* GetAnimRecord(int32_t p_iIndex) const override
    {
        return p_iIndex >= 0 && p_iIndex < keAnims ? &m_axRecords[p_iIndex] : nullptr;
    }
    bool GetAnimLoop(int32_t p_iIndex, int32_t& po_riFirst, int32_t& po_riLast) const override
    {
        // The bounds are written for every index, even when the result is false, so only the
        // return value tells whether an animation loops. Both are fields so that a test can move
        // the loop.
        po_riFirst = m_iLoopFirst;
        po_riLast = m_iLoopLast;
        return p_iIndex == keWork;
    }
    int32_t NumParts() const override { return 6; }
    int32_t NumAttackZones() const override { return 0; }
    cln::TObjAttackZone GetAttackZone(int32_t) const override { return {}; }
    bool HasComponentFlag(uint32_t) const override { return false; }
    uint32_t GetKindCode() const override { return m_dwKind; }

    Vesk::CGFXAnimBinding m_axRecords[keAnims];
    uint32_t m_dwKind = 0;
    int32_t m_iLoopFirst = 20;
    int32_t m_iLoopLast = 79;
};

// The entry: one animation record per animation, the work loop flagged
// (bit 0), idle with frame sounds; every index field of the first
// description record set.
inline ZEM::CGfxSetEntry MakeAnimEntry()
{
    ZEM::CGfxSetEntry xEntry;
    xEntry.m_sAlias = YStr("Walker");
    // Part i belongs to animation i, which lets the enum values index the parts directly below.
    for (int32_t i = 0; i < keAnims; ++i) {
        ZEM::CGfxSetPart xPart;
        xPart.m_sName = YStr(kapkAnimNames[i]);
        xEntry.m_axParts.push_back(xPart);
    }
    xEntry.m_axParts[keWork].m_iValueA = 1;
    // (frame, sound): 5 plays sound 0, 10 the nameless 1; frame 50 lies
    // beyond the animation and sound 9 beyond the table.
    for (int32_t iValue : {5, 0, 10, 1, 50, 0, 12, 9}) {
        // The pairs are stored flat, frame then sound, so the eight values make four pairs.
        xEntry.m_axParts[keIdle].m_aiValues.AddEntry(iValue);
    }
    ZEM::CGfxSetFrame xFrame;
    // Every field starts at -1, since 0 is a real animation, idle; a field not set below would
    // otherwise point to it.
    for (int16_t& riValue : xFrame.m_aiValues) {
        riValue = -1;
    }
    using F = cln::TObjAnimFields;
    xFrame.m_aiValues[F::kiLocomotion] = keWalk;
    xFrame.m_aiValues[F::kiTurnFirst] = keTurnFirst;
    xFrame.m_aiValues[F::kiTurnSecond] = keTurnSecond;
    xFrame.m_aiValues[F::kiRide] = keRide;
    xFrame.m_aiValues[F::kiGrowth] = keGrow;
    xFrame.m_aiValues[F::kiStateOn] = keStateOn;
    xFrame.m_aiValues[F::kiStateOff] = keStateOff;
    for (int16_t i = 0; i < 4; ++i) {
        // The offset follows the enum's order of 0, 2, 6, 4: i = 2 gives keHitA6, not keHitA4. The
        // sum is an int, hence the cast back.
        xFrame.m_aiValues[F::kiHitA + i] = static_cast<int16_t>(keHitA0 + i);
        xFrame.m_aiValues[F::kiHitB + i] = static_cast<int16_t>(keHitB0 + i);
    }
    xEntry.m_axFrames.push_back(xFrame);
    return xEntry;
}

class AnimSource : public cln::IObjDescSource
{
public:
    AnimSource() : m_xEntry(MakeAnimEntry())
    {
        // Two sounds, but only the first gets a file name. Sound 1 is in the table without one,
        // and sound 9 of the idle pairs lies outside it.
        m_vxSounds.resize(2);
        m_vxSounds[0].m_sFile = YStr("step.wav");
    }
    // The alias is ignored, so every class name leads to the same entry.
    const ZEM::CGfxSetEntry* FindEntry(const YStr&) const override { return &m_xEntry; }
    const ZEM::CGfxSetEntry* GetEntry(int32_t p_iSet, int32_t p_iEntry) const override
    {
        return p_iSet == 0 && p_iEntry == 0 ? &m_xEntry : nullptr;
    }
    // The 9 has no meaning beyond matching GetDesc, which answers null for any other id.
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry&) const override { return 9; }
    const cln::IObjDesc* GetDesc(int32_t p_iGfxID) const override { return p_iGfxID == 9 ? &m_xDesc : nullptr; }
    const std::vector<ZEM::CGfxSoundDef>* GetSetSounds(int32_t p_iSet) const override
    {
        return p_iSet == 0 ? &m_vxSounds : nullptr;
    }

    ZEM::CGfxSetEntry m_xEntry;
    AnimDesc m_xDesc;
    std::vector<ZEM::CGfxSoundDef> m_vxSounds;
};

class AnimServices : public objtest::ObjServices
{
public:
    const cln::IObjDescSource* GetObjDescs() override { return &m_xSource; }
    bool GetVirtualClock(double& po_rfTime, double& po_rfDayLength) override
    {
        po_rfTime = m_fVirtualTime;
        po_rfDayLength = m_fDayLength;
        return true;
    }
    bool IsGameClockRunning() override { return m_bClockRuns; }
    bool AreAnimSoundsOn() override { return m_bSoundOn; }
    void PlayAnimSound(CObj&, const ZEM::CGfxSoundDef& p_krSound, const Vec3&) override
    {
        // The fixed word in front is what CountNotes looks for: "sound step.wav" counts under
        // "sound ", an effect under "fx ".
        Note(std::string("sound ") + p_krSound.m_sFile.c_str());
    }
    void StartEffect(CObj*, const ZEM::CEffectInfo& p_krInfo) override
    {
        Note(std::string("fx ") + p_krInfo.m_sEffectClass.c_str());
    }
    bool GetConstructionPartMask(const CObj&, int32_t p_iLevel, std::vector<uint32_t>& po_rvdwMask) override
    {
        // One word with a single bit per level: level 3 gives 8. The level must stay within 0 to
        // 31 for the shift to be defined.
        po_rvdwMask.assign(1, 1u << p_iLevel);
        return true;
    }
    int32_t CountNotes(const std::string& p_krsPrefix) const
    {
        int32_t iCount = 0;
        for (const std::string& krLine : m_vsJournal) {
            // rfind with position 0 can match only at the start of the line, so this tests for the
            // prefix without searching further.
            iCount += krLine.rfind(p_krsPrefix, 0) == 0 ? 1 : 0;
        }
        return iCount;
    }

    AnimSource m_xSource;
    double m_fVirtualTime = 0.0;
    double m_fDayLength = 100.0;
    bool m_bClockRuns = true;
    bool m_bSoundOn = true;
};

class AnimObj : public objtest::TestObj
{
public:
    using TestObj::TestObj;
    // Opens the record to writing, so that a test can set link state by hand. GetLinkRecord must
    // not return null here, as the result is dereferenced at once.
    cln::CObjLinkRecord& UseLink() { return const_cast<cln::CObjLinkRecord&>(*GetLinkRecord()); }
};

struct AnimBench
{
    // Bound to the entry, with its graphic instance.
    AnimObj* Add(const char* p_pkType, int32_t p_iSrvHandle = 1)
    {
        // The order counts: the object joins the manager first, then gets its entry, and only then
        // the instance made from it. The bench never deletes the object itself.
        auto* pxObj = new AnimObj(objtest::TypeCode(p_pkType), p_iSrvHandle);
        m_xMgr.AddObj(pxObj);
        pxObj->SetGraphicSetEntry(0, 0);
        pxObj->CreateGfxInstance();
        return pxObj;
    }
    // The services' ordinary time, which is separate from m_fVirtualTime.
    double Now() const { return m_xServices.m_fTime; }

    AnimServices m_xServices;
    // Built from the services above, so they must stay declared first: they are then constructed
    // before the manager and destroyed after it.
    CObjMgr m_xMgr{m_xServices};
};

inline Vesk::CAnimCtrl& Ctrl(CObj& p_rxObj)
{
    // The object needs a graphic instance, which AnimBench::Add creates; without one there is no
    // controller to refer to.
    return p_rxObj.UseGfxInstance()->m_xCtrl;
}

// The track ids in order.
inline std::vector<int32_t> TrackIds(CObj& p_rxObj)
{
    std::vector<int32_t> viIds;
    for (int32_t i = 0; i < Ctrl(p_rxObj).GetBlendTrackCount(); ++i) {
        viIds.push_back(Ctrl(p_rxObj).GetBlendTrackID(i));
    }
    return viIds;
}

}  // namespace animtest
