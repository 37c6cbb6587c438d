// Particle sources, collision points, link points and shading-volume frames
// of the per-object pass: positions and frames kept in the graphic
// instance's caches, every index checked against the cache it reads.
#include "veskCore/veskGeometry.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskParticleMgr.h"
#include "veskGfx/veskParticleRenderer.h"

#include "yem/yQuat.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr float kfLinkMarkerRadius = 0.2f;
constexpr uint32_t kiLinkMarkerColour = 0xFF8080FFu;
constexpr uint32_t kiRideMarkerColour = 0xFFFFFF00u;

// Treats the point as a row vector with w = 1, so floats 12 to 14 of the matrix are added as the
// translation. The fourth column is not read, which makes this fit for affine matrices only.
void PointsTransform(const float p_afIn[3], const float p_afM[16], float po_afOut[3])
{
    // The sum is built in a local array because each output component needs all three inputs; with
    // the copy at the end, p_afIn and po_afOut may be the same array.
    float afOut[3];
    for (int32_t i = 0; i < 3; ++i) {
        afOut[i] = p_afIn[0] * p_afM[i] + p_afIn[1] * p_afM[4 + i] + p_afIn[2] * p_afM[8 + i] + p_afM[12 + i];
    }
    std::memcpy(po_afOut, afOut, sizeof afOut);
}

// The row-vector rotation of a unit-form quaternion, translation zero.
void PointsQuatFrame(Quat p_xRot, float po_afOut[16])
{
    // p_xRot is a by-value copy, so normalising it leaves the caller's quaternion alone. A zero
    // length would divide by zero, hence the fallback to a default-constructed Quat.
    const float fLength =
        std::sqrt(p_xRot.x * p_xRot.x + p_xRot.y * p_xRot.y + p_xRot.z * p_xRot.z + p_xRot.w * p_xRot.w);
    if (fLength > 0.0f) {
        p_xRot = Quat(p_xRot.x / fLength, p_xRot.y / fLength, p_xRot.z / fLength, p_xRot.w / fLength);
    } else {
        p_xRot = Quat();
    }
    std::memset(po_afOut, 0, 16 * sizeof(float));
    // Each unit axis is rotated and its image stored as one row, because a row vector (1,0,0)
    // times the matrix picks out row 0. The memset has already cleared the fourth column and the
    // translation row.
    for (int32_t r = 0; r < 3; ++r) {
        Vec3 vAxis(r == 0 ? 1.0f : 0.0f, r == 1 ? 1.0f : 0.0f, r == 2 ? 1.0f : 0.0f);
        p_xRot.VecRotateU(vAxis);
        po_afOut[4 * r] = vAxis.x;
        po_afOut[4 * r + 1] = vAxis.y;
        po_afOut[4 * r + 2] = vAxis.z;
    }
    po_afOut[15] = 1.0f;
}

}  // namespace

// Returns true only after writing a point. On false po_afOut is untouched, so callers load it with
// the rest position first and may ignore the result.
bool ObjPointTrackAt(const SObjAnimKey& p_krAnim, float po_afOut[3])
{
    if (p_krAnim.m_pkData == nullptr) {
        return false;
    }
    // The type is read from a copy of the common head first; only a record that proves to be a
    // point track is then viewed as SPointTrackRec.
    SCompHead xHead;
    std::memcpy(&xHead, p_krAnim.m_pkData, sizeof xHead);
    if (xHead.m_iType != ObjType::kPointTrack) {
        return false;
    }
    const auto& krTrack = *reinterpret_cast<const SPointTrackRec*>(p_krAnim.m_pkData);
    // Bit 0 of the flags must be set and the key must be a real index: with 10 points, key 9 is
    // the last accepted and key 10 is refused.
    if ((krTrack.m_iTrackFlags & 1u) == 0 || krTrack.m_xPoints.IsEmpty() || p_krAnim.m_iKey < 0 ||
        p_krAnim.m_iKey >= krTrack.m_xPoints.m_iCount) {
        return false;
    }
    // Points are packed as three floats, so both the item stride and the copy are 12 bytes.
    std::memcpy(po_afOut, krTrack.m_xPoints.Item(p_krAnim.m_iKey, 12), 12);
    return true;
}

// Blends up to four bones into one frame. Indices and weights are packed one byte per influence,
// lowest byte first: indices 0xFFFF0503 with weights 0x00004080 use bone 3 at 128/255 and bone 5
// at 64/255, then stop at the 255. Rotations are combined as quaternions and translations as a
// weighted sum.
void BlendFrameByQuat(uint32_t p_iIndices, uint32_t p_iWeights, const SObjPose& p_krPose, float po_afOut[16])
{
    Quat xProduct;
    float afMove[3] = {};
    for (int32_t k = 0; k < 4; ++k) {
        const uint32_t iBone = (p_iIndices >> (8 * k)) & 0xFFu;
        // Index 255 ends the list, and so does a bone the pose does not hold: bone 2 needs (2 + 1)
        // * 16 = 48 floats. This is a break, so influences after the first such index are dropped
        // as well.
        if (iBone == 255u || size_t(iBone + 1) * 16 > p_krPose.m_vfBones.size()) {
            break;
        }
        const float* pkM = &p_krPose.m_vfBones[size_t(iBone) * 16];
        const float fW = float((p_iWeights >> (8 * k)) & 0xFFu) / 255.0f;
        Mat4 xBone;
        std::memcpy(xBone.m, pkM, sizeof xBone.m);
        Quat xRot;
        xRot.FromMat4(xBone);
        xRot.Scale(fW);
        // The weighted rotations are multiplied, not added. Quaternion products depend on order,
        // so the order of the influences in the packed word affects the result.
        xProduct = xProduct * xRot;
        for (int32_t i = 0; i < 3; ++i) {
            // The sum is not divided by the total weight, so the four bytes must add up to 255 for
            // a full-size translation.
            afMove[i] += fW * pkM[12 + i];
        }
    }
    // PointsQuatFrame normalises the product and writes all 16 floats, with a zero translation, so
    // the blended move has to be copied in afterwards.
    PointsQuatFrame(xProduct, po_afOut);
    std::memcpy(po_afOut + 12, afMove, sizeof afMove);
}

// Maps a component index to its particle handle, creating the handle on first use; -1 means there
// is none. It uses m_pxInstance and the particle manager unchecked, so the caller must have tested
// both, as DrawParticleSource does.
int32_t CObjRenderPass::GetParticleCache(int32_t p_iIndex, const uint8_t* p_pkRec)
{
    // The range packs the first index in the low 16 bits and the count in the high 16: 0x00030005
    // covers indices 5 to 7, which become slots 0 to 2.
    const int32_t iFirst = int32_t(m_krObject.m_iParticleRange & 0xFFFFu);
    const int32_t iCount = int32_t(m_krObject.m_iParticleRange >> 16);
    const int32_t iSlot = p_iIndex - iFirst;
    if (iSlot < 0 || iSlot >= iCount) {
        return -1;
    }
    if (m_pxInstance->m_pxParticles == nullptr) {
        m_pxInstance->m_pxParticles.reset(new CGfxParticleCache());
        m_pxInstance->m_pxParticles->m_viHandles.assign(size_t(iCount), -1);
    }
    std::vector<int32_t>& rviHandles = m_pxInstance->m_pxParticles->m_viHandles;
    // The vector keeps the size it had when the cache was made, so the slot is tested against it
    // as well as against the object's current count.
    if (size_t(iSlot) >= rviHandles.size()) {
        return -1;
    }
    // This is a reference into the cache, so a new handle is remembered for later draws. When
    // AllocHandle fails, the slot stays at -1 and the next draw tries again.
    int32_t& riHandle = rviHandles[size_t(iSlot)];
    if (riHandle == -1) {
        CParticleMgr& rxMgr = *m_rxRenderer.m_pxParticleMgr;
        riHandle = rxMgr.AllocHandle();
        if (riHandle != -1) {
            Mat4 xWorld;
            std::memcpy(xWorld.m, m_afWorld, sizeof xWorld.m);
            rxMgr.AllocComponentSource(riHandle, p_pkRec, 0, xWorld);
        }
    }
    return riHandle;
}

// Places the source, renders it, then reports its name and position. Plain sources may follow a
// point track; the other record type follows the bones of an evaluated pose.
void CObjRenderPass::DrawParticleSource(uint32_t p_iType, int32_t p_iIndex, const uint8_t* p_pkRec,
                                        const float p_afOffset[3], const SObjAnimKey& p_krAnim)
{
    CParticleMgr* pxMgr = m_rxRenderer.m_pxParticleMgr;
    if (pxMgr == nullptr || pxMgr->GetState() != CModule::kiStarted || m_pxInstance == nullptr) {
        return;
    }
    const int32_t iHandle = GetParticleCache(p_iIndex, p_pkRec);
    if (iHandle == -1) {
        return;
    }
    const auto& krRec = *reinterpret_cast<const SParticleRec*>(p_pkRec);
    float afPos[3] = {krRec.m_xEmitter.m_vPos.x, krRec.m_xEmitter.m_vPos.y, krRec.m_xEmitter.m_vPos.z};
    Mat4 xWorld;
    std::memcpy(xWorld.m, m_afWorld, sizeof xWorld.m);
    if (p_iType == ObjType::kParticleSource) {
        // The result is ignored on purpose: without a usable track, afPos keeps the emitter
        // position from the record.
        ObjPointTrackAt(p_krAnim, afPos);
        for (int32_t i = 0; i < 3; ++i) {
            afPos[i] += p_afOffset[i];
        }
        pxMgr->SetSourceTransform(iHandle, Vec3(afPos[0], afPos[1], afPos[2]), xWorld);
    } else {
        const auto& krSkinned = *reinterpret_cast<const SParticleSkinnedRec*>(p_pkRec);
        const SObjPose* pkPose = EvaluatedPose(int32_t(krSkinned.m_aiBones[0]));
        if (pkPose != nullptr) {
            float afBlended[3];
            BlendPoint(krSkinned.m_aiBones[1], krSkinned.m_aiBones[2], *pkPose, afPos, afBlended);
            Mat4 xInverse;
            // The blended point plus the pose root already has the object's rotation but not its
            // translation. Multiplying by the rotation part of the inverse brings it back to
            // object space, which is needed because xWorld is passed along with it. The inverse's
            // translation row is left out to match.
            xWorld.Invert(xInverse);
            for (int32_t i = 0; i < 3; ++i) {
                afBlended[i] += pkPose->m_afRoot[i];
            }
            for (int32_t i = 0; i < 3; ++i) {
                afPos[i] =
                    afBlended[0] * xInverse.m[i] + afBlended[1] * xInverse.m[4 + i] + afBlended[2] * xInverse.m[8 + i];
            }
        }
        pxMgr->SetSourceTransform(iHandle, Vec3(afPos[0], afPos[1], afPos[2]), xWorld);
        // Added after SetSourceTransform, so in this branch the offset reaches only the position
        // reported to OnParticleSource.
        for (int32_t i = 0; i < 3; ++i) {
            afPos[i] += p_afOffset[i];
        }
    }
    CParticleRenderer* pxRenderer = m_rxRenderer.m_pxParticleRenderer;
    if (pxRenderer != nullptr) {
        // Without a device the eye stays at the origin, and the source is still rendered.
        float afEye[3] = {};
        if (m_rxRenderer.m_pxDevice != nullptr) {
            m_rxRenderer.m_pxDevice->GetCameraEye(afEye);
        }
        pxRenderer->RenderSource(iHandle, xWorld, Vec3(afEye[0], afEye[1], afEye[2]), m_fShading,
                                 int32_t(m_rxRenderer.m_xShading.m_iFade), m_krObject.m_xMaterials.As<SMaterialList>(),
                                 m_rxRenderer.m_iPartyColor, m_rxRenderer.m_iPartyColorLevel);
    }
    // The two record types keep their tail at different places, so the type must choose the view
    // before the name is read.
    const SPartTail& krTail = p_iType == ObjType::kParticleSource
                                  ? krRec.m_xTail
                                  : reinterpret_cast<const SParticleSkinnedRec*>(p_pkRec)->m_xTail;
    const char* pkName = SObjStr::Text(krTail.m_xName);
    m_rxRenderer.OnParticleSource(pkName != nullptr ? pkName : "", afPos);
}

// Stores the world position of one collision shape in the instance's cache, at the ordinal the
// record itself carries rather than at the component index.
void CObjRenderPass::DrawCollision(uint32_t p_iType, const uint8_t* p_pkRec, const float p_afOffset[3],
                                   const SObjAnimKey& p_krAnim)
{
    const auto& krRec = *reinterpret_cast<const SPhysCollRec*>(p_pkRec);
    // Made on the first collision record drawn, with one zeroed point for each collision shape of
    // the object.
    if (m_pxInstance->m_pxCollision == nullptr) {
        m_pxInstance->m_pxCollision.reset(new CGfxPointCache());
        m_pxInstance->m_pxCollision->m_vxPoints.assign(m_krObject.m_iCollShapes, SGfxPoint{{0.0f, 0.0f, 0.0f}});
    }
    std::vector<SGfxPoint>& rvxPoints = m_pxInstance->m_pxCollision->m_vxPoints;
    const int32_t iOrdinal = krRec.m_iOrdinal;
    if (iOrdinal < 0 || size_t(iOrdinal) >= rvxPoints.size()) {
        return;
    }
    float afCentre[3] = {krRec.m_xVolume.m_vCentre.x, krRec.m_xVolume.m_vCentre.y, krRec.m_xVolume.m_vCentre.z};
    float afPoint[3];
    const SObjPose* pkPose = nullptr;
    if (p_iType == ObjType::kPhysCollSkinned) {
        pkPose = EvaluatedPose(int32_t(reinterpret_cast<const SPhysCollSkinnedRec*>(p_pkRec)->m_aiBones[0]));
    } else {
        ObjPointTrackAt(p_krAnim, afCentre);
    }
    // A posed point needs only the pose root and the world translation added. Without a pose, or
    // when the blend reports failure, the centre goes through the whole world matrix instead,
    // rotation included.
    if (pkPose != nullptr && BlendPointByBones(p_pkRec, *pkPose, afCentre, afPoint)) {
        for (int32_t i = 0; i < 3; ++i) {
            afPoint[i] += pkPose->m_afRoot[i] + m_afWorld[12 + i];
        }
    } else {
        PointsTransform(afCentre, m_afWorld, afPoint);
    }
    // The offset is added after the transform and so acts along world axes, whereas DrawLink adds
    // its offset before the transform.
    for (int32_t i = 0; i < 3; ++i) {
        rvxPoints[size_t(iOrdinal)].m_afXYZ[i] = afPoint[i] + p_afOffset[i];
    }
    if (IObjDebugDraw* pxDebug = HelperDraw()) {
        const float* pkP = rvxPoints[size_t(iOrdinal)].m_afXYZ;
        pxDebug->DrawCircle(Vec3(pkP[0], pkP[1], pkP[2]), krRec.m_xVolume.m_vSize.x, 0xFFFF8000u);
    }
}

// Yields null unless there is a device and helper volumes are switched on, so callers test the
// pointer and need not ask for the switch themselves.
IObjDebugDraw* CObjRenderPass::HelperDraw() const
{
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    return pxDevice != nullptr && CGFXObjRenderer::ShowHelperVolumes() ? pxDevice->GetDebugDraw() : nullptr;
}

// p_bRide must be true only when the link's ride index is valid, since the index is used here
// without a further check. The ride's second circle stands at the swayed place, joined to the link
// by a line.
void CObjRenderPass::DrawLinkMarkers(const SGfxLinkRecord& p_krLink, const Vec3& p_krvAt, bool p_bRide)
{
    IObjDebugDraw* pxDebug = HelperDraw();
    if (pxDebug == nullptr) {
        return;
    }
    pxDebug->DrawCircle(p_krvAt, kfLinkMarkerRadius, kiLinkMarkerColour);
    if (p_bRide) {
        const Vec3 vSwayed = p_krvAt + m_pxInstance->m_vxRides[p_krLink.m_iRide].m_vSway;
        pxDebug->DrawCircle(vSwayed, kfLinkMarkerRadius, kiRideMarkerColour);
        pxDebug->DrawLine(p_krvAt, vSwayed, kiRideMarkerColour);
    }
}

// Writes the world frame of a link into its record, and for skinned links also updates the ride
// attached to it.
void CObjRenderPass::DrawLink(uint32_t p_iType, int32_t p_iIndex, const uint8_t* p_pkRec, const float p_afOffset[3])
{
    const uint32_t iFirst = m_krObject.m_iLinkRange & 0xFFFFu;
    if (m_pxInstance == nullptr) {
        return;
    }
    const auto& krRec = *reinterpret_cast<const SLinkRec*>(p_pkRec);
    const float afPos[3] = {krRec.m_vPos.x + p_afOffset[0], krRec.m_vPos.y + p_afOffset[1],
                            krRec.m_vPos.z + p_afOffset[2]};
    IObjDebugDraw* pxDebug = HelperDraw();
    // A plain link's marker needs no record: it stands at the component's place.
    if (p_iType == ObjType::kLink && pxDebug != nullptr) {
        float afAt[3];
        PointsTransform(afPos, m_afWorld, afAt);
        pxDebug->DrawCircle(Vec3(afAt[0], afAt[1], afAt[2]), kfLinkMarkerRadius, kiLinkMarkerColour);
    }
    // A first index of 0xFFFF marks an object without a link range.
    if (iFirst == 0xFFFFu || p_iIndex < int32_t(iFirst)) {
        return;
    }
    // The map is indexed relative to the first link: with a first index of 12, component 14 reads
    // entry 2. The entry is in turn a record number, or kiNoLink.
    const int32_t iLink = p_iIndex - int32_t(iFirst);
    if (iLink >= CGfxInstance::kiLinkMap) {
        return;
    }
    const uint8_t iRecord = m_pxInstance->m_aiLinkMap[iLink];
    if (iRecord == CGfxInstance::kiNoLink || iRecord >= m_pxInstance->m_vxLinks.size()) {
        return;
    }
    SGfxLinkRecord& rxLink = m_pxInstance->m_vxLinks[iRecord];
    rxLink.m_iEvaluated = 1;
    float afLocal[16];
    // PointsQuatFrame clears the translation, so the position, offset included, goes in after it.
    PointsQuatFrame(Quat(krRec.m_xRot.x, krRec.m_xRot.y, krRec.m_xRot.z, krRec.m_xRot.w), afLocal);
    std::memcpy(afLocal + 12, afPos, sizeof afPos);
    const SObjPose* pkPose = nullptr;
    if (p_iType == ObjType::kLinkSkinned) {
        pkPose = EvaluatedPose(int32_t(reinterpret_cast<const SLinkSkinnedRec*>(p_pkRec)->m_aiBones[0]));
    }
    // As with collision points, the blended frame takes only the root and the world translation,
    // while the unposed frame is multiplied by the whole world matrix. A skinned link whose pose
    // is missing takes the second way.
    if (pkPose != nullptr) {
        const auto& krSkinned = *reinterpret_cast<const SLinkSkinnedRec*>(p_pkRec);
        BlendFrame(krSkinned.m_aiBones[1], krSkinned.m_aiBones[2], *pkPose, afLocal, rxLink.m_afFrame);
        for (int32_t i = 0; i < 3; ++i) {
            rxLink.m_afFrame[12 + i] += pkPose->m_afRoot[i] + m_afWorld[12 + i];
        }
    } else {
        ObjMatMul(afLocal, m_afWorld, rxLink.m_afFrame);
    }
    // Plain links are finished here; their marker was drawn before the record lookup.
    if (p_iType != ObjType::kLinkSkinned) {
        return;
    }
    const bool bRide = rxLink.m_iRide != CGfxInstance::kiNoLink && rxLink.m_iRide < m_pxInstance->m_vxRides.size();
    if (bRide) {
        Mat4 xWorld, xFrame;
        std::memcpy(xWorld.m, m_afWorld, sizeof xWorld.m);
        std::memcpy(xFrame.m, rxLink.m_afFrame, sizeof xFrame.m);
        // The ride needs the finished frame, so this follows the root and world additions. It also
        // precedes DrawLinkMarkers, which reads the sway of the same ride.
        m_pxInstance->m_vxRides[rxLink.m_iRide].Update(xWorld, xFrame);
    }
    DrawLinkMarkers(rxLink, Vec3(rxLink.m_afFrame[12], rxLink.m_afFrame[13], rxLink.m_afFrame[14]), bRide);
}

// Keeps one world frame per shading volume. On an early return the entry is left as it was: zeros
// in a fresh cache, otherwise the last frame written.
void CObjRenderPass::DrawShadingFrame(int32_t p_iIndex, const uint8_t* p_pkRec, const float p_afOffset[3])
{
    const int32_t iCount = m_krObject.m_iShadingVolumes;
    TGfxCachePtr<CGfxFrameCache>& rxCache = m_pxInstance->m_pxShadingFrames;
    // A changed volume count discards the whole cache, so the frames below match the current count
    // and iEntry can be tested against iCount alone.
    if (rxCache != nullptr && rxCache->m_vxFrames.size() != size_t(iCount)) {
        rxCache.reset();
    }
    if (rxCache == nullptr) {
        rxCache.reset(new CGfxFrameCache());
        rxCache->m_vxFrames.assign(size_t(iCount), std::array<float, 16>{});
    }
    const int32_t iEntry = p_iIndex - int32_t(m_krObject.m_iFirstShadingVolume);
    const auto& krRec = *reinterpret_cast<const SShadingVolumeSkinnedRec*>(p_pkRec);
    const SObjPose* pkPose = EvaluatedPose(int32_t(krRec.m_aiBones[0]));
    if (iEntry < 0 || iEntry >= iCount || pkPose == nullptr) {
        return;
    }
    float* pfFrame = rxCache->m_vxFrames[size_t(iEntry)].data();
    BlendFrameByQuat(krRec.m_aiBones[1], krRec.m_aiBones[2], *pkPose, pfFrame);
    // BlendFrameByQuat has overwritten the full matrix, so these additions start from a fresh
    // translation and do not pile up from draw to draw.
    for (int32_t i = 0; i < 3; ++i) {
        pfFrame[12 + i] += pkPose->m_afRoot[i] + m_afWorld[12 + i] + p_afOffset[i];
    }
}

}  // namespace Vesk
