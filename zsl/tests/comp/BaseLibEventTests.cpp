// The base library's event classes as scripts see them (library flag 0x10):
// scripts compiled through the rig and run, printing what they observe.
#include "ZslcCompileRig.h"
#include "zsl/zslSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The library flag of the base library's classes.
constexpr uint32_t kiBaseLibFlag = 0x10;

std::string RunEventScript(const char* p_pkSource)
{
    CCompileRig xRig(true, kiBaseLibFlag);
    if (!xRig.Compile(p_pkSource)) {
        return "compile: " + xRig.Error();
    }
    std::string sPrinted;
    if (!xRig.RunStatic("CMain", "Main", sPrinted)) {
        return "run failed: " + sPrinted;
    }
    return sPrinted;
}

TEST(BaseLibEvents, EventPointerWordsAndCreators)
{
    const char* pkSource = R"(
class CMain
    export static proc void Main()
        var CEvtPointer xE;
        xE = CEvtPointer.CreateEvent("TestEvt");
        xE.SetInt(-3, 7);
        xE.SetInt(5, 9);
        IPRINT(xE.GetInt(0));
        IPRINT(xE.GetInt(1));
        IPRINT(xE.GetInt(-1));
        IPRINT(xE.GetInt(5));
        SPRINT(xE.GetClass().ToString() + "\n");
        var CEvtClass xC;
        xC = "IntEvt";
        var CEvtPointer xI;
        xI = CEvtTest.CreateIntEvt(xC, 42);
        IPRINT(CEvtTest.GetIntFromEvt(xI));
        IPRINT(xI.GetInt32A());
        IPRINT(xI.GetInt32B());
        var CEvtPointer xS;
        xS = CEvtPointer.CreateStringEvent("Text", "abc");
        SPRINT(xS.GetString() + "\n");
    endproc
endclass
)";
    EXPECT_EQ(RunEventScript(pkSource), "7 \n9 \n7 \n9 \nTestEvt\n42 \n42 \n0 \nabc\n");
}

}  // namespace
