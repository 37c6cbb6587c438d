/*
 * Turns the payload of a mesh or cloth chunk into records held in the arena. ReadMeshKind and
 * ReadClothKind choose the record struct by its type, read its fields in stored order, then attach
 * a new SGeomBlock and let ReadGeomBlock fill it with bounds, sub-meshes and material slots. The
 * payload is a stream shared through CObjReadCtx, so the order of the reads is the format itself.
 * Vertex counts are tested against a limit and the bytes left before their block is allocated, and
 * a false return ends the whole chain.
 */
#include "veskGfx/objects/veskObjReadCtx.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr uint32_t kiSecondStreamBit = 0x8000u;
// Either bit makes a mesh vertex one byte longer, and both together still add just one. Bit 0x10
// also announces the word that MeshReadParam reads.
constexpr uint32_t kiFormatExtraByte = 0x08u | 0x10u;

// Every index of the triples below the vertex count.
bool MeshCheckIndices(CObjReadCtx& p_rxCtx, const SRelArray& p_krTriangles, uint32_t p_iVertices)
{
    // A list without data passes. The product is taken in 64 bits because a large int32 count
    // times three would overflow: 800,000,000 triangles have 2,400,000,000 indices. The memcpy
    // asks for no alignment of the index data.
    const uint8_t* pkIndex = p_krTriangles.m_xFirst.Get();
    for (int64_t i = 0; pkIndex != nullptr && i < static_cast<int64_t>(p_krTriangles.m_iCount) * 3; ++i) {
        uint16_t iIndex = 0;
        std::memcpy(&iIndex, pkIndex + 2 * i, 2);
        if (iIndex >= p_iVertices) {
            return p_rxCtx.Refuse("triangle index %u at or above the sub-mesh's %u vertices", iIndex, p_iVertices);
        }
    }
    return true;
}

bool MeshReadSub(CObjReadCtx& p_rxCtx, SMeshSub& p_rxSub, uint32_t p_iStride)
{
    CObjPayload& rxIn = p_rxCtx.In();
    p_rxSub.m_iStride = p_iStride;
    for (int32_t i = 0; i < 6; ++i) {
        p_rxSub.m_aiDecode[i] = rxIn.U32();
    }
    const uint32_t iVertices = rxIn.U32();
    const uint32_t iTriangles = rxIn.U32();
    // The eight header words are read without single checks; this one test covers them all before
    // a count is used.
    if (!p_rxCtx.Ok()) {
        return p_rxCtx.Short();
    }
    if (iVertices > kiMaxSubMeshVertices) {
        return p_rxCtx.Refuse("sub-mesh of %u vertices refused (at most %u)", iVertices, kiMaxSubMeshVertices);
    }
    if (!rxIn.Has(iVertices, p_iStride)) {
        return p_rxCtx.Refuse("sub-mesh of %u vertices does not fit the chunk", iVertices);
    }
    // Count and stride are stored before the block is read, because ReleaseMeshSub multiplies them
    // to get the size to free: 500 vertices of 9 bytes make 4500.
    p_rxSub.m_iVertexCount = iVertices;
    if (!p_rxCtx.ReadBlock(p_rxSub.m_xVertices, static_cast<uint64_t>(iVertices) * p_iStride)) {
        return false;
    }
    p_rxSub.m_iTriangleCount = iTriangles;
    if (!p_rxCtx.ReadArray(p_rxSub.m_xTriangles, iTriangles, 6)) {
        return false;
    }
    bool bSecond = false;
    if (iTriangles > 0) {
        // Bit 15 of the first index announces the second stream.
        uint8_t* pFirst = p_rxSub.m_xTriangles.m_xFirst.Get();
        uint16_t iFirst = 0;
        std::memcpy(&iFirst, pFirst, 2);
        bSecond = (iFirst & kiSecondStreamBit) != 0;
        // The flag must leave the stored index before the check below: 0x8005 becomes index 5 with
        // a second stream to follow, while uncleared it would be tested as 32773. The other
        // indices are checked as they stand.
        iFirst = static_cast<uint16_t>(iFirst & ~kiSecondStreamBit);
        std::memcpy(pFirst, &iFirst, 2);
    }
    if (!MeshCheckIndices(p_rxCtx, p_rxSub.m_xTriangles, iVertices)) {
        return false;
    }
    // The second stream follows the triangles with two bytes per vertex. Without the bit, or
    // without any triangle to carry it, nothing more is read.
    return !bSecond || p_rxCtx.ReadArray(p_rxSub.m_xSecond, iVertices, 2);
}

bool ClothReadSub(CObjReadCtx& p_rxCtx, SClothSub& p_rxSub, uint32_t p_iStride)
{
    CObjPayload& rxIn = p_rxCtx.In();
    p_rxSub.m_iStride = p_iStride;
    for (int32_t i = 0; i < 6; ++i) {
        p_rxSub.m_aiDecode[i] = rxIn.U32();
    }
    const uint32_t iVertices = rxIn.U32();
    const uint32_t iTriangles = rxIn.U32();
    // The count word exists from version 3 on; older chunks get an empty second list.
    const uint32_t iSecond = p_rxCtx.Version() >= 3 ? rxIn.U32() : 0;
    if (!p_rxCtx.Ok()) {
        return p_rxCtx.Short();
    }
    // The two-sided stream of a cloth holds every vertex twice.
    if (iVertices > kiMaxClothVertices) {
        return p_rxCtx.Refuse("cloth sub-mesh of %u vertices refused (at most %u)", iVertices, kiMaxClothVertices);
    }
    if (!rxIn.Has(iVertices, p_iStride)) {
        return p_rxCtx.Refuse("cloth sub-mesh of %u vertices does not fit the chunk", iVertices);
    }
    p_rxSub.m_iVertexCount = iVertices;
    if (!p_rxCtx.ReadBlock(p_rxSub.m_xVertices, static_cast<uint64_t>(iVertices) * p_iStride)) {
        return false;
    }
    p_rxSub.m_iTriangleCount = iTriangles;
    p_rxSub.m_iSecondCount = iSecond;
    // The chain keeps the payload order and stops at the first failure. Both lists index the same
    // vertices, so both are checked against the same count.
    return p_rxCtx.ReadArray(p_rxSub.m_xTriangles, iTriangles, 6) &&
           MeshCheckIndices(p_rxCtx, p_rxSub.m_xTriangles, iVertices) &&
           p_rxCtx.ReadArray(p_rxSub.m_xSecondTriangles, iSecond, 6) &&
           MeshCheckIndices(p_rxCtx, p_rxSub.m_xSecondTriangles, iVertices);
}

uint32_t MeshReadParam(CObjReadCtx& p_rxCtx, uint32_t p_iFormat)
{
    // Takes nothing from the payload when the word is not stored, so each kind calls it at the
    // word's place, after its other fields and before the geometry.
    return p_rxCtx.Version() >= 5 && (p_iFormat & 0x10u) != 0 ? p_rxCtx.In().U32() : 0;
}

// The geometry block of a mesh kind.
bool MeshReadTail(CObjReadCtx& p_rxCtx, uint32_t p_iFormat, SRelRef& p_rxGeom, bool p_bSkinned)
{
    // Gives 8 or 9 bytes for a plain vertex and 16 or 17 for a skinned one; format 0x18 on a plain
    // mesh gives 9.
    uint32_t iStride = p_bSkinned ? 16 : 8;
    if ((p_iFormat & kiFormatExtraByte) != 0) {
        ++iStride;
    }
    // The block is attached to the record before it is filled, so what a failed read leaves behind
    // can still be reached through the record.
    SGeomBlock* pxGeom = p_rxCtx.NewInto<SGeomBlock>(p_rxGeom);
    return pxGeom != nullptr && ReadGeomBlock(p_rxCtx, *pxGeom, false, iStride);
}

}  // namespace

bool ReadGeomBlock(CObjReadCtx& p_rxCtx, SGeomBlock& p_rxBlock, bool p_bCloth, uint32_t p_iStride)
{
    CObjPayload& rxIn = p_rxCtx.In();
    rxIn.Get(p_rxBlock.m_vMin);
    rxIn.Get(p_rxBlock.m_vMax);
    const uint32_t iSubs = rxIn.U32();
    if (!p_rxCtx.Ok()) {
        return p_rxCtx.Short();
    }
    p_rxBlock.m_iSubCount = iSubs;
    // A sub-mesh holds at least its header words, and every one a slot.
    const uint64_t iMinSub = (p_bCloth ? 36 : 32) + 2;
    // The flag decides the element type, and so the size of the array. ReleaseGeomContents has to
    // be given the same flag, as nothing it reads from the block tells the two apart.
    if (p_bCloth) {
        if (!p_rxCtx.NewArrayOf<SClothSub>(p_rxBlock.m_xSubs, iSubs, iMinSub)) {
            return false;
        }
    } else if (!p_rxCtx.NewArrayOf<SMeshSub>(p_rxBlock.m_xSubs, iSubs, iMinSub)) {
        return false;
    }
    for (int32_t i = 0; i < p_rxBlock.m_xSubs.m_iCount; ++i) {
        const bool bRead = p_bCloth ? ClothReadSub(p_rxCtx, *p_rxBlock.m_xSubs.At<SClothSub>(i), p_iStride)
                                    : MeshReadSub(p_rxCtx, *p_rxBlock.m_xSubs.At<SMeshSub>(i), p_iStride);
        if (!bRead) {
            return false;
        }
    }
    // One 16-bit slot per sub-mesh, stored together after the last sub-mesh.
    return p_rxCtx.ReadArray(p_rxBlock.m_xMaterialSlots, iSubs, 2);
}

bool ReadMeshKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord)
{
    CObjPayload& rxIn = p_rxCtx.In();
    const bool bV4 = p_rxCtx.Version() >= 4;
    // The head must already be read, since its type selects the struct the bytes are treated as. A
    // type that is neither plain nor skinned is handled as bone-attached.
    const uint32_t iType = reinterpret_cast<SCompHead*>(p_pRecord)->m_iType;
    if (iType == ObjType::kMesh) {
        auto& rxRec = *reinterpret_cast<SMeshRec*>(p_pRecord);
        rxIn.Get(rxRec.m_xMatrix);
        // Before version 4 the format is 0, which means no extra vertex byte and no parameter
        // word.
        rxRec.m_iFormat = bV4 ? rxIn.U32() : 0;
        rxRec.m_iFormatParam = MeshReadParam(p_rxCtx, rxRec.m_iFormat);
        return MeshReadTail(p_rxCtx, rxRec.m_iFormat, rxRec.m_xGeom, false);
    }
    if (iType == ObjType::kMeshSkinned) {
        auto& rxRec = *reinterpret_cast<SMeshSkinnedRec*>(p_pRecord);
        rxIn.Get(rxRec.m_xMatrix);
        rxRec.m_iFormat = bV4 ? rxIn.U32() : 0;
        rxRec.m_iSkeleton = static_cast<int32_t>(rxIn.U32());
        rxRec.m_iFormatParam = MeshReadParam(p_rxCtx, rxRec.m_iFormat);
        return MeshReadTail(p_rxCtx, rxRec.m_iFormat, rxRec.m_xGeom, true);
    }
    auto& rxRec = *reinterpret_cast<SMeshBoneRec*>(p_pRecord);
    rxIn.Get(rxRec.m_xMatrix);
    rxRec.m_iFormat = bV4 ? rxIn.U32() : 0;
    rxRec.m_iSkeleton = static_cast<int32_t>(rxIn.U32());
    rxRec.m_iAttachA = bV4 ? rxIn.U32() : 0;
    rxRec.m_iAttachB = bV4 ? rxIn.U32() : 0;
    rxRec.m_iFormatParam = MeshReadParam(p_rxCtx, rxRec.m_iFormat);
    return MeshReadTail(p_rxCtx, rxRec.m_iFormat, rxRec.m_xGeom, false);
}

bool ReadClothKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord)
{
    CObjPayload& rxIn = p_rxCtx.In();
    const bool bV4 = p_rxCtx.Version() >= 4;
    const uint32_t iType = reinterpret_cast<SCompHead*>(p_pRecord)->m_iType;
    SClothTail* pxTail = nullptr;
    if (iType == ObjType::kCloth) {
        auto& rxRec = *reinterpret_cast<SClothRec*>(p_pRecord);
        rxIn.Get(rxRec.m_xMatrix);
        rxRec.m_iFormat = bV4 ? rxIn.U32() : 0;
        pxTail = &rxRec.m_xTail;
    } else if (iType == ObjType::kClothSkinned) {
        auto& rxRec = *reinterpret_cast<SClothSkinnedRec*>(p_pRecord);
        rxIn.Get(rxRec.m_xMatrix);
        rxRec.m_iFormat = bV4 ? rxIn.U32() : 0;
        rxRec.m_iSkeleton = static_cast<int32_t>(rxIn.U32());
        pxTail = &rxRec.m_xTail;
    } else {
        auto& rxRec = *reinterpret_cast<SClothBoneRec*>(p_pRecord);
        rxIn.Get(rxRec.m_xMatrix);
        rxRec.m_iFormat = bV4 ? rxIn.U32() : 0;
        rxRec.m_iSkeleton = static_cast<int32_t>(rxIn.U32());
        rxRec.m_iAttachA = bV4 ? rxIn.U32() : 0;
        rxRec.m_iAttachB = bV4 ? rxIn.U32() : 0;
        pxTail = &rxRec.m_xTail;
    }
    // Neither value comes from the payload; both start at -1, which is no valid index.
    pxTail->m_iOrdinal = -1;
    pxTail->m_iSkeletonSlot = -1;
    SGeomBlock* pxGeom = p_rxCtx.NewInto<SGeomBlock>(pxTail->m_xGeom);
    // Cloth strides depend on the skinning alone; the format bits that widen a mesh vertex do not
    // count here.
    return pxGeom != nullptr && ReadGeomBlock(p_rxCtx, *pxGeom, true, iType == ObjType::kClothSkinned ? 16 : 8);
}

}  // namespace Vesk
