#pragma once
// Cloth components of drawn objects: the clock that turns game time into
// simulation steps, the target pose from the description, the simulated
// pose driving a skeleton pose, and the two-sided mesh into a stream.
#include "veskGfx/objrender/veskClothSim.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CGeneralObject;
class CGfxInstance;
struct SClothTail;
struct SObjPose;

// The per-component state of a graphic instance's cloth cache.
struct SClothComponentState
{
    Vec3 m_vLastPos;          // the world translation at the last step
    int64_t m_iLastStep = 0;  // game time up to which steps were taken
    int64_t m_iLastSeen = 0;  // game time of the last call
    std::vector<Vec3> m_vvPositions;
    std::vector<SClothCollider> m_vxColliders;
};

// One cloth call of the per-object pass.
struct SClothCall
{
    const CGeneralObject* m_pkObject = nullptr;
    int32_t m_iComponent = -1;
    float m_afMatrix[16] = {};
    CGfxInstance* m_pxInstance = nullptr;
    const SObjPose* m_pkPose = nullptr;
    Vec3 m_vForce;
    uint32_t m_iKeyLo = 0;
    uint32_t m_iKeyHi = 0;
    // The pass's evaluated-skeleton mask; a pose-driving cloth sets its bit.
    std::vector<bool>* m_pvbEvaluated = nullptr;
};

inline constexpr int64_t kiClothStepUs = 40000;
inline constexpr int64_t kiClothMostSteps = 5;
inline constexpr int64_t kiClothRestartSteps = 20;

// "ResetDist" of "ClothSim" (default 2.0), read once per process.
float ClothResetDistance();
// The cloth fields of the three cloth kinds; null for any other record.
const SClothTail* ObjClothTail(const uint8_t* p_pkRecord, uint32_t p_iType);

}  // namespace Vesk
