// CObjMgr's level of detail: the geometry detail, the level of one object,
// the debug texts and the frame's border steps.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjMgrSettings.h"

#include <cmath>
#include <cstdio>

namespace {

// Drawn and emptied every frame; the cap holds when no frame end comes.
constexpr size_t kiObjLodMaxDebugRecords = 16384;
constexpr float kfObjLodTweakMax = 255.0f;

// clang-format off
constexpr const char* kaapkObjLodTweakNames[2][cln::kiLodBorders] = {
    {"Char,Hero,Vhcl Lod 0 bis", "Char,Hero,Vhcl Lod 1 bis", "Char,Hero,Vhcl Lod 2 bis", "Char,Hero,Vhcl Lod 3 bis"},
    {"Anml Lod 0 bis", "Anml Lod 1 bis", "Anml Lod 2 bis", "Anml Lod 3 bis"},
};
// clang-format on

}  // namespace

// The borders turn the configured detail into the value kept here; EndLodFrame later passes it to
// m_xDetailCtrl.
void CObjMgr::UpdateDetailLevel()
{
    m_fGeometryDetail = m_xLodBorders.UpdateDetailLevel(cln::ReadGeometryDetail());
}

// Picks the detail level for an object at the given distance. Types of the general row need their
// borders alone; other types go through ChooseLodLevel with the camera view and may leave a debug
// record. A null object skips the shortcut and is judged by the query's default type.
int32_t CObjMgr::GetLODLevel(const CObj* p_pkObj, float p_fDistance)
{
    // Most objects take the general row, which needs neither view nor
    // debug record.
    if (p_pkObj != nullptr && cln::LodRowOfType(p_pkObj->GetType()) == cln::keLodRowGeneral) {
        return cln::GeneralLodLevel(m_xLodBorders.Row(cln::keLodRowGeneral), p_fDistance);
    }
    cln::TLodQuery xQuery;
    xQuery.m_fDistance = p_fDistance;
    xQuery.m_iOverride = m_iLodOverride;
    const bool bRecord = m_iLodDebugMode != 0 && m_vxLodDebug.size() < kiObjLodMaxDebugRecords;
    if (p_pkObj != nullptr) {
        xQuery.m_dwType = p_pkObj->GetType();
        xQuery.m_vPos = p_pkObj->GetPos();
        // Only the debug texts show the projected size.
        const Vec3& krvSize = p_pkObj->GetSize();
        // Half the box diagonal: a size of 2, 3, 6 gives 0.5 * 7 = 3.5. The root is spared when no
        // record is made.
        xQuery.m_fRadius =
            bRecord ? 0.5f * std::sqrt(krvSize.x * krvSize.x + krvSize.y * krvSize.y + krvSize.z * krvSize.z) : 0.0f;
    }
    cln::TLodView xView;
    const cln::TLodView* pkView = &xView;
    if (cln::LodRowOfType(xQuery.m_dwType) != cln::keLodRowGeneral) {
        // Outside BeginLodFrame and EndLodFrame the view is fetched on each call. Inside, it is
        // fetched once and shared, and a failed fetch is kept too, so an absent camera is not
        // asked again that frame.
        if (!m_bLodFrame) {
            xView.m_bValid = m_rxServices.GetLodView(xView);
        } else if (!m_bLodFrameViewAsked) {
            // Reset first, so a failed fetch leaves no values from an earlier frame.
            m_xLodFrameView = cln::TLodView();
            m_xLodFrameView.m_bValid = m_rxServices.GetLodView(m_xLodFrameView);
            m_bLodFrameViewAsked = true;
        }
        pkView = m_bLodFrame ? &m_xLodFrameView : &xView;
    }
    cln::TLodDebugRecord xRecord;
    const int32_t iLevel = cln::ChooseLodLevel(m_xLodBorders, xQuery, *pkView, bRecord ? &xRecord : nullptr);
    if (bRecord && iLevel >= 0 && cln::LodRowOfType(xQuery.m_dwType) != cln::keLodRowGeneral) {
        m_vxLodDebug.push_back(xRecord);
    }
    return iLevel;
}

void CObjMgr::DrawLODDebug()
{
    for (const cln::TLodDebugRecord& krRecord : m_vxLodDebug) {
        char acText[160];
        // Formatted with the mode set now, which may differ from the one in force when the record
        // was taken.
        cln::FormatLodDebugText(krRecord, m_iLodDebugMode, acText);
        m_rxServices.DrawText3D(acText, krRecord.m_vPos, kdwLodDebugColor);
    }
    m_vxLodDebug.clear();
}

void CObjMgr::RegisterLodTweaks()
{
    if (m_vpxLodTweaks.empty()) {
        m_vpxLodTweaks.push_back(std::make_unique<YTweakInt>("LOD", "enable tweaks", &m_iLodTweaks, 0, 2, 1));
    }
    // Border tweaks are added once the switch is on. More than one entry means they already exist,
    // so later frames add no duplicates.
    if (m_iLodTweaks == 0 || m_vpxLodTweaks.size() > 1) {
        return;
    }
    const cln::ELodRow keaRows[2] = {cln::keLodRowChar, cln::keLodRowAnml};
    for (int32_t iRow = 0; iRow < 2; ++iRow) {
        cln::TLodRow& rxRow = m_xLodBorders.Row(keaRows[iRow]);
        for (int32_t k = 0; k < cln::kiLodBorders; ++k) {
            // The tweaks get the addresses of the row's own floats, so m_xLodBorders has to stay
            // in place while they live.
            m_vpxLodTweaks.push_back(std::make_unique<YTweakFloat>(
                "LOD", kaapkObjLodTweakNames[iRow][k], &rxRow[static_cast<size_t>(k)], 0.0f, kfObjLodTweakMax, 1.0f));
        }
    }
}

void CObjMgr::BeginLodFrame()
{
    RegisterLodTweaks();
    if (m_iLodTweaks != 0) {
        // A tweak can push one border below the one before it; the rows are put in order before
        // this frame's levels are chosen.
        m_xLodBorders.MakeRowsRising();
    }
    m_xLodBorders.SetGeneralBorders(m_xDetailCtrl.GetBorders());
    m_bLodFrame = true;
    m_bLodFrameViewAsked = false;
}

void CObjMgr::EndLodFrame()
{
    m_bLodFrame = false;
    // Handed over after the frame's levels are chosen; BeginLodFrame reads the controller's
    // borders again for the next frame.
    m_xDetailCtrl.SetDetail(m_fGeometryDetail);
}
