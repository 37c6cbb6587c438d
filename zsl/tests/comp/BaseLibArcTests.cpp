// The base library's archive as scripts see it (library flag 0x10): one
// routine writes and reads back, a value type moves its own bytes, a short
// read closes the archive, and names outside the script paths are refused.
#include "ZslcCompileRig.h"
#include "testing/tlTempDir.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Holds the script that the test below compiles and runs, with NAME and VECS as placeholders that
// become quoted paths first. Main passes the same four arguments to Transfer after OpenWrite and
// again after OpenRead, so the open mode alone decides the direction of each <<. The values are
// cleared in between, which proves that what is printed came from the file.
const char* const kpkArcScriptBody = R"(
class CMain
    export static proc void Transfer(ref CArc xA, ref int iV, ref string sV, ref bool bV)
        xA << iV;
        xA << sV;
        xA << bV;
    endproc
    export static proc void Main()
        var CArc xA;
        var int iV;
        var string sV;
        var bool bV;
        var vec3 vV;
        BPRINT(xA.OpenWrite(NAME, 12));
        IPRINT(xA.GetMode());
        iV = 7;
        sV = "abc";
        bV = true;
        Transfer(xA, iV, sV, bV);
        xA.Close();
        BPRINT(xA.IsOpen());
        iV = 0;
        sV = "";
        bV = false;
        BPRINT(xA.OpenRead(NAME));
        BPRINT(xA.Reading());
        Transfer(xA, iV, sV, bV);
        IPRINT(iV);
        SPRINT(sV + "\n");
        BPRINT(bV);
        BPRINT(xA.IsOpen());
        xA << iV;
        BPRINT(xA.IsOpen());
        iV = 5;
        xA << iV;
        IPRINT(iV);
        BPRINT(xA.OpenRead(VECS));
        xA << vV;
        RPRINT(vV.GetY());
        BPRINT(xA.OpenWrite("../../outside.arc"));
        BPRINT(xA.IsOpen());
        BPRINT(xA.OpenRead("C:/Windows/win.ini"));
        BPRINT(xA.IsOpen());
    endproc
endclass
)";

}  // namespace

TEST(BaseLibArc, ScriptWritesReadsAndClosesOnShortRead)
{
    // The roots are process-wide and must be set before the script runs, because its archive paths
    // lie in this temporary folder.
    tltest::CTempDir xDir("zslarc");
    const std::string sRoot = xDir.Path().generic_string();
    CZslScriptPaths::SetRoots(sRoot.c_str(), nullptr, nullptr, sRoot.c_str());
    std::string sSource = kpkArcScriptBody;
    const std::string sName = "\"" + sRoot + "/t.arc\"";
    // NAME occurs twice, in OpenWrite and OpenRead, so the replacement repeats until none is left;
    // VECS occurs once.
    for (size_t iAt = sSource.find("NAME"); iAt != std::string::npos; iAt = sSource.find("NAME")) {
        sSource.replace(iAt, 4, sName);
    }
    sSource.replace(sSource.find("VECS"), 4, "\"" + sRoot + "/v.arc\"");
    const float afVec[3] = {1.0f, 2.0f, 3.0f};
    {
        // Twelve raw bytes with no header. The inner block closes the stream, so the data is on
        // disk before the script opens it.
        std::ofstream xOut(xDir / "v.arc", std::ios::binary);
        xOut.write(reinterpret_cast<const char*>(afVec), sizeof afVec);
    }
    const std::string sPrinted = RunScriptMain(sSource, 0x10);
    // After the second "true \ntrue \n" pair, the extra read finds no data and closes the archive,
    // so the next << leaves iV at 5. GetY then gives 2.0, the second float of v.arc.
    EXPECT_EQ(sPrinted, "true \n2 \nfalse \ntrue \ntrue \n7 \nabc\ntrue \ntrue \nfalse \n5 \n"
                        "true \n2.000000 \nfalse \nfalse \nfalse \nfalse \n");
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}
