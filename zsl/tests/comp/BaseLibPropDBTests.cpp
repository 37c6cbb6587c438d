// The property database as scripts see it (library flag 0x10): the values
// its nodes read and write, paths, saving back to the loaded file, wrappers
// and strings of removed nodes (VM error 4), indices outside the children
// (VM error 6) and the database's archive form through CArc.
#include "ZslcCompileRig.h"
#include "testing/tlTempDir.h"
#include "yem/yArc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"
#include "zsl/zslPropDBLife.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Main of class CMain with the body; "ROOT" becomes the quoted folder.
SScriptRun RunPropDBScript(const std::string& p_krBody, const std::string& p_krRoot = "")
{
    std::string sSource = MainClassSource(p_krBody);
    // Each occurrence is replaced, and the match is case-sensitive, so the "Root {" in database
    // texts stays as it is. A body that uses the word must pass the folder with its quotes, as the
    // result has to be a string literal in the script.
    for (size_t iAt = sSource.find("ROOT"); iAt != std::string::npos; iAt = sSource.find("ROOT")) {
        sSource.replace(iAt, 4, p_krRoot);
    }
    // The run returns the printed text together with the VM error, so a script that ends in an
    // error can be checked too.
    return RunScriptKeepingOn(sSource, 0x10);
}

TEST(BaseLibPropDB, NodeValuesAndTheirTexts)
{
    // Reading with a typed getter such as GetValueI or GetValueS adds a missing child with the
    // default, so "Title" turns up at index 5 after the five children before it. GetValue with an
    // output only looks and leaves "Missing" absent. The text of a real depends on the way in:
    // AddValue writes 0.5 as "0.5", while SetValue and assignment write "0.500000". The word
    // FLT_POS_MAX is understood by GetValueR but reads as 0 through ValueR. Assigning to a path
    // creates the nodes along it.
    const SScriptRun xRun = RunPropDBScript(R"(
        var CPropDB xDB;
        var ^CPropDB.CNode pxN;
        pxN = xDB.FindNode("N", true);
        IPRINT(pxN^.GetValueI("Speed", 5));
        SPRINT(pxN^.Get("Speed")^.Value() + "\n");
        pxN^ = 3;
        SPRINT(pxN^.Value() + "\n");
        pxN^ = 0.5;
        SPRINT(pxN^.Value() + "\n");
        SPRINT(pxN^.AddValue("A", 0.5).Value() + "\n");
        SPRINT(pxN^.SetValue("S", 0.5).Value() + "\n");
        SPRINT(pxN^.AddValue("Z", 0.0).Value() + "\n");
        SPRINT(pxN^.AddValue("I", 7).Value() + "\n");
        IPRINT(pxN^.NumSubs());
        SPRINT("[" + pxN^.GetValueS("Title") + "]\n");
        IPRINT(pxN^.Find("Title"));
        var string sV;
        BPRINT(pxN^.GetValue("Missing", sV));
        IPRINT(pxN^.Find("Missing"));
        pxN^.AddValue("Max", "FLT_POS_MAX");
        BPRINT(pxN^.GetValueR("Max") > 3.4 * 100000000000000000000.0 * 1000000000000000000.0);
        RPRINT(pxN^.Get("Max")^.ValueR());
        BPRINT(xDB.FindNode("A/B", false) == null);
        xDB["A/B"] = "deep";
        SPRINT(xDB.FindNode("A", false)^.Get("B")^.Value() + "\n");
        pxN^.Name() = "Renamed";
        BPRINT(xDB.FindNode("Renamed", false) != null);
        BPRINT(pxN^.GetParent()^.GetParent() == null);
)");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "5 \n5\n3\n0.500000\n0.5\n0.500000\n0\n7\n5 \n[]\n5 \nfalse \n-1 \ntrue \n"
                               "0.000000 \ntrue \ndeep\ntrue \ntrue \n");
}

TEST(BaseLibPropDB, SaveWritesBackToTheLoadedFileAndFailedLoadsKeepTheTree)
{
    tltest::CTempDir xDir("zslpropdb");
    const std::string sRoot = xDir.Path().generic_string();
    CZslScriptPaths::SetRoots(sRoot.c_str(), nullptr, nullptr, sRoot.c_str());
    {
        // Binary mode keeps the line breaks exactly as written on each platform.
        std::ofstream xOut(xDir / "in.txt", std::ios::binary);
        xOut << "Root {\r\n\tKey = 'one'\r\n}\r\n";
    }
    // Paths start below the root node, so "Key" is found without naming "Root". Save without a
    // name writes to the file the constructor loaded, and it returns false for a database that was
    // never loaded from one. The missing file and the text that breaks off are both refused, and
    // "two" is still there afterwards.
    const SScriptRun xRun = RunPropDBScript(R"(
        var ^CPropDB pxDB = new CPropDB(ROOT + "/in.txt");
        SPRINT(pxDB^.FindNode("Key", false)^.Value() + "\n");
        pxDB^["Key"] = "two";
        BPRINT(pxDB^.Save());
        BPRINT(pxDB^.Load(ROOT + "/missing.txt"));
        BPRINT(pxDB^.FromString("Root {\r\n\tBroken = "));
        SPRINT(pxDB^["Key"].Value() + "\n");
        BPRINT(pxDB^.Save("../../outside.txt"));
        delete pxDB;
        var CPropDB xOther;
        BPRINT(xOther.Save());
)",
                                            "\"" + sRoot + "\"");
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "one\ntrue \nfalse \nfalse \ntwo\nfalse \nfalse \n");
    // The file is read back natively, so the check covers what is on disk and not just what the
    // script still has in memory.
    std::ifstream xIn(xDir / "in.txt", std::ios::binary);
    std::stringstream xText;
    xText << xIn.rdbuf();
    EXPECT_NE(xText.str().find("Key = 'two'"), std::string::npos) << xText.str();
}

// Each body ends in the use the error comes from.
TEST(BaseLibPropDB, WrappersOfDeletedNodesReportErrorFour)
{
    const struct
    {
        const char* m_pkName;
        const char* m_pkBody;
        // Only the start of the output is compared, up to the length of this text. An empty one
        // therefore checks nothing about the output.
        const char* m_pkPrinted;
        int32_t m_iError;
    } kaxCases[] = {
        {"removed by name", R"(
        pxA^.Remove("B");
        IPRINT(pxB^.NumSubs());
)",
         "", kiVMErrInvalidPointer},
        {"below a removed node", R"(
        xDB.GetRoot().Remove(0);
        IPRINT(pxB^.NumSubs());
)",
         "", kiVMErrInvalidPointer},
        {"cleared", R"(
        pxA^.Clear();
        IPRINT(pxB^.NumSubs());
)",
         "", kiVMErrInvalidPointer},
        {"reset", R"(
        xDB.Reset();
        IPRINT(pxA^.NumSubs());
)",
         "", kiVMErrInvalidPointer},
        {"replaced by FromString", R"(
        BPRINT(xDB.FromString("Root {\r\n\tA = 'x'\r\n}\r\n"));
        IPRINT(pxA^.NumSubs());
)",
         "true \n", kiVMErrInvalidPointer},
        {"overwritten by op_Assign", R"(
        pxA^ = xDB.FindNode("C", true)^;
        IPRINT(pxB^.NumSubs());
)",
         "", kiVMErrInvalidPointer},
        {"a sibling removed", R"(
        xDB.FindNode("C", true);
        xDB.GetRoot().Remove("C");
        IPRINT(pxB^.NumSubs());
        SPRINT(pxA^.Name() + "\n");
)",
         "0 \nA\n", kiVMErrNone},
        {"a child index outside", R"(
        IPRINT(pxA^.NumSubs());
        pxA^.Get(1);
)",
         "1 \n", kiVMErrArrayBounds},
        {"a swap index outside", R"(
        pxA^.Swap(0, -1);
)",
         "", kiVMErrArrayBounds},
        {"an insert outside gives null", R"(
        BPRINT(pxA^.Insert(5) == null);
        BPRINT(pxA^.Insert(1) != null);
)",
         "true \ntrue \n", kiVMErrNone},
    };
    for (const auto& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // Each case starts from a fresh tree with B below A and a wrapper on each, and the body of
        // the case follows.
        const std::string sBody = std::string(R"(
        var CPropDB xDB;
        var ^CPropDB.CNode pxA;
        var ^CPropDB.CNode pxB;
        pxA = xDB.FindNode("A", true);
        pxB = xDB.FindNode("A/B", true);
)") + krCase.m_pkBody;
        const SScriptRun xRun = RunPropDBScript(sBody);
        // What runs after an error is the VM's business here.
        EXPECT_EQ(xRun.m_sPrinted.substr(0, std::strlen(krCase.m_pkPrinted)), krCase.m_pkPrinted);
        EXPECT_EQ(xRun.m_iError, krCase.m_iError);
    }
    // The count is shared by the whole program. Checked after all the runs, it shows that scripts
    // stopped by an error release their entries as well.
    EXPECT_EQ(CZslNodeLives::NumTracked(), 0) << "lives of nodes no wrapper shows are kept";
}

TEST(BaseLibPropDB, ArchiveFormReadsBackAndAShortReadKeepsTheTree)
{
    tltest::CTempDir xDir("zslpropdbarc");
    const std::string sRoot = xDir.Path().generic_string();
    CZslScriptPaths::SetRoots(sRoot.c_str(), nullptr, nullptr, sRoot.c_str());
    // The same << operator writes or reads, depending on how the archive was opened. The first
    // read replaces the whole tree, so "Old" is gone and "A/B" is there. The second finds no data
    // left: the archive closes itself, which IsOpen reports as false, and the tree keeps the "v"
    // it had.
    const SScriptRun xRun = RunPropDBScript(R"(
        var CPropDB xDB;
        var CArc xA;
        xDB["A/B"] = "v";
        BPRINT(xA.OpenWrite(ROOT + "/db.arc"));
        xA << xDB;
        xA.Close();
        var CPropDB xBack;
        xBack["Old"] = "kept";
        BPRINT(xA.OpenRead(ROOT + "/db.arc"));
        xA << xBack;
        BPRINT(xA.IsOpen());
        SPRINT(xBack["A/B"].Value() + "\n");
        BPRINT(xBack.FindNode("Old", false) == null);
        xA << xBack;
        BPRINT(xA.IsOpen());
        SPRINT(xBack["A/B"].Value() + "\n");
)",
                                            "\"" + sRoot + "\"");
    // The roots are cleared before the checks, so a failed expectation cannot leave them set for
    // other tests.
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "true \ntrue \ntrue \nv\ntrue \nfalse \nv\n");
}

}  // namespace
