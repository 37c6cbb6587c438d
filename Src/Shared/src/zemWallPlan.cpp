/*
 * Finds a chain of tiles on which a wall can be built from one tile to another. FindPath cuts a
 * window out of the map, saves its words and marks which tiles can hold the piece; SearchPath
 * spreads costs from the start, and WalkBack follows them from the goal. Whether a tile is allowed
 * depends on the pieces around it, so the search keeps writing trial pieces into the real map.
 * These are taken back through the undo list during the search and through the saved window at the
 * end.
 */
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemWallMap.h"

#include <algorithm>
#include <cmath>

namespace ZEM {

namespace {

// Marks a tile that can hold the piece but has not been reached. It must stay above any real path
// cost and below kfWallPathBlocked, since the searches tell the three states apart by comparing.
constexpr float kfWallPathOpen = 10000000.0f;
constexpr float kfWallPathBlocked = 20000000.0f;
constexpr int32_t kiWallPathMaxWalk = 1000;

}  // namespace

// The window of a path search, its costs and the words it must give back.
struct CWallMap::CPathSearch
{
    int32_t m_iCol0 = 0;
    int32_t m_iRow0 = 0;
    int32_t m_iCols = 0;
    int32_t m_iRows = 0;
    std::vector<float> m_vfCost;
    std::vector<uint16_t> m_viWords;
    std::vector<uint8_t> m_viTraps;
    bool m_abAllowed[8] = {};

    bool Inside(int32_t p_iCol, int32_t p_iRow) const
    {
        return p_iCol >= m_iCol0 && p_iRow >= m_iRow0 && p_iCol < m_iCol0 + m_iCols && p_iRow < m_iRow0 + m_iRows;
    }
    // Row by row within the window, the same order in which FindPath saves the words. The tile
    // must pass Inside first, as there is no check here.
    float& Cost(int32_t p_iCol, int32_t p_iRow)
    {
        return m_vfCost[static_cast<size_t>(p_iRow - m_iRow0) * static_cast<size_t>(m_iCols) +
                        static_cast<size_t>(p_iCol - m_iCol0)];
    }
};

// On success the list runs from start to goal, both included; on failure it is empty. The map is
// the same afterwards in either case.
bool CWallMap::FindPath(int32_t p_iCol0, int32_t p_iRow0, int32_t p_iCol1, int32_t p_iRow1, int32_t p_iOwner,
                        int32_t p_iRace, int32_t p_iClass, int32_t p_iPart, std::vector<CWallPoint>& po_rvxTiles)
{
    po_rvxTiles.clear();
    if (!IsInside(p_iCol0, p_iRow0) || !IsInside(p_iCol1, p_iRow1)) {
        return false;
    }
    const bool bSame = p_iCol0 == p_iCol1 && p_iRow0 == p_iRow1;
    // The margin gives the path room for detours. It is a quarter of the column distance, held
    // between 5 and 10: columns 10 and 38 are 28 apart, so it is 7 and the window covers columns 3
    // to 45, if the map reaches that far.
    const int32_t iMargin = bSame ? 1 : std::min(std::max(5, std::abs(p_iCol1 - p_iCol0) / 4), 10);
    CPathSearch xS;
    xS.m_iCol0 = std::max(std::min(p_iCol0, p_iCol1) - iMargin, 0);
    xS.m_iRow0 = std::max(std::min(p_iRow0, p_iRow1) - iMargin, 0);
    xS.m_iCols = std::min(std::max(p_iCol0, p_iCol1) + iMargin, m_iWidth - 1) - xS.m_iCol0 + 1;
    xS.m_iRows = std::min(std::max(p_iRow0, p_iRow1) + iMargin, m_iHeight - 1) - xS.m_iRow0 + 1;
    const size_t iCount = static_cast<size_t>(xS.m_iCols) * static_cast<size_t>(xS.m_iRows);
    xS.m_vfCost.resize(iCount);
    for (int32_t iRow = xS.m_iRow0; iRow < xS.m_iRow0 + xS.m_iRows; ++iRow) {
        for (int32_t iCol = xS.m_iCol0; iCol < xS.m_iCol0 + xS.m_iCols; ++iCol) {
            xS.m_viWords.push_back(GetWord(iCol, iRow));
            xS.m_viTraps.push_back(GetTrapBit(iCol, iRow) ? 1 : 0);
        }
    }
    for (int32_t iRow = xS.m_iRow0; iRow < xS.m_iRow0 + xS.m_iRows; ++iRow) {
        for (int32_t iCol = xS.m_iCol0; iCol < xS.m_iCol0 + xS.m_iCols; ++iCol) {
            xS.Cost(iCol, iRow) =
                CanPlaceAt(iCol, iRow, p_iOwner, p_iRace, p_iClass, p_iPart) ? kfWallPathOpen : kfWallPathBlocked;
        }
    }
    const bool bFound =
        SearchPath(xS, p_iCol0, p_iRow0, p_iCol1, p_iRow1, p_iOwner, p_iRace, p_iClass, p_iPart, po_rvxTiles);
    size_t iSaved = 0;
    for (int32_t iRow = xS.m_iRow0; iRow < xS.m_iRow0 + xS.m_iRows; ++iRow) {
        for (int32_t iCol = xS.m_iCol0; iCol < xS.m_iCol0 + xS.m_iCols; ++iCol, ++iSaved) {
            // Needed on failure as well, because WalkBack writes its tiles without saving them.
            SetWord(iCol, iRow, xS.m_viWords[iSaved]);
            SetTrapBit(iCol, iRow, xS.m_viTraps[iSaved] != 0);
        }
    }
    if (!bFound) {
        po_rvxTiles.clear();
    }
    return bFound;
}

// Moves to the cheapest neighbour that costs less than p_fBelow and can hold the piece; on a tie
// the first direction wins. If there is none, the position stays unchanged. The cost need not be
// lower than that of the current tile, so callers must limit their number of steps.
bool CWallMap::StepBack(CPathSearch& p_rxS, int32_t& p_riCol, int32_t& p_riRow, bool p_bAllDirs, float p_fBelow,
                        int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass, int32_t p_iPart)
{
    int32_t iBestCol = 0;
    int32_t iBestRow = 0;
    float fBest = p_fBelow;
    for (int32_t iDir = 0; iDir < 8; ++iDir) {
        // Going back in iDir undoes a forward step in the opposite direction, so that one has to
        // be allowed. If 2, 3 and 4 are allowed, only 6, 7 and 0 are tried.
        if (!p_bAllDirs && !p_rxS.m_abAllowed[Dir(iDir + 4)]) {
            continue;
        }
        const int32_t iCol = p_riCol + DirX(iDir);
        const int32_t iRow = p_riRow + DirY(iDir);
        if (!p_rxS.Inside(iCol, iRow) || p_rxS.Cost(iCol, iRow) >= fBest ||
            !CanPlaceAt(iCol, iRow, p_iOwner, p_iRace, p_iClass, p_iPart)) {
            continue;
        }
        fBest = p_rxS.Cost(iCol, iRow);
        iBestCol = iCol;
        iBestRow = iRow;
    }
    if (fBest >= p_fBelow) {
        return false;
    }
    p_riCol = iBestCol;
    p_riRow = iBestRow;
    return true;
}

// Spreads costs through a plain first-in, first-out queue. A tile is queued again whenever a
// cheaper way to it turns up, so costs improve until the queue runs dry.
bool CWallMap::SearchPath(CPathSearch& p_rxS, int32_t p_iCol0, int32_t p_iRow0, int32_t p_iCol1, int32_t p_iRow1,
                          int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass, int32_t p_iPart,
                          std::vector<CWallPoint>& po_rvxTiles)
{
    if (p_rxS.Cost(p_iCol0, p_iRow0) >= kfWallPathBlocked || p_rxS.Cost(p_iCol1, p_iRow1) >= kfWallPathBlocked) {
        return false;
    }
    p_rxS.Cost(p_iCol0, p_iRow0) = 1.0f;
    const int32_t aiWest[] = {6, 7, 0};
    const int32_t aiEast[] = {2, 3, 4};
    const int32_t aiNorth[] = {0, 1, 2};
    const int32_t aiSouth[] = {4, 5, 6};
    // Allows only directions that lead toward the goal. A goal due east allows 2, 3 and 4; one to
    // the south-east allows 2 to 6. If start and goal are the same, none is allowed and the path
    // is that single tile.
    for (int32_t i = 0; i < 3; ++i) {
        p_rxS.m_abAllowed[aiWest[i]] = p_rxS.m_abAllowed[aiWest[i]] || p_iCol1 < p_iCol0;
        p_rxS.m_abAllowed[aiEast[i]] = p_rxS.m_abAllowed[aiEast[i]] || p_iCol1 > p_iCol0;
        p_rxS.m_abAllowed[aiNorth[i]] = p_rxS.m_abAllowed[aiNorth[i]] || p_iRow1 < p_iRow0;
        p_rxS.m_abAllowed[aiSouth[i]] = p_rxS.m_abAllowed[aiSouth[i]] || p_iRow1 > p_iRow0;
    }
    std::vector<std::pair<int32_t, int32_t>> vxOpen{{p_iCol0, p_iRow0}};
    size_t iHead = 0;
    const size_t iWindow = p_rxS.m_vfCost.size();
    // Limits the number of tiles taken from the queue. A window of 43 by 13 gets 50 * 56 = 2800
    // unless kiMaxPathPasses is lower. Running out fails the search even if the goal has been
    // reached.
    int32_t iBudget = std::min(50 * (p_rxS.m_iCols + p_rxS.m_iRows), kiMaxPathPasses);
    while (iHead < vxOpen.size() && vxOpen.size() - iHead < iWindow) {
        if (iBudget <= 0) {
            return false;
        }
        --iBudget;
        // Copies the pair, since emplace_back below may move the contents of the vector.
        const auto [iCol, iRow] = vxOpen[iHead++];
        // The tiles back to the start are stamped so that the shape rules
        // see the wall that would lead here.
        const size_t iMark = m_vxUndo.size();
        SaveTile(iCol, iRow);
        SetTile(iCol, iRow, p_iOwner, p_iRace, p_iClass, p_iPart);
        int32_t iBackCol = iCol;
        int32_t iBackRow = iRow;
        for (int32_t iStep = 0; iStep < iBudget && !(iBackCol == p_iCol0 && iBackRow == p_iRow0); ++iStep) {
            // kfWallPathOpen as the limit admits only tiles that already have a path cost. If the
            // trace breaks off, the tiles stamped so far still count.
            if (!StepBack(p_rxS, iBackCol, iBackRow, false, kfWallPathOpen, p_iOwner, p_iRace, p_iClass, p_iPart)) {
                break;
            }
            SaveTile(iBackCol, iBackRow);
            SetTile(iBackCol, iBackRow, p_iOwner, p_iRace, p_iClass, p_iPart);
        }
        const float fCost = p_rxS.Cost(iCol, iRow);
        for (int32_t iDir = 0; iDir < 8; ++iDir) {
            const int32_t iNCol = iCol + DirX(iDir);
            const int32_t iNRow = iRow + DirY(iDir);
            if (!p_rxS.m_abAllowed[iDir] || !p_rxS.Inside(iNCol, iNRow) ||
                p_rxS.Cost(iNCol, iNRow) >= kfWallPathBlocked) {
                continue;
            }
            // Odd directions are straight, even ones diagonal. From the start cost of 1, two
            // straight steps and one diagonal add up to 4.414.
            const float fNew = fCost + (iDir % 2 == 1 ? 1.0f : 1.414f);
            if (fNew < p_rxS.Cost(iNCol, iNRow) && CanPlaceAt(iNCol, iNRow, p_iOwner, p_iRace, p_iClass, p_iPart)) {
                p_rxS.Cost(iNCol, iNRow) = fNew;
                vxOpen.emplace_back(iNCol, iNRow);
            }
        }
        // The trial wall must be gone before the next tile is taken, because that one has its own
        // way back to the start.
        RestoreSince(iMark);
    }
    if (p_rxS.Cost(p_iCol1, p_iRow1) >= kfWallPathOpen) {
        return false;
    }
    return WalkBack(p_rxS, p_iCol0, p_iRow0, p_iCol1, p_iRow1, p_iOwner, p_iRace, p_iClass, p_iPart, po_rvxTiles);
}

// Builds the final path from the goal and stamps each tile, so that every further step is checked
// against the wall chosen so far. This can fail although the goal has a cost.
bool CWallMap::WalkBack(CPathSearch& p_rxS, int32_t p_iCol0, int32_t p_iRow0, int32_t p_iCol1, int32_t p_iRow1,
                        int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass, int32_t p_iPart,
                        std::vector<CWallPoint>& po_rvxTiles)
{
    int32_t iCol = p_iCol1;
    int32_t iRow = p_iRow1;
    std::vector<CWallPoint> vxWalk;
    auto fnStamp = [&]() {
        CWallPoint xPoint;
        xPoint.m_iX = static_cast<int16_t>(iCol);
        xPoint.m_iY = static_cast<int16_t>(iRow);
        vxWalk.push_back(xPoint);
        SetTile(iCol, iRow, p_iOwner, p_iRace, p_iClass, p_iPart);
    };
    fnStamp();
    for (int32_t iStep = 0; iStep < kiWallPathMaxWalk && !(iCol == p_iCol0 && iRow == p_iRow0); ++iStep) {
        // All directions are open here, and the higher limit also admits tiles the search never
        // reached, though any cheaper neighbour that fits is preferred.
        if (!StepBack(p_rxS, iCol, iRow, true, kfWallPathBlocked, p_iOwner, p_iRace, p_iClass, p_iPart)) {
            return false;
        }
        fnStamp();
    }
    if (!(iCol == p_iCol0 && iRow == p_iRow0)) {
        return false;
    }
    // The walk went from goal to start, so it is reversed for the caller.
    po_rvxTiles.assign(vxWalk.rbegin(), vxWalk.rend());
    return true;
}

// Undoes only the entries made after p_iMark, newest first, and leaves older ones for
// RestoreTiles. That lets a search run while obstacles are still marked.
void CWallMap::RestoreSince(size_t p_iMark)
{
    while (m_vxUndo.size() > p_iMark) {
        const CUndo& krUndo = m_vxUndo.back();
        SetWord(krUndo.m_iCol, krUndo.m_iRow, krUndo.m_iWord);
        SetTrapBit(krUndo.m_iCol, krUndo.m_iRow, krUndo.m_iTrap != 0);
        m_vxUndo.pop_back();
    }
}

}  // namespace ZEM
