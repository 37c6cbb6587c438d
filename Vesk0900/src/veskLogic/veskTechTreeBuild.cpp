// Building a definition's tree: its filters, by priority, applied to a copy
// of a start tree.
#include "veskLogic/veskTechTreeDef.h"
#include "veskLogic/veskTechTreeFilter.h"
#include "veskLogic/veskTechTreeLog.h"
#include "veskLogic/veskTechTreeMgr.h"

#include "yem/yLog.h"

#include <cstdlib>

namespace Vesk {

namespace {

// Parent chains are kept free of loops; this only bounds the recursion.
const int32_t kiMaxParentDepth = 64;

// Text that does not start with a number reads as 0. The node must exist, so an optional bound
// goes through Counts() first.
double NumberOf(const CPropDB::CNode* p_pkNode)
{
    return std::atof(p_pkNode->Value().c_str());
}

bool Counts(const CPropDB::CNode* p_pkNode)
{
    return p_pkNode != nullptr && !p_pkNode->Value().IsEmpty();
}

// Works out the new number in a double: value and op first, then the lower bound, then the upper
// one. Node "3" with op "add", value "10" and maxvalue "8" gives 13, which the bound cuts to
// "8.000000". With an empty value the op is not looked at and the bounds alone act on the number
// already there.
void ApplyNumeric(const CPropDB::CNode& p_krMod, const YStr& p_krOp, const YStr& p_krPath,
                  const CPropDB::CNode& p_krValue, CTechTree& p_rxTree)
{
    const CPropDB::CNode* pkMin = p_krMod.Find("minvalue");
    const CPropDB::CNode* pkMax = p_krMod.Find("maxvalue");
    const bool bValueCounts = Counts(&p_krValue);
    if (!bValueCounts && !Counts(pkMin) && pkMax == nullptr) {
        return;
    }
    CTechTree::CNode* pxNode = p_rxTree.GetNodeForWrite(p_krPath);
    if (pxNode == nullptr) {
        return;
    }
    double fX = std::atof(pxNode->GetValue().c_str());
    if (bValueCounts) {
        const double fV = NumberOf(&p_krValue);
        if (p_krOp == "add") {
            fX = fV + fX;
        } else if (p_krOp == "multiply") {
            fX = fV * fX;
        } else {
            // An op that is neither "add" nor "multiply" leaves the node's text as it was; the
            // bounds are not applied either.
            return;
        }
    }
    // Written as a negated compare so that a NaN, for which every compare is false, also ends up
    // at the bound. The upper bound comes second and so wins if the two cross.
    if (Counts(pkMin) && !(fX > NumberOf(pkMin))) {
        fX = NumberOf(pkMin);
    }
    if (Counts(pkMax) && !(fX < NumberOf(pkMax))) {
        fX = NumberOf(pkMax);
    }
    // The number goes back as text with six decimals, so the next modificator of this path starts
    // from the rounded value.
    pxNode->SetValue(YStr::Create("%f", fX));
}

// Any op but "sappend" is taken as removal, so the caller must pass just the two text ops. Removal
// replaces the operand text by nothing: "abc" without "b" becomes "ac".
void ApplyText(const YStr& p_krOp, const YStr& p_krPath, const YStr& p_krText, CTechTree& p_rxTree)
{
    if (p_krText.IsEmpty()) {
        return;
    }
    CTechTree::CNode* pxNode = p_rxTree.GetNodeForWrite(p_krPath);
    if (pxNode == nullptr) {
        return;
    }
    YStr sValue = pxNode->GetRawValue();
    if (p_krOp == "sappend") {
        sValue += p_krText;
    } else {
        sValue.Replace(p_krText.c_str(), "");
    }
    pxNode->SetValue(sValue);
}

}  // namespace

// The operand file is loaded before the node is asked for, so an empty name or a failed load
// leaves the tree untouched.
void CTechTreeMgr::ApplyFileOperand(const YStr& p_krPath, const CPropDB::CNode& p_krValue, bool p_bReplace,
                                    CTechTree& p_rxTree) const
{
    CPropDB xOperand;
    if (p_krValue.Value().IsEmpty() || !LoadOperandFile(p_krValue.Value(), xOperand)) {
        return;
    }
    if (CTechTree::CNode* pxNode = p_rxTree.GetNodeForWrite(p_krPath)) {
        pxNode->Merge(*xOperand.GetRoot(), p_bReplace);
    }
}

// Picks the action by the lower-cased op, so "Append" and "append" act alike. Ops that need no
// operand are dealt with before the value is looked up; for the others a missing value ends the
// call. What no branch claims falls through to ApplyNumeric().
void CTechTreeMgr::ApplyModificator(const CPropDB::CNode& p_krMod, CTechTree& p_rxTree) const
{
    const CPropDB::CNode* pkOp = p_krMod.Find("op");
    const CPropDB::CNode* pkPath = p_krMod.Find("path");
    if (pkOp == nullptr || pkPath == nullptr) {
        return;
    }
    const YStr sOp = pkOp->Value().ToLower();
    const YStr& krPath = pkPath->Value();
    if (sOp == "remove") {
        p_rxTree.Remove(krPath);
        return;
    }
    if (sOp == "invisible" || sOp == "visible") {
        if (CTechTree::CNode* pxNode = p_rxTree.GetNodeForWrite(krPath)) {
            pxNode->SetVisible(sOp == "visible");
        }
        return;
    }
    const CPropDB::CNode* pkValue = p_krMod.Find("value");
    if (pkValue == nullptr) {
        return;
    }
    if (sOp == "append" || sOp == "replace") {
        if (CTechTree::CNode* pxNode = p_rxTree.GetNodeForWrite(krPath)) {
            pxNode->Merge(*pkValue, sOp == "replace");
        }
    } else if (IsTechTreeFileOp(sOp)) {
        // ResolveFileOperands() turns a file op whose value names a file into plain "append" or
        // "replace" at load time. One with an empty value keeps its name and does nothing here.
        ApplyFileOperand(krPath, *pkValue, sOp == "replacefile", p_rxTree);
    } else if (sOp == "sappend" || sOp == "sremove") {
        ApplyText(sOp, krPath, pkValue->Value(), p_rxTree);
    } else {
        ApplyNumeric(p_krMod, sOp, krPath, *pkValue, p_rxTree);
    }
}

// The entry must have a node, which is why BuildInto() drops entries without one before it sorts.
double CTechTreeMgr::PriorityOf(int32_t p_iIndex) const
{
    double fPriority = 0.0;
    GetEntry(p_iIndex).m_pxNode->GetValue("priority", fPriority);
    return fPriority;
}

// Binary insertion by ascending priority; a filter meeting an equal
// priority goes in front of it.
void CTechTreeMgr::SortByPriority(DynArray<int32_t>& p_rviFilters) const
{
    DynArray<int32_t> viSorted;
    for (int32_t iFilter : p_rviFilters) {
        const double fNew = PriorityOf(iFilter);
        const int32_t iCount = viSorted.NumEntries();
        int32_t iLo = 0;
        int32_t iHi = iCount - 1;
        int32_t iMid = 0;
        bool bEqual = false;
        // The search leaves iMid on the last entry compared, and the new place is worked out from
        // there. Putting 4 into 1, 3, 5 tests 3, then 5, and stops with iMid at 2; since 3 is
        // smaller than 4, it goes in at 2.
        while (iLo <= iHi) {
            iMid = (iLo + iHi) / 2;
            const double fMid = PriorityOf(viSorted[iMid]);
            if (fMid == fNew) {
                // The place among equals depends on which one the search hits first. Four equal
                // filters A, B, C, D end up as C, D, B, A, and they are applied in that order.
                bEqual = true;
                break;
            }
            if (fNew > fMid) {
                iLo = iMid + 1;
            } else {
                iHi = iMid - 1;
            }
        }
        int32_t iPos = iMid;
        if (!bEqual && iCount > 0) {
            if (PriorityOf(viSorted[iMid]) < fNew) {
                iPos = iMid + 1;
            } else if (iMid > 0 && !(PriorityOf(viSorted[iMid - 1]) < fNew)) {
                iPos = iMid - 1;
            }
        }
        iPos = iPos < 0 ? 0 : (iPos > iCount ? iCount : iPos);
        viSorted.InsertEntry(iPos);
        viSorted[iPos] = iFilter;
    }
    p_rviFilters = viSorted;
}

// Goes up to the topmost parent first, copies the start tree there, and applies each definition's
// filters on the way back down. Priorities therefore order filters within one definition only: a
// parent's filter of priority 100 still runs before a child's of priority 1.
void CTechTreeMgr::BuildInto(const CTechTreeDef& p_krDef, const CTechTree& p_krStart, CTechTree& po_rxTree,
                             int32_t p_iDepth) const
{
    const CTechTreeDef* pkParent = p_krDef.GetParent();
    if (pkParent != nullptr && p_iDepth < kiMaxParentDepth) {
        BuildInto(*pkParent, p_krStart, po_rxTree, p_iDepth + 1);
    } else {
        // At the depth limit the remaining ancestors are left out and the build goes on from the
        // plain start tree.
        if (pkParent != nullptr) {
            TechTreeLog(kiLogError, "tech-tree definitions nest deeper than %d", kiMaxParentDepth);
        }
        po_rxTree = p_krStart;
    }
    DynArray<int32_t> viFilters;
    for (int32_t iIndex : p_krDef.GetActive()) {
        // GetEntry() answers an index outside the table with an empty entry, so stale indices are
        // weeded out here, before PriorityOf() uses the node.
        if (GetEntry(iIndex).m_pxNode != nullptr) {
            viFilters.AddEntry(iIndex);
        }
    }
    SortByPriority(viFilters);
    for (int32_t iIndex : viFilters) {
        const CPropDB::CNode* pkMods = GetEntry(iIndex).m_pxNode->Find("Modificators");
        for (int32_t i = 0; pkMods != nullptr && i < pkMods->NumChildren(); ++i) {
            ApplyModificator(*pkMods->GetChild(i), po_rxTree);
        }
    }
}

CTechTree CTechTreeMgr::BuildTechTree(const CTechTreeDef& p_krDef, const CTechTree& p_krStart) const
{
    CTechTree xTree;
    BuildInto(p_krDef, p_krStart, xTree, 0);
    return xTree;
}

// Starts from the tree that the "StartTT" blocks of the loaded files were merged into.
CTechTree CTechTreeMgr::GetTechTree(const CTechTreeDef& p_krDef) const
{
    return BuildTechTree(p_krDef, CTechTree(m_xStartTree));
}

CTechTree CTechTreeMgr::GetTechTree(const CTechTreeDef& p_krDef, const CTechTree& p_krStart) const
{
    return BuildTechTree(p_krDef, p_krStart);
}

}  // namespace Vesk
