/*
 * Reads skeletons and the small fixed-size kinds from the payload into records whose head is
 * already filled. A skeleton is a tree stored parent first: SkelReadBone reads one bone, allocates
 * its children as one array and calls itself for each, while a shared SBoneWalk counts across the
 * whole tree. ReadSmallKind copies mostly raw bytes over the record after its head, then adds the
 * bone data if the type has the skinned bit.
 */
#include "veskGfx/objects/veskObjReadCtx.h"

namespace Vesk {

namespace {

constexpr uint32_t kiTailBoneFlag = 4;
// Thirteen 32-bit words. It is also the least a child needs in the payload, so NewArrayOf can
// refuse a child count the chunk cannot hold.
constexpr uint64_t kiBonePayloadBytes = 52;

struct SBoneWalk
{
    uint32_t m_iBones = 0;
    uint32_t m_iTails = 0;
};

// A bone's thirteen words, then its children, each with its subtree.
bool SkelReadBone(CObjReadCtx& p_rxCtx, SBone& p_rxBone, int32_t p_iDepth, SBoneWalk& p_rxWalk)
{
    if (p_iDepth > kiMaxTreeDepth) {
        return p_rxCtx.Refuse("bone tree deeper than %d levels refused", kiMaxTreeDepth);
    }
    // The total covers the whole tree, not one parent, so many small families cannot pass the
    // limit together.
    if (++p_rxWalk.m_iBones > kiMaxBones) {
        return p_rxCtx.Refuse("skeleton of more than %u bones refused", kiMaxBones);
    }
    if (!p_rxCtx.In().Read(&p_rxBone, kiBonePayloadBytes)) {
        return p_rxCtx.Short();
    }
    if ((p_rxBone.m_iFlags & kiTailBoneFlag) != 0) {
        ++p_rxWalk.m_iTails;
    }
    const uint32_t iChildren = p_rxBone.m_iChildCount;
    // Emptied before the checks that can refuse, so a bone that fails here has no children for
    // ReleaseBoneChildren to walk.
    p_rxBone.m_xChildren.SetEmpty();
    // Tested before the allocation; the running total would notice the excess only once the array
    // exists.
    if (iChildren > kiMaxBones) {
        return p_rxCtx.Refuse("skeleton of more than %u bones refused", kiMaxBones);
    }
    if (!p_rxCtx.NewArrayOf<SBone>(p_rxBone.m_xChildren, iChildren, kiBonePayloadBytes)) {
        return false;
    }
    for (int32_t i = 0; i < p_rxBone.m_xChildren.m_iCount; ++i) {
        if (!SkelReadBone(p_rxCtx, *p_rxBone.m_xChildren.At<SBone>(i), p_iDepth + 1, p_rxWalk)) {
            return false;
        }
    }
    return true;
}

bool SmallReadVolume(CObjReadCtx& p_rxCtx, SVolume& p_rxVolume)
{
    return p_rxCtx.In().Read(&p_rxVolume, sizeof p_rxVolume) || p_rxCtx.Short();
}

bool SmallReadBones(CObjReadCtx& p_rxCtx, uint8_t* p_pBones)
{
    return p_rxCtx.In().Read(p_pBones, 12) || p_rxCtx.Short();
}

}  // namespace

bool ReadSkeletonKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord)
{
    auto& rxRec = *reinterpret_cast<SSkeletonRec*>(p_pRecord);
    rxRec.m_iSlot = -1;
    SBoneWalk xWalk;
    const bool bRead = SkelReadBone(p_rxCtx, rxRec.m_xRoot, 1, xWalk);
    // Both counts are stored even after a failed read, and then cover only the bones reached so
    // far.
    rxRec.m_iBoneCount = xWalk.m_iBones;
    rxRec.m_iTailCount = xWalk.m_iTails;
    return bRead;
}

bool ReadSmallKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord)
{
    CObjPayload& rxIn = p_rxCtx.In();
    const uint32_t iType = reinterpret_cast<SCompHead*>(p_pRecord)->m_iType;
    // A skinned record is the plain struct with 12 bytes of bone data directly behind it, so each
    // case sets pBones to the end of its own struct.
    const uint32_t iSkinned = iType & ObjType::kSkinned;
    uint8_t* pBones = nullptr;
    switch (iType & ~ObjType::kSkinned) {
    case ObjType::kPhysColl: {
        auto& rxRec = *reinterpret_cast<SPhysCollRec*>(p_pRecord);
        rxRec.m_iOwnerCloth = rxIn.U32();
        rxRec.m_iOrdinal = -1;
        if (!SmallReadVolume(p_rxCtx, rxRec.m_xVolume)) {
            return false;
        }
        pBones = p_pRecord + sizeof(SPhysCollRec);
        break;
    }
    case ObjType::kShadingVolume:
        if (!SmallReadVolume(p_rxCtx, reinterpret_cast<SShadingVolumeRec*>(p_pRecord)->m_xVolume)) {
            return false;
        }
        pBones = p_pRecord + sizeof(SShadingVolumeRec);
        break;
    case ObjType::kLink:
        rxIn.Read(p_pRecord + sizeof(SCompHead), sizeof(SLinkRec) - sizeof(SCompHead));
        pBones = p_pRecord + sizeof(SLinkRec);
        break;
    case ObjType::kSpeedLine: {
        auto& rxRec = *reinterpret_cast<SSpeedLineRec*>(p_pRecord);
        rxIn.Read(p_pRecord + sizeof(SCompHead), 36);
        // The byte is stored from version 2 on; older chunks get 255.
        rxRec.m_iByte48 = p_rxCtx.Version() >= 2 ? rxIn.U8() : uint8_t{255};
        if (!ReadVariant(p_rxCtx, rxRec.m_xVariant, false)) {
            return false;
        }
        pBones = p_pRecord + sizeof(SSpeedLineRec);
        break;
    }
    case ObjType::kType3:
        // pBones stays null for this kind, so the skinned bit adds no read.
        rxIn.Read(p_pRecord + sizeof(SCompHead), sizeof(SType3Rec) - sizeof(SCompHead));
        break;
    case ObjType::kNamed:
        rxIn.Read(p_pRecord + sizeof(SCompHead), 28);
        return p_rxCtx.ReadString(reinterpret_cast<SNamedRec*>(p_pRecord)->m_xText);
    default:
        return false;
    }
    if (iSkinned != 0 && pBones != nullptr) {
        return SmallReadBones(p_rxCtx, pBones);
    }
    // Catches the raw reads above whose results were not tested.
    return p_rxCtx.Ok() || p_rxCtx.Short();
}

}  // namespace Vesk
