// The game mode's slot range and fog visibility queries.
#include "clnApp/clnGameQueries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Slot numbers are 0-based, so both ends of the range are tried together with the first number
// outside each.
TEST(GameQueriesTest, PlayerSlotRangeIsZeroToFifteen)
{
    struct CCase
    {
        int32_t m_iSlot;
        bool m_bValid;
    };
    // The order is below, lowest, highest, above: 15 is the last valid slot and 16 is already
    // refused.
    const CCase kaxCases[] = {{-1, false}, {0, true}, {15, true}, {16, false}};
    for (const CCase& krxCase : kaxCases) {
        EXPECT_EQ(cln::HasValidPlayerSlot(krxCase.m_iSlot), krxCase.m_bValid) << krxCase.m_iSlot;
    }
}

TEST(GameQueriesTest, FogVisibilityReadsTwoBitCellsLowestFirst)
{
    // 4 x 2 cells: row 0 holds 0, 1, 2, 3; row 1 holds 3, 0, 0, 2.
    const uint8_t kaiCells[] = {0xE4, 0x83};
    const cln::CFogGridView kxGrid{kaiCells, sizeof(kaiCells), 4, 2};
    struct CCase
    {
        float m_fX;
        float m_fY;
        bool m_bVisible;
    };
    // A cell covers 16 x 16 units and a value of 2 or 3 counts as visible. So (33, 15.9) is column
    // 2 of row 0, value 2, visible, while (20, 20) is column 1 of row 1, value 0, hidden. An x of
    // -1 still lands in column 0, because -1/16 truncates to 0, but x = 64 and y = 32 are past the
    // grid. NaN and 1e30 answer false as well.
    const CCase kaxCases[] = {
        {1.0f, 1.0f, false},  {17.0f, 1.0f, false}, {33.0f, 15.9f, true},  {63.9f, 0.0f, true},
        {0.0f, 16.0f, true},  {63.0f, 31.0f, true}, {20.0f, 20.0f, false}, {64.0f, 0.0f, false},
        {-1.0f, 16.0f, true}, {0.0f, 32.0f, false}, {NAN, 0.0f, false},    {1.0e30f, 0.0f, false},
    };
    for (const CCase& krxCase : kaxCases) {
        EXPECT_EQ(cln::IsPosFOWVisible(kxGrid, Vec3(krxCase.m_fX, krxCase.m_fY, 0.0f)), krxCase.m_bVisible)
            << krxCase.m_fX << "," << krxCase.m_fY;
    }
    // A default view has no cells at all, and then any position counts as visible.
    EXPECT_TRUE(cln::IsPosFOWVisible(cln::CFogGridView{}, Vec3(5000.0f, 5000.0f, 0.0f)));
    // A grid larger than its bytes reads nothing past them.
    const cln::CFogGridView kxShort{kaiCells, 1, 4, 2};
    // Column 3 of row 1 is cell 7, which lies in the second byte. That byte holds a visible 2
    // there, so false shows that the size of 1 was respected.
    EXPECT_FALSE(cln::IsPosFOWVisible(kxShort, Vec3(63.0f, 31.0f, 0.0f)));
}

TEST(GameQueriesTest, IntroPlaysNothingLogosOrLogosAndTheIntro)
{
    const std::vector<std::string> kvsLogos = {"qd_logo.bik", "veq_logo.bik", "partner.bik"};
    std::vector<std::string> vsFull = kvsLogos;
    vsFull.push_back("intro.bik");
    // The names are copied into strings so that the comparisons below go by content, not by
    // pointer.
    const auto fnNames = [](int32_t p_iSetting) {
        std::vector<std::string> vsNames;
        for (const char* pkName : cln::IntroVideos(p_iSetting)) {
            vsNames.emplace_back(pkName);
        }
        return vsNames;
    };
    EXPECT_TRUE(fnNames(-1).empty());
    EXPECT_EQ(fnNames(0), kvsLogos);
    EXPECT_EQ(fnNames(1), vsFull);
    // A setting above 1 acts like 1, just as a negative one gives an empty list.
    EXPECT_EQ(fnNames(7), vsFull);
}

}  // namespace
