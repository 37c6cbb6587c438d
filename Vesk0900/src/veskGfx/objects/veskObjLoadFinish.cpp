/*
 * Turns the state gathered while reading chunks into the final fields of the object entry.
 * ObjLoadFinish first refuses counts that would not fit their narrow fields, then combines bill
 * cloud flags into the shading volumes, packs the ranges, and has StoreLists hand the records
 * over. The order matters: CombineVolumeFlags works on the state's component vector, which
 * StoreLists empties, while the bounding box is calculated from the entry after its lists are
 * filled.
 */
#include "veskGfx/objects/veskObjLoadState.h"

#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace Vesk {

namespace {

// Bits inside the mask are combined with OR over a volume's bill clouds, bits outside it with AND.
// The mask depends on the object's kind, and the low five bits are in all three.
uint32_t VolumeMask(uint32_t p_iKind)
{
    if (p_iKind == CFourCC("Bldg").GetValue() || p_iKind == CFourCC("Fiel").GetValue() ||
        p_iKind == CFourCC("Wall").GetValue()) {
        return 0x1FE03E1Fu;
    }
    return p_iKind == CFourCC("Ship").GetValue() ? 0x1C00001Fu : 0x1Fu;
}

// Null for other component types, which tells the caller to pass over them. The two bill cloud
// records are separate types, so each needs its own cast.
SBillShading* BillShading(uint8_t* p_pRecord)
{
    const uint32_t iType = reinterpret_cast<SCompHead*>(p_pRecord)->m_iType;
    if (iType == ObjType::kBillCloud) {
        return &reinterpret_cast<SBillCloudRec*>(p_pRecord)->m_xShading;
    }
    if (iType == ObjType::kBillCloudSkinned) {
        return &reinterpret_cast<SBillCloudSkinnedRec*>(p_pRecord)->m_xShading;
    }
    return nullptr;
}

// A bill cloud's volume index naming no shading volume reads as none.
void CombineVolumeFlags(SObjLoadState& p_rxState)
{
    const int32_t iFirst = p_rxState.m_iFirstVolume;
    // One past the last volume's component index: with the first at 3 and two volumes it is 5, so
    // only 3 and 4 are valid references.
    const int32_t iEnd = iFirst < 0 ? -1 : iFirst + p_rxState.m_iVolumes;
    const uint32_t iMask = VolumeMask(p_rxState.m_rxEntry.m_iKind);
    std::vector<uint32_t> viOr(static_cast<size_t>(p_rxState.m_iVolumes), 0u);
    // Starts with all bits set so that the first cloud's flags pass through the AND unchanged.
    std::vector<uint32_t> viAnd(static_cast<size_t>(p_rxState.m_iVolumes), 0xFFFFFFFFu);
    for (size_t i = 0; i < p_rxState.m_vpComponents.size(); ++i) {
        uint8_t* pRecord = p_rxState.m_vpComponents[i];
        SBillShading* pxShading = BillShading(pRecord);
        if (pxShading == nullptr) {
            continue;
        }
        if (pxShading->m_iVolume < iFirst || pxShading->m_iVolume >= iEnd) {
            pxShading->m_iVolume = -1;
            continue;
        }
        // Only clouds listed after the last volume contribute flags; an earlier cloud still has
        // its index checked above.
        if (static_cast<int32_t>(i) >= iEnd) {
            const size_t iSlot = static_cast<size_t>(pxShading->m_iVolume - iFirst);
            viOr[iSlot] |= reinterpret_cast<SCompHead*>(pRecord)->m_iFlags;
            viAnd[iSlot] &= reinterpret_cast<SCompHead*>(pRecord)->m_iFlags;
        }
    }
    for (int32_t j = 0; j < p_rxState.m_iVolumes; ++j) {
        auto* pxHead = reinterpret_cast<SCompHead*>(p_rxState.m_vpComponents[static_cast<size_t>(iFirst + j)]);
        // Replaces the volume's own flags. With mask 0x1F and two clouds holding 0x61 and 0x42, OR
        // gives 0x63 and AND gives 0x40, so the result is 0x03 | 0x40 = 0x43.
        pxHead->m_iFlags = (viOr[static_cast<size_t>(j)] & iMask) | (viAnd[static_cast<size_t>(j)] & ~iMask);
    }
}

// Moves components and markers into arena arrays owned by the entry. If either allocation fails
// the vector still holds the records, and DropLoad releases them from there.
bool StoreLists(SObjLoadState& p_rxState)
{
    CGeneralObject& rxEntry = p_rxState.m_rxEntry;
    CObjArena& rxArena = p_rxState.m_rxArena;
    const auto iComponents = static_cast<int32_t>(p_rxState.m_vpComponents.size());
    const auto iMarkers = static_cast<int32_t>(p_rxState.m_vxMarkers.size());
    if (!rxArena.AllocArray(rxEntry.m_xComponents, iComponents, 4) ||
        !rxArena.AllocArray(rxEntry.m_xMarkers, iMarkers, sizeof(SMarker))) {
        return p_rxState.Refuse("arena full while loading %s", p_rxState.m_pkFile);
    }
    for (int32_t i = 0; i < iComponents; ++i) {
        SelfRelPtr::GetItem4(rxEntry.m_xComponents, i)->Set(p_rxState.m_vpComponents[static_cast<size_t>(i)]);
    }
    // With no markers the vector's data pointer may be null, which memcpy must not be given.
    if (iMarkers > 0) {
        std::memcpy(rxEntry.m_xMarkers.m_xFirst.Get(), p_rxState.m_vxMarkers.data(),
                    static_cast<size_t>(iMarkers) * sizeof(SMarker));
    }
    // The entry refers to the records from here on; leaving them in the vector as well would give
    // them two owners.
    p_rxState.m_vpComponents.clear();
    return true;
}

}  // namespace

// False leaves the entry partly filled, and LoadObjectEntry then drops it.
bool ObjLoadFinish(SObjLoadState& p_rxState)
{
    // Ranges and counts live in 16-bit and byte fields.
    const int32_t aiBytes[] = {p_rxState.m_iColls, p_rxState.m_iCloths, p_rxState.m_iVolumes, p_rxState.m_iSpeedLines,
                               p_rxState.m_iSkeletonSlots};
    for (int32_t iCount : aiBytes) {
        if (iCount > 255) {
            return p_rxState.Refuse("more than 255 components of a counted kind in %s", p_rxState.m_pkFile);
        }
    }
    // With at most 65535 components the highest index is 65534, so a real first link can never
    // equal the 0xFFFF used below for no links.
    if (p_rxState.m_vpComponents.size() > 65535u || p_rxState.m_iFirstVolume > 254) {
        return p_rxState.Refuse("component ranges beyond their fields in %s", p_rxState.m_pkFile);
    }
    CGeneralObject& rxEntry = p_rxState.m_rxEntry;
    if (p_rxState.m_iVolumes > 0) {
        CombineVolumeFlags(p_rxState);
        rxEntry.m_iFirstShadingVolume = static_cast<uint8_t>(p_rxState.m_iFirstVolume);
    }
    rxEntry.m_iShadingVolumes = static_cast<uint8_t>(p_rxState.m_iVolumes);
    rxEntry.m_iSpeedLines = static_cast<uint8_t>(p_rxState.m_iSpeedLines);
    rxEntry.m_iCollShapes = static_cast<uint8_t>(p_rxState.m_iColls);
    rxEntry.m_iCloths = static_cast<uint8_t>(p_rxState.m_iCloths);
    rxEntry.m_iSkeletonSlots = static_cast<uint8_t>(p_rxState.m_iSkeletonSlots);
    if (p_rxState.m_iParticles > 0) {
        // First index in the low half, count in the high half: three sources from index 12 give
        // 0x0003000C.
        rxEntry.m_iParticleRange =
            static_cast<uint32_t>(p_rxState.m_iFirstParticle) | (static_cast<uint32_t>(p_rxState.m_iParticles) << 16);
    }
    // Unlike the particle range this is written even without links, and then holds 0x0000FFFF.
    const uint32_t iFirstLink = p_rxState.m_iFirstLink < 0 ? 0xFFFFu : static_cast<uint32_t>(p_rxState.m_iFirstLink);
    rxEntry.m_iLinkRange = (static_cast<uint32_t>(p_rxState.m_iLinks) << 16) | iFirstLink;
    if (!StoreLists(p_rxState)) {
        return false;
    }
    if (!p_rxState.m_bHasBox) {
        YLogHook::Log(kpkObjDescChannel, kiLogWarn, "GeneralObject without Bounding Box loaded (calculating BB): %s",
                      p_rxState.m_pkFile);
        // The box starts from the entry's current origin and size, is updated by CalcBoundingBox,
        // and is written back.
        CAABox xBox(rxEntry.m_vBoxOrigin.Get(), rxEntry.m_vBoxSize.Get());
        rxEntry.CalcBoundingBox(xBox, false);
        rxEntry.m_vBoxOrigin.Put(xBox.m_vOrigin);
        rxEntry.m_vBoxSize.Put(xBox.m_vSize);
    }
    rxEntry.m_iEntryFlags |= 1u;
    return true;
}

}  // namespace Vesk
