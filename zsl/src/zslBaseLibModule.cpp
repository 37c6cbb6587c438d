/*
 * Registers the base library's script classes with a process, reporting success.
 */
#include "zslBaseLib.zslbind.h"
#include "zslLibModule.h"

bool RegisterBaseLibraryClasses(CZSLProcess& p_rxProcess)
{
    return ZslRegister_zslBaseLib(&p_rxProcess);
}
