#pragma once
// Feedback pings: short-lived rings on the ground where the player clicked,
// drawn as ground marks that grow from size 0 to 2 while fading from white
// to black.
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace cln {

// The debris renderer's ground marks as the pings use them.
class IScapeGroundMarks
{
public:
    virtual ~IScapeGroundMarks() = default;

    virtual void AddGroundMark(const Vec3& p_krvPos, float p_fSize, float p_fFactorA, float p_fFactorB,
                               uint32_t p_iColorA, uint32_t p_iColorB) = 0;
};

class CScapePings
{
public:
    struct SPing
    {
        Vec3 m_vPos;
        float m_fAge = 0.0f;
    };

    void Add(const Vec3& p_krvPos);
    // One frame: queues a mark per ping and ages them; a null sink (ground
    // marks not running) still ages them so they do not pile up.
    void Update(IScapeGroundMarks* p_pxMarks);
    const std::vector<SPing>& GetPings() const { return m_vxPings; }
    void Clear() { m_vxPings.clear(); }

    // ARGB of the ring at the age: grey and alpha fall together.
    static uint32_t ColorAtAge(float p_fAge);

private:
    std::vector<SPing> m_vxPings;
};

}  // namespace cln
