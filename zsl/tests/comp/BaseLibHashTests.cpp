// The base library's hash tables as scripts see them (library flag 0x10):
// set and replace, look-up, Find's shared key, removal and the walk.
#include "ZslcCompileRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes a complete source including class CMain and returns what its Main printed.
std::string RunHashScript(const char* p_pkSource)
{
    return RunScriptMain(p_pkSource, 0x10);
}

TEST(BaseLibHash, IntTableSetGetWalk)
{
    // Set returns whether the key was already there, so the first call gives false and the
    // replacement true. A failed Get leaves its output alone, which is why "keep" survives. A
    // fresh iterator stands at -1, and the walk then gives keys 1, 257, 2 and -1 with indices 0 to
    // 3. Once it has ended, a further step stays false. Init empties the table, and after Reset
    // the first step fails with the index still at -1.
    const char* pkSource = R"(
class CMain
    export static proc void Main()
        var CHashIntString hT;
        BPRINT(hT.Set(1, "one"));
        BPRINT(hT.Set(1, "uno"));
        hT.Set(257, "x");
        hT.Set(2, "two");
        hT.Set(-1, "last");
        var string sV;
        sV = "keep";
        BPRINT(hT.Get(5, sV));
        SPRINT(sV + "\n");
        BPRINT(hT.Get(1, sV));
        SPRINT(sV + "\n");
        var CHashIntString.CIterator xI;
        IPRINT(xI.GetIndex());
        var int iK;
        while (hT.IterateNodes(xI, iK, sV)) do
            IPRINT(iK);
            IPRINT(xI.GetIndex());
        endwhile
        BPRINT(hT.IterateNodes(xI, iK, sV));
        BPRINT(hT.Remove(2));
        BPRINT(hT.Remove(2));
        hT.Init();
        xI.Reset();
        BPRINT(hT.IterateNodes(xI, iK, sV));
        IPRINT(xI.GetIndex());
    endproc
endclass
)";
    EXPECT_EQ(RunHashScript(pkSource),
              "false \ntrue \nfalse \nkeep\ntrue \nuno\n-1 \n1 \n0 \n257 \n1 \n2 \n2 \n-1 \n3 \nfalse \ntrue \n"
              "false \nfalse \n-1 \n");
}

TEST(BaseLibHash, StringTablesFindAndValues)
{
    // Find takes its key as a variable, since it may write to it. On a miss it returns false and
    // the variable keeps its "b". The walk over the string table fills both key and value, so sK
    // changes from "b" to "k".
    const char* pkSource = R"(
class CMain
    export static proc void Main()
        var CHashStringFloat hF;
        hF.Set("Speed", 0.5);
        var real fV;
        BPRINT(hF.Get("Speed", fV));
        RPRINT(fV);
        var CHashStringInt hI;
        hI.Set("a", 3);
        var string sK;
        sK = "a";
        var int iV;
        BPRINT(hI.Find(sK, iV));
        IPRINT(iV);
        sK = "b";
        BPRINT(hI.Find(sK, iV));
        SPRINT(sK + "\n");
        var CHashStringString hS;
        hS.Set("k", "v");
        var CHashStringString.CIterator xI;
        var string sV;
        BPRINT(hS.IterateNodes(xI, sK, sV));
        SPRINT(sK + "=" + sV + "\n");
    endproc
endclass
)";
    EXPECT_EQ(RunHashScript(pkSource), "true \n0.500000 \ntrue \n3 \nfalse \nb\ntrue \nk=v\n");
}

}  // namespace

namespace {

TEST(BaseLibHash, GuidAndFourCCInScripts)
{
    // A new CGuid is null, and the text given to FromString comes back from ToString unchanged.
    // Compare returns 0 for equal values, in step with the == operator. A CFourCC keeps four
    // characters: "ABCDE" is cut to "ABCD" and compares equal to that text.
    const char* pkSource = R"(
class CMain
    export static proc void Main()
        var CGuid xA;
        var CGuid xB;
        BPRINT(xA.IsNull());
        xA.FromString("cbaaaaaaaaaaaaaaaaaaaaaaaaaaaaab");
        SPRINT(xA.ToString() + "\n");
        xB = xA;
        IPRINT(xA.Compare(xB));
        BPRINT(xA == xB);
        var CFourCC xC;
        xC = "ABCDE";
        SPRINT(xC.AsString() + "\n");
        BPRINT(xC == "ABCD");
    endproc
endclass
)";
    EXPECT_EQ(RunHashScript(pkSource), "true \ncbaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\n0 \ntrue \nABCD\ntrue \n");
}

}  // namespace
