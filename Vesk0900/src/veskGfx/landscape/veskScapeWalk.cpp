// The terrain renderer's visibility walk.
#include "veskGfx/landscape/veskScapeWalk.h"

#include "veskCore/veskBox.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// Stores origin then size, not two corners. WalkFloatsToBox reads the same order back, so the two
// must change together.
void WalkBoxToFloats(const Vec3& p_krvOrigin, const Vec3& p_krvSize, float (&po_rafBox)[6])
{
    po_rafBox[0] = p_krvOrigin.x;
    po_rafBox[1] = p_krvOrigin.y;
    po_rafBox[2] = p_krvOrigin.z;
    po_rafBox[3] = p_krvSize.x;
    po_rafBox[4] = p_krvSize.y;
    po_rafBox[5] = p_krvSize.z;
}

CAABox WalkFloatsToBox(const float (&p_krafBox)[6])
{
    return CAABox(Vec3(p_krafBox[0], p_krafBox[1], p_krafBox[2]), Vec3(p_krafBox[3], p_krafBox[4], p_krafBox[5]));
}

// Both edges are inclusive, and a rectangle that starts inverted collapses onto the first point
// given to it.
void WalkGrow(YRct& p_rxRect, int32_t p_iX, int32_t p_iY)
{
    p_rxRect.left = std::min(p_rxRect.left, p_iX);
    p_rxRect.top = std::min(p_rxRect.top, p_iY);
    p_rxRect.right = std::max(p_rxRect.right, p_iX);
    p_rxRect.bottom = std::max(p_rxRect.bottom, p_iY);
}

bool WalkSameRect(const YRct& p_krA, const YRct& p_krB)
{
    return p_krA.left == p_krB.left && p_krA.top == p_krB.top && p_krA.right == p_krB.right &&
           p_krA.bottom == p_krB.bottom;
}

// A block index of a world coordinate, bounded so that far points stay in
// integer range.
int32_t WalkOutsideIndex(float p_fCoordinate)
{
    // The result can be one block off: 40 lies in block 1 but gives (40 - 31) / 32, cut to 0.
    // WalkOutside widens its rectangle by one block on each side, which covers this.
    const float fIndex = std::trunc((p_fCoordinate - 31.0f) / 32.0f);
    return static_cast<int32_t>(std::clamp(fIndex, -1.0e6f, 1.0e6f));
}

// Which blocks of one row (or column) can pass the view test at all. Each
// side plane and the depth window bound the inner block index linearly when
// taken over the culling box at any height the terrain can have; the bounds
// are widened by a block, and a value that is not finite keeps every block.
class CScapeWalkBand
{
public:
    // Splits the signed distance N·(P - eye) into a part for the inner axis, one for the outer
    // axis and a range for height. Forms 0 to 3 are the side planes and form 4 is the view
    // direction. The limit must equal the one VisitBlock passes to GetViewDistance, or the band
    // and the exact test disagree.
    CScapeWalkBand(const CCameraView& p_krView, float p_fLimit, float p_fLowZ, float p_fHighZ, bool p_bInnerX)
        : m_fLimit(p_fLimit)
    {
        const Vec3& krvEye = p_krView.GetEye();
        for (int32_t k = 0; k < 5; ++k) {
            const Vec3& krvN = k < 4 ? p_krView.GetSidePlaneNormal(k) : p_krView.GetViewDirection();
            SForm& rxForm = m_axForms[k];
            rxForm.m_fIn = p_bInnerX ? krvN.x : krvN.y;
            rxForm.m_fOut = p_bInnerX ? krvN.y : krvN.x;
            const double fDot = double{krvN.x} * krvEye.x + double{krvN.y} * krvEye.y + double{krvN.z} * krvEye.z;
            // The height term is linear, so its extremes lie at the two ends of the height range;
            // taking min and max handles either sign of the normal's z.
            rxForm.m_fZMin = std::min(double{krvN.z} * p_fLowZ, double{krvN.z} * p_fHighZ) - fDot;
            rxForm.m_fZMax = std::max(double{krvN.z} * p_fLowZ, double{krvN.z} * p_fHighZ) - fDot;
            m_bAll = m_bAll || !std::isfinite(rxForm.m_fIn) || !std::isfinite(rxForm.m_fOut) ||
                     !std::isfinite(rxForm.m_fZMin) || !std::isfinite(rxForm.m_fZMax);
        }
        m_bAll = m_bAll || !std::isfinite(p_fLimit);
    }

    // Narrows [po_riLow, po_riHigh]; false when no block of the line is left.
    bool Narrow(int32_t p_iOuter, int32_t& po_riLow, int32_t& po_riHigh) const
    {
        // Without finite forms no bound can be trusted to be a number, so the range is left as it
        // came and VisitBlock tests each block.
        if (m_bAll) {
            return po_riLow <= po_riHigh;
        }
        double fLow = po_riLow;
        double fHigh = po_riHigh;
        for (int32_t k = 0; k < 5; ++k) {
            const SForm& krForm = m_axForms[k];
            // One step of the inner index moves the box by 32 units, which makes this the slope of
            // the form in that index.
            const double fA = 32.0 * krForm.m_fIn;
            // The culling box of a block reaches 16 units past it on both sides, so it is 64 wide:
            // outer index 2 covers 48 to 112. This repeats the margin of VisitBlock and has to
            // follow it.
            const double fOuterLow = 32.0 * p_iOuter - 16.0;
            const double fOutMin = std::min(krForm.m_fOut * fOuterLow, krForm.m_fOut * (fOuterLow + 64.0));
            const double fOutMax = std::max(krForm.m_fOut * fOuterLow, krForm.m_fOut * (fOuterLow + 64.0));
            // Lowest and highest value over the box of inner index 0. For index i both shift by fA
            // * i, and a box whose lowest value is still positive lies wholly outside a side
            // plane.
            const double fBMin = std::min(-16.0 * krForm.m_fIn, 48.0 * krForm.m_fIn) + fOutMin + krForm.m_fZMin;
            const double fBMax = std::max(-16.0 * krForm.m_fIn, 48.0 * krForm.m_fIn) + fOutMax + krForm.m_fZMax;
            if (k < 4) {
                // Some corner on the inner side of the plane.
                Bound(fA, fBMin, 0.0, fLow, fHigh);
            } else if (m_fLimit >= 0.0) {
                // Some corner within the depth window (a box holding the eye
                // passes without one, so no window without a limit).
                Bound(fA, fBMin, m_fLimit, fLow, fHigh);
                // This asks for fBMax + fA * i >= -limit, with the signs turned to fit the form
                // that Bound solves.
                Bound(-fA, -fBMax, m_fLimit, fLow, fHigh);
            }
            if (fLow > fHigh) {
                return false;
            }
        }
        // Bound only raises fLow and lowers fHigh, so both still lie within the caller's range and
        // the casts cannot overflow. Rounding goes inwards: 3.2 to 7.9 becomes 4 to 7.
        po_riLow = static_cast<int32_t>(std::ceil(fLow));
        po_riHigh = static_cast<int32_t>(std::floor(fHigh));
        return po_riLow <= po_riHigh;
    }

private:
    struct SForm
    {
        double m_fIn = 0.0;
        double m_fOut = 0.0;
        double m_fZMin = 0.0;
        double m_fZMax = 0.0;
    };

    // Keeps the indices i with a i + b <= c, one block more on each side.
    static void Bound(double p_fA, double p_fB, double p_fC, double& po_rfLow, double& po_rfHigh)
    {
        // With almost no slope the index has no influence and the division would blow up. The
        // whole line is then kept or, when the constant part misses by more than 1, emptied by
        // putting high below low.
        if (std::fabs(p_fA) < 1.0e-9) {
            if (p_fB > p_fC + 1.0) {
                po_rfHigh = po_rfLow - 1.0;
            }
            return;
        }
        // For a = 32, b = -100, c = 0 the edge is 3.125, so high becomes 4.125 and block 4 is kept
        // as the spare one. A negative slope turns the comparison round and gives a lower bound
        // instead.
        const double fEdge = (p_fC - p_fB) / p_fA;
        if (p_fA > 0.0) {
            po_rfHigh = std::min(po_rfHigh, fEdge + 1.0);
        } else {
            po_rfLow = std::max(po_rfLow, fEdge - 1.0);
        }
    }

    SForm m_axForms[5];
    double m_fLimit;
    bool m_bAll = false;
};

}  // namespace

// Empties both lists and forgets the key, so the next Update that gets past its early return walks
// again. Reserving here means the walks can fill the lists to capacity without reallocating.
void CScapeVisibility::SetCapacity(int32_t p_iInMap, int32_t p_iOutside)
{
    m_iCapacity = std::max(p_iInMap, 0);
    m_iOutsideCapacity = std::max(p_iOutside, 0);
    m_vxInMap.clear();
    m_vxOutside.clear();
    m_vxInMap.reserve(static_cast<size_t>(m_iCapacity));
    m_vxOutside.reserve(static_cast<size_t>(m_iOutsideCapacity));
    m_bHasKey = false;
}

// Ends in SetCapacity, so a usable distance also discards the current lists, even when the
// capacities come out the same.
void CScapeVisibility::SetFarDistance(float p_fFar, int32_t p_iWidthBlocks, int32_t p_iHeightBlocks)
{
    const int32_t iEstimate = EstimateVisibleBlocks(p_fFar);
    if (iEstimate < 0) {
        return;
    }
    // Computed in 64 bits because the products may exceed 32; the minimum with the estimate brings
    // them back into range before the cast. A 16 by 16 map has 256 blocks inside and 144 * 144 -
    // 256 = 20480 in the ring.
    const int64_t iMap = int64_t{std::max(p_iWidthBlocks, 0)} * std::max(p_iHeightBlocks, 0);
    const int64_t iRing =
        (iMap > 0 ? int64_t{p_iWidthBlocks + 2 * kiOutsideMargin} * (p_iHeightBlocks + 2 * kiOutsideMargin) - iMap : 0);
    SetCapacity(static_cast<int32_t>(std::min<int64_t>(iEstimate, iMap)),
                static_cast<int32_t>(std::min<int64_t>(iEstimate, iRing)));
}

// Capacities stay as they are; dropping the key is what makes the next walk happen.
void CScapeVisibility::Clear()
{
    m_vxInMap.clear();
    m_vxOutside.clear();
    m_bHasKey = false;
}

bool CScapeVisibility::NeedsWalk(const SWalkKey& p_krKey, const Vec3& p_krvAhead, bool p_bTerrainChanged) const
{
    // An empty list counts as stale, so while no map block is listed the walk is repeated on each
    // Update.
    if (!m_bHasKey || m_vxInMap.empty() || p_bTerrainChanged) {
        return true;
    }
    if (!WalkSameRect(p_krKey.m_xRect, m_xKey.m_xRect) || p_krKey.m_iStepX != m_xKey.m_iStepX ||
        p_krKey.m_iStepY != m_xKey.m_iStepY || p_krKey.m_bOuterX != m_xKey.m_bOuterX ||
        p_krKey.m_iCamX != m_xKey.m_iCamX || p_krKey.m_iCamY != m_xKey.m_iCamY) {
        return true;
    }
    // The point ahead may drift less than 16 units on the ground before a new walk; height is
    // ignored. At a far distance of 1000 it lies 1250 units out, so a level view turned by about
    // 0.7 degrees is enough. The negated comparison also walks again when the distance is not a
    // number.
    const float fDX = p_krvAhead.x - m_vAhead.x;
    const float fDY = p_krvAhead.y - m_vAhead.y;
    return !(fDX * fDX + fDY * fDY < 256.0f);
}

// Works out the key of the current view, builds blocks if a full rebuild was asked for, walks if
// the key no longer matches, and then refreshes the range flags. The early return leaves lists,
// key and terrain flag untouched.
bool CScapeVisibility::Update(CTerrain& p_rxTerrain, const IScapePages& p_krPages, CScapeBlockStore& p_rxStore,
                              const SScapeWalkInput& p_krIn)
{
    if (p_krPages.GetScapePageCount() <= 0 || p_krIn.m_pkView == nullptr || p_rxStore.NumCaches() == 0) {
        return false;
    }
    p_rxStore.ClearBuiltCount();
    SWalkKey xKey;
    xKey.m_xRect = YRct(0, 0, p_rxStore.GetWidth() - 1, p_rxStore.GetHeight() - 1);
    // The intersection with the culling rectangle may come out inverted when the two do not meet;
    // Walk tests for that before looping.
    if (p_krIn.m_bHasCullRect) {
        xKey.m_xRect.left = std::max(xKey.m_xRect.left, p_krIn.m_xCullRect.left);
        xKey.m_xRect.top = std::max(xKey.m_xRect.top, p_krIn.m_xCullRect.top);
        xKey.m_xRect.right = std::min(xKey.m_xRect.right, p_krIn.m_xCullRect.right);
        xKey.m_xRect.bottom = std::min(xKey.m_xRect.bottom, p_krIn.m_xCullRect.bottom);
    }
    const Vec3& krvEye = p_krIn.m_pkView->GetEye();
    Vec3 vDir = p_krIn.m_pkView->GetViewDirection();
    xKey.m_iCamX = static_cast<int32_t>(std::clamp(krvEye.x / 32.0f, -1.0e6f, 1.0e6f));
    xKey.m_iCamY = static_cast<int32_t>(std::clamp(krvEye.y / 32.0f, -1.0e6f, 1.0e6f));
    xKey.m_iStepX = vDir.x >= 0.0f ? 1 : -1;
    xKey.m_iStepY = vDir.y >= 0.0f ? 1 : -1;
    // The outer loop takes the axis the view runs along most, so that whole rows follow one
    // another in view direction.
    xKey.m_bOuterX = std::fabs(vDir.y) < std::fabs(vDir.x);
    const float fLength = std::sqrt(vDir.x * vDir.x + vDir.y * vDir.y + vDir.z * vDir.z);
    // A direction without length is left as it is, which puts the point ahead on the eye instead
    // of dividing by zero.
    if (fLength > 0.0f) {
        vDir = vDir * (1.0f / fLength);
    }
    const Vec3 vAhead = krvEye + vDir * (1.25f * p_krIn.m_fFarDistance);

    // Unlike the walk, this builds blocks out of view too. The flag is taken down first so the
    // full pass runs once per request.
    if (p_rxStore.m_bRebuildAll) {
        p_rxStore.m_bRebuildAll = false;
        for (int32_t y = 0; y < p_rxStore.GetHeight(); ++y) {
            for (int32_t x = 0; x < p_rxStore.GetWidth(); ++x) {
                if (!p_rxStore.IsBuilt(x, y)) {
                    p_rxStore.BuildBlock(p_rxTerrain, p_krPages, x, y);
                }
            }
        }
    }
    const bool bRepeat = NeedsWalk(xKey, vAhead, p_rxTerrain.IsChanged());
    if (bRepeat) {
        // Key and point are stored only when a walk runs. Small movements are therefore measured
        // from the last walk and add up, instead of each being too small to count.
        m_xKey = xKey;
        m_vAhead = vAhead;
        m_bHasKey = true;
        Walk(p_rxTerrain, p_krPages, p_rxStore, p_krIn, xKey);
        p_rxTerrain.SetChanged(false);
    }
    // Runs on every call that gets this far, because the eye can move inside its block without a
    // new walk and the range flags would go stale.
    MarkInRange(p_krIn);
    // The terrain's own users read the rectangle in units.
    p_rxTerrain.SetVisibleRect(
        YRct(32 * m_xVisible.left, 32 * m_xVisible.top, 32 * m_xVisible.right, 32 * m_xVisible.bottom));
    return bRepeat;
}

void CScapeVisibility::Walk(CTerrain& p_rxTerrain, const IScapePages& p_krPages, CScapeBlockStore& p_rxStore,
                            const SScapeWalkInput& p_krIn, const SWalkKey& p_krKey)
{
    m_vxInMap.clear();
    m_vxOutside.clear();
    m_bWaterInView = false;
    m_iExamined = 0;
    const YRct& krR = p_krKey.m_xRect;
    // Starts inverted, with left and right swapped and top and bottom swapped, so the first block
    // that passes sets all four edges.
    m_xVisible = YRct(krR.right, krR.bottom, krR.left, krR.top);
    m_xWater = YRct(p_rxStore.GetWidth(), p_rxStore.GetHeight(), 0, 0);
    const Vec3& krvCam = p_krIn.m_pkView->GetEye();
    const int32_t iX0 = p_krKey.m_iStepX > 0 ? krR.left : krR.right;
    const int32_t iX1 = p_krKey.m_iStepX > 0 ? krR.right : krR.left;
    const int32_t iY0 = p_krKey.m_iStepY > 0 ? krR.top : krR.bottom;
    const int32_t iY1 = p_krKey.m_iStepY > 0 ? krR.bottom : krR.top;
    // The loops below end on equality with one step past the last index, so an inverted rectangle
    // would run past its end.
    if (krR.left <= krR.right && krR.top <= krR.bottom) {
        // Heights lie in 0..256; boxes reach down or up to the sea floor
        // line and 22 above (range and culling margins).
        const float fFloor = p_krIn.m_fSeaLevel + 0.5f;
        // The height range must enclose each culling box VisitBlock can make. At sea level 16 it
        // runs from -1 to 279. The last argument names the inner axis, hence the negation.
        const CScapeWalkBand xBand(*p_krIn.m_pkView, p_krIn.m_fFarDistance + krvCam.z, std::min(0.0f, fFloor) - 1.0f,
                                   std::max(256.0f, fFloor) + 23.0f, !p_krKey.m_bOuterX);
        const int32_t iOuter0 = p_krKey.m_bOuterX ? iX0 : iY0;
        const int32_t iOuter1 = p_krKey.m_bOuterX ? iX1 : iY1;
        const int32_t iOuterStep = p_krKey.m_bOuterX ? p_krKey.m_iStepX : p_krKey.m_iStepY;
        const int32_t iInnerStep = p_krKey.m_bOuterX ? p_krKey.m_iStepY : p_krKey.m_iStepX;
        const int32_t iInnerMin = p_krKey.m_bOuterX ? krR.top : krR.left;
        const int32_t iInnerMax = p_krKey.m_bOuterX ? krR.bottom : krR.right;
        for (int32_t o = iOuter0; o != iOuter1 + iOuterStep; o += iOuterStep) {
            int32_t iLow = iInnerMin;
            int32_t iHigh = iInnerMax;
            // Blocks the band rules out are examined in bulk: none can be in
            // view.
            if (!p_krIn.m_bNoCulling && !xBand.Narrow(o, iLow, iHigh)) {
                m_iExamined += iInnerMax - iInnerMin + 1;
                continue;
            }
            // Adds the blocks cut off by the band; VisitBlock counts the rest. A row of 100
            // narrowed to 20..29 adds 99 - 9 = 90 here and 10 there.
            m_iExamined += (iInnerMax - iInnerMin) - (iHigh - iLow);
            // The band returns low and high in index order, so a walk in the negative direction
            // has to start from the high end.
            const int32_t iFirst = iInnerStep > 0 ? iLow : iHigh;
            const int32_t iLast = iInnerStep > 0 ? iHigh : iLow;
            for (int32_t i = iFirst; i != iLast + iInnerStep; i += iInnerStep) {
                if (p_krKey.m_bOuterX) {
                    VisitBlock(p_rxTerrain, p_krPages, p_rxStore, p_krIn, o, i, krvCam);
                } else {
                    VisitBlock(p_rxTerrain, p_krPages, p_rxStore, p_krIn, i, o, krvCam);
                }
            }
        }
    }
    WalkOutside(p_rxTerrain, p_krIn, krvCam);
}

// Tests one block against the view, grows the rectangles, records it if there is room and builds
// it if needed.
void CScapeVisibility::VisitBlock(CTerrain& p_rxTerrain, const IScapePages& p_krPages, CScapeBlockStore& p_rxStore,
                                  const SScapeWalkInput& p_krIn, int32_t p_iX, int32_t p_iY, const Vec3& p_krvCam)
{
    ++m_iExamined;
    Vec3 vOrigin;
    Vec3 vSize;
    p_rxTerrain.GetBlockBox(p_iX, p_iY, vOrigin, vSize);
    const float fFloor = p_krIn.m_fSeaLevel + 0.5f;
    const float fBottom = vOrigin.z;
    // Low ground is given a box up to the water so that its sea surface is not culled with it. At
    // sea level 16 a block from 4 to 9 gets the top 16.5 and the height 12.5.
    if (fBottom <= fFloor) {
        // Grow to contain (origin x, origin y, sea level + 0.5).
        const float fTop = std::max(vOrigin.z + vSize.z, fFloor);
        vSize.z = fTop - vOrigin.z;
    }
    const Vec3 vRangeSize(vSize.x, vSize.y, vSize.z + 2.0f);
    // The culling box is larger by 16 on each side and 20 at the top. CScapeWalkBand assumes these
    // margins; widening them here alone would let it drop blocks that this test accepts.
    const Vec3 vCullOrigin(vOrigin.x - 16.0f, vOrigin.y - 16.0f, vOrigin.z);
    const Vec3 vCullSize(vSize.x + 32.0f, vSize.y + 32.0f, vSize.z + 20.0f);
    const float fLimit = p_krIn.m_fFarDistance + p_krvCam.z;
    const float fDistance = p_krIn.m_pkView->GetViewDistance(CAABox(vCullOrigin, vCullSize), fLimit);
    // A negative distance means out of view. Without culling such a block goes on, and its
    // distance is taken as 0 further down.
    if (fDistance < 0.0f && !p_krIn.m_bNoCulling) {
        return;
    }
    // The rectangles grow before the capacity test, so they cover visible blocks that no longer
    // fit in the list. Building below is also independent of the list.
    WalkGrow(m_xVisible, p_iX, p_iY);
    const bool bWater = fBottom < p_krIn.m_fSeaLevel;
    if (bWater) {
        m_bWaterInView = true;
        WalkGrow(m_xWater, p_iX, p_iY);
    }
    if (static_cast<int32_t>(m_vxInMap.size()) < m_iCapacity) {
        CVisibleBlock xRecord{};
        const int32_t iCamX = static_cast<int32_t>(std::clamp(p_krvCam.x / 32.0f, -1.0e6f, 1.0e6f));
        const int32_t iCamY = static_cast<int32_t>(std::clamp(p_krvCam.y / 32.0f, -1.0e6f, 1.0e6f));
        xRecord.m_iDistance = static_cast<uint8_t>(std::abs(p_iX - iCamX) + std::abs(p_iY - iCamY));
        // The level is the view distance in 256ths of the far distance with the low eight bits
        // kept: 500 of 1000 gives 128. The clamp keeps the value in integer range before the cast.
        const float fLevel = p_krIn.m_fFarDistance > 0.0f
                                 ? std::floor(std::max(fDistance, 0.0f) * 256.0f / p_krIn.m_fFarDistance)
                                 : 0.0f;
        xRecord.m_iLevel = static_cast<uint8_t>(static_cast<int64_t>(std::clamp(fLevel, 0.0f, 1.0e9f)) & 0xFF);
        xRecord.m_iX = static_cast<int16_t>(p_iX);
        xRecord.m_iY = static_cast<int16_t>(p_iY);
        xRecord.m_iTouchesWater = bWater ? 1 : 0;
        WalkBoxToFloats(vCullOrigin, vCullSize, xRecord.m_afCullBox);
        // MarkInRange tests this tighter box, which lacks the side margins, on later calls without
        // asking the terrain again.
        WalkBoxToFloats(vOrigin, vRangeSize, xRecord.m_afRangeBox);
        m_vxInMap.push_back(xRecord);
    }
    if (!p_rxStore.IsBuilt(p_iX, p_iY)) {
        p_rxStore.BuildBlock(p_rxTerrain, p_krPages, p_iX, p_iY);
    }
}

// Lists blocks beyond the map edge. It encloses the visible rectangle, the eye and two far points
// in one rectangle, then tests the blocks of it that lie off the map. These have no terrain, so
// nothing is built for them.
void CScapeVisibility::WalkOutside(const CTerrain& p_krTerrain, const SScapeWalkInput& p_krIn, const Vec3& p_krvCam)
{
    const float fRange = std::max(1.25f * p_krIn.m_fFarDistance, 1.25f * p_krIn.m_fFogEnd);
    YRct xRect = m_xVisible;
    WalkGrow(xRect, WalkOutsideIndex(p_krvCam.x), WalkOutsideIndex(p_krvCam.y));
    for (int32_t iCorner = 2; iCorner <= 3; ++iCorner) {
        Vec3 vDir = p_krIn.m_pkView->GetFrustumPoint(iCorner);
        vDir.z = 0.0f;
        const float fLength = std::sqrt(vDir.x * vDir.x + vDir.y * vDir.y);
        // The frustum point is flattened and used as a direction from the eye, stretched to
        // fRange. One pointing straight up or down has no ground direction and adds nothing.
        if (fLength > 0.0f && std::isfinite(fRange)) {
            const Vec3 vPoint = p_krvCam + vDir * (fRange / fLength);
            WalkGrow(xRect, WalkOutsideIndex(vPoint.x), WalkOutsideIndex(vPoint.y));
        }
    }
    const int32_t iW = p_krTerrain.GetWidthBlocks();
    const int32_t iH = p_krTerrain.GetHeightBlocks();
    // Bounded to a ring around the map: a huge far distance must not turn
    // into a huge loop.
    xRect.left = std::max(xRect.left - 1, -kiOutsideMargin);
    xRect.top = std::max(xRect.top - 1, -kiOutsideMargin);
    xRect.right = std::min(xRect.right + 1, iW - 1 + kiOutsideMargin);
    xRect.bottom = std::min(xRect.bottom + 1, iH - 1 + kiOutsideMargin);
    for (int32_t y = xRect.top; y <= xRect.bottom; ++y) {
        for (int32_t x = xRect.left; x <= xRect.right; ++x) {
            if (x >= 0 && y >= 0 && x < iW && y < iH) {
                continue;
            }
            // Blocks come row by row rather than by distance, so a full list ends the search
            // wherever the scan stands.
            if (static_cast<int32_t>(m_vxOutside.size()) >= m_iOutsideCapacity) {
                return;
            }
            const Vec3 vOrigin(32.0f * x, 32.0f * y, 0.0f);
            // A flat box from height 0 to 10 above the sea stands in for terrain, and serves as
            // both the culling and the range box.
            const Vec3 vSize(32.0f, 32.0f, p_krIn.m_fSeaLevel + 10.0f);
            if (p_krIn.m_pkView->GetViewDistance(CAABox(vOrigin, vSize), p_krIn.m_fFarDistance) < 0.0f) {
                continue;
            }
            CVisibleBlock xRecord{};
            xRecord.m_iX = static_cast<int16_t>(x);
            xRecord.m_iY = static_cast<int16_t>(y);
            xRecord.m_iTouchesWater = 1;
            WalkBoxToFloats(vOrigin, vSize, xRecord.m_afCullBox);
            WalkBoxToFloats(vOrigin, vSize, xRecord.m_afRangeBox);
            m_vxOutside.push_back(xRecord);
        }
    }
}

// Sets only the flag in each record and leaves the lists as the walk made them. A far distance of
// 1000 with fog ending at 900 gives a range of 1200.
void CScapeVisibility::MarkInRange(const SScapeWalkInput& p_krIn)
{
    const float fRange = std::max(1.2f * p_krIn.m_fFarDistance, p_krIn.m_fFogEnd);
    for (std::vector<CVisibleBlock>* pvxList : {&m_vxInMap, &m_vxOutside}) {
        for (CVisibleBlock& rxRecord : *pvxList) {
            const bool bIn = p_krIn.m_bNoCulling ||
                             p_krIn.m_pkView->GetViewDistance(WalkFloatsToBox(rxRecord.m_afRangeBox), fRange) >= 0.0f;
            rxRecord.m_iWithinRange = bIn ? 1 : 0;
        }
    }
}

}  // namespace Vesk
