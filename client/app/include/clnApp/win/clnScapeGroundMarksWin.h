#pragma once
// The terrain pings' ground marks: queued on the scene pass's debris
// renderer of the engine's module set.
#include "clnObjects/clnScapePings.h"

namespace Vesk {
class IDebrisScene;
}

namespace cln {

class CScapeGroundMarksWin : public IScapeGroundMarks
{
public:
    explicit CScapeGroundMarksWin(Vesk::IDebrisScene& p_rxDebris) : m_rxDebris(p_rxDebris) {}

    void AddGroundMark(const Vec3& p_krvPos, float p_fSize, float p_fFactorA, float p_fFactorB, uint32_t p_iColorA,
                       uint32_t p_iColorB) override;

private:
    Vesk::IDebrisScene& m_rxDebris;
};

}  // namespace cln
