#pragma once
// Checks of the "Filters" block of a filter file.
#include "yem/yOK.h"
#include "yem/yPropDB.h"

namespace Vesk {

// A node with a "priority" child is a filter, any other a group of filters
// or groups. False on the first failure at each level; each failing level
// adds its message to po_rxErrors, the innermost first.
bool ValidateTechTreeFilter(const CPropDB::CNode* p_pkNode, YOK& po_rxErrors);
bool ValidateTechTreeModificator(const CPropDB::CNode* p_pkNode, YOK& po_rxErrors);

// The op that file operands are resolved for ("appendfile", "replacefile").
bool IsTechTreeFileOp(const YStr& p_krLowerOp);

}  // namespace Vesk
