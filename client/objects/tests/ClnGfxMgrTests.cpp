// The graphic-set manager over sets written by the shared set writer: entry
// ids, effect records, sound checks, adapters and the material pre-cache.
#include "ClnGfxSetSupport.h"
#include "ClnObjMgrHostSupport.h"
#include "clnObjects/clnGfxMgr.h"
#include "clnObjects/clnIdiObjMgrClient.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskGfx/veskObjMaterials.h"
#include "yem/yLog.h"
#include "zem/zemCmdObj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Answers the manager's questions from two plain members, so a test can change the data root or
// the adapters and call Init again to see the effect.
class GfxHost : public objtest::ObjServices
{
public:
    YStr GetDataRoot() override { return YStr(m_sRoot.c_str()); }
    void GetGfxAdapters(std::vector<cln::SGfxDeviceAdapter>& po_rvxAdapters) override { po_rvxAdapters = m_vxAdapters; }
    std::string m_sRoot;
    std::vector<cln::SGfxDeviceAdapter> m_vxAdapters;
};

// Keeps the value of each effect record in order of arrival, as it stands when the manager passes
// it on. That shows both the order and the rewritten ids.
struct EventRecorder : cln::IGfxAnimEvents
{
    void AddAnimEvent(const ZEM::CGfxObjDef& p_krRecord) override { m_viIds.push_back(p_krRecord.m_iValueA); }
    std::vector<int32_t> m_viIds;
};

// Material ids are the definition indices; definition 2 has none.
struct MaterialRecorder : cln::IGfxMaterials
{
    int32_t TouchMaterial(const Vesk::SMaterialList& p_krList, int32_t p_iIndex) override
    {
        // Counted before the result is known, so a definition without a material still counts as a
        // touch.
        ++m_iCalls;
        const int32_t iDef = Vesk::CGeneralMaterials::GetDefIndex(p_krList, static_cast<uint32_t>(p_iIndex));
        return iDef == 2 ? -1 : iDef;
    }
    int32_t m_iCalls = 0;
};

// Each test gets a temporary directory as data root and a manager wired to the recorders. SetUp
// stops short of Init, because Init reads set files that the test has yet to write.
class GfxMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xHost.m_sRoot = m_xDir.Path().generic_string();
        m_xMgr.SetHost(&m_xHost);
        m_xMgr.SetAnimEvents(&m_xEvents);
        m_xMgr.OnInit(nullptr);
    }
    fs::path Base() const { return m_xDir.Path() / "Data/Base"; }
    // Set 0 without graphic data, set 1 with three descriptions.
    void WriteTwoSets()
    {
        // Written without a bank, so "rock" is a named entry that has no graphic.
        gfxtest::WriteGfxSetFile(Base() / "GSF/a.gsf", gfxtest::MakeSet({"rock"}));
        ZEM::CGfxSet xSet = gfxtest::MakeSet({"hut", "beacon", "wreck"});
        xSet.m_axObjects.resize(2);
        // The values are entry indices inside the set, here 2 and 0. Loading as set 1 turns them
        // into 65538 and 65536.
        xSet.m_axObjects[0].m_iValueA = 2;
        xSet.m_axObjects[1].m_iValueA = 0;
        // One texture list per entry, in the order of the aliases. "wreck" has no textures but
        // still gets a description.
        const tltest::ObjBytes viBank =
            gfxtest::MakeBank({{"a.dds", "b.dds"}, {"b.dds", "c.dds"}, {}}, Base() / "scratch");
        gfxtest::WriteGfxSetFile(Base() / "GSF/b.gsf", xSet, &viBank);
        // The position in this list is the set index: a.gsf becomes set 0, b.gsf set 1.
        gfxtest::WriteGfxList(Base(), {"a.gsf", "b.gsf"});
    }

    objtest::EngineConfig m_xConfig;
    tltest::CTempDir m_xDir{"tl_gfxmgr"};
    // The host and the event recorder stand before the manager, which is given pointers to them,
    // so the manager is destroyed first.
    GfxHost m_xHost;
    EventRecorder m_xEvents;
    cln::CGfxMgr m_xMgr;
};

TEST_F(GfxMgrTest, EntryIdsAreValidOnlyInsideALoadedSetAndItsEntries)
{
    WriteTwoSets();
    // Capture starts before Init, whose log line is compared below.
    tltest::CLogCapture xLog;
    ASSERT_TRUE(m_xMgr.Init());
    ASSERT_EQ(m_xMgr.NumSets(), 2);
    // Only the set with graphic data maps a bank; the line names it.
    EXPECT_EQ(xLog.Lines(),
              (std::vector<std::string>{"Zem.Client.GfxMgr INFO :graphic set set: 3 entries, graphic data in bank 1"}));
    struct SCase
    {
        // An entry id holds the set index in the upper 16 bits and the entry in the lower 16. A
        // set takes entries 0 to 4095, so (1 << 16) | 4095 passes although only three were
        // written; 2 << 16 names a set that is not loaded.
        int32_t m_iId;
        bool m_bValid;
    };
    // clang-format off
    const SCase axCases[] = {
        {-1, false}, {0, false} /* a set without graphic data */, {2 << 16, false},
        {(1 << 16) | 2, true}, {(1 << 16) | 4095, true}, {(1 << 16) | 4096, false}, {INT32_MIN, false},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(m_xMgr.IsValidEntry(krCase.m_iId), krCase.m_bValid) << std::hex << krCase.m_iId;
    }
    // The entry record of an id is the description of its set's bank.
    const int32_t iDescId = m_xMgr.GetDescID((1 << 16) | 1);
    // A description id has the same layout, but with the bank's number in place of the set's. The
    // only set with graphic data owns the last bank.
    EXPECT_EQ(iDescId, (m_xMgr.NumBanks() - 1) << 16 | 1);
    EXPECT_EQ(&m_xMgr.GetEntry((1 << 16) | 1), m_xMgr.GetObject(iDescId));
    // The lowest flag bit tells a filled entry from an empty one, which IsValidEntry does not:
    // entry 1 has it, entry 3 does not.
    EXPECT_EQ(m_xMgr.GetEntry((1 << 16) | 1).m_iEntryFlags & 1u, 1u);
    EXPECT_EQ(m_xMgr.GetEntry((1 << 16) | 3).m_iEntryFlags & 1u, 0u);
    // Look-ups by alias and pair lead to the same description.
    const cln::IObjDescSource& krDescs = m_xMgr;
    int32_t iSet = -1;
    int32_t iEntry = -1;
    // Aliases are found whatever their case: "Beacon" and "beacon" give the same entry.
    ASSERT_TRUE(m_xMgr.FindGraphicSetEntry(YStr("Beacon"), iSet, iEntry));
    const ZEM::CGfxSetEntry* pkEntry = krDescs.GetEntry(iSet, iEntry);
    ASSERT_NE(pkEntry, nullptr);
    EXPECT_EQ(m_xMgr.FindEntry(YStr("beacon")), pkEntry);
    EXPECT_EQ(m_xMgr.GetEntryGfxID(*pkEntry), iDescId);
    ASSERT_NE(m_xMgr.GetDesc(iDescId), nullptr);
    EXPECT_TRUE(m_xMgr.GetDesc(iDescId)->IsLoaded());
    // "rock" is found, but its set has no bank, so there is no graphic id to return.
    EXPECT_EQ(m_xMgr.GetEntryGfxID(*m_xMgr.FindEntry(YStr("rock"))), -1);
    // The look-up by pair is stricter than the id check: entry 3 is the first past the written
    // ones and already gives null.
    EXPECT_EQ(krDescs.GetEntry(1, 3), nullptr);
    EXPECT_EQ(krDescs.GetEntry(-1, 0), nullptr);
    // The scenery's questions: a graphic of its own, and its local box.
    EXPECT_TRUE(m_xMgr.IsUsableEntry((1 << 16) | 1));
    EXPECT_FALSE(m_xMgr.IsUsableEntry((1 << 16) | 3));
    EXPECT_FALSE(m_xMgr.IsUsableEntry(-1));
    // Starts with values that no description here has, so the checks below show that origin and
    // size were both overwritten.
    Vesk::CAABox xBox(Vec3(9, 9, 9), Vec3(9, 9, 9));
    ASSERT_TRUE(m_xMgr.GetEntryBox(1, 1, xBox));
    EXPECT_EQ(xBox.m_vOrigin.x, 0.0f);
    EXPECT_EQ(xBox.m_vSize.z, 1.0f);
    // An empty entry, a set without graphic data, a negative set, and an entry too large for 16
    // bits. Packed into an id, the pair 1 and 70000 would read as set 1, entry 4464, which is past
    // 4095 as well.
    for (const auto& krPair : {std::pair{1, 3}, std::pair{0, 0}, std::pair{-1, 0}, std::pair{1, 70000}}) {
        EXPECT_FALSE(m_xMgr.GetEntryBox(krPair.first, krPair.second, xBox)) << krPair.first << "," << krPair.second;
    }
}

// The way back from an attached graphic's id to its alias: every entry of
// the set with graphic data finds its own alias; ids of no description
// find none.
TEST_F(GfxMgrTest, AGraphicIdLeadsBackToItsEntrysAlias)
{
    WriteTwoSets();
    ASSERT_TRUE(m_xMgr.Init());
    const cln::IObjDescSource& krDescs = m_xMgr;
    for (const char* pkAlias : {"hut", "beacon", "wreck"}) {
        const ZEM::CGfxSetEntry* pkEntry = krDescs.FindEntry(YStr(pkAlias));
        ASSERT_NE(pkEntry, nullptr) << pkAlias;
        const int32_t iGfxID = krDescs.GetEntryGfxID(*pkEntry);
        ASSERT_NE(iGfxID, -1) << pkAlias;
        EXPECT_EQ(krDescs.GetGfxAlias(iGfxID), pkEntry->m_sAlias) << pkAlias;
    }
    // Takes the bank number from a real id instead of assuming it; the ids below are then built
    // just outside that bank's range.
    const int32_t iBank = krDescs.GetEntryGfxID(*krDescs.FindEntry(YStr("hut"))) >> 16;
    for (const int32_t iGfxID : {-1, 0, (iBank + 1) << 16, INT32_MIN}) {
        EXPECT_TRUE(krDescs.GetGfxAlias(iGfxID).IsEmpty()) << std::hex << iGfxID;
    }
    EXPECT_TRUE(krDescs.GetGfxAlias((iBank << 16) | 3).IsEmpty()) << "past the set's entries";
}

TEST_F(GfxMgrTest, EffectRecordsTakeTheirSetIndexAndReachTheEventTable)
{
    WriteTwoSets();
    ASSERT_TRUE(m_xMgr.Init());
    // The records arrive in file order with the set index in their upper half: 2 becomes 65538 and
    // 0 becomes 65536.
    EXPECT_EQ(m_xEvents.m_viIds, (std::vector<int32_t>{(1 << 16) | 2, 1 << 16}));
    // The set's own record carries the rewritten value too, not only the one handed to the event
    // table.
    EXPECT_EQ(m_xMgr.GetSet(1).m_axObjects[0].m_iValueA, (1 << 16) | 2);
    // Without the table they are counted in one line.
    cln::CGfxMgr xBare;
    xBare.SetHost(&m_xHost);
    tltest::CLogCapture xLog;
    ASSERT_TRUE(xBare.Init());
    EXPECT_TRUE(xLog.Has("absent: the animation-event table (2 effect records)"));
}

TEST_F(GfxMgrTest, MissingOrEscapingSoundFilesBecomeTheSilentSample)
{
    fs::create_directories(Base() / "Audio/Sound");
    std::ofstream(Base() / "Audio/Sound/here.wav") << "RIFF";
    // This file exists, so "../outside.wav" is refused for leaving the sound directory and not for
    // being absent.
    std::ofstream(Base() / "Audio/outside.wav") << "RIFF";
    ZEM::CGfxSet xSet = gfxtest::MakeSet({"a"});
    for (const char* pkName : {"x.wav", "here.wav", "../outside.wav"}) {
        ZEM::CGfxSoundDef xSound;
        xSound.m_sFile = pkName;
        xSet.m_axSounds.push_back(xSound);
    }
    gfxtest::WriteGfxSetFile(Base() / "GSF/a.gsf", xSet);
    gfxtest::WriteGfxList(Base(), {"a.gsf"});
    tltest::CLogCapture xLog;
    ASSERT_TRUE(m_xMgr.Init());
    std::vector<std::string> vsWarnings;
    for (const tltest::CLogLine& krLine : tltest::CLogCapture::Records()) {
        // Only warnings of the manager's own channel count here; other lines logged during Init
        // must not disturb the comparison.
        if (krLine.m_sChannel == cln::kpkGfxMgrChannel && krLine.m_iLevel == kiLogWarn) {
            vsWarnings.push_back(krLine.m_sText);
        }
    }
    EXPECT_EQ(vsWarnings,
              (std::vector<std::string>{"Soundfile misssing: x.wav", "Soundfile misssing: ../outside.wav"}));
    const std::vector<ZEM::CGfxSoundDef>& krvxSounds = *m_xMgr.GetSetSounds(0);
    // A refused sound is replaced in place. The list keeps its length and order, so here.wav is
    // still at index 1.
    EXPECT_STREQ(krvxSounds[0].m_sFile.c_str(), "dummy_silence.wav");
    EXPECT_STREQ(krvxSounds[1].m_sFile.c_str(), "here.wav");
    EXPECT_STREQ(krvxSounds[2].m_sFile.c_str(), "dummy_silence.wav");
    // Only set 0 is loaded; an index past it gives null.
    EXPECT_EQ(m_xMgr.GetSetSounds(1), nullptr);
}

TEST_F(GfxMgrTest, AdapterListKeepsUsableAdaptersWithLargeDeepModesOnce)
{
    using Modes = std::vector<cln::SGfxDeviceMode>;
    // clang-format off
    m_xHost.m_vxAdapters = {
        {0, true, true, YStr("Main"), Modes{{800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}, {1280, 1024, 14},
                                            {1280, 1024, 15}, {1024, 700, 32}}},
        {1, false, true, YStr("Small"), Modes{{800, 600, 32}, {1600, 1200, 8}}},
        {2, false, false, YStr("Unusable"), Modes{{1024, 768, 32}}},
        {5, false, true, YStr("Second"), Modes{{1920, 1080, 32}}},
    };
    // clang-format on
    ASSERT_TRUE(m_xMgr.Init());
    // "Small" drops out because 800x600 is too small and its 1600x1200 mode has only 8 bits;
    // "Unusable" drops out in spite of a good mode. "Main" and "Second" remain.
    ASSERT_EQ(m_xMgr.GetGfxAdapterCount(), 2);
    bool bPrimary = false;
    YStr sDesc;
    ASSERT_TRUE(m_xMgr.GetGfxAdapterInfo(1, bPrimary, sDesc));
    EXPECT_STREQ(sDesc.c_str(), "Second");
    // Of six modes two remain: 1024x768 is listed once for its 16 and 32 bit forms, 1280x1024
    // passes with 15 bits but not with 14, and 1024x700 is too low.
    EXPECT_EQ(m_xMgr.GetAdapters().m_vxRows[0].m_vxModes,
              (std::vector<std::pair<int32_t, int32_t>>{{1024, 768}, {1280, 1024}}));
    // A row keeps the device's own index 5, which is not its position in the filtered list.
    EXPECT_EQ(m_xMgr.GetAdapters().m_vxRows[1].m_iIndex, 5);
    // Init rebuilds the list.
    m_xHost.m_vxAdapters.clear();
    ASSERT_TRUE(m_xMgr.Init());
    EXPECT_EQ(m_xMgr.GetGfxAdapterCount(), 0);
}

TEST(GfxAdapters, ModesAndInfoAnswerOnlyInsideTheList)
{
    cln::CGfxAdapterList xList;
    xList.m_vxRows.push_back({0, true, YStr("First"), {{640, 480}, {800, 600}}});
    xList.m_vxRows.push_back({1, false, YStr("Second"), {}});
    struct CCase
    {
        // A mode outside a valid row fails but sets width and height to the row's number of modes:
        // 2 and 2 for row 0, 0 and 0 for the empty row 1. A row outside the list gives 0 and 0.
        int32_t m_iRow, m_iMode;
        bool m_bOk;
        int32_t m_iWidth, m_iHeight;
    };
    const CCase vxCases[] = {{0, 1, true, 800, 600}, {0, 2, false, 2, 2}, {0, -1, false, 2, 2},
                             {1, 0, false, 0, 0},    {2, 0, false, 0, 0}, {-1, 0, false, 0, 0}};
    for (const CCase& krCase : vxCases) {
        // No expected result is -7, so an output left unwritten would show.
        int32_t iWidth = -7;
        int32_t iHeight = -7;
        EXPECT_EQ(xList.GetGfxAdapterMode(krCase.m_iRow, krCase.m_iMode, iWidth, iHeight), krCase.m_bOk);
        EXPECT_EQ(iWidth, krCase.m_iWidth) << krCase.m_iRow << "/" << krCase.m_iMode;
        EXPECT_EQ(iHeight, krCase.m_iHeight);
    }
    bool bPrimary = false;
    YStr sDesc;
    EXPECT_TRUE(xList.GetGfxAdapterInfo(0, bPrimary, sDesc));
    EXPECT_TRUE(bPrimary);
    EXPECT_STREQ(sDesc.c_str(), "First");
    EXPECT_FALSE(xList.GetGfxAdapterInfo(2, bPrimary, sDesc));
    EXPECT_FALSE(xList.GetGfxAdapterInfo(-1, bPrimary, sDesc));
}

// Stands in for the texture side and writes down each call, so that the order of the script's
// switches can be compared.
struct GfxTestTextures : cln::IGfxTextures
{
    void SetDetailTable(bool p_bOn) override { m_vsCalls.push_back(p_bOn ? "table on" : "table off"); }
    float GetDetailLevel() const override { return 0.75f; }
    void ResetTextures() override { m_vsCalls.push_back("reset"); }
    std::vector<std::string> m_vsCalls;
};

TEST(GfxMgrScript, TextureSwitchesReachTheTexturesAndOnlyLogWithoutThem)
{
    tltest::CLogCapture xLog;
    cln::CGfxMgr xGfx;
    // With no textures set the level reads 0, and the switches below must return without touching
    // anything.
    EXPECT_FLOAT_EQ(xGfx.GetTextureDetailLevel(), 0.0f);
    xGfx.EnableTextureDetailTable();
    xGfx.ResetTextures();
    EXPECT_TRUE(tltest::CLogCapture::Has("CGfxMgr::ResetTextures: texture manager absent"));

    GfxTestTextures xTextures;
    xGfx.SetTextures(&xTextures);
    EXPECT_FLOAT_EQ(xGfx.GetTextureDetailLevel(), 0.75f);
    xGfx.DisableTextureDetailTable();
    xGfx.EnableTextureDetailTable();
    xGfx.ResetTextures();
    // The calls made before SetTextures are not replayed; only the three made after it appear.
    EXPECT_EQ(xTextures.m_vsCalls, (std::vector<std::string>{"table off", "table on", "reset"}));
}

TEST(GfxMgrScript, RegisterMakesItTheOneRegistryModuleWithItsDefaultArena)
{
    Vesk::CModuleMgr xMgr;
    cln::CGfxMgr xGfx;
    EXPECT_TRUE(xGfx.Register(nullptr, xMgr));
    EXPECT_EQ(xMgr.FindModuleByID(Vesk::CGFXObjMgr::ModuleID(), -1), &xGfx);
    // The module id is taken by the first registration, so a second one is refused.
    EXPECT_FALSE(xGfx.Register(nullptr, xMgr));
    xMgr.StartModules();
    EXPECT_EQ(xGfx.GetState(), Vesk::CModule::kiStarted);
    // 4096 * 1024 is 4194304 bytes, checked once the module has started.
    EXPECT_EQ(xGfx.ArenaBytes(), 4096u * 1024u);
    // The registry still refers to xGfx, which was declared later and is destroyed first, so the
    // modules are shut down while it is alive.
    xMgr.Shutdown();
}

// ---- the material pre-cache ----

CEvtPointer ZeroGrid()
{
    CEvtPointer xGrid;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(ZEM::BuildSIObjCmd2(xGrid, 0, 0));
    return xGrid;
}

// Adds a loaded manager with a material recorder and captured debug lines. The tests supply entry
// ids through Entries, call TouchAllMaterials, and then compare the touches and the printed
// counts.
class GfxPrecacheTest : public GfxMgrTest
{
protected:
    void SetUp() override
    {
        GfxMgrTest::SetUp();
        // The files must be on disk before Init reads them, so the two calls cannot change places.
        WriteTwoSets();
        ASSERT_TRUE(m_xMgr.Init());
        m_xMgr.SetMaterials(&m_xMaterials);
        m_xMgr.SetDebugOutput([this](const char* p_pkLine) { m_vsLines.push_back(p_pkLine); });
    }
    void Entries(std::vector<int32_t> p_viObjects, std::vector<int32_t> p_viScenery)
    {
        // The lambdas hold copies of the lists, since they run later in TouchAllMaterials, when
        // the parameters are gone.
        m_xMgr.SetObjectEntries([p_viObjects] { return p_viObjects; });
        m_xMgr.SetSceneryEntries([p_viScenery] { return p_viScenery; });
    }

    MaterialRecorder m_xMaterials;
    std::vector<std::string> m_vsLines;
};

TEST_F(GfxPrecacheTest, SwitchedOffItReadsNothingMore)
{
    m_xConfig.Set("Client/PrecacheGFXData", "0");
    Entries({(1 << 16) | 0}, {});
    m_xMgr.TouchAllMaterials();
    m_xMgr.TouchAllMaterials();
    EXPECT_EQ(m_xMaterials.m_iCalls, 0);
    // Reading a setting makes its key exist, so a missing key proves that the switched-off
    // pre-cache stopped before asking about logging.
    EXPECT_FALSE(m_xConfig.Exists("Server/LogLoading"));
    EXPECT_TRUE(m_vsLines.empty());
}

TEST_F(GfxPrecacheTest, DebugLineCountsObjectsDistinctEntriesAndDistinctMaterials)
{
    m_xConfig.Set("Server/LogLoading", "1");
    // Two objects on entry 0, one on entry 1, one without a usable graphic
    // (shows entry 0 of set 0, which has none), one on an empty entry;
    // scenery on entry 1 and two invalid ids.
    Entries({(1 << 16) | 0, (1 << 16) | 0, (1 << 16) | 1, -1, (1 << 16) | 3}, {(1 << 16) | 1, -1, 7 << 16});
    m_xMgr.TouchAllMaterials();
    ASSERT_EQ(m_vsLines.size(), 1u);
    const std::string& krsLine = m_vsLines[0];
    // Five object ids and three scenery ids make 8, invalid ones included. The distinct usable
    // entries are 0 and 1 of set 1, hence 2, and materials are counted by distinct id, not by
    // touch.
    EXPECT_NE(krsLine.find("NumObjs: 8  NumGODs: 2  NumMats: 2\n"), std::string::npos) << krsLine;
    // rfind limited to position 0 tests whether the line begins with this text; the duration after
    // it varies and is not compared.
    EXPECT_EQ(krsLine.rfind("TouchAllMaterials: Dur: ", 0), 0u);
    // Each distinct entry once: two materials each.
    EXPECT_EQ(m_xMaterials.m_iCalls, 4);
    // The test never set this key: it exists because it was read, and its default leaves the
    // pre-cache on.
    EXPECT_TRUE(m_xConfig.Exists("Client/PrecacheGFXData"));
}

TEST_F(GfxPrecacheTest, TheSceneryManagersRecordsCountUntilAnEmptyGrid)
{
    m_xConfig.Set("Server/LogLoading", "1");
    cln::CIdiObjMgrClient xScenery;
    xScenery.SetGfx(&m_xMgr);
    // No source of object ids, so the counts below come from the scenery alone.
    m_xMgr.SetObjectEntries({});
    m_xMgr.SetSceneryEntries([&xScenery] { return xScenery.GetEntryIds(); });
    CEvtPointer xGrid;
    CEvtPointer xOne;
    // The grid message goes first, then one record of entry 1 at (3, 4, 5); the 0 by 0 grid sent
    // later drops that record again.
    ASSERT_TRUE(ZEM::BuildSIObjCmd2(xGrid, 2, 2));
    ASSERT_TRUE(ZEM::BuildSIObjCmd3(xOne, ZEM::CIdiObj(Vec3(3, 4, 5), Quat(), YStr(), (1 << 16) | 1)));
    ASSERT_TRUE(xScenery.HandleMessage(*xGrid));
    ASSERT_TRUE(xScenery.HandleMessage(*xOne));
    // Its box is the description's, at the record's position.
    EXPECT_EQ(xScenery.GetRecord(0)->m_xBox.m_vOrigin.y, 4.0f);
    EXPECT_EQ(xScenery.GetRecord(0)->m_xBox.m_avEdge[0].x, 1.0f);
    m_xMgr.TouchAllMaterials();
    ASSERT_TRUE(xScenery.HandleMessage(*ZeroGrid()));
    m_xMgr.TouchAllMaterials();
    // One line per call, even when there was nothing to count the second time.
    ASSERT_EQ(m_vsLines.size(), 2u);
    EXPECT_NE(m_vsLines[0].find("NumObjs: 1  NumGODs: 1  NumMats: "), std::string::npos) << m_vsLines[0];
    EXPECT_NE(m_vsLines[1].find("NumObjs: 0  NumGODs: 0  NumMats: 0"), std::string::npos) << m_vsLines[1];
}

TEST_F(GfxPrecacheTest, WithoutAMaterialManagerOrLoggingNothingIsCountedOrPrinted)
{
    Entries({(1 << 16) | 0}, {});
    // Without a material manager the call must end quietly, although an entry is waiting.
    m_xMgr.SetMaterials(nullptr);
    m_xMgr.TouchAllMaterials();
    EXPECT_TRUE(m_vsLines.empty());
    m_xMgr.SetMaterials(&m_xMaterials);
    m_xMgr.TouchAllMaterials();
    // Logging is not switched on here, yet the two materials of entry 0 are still touched; the
    // setting governs the printed line only.
    EXPECT_EQ(m_xMaterials.m_iCalls, 2);
    EXPECT_TRUE(m_vsLines.empty());
    EXPECT_TRUE(m_xConfig.Exists("Server/LogLoading"));
}

TEST_F(GfxPrecacheTest, ObjectsWithoutAUsableGraphicShowEntryZeroOfSetZero)
{
    // Set 0 of this data has graphic data of its own.
    cln::CGfxMgr xMgr;
    xMgr.SetHost(&m_xHost);
    xMgr.OnInit(nullptr);
    const tltest::ObjBytes viBank = gfxtest::MakeBank({{"a.dds"}}, Base() / "scratch0");
    gfxtest::WriteGfxSetFile(Base() / "GSF/z.gsf", gfxtest::MakeSet({"zero"}), &viBank);
    // The list now names z.gsf alone, which makes it set 0.
    gfxtest::WriteGfxList(Base(), {"z.gsf"});
    ASSERT_TRUE(xMgr.Init());
    m_xConfig.Set("Server/LogLoading", "1");
    xMgr.SetMaterials(&m_xMaterials);
    xMgr.SetDebugOutput([this](const char* p_pkLine) { m_vsLines.push_back(p_pkLine); });
    // An invalid id, a set that is not loaded, and the empty entry 1 of set 0. All three fall back
    // to entry 0, so 3 objects give 1 entry with its 1 material.
    xMgr.SetObjectEntries([] { return std::vector<int32_t>{-1, 5 << 16, 1}; });
    xMgr.TouchAllMaterials();
    ASSERT_EQ(m_vsLines.size(), 1u);
    EXPECT_NE(m_vsLines[0].find("NumObjs: 3  NumGODs: 1  NumMats: 1"), std::string::npos) << m_vsLines[0];
}

}  // namespace
