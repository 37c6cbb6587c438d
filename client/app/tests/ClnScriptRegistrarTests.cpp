// The registrar seam: the run kind reaches the installed registrar, and
// without one a process gets no native classes, with one line.
#include "clnApp/clnScriptRegistrar.h"
#include "testing/tlLogCapture.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that RegisterScriptClasses hands the run kind to the installed registrar and returns its
// answer, and that it copes without one. The registrar is global, so each test swaps its own in
// through a guard; the recorder notes its calls in this shared list.
std::vector<cln::EScriptRun> g_veClnRegistrarRuns;

bool ClnRecordingRegistrar(CZSLProcess&, cln::EScriptRun p_eRun)
{
    g_veClnRegistrarRuns.push_back(p_eRun);
    // Refusing Compile alone lets the test see both answers passed through.
    return p_eRun != cln::EScriptRun::Compile;
}

// Puts the test program's registrar back afterwards.
class CRegistrarSwap
{
public:
    // The old registrar is fetched before the new one replaces it.
    explicit CRegistrarSwap(cln::ScriptRegistrar p_pfNew) : m_pfOld(cln::GetScriptRegistrar())
    {
        cln::SetScriptRegistrar(p_pfNew);
    }
    ~CRegistrarSwap() { cln::SetScriptRegistrar(m_pfOld); }

private:
    cln::ScriptRegistrar m_pfOld;
};

TEST(ClnScriptRegistrar, PassesTheRunKindAndItsAnswer)
{
    const CRegistrarSwap xSwap(&ClnRecordingRegistrar);
    // The list outlives a test, so earlier entries are dropped.
    g_veClnRegistrarRuns.clear();
    CZSLProcess xProcess;
    EXPECT_TRUE(cln::RegisterScriptClasses(xProcess, cln::EScriptRun::Game));
    EXPECT_TRUE(cln::RegisterScriptClasses(xProcess, cln::EScriptRun::LevelEditor));
    EXPECT_FALSE(cln::RegisterScriptClasses(xProcess, cln::EScriptRun::Compile));
    const std::vector<cln::EScriptRun> veWant = {cln::EScriptRun::Game, cln::EScriptRun::LevelEditor,
                                                 cln::EScriptRun::Compile};
    EXPECT_EQ(g_veClnRegistrarRuns, veWant);
}

TEST(ClnScriptRegistrar, WithoutRegistrarNothingIsRegistered)
{
    const CRegistrarSwap xSwap(nullptr);
    const tltest::CLogCapture xLog;
    CZSLProcess xProcess;
    const int32_t iBefore = xProcess.GetTypeMgr().NumWrapperSlots();
    // A missing registrar is no failure: the answer is true, with unchanged wrapper slots and one
    // log line.
    EXPECT_TRUE(cln::RegisterScriptClasses(xProcess, cln::EScriptRun::LevelEditor));
    EXPECT_EQ(xProcess.GetTypeMgr().NumWrapperSlots(), iBefore);
    EXPECT_TRUE(xLog.Has("Script classes (level editor): no registrar installed, none registered"));
}

}  // namespace
