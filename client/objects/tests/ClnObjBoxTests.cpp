// Boxes of a client object, the places of its link points, removing links,
// the animation states of attached graphics and the graphic instance.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjDesc.h"
#include "yem/yFourCC.h"
#include "zem/zemGfxMgrBase.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace objtest;

namespace {

// A box from (-1, -1, 0) of size (4, 2, 2) with the link points "HAND" at
// (1, 0, 2) and "HEAD" at (0, 0, 3) and two animations.
class BoxDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return true; }
    Vec3 GetBoxOrigin() const override { return Vec3(-1, -1, 0); }
    Vec3 GetBoxSize() const override { return Vec3(4, 2, 2); }
    int32_t NumLinkPoints() const override { return 2; }
    uint32_t GetLinkPointId(int32_t p_iIndex) const override
    {
        // Any index other than 0 answers as "HEAD", so the callers' index has to stay within
        // NumLinkPoints.
        return CFourCC(p_iIndex == 0 ? "HAND" : "HEAD").GetValue();
    }
    void GetLinkPoint(int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot) const override
    {
        po_rvPos = p_iIndex == 0 ? Vec3(1, 0, 2) : Vec3(0, 0, 3);
        po_rxRot = Quat(0, 0, 0, 1);
        // The out rotation is reset to the identity before it is set, so nothing of the caller's
        // old value survives. Only "HAND" is turned, by half a radian about z, which lets a test
        // tell a link's own rotation from the object's.
        po_rxRot.SetRotationZ(p_iIndex == 0 ? 0.5f : 0.0f);
    }
    int32_t NumAnims() const override { return 2; }
    // The frame count names the animation: 10 frames for index 0, 11 for index 1. A test can see
    // from the number which animation was looked up.
    int32_t GetAnimFrames(int32_t p_iIndex) const override { return 10 + p_iIndex; }
    int32_t NumParts() const override { return 1; }
    int32_t NumAttackZones() const override { return 0; }
    cln::TObjAttackZone GetAttackZone(int32_t) const override { return {}; }
    bool HasComponentFlag(uint32_t) const override { return false; }
};

// Resolves in two steps, from a set and entry pair to the entry and from the entry to graphic 3.
// The pointers it returns point at its own members, so the source has to outlive whoever keeps
// them.
class BoxSource : public cln::IObjDescSource
{
public:
    BoxSource() { m_xEntry.m_sAlias = YStr("Tent"); }
    const ZEM::CGfxSetEntry* FindEntry(const YStr& p_krName) const override
    {
        return p_krName == m_xEntry.m_sAlias ? &m_xEntry : nullptr;
    }
    const ZEM::CGfxSetEntry* GetEntry(int32_t p_iSet, int32_t p_iEntry) const override
    {
        // Only the pair (0, 0) has an entry. Tests unbind an object by giving it another pair,
        // such as (5, 5) or (-1, 0).
        return p_iSet == 0 && p_iEntry == 0 ? &m_xEntry : nullptr;
    }
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry&) const override { return 3; }
    // Any graphic other than 3 has no description, which the animation test uses with graphic 9.
    const cln::IObjDesc* GetDesc(int32_t p_iGfxID) const override { return p_iGfxID == 3 ? &m_xDesc : nullptr; }

    ZEM::CGfxSetEntry m_xEntry;
    BoxDesc m_xDesc;
};

class BoxServices : public ObjServices
{
public:
    const cln::IObjDescSource* GetObjDescs() override { return &m_xSource; }
    BoxSource m_xSource;
};

// Opens protected members to the tests, so that a state can be set up without the code that
// normally leads to it.
class BoxObj : public TestObj
{
public:
    using TestObj::TestObj;
    void SetGroupChildRaw(int32_t p_iSlot, const CGuid& p_krGuid)
    {
        m_axGroupedChildren[p_iSlot].m_xGuid = p_krGuid;
        m_axGroupedChildren[p_iSlot].m_byAux = 1;
        // Bit 2 is the children flag that the group box depends on. Or-ing it in leaves the other
        // group flags as they were. The slot is not range checked here.
        m_byGroupFlags |= 2;
    }
    // As a binding writes them.
    void SetLocalBoxRaw(const Vec3& p_krvOrigin, const Vec3& p_krvSize)
    {
        // Only the two members are written and nothing else is told, so a cached render box has to
        // notice the change from the values themselves.
        m_vLocalBoxOrigin = p_krvOrigin;
        m_vLocalBoxSize = p_krvSize;
    }
};

struct BoxBench
{
    // Hands a new object to the manager, then places it and binds it to the one entry with a
    // description. The bench does not delete the object itself. The returned pointer is for the
    // test to work with.
    BoxObj* Add(const char* p_pkType, const Vec3& p_krvPos, uint8_t p_iGuidSeed = 0)
    {
        auto* pxObj = new BoxObj(CFourCC(p_pkType).GetValue());
        // Seed 0 leaves the guid alone. Other seeds are set before AddObj, so the object already
        // has its guid when the manager takes it in.
        if (p_iGuidSeed != 0) {
            pxObj->SetGuid(MakeObjGuid(p_iGuidSeed));
        }
        m_xMgr.AddObj(pxObj);
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
        pxObj->SetGraphicSetEntry(0, 0);
        return pxObj;
    }

    // Declared before the manager, which is built from a reference to it. Members are destroyed in
    // reverse, so the services also outlive the manager.
    BoxServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

void ExpectVec(const Vec3& p_krvGot, const Vec3& p_krvWant)
{
    EXPECT_NEAR(p_krvGot.x, p_krvWant.x, 1e-5f);
    EXPECT_NEAR(p_krvGot.y, p_krvWant.y, 1e-5f);
    EXPECT_NEAR(p_krvGot.z, p_krvWant.z, 1e-5f);
}

}  // namespace

TEST(ObjBoxes, TheBoxIsTurnedByTheRotationAndMovedByThePosition)
{
    BoxBench xBench;
    BoxObj* pxObj = xBench.Add("VHCL", Vec3(10, 20, 0));
    // The sine and cosine of 45 degrees, half the turn's angle, which are the z and w of a quarter
    // turn's quaternion.
    const float fHalf = std::sqrt(0.5f);
    // A quarter turn about the vertical axis takes x to y.
    pxObj->SetRot(0.0f, 0.0f, fHalf, fHalf);
    for (const ZEM::COBox& krBox : {pxObj->GetOBox(), pxObj->GetGfxOBox()}) {
        // The turn takes (x, y) to (-y, x). The local origin (-1, -1, 0) becomes (1, -1, 0), and
        // adding the position (10, 20, 0) gives (11, 19, 0). The edge (0, 2, 0) becomes (-2, 0, 0)
        // in the same way.
        ExpectVec(krBox.m_vOrigin, Vec3(11, 19, 0));
        ExpectVec(krBox.m_avEdge[0], Vec3(0, 4, 0));
        ExpectVec(krBox.m_avEdge[1], Vec3(-2, 0, 0));
        ExpectVec(krBox.m_avEdge[2], Vec3(0, 0, 2));
    }
    ZEM::CAABox xGfx;
    ASSERT_TRUE(pxObj->GetGfxBox(xGfx));
    // The plain box stays in object space: the size is still (4, 2, 2) although the object is
    // turned.
    ExpectVec(xGfx.m_vSize, Vec3(4, 2, 2));

    // Unbound: no description box, a zero box at the position.
    pxObj->SetGraphicSetEntry(5, 5);
    EXPECT_FALSE(pxObj->GetGfxBox(xGfx));
    const ZEM::COBox xNone = pxObj->GetGfxOBox();
    ExpectVec(xNone.m_vOrigin, Vec3(10, 20, 0));
    ExpectVec(xNone.m_avEdge[0], Vec3(0, 0, 0));
}

TEST(ObjBoxes, TheRenderBoxFromCachedAxesMatchesTheTurnedBoxAndFollowsEachRotation)
{
    BoxBench xBench;
    BoxObj* pxObj = xBench.Add("VHCL", Vec3(1000, -2000, 35));
    const float fHalf = std::sqrt(0.5f);
    struct TCase
    {
        Quat m_xRot;
        const char* m_pkWhat;
    };
    const TCase axCases[] = {
        {Quat(0, 0, 0, 1), "none"},
        {Quat(0, 0, fHalf, fHalf), "quarter turn about z"},
        {Quat(0, 0, 1, 0), "half turn about z"},
        {Quat(0.2f, -0.4f, 0.1f, 0.8888194f), "tilted"},
        {Quat(-0.2f, 0.4f, -0.1f, -0.8888194f), "the same turn, negated"},
        {Quat(0.3f, 0.3f, 0.3f, 0.3f), "not of unit length"},
        {Quat(0, 0, fHalf, fHalf), "back to a rotation seen before"},
    };
    // One object through every rotation: each change must make new axes.
    for (const TCase& krCase : axCases) {
        pxObj->SetRot(krCase.m_xRot.x, krCase.m_xRot.y, krCase.m_xRot.z, krCase.m_xRot.w);
        // Round one compares right after the rotation has changed, round two after a move alone.
        // The move at the end of a round means that the far position (1000, -2000, 35) is met only
        // in the very first comparison.
        for (int32_t iRound = 0; iRound < 2; ++iRound) {
            const ZEM::COBox xWant = pxObj->GetOBox();
            const ZEM::COBox xGot = pxObj->GetRenderOBox();
            // Relative to the coordinates: the origin lies far out.
            EXPECT_NEAR(xGot.m_vOrigin.x, xWant.m_vOrigin.x, 1e-3f) << krCase.m_pkWhat;
            EXPECT_NEAR(xGot.m_vOrigin.y, xWant.m_vOrigin.y, 1e-3f) << krCase.m_pkWhat;
            EXPECT_NEAR(xGot.m_vOrigin.z, xWant.m_vOrigin.z, 1e-4f) << krCase.m_pkWhat;
            for (int32_t i = 0; i < 3; ++i) {
                EXPECT_NEAR(xGot.m_avEdge[i].x, xWant.m_avEdge[i].x, 1e-5f) << krCase.m_pkWhat << " edge " << i;
                EXPECT_NEAR(xGot.m_avEdge[i].y, xWant.m_avEdge[i].y, 1e-5f) << krCase.m_pkWhat << " edge " << i;
                EXPECT_NEAR(xGot.m_avEdge[i].z, xWant.m_avEdge[i].z, 1e-5f) << krCase.m_pkWhat << " edge " << i;
            }
            // The second round: a moved object keeps its axes.
            pxObj->SetPos(-500, 250, 8);
        }
    }
    // Turned by Rotate rather than set.
    pxObj->SetRot(0, 0, 0, 1);
    (void)pxObj->GetRenderOBox();
    // The render box was just asked for without any turn, so axes for the identity may be held by
    // now. If Rotate did not lead to new ones, edge 0 would stay at (4, 0, 0).
    Quat xQuarter(0, 0, 0, 1);
    xQuarter.SetRotationZ(1.5707964f);
    pxObj->Rotate(xQuarter);
    ExpectVec(pxObj->GetRenderOBox().m_avEdge[0], pxObj->GetOBox().m_avEdge[0]);
}

TEST(ObjBoxes, TheRenderBoxFollowsANewLocalBoxUnderTheSameRotationAndEqualsTheTurnedBoxExactly)
{
    BoxBench xBench;
    BoxObj* pxObj = xBench.Add("BLDG", Vec3(1000, -2000, 35));
    // Compares with EXPECT_EQ and no tolerance, so both boxes must come out with equal floats. The
    // object is captured by reference, and each call sees the state it has at that moment.
    const auto xExpectSame = [&](const char* p_pkWhat) {
        const ZEM::COBox xWant = pxObj->GetOBox();
        const ZEM::COBox xGot = pxObj->GetRenderOBox();
        EXPECT_EQ(xGot.m_vOrigin.x, xWant.m_vOrigin.x) << p_pkWhat;
        EXPECT_EQ(xGot.m_vOrigin.y, xWant.m_vOrigin.y) << p_pkWhat;
        EXPECT_EQ(xGot.m_vOrigin.z, xWant.m_vOrigin.z) << p_pkWhat;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(xGot.m_avEdge[i].x, xWant.m_avEdge[i].x) << p_pkWhat << " edge " << i;
            EXPECT_EQ(xGot.m_avEdge[i].y, xWant.m_avEdge[i].y) << p_pkWhat << " edge " << i;
            EXPECT_EQ(xGot.m_avEdge[i].z, xWant.m_avEdge[i].z) << p_pkWhat << " edge " << i;
        }
    };
    // Unbound, unturned: the first lookup meets the cache's starting entry.
    pxObj->SetGraphicSetEntry(5, 5);
    xExpectSame("unbound at first");
    pxObj->SetGraphicSetEntry(0, 0);
    pxObj->SetRot(0.2f, -0.4f, 0.1f, 0.8888194f);
    xExpectSame("bound");
    // Unbound: the local box becomes empty, the rotation stays.
    pxObj->SetGraphicSetEntry(5, 5);
    xExpectSame("unbound");
    pxObj->SetGraphicSetEntry(0, 0);
    // The same rotation as before with the full box again: a result kept from the empty box would
    // show here.
    xExpectSame("bound again");
    // The box's size and origin written directly, one at a time.
    pxObj->SetLocalBoxRaw(Vec3(-1, -1, 0), Vec3(8, 1, 3));
    xExpectSame("new size");
    // The size is repeated unchanged, so the origin is the only difference from the step before.
    pxObj->SetLocalBoxRaw(Vec3(2, -3, 0.5f), Vec3(8, 1, 3));
    xExpectSame("new origin");
    pxObj->SetPos(-500, 250, 8);
    xExpectSame("moved");
}

TEST(ObjBoxes, TheGroupBoxTakesInTheChildrenButNotCharactersNorWithTheSwitchTheInvisible)
{
    BoxBench xBench;
    BoxObj* pxRoot = xBench.Add("BLDG", Vec3(0, 0, 0));
    xBench.Add("BLDG", Vec3(0, 10, 0), 1);
    BoxObj* pxHidden = xBench.Add("BLDG", Vec3(0, -10, 0), 2);
    // The hidden child is the one at negative y, so leaving it out moves the group box's origin
    // and not just its length.
    pxHidden->SetVisibleRaw(0);
    xBench.Add("CHTR", Vec3(0, 30, 0), 3);
    // Without the children flag the group box is the own box.
    EXPECT_EQ(pxRoot->GetGroupOBox(false).m_avEdge[1].y, 2.0f);
    for (uint8_t i = 1; i <= 3; ++i) {
        // Slots 1 to 3 take the guids of the same seeds; slot 0 stays empty.
        pxRoot->SetGroupChildRaw(i, MakeObjGuid(i));
    }
    // A slot whose child the client lacks is passed over.
    pxRoot->SetGroupChildRaw(9, MakeObjGuid(40));

    const ZEM::COBox xAll = pxRoot->GetGroupOBox(false);
    // In y the root spans -1 to 1, the first child 9 to 11 and the hidden one -11 to -9. Together
    // that is -11 to 11, a length of 22. The character at 29 to 31 would have stretched it to 42.
    EXPECT_FLOAT_EQ(xAll.m_vOrigin.y, -11.0f);
    EXPECT_FLOAT_EQ(xAll.m_avEdge[1].y, 22.0f);
    // The first edge keeps the object's own value.
    ExpectVec(xAll.m_avEdge[0], Vec3(4, 0, 0));
    const ZEM::COBox xVisible = pxRoot->GetGroupOBox(true);
    // Without the hidden child the span is -1 to 11, so the length is 12.
    EXPECT_FLOAT_EQ(xVisible.m_vOrigin.y, -1.0f);
    EXPECT_FLOAT_EQ(xVisible.m_avEdge[1].y, 12.0f);
}

TEST(ObjBoxes, LinkPointsByNameInObjectSpaceAndByIdInTheWorld)
{
    BoxBench xBench;
    BoxObj* pxObj = xBench.Add("CHTR", Vec3(5, 5, 1));
    Vec3 vPos;
    // "HAND_R" finds "HAND" by its first four characters. "HA" is too short to match, and "FOOT"
    // has no link point.
    ASSERT_TRUE(pxObj->GetLinkPosObj(YStr("HAND_R"), vPos));
    ExpectVec(vPos, Vec3(1, 0, 2));
    EXPECT_FALSE(pxObj->GetLinkPosObj(YStr("FOOT"), vPos));
    EXPECT_FALSE(pxObj->GetLinkPosObj(YStr("HA"), vPos));

    const float fHalf = std::sqrt(0.5f);
    pxObj->SetRot(0.0f, 0.0f, fHalf, fHalf);
    Quat xRot;
    ASSERT_TRUE(pxObj->GetLinkPosRotWorld(CFourCC("HAND").GetValue(), vPos, xRot));
    // The link point (1, 0, 2) is turned to (0, 1, 2) and then moved by (5, 5, 1).
    ExpectVec(vPos, Vec3(5, 6, 3));
    Quat xLocal;
    xLocal.SetRotationZ(0.5f);
    const Quat xWant = pxObj->GetRot() * xLocal;
    // Both turns are about z, so z and w carry the whole result.
    EXPECT_NEAR(xRot.z, xWant.z, 1e-6f);
    EXPECT_NEAR(xRot.w, xWant.w, 1e-6f);
    EXPECT_FALSE(pxObj->GetLinkPosRotWorld(CFourCC("FOOT").GetValue(), vPos, xRot));
    pxObj->SetGraphicSetEntry(-1, 0);
    EXPECT_FALSE(pxObj->GetLinkPosRotWorld(CFourCC("HAND").GetValue(), vPos, xRot));
}

TEST(ObjBoxes, RemoveLinkAtTakesTheFirstChildAndGraphicThereAndRemoveAllTheRest)
{
    BoxBench xBench;
    BoxObj* pxParent = xBench.Add("VHCL", Vec3(0, 0, 0));
    BoxObj* pxFirst = xBench.Add("CHTR", Vec3(0, 0, 0));
    BoxObj* pxSecond = xBench.Add("CHTR", Vec3(0, 0, 0));
    BoxObj* pxOther = xBench.Add("CHTR", Vec3(0, 0, 0));
    ASSERT_TRUE(pxParent->LinkTo(1, *pxFirst));
    ASSERT_TRUE(pxParent->LinkTo(1, *pxSecond));
    ASSERT_TRUE(pxParent->LinkTo(0, *pxOther));
    // The first number is the link id, the second the graphic, the third the link point and the
    // last the animation, with -1 for none. Two graphics share point 1, as two of the children do.
    ASSERT_TRUE(pxParent->SetLinkDescs({{1, 3, 1, -1}, {2, 3, 1, -1}, {3, 3, 0, -1}}));

    pxParent->RemoveLinkAt(1);
    EXPECT_EQ(pxFirst->GetLinkRecord(), nullptr);
    EXPECT_NE(pxSecond->GetLinkRecord(), nullptr);
    ASSERT_EQ(pxParent->GetAttachedGfx()->size(), 2u);
    // Link id 2 has moved to the front: of the two graphics at point 1 only the first went, and
    // the one at point 0 stayed.
    EXPECT_EQ((*pxParent->GetAttachedGfx())[0].m_dwLinkId, 2u);

    pxParent->RemoveAllLinks();
    EXPECT_TRUE(pxParent->GetChildren().empty());
    EXPECT_EQ(pxOther->GetLinkRecord(), nullptr);
    EXPECT_TRUE(pxParent->GetAttachedGfx()->empty());
}

TEST(ObjBoxes, AttachedGraphicsWithAnAnimationGetAStateThatRebuildsKeep)
{
    BoxBench xBench;
    BoxObj* pxObj = xBench.Add("VHCL", Vec3(0, 0, 0));
    ASSERT_TRUE(pxObj->SetLinkDescs({{1, 3, 0, 1}, {2, 3, 1, -1}, {3, 9, 255, 0}}));
    const std::vector<cln::TObjLinkAnimState>& krvxAnims = pxObj->GetLinkTable()->m_vxAnims;
    // Three graphics but two states, because the second one has animation -1.
    ASSERT_EQ(krvxAnims.size(), 2u);
    // Animation 1 of the description has 10 + 1 frames.
    EXPECT_EQ(krvxAnims[0].m_iFrames, 11);
    EXPECT_EQ(krvxAnims[0].m_fStart, -1.0);
    // A graphic without description plays nothing it could count.
    EXPECT_EQ(krvxAnims[1].m_iFrames, 0);
    pxObj->RebuildLinkTable();
    // The table is fetched again after the rebuild instead of going through the earlier reference,
    // which need not stay valid.
    EXPECT_EQ(pxObj->GetLinkTable()->m_vxAnims.size(), 2u);
    ASSERT_TRUE(pxObj->SetLinkDescs({{2, 3, 1, -1}}));
    EXPECT_TRUE(pxObj->GetLinkTable()->m_vxAnims.empty());
}

TEST(ObjBoxes, AGraphicInstanceNeedsABoundGraphicAndRebindingReleasesIt)
{
    BoxBench xBench;
    BoxObj* pxObj = xBench.Add("VHCL", Vec3(0, 0, 0));
    ASSERT_TRUE(pxObj->CreateGfxInstance());
    EXPECT_EQ(pxObj->GetGfxInstance()->m_iGfxID, 3);
    const cln::CObjGfxInstance* pkFirst = pxObj->GetGfxInstance();
    // Asking again succeeds and keeps the instance already there, as the unchanged pointer shows.
    EXPECT_TRUE(pxObj->CreateGfxInstance());
    EXPECT_EQ(pxObj->GetGfxInstance(), pkFirst);
    // Binding the very same pair again is enough to release the instance.
    pxObj->SetGraphicSetEntry(0, 0);
    EXPECT_FALSE(pxObj->HasGfxInstance());
    // The source has no entry for (2, 0), so there is no graphic to make an instance of.
    pxObj->SetGraphicSetEntry(2, 0);
    EXPECT_FALSE(pxObj->CreateGfxInstance());
}
