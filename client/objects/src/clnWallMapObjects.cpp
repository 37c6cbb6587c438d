// The wall objects of a tile: finding them, their gate side bits and the
// shared map's change hooks.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnWallMapCln.h"
#include "zem/zemPosGrid.h"

#include <cmath>

namespace cln {

namespace {

constexpr uint16_t kiWallObjPieceBits = 0x180;
constexpr uint16_t kiWallObjGateBit = 0x200;
// Joins the piece bits 7 and 8 (0x180) with bits 10 and 11 (0xC00). Gate bit 9 is left out, so a
// gate tile counts as standing through its piece bits.
constexpr uint16_t kiWallObjStandsBits = 0x0D80;
constexpr int32_t kiWallObjBitA = 11;
constexpr int32_t kiWallObjBitB = 7;
constexpr float kfWallObjPi = 3.14159265358979f;

// Decides by class name. A name that FindWallClass doesn't know gives false, so the zero that
// iPart starts with can't pass for a kind.
bool WallObjIsKind(const CObj& p_krObj, int32_t p_iKind)
{
    int32_t iRace = 0;
    int32_t iClass = 0;
    int32_t iPart = 0;
    return ZEM::CWallMap::FindWallClass(p_krObj.GetClassName(), iRace, iClass, iPart) && iPart == p_iKind;
}

void WallObjMaskBit(CObj& p_rxObj, int32_t p_iBit, bool p_bSet)
{
    const uint32_t dwBit = 1u << p_iBit;
    const uint32_t dwMask = p_rxObj.GetRndInvMask();
    p_rxObj.SetRndInvMask(p_bSet ? (dwMask | dwBit) : (dwMask & ~dwBit));
}

}  // namespace

void CWallMapCln::TileObjects(int32_t p_iCol, int32_t p_iRow, std::vector<CObj*>& po_rvpxObjs) const
{
    const Vec3 vFrom = PartToWorld(p_iCol, p_iRow, 0, false);
    const Vec3 vTo = PartToWorld(p_iCol, p_iRow, 4, false);
    // The second vector holds sizes, not a corner: a start of -100000 and a size of 200000 cover
    // heights up to 100000, so terrain height plays no part in the search.
    const Vesk::CAABox xBox(Vec3(vFrom.x, vFrom.y, -100000.0f), Vec3(vTo.x - vFrom.x, vTo.y - vFrom.y, 200000.0f));
    ZEM::CPosGridList xFound;
    m_rxMgr.GetGrid().QueryBox(xBox, xFound);
    for (int32_t i = 0; i < xFound.NumEntries(); ++i) {
        CObj* pxObj = static_cast<CObj*>(xFound[i]);
        // An entry counts only if the manager still returns the same pointer for its handle. Hits
        // are appended; the caller's list is not cleared first.
        if (pxObj != nullptr && m_rxMgr.GetObjByHandle(pxObj->GetHandle()) == pxObj) {
            po_rvpxObjs.push_back(pxObj);
        }
    }
}

bool CWallMapCln::HoldsWallOrTower(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace) const
{
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    // The owner is compared in four bits and the race in three, as the tile word stores them. An
    // owner of -1 therefore compares as 15.
    return IsInside(p_iCol, p_iRow) && (iWord & kiWallObjStandsBits) != 0 && (iWord & 15) == (p_iOwner & 15) &&
           ((iWord >> 4) & 7) == (p_iRace & 7);
}

// Reads the turn about z from the quaternion and rounds it to eighth turns, counted against the
// heading's sign. A heading of pi/4 gives step -1, then index 10, which Dir brings back to
// direction 2.
int32_t CWallMapCln::GateDirection(const CObj& p_krGate)
{
    const Quat& krRot = p_krGate.GetRot();
    const float fHeading = std::atan2(2.0f * (krRot.w * krRot.z + krRot.x * krRot.y),
                                      1.0f - 2.0f * (krRot.y * krRot.y + krRot.z * krRot.z));
    // A broken rotation must stop here, because converting a non-finite float to an integer is
    // undefined. SetGateBits takes the -1 as "leave the mask alone".
    if (!std::isfinite(fHeading)) {
        return -1;
    }
    const int32_t iSteps = static_cast<int32_t>(std::nearbyint(fHeading / (-kfWallObjPi / 4.0f)));
    // Steps run from -4 to 4, so adding 11 (an offset of 3 plus one full turn of 8) keeps the
    // index positive, from 7 to 15.
    return Dir(iSteps + 11);
}

void CWallMapCln::SetGateBits(CObj& p_rxGate, int32_t p_iCol, int32_t p_iRow)
{
    const int32_t iDir = GateDirection(p_rxGate);
    if (iDir < 0) {
        return;
    }
    const Vec3 vPos = p_rxGate.GetPos();
    int32_t iGCol = 0;
    int32_t iGRow = 0;
    // A two-tile gate stands between its tiles, so half a unit against its direction picks the
    // first of them.
    WorldToTile(vPos.x - 0.5f * static_cast<float>(DirX(iDir)), vPos.y - 0.5f * static_cast<float>(DirY(iDir)), iGCol,
                iGRow);
    if (!IsInside(iGCol, iGRow)) {
        return;
    }
    const bool bDiagonal = iDir % 2 != 0;
    const uint16_t iAsked = GetWord(p_iCol, p_iRow);
    const int32_t iOwner = iAsked & 15;
    const int32_t iRace = (iAsked >> 4) & 7;
    // True if the next tile along the direction is a gate tile too, which means the gate covers
    // two tiles. With new gates on, a one-tile gate takes both bits from its direction alone and
    // skips the neighbour test.
    const bool bN0Gate = (GetWord(iGCol + DirX(iDir), iGRow + DirY(iDir)) & kiWallObjGateBit) != 0 &&
                         (GetWord(iGCol + DirX(iDir), iGRow + DirY(iDir)) & kiWallObjPieceBits) != 0;
    if (GetNewGates() && !bN0Gate) {
        WallObjMaskBit(p_rxGate, kiWallObjBitA, bDiagonal);
        WallObjMaskBit(p_rxGate, kiWallObjBitB, bDiagonal);
        return;
    }
    if (bDiagonal) {
        WallObjMaskBit(p_rxGate, kiWallObjBitA, true);
        WallObjMaskBit(p_rxGate, kiWallObjBitB, true);
        return;
    }
    // Looks at the tiles just outside both ends. With the first tile at (10, 10) and a step of (1,
    // 0) these are (9, 10) and (12, 10). A bit is set where no wall or tower of the same owner and
    // race adjoins.
    const bool bN1 = HoldsWallOrTower(iGCol + DirX(iDir + 4), iGRow + DirY(iDir + 4), iOwner, iRace);
    const bool bN2 = HoldsWallOrTower(iGCol + 2 * DirX(iDir), iGRow + 2 * DirY(iDir), iOwner, iRace);
    WallObjMaskBit(p_rxGate, kiWallObjBitA, !bN1);
    WallObjMaskBit(p_rxGate, kiWallObjBitB, !bN2);
}

CObj* CWallMapCln::GetWallObj(int32_t p_iCol, int32_t p_iRow, int32_t p_iKind)
{
    (void)p_iKind;
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    if (!IsInside(p_iCol, p_iRow) || (iWord & kiWallObjPieceBits) == 0) {
        return nullptr;
    }
    std::vector<CObj*> vpxObjs;
    TileObjects(p_iCol, p_iRow, vpxObjs);
    if ((iWord & kiWallObjGateBit) != 0) {
        for (CObj* pxObj : vpxObjs) {
            if (WallObjIsKind(*pxObj, Gate)) {
                SetGateBits(*pxObj, p_iCol, p_iRow);
                break;
            }
        }
        // Gate tiles give null even when a gate object was found and its bits were updated, so
        // callers can't use this method to fetch a gate.
        return nullptr;
    }
    const Vec3 vCentre = TileToWorld(p_iCol, p_iRow, false);
    for (CObj* pxObj : vpxObjs) {
        const Vec3 vPos = pxObj->GetPos();
        const float fDX = vPos.x - vCentre.x;
        const float fDY = vPos.y - vCentre.y;
        // The limit is a squared distance, about 0.71 units from the tile centre. It keeps out
        // wall objects of adjoining tiles that the box search also returns.
        if (fDX * fDX + fDY * fDY <= 0.5f && WallObjIsKind(*pxObj, Wall)) {
            RefreshComponents(p_iCol, p_iRow, *pxObj);
            return pxObj;
        }
    }
    return nullptr;
}

int32_t CWallMapCln::OnTileChanged(int32_t p_iCol, int32_t p_iRow, int32_t p_iMode)
{
    // The wall object is refreshed in place; the shared caller only passes
    // the value on to its tower hook, which this map keeps as it is.
    (void)GetWallObj(p_iCol, p_iRow, p_iMode);
    return 0;
}

void CWallMapCln::OnTileHeightChanged(int32_t p_iCol, int32_t p_iRow)
{
    std::vector<CObj*> vpxObjs;
    TileObjects(p_iCol, p_iRow, vpxObjs);
    for (CObj* pxObj : vpxObjs) {
        // Snapping comes first, so the tile below is worked out from the final position. It is
        // looked up again because the search may return an object that belongs to an adjoining
        // tile.
        SnapWallObject(*pxObj);
        if (WallObjIsKind(*pxObj, Wall)) {
            int32_t iCol = 0;
            int32_t iRow = 0;
            const Vec3 vPos = pxObj->GetPos();
            WorldToTile(vPos.x, vPos.y, iCol, iRow);
            RefreshComponents(iCol, iRow, *pxObj);
        }
    }
}

}  // namespace cln
