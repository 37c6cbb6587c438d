// The client's region manager: new regions and their names, server updates
// and the editor's lock, the tree's paths, sorting and moves, and what one
// frame's Flush sends in which order.
#include "ClnOverlayTestSupport.h"
#include "clnObjects/clnRegionMgr.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Never reset between tests, so every guid handed out in one run of the test program stays
// distinct.
uint32_t g_iRegionTestGuid = 0;

// Stands in for the library's guid source and makes guids repeatable: the counter goes into the
// leading bytes and a fixed mark into byte 15, clear of the counter's four bytes. The counter
// steps first, so the first guid carries 1, not 0.
bool RegionTestGuid(CGuid& po_rxGuid)
{
    uint8_t viBytes[CGuid::kiBytes] = {};
    ++g_iRegionTestGuid;
    std::memcpy(viBytes, &g_iRegionTestGuid, sizeof(g_iRegionTestGuid));
    viBytes[15] = 0x5A;
    po_rxGuid.SetBytes(viBytes);
    return true;
}

// Keeps each event as a word in arrival order. The guid is dropped, so a test can check which
// events came, how many and in what order, but not for which region.
struct RegionEvents : IEvtInterface
{
    void Evt_OnConnectFailed() override {}
    void Evt_OnCreateRegion(const CGuid&) override { m_vsEvents.push_back("create"); }
    void Evt_OnChangeRegion(const CGuid&) override { m_vsEvents.push_back("change"); }
    void Evt_OnDeleteRegion(const CGuid&) override { m_vsEvents.push_back("delete"); }
    void Evt_OnUpdateRegionTree() override { m_vsEvents.push_back("tree"); }
    std::vector<std::string> m_vsEvents;
};

// Takes the place of the connection: a message is kept instead of sent, and every send reports
// success, so the manager never meets a failed send in these tests.
struct RegionHost : cln::IRegionMgrHost
{
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    IEvtInterface* GetEvtInterface() const override { return m_pxEvents; }

    // Reduces the kept messages to their command numbers, in sending order, and checks on the way
    // that each one carries the region channel's tag. EXPECT is used because ASSERT can't be used
    // in a function that returns a value.
    std::vector<int16_t> Commands() const
    {
        std::vector<int16_t> viCmds;
        for (const CEvtPointer& krxMsg : m_vxSent) {
            EXPECT_TRUE(krxMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SRegions)));
            viCmds.push_back(ZEM::GetCmdNumber(*krxMsg));
        }
        return viCmds;
    }

    std::vector<CEvtPointer> m_vxSent;
    IEvtInterface* m_pxEvents = nullptr;
};

// Owns one manager wired to the recording host. The host is declared before the manager because
// the manager is constructed from it, and members are built in declaration order and destroyed in
// reverse.
class RegionMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The members are already constructed by now, so the guid source and the event receiver
        // are set first and Clear comes last, with both in place.
        m_pfOldSource = ZEM::CRegionBase::SetGuidSource(RegionTestGuid);
        m_xHost.m_pxEvents = &m_xEvents;
        m_xMgr.Clear();
    }
    // The guid source is static to the class and outlives the fixture; left in place it would
    // carry over into whatever runs next in the same process.
    void TearDown() override { ZEM::CRegionBase::SetGuidSource(m_pfOldSource); }

    // A frame's flush with the sent list emptied first.
    std::vector<int16_t> FlushFrame()
    {
        // Also drops anything sent since the last frame, so the result holds this flush alone. The
        // messages stay in m_vxSent afterwards for tests that read a payload.
        m_xHost.m_vxSent.clear();
        m_xMgr.Flush();
        return m_xHost.Commands();
    }

    // Gives a region as an update would bring it. ClearChanged has to follow SetName, so that the
    // naming doesn't count as a pending change.
    ZEM::CRegionBase ServerRegion(const char* p_pkName)
    {
        ZEM::CRegionBase xRegion;
        xRegion.SetName(YStr(p_pkName));
        xRegion.ClearChanged();
        return xRegion;
    }

    ZEM::CRegionBase::GuidSource m_pfOldSource = nullptr;
    RegionEvents m_xEvents;
    RegionHost m_xHost;
    CRegionMgrClient m_xMgr{m_xHost};
};

// Each case makes m_iExisting unnamed regions, may rename the first one, then asks for one more.
// With no name asked for, the number starts at the region count: 12 regions give Region_012, and
// with 2 regions and Region_002 taken it moves on to Region_003. When the asked name is taken, it
// starts one higher: 5 regions give Region_006, or Region_007 if that is taken too. An unused name
// is kept as asked.
TEST_F(RegionMgrTest, NewRegionsTakeTheNextFreeNumberedNameAndAreSentOnce)
{
    struct Case
    {
        int32_t m_iExisting;
        const char* m_pkName;  // null: no name asked for
        const char* m_pkTakenExtra;
        const char* m_pkExpected;
    };
    const Case axCases[] = {
        {5, "Region_000", nullptr, "Region_006"}, {5, "Region_001", "Region_006", "Region_007"},
        {12, nullptr, nullptr, "Region_012"},     {2, nullptr, "Region_002", "Region_003"},
        {2, "Fresh", nullptr, "Fresh"},
    };
    for (const Case& krxCase : axCases) {
        m_xMgr.Clear();
        for (int32_t i = 0; i < krxCase.m_iExisting; ++i) {
            m_xMgr.CreateRegion();
        }
        if (krxCase.m_pkTakenExtra != nullptr) {
            // Renaming region 0 occupies the extra name without changing the region count, which
            // the numbering depends on.
            m_xMgr.GetRegion(0)->SetName(YStr(krxCase.m_pkTakenExtra));
        }
        const CGuid xGuid =
            krxCase.m_pkName != nullptr ? m_xMgr.CreateRegion(YStr(krxCase.m_pkName)) : m_xMgr.CreateRegion();
        const ZEM::CRegionBase* pkRegion = m_xMgr.GetRegion(xGuid);
        ASSERT_NE(pkRegion, nullptr);
        EXPECT_STREQ(pkRegion->GetName(), krxCase.m_pkExpected);
        // Only bits 0, 1 and 3 are looked at; the state of bit 2 or any higher bit doesn't matter
        // here.
        EXPECT_EQ(pkRegion->GetFlags() & 0xB, 0xBu);
        EXPECT_EQ(pkRegion->GetColor(), 0xFFFFFFFFu);
        EXPECT_EQ(pkRegion->NumSubs(), 0);
    }
    // Only the last case is left: its two existing regions plus "Fresh" make three messages.
    // Regions dropped by the earlier Clear calls are not sent, and the second flush shows that
    // sending uses up the mark.
    EXPECT_EQ(FlushFrame(), std::vector<int16_t>(3, 1));
    EXPECT_TRUE(FlushFrame().empty());
}

TEST_F(RegionMgrTest, ServerUpdatesCreateAndChangeButLeaveARegionInEditAlone)
{
    ZEM::CRegionBase xRegion = ServerRegion("music:forest");
    m_xMgr.UpdateRegion(xRegion);
    EXPECT_EQ(m_xEvents.m_vsEvents, std::vector<std::string>{"create"});
    ASSERT_EQ(m_xMgr.NumRegions(), 1);

    xRegion.SetDescription(YStr("second"));
    m_xMgr.UpdateRegion(xRegion);
    EXPECT_EQ(m_xEvents.m_vsEvents, (std::vector<std::string>{"create", "change"}));
    EXPECT_EQ(m_xMgr.GetRegion(0)->GetDescription(), "second");
    EXPECT_EQ(m_xMgr.GetMusicRegions().NumEntries(), 2);

    const int32_t iSub = m_xMgr.GetRegion(0)->AddSubRegion();
    // Edit mode on a single sub-region locks the whole region: the update that follows changes no
    // description and raises no event.
    m_xMgr.GetRegion(0)->op_Index(iSub)->SetEditMode(true);
    xRegion.SetDescription(YStr("third"));
    m_xMgr.UpdateRegion(xRegion);
    EXPECT_EQ(m_xEvents.m_vsEvents.size(), 2u);
    EXPECT_EQ(m_xMgr.GetRegion(0)->GetDescription(), "second");

    // An unknown guid gives -1. The edit lock holds back updates only: the region still has its
    // sub-region in edit mode here, and the server's deletion goes through.
    EXPECT_EQ(m_xMgr.DeleteServerRegion(CGuid()), -1);
    EXPECT_EQ(m_xMgr.DeleteServerRegion(xRegion.GetGUID()), 0);
    EXPECT_EQ(m_xMgr.NumRegions(), 0);
    EXPECT_EQ(m_xEvents.m_vsEvents.back(), "delete");
}

// Builds real messages and feeds them in by command number: 1 brings a region, 2 removes one by
// its guid.
TEST_F(RegionMgrTest, ServerCommandsArriveThroughTheirReaders)
{
    ZEM::CRegionBase xRegion = ServerRegion("A");
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSRegions1(xMsg, xRegion));
    EXPECT_TRUE(m_xMgr.HandleServerCmd(1, *xMsg));
    EXPECT_EQ(m_xMgr.FindRegion(YStr("A")), 0);
    ASSERT_TRUE(ZEM::BuildSRegions2(xMsg, xRegion.GetGUID()));
    EXPECT_TRUE(m_xMgr.HandleServerCmd(2, *xMsg));
    EXPECT_EQ(m_xMgr.NumRegions(), 0);
    // A payload cut short is refused whole.
    ASSERT_TRUE(ZEM::BuildSRegions2(xMsg, xRegion.GetGUID()));
    const CEvtClass xTag = ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SRegions);
    // Same tag and same bytes, less the last three, so the reader runs out of data before the end.
    CEvtPointer xCut(AllocMessageData(xTag, xMsg->GetPayload(), xMsg->GetPayloadSize() - 3, 0));
    EXPECT_FALSE(m_xMgr.HandleServerCmd(2, *xCut));
}

TEST_F(RegionMgrTest, AFrameSendsRegionsThenDeletionsThenSubtreesThenNodes)
{
    CRegionMgrClient::CNode xRoot = m_xMgr.GetHierarchyRoot();
    CRegionMgrClient::CNode xA = m_xMgr.CreateNewNode(xRoot, YStr("A"));
    CRegionMgrClient::CNode xB = m_xMgr.CreateNewNode(xRoot, YStr("B"));
    const CGuid xRegion = m_xMgr.CreateRegion(xA);
    // One region first, then a subtree for each of the two new nodes. No single-node message (4)
    // follows, although a region was added to A.
    EXPECT_EQ(FlushFrame(), (std::vector<int16_t>{1, 3, 3}));

    m_xMgr.DeleteRegion(xRegion);
    // The repeated deletion must not queue a second message: the frame below holds a single 2. The
    // region's guid also has to leave node A's list.
    m_xMgr.DeleteRegion(xRegion);
    m_xMgr.RenameNode(xB, YStr("B2"));
    EXPECT_EQ(FlushFrame(), (std::vector<int16_t>{2, 3, 4}));
    EXPECT_EQ(m_xMgr.NumRegions(), 0);
    EXPECT_EQ(xA.GetData()->NumRegions(), 0);

    // The parent's subtree holds the child's: one message, the parent's.
    CRegionMgrClient::CNode xChild = m_xMgr.CreateNewNode(xA, YStr("child"));
    // Sends off the marks left by creating the child, so the next frame shows only the three set
    // by hand.
    FlushFrame();
    m_xMgr.InvalidateNode(xA, true);
    m_xMgr.InvalidateNode(xChild, true);
    m_xMgr.InvalidateNode(xChild, false);
    ASSERT_EQ(FlushFrame(), std::vector<int16_t>{3});
    ZEM::CRegionTreeMsgNode xSent;
    ASSERT_TRUE(ZEM::ReadSRegions3(*m_xHost.m_vxSent[0], xSent));
    EXPECT_EQ(xSent.m_sName, "A");
    ASSERT_EQ(xSent.m_vxChildren.size(), 1u);

    // A subtree listed first is replaced by the wider one.
    m_xMgr.InvalidateNode(xChild, true);
    // The reverse order of the case above: the narrow mark is already listed when the wide one
    // arrives, and still only the root's subtree may go out.
    m_xMgr.InvalidateNode(xRoot, true);
    ASSERT_EQ(FlushFrame(), std::vector<int16_t>{3});
    ASSERT_TRUE(ZEM::ReadSRegions3(*m_xHost.m_vxSent[0], xSent));
    EXPECT_EQ(xSent.m_sName, "Root");
}

TEST_F(RegionMgrTest, PathsStartAtTheRootsNameAndNodesSortByName)
{
    CRegionMgrClient::CNode xRoot = m_xMgr.GetHierarchyRoot();
    CRegionMgrClient::CNode xA = m_xMgr.CreateNewNode(xRoot, YStr("A"));
    CRegionMgrClient::CNode xB = m_xMgr.CreateNewNode(xA, YStr("B"));
    EXPECT_EQ(xB.GetFullPath(), "/Root/A/B");
    EXPECT_EQ(m_xMgr.FindNodeByPath(YStr("/Root/A")).GetData(), xA.GetData());
    EXPECT_EQ(m_xMgr.FindNodeByPath(YStr("/Root/A/B")).GetData(), xB.GetData());
    EXPECT_EQ(m_xMgr.FindNodeByPath(YStr("/Root")).GetData(), xRoot.GetData());
    // A path needs its leading slash, the root's own name and no trailing slash, and each part
    // must match a child.
    for (const char* pkMiss : {"Root/A", "/Root/X", "/A", "", "/Root/A/"}) {
        EXPECT_FALSE(m_xMgr.FindNodeByPath(YStr(pkMiss)).IsValid()) << pkMiss;
    }
    EXPECT_EQ(m_xMgr.FindNodeByGuid(xB.GetData()->GetGuid()).GetData(), xB.GetData());
    // A has one child, so 1 is just past the end. Both bad indexes give an invalid node rather
    // than a failure.
    EXPECT_FALSE(xA.GetChild(1).IsValid());
    EXPECT_FALSE(xA.GetChild(-1).IsValid());
    EXPECT_EQ(xB.GetParent().GetData(), xA.GetData());

    for (const char* pkName : {"c", "a", "b"}) {
        m_xMgr.CreateNewNode(xB, YStr(pkName));
        m_xMgr.CreateRegion(xB);
        // Relies on a new region being appended: the last index is the one just created, which is
        // then renamed from its default.
        m_xMgr.GetRegion(m_xMgr.NumRegions() - 1)->SetName(YStr(pkName));
    }
    // Joins the names of B's child nodes and of its regions around a bar, such as "cab|cab", so
    // one comparison covers both orders.
    auto Names = [&]() {
        std::string sNames;
        for (int32_t i = 0; i < xB.NumChildren(); ++i) {
            sNames += xB.GetChild(i).GetData()->m_sName.c_str();
        }
        sNames += "|";
        for (int32_t i = 0; i < xB.GetData()->NumRegions(); ++i) {
            sNames += m_xMgr.GetRegion(xB.GetData()->GetRegionGuid(i))->GetName();
        }
        return sNames;
    };
    // The first argument picks ascending order, the second whether to descend. B lies two levels
    // below the root, so without descending its contents keep their creation order.
    xRoot.SortChildren(true, false);
    EXPECT_EQ(Names(), "cab|cab");
    xRoot.SortChildren(true, true);
    EXPECT_EQ(Names(), "abc|abc");
    xA.SortChildren(false, true);
    EXPECT_EQ(Names(), "cba|cba");
}

// The tree arrives before its regions, one named in a child node and one in the root, so the wait
// has to cover all depths. After the first region a flush raises no tree event; once the second is
// there it comes exactly once, and a further flush doesn't repeat it.
TEST_F(RegionMgrTest, TheTreeEventWaitsForEveryRegionTheTreeNames)
{
    ZEM::CRegionBase xOne = ServerRegion("one");
    ZEM::CRegionBase xTwo = ServerRegion("two");
    ZEM::CRegionTreeMsgNode xTree;
    xTree.m_sName = "Root";
    xTree.m_vxChildren.resize(1);
    xTree.m_vxChildren[0].m_sName = "group";
    xTree.m_vxChildren[0].m_vxRegions.AddEntry(xOne.GetGUID());
    xTree.m_vxRegions.AddEntry(xTwo.GetGUID());
    m_xMgr.SetTree(xTree);
    FlushFrame();
    m_xMgr.UpdateRegion(xOne);
    FlushFrame();
    EXPECT_EQ(m_xEvents.m_vsEvents, std::vector<std::string>{"create"});
    m_xMgr.UpdateRegion(xTwo);
    FlushFrame();
    FlushFrame();
    EXPECT_EQ(m_xEvents.m_vsEvents, (std::vector<std::string>{"create", "create", "tree"}));
    EXPECT_EQ(m_xMgr.FindNodeByPath(YStr("/Root/group")).GetData()->NumRegions(), 1);
}

TEST_F(RegionMgrTest, FreedNodesLeaveTheChangeListsAndMovesIntoThemselvesAreRefused)
{
    CRegionMgrClient::CNode xRoot = m_xMgr.GetHierarchyRoot();
    CRegionMgrClient::CNode xA = m_xMgr.CreateNewNode(xRoot, YStr("A"));
    CRegionMgrClient::CNode xB = m_xMgr.CreateNewNode(xA, YStr("B"));
    m_xMgr.CreateNewNode(xB, YStr("C"));
    // Leaves a mark on a node below A, so that Clear has to free a marked node deep in the tree
    // and not just a direct child of the root.
    m_xMgr.InvalidateNode(xB, false);
    // Freed with their marks: the sanitizer build sees any later touch.
    m_xMgr.Clear();
    EXPECT_TRUE(FlushFrame().empty());

    xA = m_xMgr.CreateNewNode(xRoot, YStr("A"));
    xB = m_xMgr.CreateNewNode(xA, YStr("B"));
    CRegionMgrClient::CNode xC = m_xMgr.CreateNewNode(xB, YStr("C"));
    const CGuid xGuidA = xA.GetData()->GetGuid();
    FlushFrame();
    // A is moved onto itself, its child and its grandchild. Accepting any of these would hang A
    // inside its own subtree and cut it off from the root, so C must still be found at its old
    // path.
    for (const CRegionMgrClient::CNode& krxTarget : {xA, xB, xC}) {
        m_xMgr.MoveNode(xA, krxTarget);
        EXPECT_EQ(m_xMgr.FindNodeByPath(YStr("/Root/A/B/C")).GetData(), xC.GetData());
    }
    m_xMgr.MoveNode(xRoot, xA);
    // Refused moves, including the root's, must not mark anything as changed, or an unchanged tree
    // would be sent again.
    EXPECT_TRUE(FlushFrame().empty());

    m_xMgr.InvalidateNode(xC, false);
    // C carries a mark of its own when its parent moves. The frame still sends a single subtree
    // message, with no separate one for C. The moved nodes are looked up by path again, since a
    // move makes the old references stale.
    m_xMgr.MoveNode(xB, xRoot);
    EXPECT_FALSE(m_xMgr.FindNodeByPath(YStr("/Root/A/B")).IsValid());
    CRegionMgrClient::CNode xMoved = m_xMgr.FindNodeByPath(YStr("/Root/B/C"));
    ASSERT_TRUE(xMoved.IsValid());
    EXPECT_EQ(m_xMgr.FindNodeByGuid(xGuidA).NumChildren(), 0);
    EXPECT_EQ(FlushFrame(), std::vector<int16_t>{3});

    // Deleting the root is refused. Only B goes, which leaves A as the one child.
    m_xMgr.DeleteNode(xRoot);
    m_xMgr.DeleteNode(m_xMgr.FindNodeByPath(YStr("/Root/B")));
    EXPECT_EQ(xRoot.NumChildren(), 1);
    EXPECT_EQ(FlushFrame(), std::vector<int16_t>{3});
}

// A node reference must notice that its node is gone instead of following a dead pointer. The loop
// tries two ways to lose a node, deletion and a move, and runs each operation on the stale
// reference, both as the subject and as a parent or target.
TEST_F(RegionMgrTest, ReferencesToFreedNodesResolveToNoneAndChangeNothing)
{
    CRegionMgrClient::CNode xRoot = m_xMgr.GetHierarchyRoot();
    CRegionMgrClient::CNode xA = m_xMgr.CreateNewNode(xRoot, YStr("A"));
    CRegionMgrClient::CNode xB = m_xMgr.CreateNewNode(xA, YStr("B"));
    CRegionMgrClient::CNode xOther = m_xMgr.CreateNewNode(xRoot, YStr("other"));
    const CRegionMgrClient::CNode xDeleted = m_xMgr.CreateNewNode(xRoot, YStr("gone"));
    m_xMgr.DeleteNode(xDeleted);
    // A node made after the free may take the freed address: still not it.
    const CRegionMgrClient::CNode xLater = m_xMgr.CreateNewNode(xRoot, YStr("later"));
    // Moving B frees the old node and puts a new one under "other", so xB goes stale although
    // /Root/other/B exists.
    m_xMgr.MoveNode(xB, xOther);
    FlushFrame();

    for (const CRegionMgrClient::CNode& krxStale : {xDeleted, xB}) {
        EXPECT_FALSE(krxStale.IsValid());
        EXPECT_EQ(krxStale.GetData(), nullptr);
        EXPECT_EQ(krxStale.GetFullPath(), YStr());
        EXPECT_EQ(krxStale.NumChildren(), 0);
        EXPECT_FALSE(krxStale.GetParent().IsValid());
        EXPECT_FALSE(krxStale.GetChild(0).IsValid());
        EXPECT_FALSE(krxStale.FindChild(YStr("B")).IsValid());
        EXPECT_FALSE(m_xMgr.CreateNewNode(krxStale, YStr("child")).IsValid());
        m_xMgr.RenameNode(krxStale, YStr("renamed"));
        m_xMgr.InvalidateNode(krxStale, true);
        m_xMgr.MoveNode(krxStale, xRoot);
        m_xMgr.MoveNode(xA, krxStale);
        m_xMgr.DeleteNode(krxStale);
        // A copy of a stale reference is stale as well, so sorting through it has to do nothing.
        CRegionMgrClient::CNode xCopy = krxStale;
        xCopy.SortChildren(true, true);
        EXPECT_EQ(m_xMgr.GetNodeName(krxStale), YStr());
    }
    // A stale node doesn't stop the region from being created; it just ends up in no node. The
    // lone 1 also proves that nothing in the loop above marked the tree.
    m_xMgr.CreateRegion(xDeleted);
    EXPECT_EQ(FlushFrame(), std::vector<int16_t>{1});
    EXPECT_TRUE(xLater.IsValid());
    EXPECT_TRUE(m_xMgr.FindNodeByPath(YStr("/Root/other/B")).IsValid());

    // The root stays the root through Clear and the server's tree; its
    // children do not.
    m_xMgr.Clear();
    EXPECT_TRUE(xRoot.IsValid());
    EXPECT_EQ(xRoot.GetFullPath(), YStr("/Root"));
    EXPECT_FALSE(xA.IsValid());
    xA = m_xMgr.CreateNewNode(xRoot, YStr("A"));
    m_xMgr.SetTree(ZEM::CRegionTreeMsgNode());
    EXPECT_FALSE(xA.IsValid());

    // Declared outside the block so that it outlives its manager. After the block the reference
    // must find that the manager itself is gone, without reading from it.
    CRegionMgrClient::CNode xHeld;
    {
        RegionHost xHost;
        CRegionMgrClient xMgr(xHost);
        xHeld = xMgr.CreateNewNode(xMgr.GetHierarchyRoot(), YStr("held"));
        EXPECT_TRUE(xHeld.IsValid());
    }
    EXPECT_FALSE(xHeld.IsValid());
    EXPECT_EQ(xHeld.GetFullPath(), YStr());
    xHeld.SortChildren(false, true);
}

TEST_F(RegionMgrTest, RenderAllSwitchesEveryRegionAndDrawsOnlyRenderingOnes)
{
    // One object serves as both sinks, so it is passed twice to Render and counts boxes and shapes
    // separately.
    struct Sinks : ZEM::IRegionDebrisSink, ZEM::IRegionStencilSink
    {
        void AddBox(const Vesk::COBox&, bool, int32_t, int32_t) override { ++m_iBoxes; }
        void AddShape(int32_t, const Vec2&, const Vec2&, uint32_t) override { ++m_iShapes; }
        int32_t m_iBoxes = 0;
        int32_t m_iShapes = 0;
    } xSinks;
    for (int32_t i = 0; i < 2; ++i) {
        const CGuid xGuid = m_xMgr.CreateRegion();
        ZEM::CRegionBase* pxRegion = m_xMgr.GetRegion(xGuid);
        pxRegion->op_Index(pxRegion->AddSubRegion(ZEM::CSubRegion::RT_Box, Vec3(1, 1, 1), Vec3(2, 2, 2)))
            ->SetSelected();
    }
    // Clears the marks from creation, so the two messages checked below come from the rendering
    // switch alone.
    FlushFrame();
    m_xMgr.SetRenderAllRegions(false);
    EXPECT_FALSE(m_xMgr.GetRenderAllRegions());
    m_xMgr.Render(xSinks, xSinks);
    EXPECT_EQ(xSinks.m_iBoxes + xSinks.m_iShapes, 0);
    EXPECT_EQ(FlushFrame(), (std::vector<int16_t>{1, 1}));
    // With one of the two regions switched back on, exactly one box is drawn.
    m_xMgr.GetRegion(1)->SetRendering(true);
    m_xMgr.Render(xSinks, xSinks);
    EXPECT_EQ(xSinks.m_iBoxes, 1);

    std::vector<ZEM::CSubRegion> vxAreas;
    EXPECT_TRUE(m_xMgr.GetRegionAreas(YStr("Region_001"), vxAreas));
    EXPECT_EQ(vxAreas.size(), 1u);
    EXPECT_FALSE(m_xMgr.GetRegionAreas(YStr("none"), vxAreas));
}

// Each region's name is drawn once per sub-region, not once per region. Of gate's three rectangles
// the one at x = 300 is too far from the eye and is left out, and a region without sub-regions
// draws nothing.
TEST_F(RegionMgrTest, NamesAreDrawnInWhiteAtEachSubRegionInView)
{
    const auto fnAdd = [&](const char* p_pkName, std::vector<Vec3> p_vvAt) {
        ZEM::CRegionBase* pxRegion = m_xMgr.GetRegion(m_xMgr.CreateRegion(YStr(p_pkName)));
        for (const Vec3& krvAt : p_vvAt) {
            // The size is 2 by 2 with no height, so the centre lies 1 further in x and y: a corner
            // at 10,0,0 puts the text at 11,1,0.
            pxRegion->AddSubRegion(ZEM::CSubRegion::RT_Rect, krvAt, Vec3(2.0f, 2.0f, 0.0f));
        }
    };
    fnAdd("gate", {Vec3(10.0f, 0.0f, 0.0f), Vec3(300.0f, 0.0f, 0.0f), Vec3(0.0f, 20.0f, 0.0f)});
    fnAdd("empty", {});
    fnAdd("", {Vec3(5.0f, 5.0f, 0.0f)});
    std::vector<std::string> vsJournal;
    ovltest::RecDraw xDraw(vsJournal);
    xDraw.m_vEye = Vec3(-1.0f, -1.0f, 0.0f);
    m_xMgr.DrawNames(xDraw);
    // A sub-region's point is the centre of its box.
    EXPECT_EQ(vsJournal, (std::vector<std::string>{"text3d 'gate' 11,1,0 FFFFFFFF", "text3d 'gate' 1,21,0 FFFFFFFF",
                                                   "text3d '' 6,6,0 FFFFFFFF"}));
}

}  // namespace
