/*
 * Does the work that each component kind needs once its record is read, before the record joins
 * the component list. ObjLoadComponent switches on the type and updates the shared SObjLoadState:
 * ranges, ordinals, skeleton slots and the lists that later references are looked up in. Since
 * those lists hold only what came earlier, a skeleton, pose cloth or collision shape must stand in
 * the file before the component that uses it. A false result, mostly passed up from Refuse,
 * refuses the whole file.
 */
#include "veskGfx/objects/veskObjLoadState.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Vesk {

namespace {

// A range must run on from the last member: later index arithmetic assumes
// the members of a kind are consecutive.
bool JoinRange(SObjLoadState& p_rxState, int32_t& p_riFirst, int32_t& p_riCount, int32_t p_iIndex, const char* p_pkKind)
{
    // A first index of -1 means the kind has not been seen yet. With first 4 and count 2 the next
    // member must have index 6; 7 is refused.
    if (p_riFirst < 0) {
        p_riFirst = p_iIndex;
    } else if (p_riFirst + p_riCount != p_iIndex) {
        return p_rxState.Refuse("%s components not consecutive in %s", p_pkKind, p_rxState.m_pkFile);
    }
    ++p_riCount;
    return true;
}

// The field is packed: read and written bytewise.
bool ResolveSkeleton(SObjLoadState& p_rxState, int32_t* p_piField)
{
    // The file stores a position in one of two lists, with the top bit choosing pose cloths over
    // skeletons. If the pose cloths are components 3 and 9, 0x80000001 picks entry 1 and the field
    // becomes 9. The result no longer carries the top bit, so a field must be resolved only once.
    uint32_t iStored = 0;
    std::memcpy(&iStored, p_piField, 4);
    const bool bCloth = (iStored & 0x80000000u) != 0;
    const std::vector<int32_t>& rkList = bCloth ? p_rxState.m_viPoseCloths : p_rxState.m_viSkeletons;
    const uint32_t iIndex = iStored & 0x7FFFFFFFu;
    // Refuses forward references too, since a component read later is not in the list yet.
    if (iIndex >= rkList.size()) {
        return p_rxState.Refuse("skeleton reference 0x%08x names nothing read before in %s", iStored,
                                p_rxState.m_pkFile);
    }
    std::memcpy(p_piField, &rkList[iIndex], 4);
    return true;
}

// Only logs: a record below version 2 is still loaded as it is.
void OldVersion(SObjLoadState& p_rxState, int32_t p_iVersion, bool p_bBill)
{
    if (p_iVersion >= 2) {
        return;
    }
    const char* pkText = p_bBill ? "Old Version < (0.2) of BillCloud found: %s (Texture Tiles will be incorrect)"
                                 : "Old Version < (0.2) of Mesh found: %s (normals will be flipped)";
    YLogHook::Log(kpkObjDescChannel, kiLogError, pkText, p_rxState.m_pkFile);
}

// The collision shapes read in this load that belong to the cloth at
// p_iCloth, in order from the first one.
bool CollectShapes(SObjLoadState& p_rxState, SClothTail& p_rxTail, int32_t p_iCloth)
{
    std::vector<uint8_t*> vpVolumes;
    // With no shape read yet the first index is -1 and the loop does not run. Otherwise it stops
    // at the first component that is not a shape; clearing kSkinned lets both shape types match.
    for (int32_t i = p_rxState.m_iFirstColl; i >= 0 && i < static_cast<int32_t>(p_rxState.m_vpComponents.size()); ++i) {
        auto* pxColl = reinterpret_cast<SPhysCollRec*>(p_rxState.m_vpComponents[i]);
        if ((pxColl->m_xHead.m_iType & ~ObjType::kSkinned) != ObjType::kPhysColl) {
            break;
        }
        if (pxColl->m_iOwnerCloth == static_cast<uint32_t>(p_iCloth)) {
            // Points into the shape's own record rather than at a copy, so the cloth's list
            // depends on that record staying alive.
            vpVolumes.push_back(reinterpret_cast<uint8_t*>(&pxColl->m_xVolume));
        }
    }
    // A cloth without shapes is valid and its shape list is left untouched.
    if (vpVolumes.empty()) {
        return true;
    }
    if (!p_rxState.m_rxArena.AllocArray(p_rxTail.m_xCollShapes, static_cast<int32_t>(vpVolumes.size()), 4)) {
        return p_rxState.Refuse("arena full while loading %s", p_rxState.m_pkFile);
    }
    for (size_t i = 0; i < vpVolumes.size(); ++i) {
        p_rxTail.m_xCollShapes.At<SRelRef>(static_cast<int32_t>(i))->Set(vpVolumes[i]);
    }
    return true;
}

// Resolves the skeleton reference, collects shapes, and for a pose cloth also takes a skeleton
// slot and builds its pose data. The reference is resolved before this cloth joins m_viPoseCloths,
// so a cloth cannot name itself.
bool LoadCloth(SObjLoadState& p_rxState, uint8_t* p_pRecord, int32_t p_iIndex)
{
    const uint32_t iType = reinterpret_cast<SCompHead*>(p_pRecord)->m_iType;
    SClothTail* pxTail = &reinterpret_cast<SClothRec*>(p_pRecord)->m_xTail;
    if (iType == ObjType::kClothSkinned) {
        auto* pxRec = reinterpret_cast<SClothSkinnedRec*>(p_pRecord);
        // The tail belongs to a different record type for each kind of cloth, so the pointer set
        // above is replaced before it is used.
        pxTail = &pxRec->m_xTail;
        if (!ResolveSkeleton(p_rxState, &pxRec->m_iSkeleton)) {
            return false;
        }
    } else if (iType == ObjType::kClothBoneAttached) {
        auto* pxRec = reinterpret_cast<SClothBoneRec*>(p_pRecord);
        pxTail = &pxRec->m_xTail;
        if (!ResolveSkeleton(p_rxState, &pxRec->m_iSkeleton)) {
            return false;
        }
    }
    if (!CollectShapes(p_rxState, *pxTail, p_iIndex)) {
        return false;
    }
    // Read through SClothRec for all three cloth types, which relies on the format field having
    // the same offset in each.
    const uint32_t iFormat = reinterpret_cast<SClothRec*>(p_pRecord)->m_iFormat;
    if ((iFormat & 0x40u) != 0) {
        const auto* pkGeom = pxTail->m_xGeom.As<SGeomBlock>();
        // Only the first sub-block's vertex count is checked; a cloth with no geometry or no
        // sub-blocks skips the limit and goes on to BuildPoseClothData.
        if (pkGeom != nullptr && !pkGeom->m_xSubs.IsEmpty() &&
            pkGeom->m_xSubs.At<SClothSub>(0)->m_iVertexCount > kiMaxPoseClothVertices) {
            return p_rxState.Refuse("pose cloth of more than %u vertices in %s", kiMaxPoseClothVertices,
                                    p_rxState.m_pkFile);
        }
        p_rxState.m_viPoseCloths.push_back(p_iIndex);
        // Pose cloths and skeletons draw from the same counter: a skeleton, a pose cloth and
        // another skeleton get slots 0, 1 and 2.
        pxTail->m_iSkeletonSlot = p_rxState.m_iSkeletonSlots++;
        if (!BuildPoseClothData(p_rxState.m_rxArena, *pxTail, iType == ObjType::kClothSkinned ? 16 : 8)) {
            return p_rxState.Refuse("pose cloth data not built in %s", p_rxState.m_pkFile);
        }
    }
    // Counts every cloth, pose-driving or not, so it differs from the skeleton slot.
    pxTail->m_iOrdinal = p_rxState.m_iCloths++;
    return true;
}

// The skeleton is listed before its bind pose is built; if building fails the file is refused, so
// the entry left in the list is never used.
bool LoadSkeleton(SObjLoadState& p_rxState, uint8_t* p_pRecord, int32_t p_iIndex)
{
    auto& rxRec = *reinterpret_cast<SSkeletonRec*>(p_pRecord);
    rxRec.m_iSlot = p_rxState.m_iSkeletonSlots++;
    p_rxState.m_viSkeletons.push_back(p_iIndex);
    return BuildBindPose(p_rxState.m_rxArena, rxRec) ||
           p_rxState.Refuse("skeleton bind pose not built in %s", p_rxState.m_pkFile);
}

}  // namespace

bool SObjLoadState::Refuse(const char* p_pkFormat, ...)
{
    char acText[512];
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    // Longer messages are cut to 511 characters and still terminated.
    std::vsnprintf(acText, sizeof acText, p_pkFormat, xArgs);
    va_end(xArgs);
    // Passed as an argument to "%s", so a percent sign in a file name is not taken as a format.
    YLogHook::Log(kpkObjDescChannel, kiLogError, "%s", acText);
    return false;
}

// The caller must add the record to m_vpComponents only after this returns, also when it returns
// false; the index computed here depends on that.
bool ObjLoadComponent(SObjLoadState& p_rxState, uint8_t* p_pRecord, int32_t p_iVersion)
{
    using namespace ObjType;
    const int32_t iIndex = static_cast<int32_t>(p_rxState.m_vpComponents.size());
    switch (reinterpret_cast<SCompHead*>(p_pRecord)->m_iType) {
    case kMesh:
        OldVersion(p_rxState, p_iVersion, false);
        return true;
    case kMeshSkinned:
        OldVersion(p_rxState, p_iVersion, false);
        return ResolveSkeleton(p_rxState, &reinterpret_cast<SMeshSkinnedRec*>(p_pRecord)->m_iSkeleton);
    case kMeshBoneAttached:
        return ResolveSkeleton(p_rxState, &reinterpret_cast<SMeshBoneRec*>(p_pRecord)->m_iSkeleton);
    case kBillCloud:
        // Set by bill clouds and particle sources alike, skinned or not.
        p_rxState.m_rxEntry.m_iHasBills = 1;
        OldVersion(p_rxState, p_iVersion, true);
        return true;
    case kBillCloudSkinned:
        p_rxState.m_rxEntry.m_iHasBills = 1;
        return true;
    case kParticleSource:
    case kParticleSourceSkinned:
        p_rxState.m_rxEntry.m_iHasBills = 1;
        return JoinRange(p_rxState, p_rxState.m_iFirstParticle, p_rxState.m_iParticles, iIndex, "particle-source");
    case kSkeleton:
        return LoadSkeleton(p_rxState, p_pRecord, iIndex);
    case kCloth:
    case kClothSkinned:
    case kClothBoneAttached:
        return LoadCloth(p_rxState, p_pRecord, iIndex);
    case kPhysColl:
    case kPhysCollSkinned:
        // Shapes need no unbroken range here: only the first index is kept, where CollectShapes
        // starts, and each shape gets a running ordinal.
        if (p_rxState.m_iFirstColl < 0) {
            p_rxState.m_iFirstColl = iIndex;
        }
        reinterpret_cast<SPhysCollRec*>(p_pRecord)->m_iOrdinal = p_rxState.m_iColls++;
        return true;
    case kLink:
    case kLinkSkinned:
        return JoinRange(p_rxState, p_rxState.m_iFirstLink, p_rxState.m_iLinks, iIndex, "link");
    case kShadingVolume:
    case kShadingVolumeSkinned:
        return JoinRange(p_rxState, p_rxState.m_iFirstVolume, p_rxState.m_iVolumes, iIndex, "shading-volume");
    case kSpeedLine:
    case kSpeedLineSkinned:
        ++p_rxState.m_iSpeedLines;
        return true;
    // Other kinds need no extra step and are accepted as read.
    default:
        return true;
    }
}

}  // namespace Vesk
