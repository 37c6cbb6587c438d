// The shared batch's registration.
#include "bindings/bndShared.h"

#include "bndShared.zslbind.h"

namespace bnd {

bool RegisterSharedClasses(CZSLProcess& p_rxProcess)
{
    return ZslRegister_bndShared(&p_rxProcess);
}

}  // namespace bnd
