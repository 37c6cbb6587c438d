/*
 * Reads buff decal definitions from the children of a property tree's root into a list, either
 * from a tree already in memory or from a file.
 */
#include "clnObjects/clnBuffDecals.h"

#include "clnObjects/clnObjLog.h"
#include "yem/yPropDB.h"
#include "zem/zemLog.h"

namespace cln {

void ReadBuffDecals(const CPropDB& p_krTree, std::vector<TBuffDecal>& po_rvDecals)
{
    const CPropDB::CNode* pkTop = p_krTree.GetRoot();
    const int32_t iCount = pkTop != nullptr ? pkTop->NumChildren() : 0;
    for (int32_t i = 0; i < iCount; ++i) {
        const CPropDB::CNode* pkNode = pkTop->GetChild(i);
        TBuffDecal xDecal;
        // An entry without an attribute or a tile is skipped, and the rest are still read.
        if (pkNode == nullptr || !pkNode->GetValue("attrib", xDecal.m_sAttrib) ||
            !pkNode->GetValue("tile", xDecal.m_iTile)) {
            continue;
        }
        // A missing or out-of-range visibility becomes 0; the decal itself is kept.
        if (!pkNode->GetValue("visibility", xDecal.m_iVisibility) || xDecal.m_iVisibility < 0 ||
            xDecal.m_iVisibility > TBuffDecal::kiMaxVisibility) {
            xDecal.m_iVisibility = 0;
        }
        po_rvDecals.push_back(xDecal);
    }
}

bool LoadBuffDecals(const YStr& p_krPath, std::vector<TBuffDecal>& po_rvDecals)
{
    // Cleared before the load, so a failed load leaves an empty list, not the old one.
    po_rvDecals.clear();
    CPropDB xTree;
    if (!xTree.Load(p_krPath.c_str()).IsOk()) {
        ZEM::LogPrint(kpkObjMgrChannel, kiLogWarn, "Can't load decal definitions");
        return false;
    }
    ReadBuffDecals(xTree, po_rvDecals);
    return true;
}

}  // namespace cln
