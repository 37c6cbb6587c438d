#pragma once
// The shared game model's classes for scripts: version, system, settings,
// time, attribute sets, handles and lists, game objects, players, level
// information and the rest of the 55, registered as one batch after the
// base library's, the engine logic and the UI toolkit batches.
class CZSLProcess;

namespace bnd {

// Registers the 55 classes in their fixed order after the types the process
// has; false when the process refused one.
bool RegisterSharedClasses(CZSLProcess& p_rxProcess);

}  // namespace bnd
