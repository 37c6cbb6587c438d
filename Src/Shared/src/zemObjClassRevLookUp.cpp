/*
 * Adds a reverse index to the tech tree that leads from a building to the units it can build. A
 * path /Actions/action/Build/kind/unit/locations/location, with a value ending in the building's
 * name, becomes /RevLookUp/BLDG/building/unit. Invisible actions, kinds, units and locations are
 * left out. The index is built apart from the tree and hooked in at the end, and the version
 * without arguments does this for the manager's start tree.
 */
#include "zem/zemObjClassRevLookUp.h"

#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeMgr.h"

namespace ZEM {

namespace {

using CNode = Vesk::CTechTree::CNode;
using CNodeRef = Vesk::CTechTree::CNodeRef;

// Only these kinds of a build action list units.
const char* const kapkUnitKinds[] = {"CHTR", "ANML", "VHCL", "SHIP"};

bool IsUnitKind(const YStr& p_krName)
{
    for (const char* pkKind : kapkUnitKinds) {
        if (p_krName == pkKind) {
            return true;
        }
    }
    return false;
}

// The child of that name, appended with an empty value when missing.
CNode* ChildOrNew(CNode& p_rxParent, const YStr& p_krName)
{
    if (CNode* pxChild = p_rxParent.GetSub(p_krName)) {
        return pxChild;
    }
    const CNodeRef xChild = new CNode(p_krName, YStr());
    p_rxParent.AddChild(xChild.Get());
    // The local reference ends here, so the returned pointer relies on the parent holding the
    // child.
    return xChild.Get();
}

void AddUnitAtBuildings(const CNode& p_krUnit, CNode& p_rxBuildings)
{
    const CNodeRef xLocations = p_krUnit.FindChild("locations");
    // A unit without locations gives a null reference and adds nothing.
    for (int32_t i = 0; xLocations && i < xLocations->NumSubs(); ++i) {
        const CNode* pkLocation = xLocations->GetSub(i);
        if (!pkLocation->IsVisible()) {
            continue;
        }
        const YStr sPath = pkLocation->GetValue();
        // Keeps what follows the last slash: "a/b/FARM" files the unit under FARM.
        const YStr sBuilding = sPath.Mid(sPath.FindRev('/') + 1);
        const CNodeRef xEntry = new CNode(p_krUnit.GetName(), YStr());
        ChildOrNew(p_rxBuildings, sBuilding)->AddChild(xEntry.Get());
    }
}

void AddBuildAction(const CNode& p_krAction, CNode& p_rxBuildings)
{
    const CNodeRef xBuild = p_krAction.FindChild("Build");
    for (int32_t i = 0; xBuild && i < xBuild->NumSubs(); ++i) {
        const CNode* pkKind = xBuild->GetSub(i);
        if (!pkKind->IsVisible() || !IsUnitKind(pkKind->GetName())) {
            continue;
        }
        for (int32_t j = 0; j < pkKind->NumSubs(); ++j) {
            const CNode* pkUnit = pkKind->GetSub(j);
            if (pkUnit->IsVisible()) {
                AddUnitAtBuildings(*pkUnit, p_rxBuildings);
            }
        }
    }
}

}  // namespace

void BuildRevLookUp(Vesk::CTechTree& p_rxTree)
{
    // Removed before the test for actions, so a rebuild neither doubles the index nor leaves a
    // stale one behind.
    p_rxTree.Remove("/RevLookUp");
    const CNodeRef xActions = p_rxTree.FindNodeRef("/Actions");
    if (!xActions) {
        return;
    }
    const CNodeRef xRevLookUp = new CNode("RevLookUp", YStr());
    const CNodeRef xBuildings = new CNode("BLDG", YStr());
    xRevLookUp->AddChild(xBuildings.Get());
    for (int32_t i = 0; i < xActions->NumSubs(); ++i) {
        const CNode* pkAction = xActions->GetSub(i);
        if (pkAction->IsVisible()) {
            AddBuildAction(*pkAction, *xBuildings);
        }
    }
    // The root this tree may share with others is made its own first.
    if (CNode* pxRoot = p_rxTree.GetNodeForWrite("/")) {
        pxRoot->AddChild(xRevLookUp.Get());
        // The child was added on the node itself and not through the tree, so the cached paths are
        // dropped by hand.
        p_rxTree.ForgetPathCache();
    }
}

void BuildRevLookUp()
{
    BuildRevLookUp(Vesk::CTechTreeMgr::Get().GetStartTree());
}

}  // namespace ZEM
