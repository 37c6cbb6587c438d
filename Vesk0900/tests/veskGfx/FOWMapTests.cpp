/*
 * Checks the fog map's two-bit cells, its row layout, its archive records, its change events and
 * its fade grid. The record tests go through the fixture: WriteRecord and ReadRecord run an update
 * of the fixture's map over a memory channel, and an accepted read changes layer 0 and then shows
 * up in the subscribed sink. A refused read must leave cells, size and sink count as they were.
 * The sight and fade tests build maps of their own and compare the stored cells with a plain
 * per-cell rule worked out in the test.
 */
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskFOWUpdate.h"

#include "qor/qorMemChannel.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

using Bytes = std::vector<uint8_t>;

// Splits on white space, so the wide gaps between record fields are free. Where two literals are
// joined, one of them needs a space at the joint, or two bytes would merge into one token and lose
// the first.
Bytes FowHex(const std::string& p_krText)
{
    Bytes viOut;
    std::istringstream xIn(p_krText);
    std::string sByte;
    while (xIn >> sByte) {
        viOut.push_back(static_cast<uint8_t>(std::stoul(sByte, nullptr, 16)));
    }
    return viOut;
}

// Appends the value low byte first, the order the records use. The cast to unsigned keeps the
// shifts well defined for negative values: -1 becomes FF FF FF FF.
void FowPut32(Bytes& p_rviOut, int32_t p_iValue)
{
    for (int32_t i = 0; i < 4; ++i) {
        p_rviOut.push_back(static_cast<uint8_t>(static_cast<uint32_t>(p_iValue) >> (8 * i)));
    }
}

// Records every "FOWUpdCl" with what its fields held during the broadcast.
class CFowSink : public CEvtSink
{
public:
    // Copies the rectangles out while the broadcast runs, because the event no longer gives them
    // afterwards. The list is cleared first, so it describes the latest event, while m_iCount adds
    // up over the whole test.
    bool OnPush(const CEvtPointer& p_krEvent) override
    {
        m_pxMap = CFOWMap::EventMap(*p_krEvent.Get());
        m_vxRects.clear();
        const YRectList* pkRects = CFOWMap::EventRects(*p_krEvent.Get());
        // Next uses iPos as its cursor and fills xRect; an event without a rectangle list leaves
        // m_vxRects empty.
        int32_t iPos = 0;
        YRct xRect;
        while (pkRects != nullptr && pkRects->Next(iPos, xRect)) {
            m_vxRects.push_back(xRect);
        }
        m_xLast = p_krEvent;
        ++m_iCount;
        return true;
    }

    int32_t m_iCount = 0;
    CFOWMap* m_pxMap = nullptr;
    std::vector<YRct> m_vxRects;
    // Keeps the event itself past the broadcast, so a test can ask it again once the sender has
    // returned.
    CEvtPointer m_xLast;
};

// Holds one map with a sink subscribed for the length of a test. Members are destroyed in reverse
// order, the sink before the map, so TearDown has to unsubscribe while both are still alive. The
// map starts without a size; each test calls Init itself, or leaves it out to test that state.
class FOWMapTest : public ::testing::Test
{
protected:
    void SetUp() override { m_xMap.GetEventSource().Subscribe(&m_xSink); }
    void TearDown() override { m_xMap.GetEventSource().Unsubscribe(&m_xSink); }

    // Plays the bytes into the map through a fresh update and returns DoYArc's verdict. Any event
    // is sent before this returns, so callers can check the layer and the sink straight away.
    bool ReadRecord(const Bytes& p_krBytes)
    {
        CMemChannel xChannel;
        xChannel.SetData(static_cast<int32_t>(p_krBytes.size()), p_krBytes.empty() ? nullptr : p_krBytes.data());
        YArc xArc;
        xArc.OpenRead(&xChannel);
        CFOWUpdate* pxUpdate = m_xMap.CreateUpdate();
        const bool bRead = pxUpdate->DoYArc(xArc);
        pxUpdate->Release();
        return bRead;
    }

    // Writes the map's present state as a record and returns the bytes produced. They come back
    // even when the writer refuses, so a test of refusal must pass po_pbWritten and look at that
    // instead.
    Bytes WriteRecord(int32_t p_iFlags, const std::vector<YRct>& p_krRects, bool* po_pbWritten = nullptr)
    {
        CMemChannel xChannel;
        YArc xArc;
        xArc.OpenWrite(&xChannel);
        CFOWUpdate* pxUpdate = m_xMap.CreateUpdate();
        pxUpdate->SetFlags(p_iFlags);
        for (const YRct& rxRect : p_krRects) {
            pxUpdate->Rects().AddRect(rxRect.left, rxRect.top, rxRect.right, rxRect.bottom);
        }
        const bool bWritten = pxUpdate->DoYArc(xArc);
        pxUpdate->Release();
        if (po_pbWritten != nullptr) {
            *po_pbWritten = bWritten;
        }
        Bytes viOut(static_cast<size_t>(xChannel.GetSize()));
        // Writing has moved the channel's position, so it goes back to the start before the bytes
        // are read out.
        xChannel.Seek(0);
        if (!viOut.empty()) {
            xChannel.Read(viOut.data(), static_cast<int32_t>(viOut.size()));
        }
        return viOut;
    }

    // Gives the raw row bytes, spare ones included, for reading and poking. Needs a layer 0, so
    // call it only after a successful Init.
    Bytes& Layer0() { return m_xMap.GetLayer(0)->Data(); }

    CFOWMap m_xMap;
    CFowSink m_xSink;
    tltest::CLogCapture m_xLog;
};

// Four cells share a byte; the byte count is rounded up to a multiple of 4, then 4 more are added.
// Width 17 needs 5 bytes, rounded to 8, plus 4 makes 12; width 64 needs 16, plus 4 makes 20.
TEST(FOWMapLayout, RowStrideRoundsUpAndKeepsFourSpareBytes)
{
    const struct
    {
        int32_t m_iWidth;
        int32_t m_iStride;
    } axCases[] = {{1, 8}, {16, 8}, {17, 12}, {33, 16}, {64, 20}};
    for (const auto& rxCase : axCases) {
        EXPECT_EQ(CFOWMap::RowStride(rxCase.m_iWidth), rxCase.m_iStride) << rxCase.m_iWidth;
    }
    CFOWMap xMap;
    ASSERT_TRUE(xMap.Init(16, 10));
    // Stride 8 times 10 rows gives 80 layer bytes; the fade grid has one byte per cell and no
    // spare ones, 16 x 10 = 160.
    EXPECT_EQ(xMap.GetLayerSize(), 80);
    EXPECT_EQ(xMap.GetLayer(0)->Data().size(), 80u);
    EXPECT_EQ(xMap.GetFadeGrid().size(), 160u);
}

// The bound is 2^24 cells, itself allowed: 2^24 x 1 passes and one more is refused. 2^20 x 2^20 is
// 2^40, which wraps to 0 in 32 bits, so a product taken in that width would slip under the bound.
TEST(FOWMapLayout, InitRefusesSizesOutsideTheCellBound)
{
    CFOWMap xMap;
    tltest::CLogCapture xLog;
    for (const auto& rxSize : {std::pair{0, 4}, {4, -1}, {1 << 20, 1 << 20}, {(1 << 24) + 1, 1}}) {
        EXPECT_FALSE(xMap.Init(rxSize.first, rxSize.second));
        EXPECT_EQ(xMap.NumLayers(), 0);
        EXPECT_TRUE(xMap.GetFadeGrid().empty());
    }
    EXPECT_TRUE(xMap.Init(1 << 24, 1));
}

// The lowest two bits of a byte are its first cell: 1B is 00 01 10 11 in binary, read from the
// right as 3 2 1 0, and C0 puts 3 in the fourth cell. The header is flags, width and height, and
// the rows travel with their full stride, spare bytes too.
TEST_F(FOWMapTest, WholeRecordMatchesItsBytesBothWays)
{
    ASSERT_TRUE(m_xMap.Init(4, 2));
    // Whole grid of 4 x 2 (stride 8): row 0 holds 3 2 1 0, row 1 holds 0 0 0 3.
    const Bytes viRecord = FowHex("01 00 00 00  04 00 00 00  02 00 00 00"
                                  "  1B 00 00 00 00 00 00 00  C0 00 00 00 00 00 00 00");
    ASSERT_TRUE(ReadRecord(viRecord));
    const int32_t aiExpected[2][4] = {{3, 2, 1, 0}, {0, 0, 0, 3}};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(m_xMap.GetLayer(0)->GetCell(x, y), aiExpected[y][x]) << x << "," << y;
        }
    }
    ASSERT_EQ(m_xSink.m_iCount, 1);
    ASSERT_EQ(m_xSink.m_vxRects.size(), 1u);
    EXPECT_EQ(m_xSink.m_vxRects[0], YRct(0, 0, 4, 2));
    EXPECT_EQ(WriteRecord(CFOWUpdate::kiWholeGrid, {}), viRecord);
}

TEST_F(FOWMapTest, PartialRecordMovesTheSpanOfEachRow)
{
    ASSERT_TRUE(m_xMap.Init(16, 2));
    // Rectangle (1, 0, 6, 2): each row sends the bytes of cells 0-3 and 4-7.
    const Bytes viRecord = FowHex("00 00 00 00  01 00 00 00  01 00 00 00 00 00 00 00 06 00 00 00 02 00 00 00"
                                  "  AA BB  CC DD");
    ASSERT_TRUE(ReadRecord(viRecord));
    // Whole bytes are moved, so cell 0 and cells 6 and 7 change as well although they lie outside
    // the rectangle. The event still names the rectangle as it was sent.
    EXPECT_EQ(FowHex("AA BB 00 00 00 00 00 00 CC DD 00 00 00 00 00 00"), Layer0());
    ASSERT_EQ(m_xSink.m_vxRects.size(), 1u);
    EXPECT_EQ(m_xSink.m_vxRects[0], YRct(1, 0, 6, 2));
    EXPECT_EQ(WriteRecord(0, {YRct(1, 0, 6, 2)}), viRecord);

    // (0, 0, 4, 1) moves two bytes: cells 0-3 and the byte that holds cell 4.
    const Bytes viSmall = WriteRecord(0, {YRct(0, 0, 4, 1)});
    // Flags, count, one rectangle of four 32-bit values, then the cell bytes. The exclusive right
    // edge picks the last byte: 4 / 4 - 0 / 4 + 1 = 2.
    EXPECT_EQ(viSmall.size(), 4u + 4u + 16u + 2u);
    EXPECT_EQ(CFOWUpdate::RowSpan(8, 0, 0, 4), 2);
}

// The layer number sits in the top byte of the flags, here 5, on a map without such a layer. The
// writer is stricter and refuses a layer the map lacks.
TEST_F(FOWMapTest, ReaderAppliesAnyLayerNumberToLayerZero)
{
    ASSERT_TRUE(m_xMap.Init(4, 1));
    ASSERT_TRUE(ReadRecord(FowHex("00 00 00 05  01 00 00 00  00 00 00 00 00 00 00 00 04 00 00 00 01 00 00 00  FF 00")));
    EXPECT_EQ(Layer0()[0], 0xFF);
    EXPECT_EQ(m_xSink.m_iCount, 1);
}

// Flags 3 join the whole-grid and no-cells bits, so the record is just its 12-byte header. Five
// cells need 2 bytes, which gives stride 8, and three rows make the 24 zero bytes; the old FF must
// not survive the resize.
TEST_F(FOWMapTest, WholeRecordWithoutCellsResizesToZeros)
{
    ASSERT_TRUE(m_xMap.Init(4, 1));
    Layer0()[0] = 0xFF;
    ASSERT_TRUE(ReadRecord(FowHex("03 00 00 00  05 00 00 00  03 00 00 00")));
    EXPECT_EQ(m_xMap.GetWidth(), 5);
    EXPECT_EQ(m_xMap.GetHeight(), 3);
    EXPECT_EQ(Layer0(), Bytes(24, 0));
    ASSERT_EQ(m_xSink.m_vxRects.size(), 1u);
    EXPECT_EQ(m_xSink.m_vxRects[0], YRct(0, 0, 5, 3));
    EXPECT_EQ(WriteRecord(CFOWUpdate::kiWholeGrid | CFOWUpdate::kiNoCells, {}).size(), 12u);
}

// The record has a count of 0 and so nothing to apply, yet it is still refused: the test for a map
// with a size does not depend on there being rectangles.
TEST_F(FOWMapTest, PartialRecordAfterResetIsRefused)
{
    ASSERT_TRUE(m_xMap.Init(4, 1));
    m_xMap.Reset();
    EXPECT_FALSE(ReadRecord(FowHex("00 00 00 00  00 00 00 00")));
    EXPECT_TRUE(m_xLog.Has("incoming FOW Update before Initialisation! (0 0)"));
    EXPECT_EQ(m_xSink.m_iCount, 0);
}

TEST_F(FOWMapTest, SinkSeesMapAndRectanglesOnlyDuringTheBroadcast)
{
    ASSERT_TRUE(m_xMap.Init(4, 1));
    YRectList xRects;
    xRects.AddRect(1, 0, 3, 1);
    m_xMap.NotifyChanged(xRects);
    EXPECT_EQ(m_xSink.m_pxMap, &m_xMap);
    ASSERT_EQ(m_xSink.m_vxRects.size(), 1u);
    EXPECT_EQ(m_xSink.m_vxRects[0], YRct(1, 0, 3, 1));
    const CMsgBlock& rxEvent = *m_xSink.m_xLast.Get();
    EXPECT_TRUE(rxEvent.HasTag(CFOWMap::EventClass()));
    // xRects belongs to the caller, so an event that someone keeps must not lead back to it. Both
    // getters therefore give null once NotifyChanged has returned.
    EXPECT_EQ(CFOWMap::EventMap(rxEvent), nullptr);
    EXPECT_EQ(CFOWMap::EventRects(rxEvent), nullptr);
    // Eight bytes is the size of two 32-bit pointers, so the figure is checked only where pointers
    // have that size.
    if (sizeof(void*) == 4) {
        EXPECT_EQ(rxEvent.GetPayloadSize(), 8u);
    }
}

TEST_F(FOWMapTest, HostileRecordsChangeNothingAndSendNoEvent)
{
    ASSERT_TRUE(m_xMap.Init(16, 2));
    // The 16 bytes run 1, 8, 15 up to 106, all different and none 0, so a cleared or shifted layer
    // shows.
    for (size_t i = 0; i < Layer0().size(); ++i) {
        Layer0()[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    const Bytes viBefore = Layer0();
    // Builds a partial record from a count and rectangle values. Cases that test rectangle bounds
    // get 64 filler bytes, more than enough cells, so a refusal cannot be put down to missing
    // data.
    auto Partial = [](const std::vector<int32_t>& p_krValues, size_t p_iCellBytes) {
        Bytes viOut;
        FowPut32(viOut, 0);
        for (int32_t iValue : p_krValues) {
            FowPut32(viOut, iValue);
        }
        viOut.insert(viOut.end(), p_iCellBytes, 0x55);
        return viOut;
    };
    // Header only. With flags 1 the cells are promised but absent; with flags 3 the record is
    // complete, so the size alone must cause the refusal.
    auto Whole = [](int32_t p_iFlags, int32_t p_iWidth, int32_t p_iHeight) {
        Bytes viOut;
        FowPut32(viOut, p_iFlags);
        FowPut32(viOut, p_iWidth);
        FowPut32(viOut, p_iHeight);
        return viOut;
    };
    // The grid is 16 x 2, so right 17 and bottom 3 are each one too far. In "rows missing" the 5
    // bytes cover the 16 cells of the first row but not the second, which exposes a reader that
    // stores rows before it knows all are there.
    const struct
    {
        const char* m_pkName;
        Bytes m_viRecord;
    } axCases[] = {
        {"negative left", Partial({1, -4, 0, 2, 1}, 64)},
        {"right past the width", Partial({1, 0, 0, 17, 1}, 64)},
        {"bottom past the height", Partial({1, 0, 0, 4, 3}, 64)},
        {"right before left", Partial({1, 5, 0, 1, 1}, 64)},
        {"count past the payload", Partial({1000, 0, 0, 4, 1}, 2)},
        {"huge count", Partial({0x7FFFFFFF}, 0)},
        {"negative count", Partial({-1}, 0)},
        {"rows missing", Partial({1, 0, 0, 16, 2}, 5)},
        {"2^20 x 2^20 grid", Whole(1, 1 << 20, 1 << 20)},
        {"2^20 x 2^20 grid without cells", Whole(3, 1 << 20, 1 << 20)},
        {"negative grid", Whole(3, -1, 4)},
        {"empty grid", Whole(3, 0, 0)},
        {"whole grid short of cells", Whole(1, 16, 2)},
        {"nothing", {}},
    };
    for (const auto& rxCase : axCases) {
        EXPECT_FALSE(ReadRecord(rxCase.m_viRecord)) << rxCase.m_pkName;
        EXPECT_EQ(m_xMap.GetWidth(), 16) << rxCase.m_pkName;
        EXPECT_EQ(Layer0(), viBefore) << rxCase.m_pkName;
    }
    EXPECT_EQ(m_xSink.m_iCount, 0);

    // Every cut of valid records is refused the same way.
    std::vector<Bytes> vviValid = {WriteRecord(0, {YRct(1, 0, 6, 2), YRct(8, 1, 16, 2)}),
                                   WriteRecord(CFOWUpdate::kiWholeGrid, {})};
    for (const Bytes& rviValid : vviValid) {
        // Takes every proper prefix, from no bytes up to one byte short of the full record.
        for (size_t iCut = 0; iCut < rviValid.size(); ++iCut) {
            const Bytes viCut(rviValid.begin(), rviValid.begin() + static_cast<std::ptrdiff_t>(iCut));
            EXPECT_FALSE(ReadRecord(viCut)) << iCut;
            EXPECT_EQ(Layer0(), viBefore) << iCut;
            EXPECT_EQ(m_xMap.GetWidth(), 16);
        }
        // The record was written from these same cells, so reading it whole leaves the layer equal
        // to viBefore, which the next record's cuts rely on. The two full reads account for the
        // final count of 2.
        EXPECT_TRUE(ReadRecord(rviValid));
    }
    EXPECT_EQ(m_xSink.m_iCount, 2);
}

TEST_F(FOWMapTest, WriterRefusesMissingLayersAndRectanglesOutsideTheGrid)
{
    // Starts true, so the first false has to come from the writer.
    bool bWritten = true;
    WriteRecord(0, {YRct(0, 0, 1, 1)}, &bWritten);
    EXPECT_FALSE(bWritten);
    EXPECT_TRUE(m_xLog.Has("incoming FOW Update before Initialisation! (0 0)"));
    ASSERT_TRUE(m_xMap.Init(4, 1));
    // Layer number 2 in the top byte, which this map does not have.
    WriteRecord(0x02000000, {YRct(0, 0, 1, 1)}, &bWritten);
    EXPECT_FALSE(bWritten);
    WriteRecord(0, {YRct(0, 0, 9, 1)}, &bWritten);
    EXPECT_FALSE(bWritten);
}

// Cells are 16 units wide with centres at 16 * x + 8, and the reach is 24 + 8 = 32. From 100,
// cells 4 to 7 lie 28, 12, 4 and 20 away. Of these 16 pairs only 28/28, 28/20 and 20/28 exceed 32
// * 32 = 1024, which leaves 13.
TEST(FOWMapSight, SetCircleMarksCellsWithinRadiusPlusHalfACell)
{
    CFOWMap xMap;
    ASSERT_TRUE(xMap.Init(16, 16));
    CFOWLayer& rxLayer = *xMap.GetLayer(0);
    rxLayer.SetCircle(24.0f, 100.0f, 100.0f, 3);
    int32_t iSet = 0;
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const double fDx = 100.0 - (16 * x + 8);
            const double fDy = 100.0 - (16 * y + 8);
            const bool bInside = fDx * fDx + fDy * fDy <= 32.0 * 32.0;
            EXPECT_EQ(rxLayer.GetCell(x, y), bInside ? 3 : 0) << x << "," << y;
            if (bInside) {
                EXPECT_TRUE(x >= 4 && x <= 7 && y >= 4 && y <= 7);
                ++iSet;
            }
        }
    }
    EXPECT_EQ(iSet, 13);
}

// Converting NaN or 1e30 to an integer is undefined in C++, so the cell range has to be limited
// before the conversion. NaN and hugely negative radii, or a NaN centre, mark nothing; a huge
// radius marks the whole grid.
TEST(FOWMapSight, SetCircleStaysInsideTheGridForAnyRadius)
{
    CFOWMap xMap;
    ASSERT_TRUE(xMap.Init(5, 3));
    CFOWLayer& rxLayer = *xMap.GetLayer(0);
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    for (float fRadius : {fNaN, -fInf, -1e30f}) {
        rxLayer.SetCircle(fRadius, 40.0f, 24.0f, 3);
    }
    rxLayer.SetCircle(10.0f, fNaN, 24.0f, 3);
    EXPECT_EQ(rxLayer.Data(), Bytes(24, 0));
    rxLayer.SetCircle(1e30f, 40.0f, 24.0f, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(rxLayer.GetCell(x, y), 3);
        }
        // The spare bytes of each row stay untouched.
        EXPECT_EQ(rxLayer.Data()[static_cast<size_t>(y) * 8 + 2], 0);
    }
}

// Bit 0 is the explored bit and bit 1 the visible one, so 3, 2, 1, 0 become 1, 0, 1, 0.
TEST(FOWMapSight, ClearVisibleKeepsOnlyTheExploredBit)
{
    CFOWMap xMap;
    ASSERT_TRUE(xMap.Init(20, 2));
    CFOWLayer& rxLayer = *xMap.GetLayer(0);
    const int32_t aiBefore[] = {3, 2, 1, 0};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            rxLayer.SetCell(x, y, aiBefore[x % 4]);
        }
    }
    rxLayer.ClearVisible();
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            EXPECT_EQ(rxLayer.GetCell(x, y), aiBefore[x % 4] & 1) << x << "," << y;
        }
    }
}

// Cell 0 holds 2, visible, and rises: 252 + 6 stops at 255. Cell 1 holds 0 and falls: 1 - 2 stops
// at 0. Steps beyond a byte's range still clamp, and negative steps count as 0 rather than
// reversing the fade.
TEST(FOWMapFade, UpdateFadeStepsAndClamps)
{
    CFOWMap xMap;
    ASSERT_TRUE(xMap.Init(2, 1));
    xMap.GetLayer(0)->SetCell(0, 0, 2);
    xMap.FadeGrid() = {252, 1};
    xMap.UpdateFade(6, 2);
    EXPECT_EQ(xMap.GetFadeGrid(), Bytes({255, 0}));
    xMap.FadeGrid() = {0, 255};
    xMap.UpdateFade(1000, 1000);
    EXPECT_EQ(xMap.GetFadeGrid(), Bytes({255, 0}));
    xMap.FadeGrid() = {10, 10};
    xMap.UpdateFade(-5, -5);
    EXPECT_EQ(xMap.GetFadeGrid(), Bytes({10, 10}));

    // A whole-grid resize leaves the fade grid at its old size: idle, and
    // reads outside it give 0.
    xMap.Resize(1, 4, 4);
    // Makes the whole grid visible, so a fade that did run would raise the two old values from 10
    // to 16.
    xMap.GetLayer(0)->SetCircle(1000.0f, 0.0f, 0.0f, 3);
    xMap.UpdateFade(6, 2);
    EXPECT_EQ(xMap.GetFadeGrid(), Bytes({10, 10}));
    EXPECT_EQ(xMap.GetFade(3, 3), 0);
    EXPECT_EQ(xMap.GetFade(-1, 0), 0);
}

// The word-wise paths against the cell-by-cell rules on random grids whose
// widths hit every remainder of the eight-cell words, fade steps that cross
// 0 and 255 in one lane while neighbours do not.
TEST(FOWMapSight, WordPathsMatchTheCellRules)
{
    // A fixed seed gives the same grids on each run, so a failure can be repeated.
    std::mt19937 xGen(11);
    for (int32_t iWidth : {1, 7, 8, 9, 16, 17, 37, 64}) {
        SCOPED_TRACE(iWidth);
        CFOWMap xMap;
        ASSERT_TRUE(xMap.Init(iWidth, 3));
        CFOWLayer& rxLayer = *xMap.GetLayer(0);
        // Fills spare bytes and the bits past the last cell with noise too, so a word path that
        // lets them leak into real cells fails.
        for (uint8_t& riByte : rxLayer.Data()) {
            riByte = static_cast<uint8_t>(xGen());
        }
        const Bytes viCellsBefore = rxLayer.Data();
        for (auto [iUp, iDown] : {std::pair{6, 2}, {255, 255}, {0, 0}, {1, 254}, {200, 3}}) {
            for (uint8_t& riFade : xMap.FadeGrid()) {
                riFade = static_cast<uint8_t>(xGen());
            }
            const Bytes viFadeBefore = xMap.GetFadeGrid();
            xMap.UpdateFade(iUp, iDown);
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < iWidth; ++x) {
                    const int32_t iBefore = viFadeBefore[static_cast<size_t>(y * iWidth + x)];
                    const int32_t iWant =
                        std::clamp(rxLayer.GetCell(x, y) >= 2 ? iBefore + iUp : iBefore - iDown, 0, 255);
                    ASSERT_EQ(xMap.GetFade(x, y), iWant) << x << "," << y << " steps " << iUp << "/" << iDown;
                }
            }
        }
        // UpdateFade only reads the layer. This also keeps viCellsBefore valid as the starting
        // point for the ClearVisible check below.
        EXPECT_EQ(rxLayer.Data(), viCellsBefore);

        rxLayer.ClearVisible();
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < iWidth; ++x) {
                const size_t iByte = static_cast<size_t>(y * xMap.GetStride() + x / 4);
                EXPECT_EQ(rxLayer.GetCell(x, y), (viCellsBefore[iByte] >> (2 * (x % 4))) & 1);
            }
        }
    }
}

// The grid is 592 x 464 units and centres range beyond it, so many circles hang over an edge.
// Circles pile up on one map without clearing, hence the copy before each call: cells outside the
// circle must keep their old value, and value 0 erases.
TEST(FOWMapSight, SetCircleRunsMatchTheDistanceRule)
{
    std::mt19937 xGen(3);
    std::uniform_real_distribution<float> xPos(-40.0f, 37 * 16.0f + 40.0f);
    std::uniform_real_distribution<float> xRadius(0.0f, 90.0f);
    CFOWMap xMap;
    ASSERT_TRUE(xMap.Init(37, 29));
    CFOWLayer& rxLayer = *xMap.GetLayer(0);
    for (int32_t iCase = 0; iCase < 300; ++iCase) {
        // Some on exact cell edges and centres, where the rule's ties lie.
        const bool bOnGrid = iCase % 3 == 0;
        const float fX = bOnGrid ? 8.0f * static_cast<float>(xGen() % 80) : xPos(xGen);
        const float fY = bOnGrid ? 8.0f * static_cast<float>(xGen() % 60) : xPos(xGen);
        const float fRadius = bOnGrid ? 8.0f * static_cast<float>(xGen() % 10) : xRadius(xGen);
        const int32_t iValue = static_cast<int32_t>(xGen() % 4);
        const Bytes viBefore = rxLayer.Data();
        rxLayer.SetCircle(fRadius, fX, fY, iValue);
        // The test reaches half a cell further than the box, which uses the
        // bare radius.
        const double fReach = (double{fRadius} + 8.0) * (double{fRadius} + 8.0);
        // A cell must pass both box and distance. With radius 0 at x 32, cell 1 has its centre 24
        // exactly 8 away and passes the distance, but the box starts at 32 / 16 = 2 and leaves it
        // out.
        const auto InBox = [&](int32_t p_iCell, float p_fCentre) {
            return p_iCell >= std::trunc((double{p_fCentre} - fRadius) / 16.0) &&
                   p_iCell < std::trunc((double{p_fCentre} + fRadius) / 16.0 + 1.0);
        };
        for (int32_t y = 0; y < 29; ++y) {
            for (int32_t x = 0; x < 37; ++x) {
                const double fDx = double{fX} - (16 * x + 8);
                const double fDy = double{fY} - (16 * y + 8);
                const size_t iByte = static_cast<size_t>(y * xMap.GetStride() + x / 4);
                const int32_t iOld = (viBefore[iByte] >> (2 * (x % 4))) & 3;
                const bool bSet = InBox(x, fX) && InBox(y, fY) && fDx * fDx + fDy * fDy <= fReach;
                ASSERT_EQ(rxLayer.GetCell(x, y), bSet ? iValue : iOld)
                    << "circle " << fRadius << " at " << fX << "," << fY << ", cell " << x << "," << y;
            }
            // The bits past cell 36 and the spare bytes stay as they were.
            const size_t iLast = static_cast<size_t>(y * xMap.GetStride() + 9);
            ASSERT_EQ(rxLayer.Data()[iLast] >> 2, viBefore[iLast] >> 2);
            ASSERT_EQ(rxLayer.Data()[iLast + 1], viBefore[iLast + 1]);
        }
    }
}

// Rows come in order of y and digits in order of x, so cell (1, 1) is the middle digit of the
// second row.
TEST(FOWMapDump, RowsShowOneDigitPerCell)
{
    CFOWMap xMap;
    ASSERT_TRUE(xMap.Init(3, 2));
    xMap.GetLayer(0)->SetCell(1, 1, 2);
    const std::vector<YStr> vsRows = xMap.Dump();
    ASSERT_EQ(vsRows.size(), 2u);
    EXPECT_STREQ(vsRows[0].c_str(), "FOWMAP  0: 000");
    EXPECT_STREQ(vsRows[1].c_str(), "FOWMAP  1: 020");
}

}  // namespace
