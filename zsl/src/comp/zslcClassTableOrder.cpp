// Ordering the classes so that every base is declared before the classes
// deriving from it. Each nesting level is ordered among its siblings; a
// dependency on a class outside the level is the enclosing level's concern.
#include "zslcClassTable.h"

#include "zsl/zslScriptClass.h"
#include "zslcMessages.h"

#include <algorithm>
#include <vector>

namespace {

struct COrderEntry
{
    CClassDecl* m_pxClass = nullptr;
    // The ids this sibling still waits for.
    std::vector<int32_t> m_viDeps;
    // Its own id and the ids of every class nested in it.
    std::vector<int32_t> m_viHeld;
};

bool Contains(const std::vector<int32_t>& p_krIds, int32_t p_iId)
{
    return std::find(p_krIds.begin(), p_krIds.end(), p_iId) != p_krIds.end();
}

void Remove(std::vector<int32_t>& p_rviIds, int32_t p_iId)
{
    p_rviIds.erase(std::remove(p_rviIds.begin(), p_rviIds.end(), p_iId), p_rviIds.end());
}

bool HeldBySibling(const std::vector<COrderEntry>& p_krLevel, int32_t p_iId)
{
    return std::any_of(p_krLevel.begin(), p_krLevel.end(),
                       [p_iId](const COrderEntry& p_krEntry) { return Contains(p_krEntry.m_viHeld, p_iId); });
}

void Rearrange(CNodeListOf<CClassDecl>& p_rxList, const std::vector<CClassDecl*>& p_krOrder)
{
    while (p_rxList.DetachLast() != nullptr) {
    }
    for (CClassDecl* pxClass : p_krOrder) {
        p_rxList.Append(pxClass);
    }
}

// Orders one level; po_rviPassUp receives the dependencies no sibling holds.
// On a cycle returns the first class still waiting.
CClassDecl* OrderLevel(CNodeListOf<CClassDecl>& p_rxList, int32_t p_iOwnerId, std::vector<int32_t>& po_rviPassUp)
{
    std::vector<COrderEntry> vxLevel;
    for (CClassDecl* pxClass : p_rxList) {
        COrderEntry xEntry;
        xEntry.m_pxClass = pxClass;
        const int32_t iId = pxClass->m_pxDesc->m_iTypeId;
        xEntry.m_viHeld.push_back(iId);
        if (pxClass->m_pxDesc->m_iBaseTypeId >= 0) {
            xEntry.m_viDeps.push_back(pxClass->m_pxDesc->m_iBaseTypeId);
        }
        std::vector<int32_t> viNested;
        if (CClassDecl* pxCycle = OrderLevel(pxClass->m_xClasses, iId, viNested)) {
            return pxCycle;
        }
        xEntry.m_viDeps.insert(xEntry.m_viDeps.end(), viNested.begin(), viNested.end());
        vxLevel.push_back(xEntry);
    }
    // A sibling holds its whole subtree.
    for (COrderEntry& rxEntry : vxLevel) {
        std::vector<const CClassDecl*> vpkStack(rxEntry.m_pxClass->m_xClasses.begin(),
                                                rxEntry.m_pxClass->m_xClasses.end());
        while (!vpkStack.empty()) {
            const CClassDecl* pkNested = vpkStack.back();
            vpkStack.pop_back();
            rxEntry.m_viHeld.push_back(pkNested->m_pxDesc->m_iTypeId);
            vpkStack.insert(vpkStack.end(), pkNested->m_xClasses.begin(), pkNested->m_xClasses.end());
        }
    }
    for (COrderEntry& rxEntry : vxLevel) {
        for (int32_t iDep : std::vector<int32_t>(rxEntry.m_viDeps)) {
            if (!HeldBySibling(vxLevel, iDep)) {
                Remove(rxEntry.m_viDeps, iDep);
                // The enclosing class is declared before its nested ones.
                if (iDep != p_iOwnerId && !Contains(po_rviPassUp, iDep)) {
                    po_rviPassUp.push_back(iDep);
                }
            }
        }
    }
    std::vector<CClassDecl*> vpxOrder;
    while (!vxLevel.empty()) {
        bool bMoved = false;
        for (size_t i = 0; i < vxLevel.size();) {
            if (!vxLevel[i].m_viDeps.empty()) {
                ++i;
                continue;
            }
            const COrderEntry xDone = vxLevel[i];
            vpxOrder.push_back(xDone.m_pxClass);
            vxLevel.erase(vxLevel.begin() + static_cast<std::ptrdiff_t>(i));
            for (COrderEntry& rxOther : vxLevel) {
                for (int32_t iHeld : xDone.m_viHeld) {
                    Remove(rxOther.m_viDeps, iHeld);
                }
            }
            bMoved = true;
        }
        if (!bMoved) {
            return vxLevel.front().m_pxClass;
        }
    }
    Rearrange(p_rxList, vpxOrder);
    return nullptr;
}

}  // namespace

bool CClassTable::OrderClasses(CClassList& p_rxClasses)
{
    std::vector<int32_t> viOutside;
    if (CClassDecl* pxCycle = OrderLevel(p_rxClasses, kiTypeNone, viOutside)) {
        return Fail(*pxCycle, kiStageClasses, kiMsgSuperInheritsChild, YStr("'") + pxCycle->m_sName + "'",
                    "(a circular dependecy in the inheritance hierarchy was found!)", pxCycle->m_iLine);
    }
    return true;
}
