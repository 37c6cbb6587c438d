#include "veskCore/veskFrameStats.h"
#include "veskCore/veskOcclusionBuffer.h"
#include "veskCore/veskRenderSection.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vesk;

namespace {

class RenderSectionTest : public ::testing::Test
{
protected:
    uint32_t SectionWord(int32_t p_iIndex) const
    {
        return m_xStats.GetWord(CFrameStats::kiSectionPrimitives + p_iIndex);
    }

    CFrameStats m_xStats;
};

TEST_F(RenderSectionTest, EqualNamesShareOneIndexAndNamesAreCaseSensitive)
{
    const int32_t iSun = m_xStats.RegisterSection("Sky.Sun");
    EXPECT_EQ(iSun, 0);
    EXPECT_EQ(m_xStats.RegisterSection("Scape.Tiles"), 1);
    EXPECT_EQ(m_xStats.RegisterSection("Sky.Sun"), iSun);
    EXPECT_EQ(m_xStats.RegisterSection("sky.sun"), 2);
    EXPECT_STREQ(m_xStats.GetSectionName(1), "Scape.Tiles");
    EXPECT_EQ(m_xStats.GetSectionName(3), nullptr);
}

TEST_F(RenderSectionTest, EndOfAnySectionClearsWhateverIsCurrent)
{
    CRenderSection xA("A", &m_xStats);
    CRenderSection xB("B", &m_xStats);
    xA.Begin();
    m_xStats.AddPrimitives(2);
    xB.Begin();
    m_xStats.AddPrimitives(5);
    xA.End();
    EXPECT_EQ(m_xStats.GetCurrentSection(), -1);
    m_xStats.AddPrimitives(7);

    EXPECT_EQ(SectionWord(xA.GetIndex()), 2u);
    EXPECT_EQ(SectionWord(xB.GetIndex()), 5u);
    EXPECT_EQ(m_xStats.GetWord(CFrameStats::kiPrimitives), 14u);
}

TEST_F(RenderSectionTest, BeginIfNoneLeavesAnotherSectionCurrent)
{
    CRenderSection xA("A", &m_xStats);
    CRenderSection xInner("Inner", &m_xStats);
    xA.Begin();
    EXPECT_FALSE(xInner.BeginIfNone());
    EXPECT_TRUE(xA.IsCurrent());
    xA.End();
    EXPECT_TRUE(xInner.BeginIfNone());
    EXPECT_TRUE(xInner.IsCurrent());
}

TEST_F(RenderSectionTest, PrimitivesWithoutSectionCountOnlyInTotalAndFormat)
{
    m_xStats.RegisterSection("A");
    m_xStats.AddPrimitives(9);
    m_xStats.AddFormatPrimitives(31, 9);
    m_xStats.AddFormatPrimitives(32, 100);
    m_xStats.AddFormatPrimitives(-1, 100);
    EXPECT_EQ(m_xStats.GetWord(CFrameStats::kiPrimitives), 9u);
    EXPECT_EQ(m_xStats.GetWord(CFrameStats::kiFormatPrimitives + 31), 9u);
    EXPECT_EQ(SectionWord(0), 0u);
    // Word 65 follows the last format word: out-of-range ids must not land there.
    EXPECT_EQ(m_xStats.GetWord(CFrameStats::kiFormatPrimitives + 32), 9u);
}

TEST_F(RenderSectionTest, SectionBeyondTheRecordIsRefused)
{
    for (int32_t i = 0; i < CFrameStats::kiMaxSections; ++i) {
        ASSERT_EQ(m_xStats.RegisterSection(("S" + std::to_string(i)).c_str()), i);
    }
    EXPECT_EQ(m_xStats.RegisterSection("OneTooMany"), -1);
    EXPECT_EQ(m_xStats.RegisterSection("S255"), 255);
    EXPECT_FALSE(m_xStats.SetCurrentSection(CFrameStats::kiMaxSections));

    CRenderSection xLast("S255", &m_xStats);
    CRenderSection xRefused("OneTooMany", &m_xStats);
    EXPECT_EQ(xRefused.GetIndex(), -1);
    xLast.Begin();
    xRefused.Begin();
    EXPECT_FALSE(xRefused.BeginIfNone());
    xRefused.End();
    m_xStats.AddPrimitives(4);
    EXPECT_EQ(m_xStats.GetCurrentRecord()[CFrameStats::kiRecordWords - 1], 4u);
}

TEST(RenderSectionWithoutStats, DoesNothing)
{
    CRenderSection xSection("Sky.Sun", static_cast<CFrameStats*>(nullptr));
    EXPECT_EQ(xSection.GetIndex(), -1);
    xSection.Begin();
    EXPECT_FALSE(xSection.BeginIfNone());
    xSection.End();
    EXPECT_FALSE(xSection.IsCurrent());
}

TEST(FrameStatsEndFrame, RollsRecordsAndTracksFrameRateOncePerSecond)
{
    CFrameStats xStats;
    xStats.Count(CFrameStats::kiDrawCalls, 3);
    xStats.Count(CFrameStats::kiRecordWords, 1);
    xStats.SetFloat(CFrameStats::kiFps, 60.0f);
    // The tick runs from system start, so the first frame updates at once.
    xStats.EndFrame(5000);
    EXPECT_EQ(xStats.GetWord(CFrameStats::kiDrawCalls, true), 3u);
    EXPECT_EQ(xStats.GetWord(CFrameStats::kiDrawCalls), 0u);
    EXPECT_EQ(xStats.GetWord(CFrameStats::kiFrameNumber), 0u);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsAverage), 60.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsLow), 60.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFps), 0.0f);

    xStats.SetFloat(CFrameStats::kiFps, 30.0f);
    xStats.EndFrame(5999);
    EXPECT_EQ(xStats.GetWord(CFrameStats::kiFrameNumber), 1u);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsLow), 30.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsHigh), 60.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsAverage), 60.0f);

    xStats.SetFloat(CFrameStats::kiFps, 90.0f);
    xStats.EndFrame(6000);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsAverage), 60.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsLowPrevious), 30.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsHighPrevious), 60.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsLow), 90.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsHigh), 90.0f);
}

TEST(FrameStatsEndFrame, TickWrapDoesNotForceAnUpdate)
{
    CFrameStats xStats;
    xStats.EndFrame(0xFFFFF000u);
    xStats.SetFloat(CFrameStats::kiFps, 50.0f);
    xStats.EndFrame(0xFFFFFF00u);
    // 512 ms later, across the wrap of the tick.
    xStats.SetFloat(CFrameStats::kiFps, 10.0f);
    xStats.EndFrame(0x100u);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsHigh), 50.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsLow), 10.0f);
    EXPECT_FLOAT_EQ(xStats.GetFloat(CFrameStats::kiFpsHighPrevious), 0.0f);
}

struct GridCase
{
    uint32_t m_iWidth;
    uint32_t m_iHeight;
    uint32_t m_iColumns;
    uint32_t m_iRows;
};

class OcclusionGridTest : public ::testing::TestWithParam<GridCase>
{};

TEST_P(OcclusionGridTest, OneCellPer32PixelsCountingPartialCells)
{
    const GridCase& krCase = GetParam();
    COcclusionBuffer xBuffer;
    xBuffer.Enable();
    xBuffer.BeginFrame(nullptr, krCase.m_iWidth, krCase.m_iHeight);
    EXPECT_EQ(xBuffer.GetColumns(), krCase.m_iColumns);
    EXPECT_EQ(xBuffer.GetRows(), krCase.m_iRows);
    if (krCase.m_iColumns > 0 && krCase.m_iRows > 0) {
        EXPECT_FLOAT_EQ(xBuffer.GetCell(krCase.m_iColumns - 1, krCase.m_iRows - 1), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, OcclusionGridTest,
                         ::testing::Values(GridCase{1024, 768, 32, 24}, GridCase{1025, 769, 33, 25},
                                           GridCase{1, 1, 1, 1}, GridCase{0, 0, 0, 0},
                                           // A size no grid can hold leaves the grid empty.
                                           GridCase{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}));

TEST(OcclusionBuffer, WithoutEnableTheGridStaysEmpty)
{
    COcclusionBuffer xBuffer;
    xBuffer.BeginFrame(nullptr, 1024, 768);
    EXPECT_EQ(xBuffer.GetColumns(), 0u);
    EXPECT_EQ(xBuffer.GetRows(), 0u);
    EXPECT_EQ(xBuffer.GetCapacity(), 0u);
}

TEST(OcclusionBuffer, NeverShrinksAndRefillsCells)
{
    COcclusionBuffer xBuffer;
    xBuffer.Enable();
    xBuffer.BeginFrame(nullptr, 1024, 768);
    xBuffer.BeginFrame(nullptr, 64, 64);
    EXPECT_EQ(xBuffer.GetCapacity(), 32u * 24u);
    EXPECT_EQ(xBuffer.GetColumns(), 2u);
    EXPECT_FLOAT_EQ(xBuffer.GetCell(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(xBuffer.GetCell(2, 0), 0.0f);
    xBuffer.Release();
    EXPECT_EQ(xBuffer.GetCapacity(), 0u);
}

}  // namespace
