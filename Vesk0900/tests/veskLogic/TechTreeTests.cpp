/*
 * Tests the tech tree without its manager: typed reads by path, node search, the path registry,
 * the text dump, and writes to trees that share nodes. Copying a tree shares its nodes, and a
 * write through GetNodeForWrite first copies those on the written path, so the tests compare node
 * addresses to tell shared from private. FindNode remembers its answers, including misses. Writes
 * through the tree take care of that memory, but hiding a node directly does not, so such a lookup
 * has to be forgotten by hand.
 */
#include "VeskTestSupport.h"
#include "testing/tlLogCapture.h"
#include "veskLogic/veskTechTree.h"

#include "yem/yArc.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

using Vesk::CTechTree;

namespace {

using vesktest::Str;

// A tree whose root takes the children of the property-database text.
CTechTree TreeOf(const char* p_pkText)
{
    CPropDB xDB;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(xDB.LoadFromString(p_pkText).IsOk()) << p_pkText;
    CTechTree xTree;
    // The property database ends with this function, so the tree must not depend on it afterwards.
    xTree.GetRootNode()->Merge(*xDB.GetRoot(), false);
    return xTree;
}

// Tests rely on Worker's seven children and their order: Speed has index 0 and Name index 1.
const char* const kpkUnits = "Root { Units { Worker { Speed = 12abc Name = abc Flag = true On = 1 Off = 0 Empty = '' "
                             "Ratio = 2.5 } Archer { Range = 7 } } Other = 5 }";

}  // namespace

TEST(TechTreeRead, TypedReadsParseLikeTheCRuntime)
{
    const CTechTree xTree = TreeOf(kpkUnits);
    // Parsing takes the leading number and stops at the first other character. Text with no digits
    // gives 0; the default is used only when the node is missing.
    EXPECT_EQ(12, xTree.GetValueI("Units/Worker/Speed", -1));
    EXPECT_EQ(0, xTree.GetValueI("Units/Worker/Name", -1));
    EXPECT_EQ(0, xTree.GetValueI("Units/Worker/Empty", -1));
    EXPECT_EQ(7, xTree.GetValueI("Units/Worker/Missing", 7));
    EXPECT_FLOAT_EQ(2.5f, xTree.GetValueR("Units/Worker/Ratio", 0.0f));
    EXPECT_FLOAT_EQ(-3.0f, xTree.GetValueR("Nowhere", -3.0f));
    EXPECT_EQ("12abc", Str(xTree.GetValueS("Units/Worker/Speed", "x")));
    EXPECT_EQ("x", Str(xTree.GetValueS("Units/Nobody", "x")));
    // Booleans are numbers: the word true is false.
    EXPECT_FALSE(xTree.GetValueB("Units/Worker/Flag", true));
    EXPECT_TRUE(xTree.GetValueB("Units/Worker/On", false));
    EXPECT_FALSE(xTree.GetValueB("Units/Worker/Off", true));
    // An empty path reads the root.
    EXPECT_EQ("Root", Str(xTree.FindNode("")->GetName()));
    // The root exists but has no value, so this reads 0 and not the default 9.
    EXPECT_EQ(0, xTree.GetValueI("", 9));
}

TEST(TechTreeRead, TypedValuesAreParsedOnceAndMarkedUntilThen)
{
    CTechTree xTree = TreeOf(kpkUnits);
    CTechTree::CNode* pxNode = xTree.FindNode("Units/Worker/Speed");
    ASSERT_NE(nullptr, pxNode);
    // INT_MAX and the float bits 0x80800000 mean "not parsed yet". Each node keeps one parsed int
    // and one parsed float beside its text.
    EXPECT_EQ(INT_MAX, pxNode->GetCachedInt());
    EXPECT_EQ(0x80800000u, pxNode->GetCachedFloatBits());

    EXPECT_EQ(12, xTree.GetValueI("Units/Worker/Speed", 0));
    EXPECT_FLOAT_EQ(12.0f, xTree.GetValueR("Units/Worker/Speed", 0.0f));
    EXPECT_EQ(12, pxNode->GetCachedInt());
    // These are the bits of 12.0f, that is 1.5 * 2^3.
    EXPECT_EQ(0x41400000u, pxNode->GetCachedFloatBits());

    // A value that parses to the mark itself stays unparsed and is read again.
    pxNode->SetValue("2147483647");
    EXPECT_EQ(INT_MAX, pxNode->GetValueI());
    EXPECT_EQ(INT_MAX, pxNode->GetCachedInt());
    // This is -2^-126, whose bits are exactly the float mark, so the cached bits look unparsed
    // although the value was read correctly.
    pxNode->SetValue("-1.1754944e-38");
    EXPECT_EQ(0x80800000u, std::bit_cast<uint32_t>(pxNode->GetValueF()));
    EXPECT_EQ(0x80800000u, pxNode->GetCachedFloatBits());

    // Writing forgets what was parsed.
    pxNode->SetValue("40");
    EXPECT_EQ(INT_MAX, pxNode->GetCachedInt());
    EXPECT_EQ(40, pxNode->GetValueI());
}

TEST(TechTreeRead, OutOfRangeNumbersSaturate)
{
    const CTechTree xTree = TreeOf("Root { Big = 99999999999 Small = -99999999999 Huge = 1e300 }");
    // The saturated value equals the int mark, so a number this large is parsed again on each
    // read.
    EXPECT_EQ(INT_MAX, xTree.GetValueI("Big", 0));
    EXPECT_EQ(INT_MIN, xTree.GetValueI("Small", 0));
    EXPECT_TRUE(std::isinf(xTree.GetValueR("Huge", 0.0f)));
}

TEST(TechTreeRead, PathFormsReachTheSameNode)
{
    const CTechTree xTree = TreeOf(kpkUnits);
    const CTechTree::CNode* pkNode = xTree.FindNode("Units/Worker");
    ASSERT_NE(nullptr, pkNode);
    // Doubled, leading and trailing separators are ignored, and a backslash counts as a slash.
    // Each spelling is looked up twice because the second answer can come from the cache.
    for (const char* pkPath : {"Units//Worker", "/Units/Worker/", "Units\\Worker", "\\Units\\\\Worker"}) {
        EXPECT_EQ(pkNode, xTree.FindNode(pkPath)) << pkPath;
        // The cached answer is the same.
        EXPECT_EQ(pkNode, xTree.FindNode(pkPath)) << pkPath;
    }
    EXPECT_EQ(nullptr, xTree.FindNode("Units/worker"));
}

TEST(TechTreeRead, PathsOfMoreThanThirtyTwoPartsAreNotFound)
{
    CTechTree xTree;
    std::string sPath;
    for (int32_t i = 0; i < CTechTree::kiMaxPathComponents; ++i) {
        sPath += "/N";
    }
    // A path of exactly the limit still works, and the write creates all the nested nodes on its
    // way. One more part is refused for writing and reading alike.
    ASSERT_NE(nullptr, xTree.GetNodeForWrite(sPath.c_str()));
    EXPECT_NE(nullptr, xTree.FindNode(sPath.c_str()));
    sPath += "/N";
    EXPECT_EQ(nullptr, xTree.GetNodeForWrite(sPath.c_str()));
    EXPECT_EQ(nullptr, xTree.FindNode(sPath.c_str()));
}

TEST(TechTreeRead, InvisibleNodesReadAsMissing)
{
    CTechTree xTree = TreeOf(kpkUnits);
    CTechTree::CNode* pxWorker = xTree.FindNode("Units/Worker");
    pxWorker->SetVisible(false);
    // The FindNode call above has cached Worker, and SetVisible works on the node alone, so the
    // stale answer must be dropped by hand.
    xTree.ForgetPathCache();

    EXPECT_EQ(5, xTree.GetValueI("Units/Worker/Speed", 5));
    EXPECT_EQ(nullptr, xTree.FindNode("Units/Worker"));
    // NumSubs and GetName answer as a reader sees a hidden node, with nothing there; NumChildren
    // and GetRawName give what is really stored.
    EXPECT_EQ(0, pxWorker->NumSubs());
    EXPECT_EQ(7, pxWorker->NumChildren());
    EXPECT_EQ("", Str(pxWorker->GetName()));
    EXPECT_EQ("Worker", Str(pxWorker->GetRawName()));
    // The parent still counts its hidden child, so Archer keeps index 1 and index 0 yields an
    // empty name. Code that walks the subs has to expect such gaps.
    EXPECT_EQ(2, xTree.NumSubs("Units"));
    EXPECT_EQ("", Str(xTree.GetSubRelPath("Units", 0)));
    EXPECT_EQ("Archer", Str(xTree.GetSubRelPath("Units", 1)));
    EXPECT_EQ("Units/Archer", Str(xTree.GetSubAbsPath("Units", 1)));
    EXPECT_EQ("", Str(xTree.GetSubRelPath("Units", 2)));
    EXPECT_EQ("", Str(xTree.GetSubRelPath("Nowhere", 0)));
}

TEST(TechTreeRead, AnInvisibleRootHidesEverythingButItself)
{
    CTechTree xTree = TreeOf(kpkUnits);
    xTree.GetRootNode()->SetVisible(false);
    // The empty path returns the root without regard to its visibility.
    EXPECT_EQ(xTree.GetRootNode(), xTree.FindNode(""));
    EXPECT_EQ(nullptr, xTree.FindNode("Other"));
    EXPECT_EQ(nullptr, xTree.GetNodeForWrite("Other"));
    EXPECT_FALSE(xTree.Remove("Other"));
}

TEST(TechTreeRead, ChildAccessorsGiveDefaultsForMissingChildren)
{
    const CTechTree xTree = TreeOf(kpkUnits);
    const CTechTree::CNode* pkWorker = xTree.FindNode("Units/Worker");
    EXPECT_EQ(12, pkWorker->GetSubValueI("Speed"));
    EXPECT_EQ(-1, pkWorker->GetSubValueI("Nope", -1));
    EXPECT_FLOAT_EQ(2.5f, pkWorker->GetSubValueF("Ratio"));
    EXPECT_TRUE(pkWorker->GetSubValueB("On"));
    EXPECT_TRUE(pkWorker->GetSubValueB("Nope", true));
    EXPECT_EQ("abc", Str(pkWorker->GetSubValue("Name")));
    EXPECT_EQ("d", Str(pkWorker->GetSubValue("Nope", "d")));
    // The index follows creation order. An index out of range gives an empty text or a null node.
    EXPECT_EQ("12abc", Str(pkWorker->GetSubValue(0)));
    EXPECT_EQ("", Str(pkWorker->GetSubValue(99)));
    EXPECT_EQ(nullptr, pkWorker->GetSub(-1));
    EXPECT_EQ(pkWorker->GetSub(1), pkWorker->GetSub("Name"));
}

TEST(TechTreeRead, RecursiveSearchIsDepthFirstAndSkipsHiddenSubtrees)
{
    CTechTree xTree = TreeOf("Root { A { X = 1 { Deep = v } } B { Deep = w } C { X = 2 } }");
    const CTechTree::CNode* pkRoot = xTree.GetRootNode();
    // B/Deep lies nearer the root, but the search finishes A's whole subtree before it turns to B.
    EXPECT_EQ(xTree.FindNode("A/X/Deep"), pkRoot->FindNodeRecursiveByName("Deep"));
    EXPECT_EQ(xTree.FindNode("B/Deep"), pkRoot->FindNodeRecursiveByValue("w"));
    xTree.FindNode("A")->SetVisible(false);
    EXPECT_EQ(xTree.FindNode("B/Deep"), pkRoot->FindNodeRecursiveByName("Deep"));
    EXPECT_EQ(xTree.FindNode("C/X"), pkRoot->FindNodeRecursiveByName("X"));
    // The only node with the value 1 is A/X, which is out of reach while A is hidden.
    EXPECT_EQ(nullptr, pkRoot->FindNodeRecursiveByValue("1"));
}

TEST(TechTreeRead, AbsolutePathsAndRegistryIds)
{
    const CTechTree xTree = TreeOf("Root { A { B = 1 } }");
    const CTechTree::CNode* pkB = xTree.FindNode("A/B");
    EXPECT_EQ("A/B", Str(pkB->GetAbsPath()));
    EXPECT_EQ("A", Str(xTree.FindNode("A")->GetAbsPath()));
    // The root has no path of its own and gives its name instead.
    EXPECT_EQ("Root", Str(xTree.GetRootNode()->GetAbsPath()));

    // Despite the method's name this is the registry id of the node's path, not a hash of it.
    // Registering adds the leading slash and drops a trailing one, so all these spellings share
    // one id.
    const int32_t iId = pkB->GetHashValue();
    EXPECT_GT(iId, 0);
    EXPECT_EQ(iId, Vesk::RegisterTechTreePath("A/B/"));
    EXPECT_EQ(iId, Vesk::RegisterTechTreePath("/A/B"));
    EXPECT_EQ("/A/B", Str(Vesk::GetTechTreePath(iId)));
    // Id 0 is reserved and has its own text; ids that were never given out yield an empty string.
    EXPECT_EQ("<invalid>", Str(Vesk::GetTechTreePath(0)));
    EXPECT_EQ("", Str(Vesk::GetTechTreePath(-1)));
    EXPECT_EQ("", Str(Vesk::GetTechTreePath(INT_MAX)));
}

TEST(TechTreeRead, RegistryIdsAreNotReusedAfterClearing)
{
    const int32_t iFirst = Vesk::RegisterTechTreePath("/Reg/One");
    Vesk::ClearTechTreePaths();
    EXPECT_EQ("", Str(Vesk::GetTechTreePath(iFirst)));
    const int32_t iSecond = Vesk::RegisterTechTreePath("/Reg/One");
    // The same path gets a higher id after clearing, so an id kept from before cannot come to mean
    // a different path.
    EXPECT_GT(iSecond, iFirst);
    EXPECT_EQ("/Reg/One", Str(Vesk::GetTechTreePath(iSecond)));
    EXPECT_EQ("<invalid>", Str(Vesk::GetTechTreePath(0)));
}

TEST(TechTreeRead, NameHashIsNineTimesPlusSignedByte)
{
    EXPECT_EQ(0, Vesk::TechTreeHash(""));
    // Each step multiplies by 9 and adds the next byte: 97 * 9 + 98 = 971.
    EXPECT_EQ('a' * 9 + 'b', Vesk::TechTreeHash("ab"));
    // The byte counts as signed, so 0xff adds -1; read as unsigned it would give 255.
    EXPECT_EQ(-1, Vesk::TechTreeHash("\xff"));
}

TEST(TechTreeDump, TextFormShowsValuesChildrenAndHiddenNodes)
{
    CTechTree xTree = TreeOf("Root { N = v { C = 1 } H { Inner = 2 } E }");
    xTree.FindNode("H")->SetVisible(false);
    EXPECT_EQ("N = 'v' {\nC = '1'\n}\n", Str(xTree.FindNode("N")->Dump()));
    // A node without a value shows only its name. A hidden one is marked, and its children are
    // left out.
    EXPECT_EQ("Root {\nN = 'v' {\nC = '1'\n}\nH (invisible)\nE\n}\n", Str(xTree.GetRootNode()->Dump()));
}

TEST(TechTreeDump, ArchivingANodeOnlyLogs)
{
    tltest::CLogCapture xLog;
    CTechTree xTree;
    YArc xArc;
    xTree.GetRootNode()->DoYArc(xArc);
    ASSERT_EQ(1u, xLog.Lines().size());
    EXPECT_NE(std::string::npos, xLog.Lines()[0].find("CTechTree::CNode::DoYArc() is depreciated!"));
    EXPECT_NE(std::string::npos, xLog.Lines()[0].find("VeskLogic.TechTree"));
}

TEST(TechTreeWrite, CopyOnWriteLeavesOtherCopiesUnchanged)
{
    const CTechTree xStart = TreeOf(kpkUnits);
    // Up to the first write both trees have the very same root.
    CTechTree xBuilt(xStart);
    EXPECT_EQ(xStart.GetRootNode(), xBuilt.GetRootNode());
    EXPECT_EQ(12, xBuilt.GetValueI("Units/Worker/Speed", 0));

    // Copies the root, Units, Worker and Speed for this tree. A pointer found before the write may
    // still name the shared node, so values must be set on the node returned here.
    CTechTree::CNode* pxSpeed = xBuilt.GetNodeForWrite("Units/Worker/Speed");
    ASSERT_NE(nullptr, pxSpeed);
    pxSpeed->SetValue("99");

    EXPECT_EQ(99, xBuilt.GetValueI("Units/Worker/Speed", 0));
    EXPECT_EQ(12, xStart.GetValueI("Units/Worker/Speed", 0));
    // Only the written path was copied; the rest is still shared.
    EXPECT_NE(xStart.GetRootNode(), xBuilt.GetRootNode());
    EXPECT_NE(xStart.FindNode("Units/Worker"), xBuilt.FindNode("Units/Worker"));
    EXPECT_EQ(xStart.FindNode("Units/Archer"), xBuilt.FindNode("Units/Archer"));
    EXPECT_EQ(xStart.FindNode("Units/Worker/Name"), xBuilt.FindNode("Units/Worker/Name"));
    // The start tree's node keeps count of the copies made from it.
    EXPECT_EQ(1, xStart.FindNode("Units/Worker")->NumCopies());

    // A third value shares the start tree and sees nothing of the write.
    CTechTree xOther;
    xOther = xStart;
    EXPECT_EQ(12, xOther.GetValueI("Units/Worker/Speed", 0));
}

TEST(TechTreeWrite, ALookUpAfterAWriteSeesTheWrite)
{
    CTechTree xTree = TreeOf(kpkUnits);
    // The miss is remembered too, so creating Mage later must also drop that answer.
    EXPECT_EQ(nullptr, xTree.FindNode("Units/Mage"));
    EXPECT_EQ(12, xTree.GetValueI("Units/Worker/Speed", 0));
    CTechTree xCopy(xTree);  // shares the cache filled above

    xTree.GetNodeForWrite("Units/Mage")->SetValue("3");
    xTree.GetNodeForWrite("Units/Worker/Speed")->SetValue("4");
    EXPECT_EQ(3, xTree.GetValueI("Units/Mage", 0));
    EXPECT_EQ(4, xTree.GetValueI("Units/Worker/Speed", 0));
    // The copy shared the old cache and has to keep its own answers, unaffected by the write.
    EXPECT_EQ(nullptr, xCopy.FindNode("Units/Mage"));
    EXPECT_EQ(12, xCopy.GetValueI("Units/Worker/Speed", 0));
}

TEST(TechTreeWrite, NodesKeepCreationOrder)
{
    CTechTree xTree;
    // Deliberately not alphabetical, so that sorting would show.
    for (const char* pkName : {"Zeta", "Alpha", "Mid"}) {
        xTree.GetNodeForWrite(YStr("List/") + pkName);
    }
    CTechTree::CNode* pxList = xTree.FindNode("List");
    // Adds straight to the node, past the tree, and still has to set the parent that GetAbsPath
    // follows.
    EXPECT_TRUE(pxList->AddChild(new CTechTree::CNode("Beta", "b")));
    const std::vector<std::string> kvsExpected = {"Zeta", "Alpha", "Mid", "Beta"};
    ASSERT_EQ(4, xTree.NumSubs("List"));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(kvsExpected[i], Str(xTree.GetSubRelPath("List", i)));
    }
    EXPECT_EQ(pxList, xTree.FindNode("List/Beta")->GetParent());
    EXPECT_EQ("List/Beta", Str(xTree.FindNode("List/Beta")->GetAbsPath()));

    // Removal keeps the order of the others.
    EXPECT_TRUE(xTree.Remove("List/Alpha"));
    EXPECT_EQ("Zeta", Str(xTree.GetSubRelPath("List", 0)));
    EXPECT_EQ("Mid", Str(xTree.GetSubRelPath("List", 1)));
    EXPECT_EQ("Beta", Str(xTree.GetSubRelPath("List", 2)));
    EXPECT_TRUE(pxList->RemoveChild("Zeta"));
    // On a node, removing a missing child gives false, whereas CTechTree::Remove gives true for a
    // missing path.
    EXPECT_FALSE(pxList->RemoveChild("Zeta"));
    EXPECT_EQ("Mid", Str(xTree.GetSubRelPath("List", 0)));
}

TEST(TechTreeWrite, AddChildRefusesNodesThatWouldBreakTheTree)
{
    CTechTree xTree;
    CTechTree::CNode* pxA = xTree.GetNodeForWrite("A");
    CTechTree::CNode* pxB = xTree.GetNodeForWrite("A/B");
    EXPECT_FALSE(pxA->AddChild(nullptr));
    EXPECT_FALSE(pxA->AddChild(pxA));
    EXPECT_FALSE(pxB->AddChild(pxA));  // has a parent, and is an ancestor
    // The root has no parent to be refused for, so this case depends on the check for ancestors;
    // accepting it would close a loop.
    EXPECT_FALSE(pxA->AddChild(xTree.GetRootNode()));
    EXPECT_EQ(1, pxA->NumChildren());
}

TEST(TechTreeWrite, RemovingAMissingPathChangesNothing)
{
    const CTechTree xStart = TreeOf(kpkUnits);
    CTechTree xTree(xStart);
    // The goal, that the path is gone, is already met, so this counts as success. The root being
    // still shared afterwards shows that nothing was copied for it.
    EXPECT_TRUE(xTree.Remove("Units/Nobody"));
    EXPECT_TRUE(xTree.Remove(""));
    EXPECT_EQ(xStart.GetRootNode(), xTree.GetRootNode());

    EXPECT_TRUE(xTree.Remove("Units/Worker"));
    EXPECT_EQ(nullptr, xTree.FindNode("Units/Worker"));
    EXPECT_NE(nullptr, xStart.FindNode("Units/Worker"));
}

TEST(TechTreeWrite, AHiddenNodeGetsAVisibleNamesakeOnWrite)
{
    CTechTree xTree = TreeOf("Root { A = 1 }");
    xTree.FindNode("A")->SetVisible(false);
    // With these arguments a hidden child is neither returned nor given a namesake; the count of
    // two further down includes only the one made by GetNodeForWrite.
    EXPECT_EQ(nullptr, xTree.GetRootNode()->GetChildForWrite("A", true, true));
    CTechTree::CNode* pxNew = xTree.GetNodeForWrite("A");
    ASSERT_NE(nullptr, pxNew);
    EXPECT_TRUE(pxNew->IsVisible());
    EXPECT_EQ("", Str(pxNew->GetValue()));
    EXPECT_EQ(2, xTree.GetRootNode()->NumChildren());
    // The lookup passes over the hidden A, which comes first, and goes on to the visible one.
    EXPECT_EQ(pxNew, xTree.FindNode("A"));
}

TEST(TechTreeWrite, MergeAddsOrReplaces)
{
    CPropDB xSource;
    ASSERT_TRUE(xSource.LoadFromString("S { B = 2 { Sub = x } C = '' }").IsOk());

    CTechTree xAppend = TreeOf("Root { T = keep { A = 1 B = old } }");
    // Without replacing, A and the value "keep" stay, B takes the new value and child, and C is
    // added. The source root has no value, so it does not clear "keep".
    xAppend.GetNodeForWrite("T")->Merge(*xSource.GetRoot(), false);
    EXPECT_EQ("T = 'keep' {\nA = '1'\nB = '2' {\nSub = 'x'\n}\nC\n}\n", Str(xAppend.FindNode("T")->Dump()));

    CTechTree xReplace = TreeOf("Root { T = keep { A = 1 B = old } }");
    // With replacing, the old value and children go first, so A does not survive.
    xReplace.GetNodeForWrite("T")->Merge(*xSource.GetRoot(), true);
    EXPECT_EQ("T {\nB = '2' {\nSub = 'x'\n}\nC\n}\n", Str(xReplace.FindNode("T")->Dump()));
}

// Parents are not counted: when a node goes, the children it named must be
// handed to a live copy, or a later path walk reads freed memory.
TEST(TechTreeWrite, ParentPointersOutliveTheNodeTheyNamed)
{
    CTechTree xStart = TreeOf("Root { A { B = 1 } }");
    CTechTree xBuilt(xStart);
    xBuilt.GetNodeForWrite("C");  // the built tree's own root now holds A
    // Writing into the start root itself replaces its A by a private copy.
    ASSERT_NE(nullptr, xStart.GetRootNode()->GetChildForWrite("A", false, true));
    xStart.Clear();

    const CTechTree::CNode* pkB = xBuilt.FindNode("A/B");
    ASSERT_NE(nullptr, pkB);
    // Walks from B up through A to the root, and would follow a stale parent pointer.
    EXPECT_EQ("A/B", Str(pkB->GetAbsPath()));
    EXPECT_EQ(xBuilt.GetRootNode(), xBuilt.FindNode("A")->GetParent());
}

// The inner scope ends the built tree, and the start nodes must then stop counting its copies; a
// leftover entry would refer to a node that is gone.
TEST(TechTreeWrite, CopiesForgetEachOtherWhenOneGoes)
{
    CTechTree xStart = TreeOf("Root { A = 1 }");
    {
        CTechTree xBuilt(xStart);
        xBuilt.GetNodeForWrite("A")->SetValue("2");
        EXPECT_EQ(1, xStart.FindNode("A")->NumCopies());
    }
    EXPECT_EQ(0, xStart.FindNode("A")->NumCopies());
    EXPECT_EQ(0, xStart.GetRootNode()->NumCopies());
}
