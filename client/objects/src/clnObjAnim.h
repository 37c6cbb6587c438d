#pragma once
// What the animation and path rules of a client object share: the
// settings read once, the entry's records and the description's animations.
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace ZEM {
struct CGfxSetEntry;
}  // namespace ZEM

namespace cln {

class IObjDesc;

struct TObjAnimSettings
{
    int32_t m_iHitFramesIn = 4;
    int32_t m_iHitFramesOut = 7;
    bool m_bHitUseB = false;
    bool m_bHitAddObjSpace = false;
    bool m_bHitBlend = true;
    float m_fHitWeight = 0.3f;
    Vec3 m_vRideMassCenter{0.0f, 0.0f, 1.0f};
    float m_fRideDamping = 0.4f;
    bool m_bWalkPathSmoothing = true;
    bool m_bWalkPathTurnLayers = true;
};

// Read on first use (missing keys are created with their defaults).
const TObjAnimSettings& ObjAnimSettings();
// Tests set values of their own; the next read takes them.
TObjAnimSettings& ObjAnimSettingsForTest();

inline constexpr double kfObjAnimFps = 25.0;

// The index of the entry's animation record of that name; -1 when none.
int32_t ObjAnimFind(const ZEM::CGfxSetEntry& p_krEntry, const YStr& p_krsName);
// The frame count of a description animation; 0 for an index outside the
// description or an animation without frames.
int32_t ObjAnimFrames(const IObjDesc* p_pkDesc, int32_t p_iAnim);
// Field p_iField of the entry's first description record; -1 without one.
int32_t ObjAnimField(const ZEM::CGfxSetEntry& p_krEntry, int32_t p_iField);
// The yaw about the vertical axis of a unit quaternion.
float ObjAnimYaw(float p_fX, float p_fY, float p_fZ, float p_fW);

}  // namespace cln
