// The sub-mesh tables and the position decoders of the picking.
#include "veskGfx/objects/veskObjPick.h"
#include "veskGfx/veskObjRecords.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

// The cloth kinds use another sub-mesh entry type than the mesh kinds, and PickPrepare turns them
// away.
bool PickIsCloth(uint32_t p_iType)
{
    return p_iType == ObjType::kCloth || p_iType == ObjType::kClothSkinned || p_iType == ObjType::kClothBoneAttached;
}

uint32_t PickTypeOf(const uint8_t* p_pkComponent)
{
    SCompHead xHead;
    std::memcpy(&xHead, p_pkComponent, sizeof xHead);
    return xHead.m_iType;
}

// The geometry block of a mesh or cloth kind; null for others.
const SGeomBlock* PickGeomOf(const uint8_t* p_pkComponent, uint32_t p_iType)
{
    // The link to the block lies in a different record type for each kind, and in the tail for
    // cloth, so the type must be known before the cast.
    switch (p_iType) {
    case ObjType::kMesh:
        return reinterpret_cast<const SMeshRec*>(p_pkComponent)->m_xGeom.As<SGeomBlock>();
    case ObjType::kMeshBoneAttached:
        return reinterpret_cast<const SMeshBoneRec*>(p_pkComponent)->m_xGeom.As<SGeomBlock>();
    case ObjType::kMeshSkinned:
        return reinterpret_cast<const SMeshSkinnedRec*>(p_pkComponent)->m_xGeom.As<SGeomBlock>();
    case ObjType::kCloth:
        return reinterpret_cast<const SClothRec*>(p_pkComponent)->m_xTail.m_xGeom.As<SGeomBlock>();
    case ObjType::kClothSkinned:
        return reinterpret_cast<const SClothSkinnedRec*>(p_pkComponent)->m_xTail.m_xGeom.As<SGeomBlock>();
    case ObjType::kClothBoneAttached:
        return reinterpret_cast<const SClothBoneRec*>(p_pkComponent)->m_xTail.m_xGeom.As<SGeomBlock>();
    default:
        return nullptr;
    }
}

// Vertex count, triangle count and the two blocks of one sub-mesh.
struct SPickSub
{
    // Null means that no sub-mesh was found.
    const SGeomBlock* m_pkGeom = nullptr;
    uint32_t m_iVertices = 0;
    uint32_t m_iTriangles = 0;
    // Record size in bytes as the sub-mesh states it; PickPrepare compares it with the format's.
    uint32_t m_iStride = 0;
    const uint8_t* m_pkRecords = nullptr;
    // Null when there are no triangles to read.
    const uint8_t* m_pkIndices = nullptr;
};

// The entry type sets the step through the table, so the wrong one would read every entry after
// the first at a wrong place. An index out of range gives the empty default.
template <class TSub>
SPickSub PickSubFrom(const SGeomBlock& p_krGeom, int32_t p_iSub)
{
    SPickSub xOut;
    if (p_iSub < 0 || p_iSub >= ObjGeomSubCount(p_krGeom)) {
        return xOut;
    }
    const auto& krSub = *reinterpret_cast<const TSub*>(p_krGeom.m_xSubs.Item(p_iSub, int32_t(sizeof(TSub))));
    xOut.m_pkGeom = &p_krGeom;
    xOut.m_pkRecords = krSub.m_xVertices.Get();
    // Without records the count is zero, so a check of the count also covers the pointer.
    xOut.m_iVertices = xOut.m_pkRecords != nullptr ? krSub.m_iVertexCount : 0;
    xOut.m_iStride = krSub.m_iStride;
    // The table's own length bounds the count the header claims.
    const int32_t iListed = krSub.m_xTriangles.IsEmpty() ? 0 : krSub.m_xTriangles.m_iCount;
    const uint32_t iClaimed = krSub.m_iTriangleCount;
    // With 12 triangles claimed and 10 listed, 10 are used; a negative list length counts as none.
    xOut.m_iTriangles = std::min(iClaimed, uint32_t(std::max(iListed, 0)));
    xOut.m_pkIndices = xOut.m_iTriangles > 0 ? krSub.m_xTriangles.m_xFirst.Get() : nullptr;
    return xOut;
}

SPickSub PickSubOf(const uint8_t* p_pkComponent, int32_t p_iSub)
{
    const uint32_t iType = PickTypeOf(p_pkComponent);
    const SGeomBlock* pkGeom = PickGeomOf(p_pkComponent, iType);
    if (pkGeom == nullptr) {
        return SPickSub();
    }
    return PickIsCloth(iType) ? PickSubFrom<SClothSub>(*pkGeom, p_iSub) : PickSubFrom<SMeshSub>(*pkGeom, p_iSub);
}

// Four records per step, then the rest one by one.
template <uint32_t kStride>
void PickDecode(const uint8_t* p_pkRecords, uint32_t p_iCount, const SMeshAffine& p_krM, float* po_pfOut)
{
    uint32_t k = 0;
    // For 10 records the steps start at 0 and 4, and the loop below does 8 and 9.
    for (; k + 4 <= p_iCount; k += 4) {
        const uint8_t* pkRec = p_pkRecords + size_t(k) * kStride;
        float* pfOut = po_pfOut + size_t(k) * 3;
        MeshDecodePosition(p_krM, pkRec, pfOut);
        MeshDecodePosition(p_krM, pkRec + kStride, pfOut + 3);
        MeshDecodePosition(p_krM, pkRec + 2 * kStride, pfOut + 6);
        MeshDecodePosition(p_krM, pkRec + 3 * kStride, pfOut + 9);
    }
    for (; k < p_iCount; ++k) {
        MeshDecodePosition(p_krM, p_pkRecords + size_t(k) * kStride, po_pfOut + size_t(k) * 3);
    }
}

}  // namespace

// Unskinned records without the extra byte.
void DecodePositionsA(const uint8_t* p_pkRecords, uint32_t p_iCount, const SMeshAffine& p_krM, float* po_pfOut)
{
    PickDecode<8>(p_pkRecords, p_iCount, p_krM, po_pfOut);
}

// Unskinned records with the extra byte.
void DecodePositionsB(const uint8_t* p_pkRecords, uint32_t p_iCount, const SMeshAffine& p_krM, float* po_pfOut)
{
    PickDecode<9>(p_pkRecords, p_iCount, p_krM, po_pfOut);
}

// Skinned records without the extra byte.
void DecodePositionsC(const uint8_t* p_pkRecords, uint32_t p_iCount, const SMeshAffine& p_krM, float* po_pfOut)
{
    PickDecode<16>(p_pkRecords, p_iCount, p_krM, po_pfOut);
}

// Skinned records with the extra byte.
void DecodePositionsD(const uint8_t* p_pkRecords, uint32_t p_iCount, const SMeshAffine& p_krM, float* po_pfOut)
{
    PickDecode<17>(p_pkRecords, p_iCount, p_krM, po_pfOut);
}

int32_t GetSubMeshCount(const uint8_t* p_pkComponent)
{
    const SGeomBlock* pkGeom = PickGeomOf(p_pkComponent, PickTypeOf(p_pkComponent));
    return pkGeom != nullptr ? ObjGeomSubCount(*pkGeom) : 0;
}

int32_t GetSubMeshVertexCount(const uint8_t* p_pkComponent, int32_t p_iSub)
{
    return int32_t(PickSubOf(p_pkComponent, p_iSub).m_iVertices);
}

int32_t GetSubMeshIndices(const uint8_t* p_pkComponent, std::vector<uint16_t>& po_rviIndices, int32_t p_iSub)
{
    const SPickSub xSub = PickSubOf(p_pkComponent, p_iSub);
    if (xSub.m_pkIndices == nullptr || xSub.m_iVertices == 0) {
        po_rviIndices.clear();
        return 0;
    }
    po_rviIndices.resize(size_t(xSub.m_iTriangles) * 3);
    // The byte count comes from the resized list: 10 triangles give 30 indices and 60 bytes.
    std::memcpy(po_rviIndices.data(), xSub.m_pkIndices, po_rviIndices.size() * sizeof(uint16_t));
    // Loaded files and images have their indices checked; this keeps a
    // record written after the check from reaching past the positions.
    uint32_t iLargest = 0;
    for (const uint16_t iIndex : po_rviIndices) {
        iLargest = iIndex > iLargest ? iIndex : iLargest;
    }
    // With 100 vertices, 99 is the largest index allowed. One index beyond that discards the whole
    // list, not just its triangle.
    if (iLargest >= xSub.m_iVertices) {
        po_rviIndices.clear();
        return 0;
    }
    return int32_t(xSub.m_iTriangles);
}

namespace {

// A mesh kind's sub-mesh whose records have its format's size, with the
// dequantisation under the local matrix times p_afMatrix.
struct SPickPrepared
{
    SPickSub m_xSub;
    SMeshAffine m_xM = {};
    // Set for the skinned kind, whose records carry bones and weights after the position.
    bool m_bSkinned = false;
    // The format adds one byte to each record.
    bool m_bExtra = false;
};

// The common gate of both position functions. It refuses cloth, empty sub-meshes and records of an
// unexpected size; po_rxOut may be partly filled when it returns false.
bool PickPrepare(const uint8_t* p_pkComponent, const float p_afMatrix[16], int32_t p_iSub, SPickPrepared& po_rxOut)
{
    const uint32_t iType = PickTypeOf(p_pkComponent);
    po_rxOut.m_xSub = PickSubOf(p_pkComponent, p_iSub);
    const SPickSub& krSub = po_rxOut.m_xSub;
    if (krSub.m_pkGeom == nullptr || krSub.m_iVertices == 0 || PickIsCloth(iType)) {
        return false;
    }
    // Every mesh kind is read through SMeshRec here, so the records of the other kinds must keep
    // the format and the matrix at the same offsets.
    const auto& krRec = *reinterpret_cast<const SMeshRec*>(p_pkComponent);
    po_rxOut.m_bExtra = (krRec.m_iFormat & 0x18u) != 0;
    po_rxOut.m_bSkinned = iType == ObjType::kMeshSkinned;
    // Gives 8 or 9 bytes unskinned and 16 or 17 skinned. The decoders step by these fixed sizes,
    // so another stride would make them read from wrong places.
    const uint32_t iStride = (po_rxOut.m_bSkinned ? 16u : 8u) + (po_rxOut.m_bExtra ? 1u : 0u);
    if (krSub.m_iStride != iStride) {
        return false;
    }
    float afLocal[16];
    std::memcpy(afLocal, &krRec.m_xMatrix, sizeof afLocal);
    float afM[16];
    // The local matrix is applied first and p_afMatrix after it.
    ObjMatMul(afLocal, p_afMatrix, afM);
    const float afMin[3] = {krSub.m_pkGeom->m_vMin.x, krSub.m_pkGeom->m_vMin.y, krSub.m_pkGeom->m_vMin.z};
    const float afMax[3] = {krSub.m_pkGeom->m_vMax.x, krSub.m_pkGeom->m_vMax.y, krSub.m_pkGeom->m_vMax.z};
    po_rxOut.m_xM = MeshDequantWorld(afMin, afMax, afM);
    return true;
}

constexpr float kafPickIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Ends a record's list of bones.
constexpr uint8_t kiPickNoBone = 0xFF;

// Bytes 8 to 11 of the record are bone numbers and bytes 12 to 15 their weights. A record whose
// first bone is the end mark gives the origin.
void PickSkinPoint(const SObjPose& p_krPose, const uint8_t* p_pkRec, const float p_afIn[3], float po_afOut[3])
{
    po_afOut[0] = po_afOut[1] = po_afOut[2] = 0.0f;
    // Takes the smaller of the stated bone count and the whole matrices present: 40 floats hold
    // only 2.
    const int32_t iBones = std::min(p_krPose.m_iBones, int32_t(p_krPose.m_vfBones.size() / 16));
    for (int32_t k = 0; k < 4; ++k) {
        const uint8_t iBone = p_pkRec[8 + k];
        if (iBone == kiPickNoBone) {
            // Stops instead of skipping, so bones after the mark do not count.
            break;
        }
        // Weights of 128 and 127 add up to 1. The sum is not normalised, so a lower total draws
        // the point towards the origin.
        const float fWeight = float(p_pkRec[12 + k]) / 255.0f;
        const float* pkM = iBone < iBones ? p_krPose.m_vfBones.data() + 16 * size_t(iBone) : kafPickIdentity;
        for (int32_t c = 0; c < 3; ++c) {
            po_afOut[c] +=
                fWeight * (p_afIn[0] * pkM[c] + p_afIn[1] * pkM[4 + c] + p_afIn[2] * pkM[8 + c] + pkM[12 + c]);
        }
    }
}

}  // namespace

bool DecodeSubMeshPositions(const uint8_t* p_pkComponent, float* po_pfPositions, const float p_afMatrix[16],
                            int32_t p_iSub)
{
    SPickPrepared xP;
    if (!PickPrepare(p_pkComponent, p_afMatrix, p_iSub, xP)) {
        return false;
    }
    const uint8_t* pkRecords = xP.m_xSub.m_pkRecords;
    const uint32_t iCount = xP.m_xSub.m_iVertices;
    // Skinned records are decoded here from their stored positions alone; their bones are not
    // applied.
    if (xP.m_bSkinned) {
        (xP.m_bExtra ? DecodePositionsD : DecodePositionsC)(pkRecords, iCount, xP.m_xM, po_pfPositions);
    } else {
        (xP.m_bExtra ? DecodePositionsB : DecodePositionsA)(pkRecords, iCount, xP.m_xM, po_pfPositions);
    }
    return true;
}

bool SkinSubMeshPositions(const uint8_t* p_pkComponent, float* po_pfPositions, const SObjPose& p_krPose,
                          const float p_afAdd[3], int32_t p_iSub)
{
    SPickPrepared xP;
    // The identity leaves the points under the local matrix only, which is where the bones expect
    // them. The world translation comes in afterwards through p_afAdd.
    if (!PickPrepare(p_pkComponent, kafPickIdentity, p_iSub, xP) || !xP.m_bSkinned) {
        return false;
    }
    const uint32_t iStride = xP.m_xSub.m_iStride;
    for (uint32_t k = 0; k < xP.m_xSub.m_iVertices; ++k) {
        // The stride is 16 or 17 after PickPrepare, and the bone bytes have the same offsets in
        // both.
        const uint8_t* pkRec = xP.m_xSub.m_pkRecords + size_t(k) * iStride;
        float afLocal[3];
        MeshDecodePosition(xP.m_xM, pkRec, afLocal);
        float* pfOut = po_pfPositions + size_t(k) * 3;
        PickSkinPoint(p_krPose, pkRec, afLocal, pfOut);
        for (int32_t c = 0; c < 3; ++c) {
            pfOut[c] += p_afAdd[c];
        }
    }
    return true;
}

// Covers the whole block, not a single sub-mesh. All eight corners are transformed because a
// rotation can make any of them the outermost. The outputs are left alone when it returns false.
bool SubMeshWorldBox(const uint8_t* p_pkComponent, const float p_afMatrix[16], Vec3& po_rvMin, Vec3& po_rvMax)
{
    const SGeomBlock* pkGeom = PickGeomOf(p_pkComponent, PickTypeOf(p_pkComponent));
    if (pkGeom == nullptr) {
        return false;
    }
    // Cloth records come through here as well, so their matrix must lie where SMeshRec has it.
    const auto& krRec = *reinterpret_cast<const SMeshRec*>(p_pkComponent);
    float afLocal[16];
    std::memcpy(afLocal, &krRec.m_xMatrix, sizeof afLocal);
    float afM[16];
    ObjMatMul(afLocal, p_afMatrix, afM);
    const float afLo[3] = {pkGeom->m_vMin.x, pkGeom->m_vMin.y, pkGeom->m_vMin.z};
    const float afHi[3] = {pkGeom->m_vMax.x, pkGeom->m_vMax.y, pkGeom->m_vMax.z};
    for (int32_t iCorner = 0; iCorner < 8; ++iCorner) {
        float afP[3];
        for (int32_t c = 0; c < 3; ++c) {
            // Bits 0, 1 and 2 of the corner choose x, y and z: corner 5 takes the maximum x, the
            // minimum y and the maximum z.
            afP[c] = (iCorner & (1 << c)) != 0 ? afHi[c] : afLo[c];
        }
        float afW[3];
        for (int32_t c = 0; c < 3; ++c) {
            afW[c] = afP[0] * afM[c] + afP[1] * afM[4 + c] + afP[2] * afM[8 + c] + afM[12 + c];
        }
        const Vec3 vW(afW[0], afW[1], afW[2]);
        // The first corner starts both bounds, so what the caller had in them does not count.
        if (iCorner == 0) {
            po_rvMin = po_rvMax = vW;
            continue;
        }
        po_rvMin = Vec3(std::min(po_rvMin.x, vW.x), std::min(po_rvMin.y, vW.y), std::min(po_rvMin.z, vW.z));
        po_rvMax = Vec3(std::max(po_rvMax.x, vW.x), std::max(po_rvMax.y, vW.y), std::max(po_rvMax.z, vW.z));
    }
    return true;
}

}  // namespace Vesk
