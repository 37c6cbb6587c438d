// Spirits: which ghosts the local player sees, once each, rising with the
// game time, removed with their spirit, and none in the level editor.
#include "ClnOverlayTestSupport.h"
#include "clnObjects/clnSpiritMgrClient.h"

#include <gtest/gtest.h>

namespace {

// Player 2 is allied (relation 2), player 1 neutral, the others enemies.
class SpiritServices : public ovltest::OvlServices
{
public:
    // The local player 3 gets 0 from this table, the same as an enemy. The player's own spirits
    // therefore have to be recognised by their owner number and not by the relation.
    int32_t GetRelation(int32_t p_iPlayer) override { return p_iPlayer == 2 ? 2 : (p_iPlayer == 1 ? 1 : 0); }
};

struct SpiritBench
{
    SpiritBench()
    {
        m_xServices.LoadGfx({"fx_ghost_big"});
        m_xServices.m_xMode.m_iLocalPlayer = 3;
    }
    // The id sets the position, x = 10 * id, so a ghost can be matched to its spirit by where it
    // stands.
    void Add(int32_t p_iId, int32_t p_iOwner, double p_fTime = 0.0)
    {
        CSpiritInfo xSpirit;
        xSpirit.m_iId = p_iId;
        xSpirit.m_sDescription = YStr(("spirit " + std::to_string(p_iId)).c_str());
        xSpirit.m_vPos = Vec3(10.0f * static_cast<float>(p_iId), 5.0f, 20.0f);
        xSpirit.m_iOwner = p_iOwner;
        xSpirit.m_fTime = p_fTime;
        m_xSpirits.AddSpirit(xSpirit);
    }
    // Takes the place in the list, not the spirit's id. Gives null while the spirit has no ghost.
    CObj* Ghost(int32_t p_iIndex) const { return m_xSpirits.GetSpirit(p_iIndex).m_xGhost.GetObj(); }

    SpiritServices m_xServices;
    // Built from m_xServices, so it must stay declared after it. Members are destroyed in reverse,
    // so the spirits go before the object manager that holds their ghosts.
    CObjMgr m_xMgr{m_xServices};
    CSpiritMgrClient m_xSpirits;
};

}  // namespace

TEST(SpiritMgr, OwnAndAlliedSpiritsGetOneGhostEach)
{
    SpiritBench xBench;
    xBench.Add(0, 3);  // own
    xBench.Add(1, 2);  // allied
    xBench.Add(2, 1);  // relation 1
    xBench.Add(3, 0);  // relation 0
    xBench.m_xSpirits.ShowSpirits(true);
    // Showing twice must not add a second set of ghosts; the count below stays at 2.
    xBench.m_xSpirits.ShowSpirits(true);
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 2);
    ASSERT_NE(xBench.Ghost(0), nullptr);
    ASSERT_NE(xBench.Ghost(1), nullptr);
    EXPECT_EQ(xBench.Ghost(2), nullptr);
    EXPECT_EQ(xBench.Ghost(3), nullptr);
    CObj* pxGhost = xBench.Ghost(1);
    EXPECT_EQ(pxGhost->GetType(), objtest::TypeCode("SPRT"));
    EXPECT_EQ(pxGhost->GetName(), "SpiritObj");
    EXPECT_EQ(pxGhost->GetOwner(), 2);
    EXPECT_TRUE(pxGhost->IsSelectable() && pxGhost->IsHitable());
    EXPECT_NE(pxGhost->GetGfxID(), -1);
    // Each ghost has an id of its own and is found by it.
    EXPECT_FALSE(pxGhost->GetGuid().IsNull());
    EXPECT_NE(pxGhost->GetGuid(), xBench.Ghost(0)->GetGuid());
    EXPECT_EQ(xBench.m_xMgr.GetObj(pxGhost->GetGuid()), pxGhost);
    EXPECT_FLOAT_EQ(pxGhost->GetPos().x, 10.0f);
    // Finds the spirit from its ghost object. A null object gives -1 here and an empty description
    // below.
    EXPECT_EQ(xBench.m_xSpirits.GetSpiritHandle(pxGhost), 1);
    EXPECT_EQ(xBench.m_xSpirits.GetSpiritDescription(pxGhost), "spirit 1");
    EXPECT_EQ(xBench.m_xSpirits.GetSpiritHandle(nullptr), -1);
    EXPECT_EQ(xBench.m_xSpirits.GetSpiritDescription(nullptr), "");

    xBench.m_xSpirits.ShowSpirits(false);
    // Hiding just marks the ghosts for deletion. They leave the object manager in this step, so
    // the count is taken after it.
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 0);
    EXPECT_EQ(xBench.m_xSpirits.GetSpirit(0).m_xGhost.AsInt(), CClntHndl::kiNone);
}

TEST(SpiritMgr, GhostsRiseAQuarterUnitPerSecond)
{
    SpiritBench xBench;
    xBench.m_xServices.m_fTime = 100.0;
    xBench.Add(1, 3, 100.0);
    xBench.m_xSpirits.ShowSpirits(true);
    xBench.m_xServices.m_fTime = 110.0;
    xBench.m_xSpirits.Update();
    ASSERT_NE(xBench.Ghost(0), nullptr);
    // The rise counts from the spirit's own time: 20 + 0.25 * (110 - 100) = 22.5. x stays where it
    // was.
    EXPECT_FLOAT_EQ(xBench.Ghost(0)->GetPos().z, 22.5f);
    EXPECT_FLOAT_EQ(xBench.Ghost(0)->GetPos().x, 10.0f);
}

TEST(SpiritMgr, RemovingASpiritDeletesItsGhostAndUnknownIdsDoNothing)
{
    SpiritBench xBench;
    xBench.Add(1, 3);
    xBench.Add(2, 3);
    xBench.m_xSpirits.ShowSpirits(true);
    // Copied before the removal, because the list entry that holds the handle goes away with the
    // spirit.
    const CClntHndl xGhost = xBench.m_xSpirits.GetSpirit(0).m_xGhost;
    xBench.m_xSpirits.RemoveSpirit(7);
    EXPECT_EQ(xBench.m_xSpirits.NumSpirits(), 2);
    xBench.m_xSpirits.RemoveSpirit(1);
    ASSERT_EQ(xBench.m_xSpirits.NumSpirits(), 1);
    // Removal goes by id, and the spirits behind move up: id 2 is now at index 0.
    EXPECT_EQ(xBench.m_xSpirits.GetSpirit(0).m_iId, 2);
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_EQ(xGhost.GetObj(), nullptr);
    EXPECT_NE(xBench.Ghost(0), nullptr);
}

TEST(SpiritMgr, TheLevelEditorShowsNoGhostsAndTheGameEndDropsAll)
{
    SpiritBench xBench;
    xBench.m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    xBench.Add(1, 3);
    xBench.m_xSpirits.ShowSpirits(true);
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 0);
    // The wish to show spirits is remembered even though the editor makes no ghosts. Clear resets
    // it along with the list.
    EXPECT_TRUE(xBench.m_xSpirits.AreSpiritsShown());
    xBench.m_xSpirits.Clear();
    EXPECT_EQ(xBench.m_xSpirits.NumSpirits(), 0);
    EXPECT_FALSE(xBench.m_xSpirits.AreSpiritsShown());
}
