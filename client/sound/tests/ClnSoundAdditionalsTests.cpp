// Crowd sounds: "soundeffects.txt", triggers, clusters and the passes.
#include "ClnSoundTestSupport.h"
#include "clnSoundAdditionals.h"

#include <climits>

using cln::CSoundMgrCln;
using cln::SAdditionalsGroup;
using soundcln::SoundClnTest;

namespace {

// Each node stands for one loading case. "small" sets the fields and has a backslash in its path,
// "nofile" lacks a wav and "noweight" has weight 0, so both are skipped. "gust" holds numbers
// beyond the range of their fields. "fight" appears twice to test merging. The weights of "huge"
// and "more" add up to 4,000,000,000, more than a signed 32-bit sum can hold.
const char* const kpkEffectsText = "Additionals {\n"
                                   "\tfight {\n"
                                   "\t\tsmall {\n"
                                   "\t\t\twav = 'crowd\\small.wav'\n"
                                   "\t\t\tmintriggers = '3'\n"
                                   "\t\t\tmaxtriggers = '10'\n"
                                   "\t\t\tvolume = '70'\n"
                                   "\t\t\tvirtuallength = '1.5'\n"
                                   "\t\t\tmaxhearingdistance = '500'\n"
                                   "\t\t\tmaxfadedistance = '80'\n"
                                   "\t\t\tminfadedistance = '4'\n"
                                   "\t\t}\n"
                                   "\t\thuge {\n"
                                   "\t\t\twav = 'crowd/huge.wav'\n"
                                   "\t\t\tmintriggers = '11'\n"
                                   "\t\t\tmaxtriggers = '99'\n"
                                   "\t\t\trandomweight = '2000000000'\n"
                                   "\t\t}\n"
                                   "\t\tnofile {\n"
                                   "\t\t\tmintriggers = '1'\n"
                                   "\t\t}\n"
                                   "\t\tnoweight {\n"
                                   "\t\t\twav = 'x.wav'\n"
                                   "\t\t\trandomweight = '0'\n"
                                   "\t\t\tmintriggers = '1'\n"
                                   "\t\t}\n"
                                   "\t}\n"
                                   "\twind {\n"
                                   "\t\tgust {\n"
                                   "\t\t\twav = 'gust.wav'\n"
                                   "\t\t\tvirtuallength = '1e30'\n"
                                   "\t\t\tvirtualvolume = '-1e999'\n"
                                   "\t\t\tmintriggers = '4'\n"
                                   "\t\t}\n"
                                   "\t}\n"
                                   "\tfight {\n"
                                   "\t\tmore {\n"
                                   "\t\t\twav = 'crowd/more.wav'\n"
                                   "\t\t\tmintriggers = '12'\n"
                                   "\t\t\tmaxtriggers = '12'\n"
                                   "\t\t\trandomweight = '2000000000'\n"
                                   "\t\t}\n"
                                   "\t}\n"
                                   "}\n";

// Runs the manager over the effects text above with a clock moved by hand. Fight() records
// triggers and Pass() lets the manager act on them; the tests then read, and sometimes edit, the
// group's own trigger and playing lists.
class SoundAdditionalsTest : public SoundClnTest
{
protected:
    CSoundMgrCln& OpenWithEffects()
    {
        // Has to be written before Open(): the tests find the groups right after it, without a
        // further load call.
        m_xData.Write("Data/Base/Audio/soundeffects.txt", kpkEffectsText);
        // Twelve samples, matching the modulo 12 in Fight(); a name without a sample here could
        // not be played.
        for (int32_t i = 0; i < 12; ++i) {
            AddSample("fight" + std::to_string(i) + ".wav");
        }
        AddSample("crowd/small.wav");
        AddSample("crowd/huge.wav");
        AddSample("crowd/more.wav");
        CSoundMgrCln& rxMgr = Open();
        m_xWorld.m_vEye = Vec3(0, 0, 100.0f);
        return rxMgr;
    }
    // One fight sound at the point, each of its own name (the layer plays
    // few instances of one name at once).
    void Fight(CSoundMgrCln& p_rxMgr, const Vec3& p_krvPos)
    {
        // The 50 ms give each trigger its own time, so that the tests can let them expire one
        // after another. An ASSERT in this helper ends the helper only, not the test that called
        // it.
        m_xClock.Advance(50);
        const std::string ksName = "fight" + std::to_string(m_iFights++ % 12) + ".wav";
        ASSERT_NE(p_rxMgr.Play3DSample(ksName.c_str(), p_krvPos, 100, 1.0f, 1.0f, 50.0f, 1000.0f, 4, "fight", false, 0),
                  -1);
    }
    void Pass(CSoundMgrCln& p_rxMgr, uint32_t p_iAfterMs)
    {
        // The clock moves first because Update decides by elapsed time whether a pass is due. Tick
        // comes last so that sounds started by the pass reach the driver before the test looks.
        m_xClock.Advance(p_iAfterMs);
        p_rxMgr.Update();
        Tick();
    }
    SAdditionalsGroup& Group(CSoundMgrCln& p_rxMgr, const char* p_pkName)
    {
        // The reference points into the manager's own data, so changes made through it affect the
        // next pass.
        SAdditionalsGroup* pxGroup = p_rxMgr.GetAdditionals().Find(p_pkName);
        EXPECT_NE(pxGroup, nullptr);
        return *pxGroup;
    }

    int32_t m_iFights = 0;
};

TEST_F(SoundAdditionalsTest, FileLayout)
{
    CSoundMgrCln& rxMgr = OpenWithEffects();
    const auto& krGroups = rxMgr.GetAdditionals().GetGroups();
    ASSERT_EQ(krGroups.size(), 2u);
    const SAdditionalsGroup& krFight = krGroups[0];
    EXPECT_EQ(std::string(krFight.m_sName.c_str()), "fight");
    // The second "fight" adds to the first; skipped nodes do not count.
    ASSERT_EQ(krFight.m_vxSounds.size(), 3u);
    // The smallest of the kept sounds' values 3, 11 and 12. The skipped nodes ask for 1, so a
    // wrong count would show here.
    EXPECT_EQ(krFight.m_iMinTriggers, 3);
    const cln::SAdditionalSound& krSmall = krFight.m_vxSounds[0];
    EXPECT_EQ(std::string(krSmall.m_sFile.c_str()), "crowd\\small.wav");
    EXPECT_EQ(krSmall.m_iVolume, 70);
    // Given in seconds in the file and kept in milliseconds: 1.5 becomes 1500.
    EXPECT_EQ(krSmall.m_iVirtualLengthMs, 1500);
    EXPECT_FLOAT_EQ(krSmall.m_fVirtualVolume, 1.0f);
    EXPECT_FLOAT_EQ(krSmall.m_fMaxHearingDist, 500.0f);
    const cln::SAdditionalSound& krHuge = krFight.m_vxSounds[1];
    // "huge" leaves out volume, length and fade distances, so these are the defaults: 90, 1000 ms
    // and 0.
    EXPECT_EQ(krHuge.m_iVolume, 90);
    EXPECT_EQ(krHuge.m_iVirtualLengthMs, 1000);
    EXPECT_FLOAT_EQ(krHuge.m_fMinFadeDist, 0.0f);
    // 1e30 s is held to the 32-bit range; an infinite volume counts as the
    // default.
    const cln::SAdditionalSound& krGust = krGroups[1].m_vxSounds.at(0);
    EXPECT_EQ(krGust.m_iVirtualLengthMs, INT_MAX);
    EXPECT_FLOAT_EQ(krGust.m_fVirtualVolume, 1.0f);
    EXPECT_TRUE(m_xLog.Has("virtualvolume of 'gust' is no number"));
}

// Follows one crowd from its first trigger to its last. With the first pass at 0 ms, the fights
// fall at 50, 100, 150, 200 and 250 ms and the later passes at 750 and 1250 ms. The Update at 1749
// ms comes too early to be a pass, and the last two passes are at 3051 and 3551 ms.
TEST_F(SoundAdditionalsTest, CrowdGetsOneSoundAtItsCentre)
{
    CSoundMgrCln& rxMgr = OpenWithEffects();
    Pass(rxMgr, 600);
    const Vec3 kavPoints[] = {Vec3(100, 100, 0), Vec3(110, 100, 0), Vec3(120, 100, 0), Vec3(120, 120, 0),
                              Vec3(100, 110, 4)};
    for (const Vec3& krvPoint : kavPoints) {
        Fight(rxMgr, krvPoint);
    }
    SAdditionalsGroup& rxFight = Group(rxMgr, "fight");
    EXPECT_EQ(rxFight.m_vxTriggers.size(), 5u);
    // Unknown types and other groups' names are not recorded.
    rxMgr.RecordTrigger("Fight", Vec3());
    // Neither name finds a group: "Fight" differs from "fight" in case, and the empty name matches
    // nothing.
    rxMgr.RecordTrigger("", Vec3());
    EXPECT_EQ(rxFight.m_vxTriggers.size(), 5u);

    const int32_t kiActive = Sounds().GetNumActive();
    Pass(rxMgr, 500);
    ASSERT_EQ(rxFight.m_vxPlaying.size(), 1u);
    const cln::SPlayingAdditional& krPlaying = rxFight.m_vxPlaying[0];
    // Five triggers lie within the 3 to 10 of "small" and below the 11 of "huge", so index 0 is
    // the only choice.
    EXPECT_EQ(krPlaying.m_iSound, 0);
    EXPECT_FLOAT_EQ(krPlaying.m_vPos.x, 110.0f);
    // The centre is the middle of the box around the triggers, not their mean: y runs from 100 to
    // 120, giving 110, while the mean would be 106. In the same way z runs from 0 to 4 and gives
    // 2.
    EXPECT_FLOAT_EQ(krPlaying.m_vPos.y, 110.0f);
    EXPECT_FLOAT_EQ(krPlaying.m_vPos.z, 2.0f);
    EXPECT_EQ(Sounds().GetNumActive(), kiActive + 1);
    Vesk::C3DSound* pxSound = Sounds().GetSound(krPlaying.m_iHandle);
    ASSERT_NE(pxSound, nullptr);
    EXPECT_EQ(pxSound->GetTrack(), 4);
    // The backslash of the file's path has become a slash by the time the sample is played,
    // although m_sFile keeps it as written.
    EXPECT_EQ(std::string(pxSound->GetName().c_str()), SamplePath("crowd/small.wav"));
    EXPECT_FLOAT_EQ(m_pxDriver->m_mVoices[pxSound->GetVoice()].m_vPos.x, 110.0f);
    // The additional itself is no trigger.
    EXPECT_EQ(rxFight.m_vxTriggers.size(), 5u);

    // 500 ms later its virtual volume takes the whole budget.
    Pass(rxMgr, 500);
    EXPECT_EQ(rxFight.m_vxPlaying.size(), 1u);
    EXPECT_TRUE(rxFight.m_vxPlaying[0].m_bRefreshed);
    EXPECT_EQ(Sounds().GetNumActive(), kiActive + 1);
    // Less than 500 ms: no pass.
    rxFight.m_vxPlaying[0].m_bRefreshed = false;
    Pass(rxMgr, 499);
    EXPECT_FALSE(rxFight.m_vxPlaying[0].m_bRefreshed);
    rxFight.m_vxPlaying[0].m_bRefreshed = true;
    // Triggers older than 3 s are dropped: the first is 3,001 ms old here.
    Pass(rxMgr, 1302);
    // At 3051 ms the trigger of 50 ms has passed the limit, while that of 100 ms is 2951 ms old
    // and stays.
    EXPECT_EQ(rxFight.m_vxTriggers.size(), 4u);
    Pass(rxMgr, 500);
    // At 3551 ms even the last trigger, from 250 ms, is 3301 ms old.
    EXPECT_TRUE(rxFight.m_vxTriggers.empty());
}

TEST_F(SoundAdditionalsTest, AdditionalAwayFromCrowdsStops)
{
    CSoundMgrCln& rxMgr = OpenWithEffects();
    Pass(rxMgr, 600);
    for (int32_t i = 0; i < 3; ++i) {
        // Three triggers are just enough for "small", whose minimum is 3.
        Fight(rxMgr, Vec3(50.0f + 10.0f * i, 50, 0));
    }
    SAdditionalsGroup& rxFight = Group(rxMgr, "fight");
    Pass(rxMgr, 500);
    ASSERT_EQ(rxFight.m_vxPlaying.size(), 1u);
    const int32_t kiHandle = rxFight.m_vxPlaying[0].m_iHandle;
    Vesk::C3DSound* pxSound = Sounds().GetSound(kiHandle);
    ASSERT_NE(pxSound, nullptr);
    const uint32_t kiVoice = pxSound->GetVoice();
    // The crowd goes away: the pass that finds none leaves the additional
    // unrefreshed, the next one stops it.
    rxFight.m_vxTriggers.clear();
    Pass(rxMgr, 500);
    ASSERT_EQ(rxFight.m_vxPlaying.size(), 1u);
    EXPECT_FALSE(rxFight.m_vxPlaying[0].m_bRefreshed);
    EXPECT_EQ(m_pxDriver->m_mVoices[kiVoice].m_iEnds, 0);
    Pass(rxMgr, 500);
    EXPECT_TRUE(rxFight.m_vxPlaying.empty());
    EXPECT_EQ(m_pxDriver->m_mVoices[kiVoice].m_iEnds, 1);
}

// Each round takes three fights of 50 ms and a pass after 500 ms, 650 ms in all. The additional
// started in round one is thus 650, 1300 and 1950 ms old at the following passes, and only the
// last of these lies beyond its 1500 ms.
TEST_F(SoundAdditionalsTest, PastItsVirtualLengthItPlaysOnAlone)
{
    CSoundMgrCln& rxMgr = OpenWithEffects();
    Pass(rxMgr, 600);
    SAdditionalsGroup& rxFight = Group(rxMgr, "fight");
    for (int32_t iRound = 0; iRound < 4; ++iRound) {
        for (int32_t i = 0; i < 3; ++i) {
            Fight(rxMgr, Vec3(50.0f + 10.0f * i, 50, 0));
        }
        Pass(rxMgr, 500);
    }
    // Started at the first pass, 1.5 s long: dropped at the fourth (2.1 s on)
    // without a stop, and a new one started for the crowd.
    ASSERT_EQ(rxFight.m_vxPlaying.size(), 1u);
    // The start tick lies within the last 100 ms, so the entry is the new additional and not the
    // one from the first round.
    EXPECT_GT(rxFight.m_vxPlaying[0].m_iStartTick, m_xClock.m_iTick - 100);
    // Leaving the playing list is not a stop: no voice, that of the old additional included, was
    // ended.
    for (const auto& krVoice : m_pxDriver->m_mVoices) {
        EXPECT_EQ(krVoice.second.m_iEnds, 0);
    }
}

TEST_F(SoundAdditionalsTest, LargeWeightsChooseWithoutOverflow)
{
    CSoundMgrCln& rxMgr = OpenWithEffects();
    Pass(rxMgr, 600);
    SAdditionalsGroup& rxFight = Group(rxMgr, "fight");
    // Twelve points: "huge" and "more", each of weight 2,000,000,000.
    for (int32_t i = 0; i < 12; ++i) {
        // Twelve triggers rule out "small", which ends at 10, and are exactly what "more" asks
        // for. One trigger fewer would leave "huge" alone and nothing to choose.
        Fight(rxMgr, Vec3(50.0f + 2.0f * i, 50, 0));
    }
    // Four passes are as many as the triggers last: the first fight is 1050 ms old at the first
    // pass and 2550 ms at the fourth. A fifth pass would find it past the 3 s limit and "more" out
    // of the choice.
    for (int32_t iSeed = 1; iSeed < 5; ++iSeed) {
        std::srand(static_cast<unsigned>(iSeed));
        // An additional still in the list would use up the budget, so it is emptied to make each
        // pass choose afresh.
        rxFight.m_vxPlaying.clear();
        Pass(rxMgr, 500);
        ASSERT_EQ(rxFight.m_vxPlaying.size(), 1u);
        // Indices 1 and 2 are "huge" and "more"; the skipped nodes take up no index.
        EXPECT_GE(rxFight.m_vxPlaying[0].m_iSound, 1);
        EXPECT_LE(rxFight.m_vxPlaying[0].m_iSound, 2);
    }
}

// Without the file the load reports false and there are no groups, but the manager has to keep
// working: a play with a type that has no group still gives a handle, and Update runs with nothing
// to do.
TEST_F(SoundAdditionalsTest, MissingFileGivesNoGroups)
{
    AddSample("fight0.wav");
    CSoundMgrCln& rxMgr = Open();
    EXPECT_TRUE(rxMgr.GetAdditionals().GetGroups().empty());
    EXPECT_FALSE(rxMgr.LoadSoundEffects(m_sData.c_str()));
    m_xWorld.m_vEye = Vec3(0, 0, 100.0f);
    m_xClock.Advance(600);
    EXPECT_NE(rxMgr.Play3DSample("fight0.wav", Vec3(5, 0, 0), 100, 1.0f, 1.0f, 50.0f, 100.0f, 4, "fight", false, 0),
              -1);
    rxMgr.Update();
}

}  // namespace
