// The client scape manager against a real terrain: map loads from packed
// ".zla" containers and the temporary folder, received terrains, refused
// names and terrains, the terrain-setting step with the texture table, the
// setting command and the event sinks. Terrain streams are the engine's
// generated fixtures; containers are made with yem's own writers.
#include "clnApp/clnGfxServices.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "qor/qorUOFWriter.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskConfig.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yConfig.h"
#include "yem/yImage.h"
#include "zem/zemCmdLayout.h"
#include "zemCmdScape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ScapeBytes = std::vector<uint8_t>;

// Drives a client scape manager with command messages and checks the reply to the server, the
// files opened or written, the calls of the setting step and the state of a real terrain. ScapeRig
// ties this together: Load and Receive build a message and hand it to the manager, which reports
// through recording fakes. A setting change runs in a circle, from the manager through the
// map-type switch to the targets and back into the manager to select the texture table. Tests of
// refused maps put an "Old" map in place first and check that it survives.
const fs::path kxScapeTerrainData = TL_CLIENT_TERRAIN_DATA;

// Reads a whole fixture as raw bytes. A file that cannot be opened gives an empty vector rather
// than an error, so a wrong fixture name shows up only later, as a terrain that does not load.
ScapeBytes ScapeFixture(const char* p_pkName)
{
    std::ifstream xIn(kxScapeTerrainData / p_pkName, std::ios::binary);
    return ScapeBytes(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
}

// A map container as the editor saves it: a level-info chunk and, when
// given, the terrain chunk.
ScapeBytes ScapeZla(const ScapeBytes* p_pkTerrain)
{
    CUOFFileWriter xWriter;
    const uint8_t aiInfo[4] = {1, 2, 3, 4};
    CUOFWriteChunk* pxInfo = xWriter.GetRoot().AddSubChunk();
    pxInfo->SetTag(CFourCC("LInf"));
    pxInfo->SetData(aiInfo, sizeof aiInfo);
    // A null terrain leaves the "Terr" chunk out altogether, which gives a well-formed container
    // that simply holds no terrain. That is a different case from a chunk with damaged bytes in
    // it.
    if (p_pkTerrain != nullptr) {
        CUOFWriteChunk* pxTerr = xWriter.GetRoot().AddSubChunk();
        pxTerr->SetTag(CFourCC("Terr"));
        pxTerr->SetData(p_pkTerrain->data(), static_cast<uint32_t>(p_pkTerrain->size()));
    }
    CMemChannel xFile;
    CPackedBlockChannel xPacked;
    xPacked.OpenWrite(&xFile);
    xWriter.Write(xPacked);
    // The packed channel writes into xFile, so it is closed before the bytes are copied out; the
    // copy must be of a finished container.
    xPacked.Close();
    return ScapeBytes(xFile.GetData(), xFile.GetData() + xFile.GetSize());
}

// Stands in for the landscape with a real CTerrain inside, so loads and settings act on true
// terrain state. The rest is recorded or preset: m_bAddOk decides the answer of AddModules and
// m_fDetail the texture detail.
class ScapeLandscape final : public cln::IScapeLandscape
{
public:
    Vesk::CTerrain& GetTerrain() override { return m_xTerrain; }
    bool AddModules() override { return m_bAddOk; }
    void SetTablePath(const YStr& p_krFolder) override { m_sTablePath = p_krFolder.c_str(); }
    // Paths are appended instead of overwritten, so a table that is loaded twice shows as two
    // entries. The table path and the setting name keep just their last value.
    void LoadTable(const YStr& p_krPath) override { m_vsTables.push_back(p_krPath.c_str()); }
    float GetTextureDetail() const override { return m_fDetail; }
    void SetSettingName(const YStr& p_krName) override { m_sSettingName = p_krName.c_str(); }
    cln::IScapeQueryView* GetQueryView() override { return nullptr; }

    Vesk::CTerrain m_xTerrain;
    bool m_bAddOk = true;
    float m_fDetail = 1.0f;
    std::string m_sTablePath;
    std::string m_sSettingName;
    std::vector<std::string> m_vsTables;
};

// The application's map-type switch with recorded members; the table
// selection goes back to the scape manager as in the application.
class ScapeSettingTargets final : public cln::IMapTypeTargets
{
public:
    // Left out of the record on purpose of the comparisons: one full switch gives exactly the five
    // entries folder, table, sky, minimap and water.
    void UnloadAllTextures() override {}
    void SetTextureSettingsFolder(const YStr& p_krFolder) override { Note("folder " + p_krFolder); }
    void SetScapeTextureSet(const YStr& p_krType) override
    {
        Note("table " + p_krType);
        // Calls back into the manager while its setting step is still running. m_pxMgr must
        // therefore be set before the first switch, which the ScapeRig constructor does.
        m_pxMgr->SelectTextureTable(p_krType);
    }
    void LoadSkyAndGrass(const YStr& p_krFolder) override { Note("sky " + p_krFolder); }
    void ReloadMinimapColours(const YStr& p_krType) override { Note("minimap " + p_krType); }
    void SetWaterTextureSet(const YStr& p_krType) override { Note("water " + p_krType); }

    cln::CScapeMgrCln* m_pxMgr = nullptr;
    std::vector<std::string> m_vsCalls;

private:
    void Note(const YStr& p_krText) { m_vsCalls.push_back(p_krText.c_str()); }
};

// Turns each reply into a short text: the terrain-missing command becomes "2 " and the map name,
// as in "2 Forest.zla", and other commands become their bare number, as in "9".
class ScapeSender final : public cln::IScapeCmdSender
{
public:
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        const int16_t iCmd = ZEM::GetCmdNumber(*p_krMsg);
        YStr sName;
        // If the name cannot be read from the message, the entry falls back to the bare number, so
        // a malformed reply does not match an expected "2 <name>".
        if (iCmd == ZEM::kiSScapTerrainMissing && ZEM::ReadSScapCmd2(*p_krMsg, sName)) {
            m_vsSent.push_back("2 " + std::string(sName.c_str()));
        } else {
            m_vsSent.push_back(std::to_string(iCmd));
        }
        return true;
    }
    std::vector<std::string> m_vsSent;
};

// A manager with its landscape, the setting step, the server link and the
// files: maps from memory, the temporary folder on disk.
class ScapeRig
{
public:
    // The manager gets references and a lambda over other members, so the member order matters.
    // m_xTemp is declared first because its path is needed to build the manager, and m_xMgr last,
    // so that it is destroyed before the landscape, event source, sender and targets it works
    // with.
    ScapeRig()
        : m_xTemp("tlscapemgr"),
          m_xMgr(
              m_xLandscape, Paths(m_xTemp.Path()),
              [this](const YStr& p_krName) { m_xSwitch.Apply(p_krName, m_xTargets); }, &m_xScapeEvents)
    {
        fs::create_directories(m_xTemp.Path() / "temp");
        m_xTargets.m_pxMgr = &m_xMgr;
        m_xMgr.SetSender(&m_xSender);
        m_xMgr.SetMapOpener([this](const char* p_pkPath) -> std::unique_ptr<CQorChannel> {
            // The path is noted before the lookup, so m_vsOpened also lists attempts that fail.
            // Tests use this to prove that a name was refused before the opener was asked.
            m_vsOpened.push_back(p_pkPath);
            const auto xFound = m_xMaps.find(p_pkPath);
            if (xFound == m_xMaps.end()) {
                return nullptr;
            }
            // Each open gets a new channel filled from the stored bytes, so reading a map once
            // does not use it up for a later load.
            auto pxFile = std::make_unique<CMemChannel>();
            pxFile->SetData(static_cast<int32_t>(xFound->second.size()), xFound->second.data());
            return pxFile;
        });
    }

    static cln::CScapeMgrCln::SPaths Paths(const fs::path& p_krRoot)
    {
        // The first path is the root under which the manager finds Data/Base, the second its
        // temporary folder. The second ends with a slash, as the file name follows directly.
        return {YStr(p_krRoot.string().c_str()), YStr((p_krRoot / "temp").string().c_str()) + "/"};
    }
    // As the confined path spells it: forward slashes only.
    std::string MapPath(const std::string& p_krName) const
    {
        std::string sPath = m_xTemp.Path().string() + "/Data/Base/Maps/" + p_krName;
        std::replace(sPath.begin(), sPath.end(), '\\', '/');
        return sPath;
    }
    fs::path TempFile(const std::string& p_krName) const { return m_xTemp.Path() / "temp" / p_krName; }
    void PutTempFile(const std::string& p_krName, const ScapeBytes& p_kviBytes) const
    {
        std::ofstream(TempFile(p_krName), std::ios::binary)
            .write(reinterpret_cast<const char*>(p_kviBytes.data()), static_cast<std::streamsize>(p_kviBytes.size()));
    }
    // True means that the message was built and the manager took it, not that a map was loaded. A
    // missing map also returns true; success or failure has to be read from the sender's record.
    bool Load(const std::string& p_krName)
    {
        CEvtPointer xMsg;
        return ZEM::BuildSScapCmd1(xMsg, YStr(p_krName.c_str())) && m_xMgr.HandleScapeMsg(xMsg);
    }
    bool Receive(const std::string& p_krName, const ScapeBytes& p_kviTerrain)
    {
        CEvtPointer xMsg;
        const bool bBuilt = ZEM::BuildSScapCmd3(xMsg, YStr(p_krName.c_str()), [&](YArc& p_rxArc) {
            // DoData wants a writable pointer, hence the cast. Here the archive is filling a
            // message, so the fixture bytes are its source.
            p_rxArc.DoData(const_cast<uint8_t*>(p_kviTerrain.data()), static_cast<uint32_t>(p_kviTerrain.size()));
        });
        return bBuilt && m_xMgr.HandleScapeMsg(xMsg);
    }
    // A map already in place, to show what a failure leaves.
    void LoadOldMap()
    {
        // 64 by 64 at a flat height of 3.0 gives a terrain two blocks wide, which are the numbers
        // HasOldMap looks for.
        m_xLandscape.m_xTerrain.InitMap(64, 64, 3.0f);
        m_xLandscape.m_xTerrain.SetMapName("Old");
    }
    bool HasOldMap() const
    {
        const Vesk::CTerrain& krTerrain = m_xLandscape.m_xTerrain;
        // The name carries most of the proof: good.ter is also two blocks wide, but it would
        // change the name from "Old" to "A". The height catches a load that altered samples and
        // left the name alone.
        return krTerrain.GetMapName() == YStr("Old") && krTerrain.GetWidthBlocks() == 2 &&
               krTerrain.GetHeight(10.0f, 10.0f, false) == 3.0f;
    }

    tltest::CTempDir m_xTemp;
    ScapeLandscape m_xLandscape;
    CEvtSource m_xScapeEvents;
    cln::CMapTypeSwitch m_xSwitch;
    ScapeSettingTargets m_xTargets;
    ScapeSender m_xSender;
    std::map<std::string, ScapeBytes> m_xMaps;
    std::vector<std::string> m_vsOpened;
    cln::CScapeMgrCln m_xMgr;
};

// The good fixture: 2 x 3 blocks, map name "A", setting 3 ("Icewaste").
const std::vector<std::string> kvsScapeIcewasteStep = {"folder settings/Icewaste/", "table Icewaste",
                                                       "sky scape/Icewaste/", "minimap Icewaste", "water Icewaste"};

// Each row loads one name with a fresh rig and the old map in place. The extension picks the
// source: ".zla" goes through the map opener, other names go to the temporary folder. Whatever the
// outcome, exactly one reply is sent, and only a good terrain reaches the setting step.
TEST(ScapeMgr, Command1LoadsMapsFromTheMapsFolderOrTheTemporaryFolder)
{
    enum class EScapeFile
    {
        None,
        NoTerr,
        Good,
        Damaged,
        TempGood,
        TempGz,
        TempDamaged
    };
    struct SLoadCase
    {
        const char* m_pkName;
        EScapeFile m_eFile;
        bool m_bLoaded;
        bool m_bWarnCantOpen;
    };
    // clang-format off
    const SLoadCase kaxCases[] = {
        {"Forest.zla",  EScapeFile::None,        false, true},
        {"Forest.zla",  EScapeFile::NoTerr,      false, false},
        {"Forest.zla",  EScapeFile::Good,        true,  false},
        {"Forest.zla",  EScapeFile::Damaged,     false, false},
        {"Saved.ter",   EScapeFile::TempGood,    true,  false},
        {"Saved.zlax",  EScapeFile::TempGz,      true,  false},
        {"Saved.ter",   EScapeFile::TempDamaged, false, false},
        {"Missing.ter", EScapeFile::None,        false, false},
    };
    // clang-format on
    const ScapeBytes kviGood = ScapeFixture("good.ter");
    const ScapeBytes kviDamaged = ScapeFixture("cut_samples.ter");
    for (const SLoadCase& krCase : kaxCases) {
        SCOPED_TRACE(std::string(krCase.m_pkName) + " case " + std::to_string(static_cast<int>(krCase.m_eFile)));
        ScapeRig xRig;
        xRig.LoadOldMap();
        const std::string sName = krCase.m_pkName;
        switch (krCase.m_eFile) {
        case EScapeFile::NoTerr:
            xRig.m_xMaps[xRig.MapPath(sName)] = ScapeZla(nullptr);
            break;
        case EScapeFile::Good:
            xRig.m_xMaps[xRig.MapPath(sName)] = ScapeZla(&kviGood);
            break;
        case EScapeFile::Damaged:
            xRig.m_xMaps[xRig.MapPath(sName)] = ScapeZla(&kviDamaged);
            break;
        case EScapeFile::TempGood:
            xRig.PutTempFile(sName, kviGood);
            break;
        case EScapeFile::TempGz:
            xRig.PutTempFile(sName, ScapeFixture("good.ter.gz"));
            break;
        case EScapeFile::TempDamaged:
            xRig.PutTempFile(sName, kviDamaged);
            break;
        case EScapeFile::None:
            break;
        }
        // Capturing starts after the rig and its files are set up, so the log checks below concern
        // the load alone.
        tltest::CLogCapture xLog;
        EXPECT_TRUE(xRig.Load(sName));

        // A loaded map is answered with 9, a failed one with 2 and the requested name, so
        // "Missing.ter" gives "2 Missing.ter".
        const std::vector<std::string> kvsReply = {krCase.m_bLoaded ? "9" : "2 " + sName};
        EXPECT_EQ(xRig.m_xSender.m_vsSent, kvsReply);
        EXPECT_EQ(xRig.m_xTargets.m_vsCalls, krCase.m_bLoaded ? kvsScapeIcewasteStep : std::vector<std::string>{});
        const Vesk::CTerrain& krTerrain = xRig.m_xLandscape.m_xTerrain;
        if (krCase.m_bLoaded) {
            EXPECT_EQ(krTerrain.GetMapName(), YStr("A"));
            EXPECT_EQ(krTerrain.GetHeightBlocks(), 3);
        } else {
            EXPECT_TRUE(xRig.HasOldMap());
        }
        // Only a name whose last four characters are ".zla" counts as packed. "Forest.zla" does;
        // "Saved.zlax" ends in "zlax", so it must come from the temporary folder and leave the
        // opener's list empty.
        const bool bPacked = sName.size() > 4 && sName.compare(sName.size() - 4, 4, ".zla") == 0;
        EXPECT_EQ(xRig.m_vsOpened,
                  bPacked ? std::vector<std::string>{xRig.MapPath(sName)} : std::vector<std::string>{});
        const std::string sWarn = "Can't open " + xRig.MapPath(sName) + " for reading.";
        // A container that cannot be opened logs exactly one warning, while one without a terrain
        // chunk fails silently. For damaged terrains and a missing temporary file the log is left
        // unchecked.
        if (krCase.m_bWarnCantOpen) {
            EXPECT_EQ(xLog.Texts(cln::kpkScapeMgrChannel), std::vector<std::string>{sWarn});
        } else if (krCase.m_eFile == EScapeFile::NoTerr || krCase.m_bLoaded) {
            EXPECT_TRUE(xLog.Records().empty());
        }
    }
}

TEST(ScapeMgr, NamesThatLeaveTheirFolderAreRefusedBeforeAnyFileIsTouched)
{
    const ScapeBytes kviGood = ScapeFixture("good.ter");
    // The names cover a step to the parent folder, both kinds of slash, a drive prefix and Windows
    // device names. "CON.ter" is among them because Windows reserves a device name even with an
    // extension.
    const char* const kapkNames[] = {
        "../Forest.zla", "Maps/Forest.zla", "Maps\\Forest.zla", "c:Forest.zla", "NUL", "..", "CON.ter"};
    for (const char* pkName : kapkNames) {
        for (bool bReceived : {false, true}) {
            SCOPED_TRACE(std::string(pkName) + (bReceived ? " (3)" : " (1)"));
            ScapeRig xRig;
            xRig.LoadOldMap();
            // One known file makes the count below meaningful: it must stay at 1, so the walk has
            // seen the folder and a refused command 3 has added nothing to it.
            xRig.PutTempFile("keep.ter", kviGood);
            // A refused name is still a handled message, so both calls return true. The refusal
            // shows in the reply, which repeats the name exactly as it came in.
            EXPECT_TRUE(bReceived ? xRig.Receive(pkName, kviGood) : xRig.Load(pkName));
            EXPECT_EQ(xRig.m_xSender.m_vsSent, std::vector<std::string>{"2 " + std::string(pkName)});
            EXPECT_TRUE(xRig.m_vsOpened.empty());
            EXPECT_TRUE(xRig.HasOldMap());
            EXPECT_TRUE(xRig.m_xTargets.m_vsCalls.empty());
            size_t iFiles = 0;
            for (const auto& krEntry : fs::recursive_directory_iterator(xRig.m_xTemp.Path())) {
                iFiles += krEntry.is_regular_file() ? 1 : 0;
            }
            EXPECT_EQ(iFiles, 1u);
        }
    }
}

TEST(ScapeMgr, Command3TakesTheTerrainKeepsACopyAndAlwaysAcknowledges)
{
    const ScapeBytes kviGood = ScapeFixture("good.ter");
    ScapeRig xRig;
    EXPECT_TRUE(xRig.Receive("Sent.ter", kviGood));
    EXPECT_EQ(xRig.m_xSender.m_vsSent, std::vector<std::string>{"9"});
    EXPECT_EQ(xRig.m_xTargets.m_vsCalls, kvsScapeIcewasteStep);
    EXPECT_EQ(xRig.m_xLandscape.m_xTerrain.GetMapName(), YStr("A"));

    // The copy in the temporary folder loads again by command 1.
    ScapeRig xAgain;
    // The second rig has its own temporary folder, so the saved file is carried over. Equal
    // samples then show that the copy on disk holds the same terrain as the one received.
    fs::copy_file(xRig.TempFile("Sent.ter"), xAgain.TempFile("Sent.ter"));
    EXPECT_TRUE(xAgain.Load("Sent.ter"));
    EXPECT_EQ(xAgain.m_xSender.m_vsSent, std::vector<std::string>{"9"});
    EXPECT_EQ(xAgain.m_xLandscape.m_xTerrain.GetSamples(), xRig.m_xLandscape.m_xTerrain.GetSamples());

    // A copy that cannot be written (a folder holds the name) still ends with 9.
    ScapeRig xBlocked;
    // A directory with the file's name makes the write fail on every platform. The terrain is
    // already in memory by then, so the reply stays 9 and the map stays loaded.
    fs::create_directories(xBlocked.TempFile("Sent.ter"));
    EXPECT_TRUE(xBlocked.Receive("Sent.ter", kviGood));
    EXPECT_EQ(xBlocked.m_xSender.m_vsSent, std::vector<std::string>{"9"});
    EXPECT_EQ(xBlocked.m_xLandscape.m_xTerrain.GetMapName(), YStr("A"));
}

// The four fixtures are broken in different ways, but all must fail before anything is replaced.
// The missing file in the temporary folder shows that a terrain is written there only once it has
// been accepted.
TEST(ScapeMgr, ARefusedTerrainKeepsTheOldMapWritesNothingAndAnswers2)
{
    for (const char* pkFixture : {"cut_samples.ter", "huge_count.ter", "cells_disagree.ter", "cut_name.ter"}) {
        SCOPED_TRACE(pkFixture);
        ScapeRig xRig;
        xRig.LoadOldMap();
        EXPECT_TRUE(xRig.Receive("Sent.ter", ScapeFixture(pkFixture)));
        EXPECT_EQ(xRig.m_xSender.m_vsSent, std::vector<std::string>{"2 Sent.ter"});
        EXPECT_TRUE(xRig.HasOldMap());
        EXPECT_FALSE(fs::exists(xRig.TempFile("Sent.ter")));
        EXPECT_TRUE(xRig.m_xTargets.m_vsCalls.empty());
    }
}

TEST(ScapeMgr, TheSettingStepRunsOncePerSettingAndPicksTheDetailLevel)
{
    const ScapeBytes kviGood = ScapeFixture("good.ter");
    {
        ScapeRig xRig;
        xRig.m_xMaps[xRig.MapPath("A.zla")] = ScapeZla(&kviGood);
        xRig.m_xMaps[xRig.MapPath("B.zla")] = ScapeZla(&kviGood);
        EXPECT_TRUE(xRig.Load("A.zla"));
        EXPECT_TRUE(xRig.Load("B.zla"));
        EXPECT_EQ(xRig.m_xSender.m_vsSent, (std::vector<std::string>{"9", "9"}));
        // Both maps carry setting 3. The first load runs the five calls, the second finds the
        // setting unchanged and adds none, so the record holds a single step for two replies of 9.
        EXPECT_EQ(xRig.m_xTargets.m_vsCalls, kvsScapeIcewasteStep);
        EXPECT_EQ(xRig.m_xLandscape.m_sTablePath, "Scape/Icewaste");
        EXPECT_EQ(xRig.m_xLandscape.m_sSettingName, "Icewaste");
    }
    struct SLevelCase
    {
        int32_t m_iConfigured;
        float m_fDetail;
        int32_t m_iLevel;
    };
    // A configured level other than 0 wins over the texture detail and is limited to 1 to 5: 9
    // becomes 5 and -3 becomes 1. With 0 the detail decides, where 0.0 gives level 1, 0.5 gives 3
    // and 1.0 gives 5.
    const SLevelCase kaxLevels[] = {{9, 0.0f, 5}, {-3, 1.0f, 1}, {3, 1.0f, 3},
                                    {0, 0.5f, 3}, {0, 1.0f, 5},  {0, 0.0f, 1}};
    for (const SLevelCase& krCase : kaxLevels) {
        SCOPED_TRACE(krCase.m_iConfigured);
        tltest::CTempDir xConfigDir("tlscapecfg");
        YConfig xConfig(tltest::TempBaseFolders(xConfigDir.Path()), "Co", "Prod");
        // The configuration is global, so it must be installed before SetInt writes the level and
        // before the manager reads it.
        YConfig* pxOld = Vesk::CVeskConfig::SetConfig(&xConfig);
        Vesk::CVeskConfig::SetInt("Scape", "DetailLevel", krCase.m_iConfigured);
        ScapeRig xRig;
        xRig.m_xLandscape.m_fDetail = krCase.m_fDetail;
        xRig.m_xMgr.SelectTextureTable("Jungle");
        // The old configuration goes back before xConfig leaves its scope; otherwise the global
        // pointer would outlive the object.
        Vesk::CVeskConfig::SetConfig(pxOld);
        const std::string sTable = xRig.m_xTemp.Path().string() + "/Data/Base/Texture/Scape/Jungle/ScapeTexture" +
                                   std::to_string(krCase.m_iLevel) + ".dat";
        EXPECT_EQ(xRig.m_xLandscape.m_vsTables, std::vector<std::string>{sTable});
    }
}

TEST(ScapeMgr, SetTerrainSettingSwitchesOnlyOnAChange)
{
    ScapeRig xRig;
    xRig.m_xLandscape.m_xTerrain.InitMap(64, 64, 1.0f);
    tltest::CLogCapture xLog;
    xRig.m_xMgr.SetTerrainSetting(3);
    // The repeated call must do nothing: the five calls and the single "Terrain switch" line both
    // belong to the first one.
    xRig.m_xMgr.SetTerrainSetting(3);
    EXPECT_EQ(xRig.m_xMgr.GetTerrainSetting(), 3);
    EXPECT_EQ(xRig.m_xTargets.m_vsCalls, kvsScapeIcewasteStep);
    EXPECT_EQ(xLog.Texts(cln::kpkScapeMgrChannel), std::vector<std::string>{"Terrain switch: Icewaste"});

    // Clearing the map keeps the setting; an empty table name selects nothing.
    xRig.m_xMgr.ResetTerrain();
    EXPECT_FALSE(xRig.m_xLandscape.m_xTerrain.HasMap());
    EXPECT_EQ(xRig.m_xMgr.GetTerrainSetting(), 3);
    xRig.m_xMgr.SelectTextureTable("");
    EXPECT_EQ(xRig.m_xLandscape.m_sSettingName, "");
    // The one entry is the Icewaste table from the first SetTerrainSetting call; neither the reset
    // nor the last selection has loaded another.
    EXPECT_EQ(xRig.m_xLandscape.m_vsTables.size(), 1u);
}

TEST(ScapeMgr, Command12SetsNameIndexAndNoiseRecordsOtherCommandsAreNotTaken)
{
    ZEM::CTerrainSettingsMsg xSettings;
    xSettings.m_sMapName = "Isle";
    for (uint32_t i = 0; i < ZEM::CTerrainSettingsMsg::kiRecordBytes; ++i) {
        // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a field
        // copied from a wrong nearby offset is noticed. Byte 0 holds 1, byte 12 holds 37 and byte
        // 16 holds 49.
        xSettings.m_viRecords[i] = static_cast<uint8_t>(i * 3 + 1);
    }
    // 2 is a known setting and runs the step; 9 and -1 are not. The name, index and noise records
    // are stored in all three cases, but an unknown index switches nothing and logs one line.
    for (int32_t iSetting : {2, 9, -1}) {
        SCOPED_TRACE(iSetting);
        ScapeRig xRig;
        tltest::CLogCapture xLog;
        xSettings.m_iSetting = iSetting;
        CEvtPointer xMsg;
        ASSERT_TRUE(ZEM::BuildSScapCmd12(xMsg, xSettings));
        EXPECT_TRUE(xRig.m_xMgr.HandleScapeMsg(xMsg));
        const Vesk::CTerrain& krTerrain = xRig.m_xLandscape.m_xTerrain;
        EXPECT_EQ(krTerrain.GetMapName(), YStr("Isle"));
        EXPECT_EQ(krTerrain.GetSettingIndex(), iSetting);
        Vesk::STerrainNoiseParams axParams[Vesk::CTerrain::kiClasses];
        krTerrain.GetAllClassNoiseParams(axParams);
        for (int32_t i = 0; i < Vesk::CTerrain::kiClasses; ++i) {
            // A record takes 16 bytes per class, with the octaves in its first four and the Y
            // scale in its last four. For class 1 these are bytes 16 to 19 and 28 to 31. Comparing
            // raw bytes avoids judging the pattern as a float.
            const uint8_t* pkRecord = xSettings.m_viRecords.data() + 16 * i;
            EXPECT_EQ(std::memcmp(&axParams[i].m_iOctaves, pkRecord, 4), 0);
            EXPECT_EQ(std::memcmp(&axParams[i].m_fScaleY, pkRecord + 12, 4), 0);
        }
        EXPECT_TRUE(xRig.m_xSender.m_vsSent.empty());
        const bool bKnown = iSetting == 2;
        EXPECT_EQ(xRig.m_xTargets.m_vsCalls.size(), bKnown ? 5u : 0u);
        EXPECT_EQ(xLog.Texts(cln::kpkScapeMgrChannel).size(), bKnown ? 0u : 1u);
    }

    ScapeRig xRig;
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSScapCmd0(xMsg, 1, 1, 0.0f));
    // False tells the caller that the message is still free for someone else. That holds for scape
    // commands 0, 9 and 13 and for a command of another channel, and none of them causes a reply.
    EXPECT_FALSE(xRig.m_xMgr.HandleScapeMsg(xMsg));
    ASSERT_TRUE(ZEM::BuildSScapCmd9(xMsg));
    EXPECT_FALSE(xRig.m_xMgr.HandleScapeMsg(xMsg));
    ASSERT_TRUE(ZEM::BuildSScapCmd13(xMsg, 1, 1, 2));
    EXPECT_FALSE(xRig.m_xMgr.HandleScapeMsg(xMsg));
    ASSERT_TRUE(ZEM::BuildSFrstCmd3(xMsg, 1, 1));
    EXPECT_FALSE(xRig.m_xMgr.HandleScapeMsg(xMsg));
    EXPECT_TRUE(xRig.m_xSender.m_vsSent.empty());
}

TEST(ScapeMgr, SinksFollowTheManagerAndTakeMapEventsOnly)
{
    ScapeLandscape xLandscape;
    CEvtSource xScapeEvents;
    CEvtSource& rxTerrainEvents = xLandscape.m_xTerrain.GetEventSource();
    {
        // Built without a setting step and with empty paths, as only the subscriptions matter. The
        // inner scope ends the manager's life while both event sources still exist, so its
        // unsubscribing can be checked.
        cln::CScapeMgrCln xMgr(xLandscape, {}, nullptr, &xScapeEvents);
        EXPECT_EQ(xScapeEvents.NumSubscribers(), 1);
        EXPECT_EQ(rxTerrainEvents.NumSubscribers(), 1);
        EXPECT_EQ(rxTerrainEvents.Broadcast(Vesk::CTerrain::MakeMapLoadedEvent()), 1);
        EXPECT_EQ(rxTerrainEvents.Broadcast(Vesk::CTerrain::MakeMapClosedEvent()), 1);
        // The manager is still subscribed here, so 0 means that its sink saw the event and did not
        // take it. The same goes for a map event sent on the scape source.
        EXPECT_EQ(rxTerrainEvents.Broadcast(Vesk::CTerrain::MakeRectChangedEvent(YRectList())), 0);
        EXPECT_EQ(xScapeEvents.Broadcast(Vesk::CTerrain::MakeMapLoadedEvent()), 0);
    }
    EXPECT_EQ(xScapeEvents.NumSubscribers(), 0);
    EXPECT_EQ(rxTerrainEvents.NumSubscribers(), 0);

    tltest::CLogCapture xLog;
    // Without a scape event source the manager is still created and reports the failed
    // subscription in the log.
    cln::CScapeMgrCln xAlone(xLandscape, {}, nullptr, nullptr);
    EXPECT_TRUE(xLog.Has("ERROR: CLIENT: ScapeMgrCln couldn't subscribe for scape change events"));
}

TEST(ScapeMgr, RegistrationStopsAtAModuleThatCannotBeAdded)
{
    for (bool bAddOk : {true, false}) {
        ScapeLandscape xLandscape;
        xLandscape.m_bAddOk = bAddOk;
        EXPECT_EQ(cln::CScapeMgrCln::RegisterLandscape(xLandscape), bAddOk);
        // The table path doubles as a marker of progress: when AddModules fails it stays unset, so
        // registration returned before reaching that step.
        EXPECT_EQ(xLandscape.m_sTablePath, bAddOk ? "Scape" : "");
    }
}

}  // namespace

TEST(ScapeMgr, Command8AdaptsTheTerrainWithABrushOfTheBrushFolder)
{
    ScapeRig xRig;
    // The brush needs a terrain to change, and HasOldMap can later confirm that its name, width
    // and sampled height are as before.
    xRig.LoadOldMap();
    // A 16 x 16 brush without alpha whose red top bit paints class 4.
    YImage xBrush;
    ASSERT_TRUE(xBrush.Create(16, 16, 24));
    for (int32_t i = 0; i < 16 * 16; ++i) {
        // A pixel takes three bytes with red last, so pixel 5 has its red at byte 17. Only red is
        // set.
        xBrush.GetPixels()[3 * i] = 0;
        xBrush.GetPixels()[3 * i + 1] = 0;
        xBrush.GetPixels()[3 * i + 2] = 255;
    }
    const fs::path xFolder = xRig.m_xTemp.Path() / "Data/Base/Texture/Scape/ObjBrush";
    fs::create_directories(xFolder);
    ASSERT_TRUE(xBrush.SaveTGA((xFolder / "hut.tga").string().c_str()));
    tltest::CLogCapture xLog;
    // The names come without ".tga". The second one would lead back to the existing hut.tga if it
    // were simply joined to the folder, so it tries the name check rather than a missing file.
    for (const char* pkName : {"hut", "../ObjBrush/hut", "missing"}) {
        ZEM::CAdaptTerrainMsg xAdapt;
        xAdapt.m_sBrush = pkName;
        xAdapt.m_vPos = Vec3(32.0f, 32.0f, 0.0f);
        CEvtPointer xMsg;
        ASSERT_TRUE(ZEM::BuildSScapCmd8(xMsg, xAdapt));
        xRig.m_xMgr.HandleScapeMsg(xMsg);
    }
    // The class was painted although the height change failed for lack of alpha, so the two parts
    // of the command do not depend on each other.
    EXPECT_EQ(4, xRig.m_xLandscape.m_xTerrain.GetCellClass(33.0f, 33.0f, false));
    EXPECT_TRUE(xLog.Has("change terrain height failed: no alpha available"));
    EXPECT_TRUE(xLog.Has("No object brush found for class"));
    EXPECT_TRUE(xRig.HasOldMap()) << "heights kept without alpha";
    EXPECT_TRUE(xRig.m_xSender.m_vsSent.empty()) << "no reply";
}
