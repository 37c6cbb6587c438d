/*
 * Reads bill clouds and particle sources, and supplies the block reader that bill cloud animations
 * share. Fields are taken strictly in payload order, and those an older chunk version lacks get
 * fixed values instead, so moving a read or a version test shifts everything behind it. Runs of
 * small reads are not checked one by one; a single check of the context at the end covers them.
 */
#include "veskGfx/objects/veskObjReadCtx.h"

namespace Vesk {

namespace {

bool BillReadShading(CObjReadCtx& p_rxCtx, SBillShading& p_rxShading)
{
    CObjPayload& rxIn = p_rxCtx.In();
    const int32_t iVersion = p_rxCtx.Version();
    p_rxShading.m_iWord76 = rxIn.U32();
    // This read fills eight bytes from the named member onwards, and the three-byte and two-byte
    // reads below work the same way. The order and packing of the members therefore have to match
    // the payload.
    rxIn.Read(&p_rxShading.m_iTileRandom, 8);
    p_rxShading.m_fQuadSize = rxIn.F32();
    rxIn.Read(&p_rxShading.m_iSizeJitter, 3);
    p_rxShading.m_iBillFlags = iVersion >= 3 ? rxIn.U8() : 0;
    p_rxShading.m_fReseedPeriod = iVersion >= 4 ? rxIn.F32() : 0.0f;
    // These values stand for chunks before version 5; later ones overwrite both with the next two
    // bytes.
    p_rxShading.m_iTileColsUsed = 255;
    p_rxShading.m_iTileOffset = 0;
    if (iVersion >= 5) {
        rxIn.Read(&p_rxShading.m_iTileColsUsed, 2);
    }
    // The volume number is present only when flag 2 is set. Flags of 3 read two more bytes, while
    // flags of 1 read none and leave -1.
    const bool bVolume = iVersion >= 3 && (p_rxShading.m_iBillFlags & 2) != 0;
    p_rxShading.m_iVolume = bVolume ? static_cast<int16_t>(rxIn.U16()) : int16_t{-1};
    return p_rxCtx.Ok() || p_rxCtx.Short();
}

bool PartReadVariants(CObjReadCtx& p_rxCtx, SRelArray& p_rxVariants)
{
    const bool bFour = p_rxCtx.Version() < 2;
    const uint32_t iCount = p_rxCtx.In().U32();
    // The 4 or 5 bytes are a lower limit for the count check. From version 5 a variant takes more,
    // and ReadVariant notices if the payload runs out.
    if (!p_rxCtx.NewArrayOf<SVariant>(p_rxVariants, iCount, bFour ? 4 : 5)) {
        return false;
    }
    for (int32_t i = 0; i < p_rxVariants.m_iCount; ++i) {
        if (!ReadVariant(p_rxCtx, *p_rxVariants.At<SVariant>(i), bFour)) {
            return false;
        }
    }
    return true;
}

bool PartReadTail(CObjReadCtx& p_rxCtx, SPartTail& p_rxTail)
{
    CObjPayload& rxIn = p_rxCtx.In();
    // The tail grew by version: the word appears from 3, the name from 4. Variants and parameters
    // are present in all versions.
    p_rxTail.m_iWord = p_rxCtx.Version() >= 3 ? rxIn.U32() : 0;
    if (p_rxCtx.Version() >= 4 && !p_rxCtx.ReadString(p_rxTail.m_xName)) {
        return false;
    }
    if (!PartReadVariants(p_rxCtx, p_rxTail.m_xVariants)) {
        return false;
    }
    const uint32_t iParams = rxIn.U32();
    return p_rxCtx.ReadArray(p_rxTail.m_xParams, iParams, 4);
}

}  // namespace

bool ReadVariant(CObjReadCtx& p_rxCtx, SVariant& po_rxVariant, bool p_bFourBytes)
{
    CObjPayload& rxIn = p_rxCtx.In();
    const int32_t iVersion = p_rxCtx.Version();
    // Set before the read, since the four-byte form leaves this byte untouched. In the longer form
    // a variant takes 5 bytes up to version 4, 7 in version 5 and 9 from version 6.
    po_rxVariant.m_aiByte[4] = 255;
    rxIn.Read(po_rxVariant.m_aiByte, p_bFourBytes ? 4 : 5);
    po_rxVariant.m_iValue = !p_bFourBytes && iVersion >= 5 ? rxIn.U16() : uint16_t{0};
    po_rxVariant.m_iByte7 = p_bFourBytes ? 0 : 127;
    po_rxVariant.m_iByte8 = p_bFourBytes ? 0 : 127;
    if (!p_bFourBytes && iVersion >= 6) {
        rxIn.Read(&po_rxVariant.m_iByte7, 2);
    }
    return p_rxCtx.Ok() || p_rxCtx.Short();
}

bool ReadBillBlock(CObjReadCtx& p_rxCtx, SBillBlock& p_rxBlock, uint32_t p_iStride)
{
    CObjPayload& rxIn = p_rxCtx.In();
    p_rxBlock.m_iStride = p_iStride;
    rxIn.Get(p_rxBlock.m_vMin);
    rxIn.Get(p_rxBlock.m_vMax);
    const uint32_t iCount = rxIn.U32();
    // Checked before the count is used, so a cut-off block header is reported as short data and
    // not as a wrong particle count.
    if (!p_rxCtx.Ok()) {
        return p_rxCtx.Short();
    }
    if (!rxIn.Has(iCount, p_iStride)) {
        return p_rxCtx.Refuse("bill cloud of %u particles does not fit the chunk", iCount);
    }
    p_rxBlock.m_iCount = iCount;
    return p_rxCtx.ReadBlock(p_rxBlock.m_xParticles, static_cast<uint64_t>(iCount) * p_iStride);
}

bool ReadBillKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord)
{
    CObjPayload& rxIn = p_rxCtx.In();
    // The two layouts differ in two places: the skinned one has a skeleton number before the
    // block, and 13 instead of 5 bytes per particle. A block of 100 particles takes 1300 bytes
    // against 500.
    if (reinterpret_cast<SCompHead*>(p_pRecord)->m_iType == ObjType::kBillCloud) {
        auto& rxRec = *reinterpret_cast<SBillCloudRec*>(p_pRecord);
        rxIn.Get(rxRec.m_xMatrix);
        return BillReadShading(p_rxCtx, rxRec.m_xShading) && ReadBillBlock(p_rxCtx, rxRec.m_xBlock, 5);
    }
    auto& rxRec = *reinterpret_cast<SBillCloudSkinnedRec*>(p_pRecord);
    rxIn.Get(rxRec.m_xMatrix);
    if (!BillReadShading(p_rxCtx, rxRec.m_xShading)) {
        return false;
    }
    rxRec.m_iSkeleton = static_cast<int32_t>(rxIn.U32());
    return ReadBillBlock(p_rxCtx, rxRec.m_xBlock, 13);
}

bool ReadParticleKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord)
{
    CObjPayload& rxIn = p_rxCtx.In();
    // The emitter is reached through the plain record even when the record is skinned, so it must
    // lie at the same offset in both types.
    auto& rxEmitter = reinterpret_cast<SParticleRec*>(p_pRecord)->m_xEmitter;
    rxIn.Get(rxEmitter);
    if (reinterpret_cast<SCompHead*>(p_pRecord)->m_iType == ObjType::kParticleSource) {
        return PartReadTail(p_rxCtx, reinterpret_cast<SParticleRec*>(p_pRecord)->m_xTail);
    }
    auto& rxRec = *reinterpret_cast<SParticleSkinnedRec*>(p_pRecord);
    // These three words sit between emitter and tail in the payload and account for the 12 bytes
    // by which the skinned record is larger.
    for (int32_t i = 0; i < 3; ++i) {
        rxRec.m_aiBones[i] = rxIn.U32();
    }
    return PartReadTail(p_rxCtx, rxRec.m_xTail);
}

}  // namespace Vesk
