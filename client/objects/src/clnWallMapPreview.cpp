// The planned wall shown as coloured ghosts.
#include "clnObjects/clnGhost.h"
#include "clnObjects/clnObjMgr.h"
#include "clnWallMapCln.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"

#include <climits>
#include <cmath>

namespace cln {

namespace {

constexpr const char* kpkWallPreviewChannel = "Zem.Client.WallMap";
constexpr uint16_t kiWallPreviewPieceBits = 0x180;
constexpr uint16_t kiWallPreviewGateBit = 0x200;
constexpr uint16_t kiWallPreviewTowerBits = 0xC00;
constexpr uint32_t kdwWallPreviewObstacle = 0x40000;
constexpr float kfWallPreviewPi = 3.14159265358979f;

void WallPreviewMaskBit(CObj& p_rxObj, int32_t p_iBit, bool p_bSet)
{
    const uint32_t dwBit = 1u << p_iBit;
    const uint32_t dwMask = p_rxObj.GetRndInvMask();
    p_rxObj.SetRndInvMask(p_bSet ? (dwMask | dwBit) : (dwMask & ~dwBit));
}

// Gives the position of the tile in the plan, or -1 for a tile that isn't part of it, such as a
// standing neighbour. PreviewWall's colour choice relies on that -1.
int32_t WallPreviewIndexOf(const ZEM::CWallDesc& p_krWall, int32_t p_iCol, int32_t p_iRow)
{
    for (int32_t i = 0; i < p_krWall.m_vxPoints.NumEntries(); ++i) {
        if (p_krWall.m_vxPoints[i].m_iX == p_iCol && p_krWall.m_vxPoints[i].m_iY == p_iRow) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// The marks are stored row by row: at width 100, column 5 of row 2 is entry 205. A changed map
// size clears them all. The tile isn't checked here, so callers must pass one inside the map.
uint8_t& CWallMapCln::Mark(int32_t p_iCol, int32_t p_iRow)
{
    const size_t iTiles = static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight());
    if (m_viMarks.size() != iTiles) {
        m_viMarks.assign(iTiles, 0);
    }
    return m_viMarks[static_cast<size_t>(p_iRow) * static_cast<size_t>(GetWidth()) + static_cast<size_t>(p_iCol)];
}

void CWallMapCln::MarkPreview(const CWall& p_krWall, int32_t p_iOwner)
{
    // The record's value packs the race in bits 0 to 2, the level in bits 3 to 5 and the part in
    // bits 6 and 7.
    const int32_t iRace = p_krWall.m_iValue & 7;
    const int32_t iPart = (p_krWall.m_iValue >> 6) & 3;
    // A new-style gate occupies its first tile only, in step with the tiles PreviewWall has
    // written.
    const int32_t iCount = iPart == Gate && GetNewGates() ? 1 : p_krWall.m_vxPoints.NumEntries();
    for (int32_t i = 0; i < iCount; ++i) {
        const int32_t iCol = p_krWall.m_vxPoints[i].m_iX;
        const int32_t iRow = p_krWall.m_vxPoints[i].m_iY;
        if (!IsInside(iCol, iRow)) {
            continue;
        }
        // The part test sits in the loop condition, so towers and traps mark no neighbours.
        for (int32_t iDY = -1; (iPart == Wall || iPart == Gate) && iDY <= 1; ++iDY) {
            for (int32_t iDX = -1; iDX <= 1; ++iDX) {
                const int32_t iC = iCol + iDX;
                const int32_t iR = iRow + iDY;
                // Standing neighbours get kiMarked without kiNew: they are drawn again as ghosts,
                // since the planned piece may change how they join, but they keep the look of the
                // real object.
                if (IsInside(iC, iR) && (HoldsWallOrTower(iC, iR, p_iOwner, iRace) || GetTrapBit(iC, iR))) {
                    Mark(iC, iR) |= kiMarked;
                }
            }
        }
        // The bits are or-ed in, so a plan tile that was already marked as the neighbour of
        // another one still ends up as new.
        Mark(iCol, iRow) |= kiMarked | kiNew;
    }
}

CGhost* CWallMapCln::PreviewWall(const CWall& p_krWall, const YStr& p_krsGfx, uint32_t p_dwColorA, int32_t p_iNumA,
                                 uint32_t p_dwColorB)
{
    if (m_rxMgr.GetMode() == nullptr) {
        ZEM::LogPrint(kpkWallPreviewChannel, kiLogWarn, "no client present");
        return nullptr;
    }
    const int32_t iOwner = LocalPlayer();
    const int32_t iPart = (p_krWall.m_iValue >> 6) & 3;
    const int32_t iCount = p_krWall.m_vxPoints.NumEntries();
    // PreviewGate reads points 0 and 1 without a check of its own and depends on this test.
    if (iPart == Gate && iCount != 2) {
        ZEM::LogPrint(kpkWallPreviewChannel, kiLogWarn, "gate subclass but not 2 tiles");
        return nullptr;
    }
    if (iPart == Tower && iCount != 1) {
        ZEM::LogPrint(kpkWallPreviewChannel, kiLogWarn, "tower subclass but not 1 tiles");
        return nullptr;
    }
    // The plan is written into the map first, because MarkPreview, PreviewTile and
    // RefreshComponents work from the tiles. From here on the code must reach RestoreTiles, or the
    // planned tiles would stay in the map.
    WriteRecordTiles(p_krWall, iOwner, iPart == Gate && GetNewGates());
    MarkPreview(p_krWall, iOwner);
    m_rxMgr.DeleteGhost();
    CGhost* pxLast = nullptr;
    // The scan goes by map rows, not by plan order, so the ghost returned for a wall is the last
    // one in row order.
    for (int32_t iRow = 0; iRow < GetHeight(); ++iRow) {
        for (int32_t iCol = 0; iCol < GetWidth(); ++iCol) {
            uint8_t& riMark = Mark(iCol, iRow);
            if ((riMark & kiMarked) == 0) {
                continue;
            }
            const int32_t iAt = WallPreviewIndexOf(p_krWall, iCol, iRow);
            const uint16_t iWord = GetWord(iCol, iRow);
            const bool bWallTile = (iWord & kiWallPreviewPieceBits) != 0 && (iWord & kiWallPreviewGateBit) == 0;
            uint32_t dwColor = p_dwColorA;
            // The first p_iNumA points take colour A. With p_iNumA at 3, points 0 to 2 pass and
            // point 3 (4 > 3) gets colour B. A neighbour has index -1, so 0 > 3 fails and it takes
            // colour A.
            if (iAt + 1 > p_iNumA) {
                dwColor = p_dwColorB;
            } else if (bWallTile && iAt >= 0 && p_krWall.m_vxPoints[iAt].m_iFlags != 0) {
                // CalcWall sets the flag on inner points where a gate could be placed; those tiles
                // show in cyan.
                dwColor = kdwPreviewCyan;
            }
            if (CGhost* pxGhost = PreviewTile(iCol, iRow, iPart, p_krsGfx, dwColor)) {
                pxLast = pxGhost;
            }
            // Cleared after PreviewTile, which still reads kiNew from it. The next preview thus
            // starts with no marks.
            riMark = 0;
        }
    }
    if (iPart == Gate) {
        if (CGhost* pxGate = PreviewGate(p_krWall, p_dwColorA)) {
            pxLast = pxGate;
        }
    }
    RestoreTiles();
    return pxLast;
}

CGhost* CWallMapCln::PreviewTile(int32_t p_iCol, int32_t p_iRow, int32_t p_iPart, const YStr& p_krsGfx,
                                 uint32_t p_dwColor)
{
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    int32_t iPart = p_iPart;
    if (p_iPart == Tower && (iWord & kiWallPreviewTowerBits) == 0) {
        return nullptr;
    }
    if (p_iPart == Wall || p_iPart == Gate) {
        // Refuses tiles without a piece and, with new gates on, gate tiles, whose ghost comes from
        // PreviewGate.
        if ((iWord & kiWallPreviewPieceBits) == 0 || ((iWord & kiWallPreviewGateBit) != 0 && GetNewGates())) {
            return nullptr;
        }
        // The tile decides, not the plan: a neighbour of a planned gate may be a plain wall and
        // must get the wall class.
        iPart = (iWord & kiWallPreviewGateBit) != 0 ? Gate : Wall;
    }
    const int32_t iRace = (iWord >> 4) & 7;
    // Towers keep their level in bits 10 and 11, the other parts in bits 7 and 8. A tower word
    // with 0x800 set gives level 2.
    const int32_t iLevel = iPart == Tower ? (iWord >> 10) & 3 : (iWord >> 7) & 3;
    const bool bNew = (Mark(p_iCol, p_iRow) & kiNew) != 0;
    CGhost* pxGhost = m_rxMgr.GetGhostIndex(m_rxMgr.AddGhost(GetWallClassName(iRace, iLevel, iPart)));
    if (pxGhost == nullptr) {
        return nullptr;
    }
    pxGhost->SetGhostPos(TileToWorld(p_iCol, p_iRow, iPart != Trap));
    pxGhost->SetColored(bNew);
    pxGhost->SetColor(p_dwColor);
    if (bNew) {
        int32_t iSet = -1;
        int32_t iEntry = -1;
        ZEM::CGfxMgrBase* pxGfx = m_rxMgr.GetServices().GetGfxMgr();
        // Only new tiles take the graphic class asked for. If it isn't found, the ghost stays and
        // the failure is logged.
        if (pxGfx != nullptr && pxGfx->FindGraphicSetEntry(p_krsGfx, iSet, iEntry)) {
            pxGhost->SetGraphicSetEntry(iSet, iEntry);
        } else {
            ZEM::LogPrint(kpkWallPreviewChannel, kiLogWarn, "GraphicSetEntry for Gfx-Class: '%s' not found!",
                          p_krsGfx.c_str());
        }
    }
    if (iPart == Tower || iPart == Trap) {
        return pxGhost;
    }
    // The ghost of a two-tile gate's tile is hidden, as PreviewGate adds one visible gate for both
    // tiles.
    if (iPart == Gate && pxGhost->GetVisibleMask() != 0) {
        pxGhost->SetVisibleMask(0);
        pxGhost->OnChanged(0x2000);
    }
    RefreshComponents(p_iCol, p_iRow, *pxGhost);
    // Linking comes last, so that for a standing tile the mask copied from the real object is the
    // one that stays.
    LinkPreviewed(*pxGhost, p_iCol, p_iRow, iPart, bNew);
    return pxGhost;
}

void CWallMapCln::LinkPreviewed(CGhost& p_rxGhost, int32_t p_iCol, int32_t p_iRow, int32_t p_iPart, bool p_bNew)
{
    std::vector<CObj*> vpxObjs;
    TileObjects(p_iCol, p_iRow, vpxObjs);
    const Vec3 vAt = p_rxGhost.GetPos();
    for (CObj* pxObj : vpxObjs) {
        int32_t iRace = 0;
        int32_t iClass = 0;
        int32_t iKind = -1;
        const bool bWallClass = FindWallClass(pxObj->GetClassName(), iRace, iClass, iKind) && iKind <= Gate;
        const Vec3 vPos = pxObj->GetPos();
        // The object must be an obstacle and a building within 0.05 units of the ghost on both
        // axes. A wall ghost also asks for a wall or gate class, while a gate ghost accepts
        // another building at that spot.
        if ((pxObj->GetFlags() & kdwWallPreviewObstacle) == 0 || pxObj->GetType() != CObjMgr::kdwTypeBuilding ||
            (p_iPart == Wall && !bWallClass) || std::fabs(vPos.x - vAt.x) > 0.05f ||
            std::fabs(vPos.y - vAt.y) > 0.05f) {
            continue;
        }
        p_rxGhost.SetLinkedObj(pxObj->GetHandle());
        // A new piece is just linked to what stands there. The ghost of a standing piece also
        // copies its mask and its building and damage state, so it looks like the object it
        // covers.
        if (!p_bNew) {
            p_rxGhost.SetRndInvMask(pxObj->GetRndInvMask());
            if (pxObj->GetConstructLevel() < 4) {
                p_rxGhost.SetConstructLevel(pxObj->GetConstructLevel());
            }
            if (pxObj->GetDestructLevel() != 0) {
                p_rxGhost.SetDestructLevel(pxObj->GetDestructLevel());
            }
        }
        return;
    }
}

CGhost* CWallMapCln::PreviewGate(const CWall& p_krWall, uint32_t p_dwColor)
{
    const ZEM::CWallPoint& krFirst = p_krWall.m_vxPoints[0];
    const ZEM::CWallPoint& krSecond = p_krWall.m_vxPoints[1];
    const int32_t iRace = p_krWall.m_iValue & 7;
    const int32_t iLevel = (p_krWall.m_iValue >> 3) & 7;
    int32_t iDir = -1;
    for (int32_t i = 0; i < 8; ++i) {
        // Finds the direction whose step leads from the first point to the second. Without one,
        // iDir stays -1 and the ghost is returned unplaced and uncoloured.
        if (DirX(i) == krSecond.m_iX - krFirst.m_iX && DirY(i) == krSecond.m_iY - krFirst.m_iY) {
            iDir = i;
        }
    }
    CGhost* pxGhost = m_rxMgr.GetGhostIndex(m_rxMgr.AddGhost(GetWallClassName(iRace, iLevel, Gate)));
    if (pxGhost == nullptr || iDir < 0) {
        return pxGhost;
    }
    // A new gate stands at the centre of its first tile, an older one at the part of that tile
    // that faces the second.
    pxGhost->SetGhostPos(GetNewGates() ? TileToWorld(krFirst.m_iX, krFirst.m_iY, true)
                                       : PartToWorld(krFirst.m_iX, krFirst.m_iY, iDir, true));
    Quat xTurn;
    // The 5 pairs with the 11 in GateDirection: together they make 16, two full turns, so reading
    // this rotation back gives iDir again. Change one and the other must follow.
    xTurn.FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), -static_cast<float>(iDir + 5) * kfWallPreviewPi / 4.0f);
    pxGhost->SetGhostRot(xTurn);
    pxGhost->SetColored(true);
    pxGhost->SetColor(p_dwColor);
    if (GetNewGates()) {
        // The same rule as SetGateBits has for one-tile gates, so the preview matches the gate
        // once it is built.
        WallPreviewMaskBit(*pxGhost, 11, iDir % 2 != 0);
        WallPreviewMaskBit(*pxGhost, 7, iDir % 2 != 0);
    }
    return pxGhost;
}

}  // namespace cln
