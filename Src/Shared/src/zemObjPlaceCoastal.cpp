// The coastal check: harbours and the like snap to the nearest shore.
#include "zem/zemObjPlaceChecker.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cmath>

namespace ZEM {

namespace {

// The coastal check keeps its answers apart from Check's under this rotation.
const Vec3 kvCoastalCacheRot(1.0e30f, 1.0e30f, 1.0e30f);

// A link counts as missing only when its three components are all exactly -1000; a link with just
// one or two such components is still tested.
bool CoastalLinkValid(const Vec3& p_krvLink)
{
    return !(p_krvLink.x == -1000.0f && p_krvLink.y == -1000.0f && p_krvLink.z == -1000.0f);
}

}  // namespace

// Turns one cell centre into a pose on the shore and judges it there. Both outputs are written
// before the tree, link, class and object tests, so a false return may still have changed them;
// CheckGetCoastal stores the middle cell's pose either way.
bool CObjPlaceChecker::CoastalCellFree(const CPlaceDesc& p_krDesc, const Vec3& p_krvCentre, Vec3& po_rvPos,
                                       Quat& po_rxRot) const
{
    Vec3 vStart;
    Vec3 vDir;
    float fT = 0.0f;
    if (m_pkTerrain == nullptr || !m_pkTerrain->FindCoast(p_krvCentre, vStart, vDir, fT)) {
        return false;
    }
    // Dropping z leaves a level heading, so the building is turned about the vertical axis only.
    Vec3 vHeading(vDir.x, vDir.y, 0.0f);
    // A segment of no length has no direction: no coast.
    if (!(Vesk::LengthSq(vHeading) > 0.0f) || !std::isfinite(fT)) {
        return false;
    }
    vHeading.Normalize();
    // fT scales the full vDir, not the normalised heading: start x 10, direction x 8 and fT 0.5
    // give x 14.
    const Vec3 vOnCoast = Vesk::operator+(vStart, Vesk::operator*(vDir, fT));
    if (!std::isfinite(vOnCoast.x) || !std::isfinite(vOnCoast.y) || !std::isfinite(vOnCoast.z)) {
        return false;
    }
    po_rvPos = vOnCoast;
    po_rxRot.FromXYDir(vHeading.x, vHeading.y);
    po_rxRot.RotateZ(kfMathPi / 2.0f);
    CPlaceObj xBuilding;
    xBuilding.m_vPos = po_rvPos;
    xBuilding.m_xRot = po_rxRot;
    xBuilding.m_pkDesc = &p_krDesc;
    const CPlaceFootprint xPrint = GetFootprint(xBuilding);
    if (TreeIn(xPrint)) {
        return false;
    }
    Vec3 vLand;
    Vec3 vWater;
    // CheckGetCoastal refuses a description without both links before it calls here, so the
    // results are not tested again.
    p_krDesc.GetLink("Bl_1", vLand);
    p_krDesc.GetLink("RE_1", vWater);
    if (CoastalLinkValid(vLand)) {
        po_rxRot.VecRotateU(vLand);
        // Links are offsets from the building's own origin, so they are turned first and then
        // added to the position. Ground exactly at sea level passes both this test and the water
        // test.
        if (m_pkTerrain->GetHeight(po_rvPos.x + vLand.x, po_rvPos.y + vLand.y) < kfSeaLevel) {
            return false;
        }
    }
    if (CoastalLinkValid(vWater)) {
        po_rxRot.VecRotateU(vWater);
        if (m_pkTerrain->GetHeight(po_rvPos.x + vWater.x, po_rvPos.y + vWater.y) > kfSeaLevel) {
            return false;
        }
    }
    return CellClassesFree(xPrint) && ObjectsFree(xPrint);
}

bool CObjPlaceChecker::CheckGetCoastal(const YStr& p_krsClass, const Vec3& p_kvrPos, Vec3& po_rvNewPos,
                                       Quat& po_rvNewRot)
{
    // Written so that NaN fails too; the bound keeps the casts to int32_t below in range.
    if (!(std::fabs(p_kvrPos.x) < 1.0e9f && std::fabs(p_kvrPos.y) < 1.0e9f)) {
        return false;
    }
    CWindowPlan xPlan;
    if (!PlanWindow(p_krsClass, kvCoastalCacheRot, static_cast<int32_t>(p_kvrPos.x / 4.0f),
                    static_cast<int32_t>(p_kvrPos.y / 4.0f), xPlan)) {
        return false;
    }
    const int32_t iHalf = (m_iN - 1) / 2;
    // On a hit the pose comes from the members saved by the last computed window, since the cache
    // cells hold just free (0) or blocked (1).
    if (xPlan.m_bHit) {
        po_rvNewPos = m_vCoastPos;
        po_rvNewRot = m_xCoastRot;
        return CacheAt(iHalf, iHalf) == 0;
    }
    Vec3 vLink;
    if (!xPlan.m_pkDesc->GetLink("Bl_1", vLink) || !xPlan.m_pkDesc->GetLink("RE_1", vLink)) {
        LogPrint(kpkPlaceChannel, kiLogWarn, "coastal check, but gfx don't have needed links ==> needs Bl_1 and RE_1");
        return false;
    }
    CommitWindow(p_krsClass, kvCoastalCacheRot, xPlan);
    const Vesk::CAABox& krBounds = xPlan.m_pkDesc->m_xBounds;
    FetchObjects(xPlan, std::sqrt(krBounds.m_vSize.x * krBounds.m_vSize.x + krBounds.m_vSize.y * krBounds.m_vSize.y));
    // The middle cell is always computed, even if its answer was carried over, because its pose
    // must be renewed as well. With m_iN 5, iHalf is 2 and the index is 12.
    xPlan.m_viCompute[static_cast<size_t>(iHalf * m_iN + iHalf)] = 1;
    for (int32_t i = 0; i < m_iN; ++i) {
        for (int32_t j = 0; j < m_iN; ++j) {
            if (xPlan.m_viCompute[static_cast<size_t>(i * m_iN + j)] == 0) {
                continue;
            }
            // If no coast is found, this starting value is what gets stored for the middle cell.
            Vec3 vPos = p_kvrPos;
            Quat xRot;
            const bool bFree = CoastalCellFree(*xPlan.m_pkDesc, CellCentre(xPlan, j, i), vPos, xRot);
            CacheAt(j, i) = bFree ? 0 : 1;
            if (i == iHalf && j == iHalf) {
                m_vCoastPos = vPos;
                m_xCoastRot = xRot;
            }
        }
    }
    po_rvNewPos = m_vCoastPos;
    po_rvNewRot = m_xCoastRot;
    return CacheAt(iHalf, iHalf) == 0;
}

}  // namespace ZEM
