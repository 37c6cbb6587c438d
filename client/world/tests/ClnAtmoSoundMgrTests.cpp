// The atmosphere sound manager over recording doubles: sets, the ambient
// entry's choice and cross-fade on a test clock, emitters, "SAtmo", music
// regions and the editor's drawing.
#include "ClnAtmoTestSupport.h"

#include "clnObjects/clnRegionMgr.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yEvtSource.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemRegionBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

// Entries for window 0 at both heights of every class, each with its own
// wave "m<class>h<height>.wav" and volume 80.
std::string AtmoSetText()
{
    // The node name reads window, height, class, so mat0:1:4 carries m4h1.wav. The wave name alone
    // then tells a test which height and class the manager chose.
    std::string sText = "Root {\n";
    for (int32_t h = 0; h < 2; ++h) {
        for (int32_t m = 0; m < 9; ++m) {
            const std::string sName = "m" + std::to_string(m) + "h" + std::to_string(h);
            sText += "\tmat0:" + std::to_string(h) + ":" + std::to_string(m) + " {\n\t\twav1 = '" + sName +
                     ".wav'\n\t\tvolume = '80'\n\t}\n";
        }
    }
    return sText + "}\n";
}

// Wires the manager to the doubles and a temporary data folder, with a map already loaded. Time
// moves only through TickAt, so each test decides exactly when a delay has run out.
class AtmoTest : public testing::Test
{
protected:
    AtmoTest()
    {
        m_xMgr.SetWorld(&m_xWorld);
        m_xMgr.SetSound(&m_xSound);
        m_xMgr.SetMusic(&m_xMusic);
        m_xMgr.SetDataRoot(YStr(m_xDir.Path().string().c_str()));
        // The tests count on these numbers: more than 12 above the ground is high, the fade runs
        // at speed 2, a change of ground waits 500 ms, and -1 lets a change of height switch at
        // once.
        m_xMgr.SetSettings(cln::SAtmoSettings{12.0f, 2, 500, -1});
        EXPECT_TRUE(m_xMgr.OnTerrainEvent(Vesk::CTerrain::MakeMapLoadedEvent()));
    }

    void WriteSet(const char* p_pkName, const std::string& p_krText)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_xDir.Write(std::string("Data/Base/Audio/AtmoTemplates/") + p_pkName, p_krText));
    }
    void LoadDefaultSet()
    {
        WriteSet("Set.txt", AtmoSetText());
        m_xMgr.LoadAtmos(YStr("Set.txt"));
    }
    // Ticks at the time; the last plain sound's wave, "" when none.
    void TickAt(int64_t p_iNow)
    {
        m_xWorld.m_iNow = p_iNow;
        m_xMgr.Tick();
    }
    std::string CurrentWave()
    {
        // The handle is negative while no ambient sound has been started, which the tests see as
        // an empty name.
        const int32_t iHandle = m_xMgr.GetCurrent().m_iHandle;
        return iHandle >= 0 ? m_xSound.At(iHandle).m_sWave : std::string();
    }
    // The material grid is read when the map loads.
    void ReloadMap() { EXPECT_TRUE(m_xMgr.OnTerrainEvent(Vesk::CTerrain::MakeMapLoadedEvent())); }
    void PutListener(float p_fX, float p_fY, float p_fZ) { m_xSound.m_vListener = Vec3(p_fX, p_fY, p_fZ); }

    // The manager is declared last and so destroyed first; the doubles it points to are still
    // alive at that time.
    tltest::CTempDir m_xDir{"atmo"};
    atmotest::CWorld m_xWorld;
    atmotest::CSound m_xSound;
    atmotest::CMusic m_xMusic;
    cln::CAtmoSoundMgrClient m_xMgr;
};

TEST_F(AtmoTest, LoadFillsTheEntryOfEachNodeAndLogsBadPlaylists)
{
    WriteSet("Bad.txt", "Root {\n\tmat0:1:4 {\n\t\twav1 = 'a.wav'\n\t\twav20 = 'z.wav'\n\t\tplaylist = 'W2, L3'\n"
                        "\t\tpitch = 'nan'\n\t\tmaxhearingdist = '50'\n\t}\n"
                        "\tmat1:0:2 {\n\t\twav1 = 'b.wav'\n\t\tplaylist = 'X1'\n\t\teventplaylist = 'E1'\n\t}\n}\n");
    tltest::CLogCapture xLog;
    m_xMgr.LoadAtmos(YStr("Bad.txt"));
    // An entry's index is class + (height + window * 2) * 9, so mat0:1:4 is 4 + 1 * 9 = 13 and
    // mat1:0:2 further down is 2 + 2 * 9 = 20.
    const cln::CAtmoSoundEntry& krEntry = m_xMgr.GetEntry(4 + (1 + 0 * 2) * 9);
    EXPECT_EQ(std::string(krEntry.m_asWaves[0].c_str()), "a.wav");
    // Keys count from 1 and slots from 0: wav20 lands in slot 19.
    EXPECT_EQ(std::string(krEntry.m_asWaves[19].c_str()), "z.wav");
    EXPECT_EQ(krEntry.m_vxPlaylist.size(), 2u);
    // A pitch that is not a number falls back to 1 instead of reaching the sound system.
    EXPECT_EQ(krEntry.m_fPitch, 1.0f);
    EXPECT_EQ(krEntry.m_fHearing, 50.0f);
    const cln::CAtmoSoundEntry& krBad = m_xMgr.GetEntry(2 + (0 + 1 * 2) * 9);
    // A bad playlist costs the entry only that playlist; its waves stay loaded.
    EXPECT_EQ(std::string(krBad.m_asWaves[0].c_str()), "b.wav");
    EXPECT_TRUE(krBad.m_vxPlaylist.empty());
    EXPECT_TRUE(xLog.Has("Invalid Token in PlayList in Bad.txt mat1:0:2\n"));
    EXPECT_TRUE(xLog.Has("Invalid Token in EventPlayList in Bad.txt mat1:0:2\n"));

    // A missing set leaves silence without a message.
    xLog.Clear();
    m_xMgr.LoadAtmos(YStr("None.txt"));
    // Entry 13 held a.wav from the first set, so its being empty shows that the old set was
    // dropped even though the new one does not exist.
    EXPECT_TRUE(m_xMgr.GetEntry(13).m_asWaves[0].IsEmpty());
    EXPECT_TRUE(xLog.Texts("Zem.Client.AtmoSoundMgrClient").empty());
}

TEST_F(AtmoTest, ServerMessagesClearOrLoadAndNamesStayInTheirFolder)
{
    LoadDefaultSet();
    CEvtPointer xStop, xLoad, xOther, xEscape;
    ASSERT_TRUE(ZEM::BuildSAtmo0(xStop));
    ASSERT_TRUE(ZEM::BuildSAtmo1(xLoad, YStr("Set.txt")));
    // Operation 7 on the same channel stands for a message the manager does not know; it has to
    // leave the loaded set as it is.
    ASSERT_TRUE(ZEM::BuildCmdNoArgs(xOther, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SAtmo), 7));
    ASSERT_TRUE(ZEM::BuildSAtmo1(xEscape, YStr("../../Set.txt")));

    // The result does not report success: clearing returns false and a load request returns true,
    // even the refused one further down.
    EXPECT_FALSE(m_xMgr.HandleAtmoMsg(xStop));
    EXPECT_TRUE(m_xMgr.GetEntry(2).m_asWaves[0].IsEmpty());
    EXPECT_TRUE(m_xMgr.HandleAtmoMsg(xLoad));
    EXPECT_EQ(std::string(m_xMgr.GetEntry(2).m_asWaves[0].c_str()), "m2h0.wav");
    EXPECT_FALSE(m_xMgr.HandleAtmoMsg(xOther));
    EXPECT_EQ(std::string(m_xMgr.GetEntry(2).m_asWaves[0].c_str()), "m2h0.wav");

    tltest::CLogCapture xLog;
    EXPECT_TRUE(m_xMgr.HandleAtmoMsg(xEscape));
    EXPECT_TRUE(xLog.Has("SAtmo 1: payload refused, atmospheres cleared"));
    EXPECT_TRUE(m_xMgr.GetEntry(2).m_asWaves[0].IsEmpty());
    // Names that reach the load still stay in the templates' folder.
    for (const char* pkName : {"../Set.txt", "Sub/../../Set.txt", "C:/Set.txt", "/Set.txt"}) {
        // A good set is loaded before each bad name, as otherwise entry 2 would be empty already
        // and the last check would prove nothing.
        m_xMgr.LoadAtmos(YStr("Set.txt"));
        xLog.Clear();
        m_xMgr.LoadAtmos(YStr(pkName));
        EXPECT_TRUE(xLog.Has((std::string("Atmosphere set refused: ") + pkName).c_str())) << pkName;
        EXPECT_TRUE(m_xMgr.GetEntry(2).m_asWaves[0].IsEmpty()) << pkName;
    }
}

TEST_F(AtmoTest, ClimbingOverTheSameGroundSwitchesAtOnceAndFadesByTheFourthRoot)
{
    LoadDefaultSet();
    PutListener(100.0f, 100.0f, 12.0f);
    TickAt(1000);
    // The wait must be exceeded, not just reached: 1500 is exactly 500 ms after the first tick and
    // stays silent, 1501 starts the sound.
    TickAt(1500);
    EXPECT_EQ(CurrentWave(), "");
    TickAt(1501);
    ASSERT_EQ(CurrentWave(), "m2h0.wav");
    const atmotest::CPlayed& krFirst = m_xSound.At(m_xMgr.GetCurrent().m_iHandle);
    EXPECT_TRUE(krFirst.m_bLoop);
    // This long step completes the opening fade, so the next one starts from full volume.
    TickAt(10000);
    EXPECT_FALSE(m_xMgr.IsFading());
    EXPECT_EQ(m_xSound.At(m_xMgr.GetCurrent().m_iHandle).m_iVolume, 80);

    // 13 above the ground of 10: high, same class, FadeDelayHeight -1.
    const int32_t iOld = m_xMgr.GetCurrent().m_iHandle;
    PutListener(100.0f, 100.0f, 23.0f);
    TickAt(10100);
    ASSERT_EQ(CurrentWave(), "m2h1.wav");
    // The level falls by speed * milliseconds * 0.00015, here 2 * 100 * 0.00015 = 0.03, to 0.97.
    // The fourth root gives the new sound 33 of 80 and leaves the old one 79, so both are well
    // audible early in the fade.
    const float fLevel = 1.0f - 2.0f * 100.0f * 0.00015f;
    EXPECT_EQ(m_xSound.At(m_xMgr.GetCurrent().m_iHandle).m_iVolume,
              static_cast<int32_t>(std::pow(1.0f - fLevel, 0.25f) * 80.0f));
    EXPECT_EQ(m_xSound.At(iOld).m_iVolume, static_cast<int32_t>(std::pow(fLevel, 0.25f) * 80.0f));
    // A long frame drives the level below 0: the fade ends, the old sound
    // stops.
    TickAt(20000);
    EXPECT_FALSE(m_xMgr.IsFading());
    EXPECT_EQ(m_xSound.At(m_xMgr.GetCurrent().m_iHandle).m_iVolume, 80);
    // The old handle was saved before the switch, because GetCurrent names only the new sound by
    // now.
    EXPECT_FALSE(m_xSound.At(iOld).m_bPlaying);
}

TEST_F(AtmoTest, AMaterialChangeWaitsForTheFadeDelayAndGoingBackCancelsIt)
{
    LoadDefaultSet();
    // The grid is 100 blocks wide and indexed x + y * 100, so 5 is block (5, 0), where the
    // listener's x of 170 falls.
    m_xWorld.m_xMaterials[5] = 4;  // block (5, 0): rock
    // The changed material would go unnoticed without this, as the grid was already read in the
    // fixture's constructor.
    ReloadMap();
    PutListener(100.0f, 10.0f, 12.0f);
    TickAt(1000);
    TickAt(1501);
    TickAt(9000);
    ASSERT_EQ(CurrentWave(), "m2h0.wav");

    PutListener(170.0f, 10.0f, 12.0f);
    TickAt(10000);
    TickAt(10200);
    // Back on grass before the 500 ms: dropped; out again: a new wait.
    PutListener(100.0f, 10.0f, 12.0f);
    TickAt(10300);
    PutListener(170.0f, 10.0f, 12.0f);
    // The new wait starts here. At 10600 more than 500 ms have passed since the first step onto
    // rock, so hearing grass then proves the first wait was dropped. 10900 is exactly 500 ms after
    // this tick, and 10901 switches.
    TickAt(10400);
    TickAt(10600);
    EXPECT_EQ(CurrentWave(), "m2h0.wav");
    TickAt(10900);
    EXPECT_EQ(CurrentWave(), "m2h0.wav");
    TickAt(10901);
    EXPECT_EQ(CurrentWave(), "m4h0.wav");
}

TEST_F(AtmoTest, TheGroundClassComesFromWaterForestOrTheScreenCentre)
{
    LoadDefaultSet();
    m_xWorld.m_xMaterials[3 + 3 * 100] = 1;  // water
    // Forest has to exceed one half: 0.6 turns block (5, 5) into class 8, while 0.5 leaves block
    // (6, 6) as grass, class 2.
    m_xWorld.m_xForest[5 + 5 * 100] = 0.6f;
    m_xWorld.m_xForest[6 + 6 * 100] = 0.5f;
    ReloadMap();
    // Each row names the listener, whether the screen centre hits the ground and where, and the
    // expected wave, whose name holds both class and height. The two rows at height 40 differ only
    // in the pick: without a hit the ground under the listener decides.
    const struct
    {
        Vec3 m_vListener;
        bool m_bPick;
        Vec3 m_vPick;
        const char* m_pkWave;
    } kaxCases[] = {
        // Over water 16 is 14 above the sea level of 2: high.
        {Vec3(100.0f, 100.0f, 16.0f), false, Vec3(), "m1h1.wav"},
        // Over grass 16 is 6 above the ground.
        {Vec3(10.0f, 10.0f, 16.0f), false, Vec3(), "m2h0.wav"},
        {Vec3(170.0f, 170.0f, 12.0f), false, Vec3(), "m8h0.wav"},
        {Vec3(200.0f, 200.0f, 12.0f), false, Vec3(), "m2h0.wav"},
        // 30 above ground: the class under the screen centre.
        {Vec3(10.0f, 10.0f, 40.0f), true, Vec3(170.0f, 170.0f, 0.0f), "m8h1.wav"},
        {Vec3(10.0f, 10.0f, 40.0f), false, Vec3(), "m2h1.wav"},
        // Outside the map: clamped to its edge block.
        {Vec3(-50.0f, 9000.0f, 12.0f), false, Vec3(), "m2h0.wav"},
    };
    int64_t iNow = 1000;
    for (const auto& krCase : kaxCases) {
        // Clearing and reloading make each row start from silence, so the wave it hears cannot be
        // left over from the row before.
        m_xMgr.ClearAtmos();
        m_xMgr.LoadAtmos(YStr("Set.txt"));
        m_xSound.m_vListener = krCase.m_vListener;
        m_xWorld.m_bPick = krCase.m_bPick;
        m_xWorld.m_vPick = krCase.m_vPick;
        TickAt(iNow);
        TickAt(iNow + 501);
        EXPECT_EQ(CurrentWave(), krCase.m_pkWave) << krCase.m_vListener.x << "," << krCase.m_vListener.y;
        // The big jump gives a running fade one very long frame, which ends it before the next row
        // begins.
        iNow += 100000;
        TickAt(iNow);
    }
}

TEST_F(AtmoTest, NothingPlaysBeforeTheGameOrWithoutAMap)
{
    LoadDefaultSet();
    TickAt(1000);
    TickAt(1501);
    ASSERT_EQ(CurrentWave(), "m2h0.wav");
    const int32_t iHandle = m_xMgr.GetCurrent().m_iHandle;
    // Leaving the started state has to stop the sound on the next tick and forget its handle,
    // without a fade.
    m_xWorld.m_bStarted = false;
    TickAt(1600);
    EXPECT_FALSE(m_xSound.At(iHandle).m_bPlaying);
    EXPECT_EQ(m_xMgr.GetCurrent().m_iHandle, -1);
    m_xWorld.m_bStarted = true;
    EXPECT_TRUE(m_xMgr.OnTerrainEvent(Vesk::CTerrain::MakeMapClosedEvent()));
    // Counting the played sounds catches a start on any channel. The two ticks lie 4 s apart, well
    // beyond the 500 ms wait, so a sound would have had time to begin.
    const size_t iPlayed = m_xSound.m_vxPlayed.size();
    TickAt(5000);
    TickAt(9000);
    EXPECT_EQ(m_xSound.m_vxPlayed.size(), iPlayed);
}

// With a playlist the sound is played once and not looped; when it has ended, the list decides
// what comes next. Here that is a pause of 1000 ms and then wave 2 again.
TEST_F(AtmoTest, APlaylistRestartsTheStoppedSoundAndEventsPlayOnTop)
{
    WriteSet("List.txt", "Root {\n\tmat0:0:2 {\n\t\twav1 = 'a.wav'\n\t\twav2 = 'b.wav'\n\t\tvolume = '60'\n"
                         "\t\tplaylist = 'W2, P1000'\n\t\teventplaylist = 'E1-1-1-2-2-110-110-40-40'\n\t}\n}\n");
    m_xMgr.LoadAtmos(YStr("List.txt"));
    TickAt(1000);
    TickAt(1501);
    ASSERT_EQ(CurrentWave(), "b.wav");
    EXPECT_FALSE(m_xSound.At(m_xMgr.GetCurrent().m_iHandle).m_bLoop);
    TickAt(9000);
    // The double does not end sounds by itself, so the test plays the part of the sound running
    // out.
    m_xSound.At(m_xMgr.GetCurrent().m_iHandle).m_bPlaying = false;
    // The pause starts when the sound has stopped; after it the wave again.
    TickAt(9001);
    const size_t iBefore = m_xSound.m_vxPlayed.size();
    TickAt(9500);
    EXPECT_EQ(m_xSound.m_vxPlayed.size(), iBefore);
    // The pause began at 9001, so 9500 is still inside it and 10001 is the first moment after it.
    TickAt(10001);
    EXPECT_EQ(CurrentWave(), "b.wav");
    EXPECT_EQ(m_xSound.At(m_xMgr.GetCurrent().m_iHandle).m_iVolume, 60);
    // The event played "a.wav" at volume 40 and pitch 1.1.
    bool bEvent = false;
    // The event uses wave 1 and the playlist wave 2, so the name a.wav is enough to pick the event
    // out. Its pitch is given in percent: 110 becomes 1.1.
    for (const atmotest::CPlayed& krPlayed : m_xSound.m_vxPlayed) {
        if (krPlayed.m_sWave == "a.wav") {
            bEvent = true;
            EXPECT_EQ(krPlayed.m_iVolume, 40);
            EXPECT_NEAR(krPlayed.m_fPitch, 1.1f, 1e-5f);
        }
    }
    EXPECT_TRUE(bEvent);
}

// Looks up one attribute of a fake object. The flag keeps a missing key apart from one with an
// empty value.
YStr AtmoAttr(const char* p_pkKey, const std::map<std::string, std::string>& p_krxValues, bool& po_rbFound)
{
    const auto xIt = p_krxValues.find(p_pkKey);
    po_rbFound = xIt != p_krxValues.end();
    return po_rbFound ? YStr(xIt->second.c_str()) : YStr();
}

void AtmoAddEmitter(cln::CAtmoSoundMgrClient& p_rxMgr, int32_t p_iId, const Vec3& p_krvPos,
                    std::map<std::string, std::string> p_xValues, const Vec3& p_krvDir = Vec3(1.0f, 0.0f, 0.0f))
{
    // emplace does not overwrite, so a wav1 passed by the caller wins over the default name made
    // from the id.
    p_xValues.emplace("wav1", "e" + std::to_string(p_iId) + ".wav");
    // The map is captured by value, so the callback does not depend on this function's locals
    // after it returns.
    p_rxMgr.OnObjAdded(p_iId, p_krvPos, p_krvDir, [p_xValues](const char* p_pkKey, YStr& po_rsValue) {
        bool bFound = false;
        po_rsValue = AtmoAttr(p_pkKey, p_xValues, bFound);
        return bFound;
    });
}

TEST_F(AtmoTest, TheTenNearestAudibleEmittersPlay)
{
    PutListener(100.0f, 100.0f, 12.0f);
    // Ids 256 apart share a bucket.
    for (int32_t i = 0; i < 12; ++i) {
        // The twelve stand in a row at x 102, 104 and so on up to 124. With ten channels the
        // farthest one heard is at 120, which the loop below checks.
        AtmoAddEmitter(m_xMgr, 5 + i * 256, Vec3(100.0f + 2.0f * static_cast<float>(i + 1), 100.0f, 12.0f), {});
    }
    // This one is 40 away, beyond the default hearing distance of 32, and is not a candidate at
    // all.
    AtmoAddEmitter(m_xMgr, 9000, Vec3(100.0f, 140.0f, 12.0f), {});
    TickAt(1000);
    ASSERT_EQ(m_xSound.NumPlaying3D(), 10);
    for (const atmotest::CPlayed& krPlayed : m_xSound.m_vxPlayed) {
        EXPECT_LE(krPlayed.m_x3D.m_vPos.x, 120.0f);
        EXPECT_EQ(krPlayed.m_x3D.m_fHearing, 32.0f);
        EXPECT_FALSE(krPlayed.m_x3D.m_bCone);
    }
    // The listener moves: the first leaves hearing range and stops, the
    // nearest of the others takes its channel.
    PutListener(135.0f, 100.0f, 12.0f);
    TickAt(1100);
    // Handle 0 belongs to the nearest emitter, at 102, which is now 33 away. Of the two silent
    // ones, 124 is 11 away and 122 is 13, so the one at 124 gets the free channel.
    EXPECT_FALSE(m_xSound.At(0).m_bPlaying);
    EXPECT_EQ(m_xSound.NumPlaying3D(), 10);
    EXPECT_EQ(m_xMgr.NumEmitters(), 13);

    // Deleting an emitter stops its channel; an unknown id is logged.
    tltest::CLogCapture xLog;
    // This is the emitter at 124, which plays since the move, so the count drops by one.
    m_xMgr.OnObjDeleted(5 + 11 * 256);
    EXPECT_EQ(m_xSound.NumPlaying3D(), 9);
    m_xMgr.OnObjDeleted(77);
    EXPECT_TRUE(xLog.Has("delete obj 77 - NOT FOUND!"));
    // The unknown id changes nothing: 13 emitters less the one really deleted.
    EXPECT_EQ(m_xMgr.NumEmitters(), 12);
    m_xMgr.Clear();
    EXPECT_EQ(m_xSound.NumPlaying3D(), 0);
    EXPECT_EQ(m_xMgr.NumEmitters(), 0);
}

TEST_F(AtmoTest, EmitterFlagsAndAttributesDecideHowTheyPlay)
{
    PutListener(100.0f, 100.0f, 12.0f);
    // All four emitters are 4 away from the listener, so distance does not decide which of them
    // play.
    AtmoAddEmitter(m_xMgr, 1, Vec3(104.0f, 100.0f, 12.0f), {{"flags", "2"}});
    AtmoAddEmitter(m_xMgr, 2, Vec3(96.0f, 100.0f, 12.0f),
                   {{"flags", "1"},
                    {"innerconeangle", "30"},
                    {"outerconeangle", "90"},
                    {"coneoutsidevolume", "20"},
                    {"volume", "70"},
                    {"pitch", "1.5"},
                    {"minfadedist", "3"},
                    {"maxfadedist", "inf"}},
                   Vec3(0.0f, 1.0f, 0.0f));
    AtmoAddEmitter(m_xMgr, 3, Vec3(100.0f, 104.0f, 12.0f), {{"maxhearingdist", "0"}});
    AtmoAddEmitter(m_xMgr, 4, Vec3(100.0f, 96.0f, 12.0f), {{"maxhearingdist", "nan"}, {"flags", "6"}});
    TickAt(1000);
    ASSERT_EQ(m_xSound.NumPlaying3D(), 2);
    // Equal distances leave the starting order open, so the cone emitter is found by its wave
    // name.
    const atmotest::CPlayed& krCone = m_xSound.At(0).m_sWave == "e2.wav" ? m_xSound.At(0) : m_xSound.At(1);
    ASSERT_EQ(krCone.m_sWave, "e2.wav");
    EXPECT_TRUE(krCone.m_x3D.m_bCone);
    EXPECT_EQ(krCone.m_x3D.m_vDir.y, 1.0f);
    EXPECT_EQ(krCone.m_x3D.m_iInnerAngle, 30);
    EXPECT_EQ(krCone.m_x3D.m_iOuterAngle, 90);
    EXPECT_EQ(krCone.m_x3D.m_iOutsideVolume, 20);
    EXPECT_EQ(krCone.m_x3D.m_iVolume, 70);
    EXPECT_EQ(krCone.m_x3D.m_fPitch, 1.5f);
    EXPECT_EQ(krCone.m_x3D.m_fMinFade, 3.0f);
    // An infinite fade distance is replaced by a large finite one.
    EXPECT_EQ(krCone.m_x3D.m_fMaxFade, 1000000.0f);
    // Window-only (bit 1) waits for the window.
    m_xWorld.m_bWindow = true;
    TickAt(1100);
    EXPECT_EQ(m_xSound.NumPlaying3D(), 3);
    EXPECT_EQ(m_xSound.m_vxPlayed.back().m_sWave, "e1.wav");

    // Moving an emitter stops its channel; it starts again at its new place.
    AtmoAddEmitter(m_xMgr, 1, Vec3(110.0f, 100.0f, 12.0f), {{"flags", "2"}});
    EXPECT_EQ(m_xSound.NumPlaying3D(), 2);
    TickAt(1200);
    EXPECT_EQ(m_xSound.m_vxPlayed.back().m_x3D.m_vPos.x, 110.0f);
}

TEST_F(AtmoTest, TheEditorDrawsVolumesAndTheListener)
{
    AtmoAddEmitter(m_xMgr, 1, Vec3(10.0f, 20.0f, 5.0f), {{"minfadedist", "4"}});
    AtmoAddEmitter(m_xMgr, 2, Vec3(30.0f, 20.0f, 5.0f),
                   {{"flags", "1"}, {"innerconeangle", "30"}, {"outerconeangle", "90"}, {"maxhearingdist", "40"}},
                   Vec3(0.0f, 1.0f, 0.0f));
    PutListener(50.0f, 60.0f, 25.0f);
    atmotest::CDraw xDraw;
    m_xMgr.DrawDebug(xDraw);
    // Both displays are off by default, so the first call draws nothing.
    EXPECT_TRUE(xDraw.m_vsCalls.empty());
    m_xMgr.SetDisplayVolumes(true);
    m_xMgr.SetDisplayListener(true);
    m_xMgr.DrawDebug(xDraw);
    // The plain emitter's sphere takes its radius from minfadedist. The cones are as long as
    // maxhearingdist, with the inner angle in red and the outer in blue. The listener's line drops
    // from height 25 to the ground at 10.
    EXPECT_EQ(xDraw.m_vsCalls, (std::vector<std::string>{
                                   "sphere 10,20,5 r4 red",
                                   "cone 30,20,5 dir 0,1,0 a30 l40 red",
                                   "cone 30,20,5 dir 0,1,0 a90 l40 blue",
                                   "sphere 50,60,25 r1 yellow",
                                   "line 50,60,25 50,60,10 red",
                               }));
}

class AtmoRegionHost : public cln::IRegionMgrHost
{
public:
    // Reports success without sending anything, and the missing event interface below it keeps the
    // region manager on its own, so regions come only from the test.
    bool SendToServer(const CEvtPointer&) override { return true; }
    IEvtInterface* GetEvtInterface() const override { return nullptr; }
};

TEST_F(AtmoTest, MusicRegionsAreEnteredAndLeftOnce)
{
    AtmoRegionHost xHost;
    CRegionMgrClient xRegions(xHost);
    ZEM::CRegionBase xRegion;
    // The prefix marks a music region; the rest of the name is what the music double receives.
    xRegion.SetName(YStr("music:forest"));
    xRegion.AddSubRegion(ZEM::CSubRegion::RT_Rect, Vec3(100.0f, 100.0f, 0.0f), Vec3(20.0f, 20.0f, 500.0f));
    xRegions.UpdateRegion(xRegion);
    m_xMgr.SetRegions(&xRegions);

    PutListener(10.0f, 10.0f, 12.0f);
    TickAt(1000);
    PutListener(100.0f, 100.0f, 12.0f);
    TickAt(1100);
    // A second tick inside, and another outside at the end, show that a region is reported when it
    // changes and not on each tick.
    TickAt(1200);
    PutListener(10.0f, 10.0f, 12.0f);
    TickAt(1300);
    TickAt(1400);
    EXPECT_EQ(m_xMusic.m_vsCalls, (std::vector<std::string>{"enter forest", "leave"}));
}

TEST_F(AtmoTest, TheTerrainSinkLeavesItsSourceAtUnsubscribeAndDestruction)
{
    // The source is declared outside the block so that it outlives the manager and can be asked
    // for its subscribers afterwards.
    CEvtSource xSource;
    {
        cln::CAtmoSoundMgrClient xMgr;
        xMgr.Init(&xSource, nullptr);
        EXPECT_EQ(xSource.NumSubscribers(), 1);
        xMgr.Unsubscribe();
        EXPECT_EQ(xSource.NumSubscribers(), 0);
        // Unsubscribing twice must do no harm, and a later Init has to subscribe again.
        xMgr.Unsubscribe();
        xMgr.Init(&xSource, nullptr);
        EXPECT_EQ(xSource.NumSubscribers(), 1);
        // These are the manager's own values with a null second argument to Init; the fixture's
        // settings belong to a different manager.
        EXPECT_EQ(xMgr.GetSettings().m_iFadeSpeed, 3);
        EXPECT_EQ(xMgr.GetSettings().m_iFadeDelay, 2000);
    }
    // The manager was still subscribed when the block ended, so this checks its destructor.
    EXPECT_EQ(xSource.NumSubscribers(), 0);
}

TEST_F(AtmoTest, AChangedSetIsReloadedWhenAutoUpdateIsOn)
{
    LoadDefaultSet();
    WriteSet("Set.txt", "Root {\n\tmat0:0:2 {\n\t\twav1 = 'new.wav'\n\t}\n}\n");
    // The file on disk is already new, but without auto-update the tick keeps the loaded set.
    m_xWorld.m_bChanged = true;
    TickAt(1000);
    EXPECT_EQ(std::string(m_xMgr.GetEntry(2).m_asWaves[0].c_str()), "m2h0.wav");
    m_xMgr.SetAutoUpdate(true);
    // Set again so that the result does not depend on whether the earlier tick used up the mark.
    m_xWorld.m_bChanged = true;
    TickAt(1100);
    EXPECT_EQ(std::string(m_xMgr.GetEntry(2).m_asWaves[0].c_str()), "new.wav");
}

}  // namespace
