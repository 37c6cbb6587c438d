/*
 * Gives back to the arena what the readers built. ReleaseComponent is the entry for a whole
 * record: ReleaseRecordData frees the blocks the record refers to, by type, and then the record
 * itself goes. The arena is told the size of each block, so sizes are worked out again from the
 * counts, strides and flags kept in the records, and these must not change between reading and
 * release. Nested data goes from the inside out, since the references to inner blocks are stored
 * in the outer ones.
 */
#include "veskGfx/objects/veskObjReadCtx.h"
#include "veskGfx/veskObjEntry.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

namespace {

void ReleaseMeshSub(CObjArena& p_rxArena, SMeshSub& p_rxSub)
{
    // The product is taken in 64 bits and must equal what MeshReadSub allocated, so it uses the
    // stride stored in the sub-mesh, not one derived again from the format.
    p_rxArena.FreeRef(p_rxSub.m_xVertices, static_cast<uint64_t>(p_rxSub.m_iVertexCount) * p_rxSub.m_iStride);
    p_rxArena.FreeArray(p_rxSub.m_xTriangles, 6);
    p_rxArena.FreeArray(p_rxSub.m_xSecond, 2);
}

void ReleaseClothSub(CObjArena& p_rxArena, SClothSub& p_rxSub)
{
    p_rxArena.FreeRef(p_rxSub.m_xVertices, static_cast<uint64_t>(p_rxSub.m_iVertexCount) * p_rxSub.m_iStride);
    p_rxArena.FreeArray(p_rxSub.m_xTriangles, 6);
    p_rxArena.FreeArray(p_rxSub.m_xSecondTriangles, 6);
}

void ReleaseClothTail(CObjArena& p_rxArena, SClothTail& p_rxTail)
{
    ReleaseGeomRef(p_rxArena, p_rxTail.m_xGeom, true);
    p_rxArena.FreeArray(p_rxTail.m_xSimPos, 12);
    p_rxArena.FreeArray(p_rxTail.m_xNormals, 12);
    p_rxArena.FreeArray(p_rxTail.m_xCollShapes, 4);
}

void ReleasePartTail(CObjArena& p_rxArena, SPartTail& p_rxTail)
{
    p_rxArena.FreeArray(p_rxTail.m_xVariants, sizeof(SVariant));
    p_rxArena.FreeArray(p_rxTail.m_xParams, 4);
    // No size is passed for a string, unlike for the arrays above.
    SObjStr::Release(p_rxArena, p_rxTail.m_xName);
}

void ReleaseMeshAnim(CObjArena& p_rxArena, SMeshAnimRec& p_rxRec)
{
    // The geometry blocks lie side by side in one array, so only their contents are freed one by
    // one; ReleaseGeomRef would treat each as an allocation of its own. The second condition keeps
    // At from being used on an array that has a count but no data.
    for (int32_t i = 0; i < p_rxRec.m_xGeoms.m_iCount && !p_rxRec.m_xGeoms.m_xFirst.IsNone(); ++i) {
        ReleaseGeomContents(p_rxArena, *p_rxRec.m_xGeoms.At<SGeomBlock>(i), false);
    }
    p_rxArena.FreeArray(p_rxRec.m_xGeoms, sizeof(SGeomBlock));
    p_rxArena.FreeArray(p_rxRec.m_xFrames, 2);
    p_rxArena.FreeArray(p_rxRec.m_xMatrices, 64);
    p_rxArena.FreeArray(p_rxRec.m_xKeys, sizeof(STransformKey));
    p_rxArena.FreeArray(p_rxRec.m_xKeyIndex, 2);
}

void ReleaseBillAnim(CObjArena& p_rxArena, SBillCloudAnimRec& p_rxRec)
{
    // As with the geometry blocks, each block's particles go first and the array that holds the
    // blocks after them.
    for (int32_t i = 0; i < p_rxRec.m_xBlocks.m_iCount && !p_rxRec.m_xBlocks.m_xFirst.IsNone(); ++i) {
        ReleaseBillBlock(p_rxArena, *p_rxRec.m_xBlocks.At<SBillBlock>(i));
    }
    p_rxArena.FreeArray(p_rxRec.m_xBlocks, sizeof(SBillBlock));
    p_rxArena.FreeArray(p_rxRec.m_xMatrices, 64);
    p_rxArena.FreeArray(p_rxRec.m_xValues, 2);
}

// The owned data of a record; false for a type without a release.
bool ReleaseRecordData(CObjArena& p_rxArena, uint8_t* p_pRecord, uint32_t p_iType)
{
    using namespace ObjType;
    switch (p_iType) {
    case kMesh:
        ReleaseGeomRef(p_rxArena, reinterpret_cast<SMeshRec*>(p_pRecord)->m_xGeom, false);
        break;
    case kMeshSkinned:
        ReleaseGeomRef(p_rxArena, reinterpret_cast<SMeshSkinnedRec*>(p_pRecord)->m_xGeom, false);
        break;
    case kMeshBoneAttached:
        ReleaseGeomRef(p_rxArena, reinterpret_cast<SMeshBoneRec*>(p_pRecord)->m_xGeom, false);
        break;
    case kBillCloud:
        ReleaseBillBlock(p_rxArena, reinterpret_cast<SBillCloudRec*>(p_pRecord)->m_xBlock);
        break;
    case kBillCloudSkinned:
        ReleaseBillBlock(p_rxArena, reinterpret_cast<SBillCloudSkinnedRec*>(p_pRecord)->m_xBlock);
        break;
    case kParticleSource:
        ReleasePartTail(p_rxArena, reinterpret_cast<SParticleRec*>(p_pRecord)->m_xTail);
        break;
    case kParticleSourceSkinned:
        ReleasePartTail(p_rxArena, reinterpret_cast<SParticleSkinnedRec*>(p_pRecord)->m_xTail);
        break;
    case kSkeleton: {
        auto& rxRec = *reinterpret_cast<SSkeletonRec*>(p_pRecord);
        p_rxArena.FreeArray(rxRec.m_xInvBind, 64);
        // The root bone is part of the record, so only the arrays below it are freed here.
        ReleaseBoneChildren(p_rxArena, rxRec.m_xRoot);
        break;
    }
    case kNamed:
        SObjStr::Release(p_rxArena, reinterpret_cast<SNamedRec*>(p_pRecord)->m_xText);
        break;
    case kCloth:
        ReleaseClothTail(p_rxArena, reinterpret_cast<SClothRec*>(p_pRecord)->m_xTail);
        break;
    case kClothSkinned:
        ReleaseClothTail(p_rxArena, reinterpret_cast<SClothSkinnedRec*>(p_pRecord)->m_xTail);
        break;
    case kClothBoneAttached:
        ReleaseClothTail(p_rxArena, reinterpret_cast<SClothBoneRec*>(p_pRecord)->m_xTail);
        break;
    case kMeshAnim:
        ReleaseMeshAnim(p_rxArena, *reinterpret_cast<SMeshAnimRec*>(p_pRecord));
        break;
    case kBillCloudAnim:
        ReleaseBillAnim(p_rxArena, *reinterpret_cast<SBillCloudAnimRec*>(p_pRecord));
        break;
    case kPointTrack:
        p_rxArena.FreeArray(reinterpret_cast<SPointTrackRec*>(p_pRecord)->m_xPoints, 12);
        break;
    case kSkeletonAnim: {
        auto& rxRec = *reinterpret_cast<SSkeletonAnimRec*>(p_pRecord);
        ReleaseTrackNode(p_rxArena, rxRec.m_xRoot, rxRec.m_iFrameCount);
        break;
    }
    case kCameraTrack:
        p_rxArena.FreeArray(reinterpret_cast<SKeyTrackRec*>(p_pRecord)->m_xKeys, 32);
        break;
    // Both vector kinds share the record struct of the camera track, but their keys are 12 bytes
    // instead of 32.
    case kVectorTrack:
    case kVectorTrack2:
        p_rxArena.FreeArray(reinterpret_cast<SKeyTrackRec*>(p_pRecord)->m_xKeys, 12);
        break;
    default:
        // A type with a known record size but no case above owns nothing and counts as released. A
        // size of 0 marks an unknown type.
        return ObjRecordBytes(p_iType) != 0;
    }
    return true;
}

}  // namespace

void ReleaseGeomContents(CObjArena& p_rxArena, SGeomBlock& p_rxBlock, bool p_bCloth)
{
    // Every sub-mesh's own blocks are freed before the array, because the references to them are
    // stored in its elements. The wrong p_bCloth would step through the array with the wrong
    // element size.
    for (int32_t i = 0; i < p_rxBlock.m_xSubs.m_iCount && !p_rxBlock.m_xSubs.m_xFirst.IsNone(); ++i) {
        if (p_bCloth) {
            ReleaseClothSub(p_rxArena, *p_rxBlock.m_xSubs.At<SClothSub>(i));
        } else {
            ReleaseMeshSub(p_rxArena, *p_rxBlock.m_xSubs.At<SMeshSub>(i));
        }
    }
    p_rxArena.FreeArray(p_rxBlock.m_xSubs, p_bCloth ? sizeof(SClothSub) : sizeof(SMeshSub));
    p_rxArena.FreeArray(p_rxBlock.m_xMaterialSlots, 2);
}

void ReleaseGeomRef(CObjArena& p_rxArena, SRelRef& p_rxGeom, bool p_bCloth)
{
    auto* pxBlock = p_rxGeom.As<SGeomBlock>();
    // The contents must go while the block is still there to name them.
    if (pxBlock != nullptr) {
        ReleaseGeomContents(p_rxArena, *pxBlock, p_bCloth);
    }
    p_rxArena.FreeRef(p_rxGeom, sizeof(SGeomBlock));
}

void ReleaseBillBlock(CObjArena& p_rxArena, SBillBlock& p_rxBlock)
{
    // Widened before multiplying, so a large count times the stride does not wrap at 32 bits.
    p_rxArena.FreeRef(p_rxBlock.m_xParticles, static_cast<uint64_t>(p_rxBlock.m_iCount) * p_rxBlock.m_iStride);
}

void ReleaseBoneChildren(CObjArena& p_rxArena, SBone& p_rxBone)
{
    // Works from the leaves up and frees the arrays below p_rxBone, never the bone itself, which
    // belongs to its parent's array or to the record.
    for (int32_t i = 0; i < p_rxBone.m_xChildren.m_iCount && !p_rxBone.m_xChildren.m_xFirst.IsNone(); ++i) {
        ReleaseBoneChildren(p_rxArena, *p_rxBone.m_xChildren.At<SBone>(i));
    }
    p_rxArena.FreeArray(p_rxBone.m_xChildren, sizeof(SBone));
}

void ReleaseTrackNode(CObjArena& p_rxArena, STrackNode& p_rxNode, uint32_t p_iFrames)
{
    // The size follows the rule used for reading: 16 bytes for a constant key, otherwise frames
    // times the key size, so 30 frames of kind 1 are 1560 bytes. p_iFrames has to be the frame
    // count the tree was read with.
    if (!p_rxNode.m_xKeys.IsNone()) {
        uint64_t iBytes = 16;
        if ((p_rxNode.m_iNodeFlags & 1) == 0) {
            iBytes = static_cast<uint64_t>(p_iFrames) * static_cast<uint64_t>(TrackKeyBytes(p_rxNode.m_iKeyKind));
        }
        p_rxArena.FreeRef(p_rxNode.m_xKeys, iBytes);
    }
    // Children are released with the same frame count, and their array only after the last of
    // them.
    for (int32_t i = 0; i < p_rxNode.m_xChildren.m_iCount && !p_rxNode.m_xChildren.m_xFirst.IsNone(); ++i) {
        ReleaseTrackNode(p_rxArena, *p_rxNode.m_xChildren.At<STrackNode>(i), p_iFrames);
    }
    p_rxArena.FreeArray(p_rxNode.m_xChildren, sizeof(STrackNode));
}

bool ReleaseComponent(CObjArena& p_rxArena, uint8_t* p_pRecord)
{
    // An empty slot counts as released.
    if (p_pRecord == nullptr) {
        return true;
    }
    const uint32_t iType = reinterpret_cast<SCompHead*>(p_pRecord)->m_iType;
    // For an unknown type nothing is freed, not even the record, since its size is not known
    // either. The caller learns this from the false result.
    if (!ReleaseRecordData(p_rxArena, p_pRecord, iType)) {
        YLogHook::Log(kpkObjDescChannel, kiLogError, "Unknown Component Type: %x (can't delete -> memory leak)\n",
                      iType);
        return false;
    }
    // The record goes last because the references just released were stored in it.
    p_rxArena.Free(p_pRecord, static_cast<uint64_t>(ObjRecordBytes(iType)));
    return true;
}

void ReleaseMaterialList(CObjArena& p_rxArena, SRelRef& p_rxList)
{
    auto* pxList = p_rxList.As<SMaterialList>();
    if (pxList != nullptr) {
        p_rxArena.FreeArray(pxList->m_xIndices, 4);
    }
    p_rxArena.FreeRef(p_rxList, sizeof(SMaterialList));
}

void ReleasePointBlock(CObjArena& p_rxArena, SRelRef& p_rxBlock)
{
    auto* pxBlock = p_rxBlock.As<SPointBlock>();
    if (pxBlock != nullptr) {
        // The bits are held in whole 32-bit words, so the count is rounded up: 32 bits take 4
        // bytes, 33 take 8 and none take 0. The sum is made in 64 bits so that adding 31 cannot
        // wrap.
        p_rxArena.FreeRef(pxBlock->m_xBits, (static_cast<uint64_t>(pxBlock->m_iBitCount) + 31) / 32 * 4);
        p_rxArena.FreeArray(pxBlock->m_xPoints, 16);
    }
    p_rxArena.FreeRef(p_rxBlock, sizeof(SPointBlock));
}

}  // namespace Vesk
