/*
 * Checks the shape of a filter file's node tree before the loader takes its filters in. The check
 * goes down from groups to filters to their modificators and stops at the first bad node; on the
 * way back each level adds its own message to the caller's YOK. The file op test is shared by the
 * loader and the tree build, so both agree on which ops name a file.
 */
#include "veskLogic/veskTechTreeFilter.h"

namespace Vesk {

namespace {

// Returns false so that a check can report and leave in one statement.
bool Fail(YOK& po_rxErrors, const YStr& p_krMessage)
{
    po_rxErrors.AddError(p_krMessage);
    return false;
}

}  // namespace

// The compare is exact, so the op must have been lower-cased by the caller.
bool IsTechTreeFileOp(const YStr& p_krLowerOp)
{
    return p_krLowerOp == "appendfile" || p_krLowerOp == "replacefile";
}

bool ValidateTechTreeModificator(const CPropDB::CNode* p_pkNode, YOK& po_rxErrors)
{
    if (p_pkNode == nullptr) {
        return Fail(po_rxErrors, "validate modificator: no node given");
    }
    const char* pkName = p_pkNode->Name().c_str();
    const CPropDB::CNode* pkOp = p_pkNode->Find("op");
    if (pkOp == nullptr) {
        return Fail(po_rxErrors, YStr::Create("no operator found in %s", pkName));
    }
    if (p_pkNode->Find("path") == nullptr) {
        return Fail(po_rxErrors, YStr::Create("no path found in %s", pkName));
    }
    const YStr sOp = pkOp->Value().ToLower();
    // These three ops act on the path alone, and ApplyModificator() handles them before it looks
    // for a value. The op name itself is not checked, so an unknown one passes.
    const bool bNeedsValue = sOp != "remove" && sOp != "invisible" && sOp != "visible";
    if (bNeedsValue && p_pkNode->Find("value") == nullptr) {
        return Fail(po_rxErrors, YStr::Create("no value found in %s", pkName));
    }
    return true;
}

bool ValidateTechTreeFilter(const CPropDB::CNode* p_pkNode, YOK& po_rxErrors)
{
    if (p_pkNode == nullptr) {
        return Fail(po_rxErrors, "validate filter: no node given");
    }
    if (p_pkNode->Find("priority") != nullptr) {
        const CPropDB::CNode* pkMods = p_pkNode->Find("Modificators");
        if (pkMods == nullptr) {
            return Fail(po_rxErrors, YStr::Create("no modificators found in %s", p_pkNode->Name().c_str()));
        }
        for (int32_t i = 0; i < pkMods->NumChildren(); ++i) {
            const CPropDB::CNode* pkMod = pkMods->GetChild(i);
            if (!ValidateTechTreeModificator(pkMod, po_rxErrors)) {
                return Fail(po_rxErrors, YStr::Create("not valid modificator: %s", pkMod->Name().c_str()));
            }
        }
        return true;
    }
    // A node with neither a priority nor children ends up here, so a stray leaf among the filters
    // makes the whole block fail.
    if (p_pkNode->NumChildren() == 0) {
        return Fail(po_rxErrors, YStr::Create("no filters found in: %s", p_pkNode->Name().c_str()));
    }
    for (int32_t i = 0; i < p_pkNode->NumChildren(); ++i) {
        const CPropDB::CNode* pkChild = p_pkNode->GetChild(i);
        if (!ValidateTechTreeFilter(pkChild, po_rxErrors)) {
            return Fail(po_rxErrors, YStr::Create("not valid filter: %s", pkChild->Name().c_str()));
        }
    }
    return true;
}

}  // namespace Vesk
