// The base library's string lists, paths and log front as scripts see them
// (library flag 0x10): list edits and look-ups, references into entries,
// index and count arguments out of range (VM error 6, nothing changed),
// path normalisation and script log channels.
#include "ZslcCompileRig.h"
#include "testing/tlLogCapture.h"
#include "yem/yLog.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The first fatal error of a run: a test's terminate hook returns, so the
// script goes on and later errors may follow.
CVMMonitor* g_pxStrListMonitor = nullptr;
// RunListScript sets this back to kiVMErrNone before each run, so an error from an earlier script
// cannot show up in a later result.
int32_t g_iStrListFirstError = kiVMErrNone;

// The hook is a plain function pointer and cannot carry a rig with it, so it reaches the running
// monitor through the globals. It copies m_iLastVMError on the first call and ignores later ones,
// as a script that runs on after an error may overwrite that field.
void StrListRecordTerminate(int32_t)
{
    if (g_iStrListFirstError == kiVMErrNone && g_pxStrListMonitor != nullptr) {
        g_iStrListFirstError = g_pxStrListMonitor->m_iLastVMError;
    }
}

struct SListRun
{
    std::string m_sPrinted;
    int32_t m_iError = kiVMErrNone;
};

// When compilation fails, the message goes into m_sPrinted behind "compile: " and m_iError stays
// kiVMErrNone. A test that checks the error alone would therefore pass for a script that never
// ran; compare the printed text as well.
SListRun RunListScript(const std::string& p_krBody)
{
    CCompileRig xRig(true, 0x10);
    const std::string sSource = MainClassSource(p_krBody);
    SListRun xRun;
    if (!xRig.Compile(sSource.c_str())) {
        xRun.m_sPrinted = "compile: " + xRig.Error();
        return xRun;
    }
    // Fatal reports return to the test; the crash log goes to the temp folder.
    CVMMonitor& rxMonitor = xRig.Process().GetMonitor();
    rxMonitor.m_xHooks.m_pfnTerminate = &StrListRecordTerminate;
    rxMonitor.m_xHooks.m_pfnShowBox = nullptr;
    rxMonitor.m_sCrashLogPath = (std::filesystem::temp_directory_path() / "zsl_strlist_crash.txt").string().c_str();
    g_pxStrListMonitor = &rxMonitor;
    g_iStrListFirstError = kiVMErrNone;
    xRig.RunStatic("CMain", "Main", xRun.m_sPrinted);
    xRun.m_iError = g_iStrListFirstError;
    // The monitor belongs to the rig's process, which ends with this function, so the global must
    // not keep pointing at it.
    g_pxStrListMonitor = nullptr;
    return xRun;
}

TEST(BaseLibStringList, ArrayEditsKeepTheirOrder)
{
    // Exclude and RemEntry close the gap differently. Exclude("first") on first, second, third
    // moves the last entry into the hole and gives third, second; RemEntry("third") on third,
    // second, x moves the rest down and gives second, x. Include("second") returns the index 1 of
    // the entry already there, so the count stays 3. The op_Assign calls set the number of
    // entries: after 5, entry 4 exists and is empty.
    const char* pkBody = R"(
        var CStringArray asA;
        IPRINT(asA.AddEntry("first"));
        asA.AddEntry("second");
        asA.AddEntry("third");
        IPRINT(asA.Include("second"));
        IPRINT(asA.NumEntries());
        BPRINT(asA.Exclude("first"));
        SPRINT(asA[0] + "," + asA[1] + "\n");
        BPRINT(asA.Exclude("first"));
        asA.AddEntry("x");
        BPRINT(asA.RemEntry("third"));
        SPRINT(asA[0] + "," + asA[1] + "\n");
        asA[1] = "changed";
        asA.NewEntryRef() = "made";
        IPRINT(asA.FindEntry("made"));
        SPRINT(asA[1] + "\n");
        IPRINT(asA.op_Assign(5));
        SPRINT("<" + asA[4] + ">");
        IPRINT(asA.op_Assign(0));
        IPRINT(asA.NewEntry());
        asA.DeleteEntry(0);
        IPRINT(asA.NumEntries());
)";
    const SListRun xRun = RunListScript(pkBody);
    EXPECT_EQ(xRun.m_sPrinted, "0 \n1 \n3 \ntrue \nthird,second\nfalse \ntrue \nsecond,x\n2 \nchanged\n5 \n<>0 \n0 \n"
                               "0 \n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}

// A reference into an entry stays good while the array grows past its
// first storage and after the entry is removed.
TEST(BaseLibStringList, EntryReferencesOutliveResizes)
{
    // One entry plus 40 fillers take the indices 0 to 40, so NewEntryRef makes entry 41 while the
    // right-hand side refers to entry 0 of the same array. AddEntry(asA[41]) then passes the array
    // a reference into its own storage, and the copy must arrive whole at 42.
    const char* pkBody = R"(
        var CStringArray asA;
        asA.AddEntry("keep");
        var int i;
        i = 0;
        while (i < 40) do
            asA.AddEntry("filler");
            i += 1;
        endwhile
        asA[0] = asA[0] + "!";
        asA.NewEntryRef() = asA[0];
        SPRINT(asA[0] + " " + asA[41] + "\n");
        IPRINT(asA.AddEntry(asA[41]));
        SPRINT(asA[42] + "\n");
)";
    const SListRun xRun = RunListScript(pkBody);
    EXPECT_EQ(xRun.m_sPrinted, "keep! keep!\n42 \nkeep!\n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}

TEST(BaseLibStringList, BadIndexAndCountRaiseError6)
{
    struct SCase
    {
        const char* m_pkStatement;
    };
    // The array holds two entries and the named list one, so -1 and 2, or -1 and 1, are the
    // nearest indices outside each range. For op_Assign the argument is a count, refused when
    // negative and also when as large as 1073741824.
    const SCase vxCases[] = {
        {"SPRINT(asA[-1] + \"\");"}, {"SPRINT(asA[2] + \"\");"}, {"asA.DeleteEntry(-1);"},
        {"asA.DeleteEntry(2);"},     {"asA.op_Assign(-1);"},     {"asA.op_Assign(1073741824);"},
        {"SPRINT(xL[-1] + \"\");"},  {"SPRINT(xL[1] + \"\");"},  {"xL.DeleteValue(-1);"},
        {"xL.DeleteValue(1);"},
    };
    for (const SCase& krCase : vxCases) {
        const std::string sBody = std::string(R"(
        var CStringArray asA;
        asA.AddEntry("a");
        asA.AddEntry("b");
        var CNamedValueList xL;
        xL.AddValue("k", "v");
        )") + krCase.m_pkStatement +
                                  R"(
        IPRINT(asA.NumEntries());
        IPRINT(xL.NumValues());
)";
        const SListRun xRun = RunListScript(sBody);
        EXPECT_EQ(xRun.m_iError, kiVMErrArrayBounds) << krCase.m_pkStatement;
        // Nothing changed.
        EXPECT_NE(xRun.m_sPrinted.find("2 \n1 \n"), std::string::npos) << krCase.m_pkStatement << xRun.m_sPrinted;
    }
}

TEST(BaseLibStringList, NamedValuesInInsertionOrder)
{
    // AddValue accepts a second "k", and look-ups by name take the first, which is why
    // AddUniqueValue overwrites entry 0 with "uno" and returns 0. A failed GetNameAndValue leaves
    // both output strings as they were. Reading xL["new"] already creates an empty entry, so the
    // count goes from 2 to 3. Names are case-sensitive, and DeleteValue("k") removes just the
    // first match, leaving "deux" at index 0; the copy is not touched by it.
    const char* pkBody = R"(
        var CNamedValueList xL;
        IPRINT(xL.AddValue("k", "one"));
        IPRINT(xL.AddValue("k", "two"));
        IPRINT(xL.FindValue("k"));
        IPRINT(xL.AddUniqueValue("k", "uno"));
        var string sKey;
        var string sValue;
        sKey = "old key";
        sValue = "old value";
        BPRINT(xL.GetNameAndValue(1, sKey, sValue));
        SPRINT(sKey + "=" + sValue + "\n");
        BPRINT(xL.GetNameAndValue(2, sKey, sValue));
        BPRINT(xL.GetNameAndValue(-1, sKey, sValue));
        SPRINT(sKey + "=" + sValue + "\n");
        SPRINT(xL[0] + "<" + xL["new"] + ">");
        IPRINT(xL.NumValues());
        xL["new"] = "set";
        xL[1] = "deux";
        IPRINT(xL.FindValue("new"));
        BPRINT(xL.HasValue("K"));
        var CNamedValueList xCopy;
        xCopy = xL;
        xCopy["k"] = "changed";
        xL.DeleteValue("k");
        SPRINT(xL[0] + "," + xL[1] + " " + xCopy[0] + "\n");
        xL.DeleteValue(0);
        xL.DeleteValue("absent");
        IPRINT(xL.NumValues());
)";
    const SListRun xRun = RunListScript(pkBody);
    EXPECT_EQ(xRun.m_sPrinted, "0 \n1 \n0 \n0 \ntrue \nk=two\nfalse \nfalse \nk=two\nuno<>3 \n2 \nfalse \n"
                               "deux,set changed\n1 \n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}

TEST(BaseLibStringList, PathsAreNormalised)
{
    // Leading ".." parts stay in a relative path but are dropped at the root. GetPart outside the
    // range gives an empty string and no VM error. GetParts replaces what the array held, so
    // "stale" is gone and the count is 3; it returned false for the relative path and true for the
    // absolute one. The double slash in "/x//y.d/z" is kept as an empty part, and the dot in the
    // directory y.d does not count as an extension.
    const char* pkBody = R"(
        var CIOPath xP;
        xP.Init("../../a");
        SPRINT(xP.ToString() + "\n");
        xP.Init("/../a");
        SPRINT(xP.ToString() + "\n");
        xP.Init("a\\b\\..\\c\\.\\d.txt");
        SPRINT(xP.ToString() + " " + xP.Extension() + " " + xP.FilePart() + " " + xP.PathPart() + " " + xP.GetPart(1));
        BPRINT(xP.IsAbsolute());
        SPRINT("<" + xP.GetPart(3) + xP.GetPart(-1) + ">");
        var CStringArray asParts;
        asParts.AddEntry("stale");
        BPRINT(xP.GetParts(asParts));
        IPRINT(asParts.NumEntries());
        xP.Init("/x//y.d/z");
        BPRINT(xP.GetParts(asParts));
        SPRINT(asParts[0] + "|" + asParts[1] + "|" + asParts[2] + " <" + xP.Extension() + ">\n");
)";
    const SListRun xRun = RunListScript(pkBody);
    EXPECT_EQ(xRun.m_sPrinted, "../../a\n/a\na/c/d.txt txt d.txt a/c cfalse \n<>false \n3 \ntrue \nx||y.d <>\n");
}

TEST(BaseLibStringList, ScriptLogLinesGoToTheirModule)
{
    tltest::CLogCapture xLog;
    const char* pkBody = R"(
        YLog.LogWarn("AI", "text");
        YLog.LogError("Net", "broken");
        YLog.LogInfo("Net", "%s %d");
        YLog.LogSpam("", "spam");
)";
    EXPECT_EQ(RunListScript(pkBody).m_iError, kiVMErrNone);
    ASSERT_EQ(xLog.Texts("Zsl.AI").size(), 1u);
    EXPECT_EQ(xLog.Texts("Zsl.AI")[0], "text");
    ASSERT_EQ(xLog.Texts("Zsl.Net").size(), 2u);
    // The text must come through unchanged: it is data, not a format string, and no arguments
    // stand behind its "%s %d".
    EXPECT_EQ(xLog.Texts("Zsl.Net")[1], "%s %d");
    // An empty module name still gets a channel, the bare prefix "Zsl.".
    EXPECT_EQ(xLog.Texts("Zsl.").size(), 1u);
    bool bWarnSeen = false;
    for (const auto& krRecord : xLog.Records()) {
        bWarnSeen = bWarnSeen || (krRecord.m_sChannel == "Zsl.AI" && krRecord.m_iLevel == kiLogWarn);
    }
    EXPECT_TRUE(bWarnSeen);
}

}  // namespace
