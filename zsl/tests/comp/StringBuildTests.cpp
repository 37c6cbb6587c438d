// Strings built piece by piece from script source: conversions of plain
// values appended with "+=", appends of strings and chars, "+" of
// temporaries, in loops, with empty pieces and long results. The
// interpreter appends some of these in place; each form must print what
// the general path through a temporary string prints.
#include "ZslcCompileRig.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The in-place append of a conversion ends in "DESTRUCTV" of the
// temporary; DESTRUCT does the same but is not fused, so the swap gives the
// general path. Returns how many words were swapped.
int32_t StrBuildUnfuse(const CProcCode& p_krProc)
{
    auto& rviCode = const_cast<CProcCode&>(p_krProc).m_viCode;
    int32_t iSwapped = 0;
    for (int32_t i = 0; i < rviCode.NumEntries(); i += GetInstructionLength(GetOpcode(rviCode[i]))) {
        if (rviCode[i] == MakeInstruction(OP_DESTRUCTV, 0)) {
            rviCode[i] = MakeInstruction(OP_DESTRUCT, 0);
            ++iSwapped;
        }
    }
    return iSwapped;
}

struct SStrBuildRun
{
    std::string m_sPrinted;
    int32_t m_iError = kiVMErrNone;
    int32_t m_iUnfused = 0;
};

// What Main printed and the last VM error, in place or (p_bUnfused) through
// the temporaries.
SStrBuildRun StrBuildRun(const std::string& p_krBody, bool p_bUnfused)
{
    int32_t iUnfused = 0;
    const SScriptRun xRun = RunScriptKeepingOn(MainClassSource(p_krBody), 0x10, [&](CCompileRig& p_rxRig) {
        if (p_bUnfused) {
            iUnfused = StrBuildUnfuse(*p_rxRig.Proc("CMain", "Main"));
        }
    });
    return {xRun.m_sPrinted, xRun.m_iError, iUnfused};
}

// s gets the pieces of i from -3 to 3 through the conversion p_krForm.
std::string StrBuildLoop(const std::string& p_krForm)
{
    return "var string s; var int i; for (i = -3) cond (i <= 3) iter (i++) do s += " + p_krForm +
           "; endfor SPRINT(s); IPRINT(s.GetLength());";
}

}  // namespace

TEST(StringBuild, FormsPrintTheSameInPlaceAndThroughTemporaries)
{
    struct SCase
    {
        const char* m_pkName;
        std::string m_sBody;
        const char* m_pkPrinted;
        bool m_bFusable;  // the in-place form of a conversion is reached
    };
    const SCase axCases[] = {
        {"int conversions in a loop", StrBuildLoop("i.ToString()"), "-3-2-1012310 \n", true},
        {"int limits",
         "var string s; var int i = -2147483647; i--; s += i.ToString(); i = 2147483647; "
         "s += i.ToString(); var int z = 0; s += z.ToString(); SPRINT(s);",
         "-214748364821474836470", true},
        {"real conversions",
         "var string s; var real r = 1.5; s += r.ToString(); r = -0.25; s += r.ToString(); "
         "SPRINT(s);",
         "1.5000-0.2500", true},
        {"bool and char conversions, a zero char adds nothing",
         "var string s; var bool b = true; s += b.ToString(); b = false; s += b.ToString(); var char c = 'x'; "
         "s += c.ToString(); var char z; s += z.ToString(); SPRINT(s); IPRINT(s.GetLength());",
         "truefalsex10 \n", true},
        {"string and char appends, empty pieces",
         "var string s; var string t = \"ab\"; var string e; s += t; "
         "s += e; s += \"\"; s += 'c'; s += t; SPRINT(s);",
         "abcab", false},
        {"appending a string to itself", "var string s = \"xy\"; s += s; s += s; SPRINT(s);", "xyxyxyxy", false},
        {"a copy keeps its text while the original grows",
         "var string s = \"a\"; var int i; var string t; for (i = 0) cond (i < 3) iter (i++) do t = s; "
         "s += i.ToString(); endfor SPRINT(t); SPRINT(s);",
         "a01a012", true},
        {"+ of temporaries",
         "var string s; var int i; for (i = 0) cond (i < 3) iter (i++) do "
         "s = s + i.ToString() + \",\"; endfor s += (s + s); SPRINT(s);",
         "0,1,2,0,1,2,0,1,2,", false},
        {"the result of += used further", "var string s = \"a\"; var string t; t = (s += 7.ToString()); SPRINT(t);",
         "a7", false},
        {"long result",
         "var string s; var int i; for (i = 0) cond (i < 100000) iter (i++) do s += i.ToString(); "
         "s += ','; endfor IPRINT(s.GetLength()); SPRINT(s.Right(12));",
         "588890 \n99998,99999,", true},
    };
    for (const SCase& rkCase : axCases) {
        const SStrBuildRun xInPlace = StrBuildRun(rkCase.m_sBody, false);
        const SStrBuildRun xGeneral = StrBuildRun(rkCase.m_sBody, true);
        EXPECT_EQ(xInPlace.m_sPrinted, rkCase.m_pkPrinted) << rkCase.m_pkName;
        EXPECT_EQ(xGeneral.m_sPrinted, rkCase.m_pkPrinted) << rkCase.m_pkName;
        EXPECT_EQ(xInPlace.m_iError, kiVMErrNone) << rkCase.m_pkName;
        EXPECT_EQ(xGeneral.m_iError, kiVMErrNone) << rkCase.m_pkName;
        if (rkCase.m_bFusable) {
            EXPECT_GT(xGeneral.m_iUnfused, 0) << rkCase.m_pkName;
        }
    }
}
