/*
 * Creates quest ids; a failed generation yields a default CGuid.
 */
#include "zem/zemQuest.h"

namespace ZEM {

CGuid CQuest::NewGuid()
{
    CGuid xGuid;
    if (!xGuid.Generate()) {
        return CGuid();
    }
    return xGuid;
}

}  // namespace ZEM
