// The scenery manager: "SIObjCmd" 2-4 into the grid of 32-unit cells, the
// records that are dropped, and the drawing of the cells around the blocks
// in view through a recording object renderer.
#include "ClnObjRenderTestSupport.h"
#include "clnObjects/clnIdiObjMgrClient.h"
#include "testing/tlLogCapture.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

// An entry id holds the block in its upper 16 bits and the entry in the lower ones, so this is
// block 1, entry 2, or 65538.
constexpr int32_t kiRock = (1 << 16) | 2;
constexpr int32_t kiBare = (1 << 16) | 3;  // valid, no graphic of its own
constexpr float kfNaN = std::numeric_limits<float>::quiet_NaN();

// Entries by id: valid or not, with a graphic or not; every valid one has
// the box 2 x 2 x 2 from the origin; its description id is id + 0x100.
class SceneryGfx : public cln::IIdiObjGfx
{
public:
    // Being in the map makes an id valid; the mapped bool says whether it is usable. kiBare is
    // present with false, so it passes here and fails IsUsableEntry.
    bool IsValidEntry(int32_t p_iId) const override { return m_xEntries.count(p_iId) != 0; }
    bool IsUsableEntry(int32_t p_iId) const override
    {
        const auto xIt = m_xEntries.find(p_iId);
        return xIt != m_xEntries.end() && xIt->second;
    }
    // The offset keeps description ids apart from entry ids in the renderer's journal: entry 0
    // shows up as 0x100, which reveals when it stood in for another entry.
    int32_t GetDescID(int32_t p_iId) const override { return p_iId + 0x100; }
    bool GetEntryBox(int32_t p_iBlock, int32_t p_iEntry, Vesk::CAABox& po_rxBox) const override
    {
        // Block and entry arrive separately and are packed again for the lookup. On failure the
        // caller's box is left untouched.
        if (!IsValidEntry((p_iBlock << 16) | p_iEntry)) {
            return false;
        }
        // Only the x extent follows m_fBoxSize, so one NaN there is enough to make the whole box
        // not finite.
        po_rxBox = Vesk::CAABox(Vec3(0.0f, 0.0f, 0.0f), Vec3(m_fBoxSize, 2.0f, 2.0f));
        return true;
    }

    std::map<int32_t, bool> m_xEntries{{0, true}, {kiRock, true}, {kiBare, false}};
    float m_fBoxSize = 2.0f;
};

// Everything in view at distance 10; the records' boxes are journalled.
class SceneryView : public cln::IIdiObjView
{
public:
    bool IsLevelEditor() override { return m_bEditor; }
    bool IsVideoPlaying() override { return m_bVideo; }
    bool GetVisibleBlockRange(YRct& po_rxBlocks) override
    {
        po_rxBlocks = m_xBlocks;
        return m_bBlocks;
    }
    Vec3 GetCameraEye() override { return m_vEye; }
    int32_t GetLodLevel(float p_fDistance) override
    {
        m_vfLodAsked.push_back(p_fDistance);
        return m_iLod;
    }
    float GetBoxDistance(const Vesk::COBox& p_krBox) override
    {
        m_vxBoxes.push_back(p_krBox);
        return m_fBoxDistance;
    }
    float GetMaxViewDistance() override { return 150.0f; }

    bool m_bEditor = false;
    bool m_bVideo = false;
    bool m_bBlocks = true;
    // Far larger than the grids used here, so unless a test narrows it, a render walks the whole
    // grid once the range is clamped.
    YRct m_xBlocks{0, 0, 1023, 1023};
    Vec3 m_vEye{0.0f, 0.0f, 0.0f};
    int32_t m_iLod = 2;
    // The same answer for every box. Tests steer rejection with it against the maximum of 150
    // below.
    float m_fBoxDistance = 10.0f;
    std::vector<float> m_vfLodAsked;
    std::vector<Vesk::COBox> m_vxBoxes;
};

ZEM::CIdiObj Record(float p_fX, float p_fY, int32_t p_iGraphic = kiRock)
{
    return ZEM::CIdiObj(Vec3(p_fX, p_fY, 5.0f), Quat(), YStr(), p_iGraphic);
}

CEvtPointer GridMsg(int32_t p_iWidth, int32_t p_iHeight)
{
    CEvtPointer xMsg;
    // EXPECT is used in these builders because gtest's ASSERT macros return without a value and so
    // can't stand in a function that returns a message.
    EXPECT_TRUE(ZEM::BuildSIObjCmd2(xMsg, p_iWidth, p_iHeight));
    return xMsg;
}

CEvtPointer OneMsg(const ZEM::CIdiObj& p_krRecord)
{
    CEvtPointer xMsg;
    EXPECT_TRUE(ZEM::BuildSIObjCmd3(xMsg, p_krRecord));
    return xMsg;
}

CEvtPointer ManyMsg(const std::vector<ZEM::CIdiObj>& p_krvxRecords)
{
    DynArray<ZEM::CIdiObj> vxRecords;
    for (const ZEM::CIdiObj& krRecord : p_krvxRecords) {
        vxRecords.AddEntry(krRecord);
    }
    CEvtPointer xMsg;
    EXPECT_TRUE(ZEM::BuildSIObjCmd4(xMsg, vxRecords));
    return xMsg;
}

// The payload's first p_iBytes bytes as a message of the same tag.
CEvtPointer CutMsg(const CEvtPointer& p_krMsg, uint32_t p_iBytes)
{
    return CEvtPointer(AllocMessageData(p_krMsg->GetClass(), p_krMsg->GetPayload(), p_iBytes, 0));
}

class IdiObjTest : public ::testing::Test
{
protected:
    // The manager keeps working with this double through all tests. m_xGfx is declared before
    // m_xMgr and is therefore destroyed after it, so the pointer stays valid for the manager's
    // whole life; keep that order.
    void SetUp() override { m_xMgr.SetGfx(&m_xGfx); }
    // True means the message was taken, not that its records were kept: a message whose records
    // are all dropped passes here as well.
    void Send(const CEvtPointer& p_krMsg) { EXPECT_TRUE(m_xMgr.HandleMessage(*p_krMsg)); }
    void Render() { m_xMgr.Render(m_xView, &m_xRenderer); }

    SceneryGfx m_xGfx;
    SceneryView m_xView;
    objrender::RecRenderer m_xRenderer;
    cln::CIdiObjMgrClient m_xMgr;
};

// Cells are 32 units wide and the position is truncated: 31.9 falls into column 0, 32.0 into
// column 1, and (127.9, 95.9) into column 3, row 2, the last cell of a 4 x 3 grid.
TEST_F(IdiObjTest, RecordsFallIntoTheCellOfTheirTruncatedPosition)
{
    Send(GridMsg(4, 3));
    Send(OneMsg(Record(31.9f, 0.0f)));
    Send(ManyMsg({Record(32.0f, 0.0f), Record(127.9f, 95.9f), Record(0.0f, 64.0f)}));
    const ZEM::CIdiObjGrid& krGrid = m_xMgr.GetGrid();
    EXPECT_EQ(krGrid.GetCell(krGrid.CellIndex(0, 0)).NumEntries(), 1);
    EXPECT_EQ(krGrid.GetCell(krGrid.CellIndex(1, 0)).NumEntries(), 1);
    EXPECT_EQ(krGrid.GetCell(krGrid.CellIndex(3, 2)).NumEntries(), 1);
    EXPECT_EQ(krGrid.GetCell(krGrid.CellIndex(0, 2)).NumEntries(), 1);
    // Counted cell after cell; the pre-cache reads the same order.
    ASSERT_EQ(m_xMgr.GetNumRecords(), 4);
    EXPECT_EQ(m_xMgr.GetRecord(0)->m_vPos.x, 31.9f);
    EXPECT_EQ(m_xMgr.GetRecord(1)->m_vPos.x, 32.0f);
    // Indices follow the cells row by row, not the order of arrival. The record at (127.9, 95.9)
    // was sent third but comes last, because row 2 is walked from column 0.
    EXPECT_EQ(m_xMgr.GetRecord(3)->m_vPos.y, 95.9f);
    EXPECT_EQ(m_xMgr.GetRecord(4), nullptr);
    EXPECT_EQ(m_xMgr.GetRecord(-1), nullptr);
    EXPECT_EQ(m_xMgr.GetEntryIds(), std::vector<int32_t>(4, kiRock));
    // The world box: the entry's box turned and moved to the position.
    EXPECT_EQ(m_xMgr.GetRecord(0)->m_xBox.m_vOrigin.x, 31.9f);
    EXPECT_EQ(m_xMgr.GetRecord(0)->m_xBox.m_avEdge[2].z, 2.0f);
    // A new grid starts empty.
    Send(GridMsg(0, 0));
    // A grid of 0 x 0 is accepted like any other size; it drops the old records, and rendering it
    // considers nothing.
    EXPECT_EQ(m_xMgr.GetNumRecords(), 0);
    EXPECT_TRUE(m_xMgr.GetEntryIds().empty());
    Render();
    EXPECT_EQ(m_xMgr.GetStats().m_iConsidered, 0);
    EXPECT_TRUE(m_xRenderer.m_viMarkers.empty());
}

TEST_F(IdiObjTest, RecordsOutsideTheGridOrNotFiniteAreDroppedWithOneLinePerMessage)
{
    Send(GridMsg(2, 2));
    tltest::CLogCapture xLog;
    // The 2 x 2 grid covers 0 up to but not including 64. Dropped are -1, the two at 64, the NaN
    // position and the NaN rotation, which makes 5 of 7. The -1 needs a test of its own, since -1
    // / 32 truncates to column 0.
    Send(ManyMsg({Record(-1.0f, 5.0f), Record(64.0f, 5.0f), Record(5.0f, 64.0f), Record(5.0f, 5.0f),
                  Record(kfNaN, 5.0f), ZEM::CIdiObj(Vec3(5.0f, 5.0f, 0.0f), Quat(0.0f, kfNaN, 0.0f, 1.0f), YStr(), 1),
                  Record(63.9f, 63.9f)}));
    EXPECT_EQ(m_xMgr.GetNumRecords(), 2);
    EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkIdiObjChannel),
              (std::vector<std::string>{"SIObjCmd 4: 5 of 7 scenery records dropped",
                                        "SIObjCmd 4: 2 scenery records received"}));
    // 1e30 doesn't fit an int32_t, and converting such a float is undefined in C++, so the range
    // has to be tested before the conversion.
    Send(OneMsg(Record(1.0f, 1e30f)));
    EXPECT_EQ(m_xMgr.GetNumRecords(), 2);
    // One line more than before: a message that loses its only record logs the drop but no line
    // about 0 records received.
    EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkIdiObjChannel).size(), 3u);
    // Before any grid every record lies outside.
    m_xMgr.Clear();
    Send(OneMsg(Record(1.0f, 1.0f)));
    EXPECT_EQ(m_xMgr.GetNumRecords(), 0);
}

TEST_F(IdiObjTest, OtherTagsAndCommandsAreNotTakenAndCutPayloadsChangeNothing)
{
    // Command 2 is valid under the other tag, so the refusal here can only come from the tag.
    CEvtPointer xOther(AllocMessageShorts(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SFrstCmd), 2, 0, 0, 0, 0));
    EXPECT_FALSE(m_xMgr.HandleMessage(*xOther));
    // The values on both sides of the accepted range 2 to 4, and a negative one.
    for (int16_t iCommand : {0, 1, 5, -1}) {
        CEvtPointer xCommand(
            AllocMessageShorts(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SIObjCmd), iCommand, 0, 0, 0, 0));
        EXPECT_FALSE(m_xMgr.HandleMessage(*xCommand)) << iCommand;
    }
    Send(GridMsg(4, 4));
    Send(OneMsg(Record(1.0f, 1.0f)));
    tltest::CLogCapture xLog;
    const CEvtPointer axFull[] = {GridMsg(8, 8), OneMsg(Record(40.0f, 40.0f)),
                                  ManyMsg({Record(40.0f, 40.0f), Record(70.0f, 70.0f)})};
    for (const CEvtPointer& krFull : axFull) {
        // Every length short of the full payload is tried, the empty one included. The result of
        // HandleMessage is ignored on purpose; what counts is that grid and records stay as they
        // were.
        for (uint32_t iBytes = 0; iBytes < krFull->GetPayloadSize(); ++iBytes) {
            const CEvtPointer xCut = CutMsg(krFull, iBytes);
            (void)m_xMgr.HandleMessage(*xCut);
            ASSERT_EQ(m_xMgr.GetGrid().GetWidth(), 4) << iBytes;
            // This also demands all or nothing from the message with two records: a cut that
            // leaves the first one whole must not add it.
            ASSERT_EQ(m_xMgr.GetNumRecords(), 1) << iBytes;
        }
    }
    // Whole, each is taken.
    Send(axFull[1]);
    // One record from before, one from the single message and two from this one make 4. The grid
    // message is sent last because a new grid discards the records.
    Send(axFull[2]);
    EXPECT_EQ(m_xMgr.GetNumRecords(), 4);
    Send(axFull[0]);
    EXPECT_EQ(m_xMgr.GetGrid().GetWidth(), 8);
}

TEST_F(IdiObjTest, TheCellsAroundTheBlocksInViewAreWalkedClampedToTheGrid)
{
    Send(GridMsg(8, 8));
    std::vector<ZEM::CIdiObj> vxAll;
    for (int32_t iRow = 0; iRow < 8; ++iRow) {
        for (int32_t iCol = 0; iCol < 8; ++iCol) {
            // One record at the centre of each of the 64 cells, so the number of records
            // considered equals the number of cells walked.
            vxAll.push_back(Record(32.0f * static_cast<float>(iCol) + 16.0f, 32.0f * static_cast<float>(iRow) + 16.0f));
        }
    }
    Send(ManyMsg(vxAll));
    struct SCase
    {
        // Given as left, top, right, bottom and widened by one on each side before the cut. 0..0
        // becomes -1..1 and is cut to 0..1, so 2 x 2 cells; 12..14 becomes 11..15, which misses
        // the 8 columns entirely and gives 0.
        YRct m_xBlocks;
        int32_t m_iCells;
    };
    // 3..5 x 2..4 walks 2..6 x 1..5; ranges at and beyond the edges are cut.
    const SCase axCases[] = {
        {YRct(3, 2, 5, 4), 5 * 5},  {YRct(0, 0, 0, 0), 2 * 2}, {YRct(7, 7, 9, 9), 2 * 2},
        {YRct(-5, -5, 20, 20), 64}, {YRct(12, 0, 14, 3), 0},
    };
    for (const SCase& krCase : axCases) {
        // The recorder goes on appending from one render to the next, so the poses of the last
        // case must go before they are checked against this one's range.
        m_xRenderer.m_vxMarkerAt.clear();
        m_xView.m_xBlocks = krCase.m_xBlocks;
        Render();
        EXPECT_EQ(m_xMgr.GetStats().m_iConsidered, krCase.m_iCells);
        EXPECT_EQ(m_xMgr.GetStats().m_iDrawn, krCase.m_iCells);
        for (const Mat4& krAt : m_xRenderer.m_vxMarkerAt) {
            // Row 3 of the matrix holds the translation. With records at 32 * column + 16,
            // dividing by 32 gives the column back.
            const int32_t iCol = static_cast<int32_t>(krAt.At(3, 0)) / 32;
            const int32_t iRow = static_cast<int32_t>(krAt.At(3, 1)) / 32;
            EXPECT_TRUE(iCol >= krCase.m_xBlocks.left - 1 && iCol <= krCase.m_xBlocks.right + 1 &&
                        iRow >= krCase.m_xBlocks.top - 1 && iRow <= krCase.m_xBlocks.bottom + 1)
                << iCol << "," << iRow;
        }
    }
    // No block in view: nothing.
    m_xView.m_bBlocks = false;
    Render();
    EXPECT_EQ(m_xMgr.GetStats().m_iConsidered, 0);
}

TEST_F(IdiObjTest, ARecordIsDrawnAtItsPoseWithTheLevelOfItsDistance)
{
    Send(GridMsg(2, 2));
    // sin and cos of 45 degrees, half the angle, so the quaternion turns by 90 degrees about z.
    const float kfHalf = std::sqrt(0.5f);
    Send(OneMsg(ZEM::CIdiObj(Vec3(3.0f, 4.0f, 12.0f), Quat(0.0f, 0.0f, kfHalf, kfHalf), YStr(), kiRock)));
    m_xView.m_iLod = -1;
    Render();
    ASSERT_EQ(m_xRenderer.m_viMarkers, std::vector<int32_t>{kiRock + 0x100});
    EXPECT_EQ(m_xRenderer.m_viModes, std::vector<int32_t>{0});
    ASSERT_EQ(m_xView.m_vfLodAsked.size(), 1u);
    // The level is asked for the distance from the eye to the record's position, sqrt(9 + 16 +
    // 144) = 13, and not for the box distance of 10. The answer of -1 must still reach the
    // renderer as mode 0.
    EXPECT_FLOAT_EQ(m_xView.m_vfLodAsked[0], 13.0f);
    const Mat4& krAt = m_xRenderer.m_vxMarkerAt[0];
    // A quarter turn about z: x goes to y.
    EXPECT_NEAR(krAt.At(0, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(krAt.At(1, 0), -1.0f, 1e-6f);
    EXPECT_EQ(krAt.At(3, 0), 3.0f);
    EXPECT_EQ(krAt.At(3, 2), 12.0f);
    // The box the view test sees is the entry's box turned, at the position.
    ASSERT_EQ(m_xView.m_vxBoxes.size(), 1u);
    const Vesk::COBox& krBox = m_xView.m_vxBoxes[0];
    // The first edge ran along x with length 2, so after the quarter turn it lies along y.
    EXPECT_NEAR(std::fabs(krBox.m_avEdge[0].y), 2.0f, 1e-6f);
    EXPECT_NEAR(krBox.m_avEdge[0].x, 0.0f, 1e-6f);
    EXPECT_EQ(krBox.m_vOrigin.x, 3.0f);
    EXPECT_EQ(krBox.m_vOrigin.z, 12.0f);
    // Without a renderer the records are counted, not drawn.
    m_xMgr.Render(m_xView, nullptr);
    EXPECT_EQ(m_xMgr.GetStats().m_iConsidered, 1);
    EXPECT_EQ(m_xMgr.GetStats().m_iDrawn, 0);
}

TEST_F(IdiObjTest, InvalidUnseenAndBareEntriesAreCountedAsTheyFare)
{
    Send(GridMsg(2, 2));
    // 7 << 16 is missing from the map and so invalid; the other two ids are valid, but only kiRock
    // has a graphic of its own.
    Send(ManyMsg({Record(1.0f, 1.0f, 7 << 16), Record(2.0f, 1.0f, kiBare), Record(3.0f, 1.0f, kiRock)}));
    Render();
    // The invalid entry is rejected and kept; the bare one shows entry 0.
    EXPECT_EQ(m_xMgr.GetStats().m_iConsidered, 3);
    EXPECT_EQ(m_xMgr.GetStats().m_iRejected, 1);
    EXPECT_EQ(m_xMgr.GetStats().m_iDrawn, 2);
    EXPECT_EQ(m_xRenderer.m_viMarkers, (std::vector<int32_t>{0x100, kiRock + 0x100}));
    EXPECT_EQ(m_xMgr.GetNumRecords(), 3);
    // Without a usable entry 0 the bare record is skipped, not rejected.
    m_xGfx.m_xEntries[0] = false;
    Render();
    // The counts start afresh with each render: the invalid entry gives 1 again, not 2. The bare
    // record shows up in neither count.
    EXPECT_EQ(m_xMgr.GetStats().m_iRejected, 1);
    EXPECT_EQ(m_xMgr.GetStats().m_iDrawn, 1);
    // Out of view, or beyond the view distance: rejected.
    for (const float kfDistance : {-1.0f, 150.5f, kfNaN}) {
        // NaN compares false with everything, so a plain "greater than the maximum" would let it
        // through; the check must reject whatever isn't known to be in range.
        m_xView.m_fBoxDistance = kfDistance;
        Render();
        // Entry 0 is still unusable here, yet the bare record now counts as rejected. The view
        // test therefore comes before the search for a graphic to show.
        EXPECT_EQ(m_xMgr.GetStats().m_iRejected, 3) << kfDistance;
        EXPECT_EQ(m_xMgr.GetStats().m_iDrawn, 0);
    }
}

TEST_F(IdiObjTest, TheRenderFlagHidesOnlyInTheEditorAndAVideoHidesAll)
{
    Send(GridMsg(2, 2));
    Send(OneMsg(Record(1.0f, 1.0f)));
    struct SCase
    {
        bool m_bEditor;
        bool m_bFlag;
        bool m_bVideo;
        int32_t m_iDrawn;
    };
    // With the flag off, the editor draws nothing while the game still draws its record. A playing
    // video wins over both settings.
    const SCase axCases[] = {
        {true, false, false, 0}, {true, true, false, 1}, {false, false, false, 1},
        {false, true, true, 0},  {true, true, true, 0},
    };
    for (const SCase& krCase : axCases) {
        m_xView.m_bEditor = krCase.m_bEditor;
        m_xView.m_bVideo = krCase.m_bVideo;
        m_xMgr.SetRenderFlag(krCase.m_bFlag);
        Render();
        EXPECT_EQ(m_xMgr.GetStats().m_iDrawn, krCase.m_iDrawn) << krCase.m_bEditor << krCase.m_bFlag << krCase.m_bVideo;
    }
}

TEST_F(IdiObjTest, ABoxThatIsNotFiniteIsNeverDrawnNorTested)
{
    Send(GridMsg(2, 2));
    // Set before the record is sent, because the world box is already worked out when the record
    // arrives.
    m_xGfx.m_fBoxSize = kfNaN;
    Send(OneMsg(Record(1.0f, 1.0f)));
    Render();
    EXPECT_EQ(m_xMgr.GetStats().m_iRejected, 1);
    // The view was never asked for a distance, so the box is checked for finite values first.
    EXPECT_TRUE(m_xView.m_vxBoxes.empty());
    EXPECT_TRUE(m_xRenderer.m_viMarkers.empty());
    // Without the graphic-set manager nothing is drawn.
    cln::CIdiObjMgrClient xNoGfx;
    EXPECT_TRUE(xNoGfx.HandleMessage(*GridMsg(2, 2)));
    EXPECT_TRUE(xNoGfx.HandleMessage(*OneMsg(Record(1.0f, 1.0f))));
    xNoGfx.Render(m_xView, &m_xRenderer);
    // No record is even considered without the graphic-set manager, unlike a missing renderer,
    // where they are still counted.
    EXPECT_EQ(xNoGfx.GetStats().m_iConsidered, 0);
}

TEST(IdiObjBlocks, TheRangeIsTheSmallestAndLargestColumnAndRow)
{
    struct Block
    {
        int16_t m_iX;
        int16_t m_iY;
    };
    YRct xRange(9, 9, 9, 9);
    // With no blocks the result is false and the range keeps its old values; the 9s make any write
    // visible.
    EXPECT_FALSE(cln::BlockRangeOf(std::vector<Block>(), xRange));
    EXPECT_EQ(xRange.left, 9);
    // The extremes come from different blocks: the smallest column 3 from (3, 4), the largest
    // column 5 and smallest row 2 from (5, 2). Taking the first and last block would fail.
    ASSERT_TRUE(cln::BlockRangeOf(std::vector<Block>{{4, 3}, {3, 4}, {5, 2}, {4, 4}}, xRange));
    EXPECT_EQ(xRange.left, 3);
    EXPECT_EQ(xRange.right, 5);
    EXPECT_EQ(xRange.top, 2);
    EXPECT_EQ(xRange.bottom, 4);
}

}  // namespace
