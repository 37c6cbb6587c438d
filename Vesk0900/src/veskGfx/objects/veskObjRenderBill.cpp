// Bill clouds of the per-object pass: material, seed, shading volume and
// frame, then the stream with its instance caching.
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskRenderSwitches.h"
#include "veskGfx/objects/veskObjBillStream.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/objrender/veskSkeletonPose.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

// An animated bill cloud's block and matrix at the key; null when the
// animation has none there.
const SBillCloudAnimRec* BillAnimAt(const SObjAnimKey& p_krAnim)
{
    if (p_krAnim.m_pkData == nullptr) {
        return nullptr;
    }
    SCompHead xHead;
    // The head is copied out instead of read in place, so the test asks no alignment of the data.
    // A type other than kBillCloudAnim gives null, and the component's own data is used.
    std::memcpy(&xHead, p_krAnim.m_pkData, sizeof xHead);
    return xHead.m_iType == ObjType::kBillCloudAnim ? reinterpret_cast<const SBillCloudAnimRec*>(p_krAnim.m_pkData)
                                                    : nullptr;
}

// XORs the raw bits of eleven matrix words, so the seed depends on the object's placement alone
// and equal matrices give equal seeds. Words 3, 7, 11 and 15 are left out and so is 14, so a move
// along z alone keeps the seed. The identity matrix gives 0x3F800000: words 0, 5 and 10 each hold
// that pattern, and three of them XOR to one.
uint32_t BillSeedOf(const float p_afWorld[16])
{
    uint32_t aiWords[16];
    std::memcpy(aiWords, p_afWorld, sizeof aiWords);
    return aiWords[0] ^ aiWords[1] ^ aiWords[2] ^ aiWords[4] ^ aiWords[5] ^ aiWords[6] ^ aiWords[8] ^ aiWords[9] ^
           aiWords[10] ^ aiWords[12] ^ aiWords[13];
}

// The pose in the builder's record: 16 KB kept for the process.
SSkeletonPose& BillPoseScratch()
{
    static SSkeletonPose s_xPose;
    return s_xPose;
}

}  // namespace

// Finds the shading volume the component names and returns its data just past the head, or null
// when the index is -1, there is no such component or its type is not a shading volume. The frame
// is a second result, set only for a skinned volume; it points into the instance's own vector, so
// it holds only while that vector is not resized.
const uint8_t* CObjRenderPass::BillVolume(const uint8_t* p_pkRec, const float*& po_rpkFrame) const
{
    po_rpkFrame = nullptr;
    const int32_t iVolume = reinterpret_cast<const SBillCloudRec*>(p_pkRec)->m_xShading.m_iVolume;
    const uint8_t* pkVolume = iVolume != -1 ? m_krObject.Component(iVolume) : nullptr;
    if (pkVolume == nullptr) {
        return nullptr;
    }
    SCompHead xHead;
    std::memcpy(&xHead, pkVolume, sizeof xHead);
    if ((xHead.m_iType & ~ObjType::kSkinned) != ObjType::kShadingVolume) {
        return nullptr;
    }
    if (xHead.m_iType == ObjType::kShadingVolumeSkinned && m_pxInstance != nullptr &&
        m_pxInstance->m_pxShadingFrames != nullptr &&
        EvaluatedPose(int32_t(reinterpret_cast<const SShadingVolumeSkinnedRec*>(pkVolume)->m_aiBones[0])) != nullptr) {
        // Frames are counted from the object's first shading volume: with the first at component
        // 12, volume 14 uses entry 2. An index outside the vector leaves the frame null while the
        // volume itself is still returned.
        const int32_t iEntry = iVolume - int32_t(m_krObject.m_iFirstShadingVolume);
        auto& rvxFrames = m_pxInstance->m_pxShadingFrames->m_vxFrames;
        if (iEntry >= 0 && size_t(iEntry) < rvxFrames.size()) {
            po_rpkFrame = rvxFrames[size_t(iEntry)].data();
        }
    }
    return pkVolume + sizeof(SCompHead);
}

// Gathers material, seed, volume and frame into one request for StreamBillCloud. The order
// matters: the animation's matrix replaces the component's before the offset is added, and the
// seed goes into the renderer's shared shading record, which StreamBillCloud passes on to the
// builder.
void CObjRenderPass::DrawBillCloud(uint32_t p_iType, const uint8_t* p_pkRec, const float p_afOffset[3],
                                   const SObjAnimKey& p_krAnim)
{
    const auto& krRec = *reinterpret_cast<const SBillCloudRec*>(p_pkRec);
    const SBillCloudAnimRec* pkAnim = p_iType == ObjType::kBillCloud ? BillAnimAt(p_krAnim) : nullptr;
    const SMaterialList* pkList =
        pkAnim != nullptr ? pkAnim->m_xMaterials.As<SMaterialList>() : m_krObject.m_xMaterials.As<SMaterialList>();
    SBillStreamRequest xReq;
    xReq.m_iMaterial = m_rxRenderer.ObjectMaterialID(pkList, krRec.m_xShading.m_iWord76);
    IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
    if (m_rxRenderer.m_bShadowPass && pxDevice != nullptr && pxDevice->IsTranslucent(xReq.m_iMaterial)) {
        return;
    }
    m_rxRenderer.m_xShading.m_iBillSeed =
        m_rxRenderer.m_iBillSeed != 0 ? m_rxRenderer.m_iBillSeed : BillSeedOf(m_afWorld);
    xReq.m_pkComponent = p_pkRec;
    xReq.m_pkVolume = BillVolume(p_pkRec, xReq.m_pkVolumeFrame);
    std::memcpy(xReq.m_afWorld, m_afWorld, sizeof xReq.m_afWorld);
    std::memcpy(xReq.m_afFrame, &krRec.m_xMatrix, sizeof xReq.m_afFrame);
    xReq.m_pkClientObject = m_pkClientObject;
    xReq.m_iKeyLo = m_iKeyLo;
    xReq.m_iKeyHi = m_iKeyHi;
    xReq.m_bCacheable = m_bCacheable;
    if (pkAnim != nullptr) {
        const int32_t iKey = p_krAnim.m_iKey;
        // A key past the end keeps the component's matrix: with three matrices, keys 0 to 2
        // replace it and key 3 does not. Blocks are checked apart, as their count may differ.
        if (!pkAnim->m_xMatrices.IsEmpty() && iKey >= 0 && iKey < pkAnim->m_xMatrices.m_iCount) {
            std::memcpy(xReq.m_afFrame, pkAnim->m_xMatrices.Item(iKey, 64), 64);
        }
        if (!pkAnim->m_xBlocks.IsEmpty() && iKey >= 0 && iKey < pkAnim->m_xBlocks.m_iCount) {
            xReq.m_pkBlock =
                reinterpret_cast<const SBillBlock*>(pkAnim->m_xBlocks.Item(iKey, int32_t(sizeof(SBillBlock))));
        }
        xReq.m_pkAnimation = pkAnim;
        // The instance key holds no animation key, so a kept buffer would go on showing the block
        // it was built from.
        xReq.m_bCacheable = false;
    }
    for (int32_t i = 0; i < 3; ++i) {
        xReq.m_afFrame[12 + i] += p_afOffset[i];
    }
    if (p_iType == ObjType::kBillCloudSkinned) {
        const SObjPose* pkPose = EvaluatedPose(reinterpret_cast<const SBillCloudSkinnedRec*>(p_pkRec)->m_iSkeleton);
        // Without an evaluated pose the skinned record is drawn in its stored pose and may still
        // be cached; with one, the bones can change from call to call, so caching is turned off.
        xReq.m_eMember = EBillCloudMember::kStoredPose;
        if (pkPose != nullptr) {
            xReq.m_eMember = EBillCloudMember::kSkinned;
            xReq.m_pkPose = pkPose;
            xReq.m_vPosition = Vec3(m_afWorld[12] + pkPose->m_afRoot[0], m_afWorld[13] + pkPose->m_afRoot[1],
                                    m_afWorld[14] + pkPose->m_afRoot[2]);
            xReq.m_bCacheable = false;
        }
    }
    m_rxRenderer.StreamBillCloud(xReq);
}

void CGFXObjRenderer::StreamBillCloud(const SBillStreamRequest& p_krReq)
{
    if (m_pxDevice == nullptr) {
        return;
    }
    const bool bShader = RenderSwitches().m_bBillCloudShader;
    // The switch changes four things together: bit 0x400 in the key, format 2 in place of 20, the
    // use of instance caching and world-space output.
    const uint32_t iKeyHi = bShader ? p_krReq.m_iKeyHi | 0x400u : p_krReq.m_iKeyHi;
    const int32_t iFormat = bShader ? 2 : 20;
    const SBillBlock* pkBlock = p_krReq.m_pkBlock;
    if (pkBlock == nullptr) {
        pkBlock = p_krReq.m_eMember == EBillCloudMember::kFirstVersion
                      ? &reinterpret_cast<const SBillCloudRec*>(p_krReq.m_pkComponent)->m_xBlock
                      : &reinterpret_cast<const SBillCloudSkinnedRec*>(p_krReq.m_pkComponent)->m_xBlock;
    }
    const uint32_t iCount = pkBlock->m_iCount;
    const int32_t iMaterial = p_krReq.m_iMaterial;
    CVertexHeapAlloc* pxBuffer = nullptr;
    if (p_krReq.m_bCacheable && bShader) {
        SObjInstanceKey xKey;
        xKey.m_iFormat = iFormat;
        xKey.m_pkObject = p_krReq.m_pkComponent;
        xKey.m_pkGeom = p_krReq.m_pkAnimation;
        xKey.m_iValue = reinterpret_cast<uintptr_t>(p_krReq.m_pkClientObject);
        int32_t iIndex = m_pxDevice->LookupInstance(xKey);
        // -2 ends the call with nothing drawn; -1 means there is no entry yet. An entry whose
        // matrix still matches and which has a buffer is submitted again without a rebuild; the
        // other cases fall through and fill one.
        if (iIndex == -2) {
            return;
        }
        if (iIndex == -1) {
            iIndex = m_pxDevice->AddMeshInstance(xKey, p_krReq.m_afWorld);
        } else if (m_pxDevice->IsInstanceMatrixChanged(iIndex, p_krReq.m_afWorld)) {
            m_pxDevice->ReleaseInstanceBuffer(iIndex);
        } else if (m_pxDevice->HasInstanceBuffer(iIndex)) {
            m_pxDevice->TouchInstance(iIndex);
            m_pxDevice->SubmitInstance(iIndex, iMaterial, p_krReq.m_iKeyLo, iKeyHi);
            return;
        }
        m_pxDevice->TouchInstance(iIndex);
        // Each bill takes four vertices and six indices, so a block of 10 asks for 40 and 60.
        pxBuffer = m_pxDevice->GetInstanceBuffer(iIndex, int32_t(4 * iCount), int32_t(6 * iCount), iMaterial);
        m_pxDevice->SetInstanceMatrix(iIndex, p_krReq.m_afWorld);
        m_pxDevice->SubmitInstance(iIndex, iMaterial, p_krReq.m_iKeyLo, iKeyHi);
    }
    CVStreamWriter* pxWriter =
        m_pxDevice->GetObjectStream(iFormat, 4, 4 * iCount, 6 * iCount, iMaterial, p_krReq.m_iKeyLo, iKeyHi);
    if (pxWriter == nullptr) {
        return;
    }
    // Null for an uncached cloud. It is set back to null after the build so that the writer does
    // not carry this instance's buffer into its next use.
    pxWriter->SetAllocation(pxBuffer);
    SBillCloudView xView;
    const bool bView = m_pxDevice->GetScreen(xView.m_fWidth, xView.m_fHeight, xView.m_xWorldToScreen.m);
    Mat4 xWorld, xFrame, xVolumeFrame;
    std::memcpy(xWorld.m, p_krReq.m_afWorld, sizeof xWorld.m);
    std::memcpy(xFrame.m, p_krReq.m_afFrame, sizeof xFrame.m);
    SBillCloudArgs xArgs;
    xArgs.m_pkComponent = p_krReq.m_pkComponent;
    xArgs.m_pkView = bView ? &xView : nullptr;
    xArgs.m_pxWriter = pxWriter;
    xArgs.m_pkObject = &xWorld;
    xArgs.m_pkComponentMatrix = &xFrame;
    xArgs.m_pkShading = &m_xShading;
    xArgs.m_pkBlockOverride = p_krReq.m_pkBlock;
    if (p_krReq.m_pkPose != nullptr) {
        SSkeletonPose& rxPose = BillPoseScratch();
        const size_t iBones = std::min<size_t>(p_krReq.m_pkPose->m_vfBones.size() / 16, SSkeletonPose::kiMaxBones);
        // The pose record outlives the call, so slots past the given bones are reset: with 320
        // floats, 20 matrices are copied and the rest become identity instead of an earlier
        // cloud's bones.
        for (size_t i = 0; i < size_t(SSkeletonPose::kiMaxBones); ++i) {
            if (i < iBones) {
                std::memcpy(rxPose.m_axSkin[i].m, &p_krReq.m_pkPose->m_vfBones[16 * i], sizeof rxPose.m_axSkin[i].m);
            } else {
                rxPose.m_axSkin[i].SetIdentity();
            }
        }
        xArgs.m_pkPose = &rxPose;
        xArgs.m_pkPoseOrigin = &p_krReq.m_vPosition;
    }
    xArgs.m_pkVolume = p_krReq.m_pkVolume;
    if (p_krReq.m_pkVolumeFrame != nullptr) {
        std::memcpy(xVolumeFrame.m, p_krReq.m_pkVolumeFrame, sizeof xVolumeFrame.m);
        xArgs.m_pkVolumeFrame = &xVolumeFrame;
    }
    IObjDebugDraw* pxDraw = ShowHelperVolumes() ? m_pxDevice->GetDebugDraw() : nullptr;
    xArgs.m_pxDebug = pxDraw != nullptr ? pxDraw->Lines() : nullptr;
    xArgs.m_bWorldSpace = bShader;
    xArgs.m_pkAtlas = m_pxDevice->GetUVTransform(iMaterial);
    BuildBillCloudStream(p_krReq.m_eMember, xArgs);
    pxWriter->SetAllocation(nullptr);
}

}  // namespace Vesk
