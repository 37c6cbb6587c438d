// The benchmark kernels of bench/zslKernels.zsl give the right values at
// small sizes, optimised and not: the benchmark's figures are only worth
// something while its kernels compute what the Lua twins do.
#include "zslc/zslcBuildDriver.h"
#include "testing/tlTempDir.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslType.h"
#include "zsl/zslValue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SBenchKernelCase
{
    const char* m_pkMethod;
    std::vector<int32_t> m_viArgs;
    int32_t m_iExpected;
};

// The expected values by hand: fib(20); the count; the digits of 0..999
// (10 + 90 * 2 + 900 * 3); the calls; 3 rounds over 0..99 ten times; 3
// rounds of 50 x values above 49.5 in every hundred.
const SBenchKernelCase kaxBenchKernelCases[] = {
    {"Fib", {20}, 6765},        {"Count", {1000}, 1000},
    {"Count", {0}, 0},          {"BuildString", {1000}, 2890},
    {"BuildString", {0}, 0},    {"CallLoop", {500}, 500},
    {"SqrtLoop", {300}, 300},   {"SumArray", {1000, 3}, 148500},
    {"SumArray", {0, 3}, 0},    {"SumVecArray", {1000, 3}, 1500},
    {"SumVecArray", {0, 3}, 0},
};

TEST(BenchKernelTest, KernelsGiveTheirValues)
{
    for (const bool bOptimise : {true, false}) {
        tltest::CTempDir xDir("zsl_kernels_");
        const fs::path xSource = xDir / "zslkernels.zsl";
        fs::copy_file(fs::path(ZSL_BENCH_DIR) / "zslKernels.zsl", xSource);
        CScriptCompiler xCompiler;
        CZSLSystem xSystem;
        xSystem.SetCompiler(&xCompiler);
        ASSERT_TRUE(xSystem.CreateProcess(0x08));
        xSystem.SetOptimizeCode(bOptimise);
        ASSERT_TRUE(xSystem.CompileFile(xSource.string().c_str(), false)) << xSystem.GetLastError().c_str();
        for (const SBenchKernelCase& krCase : kaxBenchKernelCases) {
            SCOPED_TRACE(std::string(krCase.m_pkMethod) + "(" + std::to_string(krCase.m_viArgs[0]) + ")" +
                         (bOptimise ? " optimised" : " unoptimised"));
            DynArray<CTypeRef> vxParams;
            DynArray<CScriptValue> vxArgs;
            for (const int32_t iArg : krCase.m_viArgs) {
                vxParams.AddEntry(CTypeRef(kiTypeInt, kiQualValue));
                vxArgs.AddEntry(CScriptValue(iArg));
            }
            CScriptMethod xMethod(xSystem, "CBench", krCase.m_pkMethod, vxParams);
            ASSERT_TRUE(xMethod.Resolve());
            CScriptValue xResult;
            ASSERT_TRUE(xSystem.CallScriptMethod(nullptr, xMethod, vxArgs, xResult)) << xSystem.GetLastError().c_str();
            EXPECT_EQ(xResult.GetInt(), krCase.m_iExpected);
        }
    }
}

}  // namespace
