// The client batch's registration.
#include "bindings/bndClient.h"

#include "bndClient.zslbind.h"

namespace bnd {

bool RegisterClientClasses(CZSLProcess& p_rxProcess)
{
    return ZslRegister_bndClient(&p_rxProcess);
}

}  // namespace bnd
