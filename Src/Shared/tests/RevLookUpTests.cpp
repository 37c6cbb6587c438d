/*
 * Checks BuildRevLookUp, which turns the unit entries under /Actions into lists of units by
 * building under /RevLookUp/BLDG. The tests fill a tree through Set and AddActions, run the build,
 * then read the result back as a string of child names. Running it again, running it without
 * actions and running it on a tree that shares nodes with a copy are covered too.
 */
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "zem/zemObjClassRevLookUp.h"

#include <gtest/gtest.h>

using namespace ZEM;
using Vesk::CTechTree;

namespace {

// The assertion ends this helper alone, so after a failed write the calling test still runs on.
void Set(CTechTree& p_rxTree, const char* p_pkPath, const char* p_pkValue)
{
    CTechTree::CNode* pxNode = p_rxTree.GetNodeForWrite(p_pkPath);
    ASSERT_NE(pxNode, nullptr) << p_pkPath;
    pxNode->SetValue(p_pkValue);
}

void AddActions(CTechTree& p_rxTree)
{
    // The building is named by the part after the last slash: "Buildings/BLDG/Barracks" is filed
    // as Barracks, while "Harbour" has no slash and stands whole.
    Set(p_rxTree, "/Actions/Train/Build/CHTR/Warrior/locations/a", "Buildings/BLDG/Barracks");
    Set(p_rxTree, "/Actions/Train/Build/CHTR/Warrior/locations/b", "Buildings/BLDG/Barracks");
    Set(p_rxTree, "/Actions/Train/Build/CHTR/Archer/locations/a", "Buildings/BLDG/Tower");
    Set(p_rxTree, "/Actions/Train/Build/BLDG/Wall/locations/a", "Buildings/BLDG/Barracks");
    Set(p_rxTree, "/Actions/Train/Build/CHTRX/Spy/locations/a", "Buildings/BLDG/Barracks");
    Set(p_rxTree, "/Actions/Sail/Build/SHIP/Boat/locations/a", "Harbour");
    Set(p_rxTree, "/Actions/Tame/Build/ANML/Wolf", "");
    Set(p_rxTree, "/Actions/Tame/Build/VHCL/Cart/locations/a", "Buildings/BLDG/Barracks");
    Set(p_rxTree, "/Actions/Idle/Other", "1");
}

// Puts a space after each name, so order and repeats show in one comparison. A missing path gives
// an empty string.
YStr SubNames(const CTechTree& p_krTree, const char* p_pkPath)
{
    YStr sNames;
    const CTechTree::CNodeRef xNode = p_krTree.FindNodeRef(p_pkPath);
    for (int32_t i = 0; xNode && i < xNode->NumSubs(); ++i) {
        sNames += xNode->GetSub(i)->GetName() + " ";
    }
    return sNames;
}

}  // namespace

TEST(RevLookUp, ListsTheUnitsOfTheFourKindsUnderTheirBuildings)
{
    CTechTree xTree;
    AddActions(xTree);
    BuildRevLookUp(xTree);
    // Buildings stand in the order they are first met: Warrior brings Barracks, Archer Tower and
    // Boat Harbour. Wolf has no locations and adds nothing.
    EXPECT_EQ(SubNames(xTree, "/RevLookUp/BLDG"), "Barracks Tower Harbour ");
    // A unit listed twice for a building is found twice; BLDG and CHTRX
    // entries of the build action are not read.
    EXPECT_EQ(SubNames(xTree, "/RevLookUp/BLDG/Barracks"), "Warrior Warrior Cart ");
    EXPECT_EQ(SubNames(xTree, "/RevLookUp/BLDG/Tower"), "Archer ");
    EXPECT_EQ(SubNames(xTree, "/RevLookUp/BLDG/Harbour"), "Boat ");
    EXPECT_TRUE(xTree.GetValueS("/RevLookUp/BLDG/Tower/Archer", "x").IsEmpty());
}

TEST(RevLookUp, BuildingTwiceGivesTheSameTree)
{
    CTechTree xTree;
    AddActions(xTree);
    BuildRevLookUp(xTree);
    const YStr sFirst = xTree.GetRootNode()->Dump();
    BuildRevLookUp(xTree);
    EXPECT_EQ(xTree.GetRootNode()->Dump(), sFirst);
    EXPECT_EQ(SubNames(xTree, "/"), "Actions RevLookUp ");
}

TEST(RevLookUp, WithoutActionsTheOldLookUpIsRemovedAndNoneMade)
{
    CTechTree xTree;
    AddActions(xTree);
    BuildRevLookUp(xTree);
    ASSERT_TRUE(xTree.Remove("/Actions"));
    BuildRevLookUp(xTree);
    EXPECT_FALSE(xTree.FindNodeRef("/RevLookUp"));
}

TEST(RevLookUp, TreesSharingNodesKeepTheirOwnRoot)
{
    CTechTree xTree;
    AddActions(xTree);
    // The copy is taken before the build, so a lookup written into shared nodes would show up
    // here.
    const CTechTree xShared(xTree);
    BuildRevLookUp(xTree);
    EXPECT_TRUE(xTree.FindNodeRef("/RevLookUp/BLDG/Tower/Archer"));
    EXPECT_FALSE(xShared.FindNodeRef("/RevLookUp"));
}

TEST(RevLookUp, DefaultsToTheTechTreeManagersStartTree)
{
    AddActions(Vesk::CTechTreeMgr::Get().GetStartTree());
    BuildRevLookUp();
    EXPECT_EQ(SubNames(Vesk::CTechTreeMgr::Get().GetStartTree(), "/RevLookUp/BLDG/Harbour"), "Boat ");
    // The start tree belongs to the manager, so the actions added here would otherwise outlive the
    // test.
    Vesk::CTechTreeMgr::Destroy();
}
