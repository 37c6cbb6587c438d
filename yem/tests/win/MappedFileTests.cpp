/*
 * Tests YMappedFile in its read-only, read-write and copy-on-write modes, over disk files and over
 * named blocks backed by the page file, and then CSourceFileLineSplitter, which reads lines from a
 * file. Most tests open a mapping, look at the raw view and, after Close, read the file back to
 * see what reached the disk. One test starts a second copy of this program, which finds the
 * mapping's name in an environment variable and answers through the shared memory.
 */
#include "yem/yLineReader.h"
#include "yem/win/yMappedFile.h"

#include "../FileTestDir.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The spawned copy of this test program finds the mapping's name here.
const char* const kpkChildVariable = "YEM_MAPPED_FILE_CHILD";
const DWORD kiChildTimeoutMs = 60000;

// The process id and tick count keep names apart between runs going on at the same time. Within
// one process the tick count may repeat, so each test passes its own base name.
std::string UniqueName(const char* p_pkBase)
{
    return std::string(p_pkBase) + "_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount());
}

class YMappedFileTest : public testing::Test
{
protected:
    std::string WriteFile(const char* p_pkName, const std::string& p_krText) const
    {
        const std::string sPath = m_xDir / p_pkName;
        CTestDir::WriteFile(sPath, p_krText);
        return sPath;
    }

    // The view is raw bytes with no terminator, and GetSize is 0 in some modes, so the caller says
    // how many bytes to take. The count must stay within the view.
    static std::string ViewText(const YMappedFile& p_krFile, size_t p_iCount)
    {
        return std::string(reinterpret_cast<const char*>(p_krFile.GetView()), p_iCount);
    }

    CTestDir m_xDir;
};

TEST_F(YMappedFileTest, OpenReadMapsTheWholeFile)
{
    const std::string sPath = WriteFile("read.txt", "mapped bytes");
    YMappedFile xFile;
    ASSERT_TRUE(xFile.OpenRead(sPath.c_str(), false, nullptr));
    EXPECT_EQ(YMappedFile::kiReadOnly, xFile.GetMode());
    EXPECT_EQ(12u, xFile.GetSize());
    EXPECT_EQ("mapped bytes", ViewText(xFile, 12));

    YMappedFile xShared;
    EXPECT_TRUE(xShared.OpenRead(sPath.c_str(), false, nullptr)) << "read sharing";
    xShared.Close();
    // xFile still holds the file open here, so asking for exclusive access has to fail, and the
    // object must end up closed with no view.
    EXPECT_FALSE(xShared.OpenRead(sPath.c_str(), true, nullptr)) << "exclusive while another reader has it";
    EXPECT_EQ(YMappedFile::kiClosed, xShared.GetMode());
    EXPECT_EQ(nullptr, xShared.GetView());

    xFile.Close();
    EXPECT_EQ(nullptr, xFile.GetView());
    EXPECT_EQ(0u, xFile.GetSize());
}

TEST_F(YMappedFileTest, FailedOpensLeaveTheObjectClosed)
{
    const std::string sPath = WriteFile("open.txt", "x");
    YMappedFile xFile;
    // Opened successfully first, so that the failure below shows the old mapping is dropped rather
    // than kept.
    ASSERT_TRUE(xFile.OpenRead(sPath.c_str(), false, nullptr));
    EXPECT_FALSE(xFile.OpenRead((m_xDir / "missing.txt").c_str(), false, nullptr));
    EXPECT_FALSE(xFile.IsOpen()) << "every open closes first";
    EXPECT_FALSE(xFile.OpenNamed(UniqueName("yem_absent").c_str()));
    // Windows cannot map a file of zero length, so an empty file counts as a failed open.
    EXPECT_FALSE(xFile.OpenRead(WriteFile("empty.txt", "").c_str(), false, nullptr));
    EXPECT_FALSE(xFile.Create(nullptr, 0, nullptr, 0)) << "a page-file block needs a size";
    EXPECT_FALSE(xFile.IsOpen());
    EXPECT_EQ(nullptr, xFile.GetView());
}

TEST_F(YMappedFileTest, CreateSizesTheFileAndWritesThrough)
{
    const std::string sPath = m_xDir / "created.bin";
    YMappedFile xFile;
    ASSERT_TRUE(xFile.Create(sPath.c_str(), 4096, nullptr, 0));
    EXPECT_EQ(YMappedFile::kiReadWrite, xFile.GetMode());
    EXPECT_EQ(4096u, xFile.GetSize());
    std::memcpy(xFile.GetView(), "written", 7);
    xFile.Close();
    const std::string sText = CTestDir::ReadFile(sPath);
    EXPECT_EQ(4096u, sText.size());
    EXPECT_EQ("written", sText.substr(0, 7));

    // With kiKeepSize the requested 16 bytes do not shorten the existing 4096, and the earlier
    // text is still there.
    ASSERT_TRUE(xFile.Create(sPath.c_str(), 16, nullptr, YMappedFile::kiKeepSize));
    EXPECT_EQ(4096u, xFile.GetSize()) << "the file keeps its size";
    EXPECT_EQ(YMappedFile::kiKeepSize, xFile.GetFlags());
    EXPECT_EQ("written", ViewText(xFile, 7));
    xFile.Close();

    ASSERT_TRUE(xFile.Create(sPath.c_str(), 100, nullptr, 0));
    xFile.Close();
    EXPECT_EQ(100u, CTestDir::ReadFile(sPath).size()) << "cut to the requested size";
}

TEST_F(YMappedFileTest, DeleteOnCloseRemovesTheFile)
{
    const std::string sPath = m_xDir / "scratch.bin";
    YMappedFile xFile;
    ASSERT_TRUE(xFile.Create(sPath.c_str(), 256, nullptr, YMappedFile::kiDeleteOnClose));
    xFile.Close();
    EXPECT_FALSE(std::filesystem::exists(sPath));
}

TEST_F(YMappedFileTest, CopyOnWriteViewsStartAtTheOffsetAndStayPrivate)
{
    SYSTEM_INFO xInfo;
    GetSystemInfo(&xInfo);
    const uint32_t iGranule = xInfo.dwAllocationGranularity;
    // The file is one allocation granule of 'a' plus four bytes, so a view that starts at offset
    // iGranule begins exactly at "tail".
    std::string sText(iGranule, 'a');
    sText += "tail";
    const std::string sPath = WriteFile("cow.bin", sText);
    YMappedFile xFile;
    ASSERT_TRUE(xFile.OpenCopyOnWrite(sPath.c_str(), false, nullptr, iGranule));
    EXPECT_EQ(YMappedFile::kiCopyOnWrite, xFile.GetMode());
    // In this mode the object reports size 0 although the view is usable.
    EXPECT_EQ(0u, xFile.GetSize());
    EXPECT_EQ("tail", ViewText(xFile, 4));
    std::memcpy(xFile.GetView(), "TAIL", 4);
    xFile.Close();
    EXPECT_EQ(sText, CTestDir::ReadFile(sPath)) << "writes stay in the view";

    EXPECT_FALSE(xFile.OpenCopyOnWrite(sPath.c_str(), false, nullptr, 2 * iGranule)) << "offset beyond the file";
    // Windows accepts view offsets only at multiples of the allocation granularity, so 1 is
    // refused although it lies inside the file.
    EXPECT_FALSE(xFile.OpenCopyOnWrite(sPath.c_str(), false, nullptr, 1)) << "offset off the granularity";
    EXPECT_FALSE(xFile.IsOpen());
}

TEST_F(YMappedFileTest, NamedMappingsAreOpenToTheCurrentUserOnly)
{
    const std::string sName = UniqueName("yem_user_only");
    YMappedFile xFile;
    ASSERT_TRUE(xFile.Create(nullptr, 4096, sName.c_str(), 0));
    // READ_CONTROL is the right needed to read the security descriptor; no access to the memory
    // itself is asked for.
    HANDLE pMapping = OpenFileMappingA(READ_CONTROL, FALSE, sName.c_str());
    ASSERT_NE(nullptr, pMapping);
    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, GetSecurityInfo(pMapping, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                             &pDacl, nullptr, &pDescriptor));
    // A null DACL would grant access to everyone, so it has to be ruled out before the entries are
    // counted.
    ASSERT_NE(nullptr, pDacl);
    EXPECT_EQ(1, pDacl->AceCount);
    void* pAce = nullptr;
    ASSERT_TRUE(GetAce(pDacl, 0, &pAce));
    HANDLE pToken = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &pToken));
    // The SID is returned behind the TOKEN_USER structure in the same buffer, hence room for the
    // largest SID. pkUser below points into this array.
    BYTE viUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD iLength = 0;
    ASSERT_TRUE(GetTokenInformation(pToken, TokenUser, viUser, sizeof viUser, &iLength));
    CloseHandle(pToken);
    const PSID pkUser = reinterpret_cast<TOKEN_USER*>(viUser)->User.Sid;
    // SidStart is the first part of the SID stored inside the entry, so its address serves as the
    // SID pointer.
    EXPECT_TRUE(EqualSid(pkUser, &static_cast<ACCESS_ALLOWED_ACE*>(pAce)->SidStart));
    // pDacl and pAce point into this descriptor, so it is freed only after the comparison and they
    // are not freed themselves.
    LocalFree(pDescriptor);
    CloseHandle(pMapping);
}

TEST_F(YMappedFileTest, CreatingOverASmallerNamedMappingFails)
{
    const std::string sName = UniqueName("yem_small");
    YMappedFile xSmall;
    ASSERT_TRUE(xSmall.Create(nullptr, 4096, sName.c_str(), 0));
    YMappedFile xLarge;
    // Creating under a name in use attaches to the existing 4096-byte block, which cannot hold a
    // view of 1 << 20 = 1048576 bytes.
    EXPECT_FALSE(xLarge.Create(nullptr, 1 << 20, sName.c_str(), 0)) << "the existing block is too small";
    EXPECT_FALSE(xLarge.IsOpen());
    EXPECT_TRUE(xLarge.Create(nullptr, 4096, sName.c_str(), 0)) << "the same size shares the block";
    std::memcpy(xSmall.GetView(), "shared", 6);
    EXPECT_EQ("shared", ViewText(xLarge, 6));
}

// Runs only in the copy that the next test starts: it opens the parent's
// mapping by name, checks the parent's text and answers.
TEST(MappedFileChild, DISABLED_AnswersThroughTheParentsMapping)
{
    const char* pkName = std::getenv(kpkChildVariable);
    ASSERT_NE(nullptr, pkName);
    YMappedFile xFile;
    ASSERT_TRUE(xFile.OpenNamed(pkName));
    EXPECT_EQ(YMappedFile::kiReadWrite, xFile.GetMode());
    EXPECT_EQ(0u, xFile.GetSize());
    // A mismatch ends the test here, before the reply is written, so the parent sees both a
    // failing exit code and no answer.
    ASSERT_EQ(0, std::memcmp(xFile.GetView(), "from parent", 11));
    // Offset 100 keeps the reply clear of the parent's 11 bytes at the start of the block.
    std::memcpy(xFile.GetView() + 100, "from child", 10);
}

TEST_F(YMappedFileTest, ASecondProcessOpensThePageFileMappingByName)
{
    const std::string sName = UniqueName("uof_writer");
    YMappedFile xFile;
    // xFile must stay open until the child has finished: a page-file mapping disappears with its
    // last handle and view.
    ASSERT_TRUE(xFile.Create(nullptr, 4096, sName.c_str(), 0));
    std::memcpy(xFile.GetView(), "from parent", 11);

    char acExe[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameA(nullptr, acExe, MAX_PATH));
    // The quotes keep a program path with spaces in one piece. The child's test is disabled by
    // name, so it needs both the filter and the flag that runs disabled tests.
    std::string sCommand = std::string("\"") + acExe +
                           "\" --gtest_also_run_disabled_tests --gtest_brief=1"
                           " --gtest_filter=MappedFileChild.DISABLED_AnswersThroughTheParentsMapping";
    // The child inherits this process's environment as it stands at CreateProcessA, so the
    // variable is set just before and removed right after, before any assertion can leave the
    // test.
    ASSERT_TRUE(SetEnvironmentVariableA(kpkChildVariable, sName.c_str()));
    STARTUPINFOA xStartup = {};
    xStartup.cb = sizeof xStartup;
    PROCESS_INFORMATION xProcess = {};
    const BOOL bStarted =
        CreateProcessA(nullptr, sCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &xStartup, &xProcess);
    SetEnvironmentVariableA(kpkChildVariable, nullptr);
    ASSERT_TRUE(bStarted);
    const DWORD iWait = WaitForSingleObject(xProcess.hProcess, kiChildTimeoutMs);
    // A child that hangs is ended here, so that it does not outlive the test.
    if (iWait != WAIT_OBJECT_0) {
        TerminateProcess(xProcess.hProcess, 1);
    }
    DWORD iExitCode = 1;
    GetExitCodeProcess(xProcess.hProcess, &iExitCode);
    // Both handles are closed before the assertions, since a failing ASSERT returns from the test
    // at once.
    CloseHandle(xProcess.hThread);
    CloseHandle(xProcess.hProcess);
    ASSERT_EQ(WAIT_OBJECT_0, iWait) << "the child did not finish in time";
    EXPECT_EQ(0u, iExitCode);
    // The reply takes bytes 100 to 109, so 110 bytes are read and the first 100 cut off.
    EXPECT_EQ("from child", ViewText(xFile, 110).substr(100));
}

TEST_F(YMappedFileTest, SourceLinesComeFromTheMappedFile)
{
    CSourceFileLineSplitter xLines;
    YStr sLine;
    EXPECT_FALSE(xLines.GetLine(0, sLine));
    EXPECT_EQ(YStr("<nofile>"), sLine);
    const std::string sPath = WriteFile("script.txt", "first\r\nsecond\nthird");
    ASSERT_TRUE(xLines.Open(YStr(sPath.c_str())));
    EXPECT_TRUE(xLines.GetLine(1, sLine));
    EXPECT_EQ(YStr("second"), sLine);
    EXPECT_TRUE(xLines.GetLine(2, sLine));
    EXPECT_EQ(YStr("third"), sLine);
    EXPECT_FALSE(xLines.GetLine(3, sLine));
    EXPECT_EQ(YStr("<invalidline>"), sLine);
    xLines.Close();
    EXPECT_FALSE(xLines.GetLine(0, sLine));
    EXPECT_EQ(YStr("<nofile>"), sLine);
    // Close gives up the lines but keeps the name of the file last opened.
    EXPECT_EQ(YStr(sPath.c_str()), xLines.GetFileName());
}

}  // namespace
