// PickComponent: the pass's walk over an object's components with its
// filters and skeleton evaluation, testing the mesh kinds' triangles.
#include "veskGfx/objects/veskObjPick.h"

#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr float kafPickWorldIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The skeleton's pose as the pass makes it, into the picking's own poses;
// false when it is not evaluated.
bool PickEvaluateSkeleton(const SObjAnimState* p_pkAnim, const SObjAnimKey& p_krKey, int32_t p_iIndex,
                          const uint8_t* p_pkRec, const float p_afWorld[16])
{
    // Running blends are enough to pose the skeleton without key data; with neither, there is no
    // pose.
    const bool bBlends =
        p_pkAnim != nullptr && p_pkAnim->m_pkBlends != nullptr && !p_pkAnim->m_pkBlends->Running().empty();
    if (p_pkAnim == nullptr || (p_krKey.m_pkData == nullptr && !bBlends)) {
        return false;
    }
    const std::vector<SObjAnimLayer> vxLayers =
        bBlends ? CollectAnimLayers(p_pkAnim->m_pkBlends->Running(), p_iIndex) : std::vector<SObjAnimLayer>();
    const int32_t iSlot = reinterpret_cast<const SSkeletonRec*>(p_pkRec)->m_iSlot;
    std::vector<SObjPose>& rvxPoses = ObjPickPoses();
    // The caller sizes the poses before its walk; a slot outside them leaves the skeleton
    // unevaluated.
    if (iSlot < 0 || size_t(iSlot) >= rvxPoses.size()) {
        return false;
    }
    return EvaluateObjPose(p_pkRec, p_afWorld, p_krKey.m_pkData, p_krKey.m_iKey, vxLayers, rvxPoses[size_t(iSlot)]);
}

bool PickIsSkeleton(const CGeneralObject& p_krObject, int32_t p_iReference)
{
    const uint8_t* pkRec = p_krObject.Component(p_iReference);
    if (pkRec == nullptr) {
        return false;
    }
    SCompHead xHead;
    std::memcpy(&xHead, pkRec, sizeof xHead);
    return xHead.m_iType == ObjType::kSkeleton;
}

// The pose of a skeleton evaluated in this pick; null for any other.
const SObjPose* PickPoseOf(const CGeneralObject& p_krObject, const std::vector<bool>& p_krvbEvaluated,
                           int32_t p_iReference)
{
    // The mark is set only for skeleton components whose slot passed the range check in
    // PickEvaluateSkeleton. That makes both the cast and the unchecked slot below valid.
    if (p_iReference < 0 || size_t(p_iReference) >= p_krvbEvaluated.size() || !p_krvbEvaluated[size_t(p_iReference)]) {
        return nullptr;
    }
    const int32_t iSlot = reinterpret_cast<const SSkeletonRec*>(p_krObject.Component(p_iReference))->m_iSlot;
    return &ObjPickPoses()[size_t(iSlot)];
}

}  // namespace

// Goes through the components in order and stops at the first one hit, which need not be the
// nearest. A skeleton is evaluated when the walk reaches it, so it must come before the meshes
// that use it for them to be tested in its pose.
bool CGFXObjRenderer::PickComponent(const CGeneralObject& p_krObject, const SObjAnimState* p_pkAnim,
                                    int32_t p_iAnimTime, const float p_afWorld[16], const CIntRect* p_pkRect,
                                    const CGfxInstance* p_pkInstance, bool p_bClip)
{
    if (m_pxDevice == nullptr) {
        return false;
    }
    SObjPickView xView;
    float afEye[3] = {};
    m_pxDevice->GetCameraEye(afEye);
    xView.m_vEye = Vec3(afEye[0], afEye[1], afEye[2]);
    // Without a cursor ray the pick can still go on with a rectangle.
    if (!m_pxDevice->GetCursorRay(xView.m_xRay) && p_pkRect == nullptr) {
        return false;
    }
    xView.m_pkRect = p_pkRect;
    xView.m_pxDevice = m_pxDevice;
    xView.m_bDrawHit = ShowHelperVolumes();
    std::vector<SObjPose>& rvxPoses = ObjPickPoses();
    // The poses are shared between picks and only ever grow here. They may hold another object's
    // pose, which is why vbEvaluated tells what belongs to this pick.
    if (rvxPoses.size() < p_krObject.m_iSkeletonSlots) {
        rvxPoses.resize(p_krObject.m_iSkeletonSlots);
    }
    // A negative count would turn into a huge size without the max.
    std::vector<bool> vbEvaluated(size_t(std::max(p_krObject.NumComponents(), 0)), false);
    for (int32_t i = 0; i < p_krObject.NumComponents(); ++i) {
        const uint8_t* pkRec = p_krObject.Component(i);
        if (pkRec == nullptr) {
            continue;
        }
        SCompHead xHead;
        std::memcpy(&xHead, pkRec, sizeof xHead);
        float afOffset[3];
        // A skeleton that is not shown is skipped too, so its meshes find no pose.
        if (!ObjComponentShown(m_iLodMask, m_iExclusionMask, p_pkInstance, i, xHead.m_iFlags, afOffset)) {
            continue;
        }
        bool bHit = false;
        switch (xHead.m_iType) {
        case ObjType::kMesh:
            bHit = PickStaticMesh(pkRec, p_afWorld, xView, p_bClip);
            break;
        case ObjType::kSkeleton:
            vbEvaluated[size_t(i)] =
                PickEvaluateSkeleton(p_pkAnim, ObjAnimKeyOf(p_pkAnim, p_iAnimTime, i), i, pkRec, p_afWorld);
            break;
        case ObjType::kMeshBoneAttached: {
            const auto& krRec = *reinterpret_cast<const SMeshBoneRec*>(pkRec);
            const SObjPose* pkPose = PickPoseOf(p_krObject, vbEvaluated, krRec.m_iSkeleton);
            float afFrame[16];
            std::memcpy(afFrame, p_afWorld, sizeof afFrame);
            // Without a pose the mesh is tested at the object's own world matrix.
            if (pkPose != nullptr) {
                BlendFrame(krRec.m_iAttachA, krRec.m_iAttachB, *pkPose, kafPickWorldIdentity, afFrame);
                for (int32_t c = 0; c < 3; ++c) {
                    // The blend was given an identity in place of the world matrix, so the root
                    // and the world translation are added here: a frame at x 1 with root 2 and
                    // world 10 ends at 13.
                    afFrame[12 + c] += pkPose->m_afRoot[c] + p_afWorld[12 + c];
                }
            }
            bHit = PickStaticMesh(pkRec, afFrame, xView, p_bClip);
            break;
        }
        case ObjType::kMeshSkinned: {
            const int32_t iRef = reinterpret_cast<const SMeshSkinnedRec*>(pkRec)->m_iSkeleton;
            // A reference to anything but a skeleton leaves the mesh untested. A skeleton without
            // a pose in this pick falls back to the unposed test, the only one of the two that
            // takes p_bClip.
            if (!PickIsSkeleton(p_krObject, iRef)) {
                break;
            }
            const SObjPose* pkPose = PickPoseOf(p_krObject, vbEvaluated, iRef);
            bHit = pkPose != nullptr ? PickSkinnedMesh(pkRec, p_afWorld, xView, *pkPose)
                                     : PickStaticMesh(pkRec, p_afWorld, xView, p_bClip);
            break;
        }
        default:
            break;
        }
        if (bHit) {
            return true;
        }
    }
    return false;
}

}  // namespace Vesk
