// The bill-cloud builders: placement, shading volume, sway clock and seed
// once per cloud, then per particle its position, random step, sway and
// shade before one of the quad writers.
#include "veskGfx/objrender/veskBillCloudStream.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskDebugShapes.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/objrender/veskBoneMath.h"
#include "veskGfx/objrender/veskMeshCodec.h"
#include "veskGfx/objrender/veskSkeletonPose.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskObjShading.h"
#include "yem/yTweakHub.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

constexpr uint32_t kiBillDebugColour = 0xFFFF0000u;

// Lives across calls, one for each member, so that building one kind of cloud does not use up the
// elapsed time of another.
struct SBillMemberState
{
    uint32_t m_iPrevTime = 0;
    float m_fSwayClock = 0.0f;
    SBillQuadParams m_xQuad;
};

// The enum value is used as the index, so it must stay between 0 and 2.
SBillMemberState& BillMember(EBillCloudMember p_eMember)
{
    static SBillMemberState s_axMembers[3];
    return s_axMembers[static_cast<int32_t>(p_eMember)];
}

// The cloud as the builder sees it once per call.
struct SBillFrame
{
    SMeshAffine m_xParticle;  // codes to world
    Mat4 m_xInverse;          // of the frame
    Vec3 m_vCentre;
    Vec3 m_vExtent;
    // In the frame's own axes: the light direction scaled by half the extent.
    Vec3 m_vLightOffset;
    // Kept as reciprocals so that BillShade needs no division per particle.
    Vec3 m_vInvExtentSq;
};

// With row vectors the result applies the first matrix, then the second.
Mat4 BillMul(const Mat4& p_krA, const Mat4& p_krB)
{
    Mat4 xOut;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            xOut.m[4 * r + c] = p_krA.m[4 * r] * p_krB.m[c] + p_krA.m[4 * r + 1] * p_krB.m[4 + c] +
                                p_krA.m[4 * r + 2] * p_krB.m[8 + c] + p_krA.m[4 * r + 3] * p_krB.m[12 + c];
        }
    }
    return xOut;
}

Vec3 BillPoint(const Vec3& p_krv, const Mat4& p_krM)
{
    return BoneRotate(p_krv, p_krM) + Vec3(p_krM.m[12], p_krM.m[13], p_krM.m[14]);
}

// Finds the centre and full size of the ellipsoid used for shading, from the block's bounds or
// from an explicit volume.
void BillVolume(const SBillCloudArgs& p_krArgs, const SBillBlock& p_krBlock, const Mat4& p_krPlace,
                SBillFrame& p_rxFrame)
{
    const Vec3 vMin = p_krBlock.m_vMin.Get(), vMax = p_krBlock.m_vMax.Get();
    if (p_krArgs.m_pkVolume == nullptr) {
        p_rxFrame.m_vCentre = (BillPoint(vMin, p_krPlace) + BillPoint(vMax, p_krPlace)) * 0.5f;
        // The box size is enlarged by the square root of two, so a width of 2 becomes about 2.83.
        // Each axis is held at 0.01 or more, because BillSetUp divides by its square.
        const Vec3 vE = (vMax - vMin) * 1.4142135f;
        p_rxFrame.m_vExtent =
            Vec3(vE.x > 0.01f ? vE.x : 0.01f, vE.y > 0.01f ? vE.y : 0.01f, vE.z > 0.01f ? vE.z : 0.01f);
        return;
    }
    SVolume xVolume;
    std::memcpy(&xVolume, p_krArgs.m_pkVolume, sizeof xVolume);
    const Mat4& krFrame = p_krArgs.m_pkVolumeFrame != nullptr ? *p_krArgs.m_pkVolumeFrame : *p_krArgs.m_pkObject;
    p_rxFrame.m_vCentre = BillPoint(xVolume.m_vCentre.Get(), krFrame);
    // A skinned cloud's particles are blended relative to the pose origin.
    if (p_krArgs.m_pkPoseOrigin != nullptr) {
        p_rxFrame.m_vCentre = p_rxFrame.m_vCentre - *p_krArgs.m_pkPoseOrigin;
    }
    const Vec3 vHalf = xVolume.m_vSize.Get();
    // Sizes are halves and get doubled. Kind 3 has one per axis, the others use x throughout: (1,
    // 2, 3) gives (2, 4, 6) or (2, 2, 2).
    p_rxFrame.m_vExtent = xVolume.m_iKind == 3 ? vHalf * 2.0f : Vec3(vHalf.x, vHalf.x, vHalf.x) * 2.0f;
}

// Draws the shading volume and a line for the light offset. The pose origin is added back, since a
// skinned cloud's centre is stored relative to it.
void BillDebug(const SBillCloudArgs& p_krArgs, const SBillFrame& p_krFrame, const Mat4& p_krFrameMatrix)
{
    const Mat4& krAxes = p_krArgs.m_pkVolumeFrame != nullptr ? *p_krArgs.m_pkVolumeFrame : *p_krArgs.m_pkObject;
    const Vec3 vShift = p_krArgs.m_pkPoseOrigin != nullptr ? *p_krArgs.m_pkPoseOrigin : Vec3();
    Mat4 xCircle = krAxes;
    const float afScale[3] = {p_krFrame.m_vExtent.x, p_krFrame.m_vExtent.y, p_krFrame.m_vExtent.z};
    // Scaling the rows by the full extent suits the circles of radius 0.5 below: an extent of 2
    // draws a radius of 1.
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            xCircle.m[4 * r + c] *= afScale[r];
        }
    }
    const Vec3 vCentre = p_krFrame.m_vCentre + vShift;
    xCircle.m[12] = vCentre.x;
    xCircle.m[13] = vCentre.y;
    xCircle.m[14] = vCentre.z;
    std::vector<Vec3> vxPoints;
    DebugCircleLines(Vec3(), 0.5f, 2.0f, vxPoints);
    // The points come in pairs, one pair for each line.
    for (size_t i = 0; i + 1 < vxPoints.size(); i += 2) {
        p_krArgs.m_pxDebug->DrawGradientLine(DebugTransform(xCircle, vxPoints[i]),
                                             DebugTransform(xCircle, vxPoints[i + 1]), kiBillDebugColour,
                                             kiBillDebugColour);
    }
    const Vec3 vBack = BoneRotate(p_krFrame.m_vLightOffset, p_krFrameMatrix);
    p_krArgs.m_pxDebug->DrawGradientLine(vCentre, vCentre - vBack, kiBillDebugColour, kiBillDebugColour);
}

// The order matters: the light offset needs both the inverse frame and the extent, and the debug
// drawing needs the finished offset.
SBillFrame BillSetUp(const SBillCloudArgs& p_krArgs, const SBillBlock& p_krBlock)
{
    SBillFrame xFrame;
    const Mat4 xPlace = BillMul(*p_krArgs.m_pkComponentMatrix, *p_krArgs.m_pkObject);
    const float afMin[3] = {p_krBlock.m_vMin.x, p_krBlock.m_vMin.y, p_krBlock.m_vMin.z};
    const float afMax[3] = {p_krBlock.m_vMax.x, p_krBlock.m_vMax.y, p_krBlock.m_vMax.z};
    xFrame.m_xParticle = MeshDequantWorld(afMin, afMax, xPlace.m);
    const Mat4 xFrameMatrix = p_krArgs.m_pkVolumeFrame != nullptr ? BillMul(xPlace, *p_krArgs.m_pkVolumeFrame) : xPlace;
    BillVolume(p_krArgs, p_krBlock, xPlace, xFrame);
    xFrameMatrix.Invert(xFrame.m_xInverse);
    // The light is turned into the frame's axes, where BillShade measures its distances.
    const Vec3 vLight = BoneRotate(p_krArgs.m_pkShading->m_vLightDir, xFrame.m_xInverse);
    xFrame.m_vLightOffset = Vec3(vLight.x * xFrame.m_vExtent.x * 0.5f, vLight.y * xFrame.m_vExtent.y * 0.5f,
                                 vLight.z * xFrame.m_vExtent.z * 0.5f);
    if (p_krArgs.m_pxDebug != nullptr) {
        BillDebug(p_krArgs, xFrame, xFrameMatrix);
    }
    const Vec3& krvE = xFrame.m_vExtent;
    xFrame.m_vInvExtentSq = Vec3(1.0f / (krvE.x * krvE.x), 1.0f / (krvE.y * krvE.y), 1.0f / (krvE.z * krvE.z));
    return xFrame;
}

// Gives the start of the cloud's random sequence. It holds for one reseed period and then changes,
// which gives the particles a new look. With period 2, time 5000 and seed 7 it is (5000 / 2000) ^
// 7 = 5.
uint32_t BillSeed(const SBillShading& p_krS, uint32_t p_iTime, uint32_t p_iQuadSeed)
{
    if (BillCloudTweaks().m_bDisableSeeding) {
        return 0;
    }
    const float fPeriod = p_krS.m_fReseedPeriod;
    // Periods this short keep one seed for good. At the limit the divisor below is 1, so it cannot
    // reach zero; a NaN ends up here too.
    if (!(fPeriod >= 0.001f)) {
        return p_iQuadSeed;
    }
    // A period past the clock's range never reseeds.
    const float fUnits = std::min(fPeriod * 1000.0f, 4294967040.0f);
    return (p_iTime / static_cast<uint32_t>(fUnits)) ^ p_iQuadSeed;
}

// The position code takes five bytes. They are copied into a zeroed word so that the bytes after
// it, bone indices or the next record, do not reach the decoder.
Vec3 BillParticle(const uint8_t* p_pkRec, const SMeshAffine& p_krM)
{
    uint8_t acWord[8] = {};
    std::memcpy(acWord, p_pkRec, 5);
    float afPos[3];
    MeshDecodePosition(p_krM, acWord, afPos);
    return Vec3(afPos[0], afPos[1], afPos[2]);
}

// The sum of the weighted bone products, stopping at the first 0xFF.
Vec3 BillSkin(const uint8_t* p_pkRec, const Vec3& p_krvLocal, const SSkeletonPose& p_krPose)
{
    Vec3 vSum;
    // Bytes 5 to 8 hold bone indices and bytes 9 to 12 their weights, where 255 is full weight and
    // 51 is 0.2. The weights are used as stored, without being normalised.
    for (int32_t j = 0; j < 4 && p_pkRec[5 + j] != 0xFF; ++j) {
        const float fWeight = static_cast<float>(p_pkRec[9 + j]) / 255.0f;
        vSum += BillPoint(p_krvLocal, p_krPose.m_axSkin[p_pkRec[5 + j]]) * fWeight;
    }
    return vSum;
}

// Measures how far the particle lies from the point one light offset away from the centre,
// relative to the extent. The result is subtracted from the brightness, so a larger value is
// darker.
int32_t BillShade(const Vec3& p_krvRel, const SBillFrame& p_krFrame, uint8_t p_iStrength)
{
    const Vec3 vL = BoneRotate(p_krvRel, p_krFrame.m_xInverse) + p_krFrame.m_vLightOffset;
    const float fD = std::sqrt(vL.x * vL.x * p_krFrame.m_vInvExtentSq.x + vL.y * vL.y * p_krFrame.m_vInvExtentSq.y +
                               vL.z * vL.z * p_krFrame.m_vInvExtentSq.z);
    const float fV = std::clamp(fD * static_cast<float>(p_iStrength) * 0.01f, 0.0f, 1.0f);
    // The distance term 0 gives -25, which brightens a little, 0.5 gives 166 and 1 gives 358.
    return static_cast<int32_t>(256.0f * (1.5f * fV - 0.1f));
}

// Reads every member's shading through the first record type, so the skinned record must keep its
// shading at the same offset.
const SBillShading& BillShadingOf(const uint8_t* p_pkComponent)
{
    return reinterpret_cast<const SBillCloudRec*>(p_pkComponent)->m_xShading;
}

// The block does not share one layout, so the member decides which record type is read.
const SBillBlock& BillBlockOf(EBillCloudMember p_eMember, const uint8_t* p_pkComponent)
{
    if (p_eMember == EBillCloudMember::kFirstVersion) {
        return reinterpret_cast<const SBillCloudRec*>(p_pkComponent)->m_xBlock;
    }
    return reinterpret_cast<const SBillCloudSkinnedRec*>(p_pkComponent)->m_xBlock;
}

}  // namespace

// The tweak object holds a pointer to the flag, so the settings are declared first. Both are made
// on the first call, after which the flag can be switched while running.
SBillCloudTweaks& BillCloudTweaks()
{
    static SBillCloudTweaks s_xTweaks;
    static YTweakBool s_xSeeding("RenderTests2", "DisableBillCloudSeeding", &s_xTweaks.m_bDisableSeeding);
    return s_xTweaks;
}

// Builds one cloud into the stream writer. Missing arguments end the call before the clock is
// touched; a view is required for screen-space output alone.
void BuildBillCloudStream(EBillCloudMember p_eMember, const SBillCloudArgs& p_krArgs)
{
    if (p_krArgs.m_pkComponent == nullptr || p_krArgs.m_pxWriter == nullptr || p_krArgs.m_pkObject == nullptr ||
        p_krArgs.m_pkComponentMatrix == nullptr || p_krArgs.m_pkShading == nullptr ||
        (!p_krArgs.m_bWorldSpace && p_krArgs.m_pkView == nullptr)) {
        return;
    }
    SBillMemberState& rxState = BillMember(p_eMember);
    const SBillShading& krS = BillShadingOf(p_krArgs.m_pkComponent);
    const SBillBlock& krBlock = p_krArgs.m_pkBlockOverride != nullptr ? *p_krArgs.m_pkBlockOverride
                                                                      : BillBlockOf(p_eMember, p_krArgs.m_pkComponent);
    // A skinned cloud without a pose is placed like a rigid one, though its records keep their
    // longer stride.
    const bool bSkinned = p_eMember == EBillCloudMember::kSkinned && p_krArgs.m_pkPose != nullptr;
    const Vec3 vOrigin = bSkinned && p_krArgs.m_pkPoseOrigin != nullptr ? *p_krArgs.m_pkPoseOrigin : Vec3();
    // The copy carries a pose origin exactly when the cloud is skinned, which is what BillVolume
    // and BillDebug test for.
    SBillCloudArgs xArgs = p_krArgs;
    xArgs.m_pkPoseOrigin = bSkinned ? &vOrigin : nullptr;
    const SBillFrame xFrame = BillSetUp(xArgs, krBlock);
    const auto iTime = static_cast<uint32_t>(static_cast<uint64_t>(GetGameTimeUs()) >> 10);
    // The difference is taken unsigned and read as signed, so a wrap of the time does no harm. A
    // second cloud of the same member at the same time adds 0, so the clock does not run faster
    // with more clouds. Sixteen units add 0.008.
    rxState.m_fSwayClock += static_cast<float>(static_cast<int32_t>(iTime - rxState.m_iPrevTime)) * 0.0005f;
    rxState.m_iPrevTime = iTime;
    uint32_t iSeed = BillSeed(krS, iTime, p_krArgs.m_pkShading->m_iBillSeed);
    // A block without particle records draws nothing, whatever its count.
    if (krBlock.m_iCount == 0 || krBlock.m_xParticles.IsNone()) {
        return;
    }
    const uint32_t iCount = krBlock.m_iCount;
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iFirst = 0;
    // Reserves room for every particle, before it is known which ones the screen writer will
    // reject.
    if (!p_krArgs.m_pxWriter->Lock(4 * iCount, 6 * iCount, pVertices, piIndices, iFirst)) {
        return;
    }
    SBillQuadParams& rxQuad = rxState.m_xQuad;
    rxQuad.m_iFirstVertex = iFirst;
    auto* pcVertices = static_cast<uint8_t*>(pVertices);
    // Five position bytes, plus four bone indices and four weights in the longer record.
    const int32_t iStride = p_eMember == EBillCloudMember::kFirstVersion ? 5 : 13;
    const uint8_t* pkRec = krBlock.m_xParticles.Get();
    const float afNoAtlas[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float* pkAtlas = p_krArgs.m_pkAtlas != nullptr ? p_krArgs.m_pkAtlas : afNoAtlas;
    uint32_t iSkipped = 0;
    for (uint32_t i = 0; i < iCount; ++i, pkRec += iStride) {
        // The cloud's sequence moves one step per record, and the writer draws from a copy in
        // m_iRandom. A rejected particle or a different number of draws therefore leaves the
        // following particles unchanged.
        iSeed = iSeed * 214013u + 2531011u;
        const auto iR = static_cast<int32_t>((iSeed >> 16) & 0x7FFFu);
        rxQuad.m_iRandom = iR;
        const bool bStill = (krS.m_iBillFlags & 1u) != 0;
        // The random value also sets the sway: 16384 gives phase 0.5 and speed 1.125. The angle
        // stays within pi/16 either way. Bit 0 of the flags holds the quads still.
        const float fPhase = bStill ? 0.0f : static_cast<float>(iR) / 32768.0f;
        const float fSpeed = bStill ? 0.0f : 1.0f + fPhase * 0.25f;
        rxQuad.m_fAngle = bStill ? 0.0f : std::sin(fSpeed * rxState.m_fSwayClock + fPhase) * 0.19634954f;
        Vec3 vPos = BillParticle(pkRec, xFrame.m_xParticle);
        Vec3 vRel = vPos - xFrame.m_vCentre;
        if (bSkinned) {
            // The shade uses the blended position before the origin is added, matching the centre,
            // which had the origin taken off. The position to draw needs it added.
            const Vec3 vBlend = BillSkin(pkRec, vPos, *p_krArgs.m_pkPose);
            vRel = vBlend - xFrame.m_vCentre;
            vPos = vBlend + vOrigin;
        }
        // Has to be set before the writer runs, as the brightness is computed from it.
        rxQuad.m_iShade = BillShade(vRel, xFrame, krS.m_iShadeStrength);
        const bool bWritten =
            p_krArgs.m_bWorldSpace
                ? WriteBillCloudQuadWorld(krS, pcVertices, piIndices, vPos, rxQuad, -fSpeed, -fPhase, pkAtlas)
                : WriteBillCloudQuadScreen(krS, *p_krArgs.m_pkView, pcVertices, piIndices, vPos, *p_krArgs.m_pkShading,
                                           rxQuad, pkAtlas);
        if (bWritten) {
            // Moves on for written quads alone, so the indices stay in step with vertices packed
            // without gaps.
            rxQuad.m_iFirstVertex += 4;
        } else {
            ++iSkipped;
        }
    }
    // Rejected particles leave an unfilled tail in the reserved range, 4 vertices and 6 indices
    // each; 3 of them pass 12 and 18.
    if (iSkipped != 0) {
        p_krArgs.m_pxWriter->Advance(4 * iSkipped, 6 * iSkipped);
    }
}

}  // namespace Vesk
