/*
 * Forwards a class name to the wall map's static lookup.
 */
#include "clnObjects/clnWallClasses.h"

#include "clnWallMapCln.h"

namespace cln {

int32_t WallPartOfClass(const YStr& p_krClass)
{
    return CWallMapCln::GetWallClass(p_krClass);
}

}  // namespace cln
