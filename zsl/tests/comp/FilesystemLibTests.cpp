// The Filesystem module as scripts see it (library flags 0x90): path
// operations, listings, files and refusals, in temporary roots of the
// test's own, with real files (under Wine on the Windows build).
#include "ZslcCompileRig.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"
#include "zslFilesystemLib.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kiFsTestFlags = 0x90;

// Reads in binary mode, because one test checks that a line end written by a script is exactly
// "\r\n".
std::string FsReadAll(const std::filesystem::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::ostringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

// The listing's order from the file system's own enumeration: per folder
// its sub-folders, then its matching files; the last folder found first.
std::vector<std::string> FsExpectedListing(const std::filesystem::path& p_krBase, const std::string& p_krSuffix,
                                           bool p_bIgnoreDirs)
{
    // The order in which a folder's entries are enumerated is not specified, so the expected
    // listing is computed from the real folder instead of being written out in the tests.
    std::vector<std::string> vsNames;
    // The last folder pushed is the first one taken. If the base holds "a" and "c" and they are
    // enumerated in that order, everything below "c" is listed before anything below "a".
    std::vector<std::filesystem::path> vxStack{p_krBase};
    while (!vxStack.empty()) {
        const std::filesystem::path xFolder = vxStack.back();
        vxStack.pop_back();
        // A separate pass for folders puts their names ahead of the files of the same folder,
        // however the two are mixed on disk.
        for (const auto& rkEntry : std::filesystem::directory_iterator(xFolder)) {
            if (rkEntry.is_directory()) {
                vxStack.push_back(rkEntry.path());
                // Leaving folders out affects only their names. They are still pushed above, so
                // the files inside them are found.
                if (!p_bIgnoreDirs) {
                    vsNames.push_back(rkEntry.path().filename().string());
                }
            }
        }
        for (const auto& rkEntry : std::filesystem::directory_iterator(xFolder)) {
            const std::string sName = rkEntry.path().filename().string();
            // The size test comes first because the subtraction is unsigned: for the name "a" and
            // the suffix ".txt", 1 - 4 would wrap to a huge position and compare would throw.
            if (!rkEntry.is_directory() && sName.size() >= p_krSuffix.size() &&
                sName.compare(sName.size() - p_krSuffix.size(), p_krSuffix.size(), p_krSuffix) == 0) {
                vsNames.push_back(sName);
            }
        }
    }
    return vsNames;
}

// Ends each name with a line break, the last one too, just as the script loop prints them.
std::string FsJoinLines(const std::vector<std::string>& p_krvsNames)
{
    std::string sText;
    for (const std::string& rkName : p_krvsNames) {
        sText += rkName + "\n";
    }
    return sText;
}

// Prints each record's name on a line after the count.
const char* const kpkFsPrintList = R"(
        var int i;
        for (i = 0) cond (i < xL.NumEntries()) iter (i++) do
            SPRINT(xL[i].m_sName + "\n");
        endfor
)";

// The first fatal error of a run (the test's terminate hook returns).
CVMMonitor* g_pxFsMonitor = nullptr;
// The hook is a plain function without a context argument, so the monitor and the result pass
// through globals. FsRunForError sets both before each run.
int32_t g_iFsFirstError = kiVMErrNone;

void FsRecordTerminate(int32_t)
{
    // Because the hook returns, a script can go on after its first error and fail again. Only the
    // first code is kept, as later ones may merely follow from it. Without a monitor nothing is
    // recorded.
    if (g_iFsFirstError == kiVMErrNone && g_pxFsMonitor != nullptr) {
        g_iFsFirstError = g_pxFsMonitor->m_iLastVMError;
    }
}

// Runs the body as CMain.Main and returns the first error code, or kiVMErrNone if there was none.
// A body that does not compile also returns kiVMErrNone, with the compiler's message in
// po_rsPrinted, so callers should show that text when a check fails.
int32_t FsRunForError(const std::string& p_krBody, std::string& po_rsPrinted)
{
    CCompileRig xRig(true, kiFsTestFlags);
    if (!xRig.Compile(MainClassSource(p_krBody).c_str())) {
        po_rsPrinted = "compile: " + xRig.Error();
        return kiVMErrNone;
    }
    CVMMonitor& rxMonitor = xRig.Process().GetMonitor();
    rxMonitor.m_xHooks.m_pfnTerminate = &FsRecordTerminate;
    rxMonitor.m_xHooks.m_pfnShowBox = nullptr;
    rxMonitor.m_sCrashLogPath = (std::filesystem::temp_directory_path() / "zsl_fs_crash.txt").string().c_str();
    g_pxFsMonitor = &rxMonitor;
    g_iFsFirstError = kiVMErrNone;
    xRig.RunStatic("CMain", "Main", po_rsPrinted);
    // The monitor belongs to xRig, which is destroyed when this function returns, so the global
    // must not keep its address.
    g_pxFsMonitor = nullptr;
    return g_iFsFirstError;
}

// A data root (read only) and a temp root (writable), both fresh.
class FilesystemLibTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The first argument is the data root and the last one the temp root; the two in between
        // stay unset.
        CZslScriptPaths::SetRoots(m_sData.c_str(), nullptr, nullptr, m_sTemp.c_str());
        // The module's current folder outlives a single run, so it is reset here and again in
        // TearDown. Otherwise a ChDir in one test would decide where relative names lead in the
        // next.
        FsSetCurrentFolder(YStr());
        m_xProcessCwd = std::filesystem::current_path();
    }
    void TearDown() override
    {
        // Runs after each test, so a script call that moved the real process folder is caught in
        // whichever test makes it.
        EXPECT_EQ(std::filesystem::current_path(), m_xProcessCwd);
        FsSetCurrentFolder(YStr());
        CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    }
    std::string Run(const std::string& p_krBody) { return RunMainBody(p_krBody, kiFsTestFlags); }
    // The temp root's path in a script literal.
    std::string Temp(const std::string& p_krRest = "") const { return m_sTemp + "/" + p_krRest; }

    // The path strings below are initialised from these two folders, so the folders have to be
    // declared first.
    tltest::CTempDir m_xData{"zslfsdata"};
    tltest::CTempDir m_xTemp{"zslfstemp"};
    // generic_string gives forward slashes on Windows too, so the path can be pasted into a script
    // literal without doubling any backslashes.
    std::string m_sData = m_xData.Path().generic_string();
    std::string m_sTemp = m_xTemp.Path().generic_string();
    std::filesystem::path m_xProcessCwd;
};

TEST_F(FilesystemLibTest, ExistenceDeletionAndCopy)
{
    ASSERT_TRUE(m_xTemp.Write("f.txt", "one"));
    ASSERT_TRUE(m_xTemp.Write("tree/a/b/deep.txt", "x"));
    ASSERT_TRUE(m_xTemp.Write("tree/top.txt", "y"));
    // FileExists is false for a folder but accepts wildcards, and Delete refuses a folder, which
    // needs DeleteDir. The third argument of CopyFile forbids overwriting: the first copy
    // succeeds, the second fails with code 80, and with false it goes through. MkDir creates the
    // missing folders on the way to "m/n/o".
    const std::string sBody = "var string sT = \"" + Temp() + R"(";
        BPRINT(Filesystem.FileExists(sT + "tree"));
        BPRINT(Filesystem.DirExists(sT + "tree"));
        BPRINT(Filesystem.DirExists(sT + "f.txt"));
        BPRINT(Filesystem.FileExists(sT + "f.txt"));
        BPRINT(Filesystem.FileExists(sT + "*.txt"));
        BPRINT(Filesystem.FileExists(sT + "*.dat"));
        BPRINT(Filesystem.Delete(sT + "tree"));
        BPRINT(Filesystem.CopyFile(sT + "f.txt", sT + "g.txt", true));
        BPRINT(Filesystem.CopyFile(sT + "f.txt", sT + "g.txt", true));
        IPRINT(Filesystem.GetLastErrorCode());
        BPRINT(Filesystem.GetLastErrorDesc().GetLength() > 0);
        BPRINT(Filesystem.CopyFile(sT + "f.txt", sT + "g.txt", false));
        BPRINT(Filesystem.Rename(sT + "g.txt", sT + "h.txt"));
        BPRINT(Filesystem.MkDir(sT + "m/n/o"));
        BPRINT(Filesystem.DirExists(sT + "m/n/o"));
        BPRINT(Filesystem.DeleteDir(sT + "tree"));
        BPRINT(Filesystem.DirExists(sT + "tree"));
        BPRINT(Filesystem.Delete(sT + "h.txt"));
)";
    EXPECT_EQ(Run(sBody), "false \ntrue \nfalse \ntrue \ntrue \nfalse \nfalse \ntrue \nfalse \n80 \ntrue \n"
                          "true \ntrue \ntrue \ntrue \ntrue \nfalse \ntrue \n");
    EXPECT_FALSE(std::filesystem::exists(m_xTemp / "tree"));
    EXPECT_FALSE(std::filesystem::exists(m_xTemp / "h.txt"));
    EXPECT_EQ(FsReadAll(m_xTemp / "f.txt"), "one");
}

TEST_F(FilesystemLibTest, UnknownCodeHasTheOldText)
{
    // Sets a code that has no text of its own, from outside the script. The description can only
    // be right if the run leaves the stored code as it was.
    FsSetLastError(0x7FFF0001);
    EXPECT_EQ(Run("SPRINT(Filesystem.GetLastErrorDesc());"), "Unkown error");
}

TEST_F(FilesystemLibTest, RecursiveListingFollowsTheEnumeration)
{
    for (const char* pkFile : {"f1.txt", ".hidden.txt", "a/x.txt", "a/b/y.txt", "a/b/skip.dat", "c/z.txt", "c/w.dat",
                               "a/b2/q.txt", "e/.dot/v.txt"}) {
        ASSERT_TRUE(m_xTemp.Write(pkFile, "1"));
    }
    const std::string sList = "var Filesystem.CFileList xL;\n";
    // Left open so that each run can supply the last argument. After the pattern come three
    // switches: walk the sub-folders, put the path into the names, and leave folders out of the
    // list.
    const std::string sRead = "IPRINT(xL.ReadListEx(\"" + Temp() + "\", \"*.txt\", true, false, ";
    const std::vector<std::string> vsAll = FsExpectedListing(m_xTemp.Path(), ".txt", false);
    const std::vector<std::string> vsFiles = FsExpectedListing(m_xTemp.Path(), ".txt", true);
    EXPECT_EQ(Run(sList + sRead + "false));" + kpkFsPrintList),
              std::to_string(vsAll.size()) + " \n" + FsJoinLines(vsAll));
    EXPECT_EQ(Run(sList + sRead + "true));" + kpkFsPrintList),
              std::to_string(vsFiles.size()) + " \n" + FsJoinLines(vsFiles));
    // Dot-names are listed; folders come once each.
    EXPECT_EQ(vsFiles.size(), 7u);
    // The six folders are a, a/b, a/b2, c, e and e/.dot. They are listed although the pattern
    // "*.txt" matches none of their names.
    EXPECT_EQ(vsAll.size(), 7u + 6u);
    // With the path: the folder in the "/" form ahead of the name.
    EXPECT_EQ(
        Run(sList + "IPRINT(xL.ReadListEx(\"" + Temp("c") + "\", \"*.txt\", false, true, true));" + kpkFsPrintList),
        "1 \n" + Temp("c/z.txt") + "\n");
}

// 64 folders below the base are walked; one more stops the listing with
// -1 and an empty list. A link back up is listed, never entered.
TEST_F(FilesystemLibTest, ListingDepthAndLinksAreBounded)
{
    std::string sDeep;
    for (int i = 0; i < 64; ++i) {
        sDeep += "d/";
    }
    // With "ok" as the base, 64 folders lie below it, the deepest still allowed. The tree under
    // "deep" has one "d" more and so passes the limit.
    ASSERT_TRUE(m_xTemp.Write("ok/" + sDeep + "f.txt", "1"));
    ASSERT_TRUE(m_xTemp.Write("deep/" + sDeep + "d/f.txt", "1"));
    const std::string sList = "var Filesystem.CFileList xL;\n";
    tltest::CLogCapture xLog;
    EXPECT_EQ(Run(sList + "IPRINT(xL.ReadListEx(\"" + Temp("ok") + "\", \"*\", true, false, true));"), "1 \n");
    EXPECT_EQ(Run(sList + "IPRINT(xL.ReadListEx(\"" + Temp("deep") +
                  "\", \"*\", true, false, true)); IPRINT(xL.NumEntries());"),
              "-1 \n0 \n");
    // Both listings ran under this capture, so the single line belongs to the one that was cut
    // off.
    EXPECT_EQ(xLog.Texts("Zsl.SystemLib").size(), 1u);
    std::error_code xError;
    std::filesystem::create_directory_symlink(m_xTemp / "ok", m_xTemp / "ok/loop", xError);
    // Creating a link can fail for lack of rights or support, on Windows for instance. The checks
    // above have already run by then.
    if (xError) {
        GTEST_SKIP() << "no folder links here";
    }
    // The 66 entries are the 64 folders, f.txt and the link itself. Entering the link would list
    // the same tree again and give a larger number.
    EXPECT_EQ(Run(sList + "IPRINT(xL.ReadListEx(\"" + Temp("ok") + "\", \"*\", true, false, false));"), "66 \n");
}

TEST_F(FilesystemLibTest, ProcessFolderStaysWhileTheModuleMoves)
{
    ASSERT_TRUE(m_xTemp.Write("sub/in.txt", "1"));
    ASSERT_TRUE(m_xData.Write("data.txt", "d"));
    // Relative names start at the data root, so "data.txt" is found until ChDir moves to "sub" and
    // is not found after that. From "sub", two steps up would leave the temp root, so that ChDir
    // fails and GetCwd still gives "sub".
    const std::string sBody = R"(
        var Filesystem.CFileList xL;
        BPRINT(Filesystem.FileExists("data.txt"));
        IPRINT(xL.ReadListEx("missing", "*", true, false, false));
        IPRINT(xL.NumEntries());
        BPRINT(Filesystem.ChDir(")" +
                              Temp("sub") + R"("));
        BPRINT(Filesystem.FileExists("in.txt"));
        BPRINT(Filesystem.FileExists("data.txt"));
        SPRINT(Filesystem.GetCwd() + "\n");
        IPRINT(xL.ReadListEx(".", "*", true, false, false));
        BPRINT(Filesystem.ChDir("..\\..\\"));
        SPRINT(Filesystem.GetCwd() + "\n");
)";
    EXPECT_EQ(Run(sBody),
              "true \n-1 \n0 \ntrue \ntrue \nfalse \n" + Temp("sub") + "\n1 \nfalse \n" + Temp("sub") + "\n");
}

TEST_F(FilesystemLibTest, FileLinesAndValues)
{
    ASSERT_TRUE(m_xTemp.Write("open.txt", "a\r\nlast"));
    ASSERT_TRUE(m_xTemp.Write("closed.txt", "x\n"));
    // The first GetLn fails because no file is open yet. mat.bin takes 4 bytes for the int and 9
    // floats of 4 bytes for the matrix, so the position is 40. It is opened for reading without a
    // Close, and the values still come back. A further Read at the end fails.
    const std::string sBody = "var string sT = \"" + Temp() + R"(";
        var Filesystem.CFile xF;
        var string sLine;
        BPRINT(xF.GetLn(sLine));
        BPRINT(xF.OpenWrite(sT + "crlf.bin"));
        BPRINT(xF.PrintLn(""));
        xF.Close();
        var mat3 mA;
        mA.Set(0, 1, 1.5);
        mA.Set(2, 2, -4.0);
        BPRINT(xF.OpenWrite(sT + "mat.bin"));
        BPRINT(xF.Write(7));
        BPRINT(xF.Write(mA));
        IPRINT(xF.GetPos());
        BPRINT(xF.OpenRead(sT + "mat.bin"));
        var int iV;
        var mat3 mB;
        BPRINT(xF.Read(iV));
        BPRINT(xF.Read(mB));
        IPRINT(iV);
        BPRINT(mA == mB);
        BPRINT(xF.Read(iV));
        BPRINT(xF.OpenRead(sT + "open.txt"));
        BPRINT(xF.GetLnStripped(sLine));
        SPRINT("<" + sLine + ">");
        BPRINT(xF.GetLn(sLine));
        SPRINT("<" + sLine + ">");
        BPRINT(xF.EndOfFile());
        BPRINT(xF.GetLn(sLine));
        BPRINT(xF.OpenRead(sT + "closed.txt"));
        BPRINT(xF.GetLn(sLine));
        BPRINT(xF.GetLn(sLine));
        SPRINT("<" + sLine + ">");
        BPRINT(xF.EndOfFile());
        BPRINT(xF.GetLn(sLine));
        IPRINT(xF.GetSize());
)";
    // The final "last" has no line end, is still returned, and the next GetLn fails. In closed.txt
    // the line end after "x" is followed by one more successful read of an empty line, and only
    // the read after that fails. Its size is 2 bytes.
    EXPECT_EQ(Run(sBody), "false \ntrue \ntrue \ntrue \ntrue \ntrue \n40 \ntrue \ntrue \ntrue \n7 \ntrue \nfalse \n"
                          "true \ntrue \n<a>true \n<last>true \nfalse \ntrue \ntrue \ntrue \n<>true \nfalse \n2 \n");
    // An empty PrintLn writes just the line end, and always in the two-byte form, whatever the
    // platform.
    EXPECT_EQ(FsReadAll(m_xTemp / "crlf.bin"), "\r\n");
    EXPECT_EQ(std::filesystem::file_size(m_xTemp / "mat.bin"), 40u);
}

TEST_F(FilesystemLibTest, LineLengthsAreBounded)
{
    ASSERT_TRUE(m_xTemp.Write("abc.txt", "abc"));
    // The length counts one place more than the characters returned: 1 gives nothing, 2 gives "a".
    // Zero and negative lengths give nothing either, and none of these empty reads moves the
    // position, since "a" comes next. The largest int then returns the rest, "bc", and the plain
    // call at the end of the file returns an empty string.
    const std::string sBody = R"(
        var Filesystem.CFile xF;
        BPRINT(xF.OpenRead(")" +
                              Temp("abc.txt") + R"("));
        SPRINT("<" + xF.GetLn(0) + ">");
        SPRINT("<" + xF.GetLn(-5) + ">");
        SPRINT("<" + xF.GetLn(1) + ">");
        SPRINT("<" + xF.GetLn(2) + ">");
        SPRINT("<" + xF.GetLn(2147483647) + ">");
        SPRINT("<" + xF.GetLn() + ">");
)";
    tltest::CLogCapture xLog;
    EXPECT_EQ(Run(sBody), "true \n<><><><a><bc><>");
    // Six reads were made, and three of them leave a line in the log.
    EXPECT_EQ(xLog.Texts("Zsl.SystemLib").size(), 3u);
}

TEST_F(FilesystemLibTest, ListEditsAndLookUps)
{
    ASSERT_TRUE(m_xTemp.Write("b.txt", "1"));
    ASSERT_TRUE(m_xTemp.Write("A.txt", "1"));
    ASSERT_TRUE(m_xTemp.Write("sub/c.txt", "1"));
    // Sorted, the list is A.txt, b.txt, sub. Join skips names already present and Add of the list
    // to itself changes nothing, so both give 3. The second argument of FindEntry is the start
    // index: "b.txt" is at 1, so a search from 2 misses it, and so do 3 and -1.
    const std::string sBody = "var string sT = \"" + Temp() + R"(";
        var Filesystem.CFileList xL;
        var Filesystem.CFileList xM;
        IPRINT(xL.ReadList(sT + "*"));
        xL.Sort();
        SPRINT(xL[0].m_sName + xL[1].m_sName + xL[2].m_sName + "\n");
        BPRINT(xL[2].m_bDir);
        IPRINT(xL[0].m_iSize);
        IPRINT(xM.ReadList(sT + "*.txt"));
        IPRINT(xL.Join(xM));
        IPRINT(xL.Add(xL));
        IPRINT(xL.FindEntry("b.txt"));
        IPRINT(xL.FindEntry("b.txt", 2));
        IPRINT(xL.FindEntry("b.txt", 3));
        IPRINT(xL.FindEntry("b.txt", -1));
        IPRINT(xL.FindEntryNoCase("a.TXT", 0));
        xL.DeleteEntry(7);
        xL.DeleteEntryUS(-1);
        IPRINT(xL.DeleteDirEntries());
        IPRINT(xL.Add(xM));
        xL.DeleteEntry(0);
        IPRINT(xL.DeleteFileEntries());
        IPRINT(xL.ReadList(sT + "*.none"));
        IPRINT(xM.ReadList(sT + "*.none"));
        IPRINT(xM.NumEntries());
        var Filesystem.CFileAttributes xA;
        BPRINT(xA.GetFromFile(sT + "b.*"));
        SPRINT(xA.m_sName + "\n");
        BPRINT(xA.m_xTimeWrite.GetTotalSeconds() > 0);
        BPRINT(xA.GetFromFile(sT + "none.*"));
        SPRINT(xA.m_sName + "\n");
)";
    // Deleting at 7 or -1 changes nothing. DeleteDirEntries returns the 2 entries left, and Add of
    // xM then gives 4, because Add keeps duplicates where Join does not. A listing without a match
    // returns -1 and also empties xM, which held two entries. A failed GetFromFile keeps the
    // earlier name.
    EXPECT_EQ(Run(sBody), "3 \nA.txtb.txtsub\ntrue \n1 \n2 \n3 \n3 \n1 \n-1 \n-1 \n-1 \n0 \n2 \n4 \n0 \n-1 \n-1 \n0 \n"
                          "true \nb.txt\ntrue \nfalse \nb.txt\n");
}

TEST_F(FilesystemLibTest, IndexOutsideTheListIsAnArrayError)
{
    ASSERT_TRUE(m_xTemp.Write("b.txt", "1"));
    std::string sPrinted;
    const std::string sBody = "var Filesystem.CFileList xL;\nIPRINT(xL.ReadList(\"" + Temp("*.txt") +
                              "\"));\nSPRINT(xL[-1].m_sName + \"\");\n";
    // The printed text is shown on failure because a body that did not compile would also return
    // kiVMErrNone.
    EXPECT_EQ(FsRunForError(sBody, sPrinted), kiVMErrArrayBounds) << sPrinted;
    // An empty list has no valid index, so even 0 raises the error.
    EXPECT_EQ(FsRunForError("var Filesystem.CFileList xL;\nSPRINT(xL[0].m_sName + \"\");\n", sPrinted),
              kiVMErrArrayBounds);
}

// Names that leave the roots or that Windows reads as something else never
// reach the file system: the sentinel outside the roots and the data file
// stay, each refusal logs and leaves code 5.
TEST_F(FilesystemLibTest, RefusedNamesTouchNothing)
{
    tltest::CTempDir xOutside("zslfsout");
    ASSERT_TRUE(xOutside.Write("sentinel.txt", "keep"));
    ASSERT_TRUE(m_xData.Write("data.txt", "data"));
    const std::string sOutside = (xOutside / "sentinel.txt").generic_string();
    // The backslashes are halved twice, once by C++ and once by the script compiler:
    // "..\\\\..\\\\x" reaches the module as ..\..\x. The last two names lie in the data root,
    // where reading is allowed, but each operation tried here would write.
    const std::vector<std::string> vsNames = {
        "..\\\\..\\\\x",       sOutside, "\\\\\\\\server\\\\s\\\\x", "\\\\\\\\?\\\\C:\\\\x", "NUL", "a.txt:s", "C:x",
        m_sData + "/data.txt", m_sData,
    };
    for (const std::string& rkName : vsNames) {
        // A fresh capture for each name, so a log line from an earlier name can't stand in for a
        // missing one.
        tltest::CLogCapture xLog;
        const std::string sBody = "var string sN = \"" + rkName + R"(";
            var Filesystem.CFile xF;
            BPRINT(xF.OpenWrite(sN));
            BPRINT(xF.OpenAppend(sN));
            BPRINT(Filesystem.Delete(sN));
            BPRINT(Filesystem.DeleteDir(sN));
            BPRINT(Filesystem.Rename(sN, sN + ".moved"));
            BPRINT(Filesystem.CopyFile(")" +
                                  Temp("dummy") + R"(", sN, false));
            BPRINT(Filesystem.MkDir(sN + "/new"));
            IPRINT(Filesystem.GetLastErrorCode());
)";
        // Seven operations give seven times false. The error code is read last, so it is the one
        // left by MkDir.
        EXPECT_EQ(Run(sBody), "false \nfalse \nfalse \nfalse \nfalse \nfalse \nfalse \n5 \n") << rkName;
        EXPECT_FALSE(xLog.Texts("Zsl.SystemLib").empty()) << rkName;
    }
    // A root is never deleted nor renamed.
    EXPECT_EQ(Run("BPRINT(Filesystem.DeleteDir(\"" + m_sTemp + "\")); BPRINT(Filesystem.Rename(\"" + m_sTemp +
                  "\", \"" + Temp("x") + "\"));"),
              "false \nfalse \n");
    // Reads outside the roots fail the same way; ChDir outside keeps the folder.
    for (const std::string& rkName : {std::string("..\\\\..\\\\x"), sOutside, xOutside.Path().generic_string()}) {
        const std::string sBody = "var string sN = \"" + rkName + R"(";
            var Filesystem.CFile xF;
            var Filesystem.CFileList xL;
            BPRINT(xF.OpenRead(sN));
            BPRINT(Filesystem.FileExists(sN));
            BPRINT(Filesystem.ChDir(sN));
            IPRINT(xL.ReadListEx(sN, "*", true, false, false));
            IPRINT(xL.ReadList(sN));
            SPRINT(Filesystem.GetCwd());
)";
        // The last value printed is the data root, the folder a relative name starts from after
        // the reset in SetUp. The refused ChDir has not moved it.
        EXPECT_EQ(Run(sBody), "false \nfalse \nfalse \n-1 \n-1 \n" + m_sData) << rkName;
    }
    // The script results alone would not show a call that reports false after doing its work, so
    // the files and both roots are checked on disk.
    EXPECT_EQ(FsReadAll(xOutside / "sentinel.txt"), "keep");
    EXPECT_EQ(FsReadAll(m_xData / "data.txt"), "data");
    EXPECT_TRUE(std::filesystem::is_directory(m_xTemp.Path()));
    EXPECT_TRUE(std::filesystem::is_directory(m_xData.Path()));
}

}  // namespace

namespace {

// The version-control class on a scripted double: "info" and "files" give
// lines, every command's arguments are kept; the initialisation can fail.
struct SFsP4Double
{
    int32_t m_iInitSeverity = 0;
    // One entry for each SetArgs call, in order. A command without arguments leaves an empty
    // entry, so the list also shows how many commands ran.
    std::vector<std::vector<std::string>> m_vvsArgs;
};
// The factory takes no arguments and hands the object over to its caller, so a test has no pointer
// to the double. The record is kept here instead and outlives it.
SFsP4Double g_xFsP4;

class CFsP4Double : public IPerforceApi
{
public:
    void SetClient(const std::string&) override {}
    void SetHost(const std::string&) override {}
    void SetPort(const std::string&) override {}
    void SetPassword(const std::string&) override {}
    void SetUser(const std::string&) override {}
    void SetProtocol(const std::string&, const std::string&) override {}
    void Init(SPerforceError& po_rxError) override
    {
        if (g_xFsP4.m_iInitSeverity > 0) {
            po_rxError.Set(g_xFsP4.m_iInitSeverity, "connect failed");
        }
    }
    void SetArgs(const std::vector<std::string>& p_krvsArgs) override { g_xFsP4.m_vvsArgs.push_back(p_krvsArgs); }
    void Run(const std::string& p_krCommand, IPerforceUser& p_rxUser) override
    {
        if (p_krCommand == "info") {
            p_rxUser.OnInfoText("Server version: 2006.1");
            p_rxUser.OnInfoText("Server address: h:1666");
            // The first line has one colon, the second a further one inside its value, and this
            // one has none, so the three cover the ways a line can be split.
            p_rxUser.OnInfoText("a line without colon");
        } else if (p_krCommand == "files") {
            p_rxUser.OnInfoText("//depot/a.txt#1");
        }
    }
    void Final(SPerforceError&) override {}
};

std::unique_ptr<IPerforceApi> FsNewP4Double()
{
    // Each call makes a new object; what the commands record still ends up together in g_xFsP4.
    return std::make_unique<CFsP4Double>();
}

class FilesystemP4Test : public testing::Test
{
protected:
    void SetUp() override { g_xFsP4 = SFsP4Double(); }
    // The factory is global, so it is cleared after each test. The test of the program's own layer
    // sets no factory and would otherwise meet the double.
    void TearDown() override { ZslSetPerforceApiFactory(nullptr); }
};

TEST_F(FilesystemP4Test, ScriptClassOnTheDouble)
{
    ZslSetPerforceApiFactory(&FsNewP4Double);
    // A line is split at its first colon, so "Server address: h:1666" keeps "h:1666" as its value,
    // and a line without a colon gets an empty name. GetServerInfo counts as a command: with the
    // two "files" calls there are 3 outputs, so index 2 is valid while 3 and -1 are not.
    const char* pkBody = R"(
        var Filesystem.CPerforce xP;
        var CNamedValueList xV;
        var string sK;
        var string sV;
        var int i;
        BPRINT(xP.GetServerInfo(xV));
        for (i = 0) cond (i < xV.NumValues()) iter (i++) do
            xV.GetNameAndValue(i, sK, sV);
            SPRINT(sK + "|" + sV + "\n");
        endfor
        BPRINT(xP.DoCommand("files", "  a   b "));
        BPRINT(xP.DoCommand("files", ""));
        IPRINT(xP.GetOutputCount());
        BPRINT(xP.GetOutput(2, xV));
        SPRINT(xV[0] + "\n");
        BPRINT(xP.GetOutput(3, xV));
        BPRINT(xP.GetOutput(-1, xV));
        var array string asArgs;
        asArgs.AddEntry("my file.txt");
        asArgs.AddEntry("x");
        BPRINT(xP.DoCommandArgs("edit", asArgs));
        BPRINT(xP.HadError());
)";
    EXPECT_EQ(RunMainBody(pkBody, kiFsTestFlags),
              "true \nServer version|2006.1\nServer address|h:1666\n|a line without colon\ntrue \ntrue \n3 \ntrue \n"
              "//depot/a.txt#1\nfalse \nfalse \ntrue \nfalse \n");
    // DoCommand splits its text at blanks and drops empty pieces, so "  a   b " gives two
    // arguments. DoCommandArgs passes each entry on whole, which is how "my file.txt" keeps its
    // blank.
    const std::vector<std::vector<std::string>> vvsExpected = {{}, {"a", "b"}, {}, {"my file.txt", "x"}};
    EXPECT_EQ(g_xFsP4.m_vvsArgs, vvsExpected);
}

// The program's layer has no server: each command fails with its text and
// the next one tries again; the password shows nowhere.
TEST_F(FilesystemP4Test, ProgramLayerFailsEveryCommandAndKeepsThePassword)
{
    // Starts before the script runs, so lines logged while the password is set are captured too.
    tltest::CLogCapture xLog;
    // The password is set and then also passed as a command argument, so both ways in which it
    // could reach the log are tried. The error text is printed after each failed command to show
    // that the second one reports for itself.
    const char* pkBody = R"(
        var Filesystem.CPerforce xP;
        var CNamedValueList xV;
        xP.SetUser("me");
        xP.SetPassword("s3cret-Pw");
        BPRINT(xP.GetServerInfo(xV));
        BPRINT(xP.DoCommand("sync", "-f s3cret-Pw"));
        BPRINT(xP.HadError());
        SPRINT(xP.GetErrorMsg() + "\n");
        BPRINT(xP.DoCommand("sync", ""));
        SPRINT(xP.GetErrorMsg() + "\n");
        IPRINT(xP.GetOutputCount());
)";
    const std::string sPrinted = RunMainBody(pkBody, kiFsTestFlags);
    // The final 0 shows that failed commands add no output, unlike the successful ones in the test
    // above.
    EXPECT_EQ(sPrinted, "false \nfalse \ntrue \nversion control: no server in this build\nfalse \n"
                        "version control: no server in this build\n0 \n");
    for (const std::string& rkLine : xLog.Lines()) {
        EXPECT_EQ(rkLine.find("s3cret-Pw"), std::string::npos) << rkLine;
    }
}

}  // namespace
