// The placement checker's window cache and its two checks.
#include "zem/zemObjPlaceChecker.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemWallMap.h"

#include <algorithm>
#include <cmath>

namespace ZEM {

namespace {

constexpr float kfPlaceCell = 4.0f;
constexpr float kfPlaceBoxHeight = 300.0f;
constexpr float kfPlaceQueryHeight = 256.0f;
// Cells of positions beyond this are refused rather than overflowing.
constexpr float kfPlaceMaxCoord = 1.0e9f;

int32_t PlaceWrap(int32_t p_iValue, int32_t p_iN)
{
    const int32_t iRest = p_iValue % p_iN;
    // The remainder keeps the sign of the dividend: -1 % 5 is -1, which becomes 4, a valid ring
    // position.
    return iRest < 0 ? iRest + p_iN : iRest;
}

bool PlaceSameRot(const Vec3& p_krvA, const Vec3& p_krvB)
{
    // Compared exactly, so the slightest turn makes the whole window be computed anew.
    return p_krvA.x == p_krvB.x && p_krvA.y == p_krvB.y && p_krvA.z == p_krvB.z;
}

}  // namespace

// What one call computes: the cell, whether the cache answers, the shift of
// the ring and the cells to compute.
struct CObjPlaceChecker::CWindowPlan
{
    int32_t m_iCX = 0;
    int32_t m_iCY = 0;
    bool m_bHit = false;
    bool m_bShift = false;
    int32_t m_iDX = 0;
    int32_t m_iDY = 0;
    // One flag per window cell, row by row, 1 meaning to compute. On a cache hit it stays empty
    // and m_pkDesc stays null.
    std::vector<uint8_t> m_viCompute;
    const CPlaceDesc* m_pkDesc = nullptr;
};

CObjPlaceChecker::CObjPlaceChecker()
{
    // Sizes the cache and invalidates it, so the checker is consistent before Init. With one cell
    // PlanWindow never reuses a result.
    SetGridSize(1);
}

void CObjPlaceChecker::Init(const IPlaceTerrain* p_pkTerrain, const IPlaceForest* p_pkForest,
                            const IPlaceTables* p_pkTables)
{
    m_pkTerrain = p_pkTerrain;
    m_pkForest = p_pkForest;
    m_pkTables = p_pkTables;
    // Cached answers came from the former terrain, forest and tables.
    Invalidate();
    if (m_pxWallMap != nullptr) {
        m_pxWallMap->Attach(this, p_pkTerrain);
    }
}

int32_t IPlaceForest::CountTrees(float p_fX, float p_fY, float p_fRadius) const
{
    // Fallback that tests an axis-aligned square of half side p_fRadius and answers 0 or 1, not a
    // real count.
    CPlaceFootprint xSquare;
    xSquare.m_vCentre = Vec2(p_fX, p_fY);
    xSquare.m_vAxisU = Vec2(1.0f, 0.0f);
    xSquare.m_vAxisV = Vec2(0.0f, 1.0f);
    xSquare.m_fHalfU = p_fRadius;
    xSquare.m_fHalfV = p_fRadius;
    return HasTreeIn(xSquare) ? 1 : 0;
}

void CObjPlaceChecker::SetCellClass(int32_t p_iClass, bool p_bAdd)
{
    // Classes outside 0 to 7 are clamped, so 9 counts as 7. With mask 2, class 3 gives 10 when
    // added and 8 when it replaces the mask.
    const uint32_t iBit = 1u << std::clamp(p_iClass, 0, 7);
    SetForbiddenMask(p_bAdd ? (m_iForbiddenMask | iBit) : iBit);
}

void CObjPlaceChecker::SetForbiddenMask(uint32_t p_iMask)
{
    m_iForbiddenMask = p_iMask;
    Invalidate();
}

void CObjPlaceChecker::SetMaxSlope(float p_fSlope)
{
    m_fMaxSlope = p_fSlope;
    Invalidate();
}

void CObjPlaceChecker::SetGridSize(int32_t p_iN)
{
    int32_t iN = std::clamp(p_iN, 1, kiMaxGridSize);
    // An odd size gives the window a middle cell, the one Check answers for: 4 becomes 5.
    iN += (iN % 2 == 0) ? 1 : 0;
    m_iN = iN;
    m_fExtent = kfPlaceCell * static_cast<float>(iN);
    m_viCache.assign(static_cast<size_t>(iN * iN), 0);
    m_iRingX = 0;
    m_iRingY = 0;
    Invalidate();
}

void CObjPlaceChecker::Invalidate()
{
    m_iCachedCX = -m_iN - 1;
    m_iCachedCY = -m_iN - 1;
    // The empty class name is what makes PlanWindow start afresh. The centre alone would not do,
    // as -6 for a size of 5 can be a real cell.
    m_sCachedClass = YStr();
}

uint8_t& CObjPlaceChecker::CacheAt(int32_t p_iJ, int32_t p_iI)
{
    // Window coordinates become storage coordinates through the ring offset. Both offsets lie in 0
    // to m_iN - 1, so the sum is not negative and a plain remainder is enough.
    const int32_t iX = (p_iJ + m_iRingX) % m_iN;
    const int32_t iY = (p_iI + m_iRingY) % m_iN;
    return m_viCache[static_cast<size_t>(iY * m_iN + iX)];
}

Vec3 CObjPlaceChecker::CellCentre(const CWindowPlan& p_krPlan, int32_t p_iJ, int32_t p_iI) const
{
    const int32_t iHalf = (m_iN - 1) / 2;
    // With size 5 and centre cell 10, column 0 is cell 8 with its centre at 34, and column 2 is
    // the middle at 42.
    const float fX = (static_cast<float>(p_krPlan.m_iCX - iHalf + p_iJ) + 0.5f) * kfPlaceCell;
    const float fY = (static_cast<float>(p_krPlan.m_iCY - iHalf + p_iI) + 0.5f) * kfPlaceCell;
    return Vec3(fX, fY, 0.0f);
}

const CPlaceDesc* CObjPlaceChecker::LookUp(const YStr& p_krsClass) const
{
    YStr sGfx;
    if (m_pkTables == nullptr || !m_pkTables->FindClassGfx(p_krsClass, sGfx)) {
        LogPrint(kpkPlaceChannel, kiLogError, "class '%s' not found", p_krsClass.c_str());
        return nullptr;
    }
    // The description is found in two steps, class to gfx and gfx to description. A miss in either
    // is logged and makes Check refuse the position.
    const CPlaceDesc* pkDesc = m_pkTables->FindGfxDesc(sGfx);
    if (pkDesc == nullptr) {
        LogPrint(kpkPlaceChannel, kiLogError, "gfx '%s' for class '%s' not found", sGfx.c_str(), p_krsClass.c_str());
    }
    return pkDesc;
}

bool CObjPlaceChecker::PlanWindow(const YStr& p_krsClass, const Vec3& p_kvrRot, int32_t p_iCX, int32_t p_iCY,
                                  CWindowPlan& po_rxPlan)
{
    po_rxPlan.m_iCX = p_iCX;
    po_rxPlan.m_iCY = p_iCY;
    const bool bSame = m_iN != 1 && !m_sCachedClass.IsEmpty() && m_sCachedClass == p_krsClass.c_str() &&
                       PlaceSameRot(m_vCachedRot, p_kvrRot);
    const int32_t iDX = p_iCX - m_iCachedCX;
    const int32_t iDY = p_iCY - m_iCachedCY;
    if (bSame && iDX == 0 && iDY == 0) {
        po_rxPlan.m_bHit = true;
        return true;
    }
    po_rxPlan.m_viCompute.assign(static_cast<size_t>(m_iN * m_iN), 1);
    // The windows must overlap by at least two columns and two rows; with size 5 a move of up to 3
    // cells qualifies. Otherwise all cells stay flagged.
    if (bSame && std::abs(iDX) + 1 < m_iN && std::abs(iDY) + 1 < m_iN) {
        po_rxPlan.m_bShift = true;
        po_rxPlan.m_iDX = iDX;
        po_rxPlan.m_iDY = iDY;
        for (int32_t i = 0; i < m_iN; ++i) {
            for (int32_t j = 0; j < m_iN; ++j) {
                // Column j of the new window was column j + iDX of the old one. Moving by 1 at
                // size 5 keeps columns 0 to 3 and computes column 4.
                const bool bKept = j + iDX >= 0 && j + iDX < m_iN && i + iDY >= 0 && i + iDY < m_iN;
                po_rxPlan.m_viCompute[static_cast<size_t>(i * m_iN + j)] = bKept ? 0 : 1;
            }
        }
    }
    // Looked up after the hit test, so a hit costs no search. If it fails, nothing has been
    // committed and the old window remains usable.
    po_rxPlan.m_pkDesc = LookUp(p_krsClass);
    return po_rxPlan.m_pkDesc != nullptr;
}

void CObjPlaceChecker::CommitWindow(const YStr& p_krsClass, const Vec3& p_kvrRot, const CWindowPlan& p_krPlan)
{
    if (p_krPlan.m_bShift) {
        // Moving the offset renames the kept cells without copying them. At size 5, offset 4 and a
        // move of 1 give offset 0: old column 1 and new column 0 are both stored at 0.
        m_iRingX = PlaceWrap(m_iRingX + p_krPlan.m_iDX, m_iN);
        m_iRingY = PlaceWrap(m_iRingY + p_krPlan.m_iDY, m_iN);
    }
    m_iCachedCX = p_krPlan.m_iCX;
    m_iCachedCY = p_krPlan.m_iCY;
    m_sCachedClass = p_krsClass;
    m_vCachedRot = p_kvrRot;
}

void CObjPlaceChecker::FetchObjects(const CWindowPlan& p_krPlan, float p_fDiagonal)
{
    const int32_t iHalf = (m_iN - 1) / 2;
    const Vec3 vCentre = CellCentre(p_krPlan, iHalf, iHalf);
    // One query serves the whole window, widened by the object's diagonal so that cells at the rim
    // also find their neighbours. Size 5 and a diagonal of 6 give a side of 1.4 * 26 = 36.4.
    const float fSide = 1.4f * (kfPlaceCell * static_cast<float>(m_iN) + p_fDiagonal);
    const Vesk::CAABox xBox(Vec3(vCentre.x - fSide / 2.0f, vCentre.y - fSide / 2.0f, 0.0f),
                            Vec3(fSide, fSide, kfPlaceQueryHeight));
    m_vxNearObjects.clear();
    GetObjectsInBox(xBox, m_vxNearObjects);
    GetFootprints(m_vxNearObjects, m_vxNearPrints);
}

bool CObjPlaceChecker::Check(const YStr& p_krsClass, const Vec3& p_kvrPos, const Vec3& p_kvrRot)
{
    // Written as a negated test so that NaN is refused too. Below the limit the cell index stays
    // under 2.5e8 and fits an int32_t.
    if (!(std::fabs(p_kvrPos.x) < kfPlaceMaxCoord && std::fabs(p_kvrPos.y) < kfPlaceMaxCoord)) {
        return false;
    }
    CWindowPlan xPlan;
    if (!PlanWindow(p_krsClass, p_kvrRot, static_cast<int32_t>(p_kvrPos.x / kfPlaceCell),
                    static_cast<int32_t>(p_kvrPos.y / kfPlaceCell), xPlan)) {
        return false;
    }
    const int32_t iHalf = (m_iN - 1) / 2;
    // Must return before the description is used, since a hit leaves it null. Kept answers are not
    // computed again until Invalidate is called or the class or rotation changes.
    if (xPlan.m_bHit) {
        return CacheAt(iHalf, iHalf) == 0;
    }
    Quat xRot;
    xRot.FromEuler(p_kvrRot.x, p_kvrRot.y, p_kvrRot.z);
    const Vesk::CAABox& krBounds = xPlan.m_pkDesc->m_xBounds;
    Vesk::COBox xBox;
    // The horizontal bounds come from the description, while the vertical ones are replaced by 0
    // to kfPlaceBoxHeight.
    xBox.SetFromAABox(Vesk::CAABox(Vec3(krBounds.m_vOrigin.x, krBounds.m_vOrigin.y, 0.0f),
                                   Vec3(krBounds.m_vSize.x, krBounds.m_vSize.y, kfPlaceBoxHeight)));
    xBox.Rotate(xRot);
    // The sum of the two base edges spans the base from corner to corner; its horizontal length
    // widens the object query.
    const Vec3 vBase = Vesk::operator+(xBox.m_avEdge[0], xBox.m_avEdge[1]);
    const float fDiagonal = std::sqrt(vBase.x * vBase.x + vBase.y * vBase.y);
    CPlaceObj xSelf;
    xSelf.m_xRot = xRot;
    xSelf.m_pkDesc = xPlan.m_pkDesc;
    // Computed once without a position, then shifted to each cell's centre in the loop.
    const CPlaceFootprint xPrint = GetFootprint(xSelf);
    // Comes before the loop because CacheAt uses the ring offset set here. From now on the window
    // counts as valid, so each flagged cell has to be filled.
    CommitWindow(p_krsClass, p_kvrRot, xPlan);
    FetchObjects(xPlan, fDiagonal);
    for (int32_t i = 0; i < m_iN; ++i) {
        for (int32_t j = 0; j < m_iN; ++j) {
            if (xPlan.m_viCompute[static_cast<size_t>(i * m_iN + j)] == 0) {
                continue;
            }
            const Vec3 vCentre = CellCentre(xPlan, j, i);
            CPlaceFootprint xCellPrint = xPrint;
            xCellPrint.m_vCentre = Vec2(xPrint.m_vCentre.x + vCentre.x, xPrint.m_vCentre.y + vCentre.y);
            const bool bBlocked =
                TreeIn(xCellPrint) ||
                !TerrainFits(Vesk::operator+(xBox.m_vOrigin, vCentre), xBox.m_avEdge[0], xBox.m_avEdge[1]) ||
                (m_iForbiddenMask != 0 && !GridFree(xCellPrint)) || !ObjectsFree(xCellPrint);
            CacheAt(j, i) = bBlocked ? 1 : 0;
        }
    }
    // The answer belongs to the cell and not to the exact point: positions in one cell share it,
    // and the height passed in plays no part.
    return CacheAt(iHalf, iHalf) == 0;
}

}  // namespace ZEM
