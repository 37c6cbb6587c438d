#pragma once
// Bill clouds: clouds of small camera-facing quads, four vertices and six
// indices per particle. In the world-space layout (format 2) the material's
// vertex shader turns and sways each quad; in the screen-space layout
// (format 20) the builder projects the particle and writes a pre-transformed,
// lit quad itself. Sizes, colours, tiles and sway phases come from a seeded
// linear step, so a cloud looks the same every frame until its seed changes.
#include "yem/yMat.h"
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

class CShadingRecord;
class CVStreamWriter;
class IDebugLines;
struct SBillBlock;
struct SBillShading;
struct SSkeletonPose;

// What the builders read of the device.
struct SBillCloudView
{
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    Mat4 m_xWorldToScreen;  // view, projection and viewport, row vectors
};

// Handed from a builder to a quad writer.
struct SBillQuadParams
{
    float m_fAngle = 0.0f;  // sway, radians
    int32_t m_iShade = 0;
    int32_t m_iFirstVertex = 0;  // indices take its low 16 bits
    int32_t m_iRandom = 0;
};

// The three builders: one per kind of particle record, each with its own
// sway clock.
enum class EBillCloudMember : int32_t
{
    kFirstVersion = 0,  // type 1, 5-byte records
    kStoredPose = 1,    // type 0x80000001 without a pose, 13-byte records
    kSkinned = 2,       // type 0x80000001 blended over the pose's bones
};

struct SBillCloudArgs
{
    const uint8_t* m_pkComponent = nullptr;
    const SBillCloudView* m_pkView = nullptr;
    CVStreamWriter* m_pxWriter = nullptr;
    const Mat4* m_pkObject = nullptr;
    const Mat4* m_pkComponentMatrix = nullptr;
    const CShadingRecord* m_pkShading = nullptr;
    const SBillBlock* m_pkBlockOverride = nullptr;
    const SSkeletonPose* m_pkPose = nullptr;  // skinned member only
    const Vec3* m_pkPoseOrigin = nullptr;     // skinned member only
    // Kind (3 = box), centre, then half sizes or a radius.
    const uint8_t* m_pkVolume = nullptr;
    const Mat4* m_pkVolumeFrame = nullptr;
    IDebugLines* m_pxDebug = nullptr;
    bool m_bWorldSpace = false;
    const float* m_pkAtlas = nullptr;  // u offset, v offset, u size, v size
};

struct SBillCloudTweaks
{
    // "RenderTests2"/"DisableBillCloudSeeding": every seed 0.
    bool m_bDisableSeeding = false;
};

// Registered with the tweak hub on first use.
SBillCloudTweaks& BillCloudTweaks();

void BuildBillCloudStream(EBillCloudMember p_eMember, const SBillCloudArgs& p_krArgs);

// One quad and its indices; the cursors move past them.
bool WriteBillCloudQuadWorld(const SBillShading& p_krShading, uint8_t*& p_rpcVertices, uint16_t*& p_rpiIndices,
                             const Vec3& p_krvPos, SBillQuadParams& p_rxQuad, float p_fMinusSpeed, float p_fMinusPhase,
                             const float p_afAtlas[4]);
// False (nothing written) for a particle behind the camera.
bool WriteBillCloudQuadScreen(const SBillShading& p_krShading, const SBillCloudView& p_krView, uint8_t*& p_rpcVertices,
                              uint16_t*& p_rpiIndices, const Vec3& p_krvPos, const CShadingRecord& p_krRecord,
                              SBillQuadParams& p_rxQuad, const float p_afAtlas[4]);

}  // namespace Vesk
