#pragma once
// The client object query by region name, for the layers above the objects.
#include "clnObjects/clnClntHndl.h"
#include "yem/yStr.h"

#include <vector>

namespace cln {

// The live client objects the object query finds for the named region:
// those near its areas, the whole map for a name no region has; none
// without an object manager.
std::vector<CClntHndl> QueryRegionObjs(const YStr& p_krRegion);

}  // namespace cln
