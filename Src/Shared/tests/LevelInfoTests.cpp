/*
 * Tests a level's description: attributes, colour map, player slots, preview picture and generic
 * data, and the ways these are stored, loaded and copied. FillLevel puts values into each of these
 * parts and ExpectFilled checks them after a trip through a stream, file or copy, so the two
 * helpers must be changed together. For level files, LevelStream makes the data of the LInf chunk,
 * LevelFile wraps chunks into a file image, and LoadBytes loads that image from memory. Tests of
 * log lines create their CLogCapture before the call that logs.
 */
#include "ModelTestSupport.h"
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "qor/qorUOFWriter.h"
#include "yem/yEvtQueue.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "zem/zemLevelInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ZEM;
using modeltest::CLogCapture;
using Bytes = std::vector<uint8_t>;

namespace {

// The major version 5 is in the upper half and the minor version 0 in the lower; LevelFile splits
// it the same way for SetVersion.
constexpr int32_t kiCurrentVersion = 0x50000;

// A level with something in every part of the stream.
void FillLevel(CLevelInfo& p_rxLevel)
{
    p_rxLevel.GetAttribs().SetValue("MapWidth", 256);
    p_rxLevel.GetAttribs().SetValue("Setting", "dusk");
    p_rxLevel.GetColorMap().Set(2, 5);
    CPlayerSlot* pxSlot = p_rxLevel.GetPlayerSlot(1);
    pxSlot->SetName("Ada");
    pxSlot->SetType("human");
    pxSlot->SetTeam(2);
    p_rxLevel.GetPlayerSlot(3)->SetType("ai_easy");
    // A failing ASSERT_TRUE leaves only this helper, and the calling test goes on. The picture has
    // 2 x 1 pixels of 4 bytes, the 8 bytes set below.
    ASSERT_TRUE(p_rxLevel.GetPicture().Create(2, 1, 32));
    std::memset(p_rxLevel.GetPicture().GetPixels(), 0x7F, 8);
    p_rxLevel.GetGenericData().SetValueS("Base/MapType", "campaign");
    p_rxLevel.GetGenericData().SetValueI("Base/MaxPlayers", 4);
}

void ExpectFilled(CLevelInfo& p_rxLevel)
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    p_rxLevel.GetMapSize(iWidth, iHeight);
    EXPECT_EQ(iWidth, 256);
    EXPECT_EQ(p_rxLevel.GetLevelSetting(), "dusk");
    EXPECT_EQ(p_rxLevel.GetColorMap().Get(2), 5);
    EXPECT_EQ(p_rxLevel.GetPlayerSlot(1)->GetName(), "Ada");
    EXPECT_EQ(p_rxLevel.GetPlayerSlot(1)->GetTeam(), 2);
    EXPECT_TRUE(p_rxLevel.GetPlayerSlot(3)->IsAIPlayer());
    // Only slot 1 counts: slot 3 is an AI, and slots nobody touched have the type "invalid".
    EXPECT_EQ(p_rxLevel.GetNumHumanPlayers(), 1);
    EXPECT_EQ(p_rxLevel.GetPicture().GetWidth(), 2);
    // This depends on the map type "campaign" from FillLevel, since a fresh level counts as
    // multiplayer.
    EXPECT_FALSE(p_rxLevel.IsMultiplayer());
    EXPECT_EQ(p_rxLevel.GetMaxPlayers(), 4);
}

// The version is given to the archive, where DoYArc finds it to decide which legacy fields belong
// to the stream.
Bytes LevelStream(CLevelInfo& p_rxLevel, int32_t p_iVersion)
{
    return modeltest::WriteBytes([&](YArc& p_rxArc) { p_rxLevel.DoYArc(p_rxArc); }, p_iVersion);
}

struct CChunk
{
    const char* m_pkTag;
    int32_t m_iVersion;
    Bytes m_viData;
};

// A level file as the editor writes it: a chunk container in a packed-block
// file.
Bytes LevelFile(const std::vector<CChunk>& p_krChunks)
{
    CUOFFileWriter xWriter;
    for (const CChunk& krChunk : p_krChunks) {
        CUOFWriteChunk* pxChunk = xWriter.GetRoot().AddSubChunk();
        pxChunk->SetTag(CFourCC(krChunk.m_pkTag));
        pxChunk->SetVersion(krChunk.m_iVersion >> 16, krChunk.m_iVersion & 0xFFFF);
        pxChunk->SetData(krChunk.m_viData.data(), static_cast<uint32_t>(krChunk.m_viData.size()));
    }
    CMemChannel xFile;
    CPackedBlockChannel xPacked;
    EXPECT_TRUE(xPacked.OpenWrite(&xFile));
    EXPECT_TRUE(xWriter.Write(xPacked));
    // The packed channel is closed before the bytes are taken from xFile, so that the file below
    // it is complete.
    EXPECT_TRUE(xPacked.Close());
    return Bytes(xFile.GetData(), xFile.GetData() + xFile.GetSize());
}

// The name opens nothing here. It appears in log lines and gives the level its identity, which is
// the part behind the last slash.
bool LoadBytes(CLevelInfo& p_rxLevel, const Bytes& p_krFile, const char* p_pkName = "/maps/Island.zuz")
{
    CMemChannel xFile;
    xFile.SetData(static_cast<int32_t>(p_krFile.size()), p_krFile.data());
    return p_rxLevel.LoadUnifiedFrom(xFile, p_pkName);
}

// Also true for a list without entries, so a caller has to make sure by other means that there are
// some.
bool AllUnstamped(const CGameAttribs& p_krAttribs)
{
    for (int32_t i = 0; i < p_krAttribs.NumEntries(); ++i) {
        if (p_krAttribs.GetEntry(i).m_dwStamp != CGameAttribEntry::kdwUnchanged) {
            return false;
        }
    }
    return true;
}

// Compares level and channel along with the text, which CLogCapture's Count is not asked to do in
// these tests.
bool HasLine(const std::string& p_krText, int32_t p_iLevel)
{
    for (const modeltest::CLogLine& krLine : CLogCapture::Lines()) {
        if (krLine.m_sText == p_krText && krLine.m_iLevel == p_iLevel && krLine.m_sChannel == kpkLevelInfoChannel) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(LevelInfo, LevelFileLoadsEveryPartAndTakesItsNameAsIdentity)
{
    CLevelInfo xSource;
    FillLevel(xSource);
    const Bytes kviFile = LevelFile({{"LInf", kiCurrentVersion, LevelStream(xSource, kiCurrentVersion)}});
    CLevelInfo xLoaded;
    ASSERT_TRUE(LoadBytes(xLoaded, kviFile));
    ExpectFilled(xLoaded);
    EXPECT_EQ(xLoaded.GetLevelCheckSumme(), "Island.zuz");
    EXPECT_TRUE(AllUnstamped(xLoaded.GetAttribs()));
    for (int32_t i = 0; i < CLevelInfo::kiNumSlots; ++i) {
        // Finding "name" proves that the slot has entries, as AllUnstamped would pass an empty
        // one.
        EXPECT_GE(xLoaded.GetPlayerSlot(i)->FindIndex("name"), 0) << "slot " << i;
        EXPECT_TRUE(AllUnstamped(*xLoaded.GetPlayerSlot(i))) << "slot " << i;
    }
}

// A missing LInf chunk is logged as an error but does not make loading fail. The level is reset,
// so "stale" is gone and "credits" is back at 2000, and the identity still comes from the file
// name.
TEST(LevelInfo, LevelWithoutLevelInfoChunkStillLoadsWithDefaults)
{
    CLogCapture xLog;
    CLevelInfo xLevel;
    xLevel.GetAttribs().SetValue("stale", "x");
    ASSERT_TRUE(LoadBytes(xLevel, LevelFile({{"Plyr", 0, {1, 2, 3}}})));
    EXPECT_TRUE(HasLine("Levelfile did not contain levelinfo", kiLogError));
    EXPECT_EQ(xLevel.GetAttribs().GetValue("credits"), "2000");
    EXPECT_EQ(xLevel.GetLevelCheckSumme(), "Island.zuz");
    EXPECT_EQ(xLevel.GetAttribs().FindIndex("stale"), -1);
    EXPECT_FALSE(xLevel.IsSaveGame());
}

// It takes both a Plyr chunk and a slot with a name to make a saved game. Each alone gives false,
// even though the stream says true in all three cases.
TEST(LevelInfo, SaveGameFlagComesFromPlayerChunkAndNamedSlots)
{
    struct CCase
    {
        bool m_bPlayerChunk;
        const char* m_pkName;
        bool m_bSaveGame;
    };
    const CCase kaxCases[] = {{true, "Ada", true}, {true, "", false}, {false, "Ada", false}};
    for (const CCase& krCase : kaxCases) {
        CLevelInfo xSource;
        xSource.GetPlayerSlot(4)->SetName(krCase.m_pkName);
        xSource.SetSaveGame(true);  // the stream's flag is not what counts
        std::vector<CChunk> vxChunks = {{"LInf", kiCurrentVersion, LevelStream(xSource, kiCurrentVersion)}};
        if (krCase.m_bPlayerChunk) {
            vxChunks.push_back({"Plyr", 0, {0}});
        }
        CLevelInfo xLoaded;
        ASSERT_TRUE(LoadBytes(xLoaded, LevelFile(vxChunks)));
        EXPECT_EQ(xLoaded.IsSaveGame(), krCase.m_bSaveGame) << krCase.m_bPlayerChunk << " " << krCase.m_pkName;
    }
}

TEST(LevelInfo, DamagedLevelFilesFailWithALogLine)
{
    CLevelInfo xSource;
    FillLevel(xSource);
    const Bytes kviStream = LevelStream(xSource, kiCurrentVersion);
    // Half a stream inside an intact container: the file layers have nothing to object to, so the
    // failure must come from reading the level itself.
    const Bytes kviTruncated(kviStream.begin(), kviStream.begin() + static_cast<std::ptrdiff_t>(kviStream.size() / 2));
    Bytes viFlipped = LevelFile({{"LInf", kiCurrentVersion, kviStream}});
    // Changes one byte near the end of the finished file. Loading has to fail, but the table fixes
    // no log text for this case, so only the result is checked.
    viFlipped[viFlipped.size() - 3] ^= 0x5A;
    struct CCase
    {
        const char* m_pkWhat;
        Bytes m_viFile;
        std::string m_sLine;
    };
    const CCase kaxCases[] = {
        {"no block file", Bytes(64, 0x11), "Can't open /maps/Island.zuz for reading."},
        {"empty file", Bytes(), "Can't open /maps/Island.zuz for reading."},
        {"truncated stream", LevelFile({{"LInf", kiCurrentVersion, kviTruncated}}),
         "Levelinfo of /maps/Island.zuz is damaged"},
        {"flipped block byte", viFlipped, ""},
    };
    for (const CCase& krCase : kaxCases) {
        CLogCapture xLog;
        CLevelInfo xLevel;
        EXPECT_FALSE(LoadBytes(xLevel, krCase.m_viFile)) << krCase.m_pkWhat;
        if (!krCase.m_sLine.empty()) {
            EXPECT_EQ(xLog.Count(krCase.m_sLine), 1) << krCase.m_pkWhat;
        }
    }
}

// The packed-block file opens, but its content is no chunk container. This is logged as an error
// with its own text, apart from the "Can't open" line for data that is not even a block file.
TEST(LevelInfo, BlockFileWithoutContainerFailsAsNoRoot)
{
    CMemChannel xFile;
    CPackedBlockChannel xPacked;
    ASSERT_TRUE(xPacked.OpenWrite(&xFile));
    const char kacJunk[] = "definitely no chunk container here";
    xPacked.Write(kacJunk, sizeof kacJunk);
    ASSERT_TRUE(xPacked.Close());
    CLogCapture xLog;
    CLevelInfo xLevel;
    EXPECT_FALSE(xLevel.LoadUnifiedFrom(xFile, "junk.zuz"));
    EXPECT_TRUE(HasLine("Load Unified: junk.zuz failed", kiLogError));
}

namespace {

// The opener is given nothing but a path, so the file's bytes reach it through this variable. It
// must be set before LoadUnified is called.
Bytes g_viOpenedFile;

std::unique_ptr<CQorChannel> OpenFromMemory(const char*)
{
    auto pxFile = std::make_unique<CMemChannel>();
    pxFile->SetData(static_cast<int32_t>(g_viOpenedFile.size()), g_viOpenedFile.data());
    return pxFile;
}

}  // namespace

TEST(LevelInfo, LoadUnifiedReadsThroughTheFileOpener)
{
    CLevelInfo xSource;
    FillLevel(xSource);
    g_viOpenedFile = LevelFile({{"LInf", kiCurrentVersion, LevelStream(xSource, kiCurrentVersion)}});
    // The opener is shared by all levels, so the old one is kept and put back. That happens before
    // ASSERT_TRUE, which would otherwise leave the test early with the memory opener still
    // installed for later tests.
    const CLevelInfo::FileOpenFunc pfOld = CLevelInfo::SetFileOpener(&OpenFromMemory);
    CLevelInfo xLoaded;
    const bool bLoaded = xLoaded.LoadUnified("C:/games/maps/Fjord.zuz");
    CLevelInfo::SetFileOpener(pfOld);
    ASSERT_TRUE(bLoaded);
    ExpectFilled(xLoaded);
    EXPECT_EQ(xLoaded.GetLevelCheckSumme(), "Fjord.zuz");
}

// Here no opener is set, so the standing one meets a path that does not exist. The line is a
// warning, not an error.
TEST(LevelInfo, MissingFileCannotBeOpened)
{
    CLogCapture xLog;
    CLevelInfo xLevel;
    EXPECT_FALSE(xLevel.LoadUnified("no/such/level.zuz"));
    EXPECT_TRUE(HasLine("Can't open no/such/level.zuz for reading.", kiLogWarn));
}

namespace {

// The stream by hand, with the legacy fields older versions carry.
Bytes LegacyStream(CLevelInfo& p_rxLevel, int32_t p_iVersion, int32_t p_iLeadInts, bool p_bSlotInts)
{
    return modeltest::WriteBytes(
        [&](YArc& p_rxArc) {
            // Each legacy int gets this number. A reader that skips one leading int too few would
            // take 77 for the number of strings and lose its place in the stream.
            int32_t iFiller = 77;
            for (int32_t i = 0; i < p_iLeadInts; ++i) {
                DoYArc(p_rxArc, iFiller);
            }
            // The old list is its count followed by that many strings. The reader must step over
            // it to reach the attributes.
            int32_t iStrings = 2;
            YStr sA = "old";
            YStr sB = "list";
            DoYArc(p_rxArc, iStrings);
            DoYArc(p_rxArc, sA);
            DoYArc(p_rxArc, sB);
            // Newer streams begin with the attributes, so of the legacy fields only the int per
            // slot comes later than this.
            p_rxLevel.GetAttribs().DoYArc(p_rxArc);
            p_rxLevel.GetColorMap().DoYArc(p_rxArc);
            for (int32_t i = 0; i < CLevelInfo::kiNumSlots; ++i) {
                if (p_bSlotInts) {
                    DoYArc(p_rxArc, iFiller);
                }
                p_rxLevel.GetPlayerSlot(i)->DoYArc(p_rxArc);
            }
            bool bSaveGame = false;
            DoYArc(p_rxArc, bSaveGame);
            p_rxLevel.GetPicture().DoYArc(p_rxArc);
            p_rxLevel.GetGenericData().DoYArc(p_rxArc);
        },
        p_iVersion);
}

}  // namespace

TEST(LevelInfo, OlderStreamsCarryTheirLegacyFields)
{
    struct CCase
    {
        int32_t m_iVersion;
        int32_t m_iLeadInts;
        bool m_bSlotInts;
    };
    // 0x30000: two int32 and the list, one int32 per slot; older: one int32
    // and the list; a chunk without version counts as oldest.
    const CCase kaxCases[] = {{0x30000, 2, true}, {0x20001, 1, false}, {0, 1, false}};
    for (const CCase& krCase : kaxCases) {
        CLevelInfo xSource;
        FillLevel(xSource);
        const Bytes kviStream = LegacyStream(xSource, krCase.m_iVersion, krCase.m_iLeadInts, krCase.m_bSlotInts);
        CLevelInfo xLoaded;
        // The version is handed to the reading archive, because none of the fields written by
        // LegacyStream holds it. With a wrong one the reader would skip too much or too little.
        EXPECT_TRUE(modeltest::ReadBytes(
            kviStream, [&](YArc& p_rxArc) { xLoaded.DoYArc(p_rxArc); }, krCase.m_iVersion))
            << std::hex << krCase.m_iVersion;
        ExpectFilled(xLoaded);
    }
}

// 0x30000 still has legacy fields and 0x30001 has none, so the border lies between these two.
// Since the stream starts with the very bytes of the attributes, no int or list can stand before
// them.
TEST(LevelInfo, NewerStreamsCarryNoLegacyFields)
{
    CLevelInfo xSource;
    FillLevel(xSource);
    for (int32_t iVersion : {0x30001, 0x40000, kiCurrentVersion}) {
        const Bytes kviStream = LevelStream(xSource, iVersion);
        const Bytes kviSettings =
            modeltest::WriteBytes([&](YArc& p_rxArc) { xSource.GetAttribs().DoYArc(p_rxArc); }, iVersion);
        ASSERT_GE(kviStream.size(), kviSettings.size());
        EXPECT_TRUE(std::equal(kviSettings.begin(), kviSettings.end(), kviStream.begin())) << std::hex << iVersion;
        CLevelInfo xLoaded;
        EXPECT_TRUE(modeltest::ReadBytes(
            kviStream, [&](YArc& p_rxArc) { xLoaded.DoYArc(p_rxArc); }, iVersion));
        ExpectFilled(xLoaded);
    }
}

// The form without the picture leaves the reader's own 3 x 3 picture in place, and the form with
// it replaces that by the 2 x 1 one.
TEST(LevelInfo, ServerFormHasNoLegacyFieldsAndThePictureOnlyOnRequest)
{
    CLevelInfo xSource;
    FillLevel(xSource);
    const Bytes kviWith = modeltest::WriteBytes([&](YArc& p_rxArc) { xSource.Serialize(p_rxArc, true); });
    const Bytes kviWithout = modeltest::WriteBytes([&](YArc& p_rxArc) { xSource.Serialize(p_rxArc, false); });
    // Nine header fields and 2 x 1 pixels of 4 bytes.
    EXPECT_EQ(kviWith.size() - kviWithout.size(), 9u * 4u + 8u);

    CLevelInfo xLoaded;
    ASSERT_TRUE(xLoaded.GetPicture().Create(3, 3, 32));
    // The reader's version is set by the form itself.
    EXPECT_TRUE(modeltest::ReadBytes(
        kviWithout, [&](YArc& p_rxArc) { xLoaded.Serialize(p_rxArc, false); }, 0x30000));
    EXPECT_EQ(xLoaded.GetPicture().GetWidth(), 3);
    EXPECT_EQ(xLoaded.GetPlayerSlot(1)->GetName(), "Ada");
    EXPECT_TRUE(modeltest::ReadBytes(kviWith, [&](YArc& p_rxArc) { xLoaded.Serialize(p_rxArc, true); }));
    ExpectFilled(xLoaded);
}

// The ID -1 leads to a slot kept apart from the regular ones, which run from 0 to 7. Code that
// loops over the regular slots, such as Reset and copying, passes it by: "ghost" survives the
// reset but is absent from the copy.
TEST(LevelInfo, ExtraSlotIsAddressableButNeverCopiedOrReset)
{
    CLevelInfo xLevel;
    CPlayerSlot* pxExtra = xLevel.GetPlayerSlot(CPlayerSlotID(-1));
    ASSERT_NE(pxExtra, nullptr);
    EXPECT_EQ(pxExtra->GetPlayerSlotID(), -1);
    pxExtra->SetName("ghost");
    xLevel.Reset();
    EXPECT_EQ(pxExtra->GetName(), "ghost");
    CLevelInfo xCopy(xLevel);
    EXPECT_EQ(xCopy.GetPlayerSlot(CPlayerSlotID(-1))->GetName(), "");
    EXPECT_EQ(xLevel.GetPlayerSlot(CPlayerSlotID(8)), nullptr);
    // The ID and the plain index lead to the same object for regular slots.
    EXPECT_EQ(xLevel.GetPlayerSlot(CPlayerSlotID(3)), xLevel.GetPlayerSlot(3));
    EXPECT_EQ(xLevel.GetPlayerSlot(8), nullptr);
}

// A slot knows its level and its own number. Copying must take over the values but keep these two,
// or the copy's slots would point back to the source, which may be gone before the copy is.
TEST(LevelInfo, CopyKeepsSlotBindingAndCopiesEveryPart)
{
    CLevelInfo xSource;
    FillLevel(xSource);
    // Quotes, braces and a line break all have a meaning in the text form of the generic data, so
    // a copy made through unescaped text would lose or split this value.
    xSource.GetGenericData().SetValueS("Odd/Value", "it's {tricky}\n'quoted'");
    CLevelInfo xCopy(xSource);
    ExpectFilled(xCopy);
    EXPECT_EQ(xCopy.GetGenericData().GetValueS("Odd/Value", ""), "it's {tricky}\n'quoted'");
    EXPECT_EQ(xCopy.GetPlayerSlot(2)->GetLevelInfo(), &xCopy);
    EXPECT_EQ(xCopy.GetPlayerSlot(2)->GetPlayerSlotID(), 2);
    CLevelInfo xAssigned;
    xAssigned = xSource;
    ExpectFilled(xAssigned);
    EXPECT_EQ(xAssigned.GetPlayerSlot(5)->GetLevelInfo(), &xAssigned);
}

// Reset gives back the values of a free slot but spares the name and any key it does not know. The
// HeadQuater of a fresh slot is the slot's own number, here 6.
TEST(LevelInfo, SlotResetRestoresFreeSlotValuesAndStampsEveryEntryUnchanged)
{
    CLevelInfo xLevel;
    CPlayerSlot& rxSlot = *xLevel.GetPlayerSlot(6);
    EXPECT_EQ(rxSlot.GetType(), "invalid");
    EXPECT_EQ(rxSlot.GetValue("ready"), "false");
    EXPECT_EQ(rxSlot.GetTeam(), -1);
    EXPECT_EQ(rxSlot.GetHP(), 100);
    EXPECT_EQ(rxSlot.GetHeadQuater(), 6);
    rxSlot.SetName("Bo");
    rxSlot.SetTeam(4);
    rxSlot.SetValue("custom", "kept");
    // Writing the changes settles the slot, so whatever GetChanged lists later was caused by
    // Reset. Without this the earlier calls would be listed as well.
    modeltest::WriteBytes([&](YArc& p_rxArc) { rxSlot.DoYArcChanges(p_rxArc, true); });
    ASSERT_TRUE(rxSlot.IsUnchanged());
    rxSlot.Reset();
    EXPECT_EQ(rxSlot.GetName(), "Bo");
    EXPECT_EQ(rxSlot.GetValue("custom"), "kept");
    EXPECT_EQ(rxSlot.GetTeam(), -1);
    // Only the team changed, and its stamp starts again from the reset stamp.
    ASSERT_EQ(rxSlot.GetChanged().NumEntries(), 1);
    const CGameAttribEntry& krTeam = rxSlot.GetEntry(rxSlot.GetChanged()[0]);
    EXPECT_EQ(krTeam.m_sKey, "team");
    EXPECT_EQ(rxSlot.GetEntry(rxSlot.FindIndex("name")).m_dwStamp, CGameAttribEntry::kdwUnchanged);
}

// Only the exact words "human" and "invalid" have a meaning of their own; every other type tried
// counts as an AI, even "Human" with a capital. IsReady is just as strict and does not accept
// "True".
TEST(LevelInfo, SlotTypeDecidesHumanAIAndFree)
{
    struct CCase
    {
        const char* m_pkType;
        bool m_bAI;
        bool m_bFree;
    };
    const CCase kaxCases[] = {
        {"human", false, false},  {"invalid", false, true}, {"Human", true, false},
        {"ai_hard", true, false}, {"", true, false},
    };
    for (const CCase& krCase : kaxCases) {
        CLevelInfo xLevel;
        xLevel.GetPlayerSlot(0)->SetType(krCase.m_pkType);
        EXPECT_EQ(xLevel.GetPlayerSlot(0)->IsAIPlayer(), krCase.m_bAI) << krCase.m_pkType;
        EXPECT_EQ(xLevel.GetPlayerSlot(0)->IsFree(), krCase.m_bFree) << krCase.m_pkType;
    }
    CLevelInfo xLevel;
    xLevel.GetPlayerSlot(0)->SetValue("ready", "True");
    EXPECT_FALSE(xLevel.GetPlayerSlot(0)->IsReady());
    xLevel.GetPlayerSlot(0)->SetReady(true);
    EXPECT_TRUE(xLevel.GetPlayerSlot(0)->IsReady());
}

// An owner is looked up by the HeadQuater of the slots. Slot 5 starts with its own number there,
// so it is moved to 9 to leave slot 2 as the sole owner of 5.
TEST(LevelInfo, OwnersFindTheirSlotAndTeam)
{
    CLevelInfo xLevel;
    xLevel.GetPlayerSlot(2)->SetHeadQuater(5);
    xLevel.GetPlayerSlot(2)->SetTeam(3);
    xLevel.GetPlayerSlot(5)->SetHeadQuater(9);
    EXPECT_EQ(xLevel.GetOwnerPlayerSlot(5), xLevel.GetPlayerSlot(2));
    EXPECT_EQ(xLevel.GetOwnerTeam(5), 3);
    EXPECT_EQ(xLevel.GetOwnerTeam(8), -1);
    EXPECT_EQ(xLevel.GetOwnerTeam(-1), -1);
    // The slot look-up still finds a HeadQuater of 9, while the team look-up limits the range
    // first and gives -1.
    EXPECT_EQ(xLevel.GetOwnerPlayerSlot(9), xLevel.GetPlayerSlot(5));
    EXPECT_EQ(xLevel.GetOwnerTeam(9), -1);  // outside the owners
    xLevel.GetPlayerSlot(1)->SetType("human");
    xLevel.GetPlayerSlot(7)->SetType("human");
    // Bit i stands for slot i, so slots 1 and 7 give 0x02 | 0x80 = 0x82.
    EXPECT_EQ(xLevel.GetHumanPlayerMask(), 0x82);
    EXPECT_EQ(xLevel.GetNumHumanPlayers(), 2);
}

// Nine names have the numbers 0 to 8, and a number on either side of that range gives an empty
// name. Without generic data a level counts as multiplayer for 8 players; once a map type is set,
// it must match "multiplayer" letter for letter.
TEST(LevelInfo, MapTypesAndGenericDataDefaults)
{
    const std::pair<int32_t, const char*> kaxNames[] = {
        {0, "Northland"}, {4, "Ashvalley"}, {8, "Cave3"}, {9, ""}, {-1, ""}};
    for (const auto& krName : kaxNames) {
        EXPECT_EQ(CLevelInfo::GetMapTypeName(krName.first), krName.second) << krName.first;
    }
    CLevelInfo xLevel;
    EXPECT_TRUE(xLevel.IsMultiplayer());
    EXPECT_FALSE(xLevel.IsTutorial());
    EXPECT_EQ(xLevel.GetMaxPlayers(), 8);
    xLevel.GetGenericData().SetValueS("Base/MapType", "Multiplayer");
    EXPECT_FALSE(xLevel.IsMultiplayer());
    xLevel.GetGenericData().SetValueS("Base/MapType", "multiplayer");
    EXPECT_TRUE(xLevel.IsMultiplayer());
}

// The text has an outer Root node that paths leave out: MaxPlayers is reached as Base/MaxPlayers.
// Player_1 supplies the values of slot 1, and slot 2, which has no node, shows the fallbacks.
TEST(LevelInfo, InitDefaultValuesReadsThePlayerRestrictions)
{
    CLevelInfo xLevel;
    ASSERT_TRUE(xLevel.GetGenericData()
                    .LoadFromString("Root {\n Base {\n  MaxPlayers = '3'\n }\n PlayerSettings {\n  Player_1 {\n"
                                    "   PlayerName = 'Cleo'\n   Restrictions {\n    Base {\n"
                                    "     Tribes {\n      Default = 'Aje'\n     }\n     DefTeam = '7'\n"
                                    "     DefPlayer = 'human'\n     DefColor = '4'\n    }\n   }\n  }\n }\n}\n")
                    .IsOk());
    xLevel.InitDefaultValues(true);
    EXPECT_EQ(xLevel.GetNumPlayers(), 3);
    const CPlayerSlot& krSlot1 = *xLevel.GetPlayerSlot(1);
    EXPECT_EQ(krSlot1.GetName(), "Cleo");
    EXPECT_EQ(krSlot1.GetTribe(), "Aje");
    EXPECT_EQ(krSlot1.GetTeam(), 7);
    // The type stays "invalid" here although DefPlayer says 'human'. The call at the end, with
    // kdwInitType and false, is what brings it in.
    EXPECT_EQ(krSlot1.GetType(), "invalid");
    EXPECT_EQ(krSlot1.GetColor(), 4);
    EXPECT_EQ(krSlot1.GetOwner(), 1);
    const CPlayerSlot& krSlot2 = *xLevel.GetPlayerSlot(2);
    EXPECT_EQ(krSlot2.GetName(), "No Name");
    EXPECT_EQ(krSlot2.GetTribe(), "Hu");
    EXPECT_EQ(krSlot2.GetTeam(), 3);
    EXPECT_EQ(krSlot2.GetColor(), 2);
    xLevel.InitPlayerSlot(1, CLevelInfo::kdwInitType, false);
    EXPECT_EQ(xLevel.GetPlayerSlot(1)->GetType(), "human");
}

// Without flags no value is touched, but the bookkeeping is: every entry is listed as changed,
// while the stamp of the team goes back to kdwUnchanged. A caller must therefore not take the call
// for one without effect.
TEST(LevelInfo, InitPlayerSlotWithoutFlagsOnlySettlesChanges)
{
    CLevelInfo xLevel;
    CPlayerSlot& rxSlot = *xLevel.GetPlayerSlot(3);
    rxSlot.SetTeam(6);
    ASSERT_FALSE(rxSlot.IsUnchanged());
    xLevel.InitPlayerSlot(3, 0, false);
    EXPECT_EQ(rxSlot.GetTeam(), 6);
    EXPECT_EQ(rxSlot.GetName(), "");
    EXPECT_EQ(rxSlot.GetChanged().NumEntries(), rxSlot.NumEntries());
    EXPECT_EQ(rxSlot.GetEntry(rxSlot.FindIndex("team")).m_dwStamp, CGameAttribEntry::kdwUnchanged);
}

// The map is indexed by the HeadQuater of a slot and not by the slot's number, so the colour 6 of
// slot 1 lands at 4 and place 1 stays at -1.
TEST(LevelInfo, ColorMapTakesTheColoursOfUsedSlotsOnly)
{
    CLevelInfo xLevel;
    xLevel.GetColorMap().Set(0, 9);
    xLevel.GetPlayerSlot(1)->SetType("human");
    xLevel.GetPlayerSlot(1)->SetHeadQuater(4);
    xLevel.GetPlayerSlot(1)->SetColor(6);
    xLevel.GetPlayerSlot(2)->SetType("ai");
    // 12 lies outside the owners, so this slot, although in use, must not disturb the places
    // checked below.
    xLevel.GetPlayerSlot(2)->SetHeadQuater(12);
    xLevel.GetPlayerSlot(2)->SetColor(3);
    xLevel.InitColorMap();
    EXPECT_EQ(xLevel.GetColorMap().Get(4), 6);
    EXPECT_EQ(xLevel.GetColorMap().Get(0), 9);  // slot 0 is free
    EXPECT_EQ(xLevel.GetColorMap().Get(1), -1);
}

// The old preset "99" and the resource "stone" must be gone afterwards, because the result
// replaces both nodes and is not merged into them. In the preset, the first number given to
// AddChar becomes the node's name and the character its value.
TEST(LevelInfo, PointBuyResultReplacesPresetAndResources)
{
    CLevelInfo xLevel;
    CPropDB& rxData = xLevel.GetGenericData();
    rxData.SetValueS("PlayerSettings/Player_2/PointBuyPreset/Ninigi/99", "Old");
    rxData.SetValueS("PlayerSettings/Player_2/Restrictions/Resources/stone", "5");
    CPointBuyResult xResult;
    xResult.AddChar("hu_warrior", 3, 2);
    xResult.AddChar("hu_worker", 4, 0);
    xResult.AddResource("wood", 120);
    xLevel.SetPointBuyResult(2, "Ninigi", xResult);
    // The tribe given to the call is stored here as well, apart from naming the preset node.
    EXPECT_EQ(rxData.GetValueS("PlayerSettings/Player_2/Restrictions/Base/Tribes/Tribe2Use", ""), "Ninigi");
    const CPropDB::CNode* pkPreset = rxData.FindNode("PlayerSettings/Player_2/PointBuyPreset/Ninigi", false);
    ASSERT_NE(pkPreset, nullptr);
    ASSERT_EQ(pkPreset->NumChildren(), 2);
    EXPECT_EQ(pkPreset->GetChild(0)->Name(), "3");
    EXPECT_EQ(pkPreset->GetChild(1)->Value(), "hu_worker");
    const CPropDB::CNode* pkResources = rxData.FindNode("PlayerSettings/Player_2/Restrictions/Resources", false);
    ASSERT_NE(pkResources, nullptr);
    ASSERT_EQ(pkResources->NumChildren(), 1);
    EXPECT_EQ(pkResources->GetChild(0)->Name(), "wood");
    EXPECT_EQ(pkResources->GetChild(0)->Value(), "120");
}

// The two conversions undo each other, compared by the text of both trees.
TEST(LevelInfo, GenericDataTextFormRoundTripsAndRefusesDamage)
{
    CPropDB xSource;
    xSource.SetValueS("Base/MapType", "campaign");
    xSource.SetValueI("PlayerSettings/Player_0/Restrictions/Resources/wood", 40);
    YStr sText;
    ASSERT_TRUE(CLevelInfo::ConvertPropDBToString(xSource, sText));
    CPropDB xRead;
    ASSERT_TRUE(CLevelInfo::ConvertStringToPropDB(sText, xRead));
    EXPECT_EQ(xRead.ToText(), xSource.ToText());

    CLogCapture xLog;
    const YStr sCut = sText.Left(sText.GetLength() / 2);
    // A text cut in half, one of foreign characters and an empty one are all refused. The target
    // does not keep its old content then, so a caller that needs it on failure has to hold a copy.
    for (const YStr& krBad : {sCut, YStr("####"), YStr("")}) {
        CPropDB xBad;
        xBad.SetValueS("left", "over");
        EXPECT_FALSE(CLevelInfo::ConvertStringToPropDB(krBad, xBad)) << krBad.c_str();
        EXPECT_EQ(xBad.FindNode("left", false), nullptr);
    }
}

namespace {

class CCountingSink : public CEvtSink
{
public:
    // Counts events by their tag, so other events the level may push do not spoil the number.
    bool OnPush(const CEvtPointer& p_krEvent) override
    {
        m_iVarsChanged += p_krEvent->HasTag(CEvtClass::MakeChannelTag("VARSCHG")) ? 1 : 0;
        return true;
    }
    int32_t m_iVarsChanged = 0;
};

}  // namespace

TEST(LevelInfo, NotifyVarsChangeReachesSubscribers)
{
    CLevelInfo xLevel;
    CCountingSink xSink;
    xLevel.Subscribe(&xSink);
    xLevel.NotifyVarsChange();
    EXPECT_EQ(xSink.m_iVarsChanged, 1);
    // xSink is declared after xLevel and so destroyed first. Unsubscribing keeps the level from
    // being left with a pointer to a dead sink.
    xLevel.Unsubscribe(&xSink);
}

namespace {

// PackPreviewBits works in both directions: the archive decides whether the picture is written or
// read. This helper covers the writing side.
Bytes PackPreview(YImage& p_rxPicture)
{
    return modeltest::WriteBytes(
        [&](YArc& p_rxArc) { EXPECT_TRUE(CLevelInfo::PackPreviewBits(p_rxPicture, p_rxArc)); });
}

// The stream opens with the number of bits that follow, as an int32_t.
int32_t BitCountOf(const Bytes& p_krBytes)
{
    int32_t iCount = 0;
    std::memcpy(&iCount, p_krBytes.data(), 4);
    return iCount;
}

}  // namespace

// The 32 bits hold the size, and each pixel takes 3 bits for each of 4 channels. A 3 x 5 picture
// needs 32 + 180 = 212 bits, which fill 7 words of 32 bits, so the stream has 4 + 28 = 32 bytes.
TEST(LevelInfo, PreviewBitsPackTo32Plus12BitsPerPixel)
{
    for (const std::pair<int32_t, int32_t>& krSize : {std::pair(1, 1), std::pair(3, 5), std::pair(16, 9)}) {
        YImage xPicture;
        ASSERT_TRUE(xPicture.Create(krSize.first, krSize.second, 24));
        std::memset(xPicture.GetPixels(), 0, static_cast<size_t>(xPicture.GetByteSize()));
        const Bytes kviBytes = PackPreview(xPicture);
        const int32_t iBits = 32 + 12 * krSize.first * krSize.second;
        EXPECT_EQ(BitCountOf(kviBytes), iBits);
        EXPECT_EQ(kviBytes.size(), 4u + static_cast<size_t>((iBits + 31) / 32) * 4u);
        uint32_t dwSize = 0;
        std::memcpy(&dwSize, kviBytes.data() + 4, 4);
        // The width is in the lower 16 bits and the height in the upper: 3 x 5 gives 0x00050003.
        EXPECT_EQ(dwSize, static_cast<uint32_t>(krSize.first) | (static_cast<uint32_t>(krSize.second) << 16));
        EXPECT_EQ(xPicture.GetBytesPerPixel(), 3u);  // the caller's picture stays as it was
    }
}

// A channel is reduced to the levels 0 to 7, read back as multiples of 36, and stored as the step
// from the level before. Green can climb by 4 at first, giving 4 x 36 = 144, and by 3 in the next
// pixel, giving 252. The source's 255 never comes back, as 252 is the top level.
TEST(LevelInfo, PreviewBitsDecodeToTheCodedSteps)
{
    YImage xPicture;
    ASSERT_TRUE(xPicture.Create(4, 2, 32));
    uint8_t* pPixels = xPicture.GetPixels();
    for (int32_t p = 0; p < 8; ++p) {
        pPixels[p * 4 + 0] = 0;    // blue: always code 0
        pPixels[p * 4 + 1] = 255;  // green: climbs to 7 x 36
        pPixels[p * 4 + 2] = 255;
        pPixels[p * 4 + 3] = 0;
    }
    const Bytes kviBytes = PackPreview(xPicture);
    YImage xRead;
    ASSERT_TRUE(modeltest::ReadBytes(kviBytes,
                                     [&](YArc& p_rxArc) { EXPECT_TRUE(CLevelInfo::PackPreviewBits(xRead, p_rxArc)); }));
    ASSERT_EQ(xRead.GetWidth(), 4);
    ASSERT_EQ(xRead.GetHeight(), 2);
    const uint8_t* pkRead = xRead.GetPixels();
    // Steps are at most 4 up and 3 down: green reaches 7 in two pixels.
    const uint8_t kaiGreen[8] = {144, 252, 252, 252, 252, 252, 252, 252};
    for (int32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(pkRead[p * 4 + 0], 0) << p;
        EXPECT_EQ(pkRead[p * 4 + 1], kaiGreen[p]) << p;
        EXPECT_EQ(pkRead[p * 4 + 2], 252) << p;
    }
    // Only the last pixel is checked, because alpha needs several pixels to get down.
    EXPECT_EQ(pkRead[7 * 4 + 3], 0);  // alpha falls back to 0 by -3 steps
}

TEST(LevelInfo, PreviewBitsRefuseCountsTheDataDoesNotBack)
{
    YImage xPicture;
    ASSERT_TRUE(xPicture.Create(3, 3, 32));
    std::memset(xPicture.GetPixels(), 9, 36);
    const Bytes kviGood = PackPreview(xPicture);
    Bytes viShortCount = kviGood;
    // One bit short of the 140 that a 3 x 3 picture needs. Both 139 and 140 round up to 5 words,
    // so the data looks long enough and only a check of the count itself notices.
    const int32_t iTooFew = 32 + 12 * 9 - 1;
    std::memcpy(viShortCount.data(), &iTooFew, 4);
    Bytes viHugeCount = kviGood;
    // Adding 31 to round this up to whole words would pass the largest int32_t, so it must be
    // compared with the data before such a sum is made.
    const int32_t iHuge = 0x7FFFFFF0;
    std::memcpy(viHugeCount.data(), &iHuge, 4);
    Bytes viHugeSize = kviGood;
    // Claims 65535 x 65535 pixels. At 12 bits each, that number no longer fits into 32 bits, and a
    // wrapped product could seem small enough.
    const uint32_t dwHugeSize = 0xFFFFFFFFu;
    std::memcpy(viHugeSize.data() + 4, &dwHugeSize, 4);
    // Drops the last word, so the count promises more than is there. The two bytes in the list
    // below do not even hold a count.
    const Bytes kviTruncated(kviGood.begin(), kviGood.end() - 4);
    CLogCapture xLog;
    for (const Bytes& krBad : {viShortCount, viHugeCount, viHugeSize, kviTruncated, Bytes{1, 2}}) {
        YImage xRead;
        EXPECT_FALSE(modeltest::ReadBytes(
            krBad, [&](YArc& p_rxArc) { EXPECT_FALSE(CLevelInfo::PackPreviewBits(xRead, p_rxArc)); }));
    }
    EXPECT_FALSE(CLogCapture::Lines().empty());
}

// Each side has 16 bits in the size field, so 65535 is the limit. A width of 0x10000 would set the
// lowest bit of the height and leave the width at 0, so packing is refused with one log line.
TEST(LevelInfo, PreviewTooLargeForTheSizeFieldIsNotPacked)
{
    YImage xPicture;
    ASSERT_TRUE(xPicture.Create(0x10000, 1, 32));
    CLogCapture xLog;
    modeltest::WriteBytes([&](YArc& p_rxArc) { EXPECT_FALSE(CLevelInfo::PackPreviewBits(xPicture, p_rxArc)); });
    EXPECT_EQ(CLogCapture::Lines().size(), 1u);
}
