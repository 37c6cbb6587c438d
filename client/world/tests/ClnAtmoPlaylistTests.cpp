// The atmosphere playlists: the parser's table and the step machine on a
// test clock.
#include "clnWorld/clnAtmoPlaylist.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the parser table. The op numbers follow from the rows: 0 is L, 1 is P, 2 is W and 3
// is E.
struct AtmoParseCase
{
    const char* m_pkText;
    bool m_bOk;
    const char* m_pkLog;                           // the warning, null when none
    std::vector<std::vector<int32_t>> m_vviSteps;  // op, then the numbers used
};

TEST(AtmoPlaylist, ParsesStepsOrFailsWithTheToken)
{
    // The passing rows fix the grammar: commas and blanks separate, repeats of them are skipped,
    // letter case is ignored, and a single number fills both ends of a range, so W2 gives 2, 2. E
    // with five numbers gets 100 for its last four. The failing rows name the token by its
    // zero-based position.
    const AtmoParseCase kaxCases[] = {
        {"W2, P100-200, L3", true, nullptr, {{2, 2, 2}, {1, 100, 200}, {0, 3, 3}}},
        {"w1,,  l2-5", true, nullptr, {{2, 1, 1}, {0, 2, 5}}},
        {"", true, nullptr, {}},
        {"E1-2-3-4-5", true, nullptr, {{3, 1, 2, 3, 4, 5, 100, 100, 100, 100}}},
        {"E1-2-3-4-5-6-7-8-9", true, nullptr, {{3, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        {"X1", false, "Invalid token 0: X1", {}},
        {"W1 E1-2", false, "Invalid token 1: E1-2", {}},
        {"P65535 P65536", false, "Invalid token 1: P65536", {}},
        {"L-3", false, "Invalid token 0: L-3", {}},
        {"L1-2-3", false, "Invalid token 0: L1-2-3", {}},
        {"W", false, "Invalid token 0: W", {}},
        {"Wx", false, "Invalid token 0: Wx", {}},
    };
    for (const AtmoParseCase& krCase : kaxCases) {
        tltest::CLogCapture xLog;
        // The list starts with one stale step, so the empty text and the failing rows also prove
        // that the parser clears its output.
        std::vector<cln::SAtmoStep> vxSteps{cln::SAtmoStep()};
        EXPECT_EQ(cln::ParseAtmoPlaylist(YStr(krCase.m_pkText), vxSteps), krCase.m_bOk) << krCase.m_pkText;
        // Rows without an expected warning search for the common prefix instead and require that
        // it is absent.
        EXPECT_EQ(xLog.Has(krCase.m_pkLog != nullptr ? krCase.m_pkLog : "Invalid token"), krCase.m_pkLog != nullptr)
            << krCase.m_pkText;
        ASSERT_EQ(vxSteps.size(), krCase.m_vviSteps.size()) << krCase.m_pkText;
        for (size_t i = 0; i < vxSteps.size(); ++i) {
            const std::vector<int32_t>& krviWant = krCase.m_vviSteps[i];
            EXPECT_EQ(static_cast<int32_t>(vxSteps[i].m_eOp), krviWant[0]) << krCase.m_pkText;
            for (size_t n = 1; n < krviWant.size(); ++n) {
                EXPECT_EQ(vxSteps[i].m_aiNum[n - 1], krviWant[n]) << krCase.m_pkText << " step " << i;
            }
        }
    }
}

// A failed parse is recorded but does not end the calling test, which goes on with whatever steps
// came back.
std::vector<cln::SAtmoStep> AtmoSteps(const char* p_pkText)
{
    std::vector<cln::SAtmoStep> vxSteps;
    EXPECT_TRUE(cln::ParseAtmoPlaylist(YStr(p_pkText), vxSteps)) << p_pkText;
    return vxSteps;
}

TEST(AtmoPlaylist, StepMachineAnswersByStep)
{
    // L3 says yes twice, then the pause begins in the same call.
    const std::vector<cln::SAtmoStep> kvxList = AtmoSteps("L3, P100, W2");
    cln::SAtmoPlayState xState;
    EXPECT_TRUE(xState.Ask(kvxList, 0));
    EXPECT_TRUE(xState.Ask(kvxList, 0));
    EXPECT_FALSE(xState.Ask(kvxList, 10));
    EXPECT_EQ(xState.m_iPauseStart, 10);
    // The pause began at 10 and lasts 100, so 109 is its last waiting moment and 110 already
    // counts as over.
    EXPECT_FALSE(xState.Ask(kvxList, 109));
    // The pause is over: the wave step follows at once and answers yes.
    EXPECT_TRUE(xState.Ask(kvxList, 110));
    // W2 is stored as index 1: list numbers start at 1, wave indices at 0.
    EXPECT_EQ(xState.m_iWave, 1);
    // Round again to the repeat.
    EXPECT_TRUE(xState.Ask(kvxList, 120));
    EXPECT_EQ(xState.m_iCursor, 0);
}

// W1 maps to index 0 and W3 to 2; anything higher is held at 2, and W0 is held at 0.
TEST(AtmoPlaylist, WaveNumbersBeyondThreeSelectTheThird)
{
    const struct
    {
        const char* m_pkList;
        int32_t m_iWave;
    } kaxCases[] = {{"W1", 0}, {"W3", 2}, {"W5", 2}, {"W0", 0}, {"W65535", 2}};
    for (const auto& krCase : kaxCases) {
        cln::SAtmoPlayState xState;
        EXPECT_TRUE(xState.Ask(AtmoSteps(krCase.m_pkList), 0)) << krCase.m_pkList;
        EXPECT_EQ(xState.m_iWave, krCase.m_iWave) << krCase.m_pkList;
    }
}

// L answers yes one time fewer than its number, so L1 never does, and event steps give no answer
// either. Without the one-pass limit Ask would loop forever on such lists.
TEST(AtmoPlaylist, ListsThatNeverAnswerStopAfterOnePassWithNo)
{
    for (const char* pkList : {"E1-1-1-1-1", "L1", "L1, E1-1-1-1-1, L0"}) {
        cln::SAtmoPlayState xState;
        EXPECT_FALSE(xState.Ask(AtmoSteps(pkList), 0)) << pkList;
        EXPECT_FALSE(xState.Ask(AtmoSteps(pkList), 5)) << pkList;
    }
    // An empty list is the opposite case and answers yes.
    cln::SAtmoPlayState xEmpty;
    EXPECT_TRUE(xEmpty.Ask({}, 0));
}

TEST(AtmoPlaylist, EventsPlayAfterTheirDelayAndCountDownTheirRepeats)
{
    // Wave 2, twice, every 3 s, pitch 90, volume 70.
    const std::vector<cln::SAtmoStep> kvxEvents = AtmoSteps("E2-2-2-3-3-90-90-70-70");
    cln::SAtmoEventState xState;
    cln::SAtmoEventPlay xPlay;
    // The first tick only arms the event: 1000 plus 3 s gives 4000, and 3999 is still too early.
    // Both ends of each range are equal, which keeps the random choice out of the result.
    EXPECT_FALSE(xState.Tick(kvxEvents, 1000, xPlay));
    EXPECT_EQ(xState.m_iNext, 4000);
    EXPECT_FALSE(xState.Tick(kvxEvents, 3999, xPlay));
    ASSERT_TRUE(xState.Tick(kvxEvents, 4000, xPlay));
    EXPECT_EQ(xPlay.m_iWave, 2);
    EXPECT_EQ(xPlay.m_iPitch, 90);
    EXPECT_EQ(xPlay.m_iVolume, 70);
    EXPECT_EQ(xState.m_iNext, 7000);
    EXPECT_EQ(xState.m_iRepeats, 1);
    ASSERT_TRUE(xState.Tick(kvxEvents, 7000, xPlay));
    // At zero the step is chosen anew with its count.
    EXPECT_EQ(xState.m_iRepeats, 2);
    // A list without E steps has nothing to choose from.
    cln::SAtmoEventState xNone;
    EXPECT_FALSE(xNone.Tick(AtmoSteps("W1"), 0, xPlay));
}

}  // namespace
