/*
 * Finds a region's objects by running a query limited to that region and copies the handles found
 * into a vector, empty if none.
 */
#include "clnObjects/clnObjRegionQuery.h"

#include "clnObjQuery.h"

namespace cln {

std::vector<CClntHndl> QueryRegionObjs(const YStr& p_krRegion)
{
    CObjQueryCln xQuery;
    xQuery.SetRegion(p_krRegion);
    CObjList xFound;
    xQuery.Execute(xFound);
    std::vector<CClntHndl> vxFound;
    for (int32_t i = 0; i < xFound.NumEntries(); ++i) {
        vxFound.push_back(xFound[i]);
    }
    return vxFound;
}

}  // namespace cln
