#pragma once
// The engine's logic classes for scripts: the engine configuration, the drag
// box and formation preview, game time, and the tech tree with its nodes,
// definitions, change descriptions and manager, registered as one batch.
class CZSLProcess;

namespace bnd {

// Registers the eleven classes in their fixed order after the types the
// process has; false when the process refused one.
bool RegisterEngineLogicClasses(CZSLProcess& p_rxProcess);

}  // namespace bnd
