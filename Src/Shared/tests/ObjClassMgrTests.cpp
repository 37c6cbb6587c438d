/*
 * Tests the class manager by writing small class files into a temporary directory, running Init on
 * it, and then checking the node tree, class ids, attribute records and captured log lines. The
 * fixture holds a fresh directory and manager for each test, so a test decides which files exist
 * before it calls Init. Failure tests leave files out or write broken ones, and tell the causes
 * apart by log text, since Init itself returns just false. The archive tests push the manager
 * through DoYArc into a second manager and compare the two.
 */
#include "ModelTestSupport.h"
#include "yem/yLog.h"
#include "zem/zemObjClassMgrBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZEM;
using modeltest::CLogCapture;
using Bytes = std::vector<uint8_t>;

namespace {

// Relative to the directory given to Init. The trailing slash is needed because file names are
// appended directly.
const char* const kpkClassDir = "Data/Base/Scripts/Server/classes/";

// A raw string, so the backslash in the include path reaches the file unchanged. The include sits
// between Hero and Tree to show in which order ids are given. Hero's four attributes cover a plain
// value, a section with extra keys, a type without a default and an unknown type name.
const char* const kpkClasses = R"(Root {
	Hero {
		classattribs {
			classname = 'CHero'
			gfx = 'Units/Hero.GFX'
			leveledgfx = 'Units/Hero_L.gfx'
			defanim = 'idle'
		}
		objectattribs {
			hp = '100'
			speed {
				def = '1.5'
				type = 'FLOAT'
				min = '0'
				max = '9'
			}
			spot {
				type = 'POS'
			}
			odd {
				type = 'TEXT'
				def = 'x'
			}
		}
	}
	animals = 'sub\animals.txt'
	Tree {
		classattribs {
			gfx = 'Tree'
		}
	}
}
)";

// Wolf is new, while Hero repeats a name already defined in the including file.
const char* const kpkAnimals = R"(Root {
	Wolf {
		classattribs {
			classname = 'CWolf'
		}
	}
	Hero {
		classattribs {
			classname = 'Other'
		}
	}
}
)";

const char* const kpkAttribsDef = R"(Root {
	categories = 'pos stats'
	attribs {
		hp {
			type = 'int'
		}
	}
	CHTR {
	}
}
)";

class ObjClassMgrTest : public testing::Test
{
protected:
    void WriteClassFile(const std::string& p_krName, const char* p_pkText)
    {
        m_xDir.Write(kpkClassDir + p_krName, p_pkText);
    }

    void WriteFixture()
    {
        WriteClassFile("classes.txt", kpkClasses);
        WriteClassFile("sub/animals.txt", kpkAnimals);
        WriteClassFile("attribs_def.txt", kpkAttribsDef);
    }

    bool Init() { return m_xMgr.Init(m_xDir.Path().c_str()); }

    // Has to match the path in the manager's log messages character for character, including the
    // single slash after the directory.
    std::string ClassPath(const char* p_pkName) const { return m_xDir.Path() + "/" + kpkClassDir + p_pkName; }

    // Declared first, so it is constructed before the manager and destroyed after it.
    CLogCapture m_xLog;
    modeltest::CTempDir m_xDir;
    CObjClassMgrBase m_xMgr;
};

// Takes a non-const manager because DoYArc serves both directions: the same call fills a manager
// when the archive is being read.
Bytes WriteManager(CObjClassMgrBase& p_rxMgr)
{
    return modeltest::WriteBytes([&](YArc& p_rxArc) { p_rxMgr.DoYArc(p_rxArc); });
}

}  // namespace

TEST_F(ObjClassMgrTest, ReadsClassesAndIncludesIntoATree)
{
    WriteFixture();
    ASSERT_TRUE(Init());
    EXPECT_EQ(m_xMgr.NumClasses(), 3);
    // Ids follow reading order, with an include read at the spot where it stands: Hero is 0, Wolf
    // from the included file is 1, and Tree, which comes after the include, is 2.
    EXPECT_EQ(m_xMgr.FindClassID("Hero"), 0);
    EXPECT_EQ(m_xMgr.FindClassID("Wolf"), 1);
    EXPECT_EQ(m_xMgr.FindClassID("Tree"), 2);
    // Lookup is case-sensitive.
    EXPECT_EQ(m_xMgr.FindClassID("hero"), -1);
    EXPECT_EQ(m_xMgr.GetClassNode(3), nullptr);
    EXPECT_EQ(m_xMgr.GetClassNode(-1), nullptr);

    const CClassNode* pkRoot = m_xMgr.GetRoot();
    EXPECT_EQ(pkRoot->GetName(), "Root");
    // Hero, animals and Tree. This equals the class count by coincidence: the group is no class,
    // and Wolf sits one level lower.
    ASSERT_EQ(pkRoot->NumSubs(), 3);
    // The include written with a backslash became a group holding its file.
    const CClassNode* pkGroup = pkRoot->FindChild("animals");
    ASSERT_NE(pkGroup, nullptr);
    EXPECT_EQ(pkGroup->GetType(), CClassNode::kiGroup);
    EXPECT_EQ(pkGroup->GetClassData(), nullptr);
    // Only Wolf; the repeated Hero gets no node.
    ASSERT_EQ(pkGroup->NumSubs(), 1);
    EXPECT_EQ(pkGroup->GetSub(0), m_xMgr.FindClassNode("Wolf"));
    EXPECT_EQ(m_xMgr.FindClassNode("Wolf")->GetParent(), pkGroup);
    EXPECT_EQ(m_xMgr.GetKeyMgr().NumKeys(0), 1);
}

TEST_F(ObjClassMgrTest, RedefinitionKeepsTheFirstClass)
{
    WriteFixture();
    ASSERT_TRUE(Init());
    // A redefinition is logged but does not make Init fail.
    EXPECT_EQ(m_xLog.Count("Class redefinition: Hero"), 1);
    const CObjClassData* pkHero = m_xMgr.FindClassNode("Hero")->GetClassData();
    EXPECT_EQ(pkHero->m_iClassID, 0);
    EXPECT_EQ(pkHero->m_sClassName, "CHero");
    EXPECT_EQ(m_xMgr.GetRoot()->FindChild("animals")->FindChild("Hero"), nullptr);
}

TEST_F(ObjClassMgrTest, ClassRecordsTakeAttributesWithTheirTypes)
{
    WriteFixture();
    ASSERT_TRUE(Init());
    const CObjClassData& krHero = *m_xMgr.FindClassNode("Hero")->GetClassData();
    // Graphics paths come out in lower case, unlike the class name, which stays 'CHero'.
    EXPECT_EQ(krHero.m_sGfx, "units/hero.gfx");
    EXPECT_EQ(krHero.m_sLeveledGfx, "units/hero_l.gfx");
    EXPECT_EQ(krHero.m_sDefAnim, "idle");
    ASSERT_EQ(krHero.m_axObjAttribs.NumEntries(), 4);
    struct CCase
    {
        const char* m_pkName;
        const char* m_pkDef;
        int32_t m_iType;
        int32_t m_iExtras;
    };
    // In file order, since the loop compares by index. For speed, def and type go into their own
    // fields, which leaves min and max as 2 extras. The unknown type 'TEXT' ends as kiTypeNone but
    // keeps its default.
    const CCase kaxCases[] = {
        {"hp", "100", CObjAttribDef::kiTypeNone, 0},
        {"speed", "1.5", CObjAttribDef::kiTypeFloat, 2},
        {"spot", "", CObjAttribDef::kiTypePos, 0},
        {"odd", "x", CObjAttribDef::kiTypeNone, 0},
    };
    for (int32_t i = 0; i < 4; ++i) {
        const CObjAttribDef& krAttrib = krHero.m_axObjAttribs[i];
        EXPECT_EQ(krAttrib.m_sName, kaxCases[i].m_pkName);
        EXPECT_EQ(krAttrib.m_sDef, kaxCases[i].m_pkDef) << kaxCases[i].m_pkName;
        EXPECT_EQ(krAttrib.m_iType, kaxCases[i].m_iType) << kaxCases[i].m_pkName;
        EXPECT_EQ(krAttrib.m_axExtra.NumEntries(), kaxCases[i].m_iExtras) << kaxCases[i].m_pkName;
    }
    EXPECT_EQ(krHero.m_axObjAttribs[1].m_axExtra[1].m_sKey, "max");
    EXPECT_EQ(krHero.m_axObjAttribs[1].m_axExtra[1].m_sValue, "9");
    const CObjClassData& krTree = *m_xMgr.FindClassNode("Tree")->GetClassData();
    EXPECT_EQ(krTree.m_sGfx, "tree");
    EXPECT_TRUE(krTree.m_sClassName.IsEmpty());
}

TEST_F(ObjClassMgrTest, MissingFilesFailInit)
{
    EXPECT_FALSE(Init());
    EXPECT_EQ(m_xLog.Count("can't open file: " + ClassPath("classes.txt") + "\n"), 1);
    EXPECT_EQ(m_xLog.Count("ObjClassMgr::Init() failed"), 1);

    // Each step adds one file, so the next Init gets further and fails on the next missing one:
    // first classes.txt, then the include, then attribs_def.txt.
    WriteClassFile("classes.txt", kpkClasses);
    EXPECT_FALSE(Init());
    EXPECT_EQ(m_xLog.Count("can't open file: " + ClassPath("sub/animals.txt") + "\n"), 1);

    WriteClassFile("sub/animals.txt", kpkAnimals);
    EXPECT_FALSE(Init());
    // The classes read before the definition file stay.
    EXPECT_EQ(m_xMgr.NumClasses(), 3);
    // The log is not cleared between the three Init calls, so this covers the lines of all of
    // them.
    for (const modeltest::CLogLine& krLine : CLogCapture::Lines()) {
        EXPECT_EQ(krLine.m_sChannel, "Zem.Shared.ObjClassMgrBase");
        EXPECT_EQ(krLine.m_iLevel, kiLogError);
    }
}

TEST_F(ObjClassMgrTest, IncludeLoopsAndEscapesAreRefused)
{
    struct CCase
    {
        const char* m_pkClasses;
        const char* m_pkMessage;
    };
    const CCase kaxCases[] = {
        {"Root {\n again = 'classes.txt'\n}\n", "class file includes itself: "},
        {"Root {\n a = 'loop/a.txt'\n}\n", "class file includes itself: "},
        {"Root {\n up = '..\\..\\secret.txt'\n}\n", "refused class file include '../../secret.txt'"},
        {"Root {\n up = 'C:/secret.txt'\n}\n", "refused class file include 'C:/secret.txt'"},
    };
    // a.txt and b.txt include each other twice over: without the loop check
    // this would read without end.
    WriteClassFile("loop/a.txt", "Root {\n b1 = 'b.txt'\n b2 = 'b.txt'\n}\n");
    // Includes are resolved from the including file's directory, so 'a.txt' here means loop/a.txt.
    WriteClassFile("loop/b.txt", "Root {\n a1 = 'a.txt'\n a2 = 'a.txt'\n}\n");
    WriteClassFile("attribs_def.txt", kpkAttribsDef);
    for (const CCase& krCase : kaxCases) {
        // Two cases expect the same message, so a line left from the first could satisfy the
        // second.
        CLogCapture::Clear();
        WriteClassFile("classes.txt", krCase.m_pkClasses);
        EXPECT_FALSE(Init()) << krCase.m_pkClasses;
        bool bFound = false;
        for (const modeltest::CLogLine& krLine : CLogCapture::Lines()) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test; the rest of the message may vary.
            bFound = bFound || krLine.m_sText.rfind(krCase.m_pkMessage, 0) == 0;
        }
        EXPECT_TRUE(bFound) << krCase.m_pkMessage;
    }
}

TEST_F(ObjClassMgrTest, DeepIncludeChainsStopAtTheDepthLimit)
{
    // Each file includes the next one down; none repeats.
    const int32_t iFiles = CClassNode::kiMaxDepth + 4;
    // The last file names one that is never written. Without the limit Init would still fail, but
    // on opening that file, so the message check below is what proves the limit.
    for (int32_t i = 0; i < iFiles; ++i) {
        const std::string sNext = "Root {\n next = 'f" + std::to_string(i + 1) + ".txt'\n}\n";
        WriteClassFile("f" + std::to_string(i) + ".txt", sNext.c_str());
    }
    WriteClassFile("classes.txt", "Root {\n first = 'f0.txt'\n}\n");
    WriteClassFile("attribs_def.txt", kpkAttribsDef);
    EXPECT_FALSE(Init());
    bool bFound = false;
    for (const modeltest::CLogLine& krLine : CLogCapture::Lines()) {
        bFound = bFound || krLine.m_sText.rfind("class file includes nested too deep: ", 0) == 0;
    }
    EXPECT_TRUE(bFound);
}

TEST_F(ObjClassMgrTest, ArchiveRoundTripKeepsClassIdsAndSizeIsExact)
{
    WriteFixture();
    ASSERT_TRUE(Init());
    const Bytes viTree = modeltest::WriteBytes([&](YArc& p_rxArc) { m_xMgr.GetRoot()->Write(p_rxArc); });
    // The reported size must equal the bytes really written; the damage test also uses it as an
    // offset.
    EXPECT_EQ(static_cast<size_t>(m_xMgr.GetRoot()->GetArchiveSize()), viTree.size());
    const Bytes viBytes = WriteManager(m_xMgr);

    CObjClassMgrBase xCopy;
    ASSERT_TRUE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) { xCopy.DoYArc(p_rxArc); }));
    ASSERT_EQ(xCopy.NumClasses(), 3);
    for (const char* pkName : {"Hero", "Wolf", "Tree"}) {
        EXPECT_EQ(xCopy.FindClassID(pkName), m_xMgr.FindClassID(pkName)) << pkName;
        // The id is held in the class record as well as found by name, and both must agree after
        // reading.
        EXPECT_EQ(xCopy.FindClassNode(pkName)->GetClassData()->m_iClassID, m_xMgr.FindClassID(pkName));
    }
    EXPECT_EQ(xCopy.FindClassNode("Wolf")->GetParent()->GetName(), "animals");
    EXPECT_EQ(xCopy.FindClassNode("Hero")->GetClassData()->m_axObjAttribs[1].m_axExtra[0].m_sKey, "min");
    EXPECT_EQ(xCopy.GetKeyMgr().GetCategory(1), "stats");
    // Writing the copy again must give identical bytes, which also covers fields not compared
    // above.
    EXPECT_EQ(WriteManager(xCopy), viBytes);
}

TEST_F(ObjClassMgrTest, DamagedArchiveLeavesTheManagerAsItWas)
{
    WriteFixture();
    ASSERT_TRUE(Init());
    const Bytes viBytes = WriteManager(m_xMgr);
    CObjClassMgrBase xTarget;
    // Tries each cut from 0 bytes to one short of the full length. The same target is reused, so
    // anything left behind by a failed read would show.
    for (size_t iLength = 0; iLength < viBytes.size(); ++iLength) {
        const Bytes viShort(viBytes.begin(), viBytes.begin() + static_cast<std::ptrdiff_t>(iLength));
        EXPECT_FALSE(modeltest::ReadBytes(viShort, [&](YArc& p_rxArc) { xTarget.DoYArc(p_rxArc); })) << iLength;
        EXPECT_EQ(xTarget.GetRoot(), nullptr);
        EXPECT_EQ(xTarget.NumClasses(), 0);
    }
    // A class path whose child index leads nowhere.
    const size_t iTableAt = static_cast<size_t>(m_xMgr.GetRoot()->GetArchiveSize());
    Bytes viDamaged = viBytes;
    // Relies on the tree being written first, so that its size is where the class table begins. A
    // change to the archive layout moves the byte hit here.
    viDamaged[iTableAt + 4] = 0x40;
    EXPECT_FALSE(modeltest::ReadBytes(viDamaged, [&](YArc& p_rxArc) { xTarget.DoYArc(p_rxArc); }));
    EXPECT_EQ(xTarget.NumClasses(), 0);
}
