/*
 * Checks how sound events get into CSoundEventMgr, from script files or from a table sent by
 * another manager, and how one sound of an event is then picked. Both ways in apply the same
 * rules: bad sounds are dropped with a log line, names are lowered and the total weight is summed
 * from the sounds that remain. The fixture writes two script files into a temporary folder; tests
 * load them directly or through Init, which reads list files first. The file check is a static
 * switch, so tests that turn it on turn it off again.
 */
#include "ModelTestSupport.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemSoundEventMgr.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZEM;
using modeltest::CLogCapture;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

namespace {

// Covers copying between entries (Hit), weights (Weighted), an event that loses all its sounds
// (AllFail) and fade limits (Fades). A value after a sound's name, as in sound2 = 'sound', names
// the entry whose settings it starts from.
const char* const kpkEventsText = "Root {\n"
                                  "\tSoundPath = 'units/'\n"
                                  "\tHit {\n"
                                  "\t\tglobal = '0'\n"
                                  "\t\tsound {\n"
                                  "\t\t\twav = 'a.wav'\n"
                                  "\t\t\tpitch = '1.5'\n"
                                  "\t\t}\n"
                                  "\t\tsound2 = 'sound' {\n"
                                  "\t\t\tvolume = '50'\n"
                                  "\t\t}\n"
                                  "\t\tsoundx = 'nosuch' {\n"
                                  "\t\t\twav = 'c.wav'\n"
                                  "\t\t\tbogus = '1'\n"
                                  "\t\t}\n"
                                  "\t}\n"
                                  "\tWeighted {\n"
                                  "\t\tsound1 {\n"
                                  "\t\t\twav = '1.wav'\n"
                                  "\t\t}\n"
                                  "\t\tsound2 {\n"
                                  "\t\t\twav = '2.wav'\n"
                                  "\t\t}\n"
                                  "\t\tsound3 {\n"
                                  "\t\t\twav = '3.wav'\n"
                                  "\t\t\trandomweight = '2'\n"
                                  "\t\t}\n"
                                  "\t}\n"
                                  "\tAllFail {\n"
                                  "\t\tsound {\n"
                                  "\t\t\twav = 'x.wav'\n"
                                  "\t\t\trandomweight = '0'\n"
                                  "\t\t}\n"
                                  "\t\tsound2 {\n"
                                  "\t\t\twav = 'y.wav'\n"
                                  "\t\t\tminfadedistance = '0'\n"
                                  "\t\t}\n"
                                  "\t}\n"
                                  "\tFades {\n"
                                  "\t\tsequential = '1'\n"
                                  "\t\tsound {\n"
                                  "\t\t\twav = 'f.wav'\n"
                                  "\t\t\tmaxfadedistance = '50'\n"
                                  "\t\t\tminfadedistance = '80'\n"
                                  "\t\t}\n"
                                  "\t\tsound2 {\n"
                                  "\t\t\twav = 'g.wav'\n"
                                  "\t\t\tmaxfadedistance = '200000'\n"
                                  "\t\t}\n"
                                  "\t\tsound3 {\n"
                                  "\t\t\twav = 'h.wav'\n"
                                  "\t\t}\n"
                                  "\t}\n"
                                  "}\n";

// No sound path here, so the names stand as written.
const char* const kpkMoreText = "Root {\n"
                                "\tHIT {\n"
                                "\t\tsound {\n"
                                "\t\t\twav = 'other.wav'\n"
                                "\t\t}\n"
                                "\t}\n"
                                "\tEvil {\n"
                                "\t\tsound {\n"
                                "\t\t\twav = '../../secret.wav'\n"
                                "\t\t}\n"
                                "\t\tsound2 {\n"
                                "\t\t\twav = '\xA7"
                                "abs.wav'\n"
                                "\t\t}\n"
                                "\t\tsound3 {\n"
                                "\t\t\twav = 'C:/windows/x.wav'\n"
                                "\t\t}\n"
                                "\t\tsound4 {\n"
                                "\t\t\twav = 'fine.wav'\n"
                                "\t\t}\n"
                                "\t}\n"
                                "\tdummy_silence {\n"
                                "\t\tsound {\n"
                                "\t\t\twav = 'dummy_silence.wav'\n"
                                "\t\t}\n"
                                "\t}\n"
                                "}\n";

const char* const kpkInit = "Data/Base/Scripts/Server/Init/";

// A new folder and manager are made for each test. SetUp just writes the files; nothing is loaded
// until LoadBoth or Init runs.
class CSoundEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xDir.Write(std::string(kpkInit) + "events.txt", kpkEventsText);
        m_xDir.Write(std::string(kpkInit) + "more.txt", kpkMoreText);
    }
    YStr Root() const { return m_xDir.Path().c_str(); }
    // The manager quotes this full path in its log lines, so the expected messages are put
    // together from it.
    YStr InitFile(const char* p_pkName) const { return Root() + "/" + kpkInit + p_pkName; }
    // Loads both files in order.
    void LoadBoth()
    {
        // The order decides the indices: Hit 0, Weighted 1 and Fades 2 from the first file, then
        // Evil 3 from the second. AllFail and dummy_silence take no index.
        ASSERT_TRUE(m_xMgr.LoadFile(InitFile("events.txt")));
        ASSERT_TRUE(m_xMgr.LoadFile(InitFile("more.txt")));
    }
    // A missing event fails the test but yields an empty one, so the caller can go on without a
    // null check.
    const CSoundEvent& Event(const char* p_pkName)
    {
        const CSoundEvent* pxEvent = m_xMgr.GetEvent(p_pkName);
        EXPECT_NE(pxEvent, nullptr) << p_pkName;
        static const CSoundEvent kxNone;
        return pxEvent != nullptr ? *pxEvent : kxNone;
    }

    modeltest::CTempDir m_xDir;
    CSoundEventMgr m_xMgr;
};

}  // namespace

TEST_F(CSoundEventTest, SoundsCopyEarlierEntriesAndNamesIgnoreCase)
{
    CLogCapture xLog;
    LoadBoth();
    EXPECT_EQ(m_xMgr.GetEventIndex("hit"), 0);
    EXPECT_EQ(m_xMgr.GetEventIndex("HIT"), 0);
    const CSoundEvent& krHit = Event("Hit");
    EXPECT_FALSE(krHit.m_bGlobal);
    ASSERT_EQ(krHit.m_axSounds.NumEntries(), 3);
    // The first definition stays; the later file's "HIT" is ignored.
    EXPECT_EQ(krHit.m_axSounds[0].m_sFile, "units/a.wav");
    EXPECT_EQ(krHit.m_axSounds[1].m_sFile, "units/a.wav");
    // The copy keeps file and pitch and changes just the volume. The entry it came from still has
    // 100, so the two share nothing.
    EXPECT_EQ(krHit.m_axSounds[1].m_iVolume, 50);
    EXPECT_EQ(krHit.m_axSounds[1].m_fPitch, 1.5f);
    EXPECT_EQ(krHit.m_axSounds[0].m_iVolume, 100);
    // Naming a missing entry starts from the defaults.
    EXPECT_EQ(krHit.m_axSounds[2].m_sFile, "units/c.wav");
    EXPECT_EQ(krHit.m_axSounds[2].m_fPitch, 1.0f);
    // An unknown parameter is logged, but the sound is kept.
    EXPECT_TRUE(xLog.Has("Invalid Sound Node Parameter: 'bogus' in File: '" +
                         std::string(InitFile("events.txt").c_str()) + "'"));
    // Three sounds without a randomweight count 1 each.
    EXPECT_EQ(krHit.m_iTotalWeight, 3);
}

TEST_F(CSoundEventTest, FadeDistancesAreRepairedOrFailTheSound)
{
    CLogCapture xLog;
    LoadBoth();
    // One sound fails for its weight of 0 and the other for its minfadedistance of 0. An event
    // left without sounds is not stored.
    EXPECT_EQ(m_xMgr.GetEventIndex("allfail"), -1);
    const CSoundEvent& krFades = Event("fades");
    ASSERT_EQ(krFades.m_axSounds.NumEntries(), 3);
    // The maximum of 50 lies below the minimum of 80 and is raised to it; below, 200000 is cut to
    // 100000. Neither costs the event its sound.
    EXPECT_EQ(krFades.m_axSounds[0].m_fMaxFadeDist, 80.0f);
    EXPECT_EQ(krFades.m_axSounds[1].m_fMaxFadeDist, 100000.0f);
    EXPECT_TRUE(xLog.Has("maxfadedistance must be greater or equal to minfadedistance: 'units/f.wav' in File: '" +
                         std::string(InitFile("events.txt").c_str()) + "'"));
    EXPECT_TRUE(xLog.Has("minfadedistance must be greater than 0: 'units/y.wav' in File: '" +
                         std::string(InitFile("events.txt").c_str()) + "'"));
    // Sequential events take the counter modulo the count, without sign.
    EXPECT_EQ(CSoundEventMgr::PickSound(krFades, 4), 1);
    // A signed remainder would give -2 here, which is no index; the result must lie in 0..2.
    EXPECT_EQ(CSoundEventMgr::PickSound(krFades, -2), 2);
}

TEST_F(CSoundEventTest, WeightsPickByTheRunningSum)
{
    LoadBoth();
    const CSoundEvent& krWeighted = Event("weighted");
    ASSERT_EQ(krWeighted.m_iTotalWeight, 4);
    // The weights 1, 1 and 2 give running sums 1, 2 and 4. The number is taken modulo 4: 0 picks
    // the first sound, 1 the second, 2 and 3 the third, and 4 starts over.
    const int32_t kviExpected[] = {0, 1, 2, 2, 0, 1, 2, 2};
    for (uint32_t r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(PickSoundFor(krWeighted, r), kviExpected[r]);
    }
    // Without a counter the choice is random for this event, so just the range can be checked.
    const int32_t kiPicked = CSoundEventMgr::PickSound(krWeighted);
    EXPECT_TRUE(kiPicked >= 0 && kiPicked < 3);
    // An event without sounds has a total of 0, which must be caught before the modulo.
    EXPECT_EQ(PickSoundFor(CSoundEvent(), 5), -1);
}

TEST_F(CSoundEventTest, HostileSoundNamesFailTheSound)
{
    CLogCapture xLog;
    LoadBoth();
    const CSoundEvent& krEvil = Event("evil");
    // Three names are refused: one climbs out with "..", one begins with the byte 0xA7 and one
    // names a drive. Their neighbour is unaffected.
    ASSERT_EQ(krEvil.m_axSounds.NumEntries(), 1);
    EXPECT_EQ(krEvil.m_axSounds[0].m_sFile, "fine.wav");
    EXPECT_EQ(m_xMgr.GetEventIndex("dummy_silence"), -1);
    // A lower bound, because loading the first file logs lines of its own.
    EXPECT_GE(CLogCapture::Lines().size(), 3u);
}

TEST_F(CSoundEventTest, InitReadsBothListsAndSkipsEntriesThatLeaveTheFolder)
{
    m_xDir.Write(std::string(kpkInit) + "soundevents.txt",
                 "Root {\n\ta = 'events.txt'\n\tb = '../../../../../escape.txt'\n}\n");
    CSoundEventMgr xNoAcks;
    // UnitAcks.txt does not exist yet, so Init reports failure, but the events of the first list
    // are loaded all the same.
    EXPECT_FALSE(xNoAcks.Init(Root()));
    EXPECT_EQ(xNoAcks.GetEventIndex("weighted"), 1);

    m_xDir.Write(std::string(kpkInit) + "UnitAcks.txt", "Root {\n\ta = 'more.txt'\n}\n");
    CLogCapture xLog;
    ASSERT_TRUE(m_xMgr.Init(Root()));
    EXPECT_EQ(m_xMgr.NumEvents(), 4);
    // The files of soundevents.txt are read before those of UnitAcks.txt, so Evil comes last.
    EXPECT_EQ(m_xMgr.GetEventIndex("evil"), 3);
    EXPECT_EQ(std::string(CSoundEventMgr::GetSoundFolder().c_str()),
              std::string(Root().c_str()) + "/Data/Base/Audio/Sound/");
    DynArray<YStr> vsNames;
    vsNames.AddEntry("x");
    // Names are added behind what the array already holds, and the return value is the new length:
    // "x" plus "hit" makes 2. The match is on the start of the name and ignores case; "weighted"
    // also contains an h but is not found.
    EXPECT_EQ(m_xMgr.GetSoundEvents("H", vsNames), 2);
    EXPECT_EQ(vsNames[1], "hit");
    // An empty prefix matches all four events, so 2 + 4 = 6.
    EXPECT_EQ(m_xMgr.GetSoundEvents("", vsNames), 6);
    m_xMgr.Clear();
    EXPECT_EQ(m_xMgr.GetEventIndex("hit"), -1);
}

TEST_F(CSoundEventTest, ExistenceCheckFailsMissingFiles)
{
    // The one sound file that exists, so the other two sounds of Weighted must be dropped.
    m_xDir.Write("Data/Base/Audio/Sound/units/1.wav", "x");
    m_xDir.Write(std::string(kpkInit) + "soundevents.txt", "Root {\n\ta = 'events.txt'\n}\n");
    m_xDir.Write(std::string(kpkInit) + "UnitAcks.txt", "Root {\n}\n");
    // Has to be set before Init, since files are looked for while loading. It is static and would
    // stay on for later tests, whose sound files mostly do not exist.
    CSoundEventMgr::SetCheckFiles(true);
    CLogCapture xLog;
    EXPECT_TRUE(m_xMgr.Init(Root()));
    CSoundEventMgr::SetCheckFiles(false);
    const CSoundEvent& krWeighted = Event("weighted");
    ASSERT_EQ(krWeighted.m_axSounds.NumEntries(), 1);
    EXPECT_EQ(krWeighted.m_axSounds[0].m_sFile, "units/1.wav");
    EXPECT_TRUE(
        xLog.Has("Missing Sound File: 'units/2.wav' in File: '" + std::string(InitFile("events.txt").c_str()) + "'"));
}

TEST_F(CSoundEventTest, TheTableTravelsWholeAsSSoundZero)
{
    LoadBoth();
    CEvtPointer xBlock;
    ASSERT_TRUE(m_xMgr.BuildEventTable(xBlock));
    CSoundEventMgr xReceived;
    ASSERT_TRUE(xReceived.ReadEventTable(*xBlock));
    ASSERT_EQ(xReceived.NumEvents(), m_xMgr.NumEvents());
    // Events keep their indices on the way across, and lookup by name still ignores case.
    EXPECT_EQ(xReceived.GetEventIndex("FADES"), m_xMgr.GetEventIndex("fades"));
    EXPECT_EQ(xReceived.GetEvent("hit")->m_axSounds[1].m_iVolume, 50);
    EXPECT_EQ(xReceived.GetEvent("weighted")->m_iTotalWeight, 4);

    // A cut table leaves the received events as they were.
    CEvtPointer xCut;
    // The count says one event, and the callback writes it. Taking a byte off the size afterwards
    // makes the last read run past the end.
    ASSERT_TRUE(BuildSSound0(xCut, 1, [&](YArc& a, uint32_t) { CSoundEvent().DoYArc(a); }));
    xCut->m_iSize -= 1;
    CLogCapture xLog;
    EXPECT_FALSE(xReceived.ReadEventTable(*xCut));
    EXPECT_EQ(xReceived.NumEvents(), m_xMgr.NumEvents());
}

TEST(SoundEvent, AReceivedEventIsCheckedLikeAFileOne)
{
    CSoundEvent xSent;
    xSent.m_sName = "Recv";
    // Does not match the sounds, to show that the reader ends up with its own sum: 1 + 2 = 3.
    xSent.m_iTotalWeight = 99;
    // "\247" is the octal escape of 0xA7: a hex one would take the "c" too.
    const char* const kapkFiles[] = {"ok.wav", "../up.wav", "\247c:/abs.wav", "zero.wav", "two.wav"};
    for (const char* pkFile : kapkFiles) {
        // Entries start with a weight of 1, so "ok.wav" counts 1; the fourth and fifth are changed
        // below.
        CSoundDef& rxSound = xSent.m_axSounds[xSent.m_axSounds.NewEntry()];
        rxSound.m_sFile = pkFile;
    }
    xSent.m_axSounds[3].m_iRandomWeight = 0;
    xSent.m_axSounds[4].m_iRandomWeight = 2;
    const std::vector<uint8_t> kviBytes = WriteBytes([&](YArc& a) { xSent.DoYArc(a); });

    CLogCapture xLog;
    CSoundEvent xRead;
    EXPECT_TRUE(ReadBytes(kviBytes, [&](YArc& a) { xRead.DoYArc(a); }));
    EXPECT_EQ(xRead.m_sName, "recv");
    ASSERT_EQ(xRead.m_axSounds.NumEntries(), 2);
    EXPECT_EQ(xRead.m_axSounds[1].m_sFile, "two.wav");
    EXPECT_EQ(xRead.m_iTotalWeight, 3);
    // One line for each refused sound: the climbing path, the absolute one and the one with weight
    // 0.
    EXPECT_EQ(CLogCapture::Lines().size(), 3u);

    // All sounds refused: nothing to pick, no division by a zero weight.
    CSoundEvent xZero;
    xZero.m_axSounds.NewEntry();
    xZero.m_axSounds.NewEntry();
    xZero.m_axSounds[0].m_iRandomWeight = 0;
    xZero.m_axSounds[1].m_iRandomWeight = 0;
    xZero.m_iTotalWeight = 0;
    CSoundEvent xZeroRead;
    // Reading succeeds although both sounds are dropped: refused content is not a stream error.
    EXPECT_TRUE(ReadBytes(WriteBytes([&](YArc& a) { xZero.DoYArc(a); }), [&](YArc& a) { xZeroRead.DoYArc(a); }));
    EXPECT_EQ(PickSoundFor(xZeroRead, 12345), -1);

    // Cut or with a negative count, the target stays.
    CSoundEvent xKept;
    xKept.m_sName = "kept";
    const std::vector<uint8_t> kviCut(kviBytes.begin(), kviBytes.end() - 1);
    EXPECT_FALSE(ReadBytes(kviCut, [&](YArc& a) { xKept.DoYArc(a); }));
    std::vector<uint8_t> viNegative = WriteBytes([&](YArc& a) { CSoundEvent().DoYArc(a); });
    // An event without sounds ends with its 32-bit sound count. Four bytes of 0xFF make that count
    // -1, whatever the byte order.
    viNegative[viNegative.size() - 1] = 0xFF;
    viNegative[viNegative.size() - 2] = 0xFF;
    viNegative[viNegative.size() - 3] = 0xFF;
    viNegative[viNegative.size() - 4] = 0xFF;
    EXPECT_FALSE(ReadBytes(viNegative, [&](YArc& a) { xKept.DoYArc(a); }));
    EXPECT_EQ(xKept.m_sName, "kept");
}

TEST_F(CSoundEventTest, ASilentChoiceKeepsItsWeightOnBothRoads)
{
    // The second sound names no file: picked, it plays nothing.
    m_xDir.Write("Data/Base/Audio/Sound/a.wav", "x");
    m_xDir.Write(std::string(kpkInit) + "quiet.txt", "Root {\n"
                                                     "\tQuiet {\n"
                                                     "\t\tsound1 {\n"
                                                     "\t\t\twav = 'a.wav'\n"
                                                     "\t\t}\n"
                                                     "\t\tsound2 {\n"
                                                     "\t\t\trandomweight = '3'\n"
                                                     "\t\t}\n"
                                                     "\t}\n"
                                                     "}\n");
    m_xDir.Write(std::string(kpkInit) + "soundevents.txt", "Root {\n\ta = 'quiet.txt'\n}\n");
    m_xDir.Write(std::string(kpkInit) + "UnitAcks.txt", "Root {\n}\n");
    CSoundEventMgr::SetCheckFiles(true);
    CLogCapture xLog;
    EXPECT_TRUE(m_xMgr.Init(Root()));
    CSoundEventMgr::SetCheckFiles(false);
    CEvtPointer xBlock;
    ASSERT_TRUE(m_xMgr.BuildEventTable(xBlock));
    CSoundEventMgr xReceived;
    ASSERT_TRUE(xReceived.ReadEventTable(*xBlock));
    // The loaded manager and the one filled from the table must agree.
    for (const CSoundEventMgr* pkMgr : {&m_xMgr, &xReceived}) {
        const CSoundEvent* pkQuiet = pkMgr->GetEvent("quiet");
        ASSERT_NE(pkQuiet, nullptr);
        ASSERT_EQ(pkQuiet->m_axSounds.NumEntries(), 2);
        // The weights are 1 and 3, so 0 picks the file and 1 to 3 pick silence. If the nameless
        // sound were dropped, the total would be 1 and "a.wav" would play every time instead of
        // one time in four.
        EXPECT_EQ(pkQuiet->m_iTotalWeight, 4);
        EXPECT_EQ(PickSoundFor(*pkQuiet, 0), 0);
        for (uint32_t r = 1; r < 4; ++r) {
            EXPECT_EQ(PickSoundFor(*pkQuiet, r), 1) << r;
        }
        EXPECT_TRUE(pkQuiet->m_axSounds[1].m_sFile.IsEmpty());
    }
    // Even with the file check on, an empty name is not reported as a missing file.
    EXPECT_TRUE(CLogCapture::Lines().empty());
}
