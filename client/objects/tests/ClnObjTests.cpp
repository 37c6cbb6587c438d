// The client object's own rules (fields of a new object, display category,
// enemy test, unit list, change reports, attributes) and the handle lists,
// player record and colour slots.
#include "ClnObjTestSupport.h"
#include "clnObjBinding.h"
#include "clnObjects/clnObjDesc.h"
#include "yem/yFourCC.h"
#include "zem/zemGfxMgrBase.h"
#include "clnObjForward.h"
#include "veskLogic/veskAnimCtrl.h"
#include "zem/zemVisPath.h"
#include "clnObjects/clnObjList.h"
#include "clnObjects/clnPlayer.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace objtest;

namespace {

// The manager is built with a reference to the services, so m_xServices must be declared first.
// Members are then constructed in that order and destroyed in reverse, which keeps the services
// alive for as long as the manager.
struct ObjBench
{
    TestObj* Add(uint32_t p_dwType, int32_t p_iOwner = -1)
    {
        auto* pxObj = new TestObj(p_dwType);
        // The object joins the manager before it gets its owner, so the owner change runs on an
        // object that already has a handle. The unit list notes rely on this. From here on the
        // tests leave deletion to the manager.
        m_xMgr.AddObj(pxObj);
        pxObj->SetOwner(p_iOwner);
        return pxObj;
    }

    ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

TEST(Obj, ANewObjectHasNoGraphicScaleOneAndTheInitialState)
{
    TestObj xObj;
    EXPECT_EQ(xObj.GetGfxID(), -1);
    EXPECT_FALSE(xObj.HasGfxInstance());
    EXPECT_EQ(xObj.GetScale(), 1.0f);
    EXPECT_EQ(xObj.GetState(), 0x2002u);
    EXPECT_EQ(xObj.GetCategory(), 0);
    EXPECT_EQ(xObj.GetSelectionType(), -1);
    EXPECT_EQ(xObj.GetGridEntry(), -1);
    // It was never added to a manager, so it has no handle yet.
    EXPECT_EQ(xObj.GetHandle().AsInt(), -1);
    xObj.SetSelected(true);
    EXPECT_TRUE(xObj.IsSelected());
}

TEST(Obj, TheDisplayCategoryFollowsTypeAndOwner)
{
    struct Case
    {
        const char* m_pkType;
        int32_t m_iOwner;
        uint8_t m_iCategory;
    };
    // An owner changes the category of a vehicle from 4 and of an animal from 7 to 2, while a
    // building stays at 1 with or without one. The last type is four zero bytes.
    const Case kaxCases[] = {
        {"VHCL", -1, 4}, {"ANML", -1, 7}, {"VHCL", 3, 2}, {"ANML", 3, 2}, {"CHTR", -1, 4},
        {"BLDG", -1, 1}, {"BLDG", 3, 1},  {"TREE", 2, 1}, {"SHIP", 3, 7}, {"\0\0\0\0", -1, 1},
    };
    ObjBench xBench;
    for (const Case& krCase : kaxCases) {
        // The explicit length of 4 is needed for the all-zero type, which would otherwise end at
        // its first byte.
        SCOPED_TRACE(std::string(krCase.m_pkType, 4) + " " + std::to_string(krCase.m_iOwner));
        EXPECT_EQ(xBench.Add(TypeCode(krCase.m_pkType), krCase.m_iOwner)->GetCategory(), krCase.m_iCategory);
    }
}

TEST(Obj, EnemiesAreOtherPlayersUnitsOutsideTheEditor)
{
    struct Case
    {
        const char* m_pkName;
        const char* m_pkType;
        int32_t m_iOwner;
        int32_t m_iKind;
        bool m_bEnemy;
    };
    // The test's diplomacy: player 5 is allied, all others hostile.
    const Case kaxCases[] = {
        {"a tree", "TREE", 3, cln::IModeView::kiKindGame, false},
        {"own building", "BLDG", 0, cln::IModeView::kiKindGame, false},
        {"hostile building", "BLDG", 3, cln::IModeView::kiKindGame, true},
        {"allied unit", "CHTR", 5, cln::IModeView::kiKindGame, false},
        {"hostile unit in the editor", "CHTR", 3, cln::IModeView::kiKindLevelEditor, false},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // Every case gets its own bench, and the mode kind is set before the object is added, so
        // nothing done under another kind carries over.
        ObjBench xBench;
        xBench.m_xServices.m_xMode.m_iKind = krCase.m_iKind;
        EXPECT_EQ(xBench.Add(TypeCode(krCase.m_pkType), krCase.m_iOwner)->IsEnemy(), krCase.m_bEnemy);
    }
}

TEST(Obj, TheUnitListFollowsTheOwnerAndADeadCharacterLeavesButNeverEnters)
{
    ObjBench xBench;
    // Owner 0 is the local player, so being given this owner is what puts the character into the
    // unit list.
    TestObj* pxUnit = xBench.Add(TypeCode("CHTR"), 0);
    const std::string sUnit = HandleText(pxUnit->GetHandle());
    EXPECT_TRUE(pxUnit->HasState(CObj::kdwStateInUnitList));
    EXPECT_TRUE(xBench.m_xServices.Noted("unit+ " + sUnit));

    // This one starts with a foreign owner and dies before it changes hands, so taking it over
    // must not list it.
    TestObj* pxDead = xBench.Add(TypeCode("CHTR"), 1);
    pxDead->UseAttribs().SetValue("hitpoints", int32_t{0});
    pxDead->SetOwner(0);
    EXPECT_FALSE(pxDead->HasState(CObj::kdwStateInUnitList));
    // A dead character that changes owner leaves the lists.
    pxUnit->UseAttribs().SetValue("hitpoints", int32_t{0});
    pxUnit->SetOwner(2);
    EXPECT_FALSE(pxUnit->HasState(CObj::kdwStateInUnitList));
    EXPECT_TRUE(xBench.m_xServices.Noted("unit- " + sUnit));
    // Going back to the local player does not undo the removal, because entry requires a living
    // character.
    pxUnit->SetOwner(0);
    EXPECT_FALSE(pxUnit->HasState(CObj::kdwStateInUnitList)) << "dead: not added again";
}

TEST(Obj, SetNameReportsTheNameAndSetOwnerReportsNothing)
{
    ObjBench xBench;
    xBench.m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    TestObj* pxObj = xBench.Add(TypeCode("BLDG"));
    // Runs in the level editor kind, and the owner change still leaves no pending change. The
    // count of 1 after SetName therefore belongs to the name alone.
    pxObj->SetOwner(2);
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), 0);
    pxObj->SetName("Keep");
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), 1);
    // A pending change is only queued. Nothing reaches the services until SendChanges is called.
    xBench.m_xMgr.SendChanges();
    ASSERT_EQ(xBench.m_xServices.m_vxSent.size(), 1u);
    const std::vector<uint8_t> viPayload = PayloadBytes(*xBench.m_xServices.m_vxSent[0]);
    // Payload byte 18 carries the flag that tells which field changed, here the name and nothing
    // else.
    EXPECT_EQ(viPayload[18], ZEM::UF_Name);
}

TEST(Obj, InitAttribsNeedsATypeCode)
{
    ObjBench xBench;
    TestObj xUntyped;
    xUntyped.SetName("Nameless");
    // Capturing starts after the name is set, so the single expected line comes from InitAttribs.
    tltest::CLogCapture xLog;
    xUntyped.InitAttribs();
    EXPECT_EQ(xUntyped.GetAttribs(), nullptr);
    const std::vector<tltest::CLogLine> vxLines = tltest::CLogCapture::Records();
    ASSERT_EQ(vxLines.size(), 1u);
    EXPECT_EQ(vxLines[0].m_sChannel, "Zem.Client.Obj");
    EXPECT_EQ(vxLines[0].m_iLevel, 3);
    EXPECT_EQ(vxLines[0].m_sText, "Nameless: InitAttribs() ObjType is not initialized!");
    // The same call on an object with a type code creates the attribute set, so the missing code
    // is what stopped the first one.
    TestObj xTyped(TypeCode("BLDG"));
    xTyped.InitAttribs();
    EXPECT_NE(xTyped.GetAttribs(), nullptr);
}

TEST(Obj, IcedAndPoisonedFlagsWithoutEffectObjectsRaiseTheirEvents)
{
    ObjBench xBench;
    ObjEvents xEvents;
    xBench.m_xServices.m_xMode.SetEvtInterface(&xEvents);
    TestObj* pxObj = xBench.Add(TypeCode("CHTR"), 1);
    // The flags are written raw, so CheckEffects alone is responsible for the event.
    pxObj->SetFlagsRaw(ZEM::CObjBase::kdwIced);
    pxObj->CheckEffects();
    EXPECT_EQ(xEvents.m_vsEvents, std::vector<std::string>{"iced"});
    // With an effect object in place the iced flag no longer raises its event. The second check
    // has both flags set, yet only "poisoned" is added to the list.
    pxObj->SetTrapEffect(xBench.Add(0)->GetHandle());
    pxObj->SetFlagsRaw(ZEM::CObjBase::kdwPoisoned | ZEM::CObjBase::kdwIced);
    pxObj->CheckEffects();
    EXPECT_EQ(xEvents.m_vsEvents, (std::vector<std::string>{"iced", "poisoned"}));
}

TEST(ObjList, ComparisonsExclusionAndValidation)
{
    ObjBench xBench;
    const CClntHndl xA = xBench.Add(TypeCode("BLDG"))->GetHandle();
    const CClntHndl xB = xBench.Add(TypeCode("CHTR"))->GetHandle();
    // Builds a list with duplicates and invalid handles kept as given, which the comparisons below
    // need.
    const auto xList = [](std::initializer_list<CClntHndl> p_xHandles) {
        CObjList xOut;
        for (CClntHndl xHandle : p_xHandles) {
            xOut.AddEntry(xHandle);
        }
        return xOut;
    };
    // Equality asks for the same number of entries and the same handles, but not for matching
    // repeats. A, A, B equals A, B, B, while A does not equal A, A because the counts differ.
    EXPECT_TRUE(xList({xA, xA, xB}).IsEqual(xList({xA, xB, xB})));
    EXPECT_TRUE(xList({}).IsEqual(xList({})));
    EXPECT_FALSE(xList({xA}).IsEqual(xList({xA, xA})));

    CObjList xDoubled = xList({xA, xB, xA});
    // Both copies of A go, and B remains.
    xDoubled.Exclude(xList({xA, xA}));
    EXPECT_TRUE(xDoubled.IsEqual(xList({xB})));
    CObjList xSingle = xList({xA, xB});
    // The second A in the excluded list finds nothing left to remove and must not take B with it.
    xSingle.Exclude(xList({xA, xA}));
    EXPECT_EQ(xSingle.NumEntries(), 1);

    // The invalid handle sits between the two real ones, so the search has to step over it to
    // reach B.
    CObjList xMixed = xList({xA, CClntHndl(), xB});
    EXPECT_TRUE(xMixed.HaveObjOfType(YStr("CHTR")));
    EXPECT_FALSE(xMixed.HaveObjOfType(YStr("")));
    xBench.m_xMgr.DeleteObj(xB);
    // DeleteObj alone is not enough here: deletions are carried out by ProcessDeletions. The list
    // still holds B's handle afterwards, but the handle no longer leads to an object.
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_FALSE(xMixed.HaveObjOfType(TypeCode("CHTR")));
    // Drops the invalid handle and the one whose object is gone, leaving A.
    xMixed.Validate();
    EXPECT_TRUE(xMixed.IsEqual(xList({xA})));
    // A is already in the list and is not doubled. B is taken in although its object was deleted,
    // so the count is 2 and a further Validate would be needed to drop it.
    xMixed.Include(xList({xA, xB}));
    EXPECT_EQ(xMixed.NumEntries(), 2);
    DynArray<CGuid> vxGuids;
    // The target list is not empty to begin with. One GUID here, a live A and a deleted B still
    // end in a count of 1, so the copy does not simply append one GUID per handle.
    vxGuids.AddEntry(MakeObjGuid(9));
    xMixed.CopyToGuidList(vxGuids);
    EXPECT_EQ(vxGuids.NumEntries(), 1);
}

TEST(ObjList, TheLargestRadiusOfTheLiveObjects)
{
    ObjBench xBench;
    CObjList xList;
    // An empty list answers 0, although the radius of a single object is at least 1.
    EXPECT_EQ(xList.GetMaxRadius(), 0.0f);
    // The three boxes have radii 1, 1.32 and 1.5, so the largest belongs to the last one added.
    for (const Vec3& krvSize : {Vec3(1, 1, 1), Vec3(4, 1, 2), Vec3(3, 3, 3)}) {
        TestObj* pxObj = xBench.Add(TypeCode("BLDG"));
        pxObj->SetBoxSizeRaw(krvSize);
        xList.AddEntry(pxObj->GetHandle());
    }
    // An invalid handle adds nothing to the maximum and must not break the walk.
    xList.AddEntry(CClntHndl());
    EXPECT_FLOAT_EQ(xList.GetMaxRadius(), 1.5f);
    // The list is left as it is and still holds the deleted object's handle. Skipping it makes the
    // 4 by 1 by 2 box the largest, at 1.32.
    xBench.m_xMgr.DeleteObj(xList[2]);
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_FLOAT_EQ(xList.GetMaxRadius(), 1.32f);
}

TEST(ObjBinding, TheRadiusOfABoxIsAtLeastOne)
{
    // 1.32 is 0.33 times the long side of 4, and the last case gives 0.33 times 10, or 3.3. The
    // small and the empty box would fall below 1 and are raised to it.
    EXPECT_FLOAT_EQ(cln::ObjBoxRadius(Vec3(4, 1, 2)), 1.32f);
    EXPECT_FLOAT_EQ(cln::ObjBoxRadius(Vec3(1, 1, 1)), 1.0f);
    EXPECT_FLOAT_EQ(cln::ObjBoxRadius(Vec3(0, 0, 0)), 1.0f);
    EXPECT_FLOAT_EQ(cln::ObjBoxRadius(Vec3(1, 10, 0)), 3.3f);
}

TEST(ObjBinding, CharacterClassCodesFromTheEntryName)
{
    struct Case
    {
        const char* m_pkName;
        int32_t m_iCode;
    };
    // The two digits at the end go into bits 8 to 15, so 03 becomes 0x0300. The top byte is 0 for
    // Nature, 1 for Resource and 2 for Technics, and a name with both Resource and Nature gets 0
    // there. Bit 16 is set for the name that has Nature right after "Hu_". A different prefix, no
    // known word, a single digit, a non-digit or missing underscores all give -1.
    const Case kaxCases[] = {
        {"Hu_Nature_Worker_03", 0x00010300},
        {"Hu_Technics_Smith_01", 0x02000100},
        {"Hu_Resource_Gatherer_02", 0x01000200},
        {"Hu_Resource_Nature_02", 0x00000200},
        {"Am_Nature_Worker_03", -1},
        {"Hu_Warrior_03", -1},
        {"Hu_Nature_Worker_3", -1},
        {"Hu_Nature_Worker_0x", -1},
        {"HuNature03", -1},
        {"", -1},
    };
    for (const Case& krCase : kaxCases) {
        EXPECT_EQ(cln::ObjClassCode(YStr(krCase.m_pkName)), krCase.m_iCode) << krCase.m_pkName;
    }
}

TEST(ObjBinding, TheGroupRootFollowsParentsAndGivesUpOnMissingOnesAndLoops)
{
    ObjBench xBench;
    TestObj* pxRoot = xBench.Add(TypeCode("BLDG"));
    pxRoot->SetGuid(MakeObjGuid(1));
    TestObj* pxChild = xBench.Add(TypeCode("BLDG"));
    pxChild->SetGuid(MakeObjGuid(2));
    // The GUID was set after the object was added, so the object is taken out and added again to
    // be known under it. RemoveObj does not destroy the object, as the same pointer goes straight
    // back in. The child is nobody's parent and does not need this.
    xBench.m_xMgr.RemoveObj(pxRoot->GetHandle());
    xBench.m_xMgr.AddObj(pxRoot);
    pxChild->SetGroupedParentRaw(MakeObjGuid(1));
    // An object without a parent is its own root.
    EXPECT_EQ(pxRoot->GetGroupedRootParentObj(), pxRoot);
    EXPECT_EQ(pxChild->GetGroupedRootParentObj(), pxRoot);

    TestObj* pxA = xBench.Add(TypeCode("BLDG"));
    pxA->SetName("A");
    TestObj* pxB = xBench.Add(TypeCode("BLDG"));
    pxA->SetGuid(MakeObjGuid(3));
    pxB->SetGuid(MakeObjGuid(4));
    xBench.m_xMgr.RemoveObj(pxA->GetHandle());
    xBench.m_xMgr.AddObj(pxA);
    xBench.m_xMgr.RemoveObj(pxB->GetHandle());
    xBench.m_xMgr.AddObj(pxB);
    // A and B name each other as parent, which makes a loop with no root. Both were added again
    // above, so each can be found by its GUID.
    pxA->SetGroupedParentRaw(MakeObjGuid(4));
    pxB->SetGroupedParentRaw(MakeObjGuid(3));
    TestObj* pxOrphan = xBench.Add(TypeCode("BLDG"));
    pxOrphan->SetName("Orphan");
    // No object carries the GUID made from 99, so the search for this parent finds nothing.
    pxOrphan->SetGroupedParentRaw(MakeObjGuid(99));
    tltest::CLogCapture xLog;
    // Each failed search answers with the object it started from, so a caller still gets a usable
    // object instead of null.
    EXPECT_EQ(pxA->GetGroupedRootParentObj(), pxA);
    EXPECT_EQ(pxOrphan->GetGroupedRootParentObj(), pxOrphan);
    const std::vector<std::string> vsTexts = tltest::CLogCapture::Texts("Zem.Client.Obj");
    ASSERT_EQ(vsTexts.size(), 2u);
    // One line is logged for each failed search, in the order of the calls, so the second is the
    // orphan's. The text is compared letter by letter, spelling included.
    EXPECT_EQ(vsTexts[1], "CObj::GetGroupedRootParentObj break search for parent: potential endless loop in group "
                          "containing obj 'Orphan' (100 cyles)");
}

TEST(ObjForward, APathHasEndedOnceItsEndTimeIsSetAndReached)
{
    struct Case
    {
        double m_fEnd;
        double m_fTime;
        bool m_bEnded;
    };
    // A negative end time means no end has been set, so even time 100 has not passed it. The end
    // itself counts as ended: 4.99 is before 5.0, but 5.0 is not.
    const Case kaxCases[] = {{-1.0, 100.0, false}, {5.0, 4.99, false}, {5.0, 5.0, true}, {5.0, 6.0, true}};
    for (const Case& krCase : kaxCases) {
        ZEM::CVisualisationPath xPath;
        xPath.SetEndTime(krCase.m_fEnd);
        EXPECT_EQ(cln::ObjVisPathEnded(xPath, krCase.m_fTime), krCase.m_bEnded)
            << krCase.m_fEnd << " " << krCase.m_fTime;
    }
    Vesk::CAnimCtrl xCtrl;
    // The first animation added to an empty controller returns 1, and the entry keeps the index 4
    // that was passed in.
    EXPECT_EQ(cln::ObjAddBaseAnim(xCtrl, 4, 2, 10, Vesk::kiAnimLoop, 9.0, 1.5f), 1);
    ASSERT_EQ(xCtrl.GetBaseAnims().NumEntries(), 1);
    EXPECT_EQ(xCtrl.GetBaseAnims()[0].m_iAnimIndex, 4);
}

TEST(Player, ListsStartEmptyAndColourSlotsAnswerOnlyPlayerIndices)
{
    CPlayer xPlayer;
    EXPECT_EQ(xPlayer.GetValue(), 0);
    EXPECT_EQ(xPlayer.GetCharacters().NumEntries() + xPlayer.GetAllObjects().NumEntries(), 0);
    CPlayerSlots xSlots;
    xSlots.SetEntry(2, 6);
    EXPECT_EQ(xSlots.GetEntry(2), 6);
    // An index outside the slots, below or above, is answered with -1 instead of being read.
    for (int32_t iIndex : {8, -1, 1000}) {
        EXPECT_EQ(xSlots.GetEntry(iIndex), -1) << iIndex;
    }
}

}  // namespace

namespace {

// One graphic set of entries, each over a description of its own.
class ObjBindDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return true; }
    Vec3 GetBoxOrigin() const override { return Vec3(-1, -1, 0); }
    Vec3 GetBoxSize() const override { return m_vSize; }
    // Twenty link points are more than the sixteen places of a link table, so a test can fill the
    // table and still have a valid point left over.
    int32_t NumLinkPoints() const override { return 20; }
    // Consecutive values give every link point an id of its own, which matters because attached
    // graphics are matched by id and not by index.
    uint32_t GetLinkPointId(int32_t p_iIndex) const override { return 0x4B4E4941u + static_cast<uint32_t>(p_iIndex); }
    void GetLinkPoint(int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot) const override
    {
        po_rvPos = Vec3(static_cast<float>(p_iIndex), 0, 1);
        po_rxRot = Quat(0, 0, 0, 1);
    }
    int32_t NumAnims() const override { return 0; }
    int32_t GetAnimFrames(int32_t) const override { return 0; }
    int32_t NumParts() const override { return 5; }
    int32_t NumAttackZones() const override { return static_cast<int32_t>(m_vxZones.size()); }
    cln::TObjAttackZone GetAttackZone(int32_t p_iIndex) const override
    {
        // There is no range check here, so callers have to stay below NumAttackZones.
        return m_vxZones[static_cast<size_t>(p_iIndex)];
    }
    bool HasComponentFlag(uint32_t) const override { return false; }

    Vec3 m_vSize{4, 1, 2};
    std::vector<cln::TObjAttackZone> m_vxZones;
};

// Hands out pointers into m_vxEntries. Assigning or growing that vector invalidates them, so the
// tests fill it before they bind an object.
class ObjBindSource : public cln::IObjDescSource
{
public:
    const ZEM::CGfxSetEntry* GetEntry(int32_t p_iSet, int32_t p_iEntry) const override
    {
        return p_iSet == 0 && p_iEntry >= 0 && static_cast<size_t>(p_iEntry) < m_vxEntries.size()
                   ? &m_vxEntries[static_cast<size_t>(p_iEntry)]
                   : nullptr;
    }
    // Aliases are compared in full and the first match wins. An unknown name gives null.
    const ZEM::CGfxSetEntry* FindEntry(const YStr& p_krName) const override
    {
        for (const ZEM::CGfxSetEntry& krEntry : m_vxEntries) {
            if (krEntry.m_sAlias == p_krName) {
                return &krEntry;
            }
        }
        return nullptr;
    }
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry& p_krEntry) const override { return p_krEntry.m_hHandle; }
    // Graphic id 7 is the one with a description. Tests give an entry another id, such as 8 or 9,
    // to get a graphic that is known but has no description.
    const cln::IObjDesc* GetDesc(int32_t p_iGfxID) const override { return p_iGfxID == 7 ? &m_xDesc : nullptr; }

    std::vector<ZEM::CGfxSetEntry> m_vxEntries;
    ObjBindDesc m_xDesc;
};

class ObjBindServices : public ObjServices
{
public:
    const cln::IObjDescSource* GetObjDescs() override { return &m_xSource; }
    ObjBindSource m_xSource;
};

ZEM::CGfxSetEntry ObjBindEntry(const char* p_pkAlias, int32_t p_iGfxID)
{
    ZEM::CGfxSetEntry xEntry;
    xEntry.m_sAlias = YStr(p_pkAlias);
    xEntry.m_hHandle = p_iGfxID;
    return xEntry;
}

}  // namespace

TEST(ObjBinding, AttackReachAndTheSelectionRadiusBlend)
{
    cln::TObjAttackZone xNear;
    xNear.m_vCentre = Vec3(1, 1, 1);
    xNear.m_fRadius = 1.0f;
    // This zone has a radius of 50 but is centred at height 3, and it must add no reach, neither
    // alone nor beside other zones.
    cln::TObjAttackZone xHigh;
    xHigh.m_vCentre = Vec3(0, 0, 3);
    xHigh.m_fRadius = 50.0f;
    // A type 1 zone counts as an attack zone, so the function answers true, yet by itself it
    // leaves the reach at 0.
    cln::TObjAttackZone xLong;
    xLong.m_iType = 1;
    xLong.m_vVector = Vec3(0.6f, 0, 0);
    ObjBindDesc xDesc;
    const ZEM::CGfxSetEntry xEntry = ObjBindEntry("Hu_Nature_03", 7);
    // Starts at a value no reach can have, so the later 0 is known to have been written.
    float fReach = -1.0f;
    tltest::CLogCapture xLog;
    // A missing entry and a missing description each fail with a log line of their own. A
    // description without zones fails too.
    EXPECT_FALSE(cln::ObjAttackReach(nullptr, &xDesc, fReach));
    EXPECT_FALSE(cln::ObjAttackReach(&xEntry, nullptr, fReach));
    EXPECT_TRUE(tltest::CLogCapture::Has("HasCombatRangeAttackZone failed. No anim gfx info available"));
    EXPECT_TRUE(tltest::CLogCapture::Has("HasCombatRangeAttackZone failed. Invalid GOD"));
    EXPECT_FALSE(cln::ObjAttackReach(&xEntry, &xDesc, fReach));
    xDesc.m_vxZones = {xHigh};
    EXPECT_FALSE(cln::ObjAttackReach(&xEntry, &xDesc, fReach));
    xDesc.m_vxZones = {xLong};
    EXPECT_TRUE(cln::ObjAttackReach(&xEntry, &xDesc, fReach));
    EXPECT_EQ(fReach, 0.0f);
    // The near zone sets the result: its centre lies 1 out and its radius is 1, which gives 2. The
    // other two change nothing.
    xDesc.m_vxZones = {xHigh, xNear, xLong};
    EXPECT_TRUE(cln::ObjAttackReach(&xEntry, &xDesc, fReach));
    EXPECT_FLOAT_EQ(fReach, 2.0f);
    // Clamped into [b / 2, b] first.
    EXPECT_FLOAT_EQ(cln::ObjSelectionRadius(2.0f, 4.0f), 2.8f);
    // 9 is cut down to 4, and blending 4 with 4 gives 4.
    EXPECT_FLOAT_EQ(cln::ObjSelectionRadius(9.0f, 4.0f), 4.0f);
    // 0.5 is raised to half of 4, so this is the same blend as the first case. The result 2.8 fits
    // 0.6 times 2 plus 0.4 times 4.
    EXPECT_FLOAT_EQ(cln::ObjSelectionRadius(0.5f, 4.0f), 2.8f);
}

TEST(ObjBinding, BindingAnEntryTakesItsDescriptionAndOutsideThePairLeavesTheObjectUnbound)
{
    ObjBindServices xServices;
    CObjMgr xMgr{xServices};
    // Both entries must exist before the object is bound. The first has a loaded description
    // behind id 7, the second has none.
    xServices.m_xSource.m_vxEntries = {ObjBindEntry("Hu_Nature_03", 7), ObjBindEntry("Hu_Technics_01", 9)};
    auto* pxObj = new TestObj(CFourCC("CHTR").GetValue());
    xMgr.AddObj(pxObj);
    // Sets the flag by hand so that its absence after binding shows that binding clears it.
    pxObj->SetFlagsRaw(0x20);
    pxObj->EnsurePartMask();
    pxObj->SetGraphicSetEntry(0, 0);
    EXPECT_EQ(pxObj->GetGfxID(), 7);
    EXPECT_EQ(pxObj->GetFlags() & 0x20u, 0u);
    EXPECT_FLOAT_EQ(pxObj->GetRadius(), 1.32f);
    // Hu_Nature_03 gives 0x00010300, the same code the name alone yields.
    EXPECT_EQ(pxObj->GetClassCode(), (0 << 24) | 0x10000 | (3 << 8));
    EXPECT_EQ(pxObj->GetPartMask().size(), 5u);
    // The description has five parts, so 4 is the last valid bit. The calls with 5 and -1 must be
    // ignored and not write outside the mask.
    pxObj->SetPartBit(4);
    pxObj->SetPartBit(5);
    pxObj->SetPartBit(-1);
    EXPECT_TRUE(pxObj->GetPartMask()[4]);

    // An entry without loaded description draws the stand-by graphic: none here.
    pxObj->SetGraphicSetEntry(0, 1);
    EXPECT_EQ(pxObj->GetGfxID(), 9);
    EXPECT_EQ(pxObj->GetObjDesc(), nullptr);
    EXPECT_EQ(pxObj->GetClassCode(), (2 << 24) | (1 << 8));

    // A negative set, an entry just past the two that exist, and a set that does not exist. The
    // object gives up its graphic, entry and class code each time but still reports the set index
    // it was asked for.
    for (const auto& krPair : {std::pair{-1, 0}, std::pair{0, 2}, std::pair{1, 0}}) {
        pxObj->SetOwner(-1);
        pxObj->SetGraphicSetEntry(krPair.first, krPair.second);
        EXPECT_EQ(pxObj->GetGfxID(), -1);
        EXPECT_EQ(pxObj->GetGraphicSetEntry(), nullptr);
        EXPECT_EQ(pxObj->GetGfxSetIndex(), krPair.first);
        EXPECT_EQ(pxObj->GetClassCode(), -1);
        EXPECT_FLOAT_EQ(pxObj->GetRadius(), 1.0f);
        // With the owner reset to -1 a character falls into category 4, as in the table of display
        // categories. The unbound radius is the minimum of 1.
        EXPECT_EQ(pxObj->GetCategory(), 4);
    }
}

TEST(ObjBinding, AReachBlendsTheSelectionRadiusWithTheBaseRadius)
{
    ObjBindServices xServices;
    CObjMgr xMgr{xServices};
    xServices.m_xSource.m_vxEntries = {ObjBindEntry("Tower", 7)};
    cln::TObjAttackZone xZone;
    // The centre has no sideways offset and a low height, so unlike the high zone above this one
    // does give a reach.
    xZone.m_vCentre = Vec3(0, 0, 1);
    xZone.m_fRadius = 8.0f;
    xServices.m_xSource.m_xDesc.m_vxZones = {xZone};
    auto* pxObj = new TestObj(CFourCC("VGTN").GetValue());
    xMgr.AddObj(pxObj);
    pxObj->SetGraphicSetEntry(0, 0);
    const float fBase = pxObj->GetCollisionRadius();
    // With a base radius of 0 the comparison below could hold without showing anything.
    ASSERT_GT(fBase, 0.0f);
    // The reach is clamped to the base radius before the blend, so for a base of 3 or less any
    // value from 3 up gives the same result.
    EXPECT_FLOAT_EQ(pxObj->GetSelectionRadius(), cln::ObjSelectionRadius(3.0f, fBase));
    EXPECT_TRUE(pxObj->HasState(CObj::kdwStatePlainVegetation));
}

namespace {

// A parent already bound to a graphic with link points, ready to take graphics and children. The
// entries are filled in before the parent is bound, because binding looks them up.
struct ObjLinkBench
{
    ObjLinkBench()
    {
        m_xServices.m_xSource.m_vxEntries = {ObjBindEntry("Cart", 7), ObjBindEntry("Flag", 8)};
        m_pxParent = Add("parent");
        m_pxParent->SetGraphicSetEntry(0, 0);
    }
    TestObj* Add(const char* p_pkName)
    {
        auto* pxObj = new TestObj(CFourCC("VHCL").GetValue());
        m_xMgr.AddObj(pxObj);
        pxObj->SetName(YStr(p_pkName));
        return pxObj;
    }

    ObjBindServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    TestObj* m_pxParent = nullptr;
};

}  // namespace

TEST(ObjLinks, AttachedGraphicsAreMatchedByLinkIdAndHoldSixteen)
{
    ObjLinkBench xBench;
    CObj& rxObj = *xBench.m_pxParent;
    tltest::CLogCapture xLog;
    // The entry is looked up by name, and an unknown name is reported with that name in the text.
    EXPECT_FALSE(rxObj.LinkGfx(0, YStr("Nowhere")));
    EXPECT_TRUE(tltest::CLogCapture::Has("LinkGfx() failed (graphicset entry 'Nowhere' not found)"));
    // Valid link points run from 0 to 19, so 20 is the first one outside.
    EXPECT_FALSE(rxObj.LinkGfx(20, YStr("Flag")));
    EXPECT_FALSE(rxObj.LinkGfx(-1, YStr("Flag")));
    EXPECT_TRUE(tltest::CLogCapture::Has("LinkGfx() failed (1)"));
    for (int32_t i = 0; i < 16; ++i) {
        ASSERT_TRUE(rxObj.LinkGfx(i, YStr("Flag"))) << i;
    }
    // Link point 16 exists, so this fails for another reason than 20 did: all sixteen places are
    // taken. The number in the log text tells the two apart.
    EXPECT_FALSE(rxObj.LinkGfx(16, YStr("Flag")));
    EXPECT_TRUE(tltest::CLogCapture::Has("LinkGfx() failed (2)"));
    // The same link id replaces its entry.
    EXPECT_TRUE(rxObj.LinkGfx(3, YStr("Cart")));
    ASSERT_EQ(rxObj.GetAttachedGfx()->size(), 16u);
    // Entry 3 keeps its place and link index, and its graphic changes from 8 to 7. The size stays
    // at 16, which is why this works on a full table.
    EXPECT_EQ((*rxObj.GetAttachedGfx())[3].m_iGfxID, 7);
    EXPECT_EQ((*rxObj.GetAttachedGfx())[3].m_iLinkIndex, 3);
    EXPECT_EQ(rxObj.GetLinkTable()->m_viPoseSlots.size(), 16u);

    // A received table of more than 16 entries leaves the table as it was.
    EXPECT_FALSE(rxObj.SetLinkDescs(std::vector<cln::TObjAttachedGfx>(17)));
    EXPECT_EQ(rxObj.GetAttachedGfx()->size(), 16u);
    // An entry left at its initial values is stored as an attached graphic but takes no pose slot.
    cln::TObjAttachedGfx xOrigin;
    EXPECT_TRUE(rxObj.SetLinkDescs({xOrigin}));
    EXPECT_EQ(rxObj.GetAttachedGfx()->size(), 1u);
    EXPECT_TRUE(rxObj.GetLinkTable()->m_viPoseSlots.empty());
    // An empty list removes the table altogether, so both getters return null instead of an empty
    // table. Callers have to check for that.
    EXPECT_TRUE(rxObj.SetLinkDescs({}));
    EXPECT_EQ(rxObj.GetAttachedGfx(), nullptr);
    EXPECT_EQ(rxObj.GetLinkTable(), nullptr);
}

TEST(ObjLinks, ChildrenGetPoseSlotsBelowSixteenAndNeverBecomeTheirOwnAncestors)
{
    ObjLinkBench xBench;
    CObj& rxParent = *xBench.m_pxParent;
    TestObj* pxNear = xBench.Add("near");
    TestObj* pxFar = xBench.Add("far");
    TestObj* pxGrandChild = xBench.Add("grandchild");
    tltest::CLogCapture xLog;
    ASSERT_TRUE(rxParent.LinkTo(2, *pxNear));
    ASSERT_TRUE(rxParent.LinkTo(20, *pxFar));
    EXPECT_EQ(rxParent.GetChildren().size(), 2u);
    // Both children are linked, but index 20 is beyond the sixteen places and gets no pose slot.
    // The map leads from link index 2 to position 0 in the slot list.
    EXPECT_EQ(rxParent.GetLinkTable()->m_viPoseSlots, std::vector<int32_t>{2});
    EXPECT_EQ(rxParent.GetLinkTable()->m_abyMap[2], 0);
    EXPECT_EQ(pxFar->GetLinkRecord()->m_iParent, rxParent.GetHandle().AsInt());
    // Empties the log so that the message found next must come from the rebuild and not from the
    // linking above.
    tltest::CLogCapture::Clear();
    rxParent.RebuildLinkTable();
    EXPECT_TRUE(tltest::CLogCapture::Has("Link Idx (20>=16) exceeded: 'parent' linked child: 'far' link FCC:"));

    // A link index of -1 is accepted. This makes the chain parent, near, grandchild that the loop
    // test needs.
    ASSERT_TRUE(pxNear->LinkTo(-1, *pxGrandChild));
    // Tries the object itself, its parent and its grandparent, so the check has to climb the whole
    // chain and not just one step.
    for (CObj* pxLoop : {static_cast<CObj*>(pxGrandChild), static_cast<CObj*>(pxNear), &rxParent}) {
        EXPECT_FALSE(pxGrandChild->LinkTo(0, *pxLoop));
    }
    EXPECT_TRUE(tltest::CLogCapture::Has("would become its own parent"));
    EXPECT_TRUE(pxGrandChild->GetChildren().empty());
    // The refused attempts leave no trace: the top object still has no link record.
    EXPECT_EQ(rxParent.GetLinkRecord(), nullptr);

    // Linking elsewhere leaves the old parent's children first.
    ASSERT_TRUE(rxParent.LinkTo(1, *pxGrandChild));
    EXPECT_TRUE(pxNear->GetChildren().empty());
    pxFar->Unlink();
    EXPECT_EQ(pxFar->GetLinkRecord(), nullptr);
    // Near, far and the grandchild were linked here, and far has left again, so two remain.
    EXPECT_EQ(rxParent.GetChildren().size(), 2u);
}

namespace {

// Hands out text handles counting up from 1 and tracks which are still open, so a text that is
// leaked or removed twice can be noticed.
class ObjDebugTextServices : public ObjServices
{
public:
    int32_t AddDebugText(const YStr& p_krText, const Vec3& p_krvPos) override
    {
        m_vsTexts.push_back(std::string(p_krText.c_str()) + " " + std::to_string(p_krvPos.x) + " " +
                            std::to_string(p_krvPos.y) + " " + std::to_string(p_krvPos.z));
        m_viLive.push_back(m_iNext);
        return m_iNext++;
    }
    void RemoveDebugText(int32_t p_iHandle) override
    {
        // Removing a handle that is not in the list does nothing.
        m_viLive.erase(std::remove(m_viLive.begin(), m_viLive.end(), p_iHandle), m_viLive.end());
    }
    void MoveDebugText(int32_t p_iHandle, const Vec3& p_krvPos) override
    {
        // Coordinates are rounded to whole numbers because a quarter turn built from the square
        // root of a half is not exact in floating point.
        m_vsMoves.push_back(std::to_string(p_iHandle) + " " + std::to_string(std::lround(p_krvPos.x)) + " " +
                            std::to_string(std::lround(p_krvPos.y)) + " " + std::to_string(std::lround(p_krvPos.z)));
    }

    std::vector<std::string> m_vsTexts;
    std::vector<std::string> m_vsMoves;
    std::vector<int32_t> m_viLive;
    int32_t m_iNext = 1;
};

}  // namespace

TEST(ObjDebugText, TheTextFollowsPositionAndRotationButNotAPlainMove)
{
    ObjDebugTextServices xServices;
    CObjMgr xMgr{xServices};
    auto* pxObj = new TestObj(CFourCC("INFO").GetValue());
    xMgr.AddObj(pxObj);
    // Without a text nothing moves.
    pxObj->SetPos(1.0f, 2.0f, 0.0f);
    EXPECT_TRUE(xServices.m_vsMoves.empty());
    pxObj->SetDebugText(YStr("t"), Vec3(2, 0, 4));
    pxObj->SetPos(10.0f, 20.0f, 0.0f);
    const float fHalf = std::sqrt(0.5f);
    pxObj->SetRot(0.0f, 0.0f, fHalf, fHalf);
    pxObj->MoveBy(Vec3(100.0f, 0.0f, 0.0f));
    pxObj->UpdateDebugTextPos();
    // The offset (2, 0, 4) on position (10, 20, 0) gives 12 20 4. The quarter turn makes the
    // offset (0, 2, 4), hence 10 22 4. MoveBy adds no entry of its own, and its 100 units show up
    // once UpdateDebugTextPos is called, as 110 22 4.
    EXPECT_EQ(xServices.m_vsMoves, (std::vector<std::string>{"1 12 20 4", "1 10 22 4", "1 110 22 4"}));
}

TEST(ObjDebugText, ASecondTextReplacesTheFirstAtItsTurnedOffsetAndGoesWithTheObject)
{
    ObjDebugTextServices xServices;
    CObjMgr xMgr{xServices};
    auto* pxObj = new TestObj(CFourCC("INFO").GetValue());
    xMgr.AddObj(pxObj);
    pxObj->SetPos(10.0f, 20.0f, 0.0f);
    // A quarter turn about the vertical axis takes x to y.
    const float fHalf = std::sqrt(0.5f);
    pxObj->SetRot(0.0f, 0.0f, fHalf, fHalf);
    pxObj->SetDebugText(YStr("one"), Vec3(0, 0, 4));
    pxObj->SetDebugText(YStr("two"), Vec3(1, 0, 4));
    ASSERT_EQ(xServices.m_vsTexts.size(), 2u);
    EXPECT_EQ(xServices.m_vsTexts[1].substr(0, 4), "two ");
    // The first text must be removed when the second is set, otherwise handle 1 would still be
    // open.
    EXPECT_EQ(xServices.m_viLive, std::vector<int32_t>{2});
    EXPECT_EQ(pxObj->GetDebugText(), 2);
    // The offset is stored as it was given, before turning, so it can be turned afresh whenever
    // the rotation changes.
    EXPECT_FLOAT_EQ(pxObj->GetDebugTextOffset().x, 1.0f);
    // Skips the four characters of "two " and reads the three coordinates. The offset (1, 0, 4)
    // turns to (0, 1, 4), so y is 20 + 1 = 21.
    std::istringstream xFields(xServices.m_vsTexts[1].substr(4));
    float fX = 0, fY = 0, fZ = 0;
    xFields >> fX >> fY >> fZ;
    EXPECT_NEAR(fX, 10.0f, 1e-4f);
    EXPECT_NEAR(fY, 21.0f, 1e-4f);
    EXPECT_NEAR(fZ, 4.0f, 1e-4f);
    pxObj->RemoveDebugText();
    // A second removal with no text left must be harmless.
    pxObj->RemoveDebugText();
    EXPECT_TRUE(xServices.m_viLive.empty());
    pxObj->SetDebugText(YStr("three"), Vec3(0, 0, 4));
    xMgr.DeleteObj(pxObj->GetHandle());
    // The text is closed along with its object, without a call to RemoveDebugText.
    xMgr.ProcessDeletions();
    EXPECT_TRUE(xServices.m_viLive.empty());
}
