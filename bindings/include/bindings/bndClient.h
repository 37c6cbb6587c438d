#pragma once
// The client's classes for scripts: the 134 classes of the client batch in
// their fixed order, with the "h" prefix of the sound handle.
class CZSLProcess;

namespace bnd {

// False when the process refused a class.
bool RegisterClientClasses(CZSLProcess& p_rxProcess);

}  // namespace bnd
