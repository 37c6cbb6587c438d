/*
 * Runs CProfilerHook against a real library that calls back into two functions exported here: one
 * appends each call to a global list, the other answers from two global flags. The fixture resets
 * this state before each test and checks afterwards that the library has left the process. Tests
 * read the list through TakeCalls, which also empties it, so each comparison covers just the calls
 * since the previous one.
 */
#include "ModelTestSupport.h"
#include "zem/zemProfilerHook.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace ZEM;

namespace {

std::vector<std::string> g_vsProfilerWinCalls;
bool g_bProfilerWinWrites = true;
bool g_bProfilerWinRecord = true;

}  // namespace

// Called back by the stand-in "yprofiler.dll" built for these tests.
extern "C" __declspec(dllexport) void ProfilerTestCall(const char* p_pkCall)
{
    g_vsProfilerWinCalls.emplace_back(p_pkCall);
}

extern "C" __declspec(dllexport) int ProfilerTestFlag(const char* p_pkFlag)
{
    const std::string sFlag(p_pkFlag);
    if (sFlag == "write") {
        return g_bProfilerWinWrites ? 1 : 0;
    }
    // The && binds tighter than the ?:, so an unknown flag name answers 0, just as a cleared
    // record flag does.
    return sFlag == "record" && g_bProfilerWinRecord ? 1 : 0;
}

namespace {

using CCalls = std::vector<std::string>;

std::filesystem::path ProfilerWinExeFolder()
{
    wchar_t acPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, acPath, MAX_PATH);
    return std::filesystem::path(acPath).parent_path();
}

bool ProfilerWinLoaded()
{
    return GetModuleHandleW(L"yprofiler.dll") != nullptr;
}

class ProfilerHookWinTest : public ::testing::Test
{
protected:
    ProfilerHookWinTest()
    {
        g_vsProfilerWinCalls.clear();
        g_bProfilerWinWrites = true;
        g_bProfilerWinRecord = true;
    }
    // Runs after the locals of the test body are destroyed, so a hook that leaves the library
    // loaded on destruction fails here.
    ~ProfilerHookWinTest() override { EXPECT_FALSE(ProfilerWinLoaded()); }
    static CCalls TakeCalls()
    {
        CCalls vsCalls;
        vsCalls.swap(g_vsProfilerWinCalls);
        return vsCalls;
    }
    static int32_t LiveRecords(const CCalls& p_krCalls)
    {
        int32_t iLive = 0;
        for (const std::string& krCall : p_krCalls) {
            // Other calls count 0: "new", "4 1", "0" sums to 1 + 0 - 1 = 0 live records.
            iLive += krCall == "new" ? 1 : (krCall == "0" ? -1 : 0);
        }
        return iLive;
    }
};

TEST_F(ProfilerHookWinTest, LibraryBesideTheProgramIsStartedAndStopped)
{
    CProfilerHook xHook(MakeProfilerLibrary());
    EXPECT_TRUE(xHook.Start(1));
    EXPECT_EQ(TakeCalls(), (CCalls{"new", "2 300000", "4 1"}));
    EXPECT_TRUE(ProfilerWinLoaded());

    // A second start while running is refused before any call reaches the library.
    EXPECT_FALSE(xHook.Start(1));
    EXPECT_TRUE(TakeCalls().empty());

    EXPECT_TRUE(xHook.Stop("out.txt"));
    EXPECT_EQ(TakeCalls(), (CCalls{"5", "6 1", "9 out.txt", "0"}));
    EXPECT_FALSE(ProfilerWinLoaded());
}

TEST_F(ProfilerHookWinTest, UnwrittenOutputKeepsOneRecordAcrossRestarts)
{
    CProfilerHook xHook(MakeProfilerLibrary());
    ASSERT_TRUE(xHook.Start(1));
    g_bProfilerWinWrites = false;
    {
        modeltest::CLogCapture xLog;
        EXPECT_FALSE(xHook.Stop("out.txt"));
        EXPECT_TRUE(xLog.Has("YProfiler couldn't write output: 'out.txt' !"));
    }
    EXPECT_TRUE(ProfilerWinLoaded());
    EXPECT_TRUE(xHook.Start(1));
    // The list wasn't taken since the first start, so it spans both starts and the failed stop; a
    // sum of 1 means the record was neither lost nor doubled.
    const CCalls vsCalls = TakeCalls();
    EXPECT_EQ(LiveRecords(vsCalls), 1);
    EXPECT_EQ(vsCalls.back(), "4 1");

    xHook.Unload();
    EXPECT_EQ(TakeCalls(), CCalls{"0"});
    EXPECT_FALSE(xHook.IsLoaded());
}

TEST_F(ProfilerHookWinTest, FactoryWithoutObjectFailsAndFreesTheLibrary)
{
    g_bProfilerWinRecord = false;
    CProfilerHook xHook(MakeProfilerLibrary());
    EXPECT_FALSE(xHook.Start(1));
    // No "0" follows "none", as there is no record to delete.
    EXPECT_EQ(TakeCalls(), CCalls{"none"});
    EXPECT_FALSE(xHook.Stop("out.txt"));
    EXPECT_FALSE(ProfilerWinLoaded());
}

TEST_F(ProfilerHookWinTest, MissingOrUnfitLibrariesGiveFalseWithNothingLoaded)
{
    modeltest::CTempDir xEmpty;
    modeltest::CTempDir xWorking;
    const std::filesystem::path xBeside = ProfilerWinExeFolder();
    std::filesystem::copy_file(xBeside / "yprofiler.dll", xWorking.Path() + "/yprofiler.dll");

    // A planted copy in the current folder must not be found by name.
    const std::filesystem::path xOldCurrent = std::filesystem::current_path();
    // The current folder is process-wide, so it is restored after the loop; Windows also refuses
    // to remove a folder while it is current.
    std::filesystem::current_path(xWorking.Path());
    const struct
    {
        const char* m_pkCase;
        std::string m_sFolder;
    } kaxCases[] = {
        {"no library", xEmpty.Path()},
        {"no export", (xBeside / "noexport").string()},
        {"only in the working folder", xEmpty.Path()},
    };
    for (const auto& krCase : kaxCases) {
        CProfilerHook xHook(MakeProfilerLibrary(krCase.m_sFolder.c_str()));
        EXPECT_FALSE(xHook.Start(1)) << krCase.m_pkCase;
        EXPECT_FALSE(xHook.IsLoaded()) << krCase.m_pkCase;
        EXPECT_FALSE(ProfilerWinLoaded()) << krCase.m_pkCase;
        EXPECT_TRUE(TakeCalls().empty()) << krCase.m_pkCase;
    }
    std::filesystem::current_path(xOldCurrent);
}

}  // namespace
