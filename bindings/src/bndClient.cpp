// The client batch's registration.
#include "bindings/bndClient.h"

#include "bndClient.zslbind.h"
#include "clnApp/clnClientWrap.h"

namespace bnd {

bool RegisterClientClasses(CZSLProcess& p_rxProcess)
{
    const bool bWrap = cln::RegisterClientNatives(p_rxProcess);
    return ZslRegister_bndClient(&p_rxProcess) && bWrap;
}

}  // namespace bnd
