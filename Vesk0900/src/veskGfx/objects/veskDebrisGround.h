#pragma once
// The ground under the debris renderer's geometry: the terrain's heights
// while the terrain is bound and started, else the heights callers give.
namespace Vesk {

class CTerrain;

class CDebrisGround
{
public:
    // Null: the terrain is not followed.
    CDebrisGround(const CTerrain* p_pkTerrain, float p_fFloor) : m_pkTerrain(p_pkTerrain), m_fFloor(p_fFloor) {}

    bool Follows() const { return m_pkTerrain != nullptr; }
    float Floor() const { return m_fFloor; }
    // Terrain height + lift, at least p_fLow; p_fGiven without terrain.
    float Z(float p_fX, float p_fY, float p_fLift, float p_fLow, float p_fGiven) const;

private:
    const CTerrain* m_pkTerrain;
    float m_fFloor;
};

}  // namespace Vesk
