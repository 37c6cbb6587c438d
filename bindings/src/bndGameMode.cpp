/*
 * Drops CGameWrap's old static procedure references, then registers the game mode's classes with a
 * process.
 */
#include "bindings/bndGameMode.h"

#include "bndGameMode.zslbind.h"
#include "bndGameModeNatives.h"

namespace bnd {

bool RegisterGameModeClasses(CZSLProcess& p_rxProcess)
{
    ForgetGameWrapStatics();
    return ZslRegister_bndGameMode(&p_rxProcess);
}

}  // namespace bnd
