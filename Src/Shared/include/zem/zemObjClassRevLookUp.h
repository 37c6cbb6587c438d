#pragma once
// The reverse of the tech tree's build actions: which units can be built at
// a building. Adds "RevLookUp/BLDG/<building>/<unit>" below the root, read
// by path like every other part of the tree.
namespace Vesk {
class CTechTree;
}

namespace ZEM {

// Replaces an older "RevLookUp"; without "/Actions" none is made.
void BuildRevLookUp(Vesk::CTechTree& p_rxTree);
// The same on the tech-tree manager's start tree.
void BuildRevLookUp();

}  // namespace ZEM
