// Math and Random as scripts see them (library flag 0x08): the clamp's
// order of tests, rounding of halves, conversions outside int, the
// arc tangent's argument order and the LCG's sequence after a seed.
#include "ZslcCompileRig.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string RunMathLibScript(const std::string& p_krBody)
{
    return RunMainBody(p_krBody + "\n", 0x08);
}

}  // namespace

TEST(MathLib, FunctionsAsScriptsSeeThem)
{
    const struct
    {
        const char* m_pkBody;
        const char* m_pkPrinted;
    } kaxCases[] = {
        {"IPRINT(Math.Clamp(5, 10, 0)); RPRINT(Math.Clamp(5.0, 10.0, 0.0)); IPRINT(Math.Clamp(-3, -5, 5));",
         "10 \n10.000000 \n-3 \n"},
        {"RPRINT(Math.Round(2.5)); RPRINT(Math.Round(-2.5)); RPRINT(Math.Round(0.49999997));",
         "3.000000 \n-2.000000 \n0.000000 \n"},
        {"IPRINT(Math.F2I(-2.7)); IPRINT(Math.F2I(Math.Sqrt(-1.0))); IPRINT(Math.F2I(3000000000.0));"
         "IPRINT(Math.F2I(-3000000000.0)); IPRINT(Math.F2I(2147483520.0));",
         "-2 \n-2147483648 \n-2147483648 \n-2147483648 \n2147483520 \n"},
        {"RPRINT(Math.ATan2(1.0, 0.0)); RPRINT(Math.ATan2(0.0, -1.0)); RPRINT(Math.ATan(1.0));",
         "1.570796 \n3.141593 \n0.785398 \n"},
        {"IPRINT(Math.Abs(-7)); IPRINT(Math.Abs(-2147483647 - 1)); IPRINT(Math.Max(3, 9)); IPRINT(Math.Min(3, 9));",
         "7 \n-2147483648 \n9 \n3 \n"},
        {"RPRINT(Math.Deg(Math.Pi())); RPRINT(Math.Rad(180.0)); RPRINT(Math.FMod(-7.0, 3.0)); RPRINT(Math.Log10(1000.0));",
         "180.000000 \n3.141593 \n-1.000000 \n3.000000 \n"},
        {"IPRINT(Math.BitsetToInt(Math.IntToBitset(-1))); RPRINT(Math.I2F(7)); RPRINT(Math.Sqrt(2.0));",
         "-1 \n7.000000 \n1.414214 \n"},
        {"Random.Seed(1); IPRINT(Random.GetInt()); IPRINT(Random.GetInt()); IPRINT(Random.GetInt());",
         "41 \n18467 \n6334 \n"},
    };
    for (const auto& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkBody);
        EXPECT_EQ(RunMathLibScript(krCase.m_pkBody), krCase.m_pkPrinted);
    }
}

// Seed touches only the LCG; the Mersenne Twister draws go on regardless,
// and a range draw stays inside its range.
TEST(MathLib, SeedLeavesTwisterDrawsAlone)
{
    const std::string sBody =
        "var int i = 0; var bool bOk = true; while (i < 2000) do Random.Seed(1); var real fR = Random.MTRandF(2.0, 3.0);"
        " if (fR < 2.0 || fR >= 3.0) then bOk = false; endif if (Random.MTRandI() > 32767) then bOk = false; endif i += 1;"
        " endwhile BPRINT(bOk);";
    EXPECT_EQ(RunMathLibScript(sBody), "true \n");
}

// The range draws are scaled to their whole range, not a corner of it.
TEST(MathLib, TwisterRangeDrawsSpanTheirRange)
{
    const std::string sBody =
        "var real fLo = 100.0; var real fHi = -100.0; var real fRLo = 100.0; var real fRHi = -100.0; var int i = 0;"
        " while (i < 20000) do var real fA = Random.MTRandF(-2.0, 6.0); var real fB = Random.MTRandF(10.0);"
        " fLo = Math.Min(fLo, fA); fHi = Math.Max(fHi, fA); fRLo = Math.Min(fRLo, fB); fRHi = Math.Max(fRHi, fB);"
        " i += 1; endwhile"
        " BPRINT(fLo >= -2.0 && fLo < -1.9 && fHi < 6.0 && fHi > 5.9);"
        " BPRINT(fRLo >= 0.0 && fRLo < 0.1 && fRHi < 10.0 && fRHi > 9.9);";
    EXPECT_EQ(RunMathLibScript(sBody), "true \ntrue \n");
}

TEST(MathLib, TypeIdsFollowTheModuleOrder)
{
    CCompileRig xRig(true, 0x08);
    const CTypeMgr& krTypes = xRig.Process().GetTypeMgr();
    EXPECT_EQ(krTypes.FindTypeByName("Math"), 256);
    EXPECT_EQ(krTypes.FindTypeByName("Random"), 257);
}
