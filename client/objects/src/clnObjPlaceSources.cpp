// The placement checker's terrain and tables over the client's own.
#include "clnObjects/clnObjPlaceSources.h"

#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnScapeQuery.h"
#include "zem/zemObjClassMgrBase.h"

#include <cmath>

namespace cln {

namespace {

// Edge length of one placement cell in map units.
constexpr float kfPlaceCell = 4.0f;

}  // namespace

// The source is asked at each call and its query is not kept here, so a replaced query takes
// effect at once. Without one the ground is flat at height 0.
float CObjPlaceTerrain::GetHeight(float p_fX, float p_fY) const
{
    const CScapeQuery* pkQuery = m_xSource ? m_xSource() : nullptr;
    return pkQuery != nullptr ? pkQuery->GetHeight(p_fX, p_fY) : 0.0f;
}

// Returns -1 outside the map or without a query, otherwise the low three bits of the material, 0
// to 7, sampled at the cell's centre. A map 128 wide has cells 0 to 31, and cell 3 is sampled at
// 3.5 * 4 = 14.
int32_t CObjPlaceTerrain::GetCellClass(int32_t p_iCX, int32_t p_iCY) const
{
    const CScapeQuery* pkQuery = m_xSource ? m_xSource() : nullptr;
    if (pkQuery == nullptr || p_iCX < 0 || p_iCY < 0 ||
        p_iCX >= pkQuery->GetMapWidth() / static_cast<int32_t>(kfPlaceCell) ||
        p_iCY >= pkQuery->GetMapHeight() / static_cast<int32_t>(kfPlaceCell)) {
        return -1;
    }
    return pkQuery->GetMaterial((static_cast<float>(p_iCX) + 0.5f) * kfPlaceCell,
                                (static_cast<float>(p_iCY) + 0.5f) * kfPlaceCell) &
           7;
}

bool CObjPlaceTerrain::FindCoast(const Vec3& p_krvPoint, Vec3& po_rvStart, Vec3& po_rvDir, float& po_rfT) const
{
    const CScapeQuery* pkQuery = m_xSource ? m_xSource() : nullptr;
    return pkQuery != nullptr && pkQuery->FindCoast(p_krvPoint, po_rvStart, po_rvDir, po_rfT);
}

// On failure the output string is left as it was.
bool CObjPlaceTables::FindClassGfx(const YStr& p_krsClass, YStr& po_rsGfx) const
{
    const ZEM::CClassNode* pkNode = m_pkClasses != nullptr ? m_pkClasses->FindClassNode(p_krsClass) : nullptr;
    const ZEM::CObjClassData* pkData = pkNode != nullptr ? pkNode->GetClassData() : nullptr;
    if (pkData == nullptr) {
        return false;
    }
    po_rsGfx = pkData->m_sGfx;
    return true;
}

// The record is refilled on each successful call, so a changed description shows up. The map holds
// it by pointer: it keeps its address while others are added, but a later call for the same
// graphic rewrites its contents.
const ZEM::CPlaceDesc* CObjPlaceTables::FindGfxDesc(const YStr& p_krsGfx) const
{
    const ZEM::CGfxSetEntry* pkEntry = m_pkDescs != nullptr ? m_pkDescs->FindEntry(p_krsGfx) : nullptr;
    // An entry can only be found when m_pkDescs is set, so this dereference and the one below need
    // no check of their own.
    const int32_t iGfxID = pkEntry != nullptr ? m_pkDescs->GetEntryGfxID(*pkEntry) : -1;
    const IObjDesc* pkDesc = iGfxID >= 0 ? m_pkDescs->GetDesc(iGfxID) : nullptr;
    if (pkDesc == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ZEM::CPlaceDesc>& rpxPlace = m_xDescs[p_krsGfx];
    if (rpxPlace == nullptr) {
        rpxPlace = std::make_unique<ZEM::CPlaceDesc>();
    }
    rpxPlace->m_xBounds = Vesk::CAABox(pkDesc->GetBoxOrigin(), pkDesc->GetBoxSize());
    rpxPlace->m_vxShapes.clear();
    rpxPlace->m_vxLinks.clear();
    for (int32_t i = 0; i < pkDesc->NumLinkPoints(); ++i) {
        const uint32_t dwId = pkDesc->GetLinkPointId(i);
        // The id is unpacked lowest byte first and closed with a zero: 0x44434241 becomes "ABCD".
        char acName[5] = {static_cast<char>(dwId & 0xFF), static_cast<char>(dwId >> 8 & 0xFF),
                          static_cast<char>(dwId >> 16 & 0xFF), static_cast<char>(dwId >> 24 & 0xFF), 0};
        Vec3 vPos;
        Quat xRot;
        pkDesc->GetLinkPoint(i, vPos, xRot);
        rpxPlace->m_vxLinks.emplace_back(YStr(acName), vPos);
    }
    return rpxPlace.get();
}

}  // namespace cln
