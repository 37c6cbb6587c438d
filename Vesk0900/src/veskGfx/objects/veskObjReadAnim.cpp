/*
 * Fills the animation records that ReadRecord has allocated and tagged. ReadAnimKind picks the
 * layout from the tag, and the caller's frame count sizes the per-frame arrays, since the
 * component body does not repeat it. A false return may leave a record partly filled, and the
 * caller then releases it.
 */
#include "veskGfx/objects/veskObjReadCtx.h"

namespace Vesk {

namespace {

constexpr uint16_t kiNoFrameList = 0xFFFF;

bool AnimReadFrameList(CObjReadCtx& p_rxCtx, SRelArray& p_rxFrames, uint32_t p_iFrames)
{
    // The first value does double duty: 0xFFFF says that no list follows, anything else is already
    // the entry of frame 0. It is consumed even when there are no frames.
    const uint16_t iFirst = p_rxCtx.In().U16();
    if (!p_rxCtx.Ok()) {
        return p_rxCtx.Short();
    }
    if (iFirst == kiNoFrameList || p_iFrames == 0) {
        return true;
    }
    // One entry has been read ahead, so the rest goes in from slot 1: with 5 frames, 4 entries or
    // 8 bytes are read here. The room check still counts all 5, which the key or matrix data
    // following the list covers.
    if (!p_rxCtx.NewArray(p_rxFrames, p_iFrames, 2, 2) ||
        !p_rxCtx.In().Read(p_rxFrames.Item(1, 2), 2ull * (p_iFrames - 1))) {
        return p_rxCtx.Ok() ? false : p_rxCtx.Short();
    }
    uint8_t* pFirst = p_rxFrames.Item(0, 2);
    pFirst[0] = static_cast<uint8_t>(iFirst & 0xFF);
    pFirst[1] = static_cast<uint8_t>(iFirst >> 8);
    return true;
}

bool AnimReadMesh(CObjReadCtx& p_rxCtx, SMeshAnimRec& p_rxRec, uint32_t p_iFrames)
{
    CObjPayload& rxIn = p_rxCtx.In();
    for (int32_t i = 0; i < 6; ++i) {
        p_rxRec.m_aiWords[i] = rxIn.U32();
    }
    // Chunks before version 3 have no flags word; zero then selects the stride of 8 below.
    p_rxRec.m_iAnimFlags = p_rxCtx.Version() >= 3 ? rxIn.U32() : 0;
    const uint32_t iGeoms = rxIn.U32();
    p_rxRec.m_iGeomCount = iGeoms;
    if (!AnimReadFrameList(p_rxCtx, p_rxRec.m_xFrames, p_iFrames)) {
        return false;
    }
    // Version 1 and below store 64 bytes for each frame. Later versions store a pool of 28-byte
    // keys and a 2-byte index per frame, so frames can share a key: 100 frames over 10 keys take
    // 280 + 200 bytes instead of 6400.
    if (p_rxCtx.Version() < 2) {
        if (!p_rxCtx.ReadArray(p_rxRec.m_xMatrices, p_iFrames, 64)) {
            return false;
        }
    } else {
        const uint16_t iKeys = rxIn.U16();
        p_rxRec.m_iKeyCount = iKeys;
        if (!p_rxCtx.ReadArray(p_rxRec.m_xKeys, iKeys, 28) || !p_rxCtx.ReadArray(p_rxRec.m_xKeyIndex, p_iFrames, 2)) {
            return false;
        }
    }
    // A geometry block holds at least its seven words.
    if (!p_rxCtx.NewArrayOf<SGeomBlock>(p_rxRec.m_xGeoms, iGeoms, 28)) {
        return false;
    }
    // Flag 8 widens the stride handed to the geometry reader from 8 to 9 for all blocks of this
    // record.
    const uint32_t iStride = (p_rxRec.m_iAnimFlags & 8) != 0 ? 9 : 8;
    for (int32_t i = 0; i < p_rxRec.m_xGeoms.m_iCount; ++i) {
        if (!ReadGeomBlock(p_rxCtx, *p_rxRec.m_xGeoms.At<SGeomBlock>(i), false, iStride)) {
            return false;
        }
    }
    return true;
}

bool AnimReadBill(CObjReadCtx& p_rxCtx, SBillCloudAnimRec& p_rxRec, uint32_t p_iFrames)
{
    CObjPayload& rxIn = p_rxCtx.In();
    for (int32_t i = 0; i < 6; ++i) {
        p_rxRec.m_aiWords[i] = rxIn.U32();
    }
    const uint32_t iBlocks = rxIn.U32();
    p_rxRec.m_iBlockCount = iBlocks;
    // The 28 bytes are what ReadBillBlock takes before the particles: two corners and a count.
    // They bound the block count before anything is allocated for it.
    if (!p_rxCtx.ReadArray(p_rxRec.m_xValues, p_iFrames, 2) || !p_rxCtx.ReadArray(p_rxRec.m_xMatrices, p_iFrames, 64) ||
        !p_rxCtx.NewArrayOf<SBillBlock>(p_rxRec.m_xBlocks, iBlocks, 28)) {
        return false;
    }
    for (int32_t i = 0; i < p_rxRec.m_xBlocks.m_iCount; ++i) {
        if (!ReadBillBlock(p_rxCtx, *p_rxRec.m_xBlocks.At<SBillBlock>(i), 5)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadAnimKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord, uint32_t p_iFrames)
{
    switch (reinterpret_cast<SCompHead*>(p_pRecord)->m_iType) {
    case ObjType::kMeshAnim:
        return AnimReadMesh(p_rxCtx, *reinterpret_cast<SMeshAnimRec*>(p_pRecord), p_iFrames);
    case ObjType::kBillCloudAnim:
        return AnimReadBill(p_rxCtx, *reinterpret_cast<SBillCloudAnimRec*>(p_pRecord), p_iFrames);
    case ObjType::kPointTrack: {
        auto& rxRec = *reinterpret_cast<SPointTrackRec*>(p_pRecord);
        rxRec.m_iTrackFlags = p_rxCtx.In().U32();
        // Bit 0 tells whether points follow. Without it the flags word is the whole body, and the
        // check only catches that word being cut off.
        return (rxRec.m_iTrackFlags & 1) == 0 ? (p_rxCtx.Ok() || p_rxCtx.Short())
                                              : p_rxCtx.ReadArray(rxRec.m_xPoints, p_iFrames, 12);
    }
    case ObjType::kSkeletonAnim:
        return ReadSkeletonAnim(p_rxCtx, *reinterpret_cast<SSkeletonAnimRec*>(p_pRecord), p_iFrames);
    case ObjType::kCameraTrack:
        return p_rxCtx.ReadArray(reinterpret_cast<SKeyTrackRec*>(p_pRecord)->m_xKeys, p_iFrames, 32);
    default:  // the vector tracks
        return p_rxCtx.ReadArray(reinterpret_cast<SKeyTrackRec*>(p_pRecord)->m_xKeys, p_iFrames, 12);
    }
}

}  // namespace Vesk
