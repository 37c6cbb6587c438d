#pragma once
// The game mode's classes for scripts: the eleven classes registered after
// the common batches (the game-mode wrapper, the game, its client and
// player, the spirit manager, the map list and four HUD windows).
class CZSLProcess;

namespace bnd {

// False when the process refused a class.
bool RegisterGameModeClasses(CZSLProcess& p_rxProcess);

}  // namespace bnd
