// The sequence's region in the mode's client region manager: made with the
// sequence, taken over from a file and gone with the sequence, all without
// a message to the server.
#include "SeqTestSupport.h"
#include "clnObjects/clnRegionMgr.h"
#include "clnSeq/clnSeqRegionMgr.h"
#include "zem/zemRegionBase.h"

#include <gtest/gtest.h>

#include <vector>

using namespace seqtest;

namespace {

// Runs the sequence's region code against a real client region manager whose messages end in a
// list instead of at a server. RegionSeqHost hands the sequence a CSeqRegionMgr, which RegionBench
// binds to that manager before a test makes its sequence. The first test follows a region from
// creation to removal and then expects the list to be empty; the second leaves the region manager
// unbound.
struct RegionSends : cln::IRegionMgrHost
{
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    IEvtInterface* GetEvtInterface() const override { return nullptr; }
    std::vector<CEvtPointer> m_vxSent;
};

class RegionSeqHost : public SeqHost
{
public:
    cln::ISeqRegions* GetRegions() override { return &m_xRegions; }
    cln::CSeqRegionMgr m_xRegions;
};

struct RegionBench
{
    RegionBench()
    {
        m_xHost.m_xRegions.Bind(&m_xMgr);
        ZEM::CRegionBase xForest;
        xForest.SetName(YStr("Forest"));
        xForest.SetGUID(cln::SeqNewGuid());
        // Setting up a region leaves it marked as changed, and the mark is cleared so that the
        // forest gives the later Flush nothing to send.
        xForest.ClearChanged();
        m_xMgr.UpdateRegion(xForest);
    }

    // The order matters: the manager takes m_xSends in its initializer, and members go in reverse,
    // so the host bound to the manager goes before it.
    RegionSends m_xSends;
    CRegionMgrClient m_xMgr{m_xSends};
    RegionSeqHost m_xHost;
};

TEST(SeqRegionMgr, TheSequencesRegionLivesInTheModesManagerWithoutReachingTheServer)
{
    RegionBench xBench;
    auto pxSequence = std::make_unique<CSequence>(0.0);
    // A copy, still good for lookups after the sequence is gone.
    const CGuid xGuid = pxSequence->GetRegionGuid();
    const ZEM::CRegionBase* pkRegion = xBench.m_xMgr.GetRegion(xGuid);
    ASSERT_NE(pkRegion, nullptr);
    EXPECT_EQ(YStr(pkRegion->GetName()), YStr("SeqRegion"));
    EXPECT_EQ(pkRegion->GetFlags(), ZEM::CRegionBase::kiEnabled | ZEM::CRegionBase::kiRendering);
    EXPECT_TRUE(xBench.m_xHost.m_xRegions.HasRegion(xGuid));
    EXPECT_EQ(xBench.m_xHost.m_xRegions.GetRegionNames(), (std::vector<YStr>{YStr("Forest"), YStr("SeqRegion")}));

    // A region from a file comes in without its changed mark.
    ZEM::CRegionBase xRead;
    xRead.SetName(YStr("SeqRegion"));
    // The name is the same as that of the sequence's own region, so the new GUID is what tells the
    // two apart.
    xRead.SetGUID(cln::SeqNewGuid());
    ASSERT_TRUE(xRead.IsChanged());
    xBench.m_xHost.m_xRegions.AddRegion(xRead);
    ASSERT_NE(xBench.m_xHost.m_xRegions.FindRegion(xRead.GetGUID()), nullptr);
    EXPECT_FALSE(xBench.m_xHost.m_xRegions.FindRegion(xRead.GetGUID())->IsChanged());

    // The sequence's end takes its region at once.
    pxSequence.reset();
    EXPECT_EQ(xBench.m_xMgr.GetRegion(xGuid), nullptr);
    EXPECT_FALSE(xBench.m_xHost.m_xRegions.HasRegion(xGuid));
    // Flushing first gives any change still waiting in the manager its chance to be sent before
    // the list is checked.
    xBench.m_xMgr.Flush();
    EXPECT_TRUE(xBench.m_xSends.m_vxSent.empty());
}

TEST(SeqRegionMgr, WithoutAManagerNothingHappens)
{
    // Bind is not called here, so creating, adding and deleting must do nothing, and lookups must
    // come back empty.
    cln::CSeqRegionMgr xRegions;
    const CGuid xGuid = cln::SeqNewGuid();
    xRegions.CreateRegion(YStr("SeqRegion"), xGuid, 3);
    xRegions.AddRegion(ZEM::CRegionBase());
    xRegions.DeleteRegion(xGuid);
    EXPECT_FALSE(xRegions.HasRegion(xGuid));
    EXPECT_EQ(xRegions.FindRegion(xGuid), nullptr);
    EXPECT_TRUE(xRegions.GetRegionNames().empty());
}

}  // namespace
