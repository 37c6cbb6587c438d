// The game mode's batch: the eleven classes after the common ones, CGameWrap
// as scripts call it over the application's requests (a recording host),
// the map list and its entries, and the static server-found procedure.
#include "BndScriptRig.h"
#include "BndShapes.zslbind.h"
#include "BndShapesNatives.h"
#include "bindings/bndBatches.h"
#include "bndGameModeNatives.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnGameRequests.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yArc.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Stands in for the application behind cln::CGameRequests. Most requests are dropped. The ones the
// tests check are counted, and the last server list is copied into plain strings, so a test can
// compare it after the script has ended.
class CBndRequestHost : public cln::IGameRequestHost
{
public:
    void SendLaunchRequest(const YStr&) override {}
    void SendShutProxy() override {}
    void LeaveServer() override {}
    void ClearConnectFlags() override {}
    void OnProcessBegin(int32_t) override {}
    YStr GetLocalAddress() override { return YStr("10.0.0.1"); }
    // The server never stops here, so a wait for its shutdown can end only by reaching its own
    // limit. The counter shows how often the wait looked.
    bool IsServerRunning() override
    {
        ++m_iRunningAsked;
        return true;
    }
    // Returns at once, so the full wait costs the test no time; the count stands for the pauses
    // taken.
    void Sleep(int32_t) override { ++m_iSleeps; }
    void SendToServer(const CEvtPointer&) override {}
    void ResendLogin() override {}
    void SetGameSpyValue(const YStr&, const YStr&, bool) override {}
    void SetServerList(const std::vector<YStr>& p_kvsAddresses) override
    {
        // Counts an empty list too, so a request without addresses still differs from no request
        // at all.
        ++m_iListRequests;
        // Each request replaces the list before it; without this, addresses of two requests would
        // run together.
        m_vsInclude.clear();
        for (const YStr& krText : p_kvsAddresses) {
            m_vsInclude.emplace_back(krText.c_str());
        }
    }

    int32_t m_iRunningAsked = 0;
    int32_t m_iSleeps = 0;
    int32_t m_iListRequests = 0;
    std::vector<std::string> m_vsInclude;
};

// A CMain whose Main has this body; CMain.B prints a bool as "1 " or "0 ".
std::string BndGameSource(const std::string& p_krBody)
{
    // The body is pasted between "Main()" and "endproc" as it stands, so each of its statements
    // has to bring its own newline. BndByte comes from the BndShapes natives, which must be
    // registered before this source compiles.
    return "class CMain\n"
           "    export static proc void B(bool p_b)\n"
           "        if (p_b) then\n"
           "            BndByte.Out(\"1 \");\n"
           "        else\n"
           "            BndByte.Out(\"0 \");\n"
           "        endif\n"
           "    endproc\n"
           "    export static proc void Main()\n" +
           p_krBody + "    endproc\nendclass\n";
}

// The application's requests while the test runs.
class BndGameWrap : public ::testing::Test
{
protected:
    // The natives behind CGameWrap find the application through this static pointer, so it has to
    // be set before a script runs.
    void SetUp() override { cln::CGameRequests::SetCurrent(&m_xRequests); }
    // Runs before the fixture's members are destroyed, so the static pointer never outlives
    // m_xRequests.
    void TearDown() override { cln::CGameRequests::SetCurrent(nullptr); }

    // Declared before m_xRequests, which is built with a reference to it: the host is constructed
    // first and destroyed last.
    CBndRequestHost m_xHost;
    cln::CGameRequests m_xRequests{m_xHost};
};

// Checks type ids relative to CGameWrap's, so classes added to the earlier batches shift the base
// without breaking the test. Within the batch the order is fixed: a class registered in another
// place changes the offsets.
TEST(BndGameModeRegistration, TheElevenClassesFollowTheCommonBatchesAtTheirOffsets)
{
    CZSLSystem xSystem;
    ASSERT_TRUE(xSystem.CreateProcess(cln::kiClientLibFlags));
    ASSERT_TRUE(bnd::RegisterClassBatches(*xSystem.GetProcess(), cln::EScriptRun::Game));
    CTypeMgr& rxTypes = xSystem.GetProcess()->GetTypeMgr();
    // A name that is not registered gives a negative id, as the editor check at the end expects,
    // so the strict comparison below also fails when CGameWrap and CClientWrap are both absent.
    const int32_t iBase = rxTypes.FindTypeByName(YStr("CGameWrap"));
    ASSERT_GT(iBase, rxTypes.FindTypeByName(YStr("CClientWrap")));
    // The rows are not in id order. Together the offsets cover 0 to 10 once each, so no two
    // classes can share an id and the batch has no gap.
    const struct
    {
        const char* m_pkName;
        int32_t m_iOffset;
    } kaxClasses[] = {
        {"CSpiritMgrClient", 4},
        {"CMapInfoList", 6},
        {"CMapInfoList.CMapInfo", 5},
        {"CGameWrap", 0},
        {"CPlayer", 1},
        {"CGame", 2},
        {"CGameClient", 3},
        {"CTimerWindow", 9},
        {"CCountDownWindow", 10},
        {"CNewsTickerWindow", 7},
        {"CNewsTickerHistory", 8},
    };
    for (const auto& krClass : kaxClasses) {
        SCOPED_TRACE(krClass.m_pkName);
        // For example, CMapInfoList.CMapInfo has to sit at base + 5, one before the CMapInfoList
        // that contains it. An unregistered class gives a negative difference and fails here too.
        EXPECT_EQ(rxTypes.FindTypeByName(YStr(krClass.m_pkName)) - iBase, krClass.m_iOffset);
    }

    // The level editor's run has no game mode classes.
    CZSLSystem xEditor;
    // A second system with a process of its own, so the types registered above cannot be found by
    // the lookup below.
    ASSERT_TRUE(xEditor.CreateProcess(cln::kiClientLibFlags));
    bnd::RegisterClassBatches(*xEditor.GetProcess(), cln::EScriptRun::LevelEditor);
    EXPECT_LT(xEditor.GetProcess()->GetTypeMgr().FindTypeByName(YStr("CGameWrap")), 0);
}

// Both classes are handed out by native code only. A script that tries to create one has to be
// stopped by the compiler, before anything runs.
TEST(BndGameModeRegistration, ScriptsMakeNoGameWrapAndNoMapEntry)
{
    for (const char* pkBody : {"        var ^CGameWrap px = new CGameWrap();\n",
                               "        var ^CMapInfoList.CMapInfo px = new CMapInfoList.CMapInfo();\n"}) {
        SCOPED_TRACE(pkBody);
        const SBndRun xRun = BndRunScript(BndGameSource(pkBody));
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // "starts with" test. BndRunScript puts a compile failure into the printed text behind
        // that prefix.
        EXPECT_EQ(xRun.m_sPrinted.rfind("compile:", 0), 0U) << xRun.m_sPrinted;
    }
}

// The table is one flat list, row after row. The answers show 17 cells to a row: row 2 starts at
// cell 2 * 17 = 34, and its column 16 is cell 50.
TEST_F(BndGameWrap, ServerTableColumnsOutsideOneToSixteenReadColumnZero)
{
    std::vector<YStr> vsTable;
    for (int32_t i = 0; i < 4 * cln::kiServerTableColumns; ++i) {
        // Each cell's text is its own index in the flat list, so a printed value tells exactly
        // which cell was read.
        vsTable.emplace_back(("e" + std::to_string(i)).c_str());
    }
    // Filled from the native side, as a server browser's answer would be; the script only reads
    // it.
    m_xRequests.SetServerTable(vsTable);
    const SBndRun xRun =
        BndRunScript(BndGameSource("        BndByte.Out(CGameWrap.GetInfoAboutServerGS(2, 0) + \" \");\n"
                                   "        BndByte.Out(CGameWrap.GetInfoAboutServerGS(2, 17) + \" \");\n"
                                   "        BndByte.Out(CGameWrap.GetInfoAboutServerGS(2, 16) + \" \");\n"
                                   "        BndByte.Out(CGameWrap.GetInfoAboutServerGS(9, 1) + \"|\");\n"
                                   "        BndByte.OutInt(CGameWrap.GetOpenServerCountGS());\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // Columns 0 and 17 both read cell 34. Without the range check, column 17 would give "e51", the
    // first cell of row 3. Row 9 is past the four rows and gives no text, and the count is in
    // rows, not cells.
    EXPECT_EQ(xRun.m_sPrinted, "e34 e34 e50 |4 ");
}

// Calls the same wait twice, before and after the flag is set. The host's counters are read at the
// end and cover both calls together.
TEST_F(BndGameWrap, WaitingForTheServersShutPollsOnlyWhileAsked)
{
    const SBndRun xRun = BndRunScript(BndGameSource("        CMain.B(CGameWrap.WaitForServerShut());\n"
                                                    "        CGameWrap.SetWaitingForShutOfServer(true);\n"
                                                    "        CMain.B(CGameWrap.IsWaitingForShutOfServer());\n"
                                                    "        CMain.B(CGameWrap.WaitForServerShut());\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // True at once without asking; then 30 waits for a server that stays.
    EXPECT_EQ(xRun.m_sPrinted, "1 1 0 ");
    // The first call returned without sleeping, so the total belongs to the second call alone.
    EXPECT_EQ(m_xHost.m_iSleeps, cln::kiServerShutWaits);
    // One look more than there are pauses: the running state is checked once beyond the last pair
    // of look and sleep before the wait gives up with false.
    EXPECT_EQ(m_xHost.m_iRunningAsked, cln::kiServerShutWaits + 1);
}

// Takes away the application that SetUp installed. The calls must then finish without a script
// error: the flag reads false, the wait and the server value call give true, and the server info
// is empty.
TEST_F(BndGameWrap, FlagsAndRequestsWithoutAnApplicationAnswerFalse)
{
    // TearDown sets null once more, which changes nothing, so the pointer need not be put back.
    cln::CGameRequests::SetCurrent(nullptr);
    // Has to exist before the run, since it can hold only lines logged while it is alive.
    tltest::CLogCapture xLog;
    const SBndRun xRun =
        BndRunScript(BndGameSource("        CGameWrap.SetInternetGame(true);\n"
                                   "        CMain.B(CGameWrap.IsInternetGame());\n"
                                   "        CMain.B(CGameWrap.WaitForServerShut());\n"
                                   "        CMain.B(CGameWrap.SetServerValueGS(\"a\", \"b\", true));\n"
                                   "        BndByte.Out(CGameWrap.GetInfoAboutServerGS(0, 0) + \"|\");\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // The leading 0 shows that the value set just before was not kept anywhere. The last call adds
    // no text before the bar.
    EXPECT_EQ(xRun.m_sPrinted, "0 1 1 |");
    EXPECT_TRUE(xLog.Has("IsInternetGame: no application"));
}

// A kept system: the server browser reports after the script has run.
class BndGameWrapFound : public BndGameWrap
{
protected:
    // The order matters: first the static procedure lets go of its script object, then the CArm
    // instance goes while its system still lives, and last the base clears the current requests.
    void TearDown() override
    {
        // The procedure's target belongs to this system's process.
        bnd::GetOnServerFound().Clear();
        // Null when Start failed before it made the instance; TearDown runs in that case as well.
        if (m_pxArm != nullptr) {
            m_xSystem.DeleteInstance(m_pxArm);
        }
        BndGameWrap::TearDown();
    }

    // Builds a system that stays alive between calls, which BndRunScript does not offer the tests.
    // It writes the source to a file, registers the native classes, compiles and creates the CArm
    // object. False means that one of these steps failed; the caller then prints the system's last
    // error.
    bool Start(const std::string& p_krSource)
    {
        const std::string sFile = (m_xDir.Path() / "Found.zsl").string();
        // The unnamed stream is destroyed at the end of this statement, which closes the file. The
        // compiler therefore finds the whole text.
        std::ofstream(sFile) << p_krSource;
        m_xSystem.SetCompiler(&m_xCompiler);
        DynArray<YStr> vsFiles;
        vsFiles.AddEntry(YStr(sFile.c_str()));
        // Evaluated from left to right and stopped at the first failure. The process must exist
        // before classes can be registered, and both registrations must come before Compile,
        // because the source names CGameWrap and BndByte.
        if (!m_xSystem.CreateProcess(cln::kiClientLibFlags) ||
            !bnd::RegisterClassBatches(*m_xSystem.GetProcess(), cln::EScriptRun::Game) ||
            !ZslRegister_BndShapes(m_xSystem.GetProcess()) || !m_xSystem.Compile(vsFiles, false, true)) {
            return false;
        }
        // Kept for all later calls: CArm's constructor makes the CFinder whose method the found
        // procedure will point to.
        m_pxArm = m_xSystem.CreateInstance("CArm");
        m_xSystem.EndCall();
        return m_pxArm != nullptr;
    }
    // Runs one method without arguments on the kept CArm object and ignores its result. The method
    // is looked up by name each time.
    void Call(const char* p_pkMethod)
    {
        CScriptMethod xMethod(m_xSystem, "CArm", p_pkMethod);
        CScriptValue xResult;
        // A fatal failure here leaves only this helper; the test that called it goes on with its
        // next line.
        ASSERT_TRUE(xMethod.Resolve());
        m_xSystem.CallScriptMethod(m_pxArm, xMethod, {}, xResult);
    }

    const CBndKeepRunning m_xKeep;
    tltest::CTempDir m_xDir{"bndfound"};
    // Declared before m_xSystem, which is given its address, so the compiler is destroyed after
    // the system.
    CScriptCompiler m_xCompiler;
    CZSLSystem m_xSystem;
    // Made by Start and deleted in TearDown through the system. Null until Start has reached that
    // step.
    CClassInstance* m_pxArm = nullptr;
};

// Goes through both states of the static procedure CGameWrap.m_xOnServerFound. While it is empty,
// neither a request nor a report gets through; once a CFinder's method is assigned, the request
// reaches the host and each report runs the script.
TEST_F(BndGameWrapFound, TheServerListIsAskedForOnlyOnceTheFoundProcedureIsSet)
{
    // CArm owns the CFinder as a member, so the bound object lives on after Arm returns. A local
    // object would not be there when the reports come.
    ASSERT_TRUE(Start("class CFinder\n"
                      "    export constructor() endconstructor\n"
                      "    export destructor() enddestructor\n"
                      "    export proc void Found(string p_sRemote, string p_sLocal)\n"
                      "        BndByte.Out(p_sRemote + \"|\" + p_sLocal + \";\");\n"
                      "    endproc\n"
                      "endclass\n"
                      "class CArm\n"
                      "    var ^CFinder m_pxFinder;\n"
                      "    export constructor()\n"
                      "        m_pxFinder = new CFinder();\n"
                      "    endconstructor\n"
                      "    export destructor()\n"
                      "        delete m_pxFinder;\n"
                      "    enddestructor\n"
                      "    export proc void Arm()\n"
                      "        CGameWrap.m_xOnServerFound = m_pxFinder^.Found;\n"
                      "    endproc\n"
                      "    export proc void Ask()\n"
                      "        var CStringArray asInclude;\n"
                      "        asInclude.AddEntry(\"1.2.3.4\");\n"
                      "        CGameWrap.UpdateServerList(666, asInclude);\n"
                      "    endproc\n"
                      "endclass\n"))
        << m_xSystem.GetLastError().c_str();
    // Asked before Arm, so UpdateServerList must stop before the host: nobody would receive the
    // answers.
    Call("Ask");
    EXPECT_EQ(m_xHost.m_iListRequests, 0);
    // False tells the caller that no script procedure took the report.
    EXPECT_FALSE(bnd::ReportFoundServer(m_xSystem, YStr("a"), YStr("b")));

    Call("Arm");
    Call("Ask");
    // One, not two: the request made before Arm was dropped, not stored for later.
    EXPECT_EQ(m_xHost.m_iListRequests, 1);
    EXPECT_EQ(m_xHost.m_vsInclude, std::vector<std::string>{"1.2.3.4"});
    // The output is static and shared by all scripts, so it is emptied to leave just the text of
    // the two reports below.
    CBndCounters::ms_sOut.clear();
    EXPECT_TRUE(bnd::ReportFoundServer(m_xSystem, YStr("5.6.7.8:666"), YStr("10.0.0.2:666")));
    // An empty local address is still a valid report. Found receives it as empty text, which is
    // why the second entry ends in "|;".
    EXPECT_TRUE(bnd::ReportFoundServer(m_xSystem, YStr("9.9.9.9:1"), YStr("")));
    EXPECT_EQ(CBndCounters::ms_sOut, "5.6.7.8:666|10.0.0.2:666;9.9.9.9:1|;");
}

// Looking up by file name or by checksum answers a miss with null, while looking up by index
// treats a miss as an error. The failing call stands last, so the text printed before it can still
// be checked.
TEST(BndMapInfoList, ANewListIsEmptyMissesAreNullAndAnIndexOutsideIsError6)
{
    const SBndRun xRun =
        BndRunScript(BndGameSource("        var CMapInfoList xList;\n"
                                   "        BndByte.OutInt(xList.NumEntries());\n"
                                   "        var ^CMapInfoList.CMapInfo pxInfo = xList.GetMapInfo(\"none.zuz\");\n"
                                   "        CMain.B(pxInfo == null);\n"
                                   "        pxInfo = xList.GetMapInfo_CheckSumme(\"1234\");\n"
                                   "        CMain.B(pxInfo == null);\n"
                                   "        xList.SortByFile(true);\n"
                                   "        xList.GetMapInfo(0);\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrArrayBounds);
    // No entries, then two null answers. Sorting the empty list printed nothing and raised
    // nothing, since the error reported is the one of the index call.
    EXPECT_EQ(xRun.m_sPrinted, "0 1 1 ");
}

// The machine's listing as the list asks for it.
class CBndMapFiles : public cln::IMapInfoFiles
{
public:
    // Leaves the output array untouched, so the map list stays empty whatever folder is asked for.
    void ListLevels(const YStr& p_krFolder, DynArray<YStr>&) override { m_vsFolders.emplace_back(p_krFolder.c_str()); }
    uint64_t GetWriteTime(const YStr&) override { return 0; }
    YStr GetCacheFile(const YStr&) override { return YStr(); }

    // One element per listing, so its size also counts how often the machine was asked.
    std::vector<std::string> m_vsFolders;
};

// Makes four requests, of which only the last may reach the listing. The first two fail on their
// preview size, the third on a folder that climbs out of the root. The last uses 1024 and 0, the
// two ends of the allowed range.
TEST(BndMapInfoList, TheFolderGoesThroughTheScriptRootsAndPreviewSizesAreBounded)
{
    const tltest::CTempDir xDir("bndmaps");
    std::filesystem::create_directories(xDir / "maps");
    // The roots are static and stay set for later tests, so they are reset after the run.
    CZslScriptPaths::SetRoots(xDir.Path().string().c_str(), nullptr, nullptr, nullptr);
    CBndMapFiles xFiles;
    bnd::SetMapInfoFiles(&xFiles);
    tltest::CLogCapture xLog;
    const SBndRun xRun = BndRunScript(BndGameSource("        var CMapInfoList xList;\n"
                                                    "        CGameWrap.GetMapInfoList(\"maps\", xList, 2000, 10);\n"
                                                    "        CGameWrap.GetMapInfoList(\"maps\", xList, 10, -1);\n"
                                                    "        CGameWrap.GetMapInfoList(\"../outside\", xList, 0, 0);\n"
                                                    "        CGameWrap.GetMapInfoList(\"maps\", xList, 1024, 0);\n"
                                                    "        BndByte.OutInt(xList.NumEntries());\n"));
    // xFiles is a local object, so the static pointer to it has to be cleared before the function
    // ends. It is done ahead of the checks, because a failing ASSERT returns early.
    bnd::SetMapInfoFiles(nullptr);
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    // A refused request is logged and skipped; it does not stop the script, so the calls after it
    // still run.
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "0 ");
    EXPECT_TRUE(xLog.Has("GetMapInfoList: preview size 2000 x 10 outside 0..1024"));
    EXPECT_TRUE(xLog.Has("GetMapInfoList: preview size 10 x -1 outside 0..1024"));
    // Only the last call lists, in the folder below the data root.
    ASSERT_EQ(xFiles.m_vsFolders.size(), 1U);
    EXPECT_NE(xFiles.m_vsFolders[0].find("maps"), std::string::npos);
    // Together with the size of one, this shows that the path outside the root never got as far as
    // a listing.
    EXPECT_EQ(xFiles.m_vsFolders[0].find(".."), std::string::npos);
}

// Four levels whose map infos the cache already holds, as the machine lists them.
class CBndCachedMaps : public cln::IMapInfoFiles
{
public:
    explicit CBndCachedMaps(const std::filesystem::path& p_krCache) : m_sCache(p_krCache.string()) {}
    // The order matches the records in the cache, and the test reads entries by index: 0 is
    // "a.zuz" and 3 is "d.zuz".
    void ListLevels(const YStr&, DynArray<YStr>& po_rasFiles) override
    {
        for (const char* pkFile : {"a.zuz", "b.zuz", "c.zuz", "d.zuz"}) {
            po_rasFiles.AddEntry(YStr(pkFile));
        }
    }
    // Gives the same value that BndWriteMapCache stores in the record, so the time of a level and
    // that of its cached info agree.
    uint64_t GetWriteTime(const YStr& p_krFile) override { return WriteTimeOf(p_krFile); }
    YStr GetCacheFile(const YStr&) override { return YStr(m_sCache.c_str()); }

    // "c.zuz" carries a time past the signed range.
    static uint64_t WriteTimeOf(const YStr& p_krFile)
    {
        // Read as a signed 64-bit number, the last value would be -16. "d.zuz" gets it as well,
        // but the test asks only for the time of "c.zuz".
        return p_krFile == "a.zuz" ? 1000u : p_krFile == "b.zuz" ? 2000u : 0xFFFFFFFFFFFFFFF0ull;
    }

    std::string m_sCache;
};

// The cache form the list writes: head, then one record per level; "a.zuz"
// has a preview (3 x 2, 24 bits), "d.zuz" one wider than a bitmap may be.
void BndWriteMapCache(const std::filesystem::path& p_krCache)
{
    YArc xArc;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(xArc.OpenWrite(YStr(p_krCache.string().c_str())));
    // Set before the first value is written, so the whole archive is written under the list's own
    // version.
    xArc.SetVersion(cln::CMapInfoList::kiArcVersion);
    // The last number is the count of records that follow and has to match the four files below.
    // The array is not const because DoYArc takes its value by reference.
    int32_t aiHead[4] = {cln::CMapInfoList::kiVersion, 0, 0, 4};
    for (int32_t& riValue : aiHead) {
        DoYArc(xArc, riValue);
    }
    for (const char* pkFile : {"a.zuz", "b.zuz", "c.zuz", "d.zuz"}) {
        cln::CMapInfo xInfo;
        xInfo.m_sFile = pkFile;
        xInfo.m_iLastWriteTime = CBndCachedMaps::WriteTimeOf(xInfo.m_sFile);
        // 12.5 has an exact binary form, so the script can compare the time it reads with == and
        // needs no tolerance.
        xInfo.m_fPlayedTime = 12.5;
        if (xInfo.m_sFile == "a.zuz") {
            ASSERT_TRUE(xInfo.m_xPreview.Create(3, 2, 24));
        } else if (xInfo.m_sFile == "d.zuz") {
            // The bitmap data itself accepts a width one past kiMaxSide. The refusal is expected
            // later, when the script asks for a bitmap made from it.
            ASSERT_TRUE(xInfo.m_xPreview.Create(Weve::CBitmapData::kiMaxSide + 1, 1, 24));
        }
        xInfo.DoYArc(xArc);
    }
    EXPECT_EQ(xArc.Close(), 0);
}

// Fills the map list from a prepared cache, so no real level files are needed, and then reads one
// property from each kind of entry: a normal preview, no preview, a time out of range and a
// preview too wide.
TEST(BndMapInfoList, EntriesGiveTheirTimesAndANewPreviewBitmapOfTheirOwnSize)
{
    const tltest::CTempDir xDir("bndmapcache");
    std::filesystem::create_directories(xDir / "maps");
    // Written before the list is requested, since the list reads this file while the script runs.
    BndWriteMapCache(xDir / "cache.bin");
    CZslScriptPaths::SetRoots(xDir.Path().string().c_str(), nullptr, nullptr, nullptr);
    CBndCachedMaps xFiles(xDir / "cache.bin");
    bnd::SetMapInfoFiles(&xFiles);
    tltest::CLogCapture xLog;
    const SBndRun xRun =
        BndRunScript(BndGameSource("        var CMapInfoList xList;\n"
                                   "        CGameWrap.GetMapInfoList(\"maps\", xList, 0, 0);\n"
                                   "        BndByte.OutInt(xList.NumEntries());\n"
                                   "        BndByte.OutInt(xList.GetMapInfo(0).GetLastWriteTime().GetTotalSeconds());\n"
                                   "        CMain.B(xList.GetMapInfo(1).GetPlayedTime().GetSecondsF() == 12.5);\n"
                                   "        var CBitmapPtr pPic = xList.GetMapInfo(0).GetPreviewBitmap();\n"
                                   "        BndByte.OutInt(pPic.GetBitmap()^.GetWidth());\n"
                                   "        BndByte.OutInt(pPic.GetBitmap()^.GetHeight());\n"
                                   "        CMain.B(xList.GetMapInfo(0).GetPreviewBitmap() == pPic);\n"
                                   "        CMain.B(xList.GetMapInfo(1).GetPreviewBitmap().IsNull());\n"
                                   "        BndByte.OutInt(xList.GetMapInfo(2).GetLastWriteTime().GetTotalSeconds());\n"
                                   "        CMain.B(xList.GetMapInfo(3).GetPreviewBitmap().IsNull());\n"));
    // Clears the static pointer while xFiles still exists; the roots follow for the same reason as
    // in the folder test.
    bnd::SetMapInfoFiles(nullptr);
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // Each call makes a bitmap of its own; no preview gives none; a time past
    // the signed range is the null time; a preview the bitmaps refuse gives
    // none and a line.
    EXPECT_EQ(xRun.m_sPrinted, "4 1000 1 3 2 0 1 0 1 ");
    EXPECT_TRUE(xLog.Has("GetPreviewBitmap: 16385 x 1 preview refused"));
}

}  // namespace
