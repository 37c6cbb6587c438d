/*
 * Checks a bank image in memory before its relative references are followed. CheckBankImage tests
 * the header and its three tables, then walks down through objects, animations, components,
 * geometry, bindings and strings. Every step uses one CImageCheck, which knows the image's limits
 * and keeps the offset of the failure. The order matters throughout: a range is tested first and
 * its contents are read only afterwards, and the first failure ends the walk.
 */
#include "veskGfx/veskObjImageCheck.h"
#include "veskGfx/objects/veskObjReadCtx.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjMaterials.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace Vesk {

namespace {

// The range tests shared by all checks. It only borrows the image, which must outlive it, and
// carries the offset of the failure up to CheckBankImage.
class CImageCheck
{
public:
    CImageCheck(const uint8_t* p_pkImage, uint64_t p_iBytes) : m_pkBase(p_pkImage), m_iBytes(p_iBytes) {}

    uint64_t BadOffset() const { return m_iBad; }

    // The field's target with p_iBytes after it lies inside; none is allowed.
    bool Ref(const SRelRef& p_krRef, uint64_t p_iBytes)
    {
        // Fail returns false, so joining it with || logs the problem and gives the result in one
        // expression.
        return p_krRef.IsNone() || Inside(p_krRef.Get(), p_iBytes) || Fail(&p_krRef, "reference out of the image");
    }
    // An array whose first reference is none passes whatever its count says. Loops over a checked
    // array must therefore test the reference as well as the count.
    bool Array(const SRelArray& p_krArray, uint64_t p_iElemBytes)
    {
        if (p_krArray.m_xFirst.IsNone()) {
            return true;
        }
        if (p_krArray.m_iCount < 0) {
            return Fail(&p_krArray, "negative count");
        }
        // The product is formed in 64 bits, so a large count cannot wrap round to a small size
        // that would pass.
        const uint64_t iBytes = static_cast<uint64_t>(p_krArray.m_iCount) * p_iElemBytes;
        return (iBytes <= m_iBytes && Inside(p_krArray.m_xFirst.Get(), iBytes)) ||
               Fail(&p_krArray, "count beyond the image");
    }
    // A string block has its capacity at byte 4 and its text from byte 12. With a capacity of 8,
    // bytes 12 to 19 must lie in the image and one of them must be zero.
    bool String(const SRelRef& p_krRef)
    {
        if (p_krRef.IsNone()) {
            return true;
        }
        // The 12 leading bytes must be inside before the capacity can be read from them.
        if (!Ref(p_krRef, 12)) {
            return false;
        }
        const uint8_t* pkBlock = p_krRef.Get();
        int32_t iCapacity = 0;
        std::memcpy(&iCapacity, pkBlock + 4, 4);
        if (iCapacity <= 0 || !Inside(pkBlock + 12, static_cast<uint64_t>(iCapacity))) {
            return Fail(pkBlock, "string block out of the image");
        }
        // The search stops at the capacity, so a missing terminator does not lead it out of the
        // block.
        return std::memchr(pkBlock + 12, 0, static_cast<size_t>(iCapacity)) != nullptr ||
               Fail(pkBlock, "unterminated string");
    }
    bool Fail(const void* p_pkAt, const char* p_pkWhy)
    {
        if (m_iBad == 0) {
            m_iBad = Offset(p_pkAt);
            YLogHook::Log(kpkObjDescChannel, kiLogError, "bank image: %s at offset %llu", p_pkWhy,
                          static_cast<unsigned long long>(m_iBad));
        }
        return false;
    }

private:
    uint64_t Offset(const void* p_pkAt) const
    {
        return static_cast<uint64_t>(static_cast<const uint8_t*>(p_pkAt) - m_pkBase);
    }
    bool Inside(const uint8_t* p_pkAt, uint64_t p_iBytes) const
    {
        // The addresses are compared as integers, since a bad reference may point anywhere and
        // ordering unrelated pointers is not defined.
        const auto iAt = reinterpret_cast<uintptr_t>(p_pkAt);
        const auto iBase = reinterpret_cast<uintptr_t>(m_pkBase);
        // The remaining room is found by subtraction, so no sum can overflow. In an image of 100
        // bytes, 20 bytes at offset 90 fail because only 10 remain; zero bytes at offset 100 pass.
        return iAt >= iBase && iAt - iBase <= m_iBytes && p_iBytes <= m_iBytes - (iAt - iBase);
    }

    const uint8_t* m_pkBase;
    uint64_t m_iBytes;
    uint64_t m_iBad = 0;
};

// Bones seen so far in one skeleton, passed by reference through the recursion so that all
// branches add to the same total.
struct SBoneCount
{
    uint32_t m_iBones = 0;
};

// Checks a bone and everything below it. The depth limit also ends the walk when a child list
// leads back to one of its own ancestors, which would otherwise recurse without end.
bool CheckBone(CImageCheck& p_rxCheck, const SBone& p_krBone, int32_t p_iDepth, SBoneCount& p_rxCount)
{
    if (p_iDepth > kiMaxTreeDepth || ++p_rxCount.m_iBones > kiMaxBones) {
        return p_rxCheck.Fail(&p_krBone, "bone tree too deep or too large");
    }
    // The child array must be in range before the loop reads any child.
    if (!p_rxCheck.Array(p_krBone.m_xChildren, sizeof(SBone))) {
        return false;
    }
    for (int32_t i = 0; i < p_krBone.m_xChildren.m_iCount && !p_krBone.m_xChildren.m_xFirst.IsNone(); ++i) {
        if (!CheckBone(p_rxCheck, *p_krBone.m_xChildren.At<SBone>(i), p_iDepth + 1, p_rxCount)) {
            return false;
        }
    }
    return true;
}

// Goes through the track nodes in the same way as CheckBone, each node's child array being tested
// before the step into it. The root has depth 1.
bool CheckTrack(CImageCheck& p_rxCheck, const STrackNode& p_krNode, int32_t p_iDepth)
{
    if (p_iDepth > kiMaxTreeDepth) {
        return p_rxCheck.Fail(&p_krNode, "track tree too deep");
    }
    if (!p_rxCheck.Array(p_krNode.m_xChildren, sizeof(STrackNode))) {
        return false;
    }
    for (int32_t i = 0; i < p_krNode.m_xChildren.m_iCount && !p_krNode.m_xChildren.m_xFirst.IsNone(); ++i) {
        if (!CheckTrack(p_rxCheck, *p_krNode.m_xChildren.At<STrackNode>(i), p_iDepth + 1)) {
            return false;
        }
    }
    return true;
}

// The first p_iCount triples lie in the table and name vertices below
// p_iVertices: the stream builders and the picking index by them.
bool CheckTriangles(CImageCheck& p_rxCheck, const SRelArray& p_krTriangles, uint32_t p_iCount, uint32_t p_iVertices)
{
    // A missing table lists no triangles, so only a count of 0 passes with it. The cast relies on
    // the caller having run Array on the table, which refuses negative counts.
    const uint32_t iListed = p_krTriangles.m_xFirst.IsNone() ? 0u : static_cast<uint32_t>(p_krTriangles.m_iCount);
    if (p_iCount > iListed) {
        return p_rxCheck.Fail(&p_krTriangles, "triangle count beyond its table");
    }
    const uint8_t* pkIndex = p_iCount > 0 ? p_krTriangles.m_xFirst.Get() : nullptr;
    // The counter has 64 bits because three times the count can exceed 32 bits: 2,000,000,000
    // triangles have 6,000,000,000 indices.
    for (uint64_t i = 0; i < uint64_t(p_iCount) * 3; ++i) {
        uint16_t iIndex = 0;
        // Copied rather than read through a uint16_t pointer, so the table needs no particular
        // alignment.
        std::memcpy(&iIndex, pkIndex + 2 * i, 2);
        // With 100 vertices the indices 0 to 99 are valid.
        if (iIndex >= p_iVertices) {
            return p_rxCheck.Fail(&p_krTriangles, "triangle index past the vertices");
        }
    }
    return true;
}

// p_iStride: the record size the component's format reads, 0 when the
// block does not say it.
bool CheckGeomBlock(CImageCheck& p_rxCheck, const SGeomBlock& rkGeom, bool p_bCloth, uint32_t p_iStride)
{
    // Cloth and mesh sub-meshes differ in size. The same number is used for the range test and for
    // stepping through the array, so the two must stay in agreement with the casts below.
    const uint64_t iSubBytes = p_bCloth ? sizeof(SClothSub) : sizeof(SMeshSub);
    if (!p_rxCheck.Array(rkGeom.m_xSubs, iSubBytes) || !p_rxCheck.Array(rkGeom.m_xMaterialSlots, 2)) {
        return false;
    }
    for (int32_t i = 0; i < rkGeom.m_xSubs.m_iCount && !rkGeom.m_xSubs.m_xFirst.IsNone(); ++i) {
        const uint8_t* pkSub = rkGeom.m_xSubs.Item(i, static_cast<int32_t>(iSubBytes));
        if (p_bCloth) {
            const auto& rkSub = *reinterpret_cast<const SClothSub*>(pkSub);
            // The stride is compared first because the vertex range below is computed from the
            // stored value, while the format decides how many bytes of a record are read.
            if (p_iStride != 0 && rkSub.m_iStride != p_iStride) {
                return p_rxCheck.Fail(&rkSub.m_iStride, "vertex record size other than the format's");
            }
            // The chain runs left to right: Array must accept both triangle tables before
            // CheckTriangles reads their indices. The vertex count is widened before it is
            // multiplied by the stride.
            if (!p_rxCheck.Ref(rkSub.m_xVertices, static_cast<uint64_t>(rkSub.m_iVertexCount) * rkSub.m_iStride) ||
                !p_rxCheck.Array(rkSub.m_xTriangles, 6) || !p_rxCheck.Array(rkSub.m_xSecondTriangles, 6) ||
                !CheckTriangles(p_rxCheck, rkSub.m_xTriangles, rkSub.m_iTriangleCount, rkSub.m_iVertexCount) ||
                !CheckTriangles(p_rxCheck, rkSub.m_xSecondTriangles, rkSub.m_iSecondCount, rkSub.m_iVertexCount)) {
                return false;
            }
        } else {
            const auto& rkSub = *reinterpret_cast<const SMeshSub*>(pkSub);
            if (p_iStride != 0 && rkSub.m_iStride != p_iStride) {
                return p_rxCheck.Fail(&rkSub.m_iStride, "vertex record size other than the format's");
            }
            // As for cloth, the range of the triangle table is settled before its indices are
            // read.
            if (!p_rxCheck.Ref(rkSub.m_xVertices, static_cast<uint64_t>(rkSub.m_iVertexCount) * rkSub.m_iStride) ||
                !p_rxCheck.Array(rkSub.m_xTriangles, 6) || !p_rxCheck.Array(rkSub.m_xSecond, 2) ||
                !CheckTriangles(p_rxCheck, rkSub.m_xTriangles, rkSub.m_iTriangleCount, rkSub.m_iVertexCount)) {
                return false;
            }
        }
    }
    return true;
}

bool CheckGeom(CImageCheck& p_rxCheck, const SRelRef& p_krGeom, bool p_bCloth, uint32_t p_iStride = 0)
{
    if (!p_rxCheck.Ref(p_krGeom, sizeof(SGeomBlock))) {
        return false;
    }
    // A component without geometry is accepted; otherwise the block was shown above to lie in the
    // image and can be read.
    return p_krGeom.IsNone() || CheckGeomBlock(p_rxCheck, *p_krGeom.As<SGeomBlock>(), p_bCloth, p_iStride);
}

// A pose-driving cloth's stored normals and positions: none, or one per
// vertex of its first sub-mesh, which is what the renderer indexes them by.
bool CheckClothArray(CImageCheck& p_rxCheck, const SRelArray& p_krArray, const SClothTail& p_krTail)
{
    if (p_krArray.IsEmpty()) {
        return true;
    }
    // Reads the geometry directly, so CheckGeom must have accepted it before. Without a first
    // sub-mesh the expected length is 0, and an array that is not empty fails.
    const auto* pkGeom = p_krTail.m_xGeom.As<SGeomBlock>();
    const bool bSub = pkGeom != nullptr && !pkGeom->m_xSubs.IsEmpty();
    const uint32_t iVertices = bSub ? pkGeom->m_xSubs.At<SClothSub>(0)->m_iVertexCount : 0u;
    return static_cast<uint32_t>(p_krArray.m_iCount) == iVertices ||
           p_rxCheck.Fail(&p_krArray, "cloth vertex array of another length than its vertices");
}

// A cloth's geometry with the kind's record size, its collision shapes
// (references to records) and its per-vertex arrays.
bool CheckClothTail(CImageCheck& p_rxCheck, const SClothTail& p_krTail, uint32_t p_iRecordBytes)
{
    // The geometry comes first and the array ranges next, because CheckClothArray reads the first
    // sub-mesh and compares the counts with it.
    if (!CheckGeom(p_rxCheck, p_krTail.m_xGeom, true, p_iRecordBytes) || !p_rxCheck.Array(p_krTail.m_xCollShapes, 4) ||
        !p_rxCheck.Array(p_krTail.m_xNormals, 12) || !p_rxCheck.Array(p_krTail.m_xSimPos, 12) ||
        !CheckClothArray(p_rxCheck, p_krTail.m_xNormals, p_krTail) ||
        !CheckClothArray(p_rxCheck, p_krTail.m_xSimPos, p_krTail)) {
        return false;
    }
    for (int32_t i = 0; i < p_krTail.m_xCollShapes.m_iCount && !p_krTail.m_xCollShapes.m_xFirst.IsNone(); ++i) {
        // The array holds references, not records, so each one needs its own range test. A slot of
        // none passes.
        const SRelRef& rkShape = *p_krTail.m_xCollShapes.At<SRelRef>(i);
        if (!p_rxCheck.Ref(rkShape, sizeof(SPhysCollRec))) {
            return false;
        }
    }
    return true;
}

// The record size of a mesh kind's format.
uint32_t MeshStride(uint32_t p_iFormat, bool p_bSkinned)
{
    // The base is 8 bytes, or 16 when skinned, and either of the bits 0x18 adds one: format 0x10
    // gives 9 unskinned and 17 skinned, format 0x07 gives 8 and 16.
    return (p_bSkinned ? 16u : 8u) + ((p_iFormat & 0x18u) != 0 ? 1u : 0u);
}

// The particles of a bill-cloud block: count x stride bytes.
bool CheckBillBlock(CImageCheck& p_rxCheck, const SBillBlock& p_krBlock)
{
    return p_rxCheck.Ref(p_krBlock.m_xParticles, static_cast<uint64_t>(p_krBlock.m_iCount) * p_krBlock.m_iStride);
}

bool CheckMeshAnim(CImageCheck& p_rxCheck, const SMeshAnimRec& p_krRec)
{
    if (!p_rxCheck.Array(p_krRec.m_xFrames, 2) || !p_rxCheck.Array(p_krRec.m_xMatrices, sizeof(SPMat4)) ||
        !p_rxCheck.Array(p_krRec.m_xKeys, sizeof(STransformKey)) || !p_rxCheck.Array(p_krRec.m_xKeyIndex, 2) ||
        !p_rxCheck.Array(p_krRec.m_xGeoms, sizeof(SGeomBlock)) ||
        !p_rxCheck.Ref(p_krRec.m_xMaterials, sizeof(SMaterialList))) {
        return false;
    }
    for (int32_t i = 0; i < p_krRec.m_xGeoms.m_iCount && !p_krRec.m_xGeoms.IsEmpty(); ++i) {
        // These blocks are plain meshes stored by value in the array. The stride of 0 skips the
        // comparison with a format.
        if (!CheckGeomBlock(p_rxCheck, *p_krRec.m_xGeoms.At<SGeomBlock>(i), false, 0)) {
            return false;
        }
    }
    return true;
}

bool CheckBillAnim(CImageCheck& p_rxCheck, const SBillCloudAnimRec& p_krRec)
{
    if (!p_rxCheck.Array(p_krRec.m_xValues, 2) || !p_rxCheck.Array(p_krRec.m_xMatrices, sizeof(SPMat4)) ||
        !p_rxCheck.Array(p_krRec.m_xBlocks, sizeof(SBillBlock)) ||
        !p_rxCheck.Ref(p_krRec.m_xMaterials, sizeof(SMaterialList))) {
        return false;
    }
    // The blocks lie in the array itself, which was tested above; what remains is the particle
    // range of each.
    for (int32_t i = 0; i < p_krRec.m_xBlocks.m_iCount && !p_krRec.m_xBlocks.IsEmpty(); ++i) {
        if (!CheckBillBlock(p_rxCheck, *p_krRec.m_xBlocks.At<SBillBlock>(i))) {
            return false;
        }
    }
    return true;
}

// Follows the references of one record according to its type. The whole record must already be
// known to lie in the image, which CheckComponents sees to.
bool CheckComponent(CImageCheck& p_rxCheck, const uint8_t* p_pkRecord)
{
    using namespace ObjType;
    const uint32_t iType = reinterpret_cast<const SCompHead*>(p_pkRecord)->m_iType;
    switch (iType) {
    case kMesh: {
        const auto& rkRec = *reinterpret_cast<const SMeshRec*>(p_pkRecord);
        return CheckGeom(p_rxCheck, rkRec.m_xGeom, false, MeshStride(rkRec.m_iFormat, false));
    }
    case kMeshSkinned: {
        const auto& rkRec = *reinterpret_cast<const SMeshSkinnedRec*>(p_pkRecord);
        return CheckGeom(p_rxCheck, rkRec.m_xGeom, false, MeshStride(rkRec.m_iFormat, true));
    }
    case kMeshBoneAttached: {
        const auto& rkRec = *reinterpret_cast<const SMeshBoneRec*>(p_pkRecord);
        return CheckGeom(p_rxCheck, rkRec.m_xGeom, false, MeshStride(rkRec.m_iFormat, false));
    }
    case kCloth:
        // 8 and 16 are the record sizes of unskinned and skinned cloth vertices, the same bases as
        // in MeshStride; cloth has no format bit that adds to them.
        return CheckClothTail(p_rxCheck, reinterpret_cast<const SClothRec*>(p_pkRecord)->m_xTail, 8);
    case kClothSkinned:
        return CheckClothTail(p_rxCheck, reinterpret_cast<const SClothSkinnedRec*>(p_pkRecord)->m_xTail, 16);
    case kClothBoneAttached:
        return CheckClothTail(p_rxCheck, reinterpret_cast<const SClothBoneRec*>(p_pkRecord)->m_xTail, 8);
    case kSkeleton: {
        const auto& rkRec = *reinterpret_cast<const SSkeletonRec*>(p_pkRecord);
        SBoneCount xCount;
        // The root bone is part of the record and starts at depth 1, and each skeleton gets a
        // fresh count. The inverse bind entries take 64 bytes each.
        return CheckBone(p_rxCheck, rkRec.m_xRoot, 1, xCount) && p_rxCheck.Array(rkRec.m_xInvBind, 64);
    }
    case kSkeletonAnim:
        return CheckTrack(p_rxCheck, reinterpret_cast<const SSkeletonAnimRec*>(p_pkRecord)->m_xRoot, 1);
    case kBillCloud:
        return CheckBillBlock(p_rxCheck, reinterpret_cast<const SBillCloudRec*>(p_pkRecord)->m_xBlock);
    case kBillCloudSkinned:
        return CheckBillBlock(p_rxCheck, reinterpret_cast<const SBillCloudSkinnedRec*>(p_pkRecord)->m_xBlock);
    case kMeshAnim:
        return CheckMeshAnim(p_rxCheck, *reinterpret_cast<const SMeshAnimRec*>(p_pkRecord));
    case kBillCloudAnim:
        return CheckBillAnim(p_rxCheck, *reinterpret_cast<const SBillCloudAnimRec*>(p_pkRecord));
    case kPointTrack:
        return p_rxCheck.Array(reinterpret_cast<const SPointTrackRec*>(p_pkRecord)->m_xPoints, sizeof(SPVec3));
    case kNamed:
        return p_rxCheck.String(reinterpret_cast<const SNamedRec*>(p_pkRecord)->m_xText);
    case kParticleSource:
    case kParticleSourceSkinned: {
        // The two kinds keep the same tail at different places in their records, so the type picks
        // the layout and the checks after it are shared.
        const SPartTail& rkTail = iType == kParticleSource
                                      ? reinterpret_cast<const SParticleRec*>(p_pkRecord)->m_xTail
                                      : reinterpret_cast<const SParticleSkinnedRec*>(p_pkRecord)->m_xTail;
        return p_rxCheck.String(rkTail.m_xName) && p_rxCheck.Array(rkTail.m_xVariants, sizeof(SVariant)) &&
               p_rxCheck.Array(rkTail.m_xParams, 4);
    }
    // The remaining types have no reference followed here; the range of their record was tested by
    // the caller.
    default:
        return true;
    }
}

bool CheckComponents(CImageCheck& p_rxCheck, const SRelArray& p_krComponents)
{
    if (!p_rxCheck.Array(p_krComponents, 4)) {
        return false;
    }
    for (int32_t i = 0; i < p_krComponents.m_iCount && !p_krComponents.m_xFirst.IsNone(); ++i) {
        const SRelRef& rkRef = *SelfRelPtr::GetItem4(p_krComponents, i);
        // Done in two steps: the head must be in range before its type can be read, and only the
        // type tells how many bytes the full record needs.
        if (!p_rxCheck.Ref(rkRef, sizeof(SCompHead))) {
            return false;
        }
        // An empty slot is allowed and does not end the list.
        if (rkRef.IsNone()) {
            continue;
        }
        const int32_t iBytes = ObjRecordBytes(reinterpret_cast<const SCompHead*>(rkRef.Get())->m_iType);
        // A type without a known size fails the whole image, since its extent could not be tested.
        if (iBytes <= 0) {
            return p_rxCheck.Fail(rkRef.Get(), "unknown component type");
        }
        if (!p_rxCheck.Ref(rkRef, static_cast<uint64_t>(iBytes)) || !CheckComponent(p_rxCheck, rkRef.Get())) {
            return false;
        }
    }
    return true;
}

// The point records and their bit set, stored in whole words.
bool CheckPoints(CImageCheck& p_rxCheck, const SRelRef& p_krPoints)
{
    if (!p_rxCheck.Ref(p_krPoints, sizeof(SPointBlock))) {
        return false;
    }
    if (p_krPoints.IsNone()) {
        return true;
    }
    const auto& rkBlock = *p_krPoints.As<SPointBlock>();
    // The bit count is rounded up to whole 32-bit words: 32 bits need 4 bytes, 33 need (33 + 31) /
    // 32 * 4 = 8. Widening first keeps the addition from wrapping.
    return p_rxCheck.Array(rkBlock.m_xPoints, 16) &&
           p_rxCheck.Ref(rkBlock.m_xBits, (static_cast<uint64_t>(rkBlock.m_iBitCount) + 31) / 32 * 4);
}

// Each binding's tracks, and each track's animation component.
bool CheckBindings(CImageCheck& p_rxCheck, const SRelArray& p_krBindings)
{
    if (!p_rxCheck.Array(p_krBindings, sizeof(CGFXAnimBinding))) {
        return false;
    }
    for (int32_t i = 0; i < p_krBindings.m_iCount && !p_krBindings.IsEmpty(); ++i) {
        const auto& rkBinding = *p_krBindings.At<CGFXAnimBinding>(i);
        // The track array of a binding is tested before the inner loop reads from it; an empty one
        // is skipped there.
        if (!p_rxCheck.Ref(rkBinding.m_xOwner, sizeof(CGeneralObject)) ||
            !p_rxCheck.Array(rkBinding.m_xTracks, sizeof(STrackRef))) {
            return false;
        }
        for (int32_t t = 0; t < rkBinding.m_xTracks.m_iCount && !rkBinding.m_xTracks.IsEmpty(); ++t) {
            if (!p_rxCheck.Ref(rkBinding.m_xTracks.At<STrackRef>(t)->m_xAnim, sizeof(SCompHead))) {
                return false;
            }
        }
    }
    return true;
}

// The parts are tested from left to right and the first failure ends the chain, so the offset kept
// belongs to that part.
bool CheckObject(CImageCheck& p_rxCheck, const CGeneralObject& p_krEntry)
{
    return p_rxCheck.String(p_krEntry.m_xName) && CheckComponents(p_rxCheck, p_krEntry.m_xComponents) &&
           p_rxCheck.Ref(p_krEntry.m_xMaterials, sizeof(SMaterialList)) &&
           CheckPoints(p_rxCheck, p_krEntry.m_xPoints) && p_rxCheck.Array(p_krEntry.m_xMarkers, sizeof(SMarker)) &&
           CheckBindings(p_rxCheck, p_krEntry.m_xBindings);
}

bool CheckAnim(CImageCheck& p_rxCheck, const SAnimEntry& p_krEntry)
{
    return p_rxCheck.String(p_krEntry.m_xName) && CheckComponents(p_rxCheck, p_krEntry.m_xComponents) &&
           p_rxCheck.Ref(p_krEntry.m_xMaterials, sizeof(SMaterialList));
}

}  // namespace

// The return value decides, not the offset: a null or too short image fails with po_riBadOffset at
// 0, the same value that a good image gives.
bool CheckBankImage(const uint8_t* p_pkImage, uint64_t p_iBytes, uint64_t& po_riBadOffset)
{
    po_riBadOffset = 0;
    // The header must fit before the image is read as one below.
    if (p_pkImage == nullptr || p_iBytes < sizeof(SBankHeader)) {
        return false;
    }
    CImageCheck xCheck(p_pkImage, p_iBytes);
    const auto& rkBank = *reinterpret_cast<const SBankHeader*>(p_pkImage);
    // All three tables are tested before any entry is read. From then on bOk is part of each
    // loop's condition, so nothing more is read after a failure.
    bool bOk = xCheck.Array(rkBank.m_xObjects, sizeof(CGeneralObject)) &&
               xCheck.Array(rkBank.m_xAnims, sizeof(SAnimEntry)) &&
               xCheck.Array(rkBank.m_xMaterialDefs, sizeof(SMaterialDef));
    for (int32_t i = 0; bOk && i < rkBank.m_xObjects.m_iCount && !rkBank.m_xObjects.m_xFirst.IsNone(); ++i) {
        bOk = CheckObject(xCheck, *rkBank.m_xObjects.At<CGeneralObject>(i));
    }
    for (int32_t i = 0; bOk && i < rkBank.m_xAnims.m_iCount && !rkBank.m_xAnims.m_xFirst.IsNone(); ++i) {
        bOk = CheckAnim(xCheck, *rkBank.m_xAnims.At<SAnimEntry>(i));
    }
    for (int32_t i = 0; bOk && i < rkBank.m_xMaterialDefs.m_iCount && !rkBank.m_xMaterialDefs.m_xFirst.IsNone(); ++i) {
        const auto& rkDef = *rkBank.m_xMaterialDefs.At<SMaterialDef>(i);
        // Each texture name may be none; one that is present must be a terminated string inside
        // the image.
        bOk = xCheck.String(rkDef.m_xTexture) && xCheck.String(rkDef.m_xTexture2) && xCheck.String(rkDef.m_xTexture3);
    }
    po_riBadOffset = xCheck.BadOffset();
    return bOk;
}

}  // namespace Vesk
