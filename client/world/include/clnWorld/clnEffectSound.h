#pragma once
// IEffectSound: how effects play their sounds, a 3D sound event by name at a
// position. CEffectSoundEvents plays them through the client sound events;
// before those exist it plays nothing (one Info line).
#include "yem/yStr.h"
#include "yem/yVec.h"

namespace cln {

class IEffectSound
{
public:
    virtual ~IEffectSound() = default;
    // True when it plays.
    virtual bool Play3DSound(const YStr& p_krName, const Vec3& p_krvPos) = 0;
};

class CEffectSoundEvents : public IEffectSound
{
public:
    bool Play3DSound(const YStr& p_krName, const Vec3& p_krvPos) override;

private:
    bool m_bAbsentLogged = false;
};

}  // namespace cln
