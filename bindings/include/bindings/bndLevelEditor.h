#pragma once
// The level editor's classes for scripts: the 29 classes registered after
// the common batches in the level-editor run (the editor's wrap and mode,
// its terrain tools, level templates, atmosphere sound, event interface,
// command senders, undo classes and transform controllers).
class CZSLProcess;

namespace bnd {

// False when the process refused a class.
bool RegisterLevelEditorClasses(CZSLProcess& p_rxProcess);

}  // namespace bnd
