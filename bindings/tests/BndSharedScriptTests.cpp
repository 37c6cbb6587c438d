// The shared batch's version, system, settings, game base, attribute set,
// handle, list and change-tracker classes as scripts use them.
#include "BndSharedRig.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zem/zemGameBase.h"
#include "zem/zemGuidList.h"
#include "zem/zemHndlList.h"
#include "zsl/zslConfigNatives.h"
#include "zsl/zslWindows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs short script programs in a fresh run each and compares the text they print and the last
// error code with expected values. Settings tests share one YConfig, which the fixture installs as
// the target of CZslConfig, so a script's writes land in an object the test can inspect
// afterwards. Table tests give each row its own program, so no row sees another's variables. Where
// the raw result cell matters, native objects are wrapped by reference and their slots are called
// by number.
class BndSharedSettings : public ::testing::Test
{
protected:
    BndSharedSettings() : m_xConfig(tltest::TempBaseFolders(m_xDir.Path()), "Quillmarsh", "Test")
    {
        m_xConfig.SetSaveAtExit(false);
        CZslConfig::SetTarget(&m_xConfig);
    }
    // The body runs before the members are destroyed, so the target is cleared while m_xConfig
    // still exists. Without this, CZslConfig would keep a pointer to a dead config into the next
    // test.
    ~BndSharedSettings() override { CZslConfig::SetTarget(nullptr); }

    // Must stay declared before m_xConfig: members are built in declaration order, and the
    // config's constructor takes this folder's path.
    tltest::CTempDir m_xDir{"bndsettings"};
    YConfig m_xConfig;
};

// Globals, because the message box hook is a plain function pointer and has no object to record
// into. The count is reset by the test before it is used.
int32_t g_iBndBoxCalls = 0;
uint32_t g_dwBndBoxStyle = 0;

int32_t BndRecordBox(const char*, const char*, uint32_t p_dwStyle)
{
    ++g_iBndBoxCalls;
    g_dwBndBoxStyle = p_dwStyle;
    // A fixed answer that the script prints, which proves that the hook's return value travels
    // back to the caller.
    return 6;
}

}  // namespace

// The script and the test look at the same config, so each script call can be checked from the
// native side too. The three runs are separate programs, and what the first one stored is still
// there for the second and third.
TEST_F(BndSharedSettings, SettingsAreTypedPathsOfTheUserLayer)
{
    const SBndRun xRun =
        BndSharedRunWithBool("        var real fV; var string sV;\n"
                             "        CSettings.Set(\"Game/Speed\", 2);\n"
                             "        B(CSettings.Get(\"Game/Speed\", fV)); BndByte.OutInt((fV * 10.0).ToInt());\n"
                             "        fV = 7.0; B(CSettings.Get(\"Game/Nothing\", fV)); BndByte.OutInt(fV.ToInt());\n"
                             "        BndByte.OutInt(CSettings.NumSubs(\"Game/Empty\"));\n"
                             "        CSettings.Set(\"Game/Name\", \"abc\"); B(CSettings.Get(\"Game/Name\", sV));\n"
                             "        BndByte.Out(sV + \" \");\n");
    // Speed is set as the integer 2, read into a real and printed times ten, hence 20. The read of
    // the absent path gives false and leaves fV at 7. The following 0 is the number of entries
    // below Game/Empty.
    EXPECT_EQ(xRun.m_sPrinted, "t 20 f 7 0 t abc ");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // Nothing but NumSubs has named this path, so asking for the number of entries creates it.
    EXPECT_TRUE(m_xConfig.Exists("Game/Empty"));
    // Asks the user layer alone; the empty default would come back if the value had gone to
    // another layer. The integer is kept as the text 2.
    EXPECT_EQ(m_xConfig.GetS("Game/Speed", "", YConfig::kiUserLayer), YStr("2"));
    // The same value again leaves the layer unmodified.
    m_xConfig.ClearModified(YConfig::kiUserLayer);
    BndSharedRun("        CSettings.Set(\"Game/Speed\", 2);\n");
    EXPECT_FALSE(m_xConfig.IsModified(YConfig::kiUserLayer));
    BndSharedRun("        CSettings.Save();\n");
    // The flag was seen clear just above and this run sets no value, so it is Save that leaves the
    // layer marked as modified.
    EXPECT_TRUE(m_xConfig.IsModified(YConfig::kiUserLayer));
}

TEST_F(BndSharedSettings, HostSettingsAreRefusedWithALine)
{
    const tltest::CLogCapture xLog;
    // The native setter may write this path, and the script's may not. Starting from a known value
    // lets the test tell a refused write from one that went through.
    m_xConfig.SetS("Vesk/Network/LocalDataAddress", "127.0.0.1:1111");
    BndSharedRun("        CSettings.Set(\"Vesk/Network/LocalDataAddress\", \"10.0.0.1:80\");\n");
    EXPECT_EQ(m_xConfig.GetS("Vesk/Network/LocalDataAddress"), YStr("127.0.0.1:1111"));
    EXPECT_TRUE(xLog.Has("CSettings.Set: Vesk/Network/LocalDataAddress refused (host setting)"));
}

TEST(BndSharedSystem, VersionWindowsAndGameBaseStatics)
{
    // The hook is global to the process, so the old one is kept and put back right after the run,
    // before the checks.
    const ZslMessageBoxFn pfnOld = ZslSetMessageBoxFn(&BndRecordBox);
    g_iBndBoxCalls = 0;
    // The game base constant goes in as the box style. MB_SETFOREGROUND is 0x10000, so the
    // recorded 0x10004 means that the script's constant contributed the 4.
    const SBndRun xRun =
        BndSharedRun("        BndByte.OutInt(Windows.HeapCheck());\n"
                     "        BndByte.OutInt(CGameBase.GetMaxPlayers());\n"
                     "        BndByte.OutInt(Windows.MessageBox(\"c\", \"t\", CGameBase.GPT_LoadGfxSet));\n"
                     "        if (CVersionInfo.GetPublicVersion() != \"\") then\n"
                     "            BndByte.Out(\"v\");\n"
                     "        endif\n");
    ZslSetMessageBoxFn(pfnOld);
    // In order: the heap check's 0, the player limit 8, the hook's 6, and a v that is printed only
    // when the version text is not empty.
    EXPECT_EQ(xRun.m_sPrinted, "0 8 6 v");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(g_iBndBoxCalls, 1);
    // MB_SETFOREGROUND joins the script's style.
    EXPECT_EQ(g_dwBndBoxStyle, 0x10004u);
}

// Each row calls one getter slot twice, before and after its key is stored in the game's settings.
// Credits, for example, gives 0 while absent and 2500 once set to that text. The boolean rows with
// the value 0 go from 1 to 0, while DiplomacyLocked and FOWEnabled stay at 1.
TEST_F(BndSharedTest, GameBaseReadsItsSettingsWithTheSetsTypedGetters)
{
    ZEM::CGameBase xGame;
    // Declared after xGame, so the wrapper goes away before the object it refers to.
    const auto pxGame = RefTo("CGameBase", &xGame);
    struct SCase
    {
        int32_t m_iSlot;
        const char* m_pkKey;
        const char* m_pkValue;
        VMCell m_iAbsent;
        VMCell m_iSet;
    };
    // Booleans read true when absent and false only for "0".
    // clang-format off
    const SCase axCases[] = {
        {7, "ChooseHQ", "0", 1, 0}, {4, "AllowHandicap", "0", 1, 0}, {10, "DiplomacyLocked", "1", 1, 1},
        {11, "DimGateForbidden", "0", 1, 0}, {12, "FOWEnabled", "x", 1, 1}, {8, "Credits", "2500", 0, 2500},
        {9, "DefenderTimer", "30", 0, 30}, {18, "NumTeams", "4", 0, 4}, {21, "ServerPort", "1111", 0, 1111},
        {23, "GameType", "3", 0, 3},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        // Compares the low 16 bits of the result cell; the upper bits are left unchecked. The
        // expected values in the table must therefore stay below 65536. This call has to come
        // before SetValue, or the absent case is never seen.
        EXPECT_EQ(Call("CGameBase", pxGame.get(), krCase.m_iSlot, {}) & 0xFFFFu, krCase.m_iAbsent) << krCase.m_pkKey;
        xGame.GetSettings().SetValue(YStr(krCase.m_pkKey), YStr(krCase.m_pkValue));
        EXPECT_EQ(Call("CGameBase", pxGame.get(), krCase.m_iSlot, {}) & 0xFFFFu, krCase.m_iSet) << krCase.m_pkKey;
    }
    // The static slot is the static dispatcher's only.
    EXPECT_FALSE(TryCall("CGameBase", pxGame.get(), 16, {}));
    // A null instance makes TryCall use the class's static dispatcher, which accepts the slot that
    // the instance dispatcher has just turned down.
    EXPECT_EQ(Call("CGameBase", nullptr, 16, {}), 8u);
}

// Include returns the index of an equal entry if there is one, so the same handle gives 0 twice
// and the count stays 1. AddEntry does not look for duplicates: the same GUID gives 0, then 1, and
// the count is 2. Include then finds the first of them, at 0.
TEST(BndSharedValues, HandlesListsAndTrackers)
{
    // Set on a new tracker name keeps 0 as the original, so x reads 0 and 5 and counts as changed,
    // while Init makes y start unchanged at 3. Indexing with an unknown number or name gives a
    // usable tracker that reads 0 or empty text and leaves x and y at 5 and 6. Setting an
    // attribute again replaces its value, so the count stays 1.
    BndRunCases(
        "        var CHndl xH; var CHndlList xL; var CGuidList xG; var CGuid xX;\n"
        "        var CChangeTrackerList xT; var CSimpleAttribs xA;\n",
        {
            {"BndByte.OutInt(xH.AsInt()); xH.Invalidate(); BndByte.OutInt(xH.AsInt());", "0 -1 ", 0},
            {"xH = 5; BndByte.OutInt(xL.Include(xH)); BndByte.OutInt(xL.Include(xH)); BndByte.OutInt(xL.NumEntries());"
             " xL[0] = 9; BndByte.OutInt(xL[0].AsInt());",
             "0 0 1 9 ", 0},
            {"xX.FromString(\"0123456789abcdef0123456789abcdef\"); BndByte.OutInt(xG.AddEntry(xX));"
             " BndByte.OutInt(xG.AddEntry(xX)); BndByte.OutInt(xG.Include(xX)); BndByte.OutInt(xG.NumEntries());",
             "0 1 0 2 ", 0},
            {"xT.Set(\"x\", 5); BndByte.OutInt(xT.GetOrg(\"x\")); BndByte.OutInt(xT.Get(\"x\")); B(xT.Changed(\"x\"));"
             " xT.Init(\"y\", 3); B(xT.Changed(\"y\")); BndByte.OutInt(xT.NumEntries());",
             "0 5 t f 2 ", 0},
            {"xT.Set(\"x\", 5); xT.Set(\"y\", 6); xT[99].Set(42, \"p\"); BndByte.OutInt(xT.Get(\"x\"));"
             " BndByte.OutInt(xT.Get(\"y\")); BndByte.OutInt(xT[\"zz\"].Get()); BndByte.Out(xT[7].GetParam() + \".\");"
             " xT[\"x\"].Set(8); BndByte.OutInt(xT.Get(\"x\"));",
             "5 6 0 .8 ", 0},
            {"xA.SetValue(\"k\", 0.5); BndByte.Out(xA.GetValue(\"k\") + \" \"); xA.SetValue(\"k\", 7);"
             " BndByte.Out(xA.GetValue(\"k\") + \" \"); BndByte.OutInt(xA.NumEntries());",
             "0.5 7 1 ", 0},
        });
}

// Indices at the count and at -1 and refused sizes raise error 6 and leave
// the lists as they were; the sanitizer build shows nothing is read outside.
TEST(BndSharedValues, HostileIndicesAndSizesRaiseErrorSix)
{
    // One entry in each container makes index 1 the first one past the end, the nearest wrong
    // index.
    const std::string sSetUp = "        var CHndl xH; var CHndlList xL; var CGuidList xG; var CGuid xX;\n"
                               "        var CSimpleAttribs xA; var int iV;\n"
                               "        xL.Include(xH); xG.AddEntry(xX); xA.SetValue(\"k\", 1);\n";
    // Assigning an integer to a list sets its size, and the assignment yields that size. Growing
    // from one entry to three prints 3, and the new entry at index 2 reads 0. The sizes -1 and
    // 1073741824 are refused with the same error as a bad index.
    BndRunCases(sSetUp, {
                            {"xL.DeleteEntry(1);", "", kiVMErrArrayBounds},
                            {"xL.DeleteEntry(-1);", "", kiVMErrArrayBounds},
                            {"xG.DeleteEntry(1);", "", kiVMErrArrayBounds},
                            {"BndByte.Out(xA.GetNameByIndex(1));", "", kiVMErrArrayBounds},
                            {"BndByte.Out(xA.GetValueByIndex(-1));", "", kiVMErrArrayBounds},
                            {"iV = (xL = -1);", "", kiVMErrArrayBounds},
                            {"iV = (xG = 1073741824);", "", kiVMErrArrayBounds},
                            {"iV = (xL = 3); BndByte.OutInt(iV); BndByte.OutInt(xL[2].AsInt());", "3 0 ", 0},
                        });
}

// Goes through the dispatcher instead of a script because the result cell itself is checked: a
// refused index must give a null entry as well as the error.
TEST_F(BndSharedTest, ListEntriesOutsideTheListAreNullWithErrorSix)
{
    ZEM::CHndlList xHndls;
    xHndls.AddEntry(ZEM::CHndl(1));
    ZEM::CGuidList xGuids;
    xGuids.AddEntry(CGuid());
    const auto pxHndls = RefTo("CHndlList", &xHndls);
    const auto pxGuids = RefTo("CGuidList", &xGuids);
    for (int32_t iIndex : {1, -1, INT32_MAX}) {
        // The error code stays in the process monitor, so without clearing it the error of the
        // previous call would satisfy the check below.
        ClearError();
        EXPECT_EQ(Call("CHndlList", pxHndls.get(), 10, {static_cast<VMCell>(iIndex)}), 0u) << iIndex;
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIndex;
        ClearError();
        EXPECT_EQ(Call("CGuidList", pxGuids.get(), 14, {static_cast<VMCell>(iIndex)}), 0u) << iIndex;
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIndex;
    }
    EXPECT_EQ(xHndls.NumEntries(), 1);
    EXPECT_EQ(xGuids.NumEntries(), 1);
}

// A reference to a list entry that a script keeps while the list grows or
// shrinks reports error 4: the entry may have moved with the list's storage.
TEST(BndSharedValues, AKeptEntryReferenceDiesWithTheListsStorage)
{
    struct SCase
    {
        // The statement that ends Main. The first three rows pass an entry and its list as two
        // reference arguments, so the called method can change the list while it still holds the
        // entry.
        const char* m_pkUse;
        const char* m_pkPrinted;
        int32_t m_iError;
    };
    // clang-format off
    const SCase axCases[] = {
        // The failed call gives nothing (0), and the script runs on.
        {"Hndl(xL[0], xL);", "5 0 ", kiVMErrInvalidPointer},
        {"Guid(xG[0], xG);", "0 0 ", kiVMErrInvalidPointer},
        {"Trk(xT[\"a\"], xT);", "4 0 ", kiVMErrInvalidPointer},
        // Writing through an entry changes no count: the reference lives on.
        {"xL[0] = 7; BndByte.OutInt(xL[0].AsInt());", "7 ", kiVMErrNone},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        // Hndl prints 5, adds a second handle, and its next read through the old reference fails
        // and prints 0. Trk does the same with 4 when Set adds the name b. Guid finds its entry at
        // 0, deletes it, and then passes the dead reference to FindEntry.
        const SBndRun xRun = BndRunScript(
            "class CMain\n"
            "    export static proc void Hndl(ref CHndl p_rxH, ref CHndlList p_rxL)\n"
            "        BndByte.OutInt(p_rxH.AsInt()); var CHndl xN; xN = 6; p_rxL.Include(xN);\n"
            "        BndByte.OutInt(p_rxH.AsInt());\n"
            "    endproc\n"
            "    export static proc void Guid(ref CGuid p_rxX, ref CGuidList p_rxG)\n"
            "        BndByte.OutInt(p_rxG.FindEntry(p_rxX)); p_rxG.DeleteEntry(0);\n"
            "        BndByte.OutInt(p_rxG.FindEntry(p_rxX));\n"
            "    endproc\n"
            "    export static proc void Trk(ref CChangeTracker p_rxT, ref CChangeTrackerList p_rxL)\n"
            "        BndByte.OutInt(p_rxT.Get()); p_rxL.Set(\"b\", 1); BndByte.OutInt(p_rxT.Get());\n"
            "    endproc\n"
            "    export static proc void Main()\n"
            "        var CHndl xH; var CHndlList xL; var CGuidList xG; var CGuid xX; var CChangeTrackerList xT;\n"
            "        xH = 5; xL.Include(xH); xG.AddEntry(xX); xT.Set(\"a\", 4);\n"
            "        " +
            std::string(krCase.m_pkUse) + "\n    endproc\nendclass\n");
        EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted) << krCase.m_pkUse;
        // Needed beside the text: in the Guid row the second 0 comes from the failed call and not
        // from a match at index 0, and the error alone tells them apart.
        EXPECT_EQ(xRun.m_iError, krCase.m_iError) << krCase.m_pkUse;
    }
}

// The text is printed as the argument of "ZSL: %s", never as the format.
TEST(BndSharedSystem, DbgPrintPrintsTheTextBehindItsPrefix)
{
    ::testing::internal::CaptureStdout();
    // The text holds two conversions on purpose. Used as a format it would consume arguments that
    // were never passed; as an argument it comes out unchanged.
    const SBndRun xRun = BndSharedRun("        Windows.DbgPrint(\"100%s%n\");\n");
    std::fflush(stdout);
    const std::string sOut = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // Searches instead of comparing the whole capture, so other output of the run does not matter.
    EXPECT_NE(sOut.find("ZSL: 100%s%n"), std::string::npos) << sOut;
}

// The records' fields as scripts read and write them, and the statistics
// classes' constants.
TEST(BndSharedRecords, RecordFieldsAndStatisticsConstants)
{
    // A new sequence has radius -1, printed times ten as -10; a new ticker entry has owner -1 and
    // timeout 10000. Assigning a ticker entry and initialising one from another both carry the
    // fields over, as the printed "um 3 u" shows. The attributes inside an effect are changed in
    // place, so one SetValue gives a count of 1. The constants are bitsets and need BitsetToInt
    // before they can be printed.
    BndRunCases(
        "        var CSequenceInfo xS; var CNewsTickerData xA; var CNewsTickerData xB; var vec3 vP;\n"
        "        var CEffectInfo xE; var TStatisticData xD;\n",
        {
            {"BndByte.OutInt((xS.m_fFOWRadius * 10.0).ToInt()); B(xS.m_bQuitAfterSequence);", "-10 f ", 0},
            {"BndByte.OutInt(xA.m_iSenderOwner); BndByte.OutInt(xA.m_iTimeOut);"
             " B(xA.m_dwNTType == CNewsTickerData.NTT_System);",
             "-1 10000 t ", 0},
            {"xA.m_sUserData = \"u\"; vP.SetXYZ(1.0, 2.0, 3.0); xA.m_vPos = vP; xA.m_sMsg = \"m\"; xB = xA;"
             " BndByte.Out(xB.m_sUserData + xB.m_sMsg + \" \"); BndByte.OutInt(xB.m_vPos.GetZ().ToInt());"
             " var CNewsTickerData xC = xA; BndByte.Out(xC.m_sUserData);",
             "um 3 u", 0},
            {"xE.m_sEffectClass = \"Fx\"; xE.m_xAttribs.SetValue(\"k\", 2); BndByte.Out(xE.m_sEffectClass);"
             " BndByte.OutInt(xE.m_xAttribs.NumEntries());",
             "Fx1 ", 0},
            {"BndByte.OutInt(Math.BitsetToInt(CStatisticSample.Begin));"
             " BndByte.OutInt(Math.BitsetToInt(CStatisticSample.Collected_Food));"
             " BndByte.OutInt(Math.BitsetToInt(CStatisticSample.End)); BndByte.OutInt(Math.BitsetToInt(CGraphData.End));"
             " BndByte.OutInt(Math.BitsetToInt(CStatsView.Quest)); BndByte.OutInt(Math.BitsetToInt(CTableData.End));",
             "0 0 24 14 1006 29 ", 0},
        });
}
