/*
 * Runs the tech tree manager against real files: the tests write property text into a temporary
 * settings folder, have the manager load it, and check the trees it builds from definitions that
 * name filters by path. Loading has to come before building, since a definition carries nothing
 * but filter names. The manager is one shared instance, so the fixture destroys it after each
 * test. Its validation reports go through a hook into a global list, while other complaints are
 * looked up in a captured log.
 */
#include "VeskTestSupport.h"
#include "testing/tlLogCapture.h"
#include "veskLogic/veskTechTreeDef.h"
#include "veskLogic/veskTechTreeMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

using Vesk::CTechTree;
using Vesk::CTechTreeDef;
using Vesk::CTechTreeMgr;

namespace {

namespace fs = std::filesystem;

// CaptureDebug is a free function that gets nothing but the text, so it needs a global to store
// into; SetUp empties the list because it outlives each fixture object.
std::vector<std::string> g_vsDebug;

void CaptureDebug(const char* p_pkText)
{
    g_vsDebug.emplace_back(p_pkText);
}

using vesktest::Str;

// A filter file with a start tree and the given "Filters" children.
std::string FilterFile(const std::string& p_krStart, const std::string& p_krFilters)
{
    // Both blocks sit below the root, whose name never appears in a path. Start tree paths also
    // leave out StartTT, as in "Units/Worker", but filter paths keep their block name, as in
    // "/Filters/F".
    return "Root {\n StartTT { " + p_krStart + " }\n Filters {\n" + p_krFilters + "\n }\n}\n";
}

std::string Filter(const std::string& p_krName, int p_iPriority, const std::string& p_krMods)
{
    // Empty p_krMods still writes a Modificators block. That matters, because an empty block is
    // accepted while a missing one makes the filter invalid.
    return "  " + p_krName + " { priority = " + std::to_string(p_iPriority) + " Modificators { " + p_krMods + " } }\n";
}

// The settings folder lies in a test folder of its own, so that files
// beside it count as outside.
class TechTreeMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_xDir / "settings");
        g_vsDebug.clear();
        CTechTreeMgr::SetDebugOutput(&CaptureDebug);
    }

    void TearDown() override
    {
        // Without this, filters loaded by one test would still be there for the next, as Get hands
        // out the same manager.
        CTechTreeMgr::Destroy();
        CTechTreeMgr::SetDebugOutput(nullptr);
    }

    void Write(const std::string& p_krName, const std::string& p_krText)
    {
        // A failed ASSERT here ends only this helper, not the calling test. The name may hold a
        // subfolder, such as "sub/c.ttree".
        ASSERT_TRUE(m_xDir.Write(fs::path("settings") / p_krName, p_krText));
    }
    YStr Folder() const { return (m_xDir / "settings").generic_string().c_str(); }
    // The generic form uses forward slashes on Windows too, so expected log texts can be put
    // together from it.
    YStr PathOf(const std::string& p_krName) const { return (m_xDir / "settings" / p_krName).generic_string().c_str(); }

    // May be called repeatedly within a test: a new load replaces the earlier one, which the table
    // of operations depends on.
    CTechTreeMgr& Load()
    {
        CTechTreeMgr& rxMgr = CTechTreeMgr::Get();
        rxMgr.Load(Folder());
        return rxMgr;
    }

    // The tree of a definition that switches on the named filters in order.
    CTechTree Build(std::initializer_list<const char*> p_xFilters)
    {
        // Uses whatever the manager holds now, so Load must have run. The order of the names
        // matters, because it decides between filters of equal priority.
        CTechTreeDef xDef;
        for (const char* pkName : p_xFilters) {
            xDef.EnableFilter(pkName);
        }
        return CTechTreeMgr::Get().GetTechTree(xDef);
    }

    // Both members are destroyed after TearDown, so the folder and the log capture outlast the
    // manager.
    vesktest::CTempDir m_xDir{"ttree_"};
    tltest::CLogCapture m_xLog;
};

}  // namespace

TEST_F(TechTreeMgrTest, FiltersApplyInPriorityOrderOnTopOfTheStartTree)
{
    // The numbers tell the possible orders apart. Applied as enabled, the replace would come last
    // and leave 1; with the equal pair swapped, (1 + 2) * 10 would give 30; only the right order
    // gives 1 * 10 + 2 = 12.
    Write("base.ttree",
          FilterFile("Units { Worker { Speed = 3 } Archer { Range = 7 } }",
                     "  Tribe {\n" + Filter("Age2", 1, "m0 { op = Add path = Units/Worker/Speed value = 2 }") +
                         Filter("Age3", 1, "m0 { op = multiply path = Units/Worker/Speed value = 10 }") +
                         Filter("Base", 0, "m0 { op = replace path = Units/Worker/Speed value = 1 }") + "  }"));
    CTechTreeMgr& rxMgr = Load();
    // Only filters become entries; the Tribe group around them does not count.
    ASSERT_EQ(3, rxMgr.NumEntries());

    // Priority 0 first; of the equal ones the later-enabled goes in front:
    // 1, then * 10, then + 2.
    const CTechTree xTree = Build({"/Filters/Tribe/Age2", "/Filters/Tribe/Age3", "/Filters/Tribe/Base"});
    EXPECT_EQ("12.000000", Str(xTree.GetValueS("Units/Worker/Speed", "")));

    // The start tree is untouched and shares everything no filter wrote.
    EXPECT_EQ(3, rxMgr.GetStartTree().GetValueI("Units/Worker/Speed", 0));
    // Compares addresses, not contents: Archer has to be the very same node in both trees.
    EXPECT_EQ(rxMgr.GetStartTree().FindNode("Units/Archer"), xTree.FindNode("Units/Archer"));
}

// Each row runs one modificator on a fresh copy of the same small start tree. Expected text with
// six decimals shows that arithmetic wrote the node, while a bare "3" or "4" shows that it was
// left alone. Op names ignore case but paths do not, so u/N leaves U/N at 3.
TEST_F(TechTreeMgrTest, ModificatorOperations)
{
    struct CCase
    {
        const char* m_pkMod;
        const char* m_pkPath;
        const char* m_pkExpected;  // null: no node at the path
    };
    // A missing number counts as zero, so adding 5 to U/Missing gives 5. Bounds apply to the
    // result: 3 + 100 is cut to 50, and 3 - 100 is raised to 0. An unknown op with an empty value
    // still applies its bound, lifting 4 to 10, but with a value it changes nothing, though it
    // does create a missing node. An empty add creates U/Z only when a bound is present. The
    // append forms keep the old children, replace drops them, and sremove cuts every "bc" from
    // abcabc, leaving "aa".
    const CCase kaxCases[] = {
        {"op = add path = U/N value = 2", "U/N", "5.000000"},
        {"op = ADD path = U/N value = 2", "U/N", "5.000000"},
        {"op = Add path = U/N value = 2", "U/N", "5.000000"},
        {"op = add path = u/N value = 2", "U/N", "3"},
        {"op = multiply path = U/N value = 2", "U/N", "6.000000"},
        {"op = add path = U/Missing value = 5", "U/Missing", "5.000000"},
        {"op = add path = U/N value = 100 maxvalue = 50", "U/N", "50.000000"},
        {"op = add path = U/N value = -100 minvalue = 0", "U/N", "0.000000"},
        {"op = anything path = U/F value = '' minvalue = 10", "U/F", "10.000000"},
        {"op = anything path = U/F value = 7 minvalue = 10", "U/F", "4"},
        {"op = anything path = U/New value = 7", "U/New", ""},
        {"op = add path = U/Z value = '' maxvalue = ''", "U/Z", "0.000000"},
        {"op = add path = U/Z value = ''", "U/Z", nullptr},
        {"op = sappend path = U/S value = def", "U/S", "abcabcdef"},
        {"op = sremove path = U/S value = bc", "U/S", "aa"},
        {"op = remove path = U/N", "U/N", nullptr},
        {"op = invisible path = U/N", "U/N", nullptr},
        {"op = append path = U/T value = v { New = 2 }", "U/T/Old", "1"},
        {"op = append path = U/T value = v { New = 2 }", "U/T", "v"},
        {"op = replace path = U/T value { New = 2 }", "U/T/Old", nullptr},
        {"op = replace path = U/T value { New = 2 }", "U/T/New", "2"},
        {"op = appendfile path = U/T value = ''", "U/T/Old", "1"},
    };
    for (const CCase& krCase : kaxCases) {
        // Every case overwrites the same file, so the folder never holds more than the current
        // filter.
        Write("case.ttree", FilterFile("U { N = 3 F = 4 S = abcabc T { Old = 1 } }",
                                       Filter("F", 0, std::string("m { ") + krCase.m_pkMod + " }")));
        Load();
        const CTechTree xTree = Build({"/Filters/F"});
        const CTechTree::CNode* pkNode = xTree.FindNode(krCase.m_pkPath);
        // Null stands for removed, hidden and never created alike; an empty string instead demands
        // a node that exists without a value.
        if (krCase.m_pkExpected == nullptr) {
            EXPECT_EQ(nullptr, pkNode) << krCase.m_pkMod;
        } else {
            ASSERT_NE(nullptr, pkNode) << krCase.m_pkMod;
            EXPECT_EQ(krCase.m_pkExpected, Str(pkNode->GetValue())) << krCase.m_pkMod;
        }
    }
}

TEST_F(TechTreeMgrTest, ShowingAHiddenNodeMakesAFreshNamesake)
{
    // Hide has the lower priority and so runs first, although Show is enabled first.
    Write("vis.ttree", FilterFile("U { H = 1 }", Filter("Hide", 0, "m { op = invisible path = U/H }") +
                                                     Filter("Show", 1, "m { op = visible path = U/H }")));
    Load();
    const CTechTree xTree = Build({"/Filters/Show", "/Filters/Hide"});
    ASSERT_NE(nullptr, xTree.FindNode("U/H"));
    // An empty result rather than the default "x" proves that a node was found. It is a new one:
    // the hidden H keeps its 1, which is why U ends up with two children.
    EXPECT_EQ("", Str(xTree.GetValueS("U/H", "x")));
    EXPECT_EQ(2, xTree.FindNode("U")->NumChildren());
}

TEST_F(TechTreeMgrTest, InvalidFiltersAreDroppedWithTheirOwnReport)
{
    // Each file breaks a different rule, a missing value and a missing path. A report that carried
    // over text from the file before would show up in the second entry.
    Write("a.ttree", FilterFile("X = 1", Filter("F", 0, "m0 { op = add path = U/N }")));
    Write("b.ttree", FilterFile("Y = 2", Filter("G", 0, "m1 { op = add value = 1 }")));
    CTechTreeMgr& rxMgr = Load();

    EXPECT_EQ(0, rxMgr.NumEntries());
    EXPECT_EQ(-1, rxMgr.GetFilterIdx("/Filters/F"));
    // The start trees of both files are merged even though their filters are dropped.
    EXPECT_EQ(1, rxMgr.GetStartTree().GetValueI("X", 0));
    EXPECT_EQ(2, rxMgr.GetStartTree().GetValueI("Y", 0));
    ASSERT_EQ(2u, g_vsDebug.size());
    EXPECT_EQ("YOK:Dump: YOK: Fail\n no value found in m0\n not valid modificator: m0\n not valid filter: F",
              g_vsDebug[0]);
    EXPECT_EQ("YOK:Dump: YOK: Fail\n no path found in m1\n not valid modificator: m1\n not valid filter: G",
              g_vsDebug[1]);
    EXPECT_TRUE(m_xLog.Has("file (" + Str(PathOf("a.ttree")) + ") is not a valid techtree filter file"));
}

// Reports grow from the inside out: the reason first, then one line for each enclosing
// modificator, filter or group. The entry with a priority is judged as a filter and lacks
// modificators, while the bare Grp is judged as a group and lacks filters.
TEST_F(TechTreeMgrTest, ValidationMessages)
{
    struct CCase
    {
        const char* m_pkFilters;
        const char* m_pkDump;
    };
    const CCase kaxCases[] = {
        {"", "YOK: Fail\n no filters found in: Filters"},
        {"Grp { }", "YOK: Fail\n no filters found in: Grp\n not valid filter: Grp"},
        {"F { priority = 0 }", "YOK: Fail\n no modificators found in F\n not valid filter: F"},
        {"F { priority = 0 Modificators { m { path = P value = 1 } } }",
         "YOK: Fail\n no operator found in m\n not valid modificator: m\n not valid filter: F"},
    };
    for (const CCase& krCase : kaxCases) {
        // Keeps the report of the current case at index 0.
        g_vsDebug.clear();
        Write("v.ttree", std::string("Root { Filters { ") + krCase.m_pkFilters + " } }");
        EXPECT_FALSE(CTechTreeMgr::Get().LoadFilterFile(PathOf("v.ttree").c_str()));
        ASSERT_EQ(1u, g_vsDebug.size()) << krCase.m_pkFilters;
        EXPECT_EQ(std::string("YOK:Dump: ") + krCase.m_pkDump, g_vsDebug[0]);
    }
    // Filters without modificators, and ops that need no value, are fine.
    Write("ok.ttree", "Root { Filters { F { priority = 0 Modificators { } } "
                      "G { priority = 0 Modificators { m { op = REMOVE path = P } } } } }");
    EXPECT_TRUE(CTechTreeMgr::Get().LoadFilterFile(PathOf("ok.ttree").c_str()));
}

TEST_F(TechTreeMgrTest, UnreadableFilesAreLoggedAndSkipped)
{
    EXPECT_FALSE(CTechTreeMgr::Get().LoadFilterFile(PathOf("missing.ttree").c_str()));
    EXPECT_TRUE(m_xLog.Has("can't load filter file (" + Str(PathOf("missing.ttree")) + ")"));
    // Having no Filters block at all is accepted, unlike the empty block in the validation cases.
    Write("nofilters.ttree", "Root { StartTT { A = 1 } }");
    EXPECT_TRUE(CTechTreeMgr::Get().LoadFilterFile(PathOf("nofilters.ttree").c_str()));
}

TEST_F(TechTreeMgrTest, FilesBelowTheFolderJoinAndLaterFilesWin)
{
    // Files a and b define the same filter under different modificator names, so both modificators
    // survive the join: 0 + 1 + 10 = 11. Their start values clash on V, and the later file wins.
    Write("a.ttree", FilterFile("V = a", "  G {\n" + Filter("F", 0, "m1 { op = add path = N value = 1 }") + "  }"));
    Write("b.ttree", FilterFile("V = b", "  G {\n" + Filter("F", 0, "m2 { op = add path = N value = 10 }") + "  }"));
    Write("sub/c.ttree", FilterFile("W = c", Filter("H", 0, "m { op = add path = M value = 1 }")));
    // Has the wrong extension. If it were read, there would be a third entry, I.
    Write("d.txt", FilterFile("V = z", Filter("I", 0, "m { op = add path = M value = 1 }")));
    CTechTreeMgr& rxMgr = Load();

    EXPECT_EQ("b", Str(rxMgr.GetStartTree().GetValueS("V", "")));
    EXPECT_EQ("c", Str(rxMgr.GetStartTree().GetValueS("W", "")));
    EXPECT_EQ(2, rxMgr.NumEntries());
    EXPECT_EQ(-1, rxMgr.GetFilterIdx("/Filters/I"));
    EXPECT_EQ("11.000000", Str(Build({"/Filters/G/F"}).GetValueS("N", "")));
    // Both modificators write N, yet the entry lists that path once.
    EXPECT_EQ(1, rxMgr.GetEntry(rxMgr.GetFilterIdx("/Filters/G/F")).m_vsPaths.NumEntries());
}

TEST_F(TechTreeMgrTest, FilterNamesInTheirForms)
{
    Write("n.ttree", FilterFile("", "  Tribe {\n" + Filter("Age2", 0, "") + "  }"));
    CTechTreeMgr& rxMgr = Load();
    const int32_t iIdx = rxMgr.GetFilterIdx("/Filters/Tribe/Age2");
    ASSERT_GE(iIdx, 0);
    // The leading separator may be missing or a backslash, but letter case has to match. The path
    // handed back always has the leading slash.
    EXPECT_EQ(iIdx, rxMgr.GetFilterIdx("Filters/Tribe/Age2"));
    EXPECT_EQ(iIdx, rxMgr.GetFilterIdx("\\Filters/Tribe/Age2"));
    EXPECT_EQ(-1, rxMgr.GetFilterIdx("/filters/Tribe/Age2"));
    EXPECT_EQ("/Filters/Tribe/Age2", Str(rxMgr.GetFilterPath(iIdx)));
    EXPECT_EQ("", Str(rxMgr.GetFilterPath(-1)));
    // The file holds a single filter, so the next index is already out of range and gives an empty
    // path instead of failing.
    EXPECT_EQ("", Str(rxMgr.GetFilterPath(iIdx + 1)));
    EXPECT_EQ(nullptr, rxMgr.GetEntry(-1).m_pxNode);
}

TEST_F(TechTreeMgrTest, FileOperandsAreReadAtLoadAndConfinedToTheFolder)
{
    // The root's value becomes the value of the target node and its children become the target's
    // children.
    Write("extra.txt", "Root = rv { Bonus = 5 }");
    // Written beside the settings folder, so the file exists and only its location can be the
    // reason for refusing it.
    ASSERT_TRUE(m_xDir.Write("outside.txt", "Root = bad { Evil = 1 }"));
    Write("f.ttree", FilterFile("U { T = 0 R = keep { Child = 1 } }",
                                Filter("F", 0,
                                       "m0 { op = AppendFile path = U/T value = extra.txt } "
                                       "m1 { op = replacefile path = U/R value = ../outside.txt }")));
    CTechTreeMgr& rxMgr = Load();

    const CPropDB::CNode* pkMods = rxMgr.GetEntry(rxMgr.GetFilterIdx("/Filters/F")).m_pxNode->Find("Modificators");
    // Loading turns the file ops into their plain forms, so building a tree handles them like any
    // other append or replace.
    EXPECT_EQ("append", Str(pkMods->Find("m0")->Find("op")->Value()));
    EXPECT_EQ("replace", Str(pkMods->Find("m1")->Find("op")->Value()));
    EXPECT_TRUE(m_xLog.Has("(../outside.txt) lies outside the settings folder"));

    const CTechTree xTree = Build({"/Filters/F"});
    EXPECT_EQ("rv", Str(xTree.GetValueS("U/T", "")));
    EXPECT_EQ(5, xTree.GetValueI("U/T/Bonus", 0));
    // The refused file leaves the replace with nothing to put in, and it still runs: R loses both
    // its value and its child.
    EXPECT_EQ("", Str(xTree.GetValueS("U/R", "x")));
    EXPECT_EQ(0, xTree.NumSubs("U/R"));
}

TEST_F(TechTreeMgrTest, ParentFiltersComeBeforeTheChildsWhateverTheirPriority)
{
    // Within one definition C would run first by priority, and P would then overwrite 30 with 2.
    // With P in the parent the result is 2 * 10 = 20.
    Write("p.ttree", FilterFile("N = 3", Filter("P", 5, "m { op = replace path = N value = 2 }") +
                                             Filter("C", 0, "m { op = multiply path = N value = 10 }")));
    CTechTreeMgr& rxMgr = Load();
    CTechTreeDef xParent;
    xParent.EnableFilter("/Filters/P");
    // Takes the parent by address; xParent is declared first and therefore outlives it.
    CTechTreeDef xChild(&xParent);
    xChild.EnableFilter("/Filters/C");
    EXPECT_EQ("20.000000", Str(rxMgr.GetTechTree(xChild).GetValueS("N", "")));

    // An object's tree starts from its owner's.
    CTechTreeDef xObject;
    xObject.EnableFilter("/Filters/C");
    const CTechTree xOwner = rxMgr.GetTechTree(xParent);
    EXPECT_EQ("20.000000", Str(rxMgr.GetTechTree(xObject, xOwner).GetValueS("N", "")));
    // Building the object's tree must not write through to the owner's, which still holds the
    // replaced 2.
    EXPECT_EQ("2", Str(xOwner.GetValueS("N", "")));
}

TEST_F(TechTreeMgrTest, CollectFilterPathsListsEnabledThenDisabled)
{
    // P1 occurs twice in A, so the list also shows that repeated paths are dropped.
    Write("c.ttree", FilterFile("", Filter("A", 0,
                                           "m1 { op = add path = P1 value = 1 } "
                                           "m2 { op = add path = P2 value = 1 } "
                                           "m3 { op = add path = P1 value = 2 }") +
                                        Filter("B", 0, "m { op = add path = P3 value = 1 }")));
    CTechTreeMgr& rxMgr = Load();
    CTechTreeDef xDef;
    xDef.EnableFilter("/Filters/B");
    // A disabled filter stays known to the definition. Its paths follow those of the enabled ones,
    // although B was named first.
    xDef.DisableFilter("/Filters/B");
    xDef.EnableFilter("/Filters/A");
    DynArray<YStr> vsPaths;
    // Collecting appends, so an entry already in the array has to stay in front.
    vsPaths.AddEntry("kept");
    rxMgr.CollectFilterPaths(xDef, vsPaths);
    ASSERT_EQ(4, vsPaths.NumEntries());
    EXPECT_EQ("kept", Str(vsPaths[0]));
    EXPECT_EQ("P1", Str(vsPaths[1]));
    EXPECT_EQ("P2", Str(vsPaths[2]));
    EXPECT_EQ("P3", Str(vsPaths[3]));
}

TEST_F(TechTreeMgrTest, LoadingAgainStartsOver)
{
    Write("a.ttree", FilterFile("V = 1", Filter("F", 0, "")));
    CTechTreeMgr& rxMgr = Load();
    // Taken before the reload, to show that a tree handed out earlier does not follow the manager.
    const CTechTree xOld = rxMgr.GetStartTree();
    fs::remove(m_xDir / "settings" / "a.ttree");
    Write("b.ttree", FilterFile("W = 2", Filter("G", 0, "")));
    rxMgr.Load(Folder());
    EXPECT_EQ(-1, rxMgr.GetFilterIdx("/Filters/F"));
    // Indices start again at 0, so one kept from before a reload may name another filter.
    EXPECT_EQ(0, rxMgr.GetFilterIdx("/Filters/G"));
    EXPECT_EQ(nullptr, rxMgr.GetStartTree().FindNode("V"));
    // Trees from before keep what they had.
    EXPECT_EQ(1, xOld.GetValueI("V", 0));
}
