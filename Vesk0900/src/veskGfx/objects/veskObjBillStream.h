#pragma once
// One bill cloud handed from the per-object pass to the renderer's stream
// function.
#include "veskGfx/objrender/veskBillCloudStream.h"

#include <cstdint>

namespace Vesk {

struct SBillBlock;
struct SObjPose;

struct SBillStreamRequest
{
    EBillCloudMember m_eMember = EBillCloudMember::kFirstVersion;
    const uint8_t* m_pkComponent = nullptr;
    const SBillBlock* m_pkBlock = nullptr;  // null: the component's own
    int32_t m_iMaterial = -1;
    float m_afWorld[16] = {};
    float m_afFrame[16] = {};
    const void* m_pkAnimation = nullptr;  // instance key: the animation record
    const SObjPose* m_pkPose = nullptr;   // skinned member only
    Vec3 m_vPosition;                     // skinned member only
    const uint8_t* m_pkVolume = nullptr;
    const float* m_pkVolumeFrame = nullptr;
    const void* m_pkClientObject = nullptr;
    uint32_t m_iKeyLo = 0;
    uint32_t m_iKeyHi = 0;
    bool m_bCacheable = false;
};

}  // namespace Vesk
