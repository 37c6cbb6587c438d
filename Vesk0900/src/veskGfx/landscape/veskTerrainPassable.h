#pragma once
// Whether a ground position counts as walkable: a walkable cell class, high
// enough ground and flat enough around (the passability debug view asks it
// for each of its sample points).
namespace Vesk {

class CTerrain;

// Null terrain, a position that is not finite or beyond the 32-bit range:
// false.
bool IsTerrainPointPassable(const CTerrain* p_pkTerrain, float p_fX, float p_fY);

}  // namespace Vesk
