#pragma once
// The client's classes for scripts: the landed CClientWrap module, then the
// player's request classes (CEvt_) with the object handle and handle list.
class CZSLProcess;

namespace bnd {

// False when the process refused a class.
bool RegisterClientClasses(CZSLProcess& p_rxProcess);

}  // namespace bnd
