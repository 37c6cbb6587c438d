/*
 * Turns one component of an object or animation payload into a record in the arena.
 * ReadObjComponent and ReadAnimComponent read the component head and decide from its type whether
 * the component is a marker, is skipped or becomes a record. Records go through ReadRecord, which
 * allocates by tag, copies the head and calls the reader for the kind. Every call builds its own
 * context over the caller's arena and payload, so only those two carry state from one component to
 * the next. A record that fails part-way is released whole, and its result goes back without an
 * outcome being set.
 */
#include "veskGfx/objects/veskObjReadCtx.h"
#include "veskGfx/veskObjEntry.h"

#include <cstring>
#include <string>

namespace Vesk {

namespace {

template <class T>
uint8_t* ReadNewRecord(CObjReadCtx& p_rxCtx)
{
    // The type is known only from the tag at run time, so callers hold the record as bytes.
    // Casting it back to SCompHead, as ReadRecord does, relies on the head being at the start of
    // each record type.
    return reinterpret_cast<uint8_t*>(p_rxCtx.New<T>());
}

// A record of the type, constructed empty; null for a type without one.
uint8_t* ReadNewOfType(CObjReadCtx& p_rxCtx, uint32_t p_iType)
{
    using namespace ObjType;
    // These tags must match the ones ObjRecordBytes gives a size. A tag with a size there but no
    // case here returns null, and ReadRecord would then report a failed read instead of a skipped
    // component.
    switch (p_iType) {
    case kMesh:
        return ReadNewRecord<SMeshRec>(p_rxCtx);
    case kMeshSkinned:
        return ReadNewRecord<SMeshSkinnedRec>(p_rxCtx);
    case kMeshBoneAttached:
        return ReadNewRecord<SMeshBoneRec>(p_rxCtx);
    case kBillCloud:
        return ReadNewRecord<SBillCloudRec>(p_rxCtx);
    case kBillCloudSkinned:
        return ReadNewRecord<SBillCloudSkinnedRec>(p_rxCtx);
    case kParticleSource:
        return ReadNewRecord<SParticleRec>(p_rxCtx);
    case kParticleSourceSkinned:
        return ReadNewRecord<SParticleSkinnedRec>(p_rxCtx);
    case kType3:
        return ReadNewRecord<SType3Rec>(p_rxCtx);
    case kSkeleton:
        return ReadNewRecord<SSkeletonRec>(p_rxCtx);
    case kNamed:
        return ReadNewRecord<SNamedRec>(p_rxCtx);
    case kCloth:
        return ReadNewRecord<SClothRec>(p_rxCtx);
    case kClothSkinned:
        return ReadNewRecord<SClothSkinnedRec>(p_rxCtx);
    case kClothBoneAttached:
        return ReadNewRecord<SClothBoneRec>(p_rxCtx);
    case kPhysColl:
        return ReadNewRecord<SPhysCollRec>(p_rxCtx);
    case kPhysCollSkinned:
        return ReadNewRecord<SPhysCollSkinnedRec>(p_rxCtx);
    case kLink:
        return ReadNewRecord<SLinkRec>(p_rxCtx);
    case kLinkSkinned:
        return ReadNewRecord<SLinkSkinnedRec>(p_rxCtx);
    case kShadingVolume:
        return ReadNewRecord<SShadingVolumeRec>(p_rxCtx);
    case kShadingVolumeSkinned:
        return ReadNewRecord<SShadingVolumeSkinnedRec>(p_rxCtx);
    case kSpeedLine:
        return ReadNewRecord<SSpeedLineRec>(p_rxCtx);
    case kSpeedLineSkinned:
        return ReadNewRecord<SSpeedLineSkinnedRec>(p_rxCtx);
    case kMeshAnim:
        return ReadNewRecord<SMeshAnimRec>(p_rxCtx);
    case kBillCloudAnim:
        return ReadNewRecord<SBillCloudAnimRec>(p_rxCtx);
    case kPointTrack:
        return ReadNewRecord<SPointTrackRec>(p_rxCtx);
    case kSkeletonAnim:
        return ReadNewRecord<SSkeletonAnimRec>(p_rxCtx);
    case kCameraTrack:
    case kVectorTrack:
    case kVectorTrack2:
        return ReadNewRecord<SKeyTrackRec>(p_rxCtx);
    default:
        return nullptr;
    }
}

bool ReadObjKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord)
{
    const uint32_t iType = reinterpret_cast<SCompHead*>(p_pRecord)->m_iType;
    // The skinned and bone-attached bits are masked off, so a plain mesh and its two variants
    // reach the same reader. The record keeps its full tag, from which a reader can tell the
    // variants apart, as ReadBillKind does.
    switch (iType & ~(ObjType::kSkinned | ObjType::kBoneAttached)) {
    case ObjType::kMesh:
        return ReadMeshKind(p_rxCtx, p_pRecord);
    case ObjType::kCloth:
        return ReadClothKind(p_rxCtx, p_pRecord);
    case ObjType::kBillCloud:
        return ReadBillKind(p_rxCtx, p_pRecord);
    case ObjType::kParticleSource:
        return ReadParticleKind(p_rxCtx, p_pRecord);
    case ObjType::kSkeleton:
        return ReadSkeletonKind(p_rxCtx, p_pRecord);
    default:
        return ReadSmallKind(p_rxCtx, p_pRecord);
    }
}

// Reads the record and keeps it, or releases all of it.
SObjReadResult ReadRecord(CObjReadCtx& p_rxCtx, const SCompHead& p_krHead, uint32_t p_iTag, uint32_t p_iFrames,
                          bool p_bAnim)
{
    SObjReadResult xResult;
    xResult.m_iType = p_iTag;
    // A size of zero means the type has no record. Only the head has been consumed at this point;
    // the body stays unread in the payload.
    if (ObjRecordBytes(p_iTag) == 0) {
        xResult.m_eResult = EObjRead::kSkipped;
        return xResult;
    }
    uint8_t* pRecord = ReadNewOfType(p_rxCtx, p_iTag);
    if (pRecord == nullptr) {
        return xResult;
    }
    auto& rxHead = *reinterpret_cast<SCompHead*>(pRecord);
    // The tag has to be in place before the kind readers run, because they choose the layout from
    // it. For an animation it is the mapped tag, not the number stored in the payload.
    rxHead.m_iType = p_iTag;
    rxHead.m_iFlags = p_krHead.m_iFlags;
    rxHead.m_iWord2 = p_krHead.m_iWord2;
    const bool bRead = p_bAnim ? ReadAnimKind(p_rxCtx, pRecord, p_iFrames) : ReadObjKind(p_rxCtx, pRecord);
    // A reader can return true after plain reads that ran past the end, so the context is checked
    // as well. Short adds a message only if nothing was refused before. The record may be half
    // filled here, which is why the array and block helpers empty a field before they try to fill
    // it.
    if (!bRead || !p_rxCtx.Ok()) {
        p_rxCtx.Short();
        ReleaseComponent(p_rxCtx.Arena(), pRecord);
        return xResult;
    }
    xResult.m_eResult = EObjRead::kRecord;
    xResult.m_pRecord = pRecord;
    return xResult;
}

bool ReadHead(CObjReadCtx& p_rxCtx, SCompHead& po_rxHead)
{
    // Short returns false, so a cut-off head is logged and reported by the same expression.
    return p_rxCtx.In().Read(&po_rxHead, sizeof po_rxHead) || p_rxCtx.Short();
}

}  // namespace

int32_t ObjRecordBytes(uint32_t p_iType)
{
    using namespace ObjType;
    // Sizes grow in fixed steps between variants: mesh and cloth add 4 bytes when skinned (88 to
    // 92, 116 to 120) and 12 when bone-attached (88 to 100, 116 to 128). The particle source,
    // collision, link, shading volume and speed line types add 12 when skinned. A new record type
    // needs a case both here and in ReadNewOfType.
    switch (p_iType) {
    case kMesh:
        return 88;
    case kMeshSkinned:
        return 92;
    case kMeshBoneAttached:
        return 100;
    case kBillCloud:
        return 140;
    case kBillCloudSkinned:
        return 144;
    case kParticleSource:
        return 84;
    case kParticleSourceSkinned:
        return 96;
    case kType3:
        return 56;
    case kSkeleton:
        return 92;
    case kNamed:
        return 44;
    case kCloth:
        return 116;
    case kClothSkinned:
        return 120;
    case kClothBoneAttached:
        return 128;
    case kPhysColl:
        return 48;
    case kPhysCollSkinned:
        return 60;
    case kLink:
        return 44;
    case kLinkSkinned:
        return 56;
    case kShadingVolume:
        return 40;
    case kShadingVolumeSkinned:
        return 52;
    case kSpeedLine:
        return 58;
    case kSpeedLineSkinned:
        return 70;
    case kMeshAnim:
        return 92;
    case kBillCloudAnim:
        return 68;
    case kPointTrack:
        return 24;
    case kSkeletonAnim:
        return 56;
    case kCameraTrack:
    case kVectorTrack:
    case kVectorTrack2:
        return 20;
    default:
        return 0;
    }
}

SObjReadResult ReadObjComponent(CObjArena& p_rxArena, CObjPayload& p_rxIn)
{
    CObjReadCtx xCtx(p_rxArena, p_rxIn);
    SCompHead xHead{};
    if (!ReadHead(xCtx, xHead)) {
        return {};
    }
    // A marker is returned by value inside the result and takes nothing from the arena. Its first
    // word comes from the flags field of the head, the others from the payload behind it.
    if (xHead.m_iType == ObjType::kMarker) {
        SObjReadResult xResult;
        xResult.m_iType = ObjType::kMarker;
        if (!p_rxIn.Read(xResult.m_xMarker.m_aiWords, sizeof xResult.m_xMarker.m_aiWords)) {
            xCtx.Short();
            return {};
        }
        xResult.m_xMarker.m_iWordA = xHead.m_iFlags;
        xResult.m_eResult = EObjRead::kMarker;
        return xResult;
    }
    // Animation tags have no place in an object file.
    if ((xHead.m_iType & ObjType::kAnim) != 0) {
        SObjReadResult xResult;
        xResult.m_iType = xHead.m_iType;
        xResult.m_eResult = EObjRead::kSkipped;
        return xResult;
    }
    return ReadRecord(xCtx, xHead, xHead.m_iType, 0, false);
}

SObjReadResult ReadAnimComponent(CObjArena& p_rxArena, CObjPayload& p_rxIn, uint32_t p_iFrames)
{
    CObjReadCtx xCtx(p_rxArena, p_rxIn);
    SCompHead xHead{};
    if (!ReadHead(xCtx, xHead)) {
        return {};
    }
    // Indexed by the stored type without its animation bits. Stored numbers 5 and 6 both become a
    // skeleton animation, and 0 marks a number that has no record.
    static constexpr uint32_t kaiTags[15] = {ObjType::kMeshAnim,
                                             ObjType::kBillCloudAnim,
                                             ObjType::kPointTrack,
                                             0,
                                             0,
                                             ObjType::kSkeletonAnim,
                                             ObjType::kSkeletonAnim,
                                             ObjType::kCameraTrack,
                                             0,
                                             0,
                                             ObjType::kVectorTrack,
                                             0,
                                             0,
                                             0,
                                             ObjType::kVectorTrack2};
    const uint32_t iStored = xHead.m_iType & ~ObjType::kAnim;
    // The bound is tested before the table is used: 14 is the last valid index, so 15 and above
    // become 0 and are skipped like the gaps.
    const uint32_t iTag = iStored < 15 ? kaiTags[iStored] : 0;
    if (iTag == 0) {
        SObjReadResult xResult;
        // A skipped component reports the type as stored, while a record reports the mapped tag.
        xResult.m_iType = xHead.m_iType;
        xResult.m_eResult = EObjRead::kSkipped;
        return xResult;
    }
    return ReadRecord(xCtx, xHead, iTag, p_iFrames, true);
}

bool ReadObjFileHead(CObjPayload& p_rxIn, SObjFileHead& po_rxHead, CObjArena* p_pxArena, SRelRef* p_pxName)
{
    po_rxHead.m_iKind = p_rxIn.U32();
    po_rxHead.m_iFrames = p_rxIn.U32();
    // The name has two destinations. Without both an arena and a reference it goes into the head's
    // own string; with both it goes into the arena and the head's string is left alone.
    if (p_pxArena == nullptr || p_pxName == nullptr) {
        const uint32_t iLength = p_rxIn.U32();
        // The length is compared with the bytes left before the string is sized, so a damaged
        // length cannot ask for a huge buffer.
        return p_rxIn.Has(iLength, 1) && p_rxIn.Read(po_rxHead.m_sName.assign(iLength, '\0').data(), iLength);
    }
    CObjReadCtx xCtx(*p_pxArena, p_rxIn);
    return xCtx.ReadString(*p_pxName);
}

bool ReadPointBlock(CObjArena& p_rxArena, CObjPayload& p_rxIn, SRelRef& p_rxField)
{
    CObjReadCtx xCtx(p_rxArena, p_rxIn);
    p_rxField.SetNone();
    SPointBlock* pxBlock = xCtx.NewInto<SPointBlock>(p_rxField);
    if (pxBlock == nullptr) {
        return false;
    }
    const uint32_t iPoints = p_rxIn.U32();
    if (xCtx.ReadArray(pxBlock->m_xPoints, iPoints, 16)) {
        const uint32_t iBits = p_rxIn.U32();
        pxBlock->m_iBitCount = iBits;
        // Bits are stored in whole 32-bit words, rounded up: 33 bits give (33 + 31) / 32 = 2
        // words, so 8 bytes. The sum is done in 64 bits because a count near the 32-bit limit
        // would wrap to almost nothing.
        const uint64_t iWords = (static_cast<uint64_t>(iBits) + 31) / 32;
        if (xCtx.Ok() && xCtx.ReadBlock(pxBlock->m_xBits, iWords * 4)) {
            return true;
        }
    }
    // Failures after the block was allocated end up here, so points that were already read are
    // released together with the block.
    xCtx.Short();
    ReleasePointBlock(p_rxArena, p_rxField);
    return false;
}

bool ReadBoundingBox(CObjPayload& p_rxIn, SPVec3& po_rvOrigin, SPVec3& po_rvSize)
{
    SPVec3 avBox[2];
    // Both vectors are read into a local pair first, so the caller's values stay unchanged when
    // the payload is too short.
    if (!p_rxIn.Read(avBox, sizeof avBox)) {
        return false;
    }
    po_rvOrigin = avBox[0];
    po_rvSize = avBox[1];
    return true;
}

}  // namespace Vesk
