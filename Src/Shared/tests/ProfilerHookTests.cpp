#include "ModelTestSupport.h"
#include "zem/zemProfilerHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZEM;

namespace {

// What the stand-in library and its records saw, shared across records.
struct SProfilerTestJournal
{
    std::vector<std::string> m_vsCalls;
    // Records created minus records released, so anything above 0 after an unload is a leak.
    int32_t m_iLive = 0;
    int32_t m_iLoads = 0;
    int32_t m_iFrees = 0;
    bool m_bLoadable = true;
    bool m_bExport = true;
    bool m_bGivesRecord = true;
    bool m_bWrites = true;
};

// The factory is a plain function without a context argument, so it and the records reach the
// journal through this pointer. It has to stay set for as long as a record can still be called.
SProfilerTestJournal* g_pxProfilerJournal = nullptr;

// Each call is logged as the method's position in the interface, counted from 0, followed by its
// argument. "4 2" is therefore Begin with mode 2, and "0" is Release. The private destructor
// leaves Release as the way to end a record.
class CProfilerTestRecord final : public IPollRecord
{
public:
    void Release() override
    {
        Call("0");
        --g_pxProfilerJournal->m_iLive;
        delete this;
    }
    void Slot1() override { Call("1"); }
    void Prepare(int32_t p_iValue) override { Call("2 " + std::to_string(p_iValue)); }
    void Slot3() override { Call("3"); }
    void Begin(int32_t p_iMode) override { Call("4 " + std::to_string(p_iMode)); }
    void Halt() override { Call("5"); }
    void Finish(int32_t p_iValue) override { Call("6 " + std::to_string(p_iValue)); }
    void Slot7() override { Call("7"); }
    void Slot8() override { Call("8"); }
    bool WriteOutput(const char* p_pkFile) override
    {
        Call(std::string("9 ") + p_pkFile);
        return g_pxProfilerJournal->m_bWrites;
    }

private:
    ~CProfilerTestRecord() = default;
    static void Call(const std::string& p_krCall) { g_pxProfilerJournal->m_vsCalls.push_back(p_krCall); }
};

IPollRecord* ProfilerTestCreate()
{
    if (!g_pxProfilerJournal->m_bGivesRecord) {
        return nullptr;
    }
    ++g_pxProfilerJournal->m_iLive;
    return new CProfilerTestRecord();
}

class CProfilerTestLibrary : public CProfilerLibrary
{
public:
    bool Load() override
    {
        if (!g_pxProfilerJournal->m_bLoadable) {
            return false;
        }
        // Only successful loads count, so a Free after a failed Load would turn Loaded() negative.
        ++g_pxProfilerJournal->m_iLoads;
        return true;
    }
    CreatePollRecordFunc FindFactory() override
    {
        return g_pxProfilerJournal->m_bExport ? &ProfilerTestCreate : nullptr;
    }
    void Free() override { ++g_pxProfilerJournal->m_iFrees; }
};

class ProfilerHookTest : public ::testing::Test
{
protected:
    ProfilerHookTest() { g_pxProfilerJournal = &m_xJournal; }
    ~ProfilerHookTest() override
    {
        // Unload may release a record, and that writes to the journal through the global pointer,
        // so the pointer is cleared afterwards.
        m_xHook.Unload();
        g_pxProfilerJournal = nullptr;
    }
    // The swap empties the journal, so the next check sees only the calls made since this one.
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> vsCalls;
        vsCalls.swap(m_xJournal.m_vsCalls);
        return vsCalls;
    }
    int32_t Loaded() const { return m_xJournal.m_iLoads - m_xJournal.m_iFrees; }

    SProfilerTestJournal m_xJournal;
    CProfilerHook m_xHook{std::make_unique<CProfilerTestLibrary>()};
};

using CCalls = std::vector<std::string>;

TEST_F(ProfilerHookTest, StartAndStopCallTheRecordInOrder)
{
    EXPECT_TRUE(m_xHook.Start(1));
    EXPECT_EQ(TakeCalls(), (CCalls{"2 300000", "4 1"}));
    EXPECT_TRUE(m_xHook.IsRunning());

    // A second Start while running is refused without touching the record, so the running
    // measurement goes on undisturbed.
    EXPECT_FALSE(m_xHook.Start(1));
    EXPECT_TRUE(TakeCalls().empty());

    EXPECT_TRUE(m_xHook.Stop("out.txt"));
    EXPECT_EQ(TakeCalls(), (CCalls{"5", "6 1", "9 out.txt", "0"}));
    EXPECT_EQ(m_xJournal.m_iLive, 0);
    EXPECT_EQ(Loaded(), 0);
    EXPECT_FALSE(m_xHook.IsLoaded());
}

TEST_F(ProfilerHookTest, FailedOutputKeepsTheLibraryAndTheNextStartReusesIt)
{
    ASSERT_TRUE(m_xHook.Start(1));
    m_xJournal.m_bWrites = false;
    TakeCalls();
    {
        modeltest::CLogCapture xLog;
        EXPECT_FALSE(m_xHook.Stop("out.txt"));
        EXPECT_TRUE(xLog.Has("YProfiler couldn't write output: 'out.txt' !"));
    }
    EXPECT_EQ(TakeCalls(), (CCalls{"5", "6 1", "9 out.txt"}));
    EXPECT_TRUE(m_xHook.IsLoaded());
    EXPECT_EQ(m_xJournal.m_iLive, 1);

    EXPECT_TRUE(m_xHook.Start(2));
    // The record kept by the failed Stop is released before the new one is prepared. Without that
    // "0" the live count below would be 2.
    EXPECT_EQ(TakeCalls(), (CCalls{"0", "2 300000", "4 2"}));
    EXPECT_EQ(m_xJournal.m_iLive, 1);
    EXPECT_EQ(m_xJournal.m_iLoads, 1);

    m_xHook.Unload();
    EXPECT_EQ(m_xJournal.m_iLive, 0);
    EXPECT_EQ(Loaded(), 0);
}

TEST_F(ProfilerHookTest, FailedStartsLeaveNothingLoaded)
{
    const struct
    {
        const char* m_pkCase;
        bool m_bLoadable;
        bool m_bExport;
        bool m_bGivesRecord;
    } kaxCases[] = {
        {"no library", false, true, true},
        {"no export", true, false, true},
        {"no record", true, true, false},
    };
    // One hook serves the three cases in turn, so each failed Start must also leave it fit for the
    // next attempt.
    for (const auto& krCase : kaxCases) {
        m_xJournal.m_bLoadable = krCase.m_bLoadable;
        m_xJournal.m_bExport = krCase.m_bExport;
        m_xJournal.m_bGivesRecord = krCase.m_bGivesRecord;
        EXPECT_FALSE(m_xHook.Start(1)) << krCase.m_pkCase;
        EXPECT_FALSE(m_xHook.IsLoaded()) << krCase.m_pkCase;
        EXPECT_FALSE(m_xHook.IsRunning()) << krCase.m_pkCase;
        EXPECT_EQ(Loaded(), 0) << krCase.m_pkCase;
        EXPECT_FALSE(m_xHook.Stop("out.txt")) << krCase.m_pkCase;
        EXPECT_TRUE(TakeCalls().empty()) << krCase.m_pkCase;
    }
}

TEST_F(ProfilerHookTest, StopWithoutStartIsFalse)
{
    EXPECT_FALSE(m_xHook.Stop("out.txt"));
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(m_xJournal.m_iLoads, 0);
}

}  // namespace
