/*
 * Checks the Windows file layer against a real folder: open modes, sharing, positions and times of
 * YWinFile, the folder functions, file attributes, the file-open log and the command line. Most
 * tests build their files in the fixture's own folder and compare the result with what Win32 or
 * std::filesystem reports. The file name mapper, the log and the current folder belong to the
 * whole process, so a test that changes one of them puts it back before the next test runs.
 */
#include "yFileAttributes.h"
#include "yem/yFileWatch.h"
#include "yWinFile.h"
#include "yem/yCmdLine.h"
#include "yem/yFileOpen.h"
#include "yem/yPathFuncs.h"

#include "../FileTestDir.h"
#include "testing/win/tlCaptureStdout.h"
#include "yem/yFileMap.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The Win32 form of a path of the test folder.
std::string Native(const std::string& p_krPath)
{
    std::string sPath = p_krPath;
    for (char& rcChar : sPath) {
        // Separators are made uniform because the tests compare whole paths and append parts with
        // a backslash.
        rcChar = rcChar == '/' ? '\\' : rcChar;
    }
    return sPath;
}

class WinFileTest : public testing::Test
{
protected:
    // The mapper is process-wide; one left in place would redirect names opened by later tests.
    void TearDown() override { YSetFileNameMapper(nullptr); }

    std::string PathOf(const char* p_pkName) const { return Native(m_xDir / p_pkName); }

    CTestDir m_xDir;
};

TEST_F(WinFileTest, OpenModesDecideCreationAndTruncation)
{
    const std::string sPath = PathOf("modes.bin");
    YWinFile xFile;
    EXPECT_FALSE(xFile.Open(sPath.c_str(), YWinFile::kiRead)) << "reading needs an existing file";
    // Flags that ask for neither reading nor writing are refused.
    EXPECT_FALSE(xFile.Open(sPath.c_str(), 0));
    EXPECT_FALSE(xFile.IsOpen());

    ASSERT_TRUE(xFile.Open(sPath.c_str(), YWinFile::kiWrite));
    EXPECT_TRUE(xFile.CanWrite());
    EXPECT_FALSE(xFile.CanRead());
    EXPECT_EQ(6, xFile.Write("abcdef", 6));
    xFile.Close();

    ASSERT_TRUE(xFile.Open(sPath.c_str(), YWinFile::kiRead | YWinFile::kiWrite));
    EXPECT_EQ(6, xFile.GetSize()) << "reading and writing keeps the contents";
    xFile.Close();

    ASSERT_TRUE(xFile.Open(sPath.c_str(), YWinFile::kiWrite));
    EXPECT_EQ(0, xFile.GetSize()) << "writing alone truncates";
    xFile.Close();

    // Reading and writing together also creates a missing file, unlike reading alone.
    const std::string sNew = PathOf("created.bin");
    ASSERT_TRUE(xFile.Open(sNew.c_str(), YWinFile::kiRead | YWinFile::kiWrite));
    EXPECT_STREQ(sNew.c_str(), xFile.GetName().c_str());
}

TEST_F(WinFileTest, CreateNewRefusesAnExistingFile)
{
    const std::string sPath = PathOf("temp.tmp");
    YWinFile xFirst;
    ASSERT_TRUE(xFirst.Open(sPath.c_str(), YWinFile::kiWrite | YWinFile::kiCreateNew));
    EXPECT_EQ(4, xFirst.Write("mine", 4));
    xFirst.Close();
    YWinFile xSecond;
    EXPECT_FALSE(xSecond.Open(sPath.c_str(), YWinFile::kiWrite | YWinFile::kiCreateNew));
    // The old contents show that the refused open did not truncate the file on its way to failing.
    EXPECT_EQ("mine", CTestDir::ReadFile(sPath));
}

TEST_F(WinFileTest, ReadersShareUnlessExclusiveAndWritersAloneAreNotShared)
{
    const std::string sPath = PathOf("shared.bin");
    CTestDir::WriteFile(sPath, "data");
    // Each case pairs the flags of the first open with whether a second, plain reader may join it.
    const struct
    {
        uint32_t m_iFirst;
        bool m_bSecondReader;
    } s_vxCases[] = {
        {YWinFile::kiRead, true},
        {YWinFile::kiRead | YWinFile::kiExclusive, false},
        {YWinFile::kiRead | YWinFile::kiWrite, false},
        {YWinFile::kiWrite, false},
    };
    for (const auto& krCase : s_vxCases) {
        // Both objects end with the loop body, which closes their handles, so no case is disturbed
        // by the one before.
        YWinFile xFirst;
        ASSERT_TRUE(xFirst.Open(sPath.c_str(), krCase.m_iFirst)) << krCase.m_iFirst;
        YWinFile xSecond;
        EXPECT_EQ(krCase.m_bSecondReader, xSecond.Open(sPath.c_str(), YWinFile::kiRead)) << krCase.m_iFirst;
    }
}

TEST_F(WinFileTest, ClosedFileAnswersZeroMinusOneOrFalse)
{
    // A file object that was never opened must answer every call without failing hard, including
    // Flush and Close, which return nothing to check.
    YWinFile xFile;
    char vcBuf[4];
    FILETIME xTime;
    EXPECT_FALSE(xFile.IsOpen());
    EXPECT_EQ(-1, xFile.GetSize());
    EXPECT_EQ(-1, xFile.Tell());
    EXPECT_FALSE(xFile.Seek(0));
    EXPECT_FALSE(xFile.Skip(1));
    EXPECT_FALSE(xFile.SetSize(0));
    EXPECT_EQ(0, xFile.Read(vcBuf, 4));
    EXPECT_EQ(0, xFile.Write(vcBuf, 4));
    EXPECT_FALSE(xFile.GetFileTime(nullptr, nullptr, &xTime));
    EXPECT_FALSE(xFile.SetFileTime(nullptr, nullptr, &xTime));
    xFile.Flush();
    xFile.Close();
}

TEST_F(WinFileTest, PositionsSizesAndTransfers)
{
    YWinFile xFile;
    ASSERT_TRUE(xFile.Open(PathOf("pos.bin").c_str(), YWinFile::kiRead | YWinFile::kiWrite));
    EXPECT_EQ(10, xFile.Write("0123456789", 10));
    EXPECT_EQ(10, xFile.Tell());
    EXPECT_TRUE(xFile.Seek(2));
    EXPECT_TRUE(xFile.Skip(3));
    EXPECT_EQ(5, xFile.Tell());
    EXPECT_FALSE(xFile.Seek(-1));
    // Moving 6 back from 5 would give -1, so the move is refused and the position stays at 5.
    EXPECT_FALSE(xFile.Skip(-6));
    EXPECT_EQ(5, xFile.Tell());

    char vcBuf[16] = {};
    // From position 5 of 10 bytes only 5 are left, so a request for 16 is cut short. The zeroed
    // buffer ends the text for the comparison below.
    EXPECT_EQ(5, xFile.Read(vcBuf, 16));
    EXPECT_STREQ("56789", vcBuf);
    EXPECT_EQ(0, xFile.Read(vcBuf, 16));
    EXPECT_EQ(0, xFile.Read(vcBuf, -1));

    // The position stays where it was, whether the file shrinks or grows.
    ASSERT_TRUE(xFile.Seek(7));
    EXPECT_TRUE(xFile.SetSize(4));
    EXPECT_EQ(4, xFile.GetSize());
    // Position 7 now lies beyond the 4 bytes of the file, which is allowed.
    EXPECT_EQ(7, xFile.Tell());
    EXPECT_TRUE(xFile.SetSize(64));
    EXPECT_EQ(64, xFile.GetSize());
    EXPECT_EQ(7, xFile.Tell());
    EXPECT_FALSE(xFile.SetSize(-1));
    EXPECT_EQ(64, xFile.GetSize());
}

TEST_F(WinFileTest, FileTimesRoundTrip)
{
    YWinFile xFile;
    ASSERT_TRUE(xFile.Open(PathOf("time.bin").c_str(), YWinFile::kiRead | YWinFile::kiWrite));
    // 2010-01-01 00:00:00 UTC.
    const uint64_t kiTime = 129067776000000000ULL;
    // FILETIME holds the low half first. The null pointers below leave the creation and access
    // times alone.
    FILETIME xSet = {static_cast<DWORD>(kiTime), static_cast<DWORD>(kiTime >> 32)};
    EXPECT_TRUE(xFile.SetFileTime(nullptr, nullptr, &xSet));
    FILETIME xGot = {};
    EXPECT_TRUE(xFile.GetFileTime(nullptr, nullptr, &xGot));
    EXPECT_EQ(0, CompareFileTime(&xSet, &xGot));
    xFile.Close();
    // FILETIME counts 100 ns steps from 1601 and the function gives Unix seconds:
    // 129067776000000000 / 10000000 = 12906777600, less the 11644473600 seconds between 1601 and
    // 1970, is 1262304000.
    EXPECT_EQ(1262304000, GetFileWriteTime(PathOf("time.bin").c_str()));
}

// The process's file-open log pointed at a file of the test.
class LoggedWinFileTest : public WinFileTest
{
protected:
    void SetUp() override { ASSERT_TRUE(YFileLog::Get().Open(LogPath().c_str(), false)); }
    void TearDown() override
    {
        YFileLog::Get().Close();
        // This override replaces the base version, so the mapper is cleared only through this
        // call.
        WinFileTest::TearDown();
    }
    std::string LogPath() const { return PathOf("log.txt"); }
    // Reduces the log to one "event name" text per line, dropping the parts that vary between
    // runs.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> vsEvents;
        std::string sText = CTestDir::ReadFile(LogPath());
        for (size_t iStart = 0; iStart < sText.size();) {
            const size_t iEnd = sText.find("\r\n", iStart);
            const std::string sLine = sText.substr(iStart, iEnd - iStart);
            // The event word with its space is the six characters from offset 13, and the name
            // follows the first "] ", giving for example "openr addon.bin". A line shorter than 13
            // characters would make substr throw.
            vsEvents.push_back(sLine.substr(13, 6) + sLine.substr(sLine.find("] ") + 2));
            // A last line without a line end has already been taken whole, so the scan stops
            // there.
            iStart = iEnd == std::string::npos ? sText.size() : iEnd + 2;
        }
        return vsEvents;
    }

    // The mapper is a plain function pointer with no object behind it, so the target it hands out
    // has to be static.
    static YStr MapAddOn(const char* p_pkPath)
    {
        return std::strcmp(p_pkPath, "addon.bin") == 0 ? YStr(ms_sTarget.c_str()) : YStr(p_pkPath);
    }
    static inline std::string ms_sTarget;
};

TEST_F(LoggedWinFileTest, OpensTheMappedFileAndLogsTheNameAsPassed)
{
    ms_sTarget = PathOf("real.bin");
    CTestDir::WriteFile(ms_sTarget, "real");
    YSetFileNameMapper(&MapAddOn);
    {
        // The inner block closes the files before the log is read. Objects end in reverse order,
        // so the writer's close is logged before the reader's, and the failed open leaves no line.
        YWinFile xFile;
        ASSERT_TRUE(xFile.Open("addon.bin", YWinFile::kiRead));
        char vcBuf[8] = {};
        EXPECT_EQ(4, xFile.Read(vcBuf, 8));
        EXPECT_STREQ("real", vcBuf);
        EXPECT_STREQ("addon.bin", xFile.GetName().c_str());
        YWinFile xWriter;
        ASSERT_TRUE(xWriter.Open(PathOf("out.bin").c_str(), YWinFile::kiWrite));
        YWinFile xFailed;
        EXPECT_FALSE(xFailed.Open(PathOf("missing.bin").c_str(), YWinFile::kiRead));
    }
    const std::vector<std::string> vsExpected = {
        "openr addon.bin",
        "openw " + PathOf("out.bin"),
        "close " + PathOf("out.bin"),
        "close addon.bin",
    };
    EXPECT_EQ(vsExpected, Events());
}

using tltest::CaptureStdout;

TEST_F(WinFileTest, YfopenReportsAnEmptyName)
{
    const std::string sOut = CaptureStdout([] { EXPECT_EQ(nullptr, yfopen("", "rb")); });
    EXPECT_NE(std::string::npos, sOut.find("ERROR: yfopen called with empty filename!"));
}

TEST_F(WinFileTest, MakeDirPathCreatesEveryLevelAndKeepsTheCurrentFolder)
{
    char vcBefore[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, vcBefore);
    // Mixes both separators, doubles one and ends with one; all must lead to the same four
    // folders.
    const std::string sDeep = PathOf("a") + "/b\\c//d/";
    EXPECT_TRUE(MakeDirPath(sDeep.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(m_xDir.Path() / "a" / "b" / "c" / "d"));
    EXPECT_TRUE(MakeDirPath(sDeep.c_str())) << "existing folders are fine";
    char vcAfter[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, vcAfter);
    EXPECT_STREQ(vcBefore, vcAfter);

    CTestDir::WriteFile(PathOf("file"), "x");
    // A plain file stands where a folder would be needed, so nothing can be made below it.
    EXPECT_FALSE(MakeDirPath((PathOf("file") + "\\below").c_str()));
    EXPECT_FALSE(MakeDirPath(""));
}

TEST_F(WinFileTest, MakeDirPathWorksFromTheCurrentFolder)
{
    char vcBefore[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, vcBefore);
    ASSERT_TRUE(SetCurrentDirectoryA(m_xDir.Path().string().c_str()));
    const bool bMade = MakeDirPath("rel/sub");
    // The old folder is restored before the result is checked, since the current folder is shared
    // by the whole process and Windows does not delete a folder in use as one.
    SetCurrentDirectoryA(vcBefore);
    EXPECT_TRUE(bMade);
    EXPECT_TRUE(std::filesystem::is_directory(m_xDir.Path() / "rel" / "sub"));
}

TEST_F(WinFileTest, RemoveDirTreeDeletesEverythingAndReportsIt)
{
    const std::string sTree = PathOf("tree");
    ASSERT_TRUE(MakeDirPath((sTree + "\\x\\y").c_str()));
    CTestDir::WriteFile(sTree + "\\top.txt", "1");
    CTestDir::WriteFile(sTree + "\\x\\y\\deep.txt", "2");
    CTestDir::WriteFile(sTree + "\\x\\locked.txt", "3");
    // DeleteFile fails on a read-only file, so removing the tree has to deal with the attribute
    // first.
    SetFileAttributesA((sTree + "\\x\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(RemoveDirTree((sTree + "\\").c_str()));
    EXPECT_FALSE(std::filesystem::exists(sTree));
    EXPECT_TRUE(RemoveDirTree(sTree.c_str())) << "a missing folder is already gone";
}

TEST_F(WinFileTest, RemoveDirTreeRefusesFilesAndDriveRoots)
{
    CTestDir::WriteFile(PathOf("plain.txt"), "x");
    EXPECT_FALSE(RemoveDirTree(PathOf("plain.txt").c_str()));
    EXPECT_TRUE(std::filesystem::exists(PathOf("plain.txt")));
    // These calls name real drive roots, so the refusal must come before anything is deleted.
    EXPECT_FALSE(RemoveDirTree("c:\\"));
    EXPECT_FALSE(RemoveDirTree("\\"));
    EXPECT_FALSE(RemoveDirTree(""));
}

TEST_F(WinFileTest, RemoveDirTreeReportsAFileItCannotDelete)
{
    const std::string sTree = PathOf("busy");
    ASSERT_TRUE(MakeDirPath(sTree.c_str()));
    const std::string sBusy = sTree + "\\open.txt";
    // Share mode 0 keeps others from deleting the file while this handle is open. The free file
    // must still go, and once the handle is closed a second call finishes the job.
    const HANDLE hOpen =
        CreateFileA(sBusy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hOpen);
    CTestDir::WriteFile(sTree + "\\free.txt", "x");
    EXPECT_FALSE(RemoveDirTree(sTree.c_str()));
    EXPECT_FALSE(std::filesystem::exists(sTree + "\\free.txt"));
    CloseHandle(hOpen);
    EXPECT_TRUE(RemoveDirTree(sTree.c_str()));
}

// Makes p_krLink a junction to p_krTarget; false where the file system has
// no junctions.
bool MakeJunction(const std::string& p_krLink, const std::string& p_krTarget)
{
    if (!CreateDirectoryA(p_krLink.c_str(), nullptr)) {
        return false;
    }
    // Opening a folder needs the backup flag, and the reparse flag addresses the link itself
    // instead of its target.
    const HANDLE hLink = CreateFileA(p_krLink.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hLink == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::wstring sSubst = L"\\??\\";
    for (char cChar : p_krTarget) {
        sSubst += static_cast<wchar_t>(cChar);
    }
    const WORD iSubstBytes = static_cast<WORD>(sSubst.size() * sizeof(wchar_t));
    // Mount-point reparse data: tag, data length, reserved, then offsets and
    // lengths of the substitute and print names and the two names.
    std::vector<BYTE> viData(8 + 8 + iSubstBytes + 2 + 2, 0);
    const DWORD iTag = IO_REPARSE_TAG_MOUNT_POINT;
    // The length leaves out the first 8 bytes. A substitute name of 10 characters takes 20 bytes,
    // so the buffer has 40 and this is 32.
    const WORD iDataBytes = static_cast<WORD>(viData.size() - 8);
    // The substitute name starts at 0; the empty print name follows its two-byte terminator, at 22
    // for a 20-byte name. The zero-filled buffer supplies both terminators.
    const WORD viHeader[4] = {0, iSubstBytes, static_cast<WORD>(iSubstBytes + 2), 0};
    std::memcpy(viData.data(), &iTag, 4);
    std::memcpy(viData.data() + 4, &iDataBytes, 2);
    std::memcpy(viData.data() + 8, viHeader, sizeof(viHeader));
    std::memcpy(viData.data() + 16, sSubst.data(), iSubstBytes);
    DWORD iReturned = 0;
    const bool bSet = DeviceIoControl(hLink, FSCTL_SET_REPARSE_POINT, viData.data(), static_cast<DWORD>(viData.size()),
                                      nullptr, 0, &iReturned, nullptr);
    CloseHandle(hLink);
    // The attribute is read back so that success means the folder really became a link.
    const DWORD iAttr = GetFileAttributesA(p_krLink.c_str());
    return bSet && iAttr != INVALID_FILE_ATTRIBUTES && (iAttr & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST_F(WinFileTest, RemoveDirTreeRemovesJunctionsWithoutEnteringThem)
{
    const std::string sOutside = PathOf("outside");
    ASSERT_TRUE(MakeDirPath(sOutside.c_str()));
    CTestDir::WriteFile(sOutside + "\\precious.txt", "keep");
    const std::string sTree = PathOf("tree");
    ASSERT_TRUE(MakeDirPath(sTree.c_str()));
    if (!MakeJunction(sTree + "\\link", sOutside)) {
        GTEST_SKIP() << "no junctions on this file system";
    }
    // Following the link would delete the file in the outside folder; only the link itself may go.
    EXPECT_TRUE(RemoveDirTree(sTree.c_str()));
    EXPECT_FALSE(std::filesystem::exists(sTree));
    EXPECT_EQ("keep", CTestDir::ReadFile(sOutside + "\\precious.txt"));

    ASSERT_TRUE(MakeJunction(PathOf("toplink"), sOutside));
    // The rule also holds when the path passed in is itself a junction.
    EXPECT_TRUE(RemoveDirTree(PathOf("toplink").c_str()));
    EXPECT_EQ("keep", CTestDir::ReadFile(sOutside + "\\precious.txt"));
}

TEST_F(WinFileTest, FileAttributesDescribeTheFirstMatch)
{
    const std::string sPath = PathOf("attr.dat");
    CTestDir::WriteFile(sPath, "12345");
    SetFileAttributesA(sPath.c_str(), FILE_ATTRIBUTE_READONLY);
    CFileAttributes xAttr;
    ASSERT_TRUE(xAttr.GetFromFile(YStr(PathOf("attr.*").c_str())));
    EXPECT_STREQ("attr.dat", xAttr.m_sName.c_str());
    EXPECT_FALSE(xAttr.m_bDirectory);
    EXPECT_TRUE(xAttr.m_bReadOnly);
    EXPECT_EQ(5, xAttr.m_iSize);
    EXPECT_GT(xAttr.m_iWriteTime, 1262304000);
    SetFileAttributesA(sPath.c_str(), FILE_ATTRIBUTE_NORMAL);

    ASSERT_TRUE(xAttr.GetFromFile(YStr(Native(m_xDir.Path().string()).c_str())));
    EXPECT_TRUE(xAttr.m_bDirectory);

    // A search without a match must leave the earlier contents of the object as they were.
    xAttr.m_sName = "unchanged";
    EXPECT_FALSE(xAttr.GetFromFile(YStr(PathOf("none.*").c_str())));
    EXPECT_STREQ("unchanged", xAttr.m_sName.c_str());
    EXPECT_EQ(0, GetFileWriteTime(PathOf("none.dat").c_str()));
}

TEST_F(WinFileTest, FileWatchIgnoresTheCaseOfNames)
{
    const std::string sPath = PathOf("Template.CFG");
    CTestDir::WriteFile(sPath, "x");
    YFileWatch xWatch;
    xWatch.Remember(sPath.c_str());
    EXPECT_FALSE(xWatch.HasChanged(PathOf("template.cfg").c_str()));
    // The key also resolves "a\..", although no folder "a" exists here.
    EXPECT_EQ(YFileWatch::KeyOf(PathOf("a\\..\\TEMPLATE.cfg").c_str()), YFileWatch::KeyOf(sPath.c_str()));
}

TEST(WinFileLog, WithoutAPathTheLogSitsBesideTheExecutable)
{
    // The suffix follows the full name, extension included: yem_tests.exe_filelog.txt.
    const std::string sLog = std::string(YCmdLine().GetExePath().c_str()) + "_filelog.txt";
    ASSERT_TRUE(OpenFileLog(nullptr, true));
    const std::string sTarget = Native((std::filesystem::temp_directory_path() / "logged_open.txt").string());
    FILE* pxFile = yfopen(sTarget.c_str(), "wb");
    ASSERT_NE(nullptr, pxFile);
    yfclose(pxFile);
    // Closing ends the log before it is read and deleted; this test has no fixture to do it.
    YFileLog::Get().Close();
    const std::string sText = CTestDir::ReadFile(sLog);
    DeleteFileA(sLog.c_str());
    DeleteFileA(sTarget.c_str());
    EXPECT_NE(std::string::npos, sText.find(": openw ["));
    EXPECT_NE(std::string::npos, sText.find("] " + sTarget + "\r\n"));
    EXPECT_NE(std::string::npos, sText.find(": close ["));
}

TEST(WinCmdLine, DescribesTheRunningExecutable)
{
    const YCmdLine xLine;
    ASSERT_GT(xLine.NumArgs(), 0);
    // Argument 0 is whatever the caller typed, with or without folder and extension, so only part
    // of it is compared.
    EXPECT_NE(std::string::npos, std::string(xLine.GetArg(0).c_str()).find("yem_tests"));
    EXPECT_STREQ("yem_tests.exe", xLine.GetExeName().c_str());
    const std::string sFolder = xLine.GetExeFolder().c_str();
    ASSERT_FALSE(sFolder.empty());
    EXPECT_EQ('\\', sFolder.back());
    EXPECT_STREQ((sFolder + "yem_tests.exe").c_str(), xLine.GetExePath().c_str());
    // DRIVE_REMOVABLE is 2; the lower values 0 and 1 mean an unknown type and a missing root.
    EXPECT_GE(xLine.GetExeDriveType(), DRIVE_REMOVABLE);
}

}  // namespace
