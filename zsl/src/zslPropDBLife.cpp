/*
 * Tracks, for property database nodes, a shared life that tells holders whether the node still
 * exists. Of hands out the life, and the two End functions mark lives dead and forget them. They
 * walk the tree itself, so they must run before its nodes are deleted. All databases share one
 * table keyed by node address, so an entry left behind could be taken for that of a later node at
 * the same address.
 */
#include "zsl/zslPropDBLife.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace {

struct CPropLifeTable
{
    std::unordered_map<const CPropDB::CNode*, CClassInstance::CLifePtr> m_xLives;
    // Lives nobody shares any more are dropped once the table has grown
    // to this size, so nodes no wrapper saw for long cost nothing.
    size_t m_iPruneAt = 64;
};

CPropLifeTable& PropLifeTable()
{
    static CPropLifeTable s_xTable;
    return s_xTable;
}

// A use count of 1 means that only the table holds the life. The next limit is twice what remains,
// but at least 64: 100 left gives 200, 10 left gives 64.
void PropLifePrune(CPropLifeTable& p_rxTable)
{
    for (auto xIt = p_rxTable.m_xLives.begin(); xIt != p_rxTable.m_xLives.end();) {
        xIt = xIt->second.use_count() == 1 ? p_rxTable.m_xLives.erase(xIt) : std::next(xIt);
    }
    p_rxTable.m_iPruneAt = std::max<size_t>(64, 2 * p_rxTable.m_xLives.size());
}

void PropLifeEnd(CPropLifeTable& p_rxTable, const CPropDB::CNode* p_pkNode)
{
    auto xIt = p_rxTable.m_xLives.find(p_pkNode);
    if (xIt != p_rxTable.m_xLives.end()) {
        xIt->second->m_bAlive = false;
        p_rxTable.m_xLives.erase(xIt);
    }
}

// No recursion: a script can nest nodes as deep as it likes.
void PropLifeEndWalk(const CPropDB::CNode* p_pkNode, bool p_bSelf)
{
    CPropLifeTable& rxTable = PropLifeTable();
    if (p_pkNode == nullptr || rxTable.m_xLives.empty()) {
        return;
    }
    std::vector<const CPropDB::CNode*> vpkTodo{p_pkNode};
    while (!vpkTodo.empty() && !rxTable.m_xLives.empty()) {
        const CPropDB::CNode* pkNode = vpkTodo.back();
        vpkTodo.pop_back();
        if (pkNode != p_pkNode || p_bSelf) {
            PropLifeEnd(rxTable, pkNode);
        }
        for (int32_t i = 0; i < pkNode->NumChildren(); ++i) {
            vpkTodo.push_back(pkNode->GetChild(i));
        }
    }
}

}  // namespace

CClassInstance::CLifePtr CZslNodeLives::Of(const CPropDB::CNode* p_pkNode)
{
    if (p_pkNode == nullptr) {
        return nullptr;
    }
    CPropLifeTable& rxTable = PropLifeTable();
    CClassInstance::CLifePtr& rpxLife = rxTable.m_xLives[p_pkNode];
    if (rpxLife == nullptr) {
        rpxLife = std::make_shared<CClassInstance::CLife>();
    }
    // This copy raises the use count to 2, so the prune below can't drop the life just made. The
    // reference into the table must not be used after it.
    CClassInstance::CLifePtr pxLife = rpxLife;
    if (rxTable.m_xLives.size() >= rxTable.m_iPruneAt) {
        PropLifePrune(rxTable);
    }
    return pxLife;
}

void CZslNodeLives::EndSubtree(const CPropDB::CNode* p_pkNode)
{
    PropLifeEndWalk(p_pkNode, true);
}

void CZslNodeLives::EndBelow(const CPropDB::CNode* p_pkNode)
{
    PropLifeEndWalk(p_pkNode, false);
}

int32_t CZslNodeLives::NumTracked()
{
    return static_cast<int32_t>(PropLifeTable().m_xLives.size());
}

// The body runs before m_xDB is destroyed, so the nodes are still there to walk.
CZslPropDB::~CZslPropDB()
{
    CZslNodeLives::EndSubtree(m_xDB.GetRoot());
}

void CZslPropDB::ReplaceTree(const CPropDB& p_krFrom)
{
    // Only the lives below the root end; the root's own goes on across the assignment.
    CZslNodeLives::EndBelow(m_xDB.GetRoot());
    m_xDB = p_krFrom;
    m_xDB.SetModified(false);
}
