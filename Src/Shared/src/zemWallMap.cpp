/*
 * Keeps the wall grid: a 16-bit word per tile plus a separate trap bit per tile, both addressed
 * through the same row-major index. Attach ties the map to a checker and a terrain and resets the
 * grid through Init; SetTile and ClearTile then edit the words, and the queries decode them. Reads
 * outside the map give the empty word and writes there are dropped, so callers may probe
 * neighbours at the edge. Further helpers turn world coordinates into tiles and terrain heights
 * into wall levels two units apart.
 */
#include "zemWallMap.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemAddOnEnv.h"
#include "zem/zemObjBase.h"

#include <cmath>

namespace ZEM {

namespace {

// clang-format off
constexpr int32_t kaiWallDirX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
// Pairs with kaiWallDirX entry by entry: even directions are diagonals, odd ones straight, and
// direction + 4 is the opposite. Reordering one table alone breaks all three.
constexpr int32_t kaiWallDirY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
// clang-format on
constexpr uint16_t kiWallStandsBits = 0x8D80;
// Wall or gate class, tower class and the blocked bit; once all of these are clear, ClearTile
// gives the tile back to nobody.
constexpr uint16_t kiWallEmptyBits = 0x1D80;
constexpr uint16_t kiWallPieceBits = 0x0180;
constexpr uint16_t kiWallGateBit = 0x0200;
constexpr uint16_t kiWallTowerBits = 0x0C00;
constexpr uint16_t kiWallBlockedBit = 0x1000;
constexpr uint16_t kiWallGroupBits = 0xE000;
// Beyond this a float coordinate no longer names a tile an int can hold.
constexpr float kfWallMaxCoord = 1.0e9f;
constexpr float kfWallEighthTurn = 0.785398163f;

int32_t WallTileOwner(uint16_t p_iWord)
{
    // Sign-extends four bits: 7 stays 7, 14 becomes -2 and 15 becomes -1.
    const int32_t iOwner = p_iWord & 15;
    return iOwner >= 8 ? iOwner - 16 : iOwner;
}

// -1 is a wildcard for owner and race. As an unowned tile also decodes to -1, this can't be used
// to ask for unowned tiles alone.
bool WallMatches(uint16_t p_iWord, int32_t p_iOwner, int32_t p_iRace)
{
    return (p_iOwner == -1 || WallTileOwner(p_iWord) == p_iOwner) && (p_iRace == -1 || ((p_iWord >> 4) & 7) == p_iRace);
}

}  // namespace

CWallMap::CWallMap()
{
    // Read once: the gate model must not change under stamped gates.
    m_bNewGates = CAddOnEnv::Get().GetSetI("Server/NewGates", 1) != 0;
    // A virtual call in a constructor runs this class's Init, not an override. No checker is
    // attached yet, so the grid gets its default size.
    Init();
}

CWallMap::~CWallMap()
{
    // The event source was handed a pointer to this map and must not keep it. It has to outlive
    // the map, or be detached first through Attach.
    if (m_pxEvents != nullptr) {
        m_pxEvents->Unsubscribe(this);
    }
}

int32_t CWallMap::OnTileChanged(int32_t, int32_t, int32_t)
{
    return 0;
}

void CWallMap::OnTileHeightChanged(int32_t, int32_t) {}

void CWallMap::OnTileSet(int32_t, int32_t) {}

void CWallMap::OnTileCleared(int32_t, int32_t, const CObjBase*) {}

void CWallMap::OnTowerPlaced(int32_t, int32_t, const CObjBase*, int32_t) {}

void CWallMap::Init()
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    m_iWidth = kiDefaultTiles;
    m_iHeight = kiDefaultTiles;
    if (m_pxChecker != nullptr && m_pxChecker->GetMapSize(iWidth, iHeight)) {
        // Rounds up so that a partly covered tile still counts: 1001 units give 126 tiles. The
        // 64-bit sum can't overflow for a width near the int limit.
        const int64_t iCols = (static_cast<int64_t>(iWidth) + 7) / 8;
        const int64_t iRows = (static_cast<int64_t>(iHeight) + 7) / 8;
        if (iWidth <= 0 || iHeight <= 0 || iCols > kiMaxTiles || iRows > kiMaxTiles) {
            LogPrint(kpkWallMapChannel, kiLogError, "map size %d x %d refused, using %d x %d tiles", iWidth, iHeight,
                     kiDefaultTiles, kiDefaultTiles);
        } else {
            m_iWidth = static_cast<int32_t>(iCols);
            m_iHeight = static_cast<int32_t>(iRows);
        }
    }
    const size_t iTiles = static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight);
    // Every call wipes tiles, traps and undo records, as old indices mean nothing once the width
    // has changed.
    m_viTiles.assign(iTiles, kiEmptyWord);
    m_viTraps.assign((iTiles + 7) / 8, 0);
    m_vxUndo.clear();
}

void CWallMap::Attach(CObjPlaceChecker* p_pxChecker, const IPlaceTerrain* p_pkTerrain)
{
    // Leaves the old source before m_pxEvents is replaced; afterwards there would be no pointer
    // left to unsubscribe with.
    if (m_pxEvents != nullptr) {
        m_pxEvents->Unsubscribe(this);
    }
    m_pxChecker = p_pxChecker;
    m_pkTerrain = p_pkTerrain;
    m_pkForest = p_pxChecker != nullptr ? p_pxChecker->GetForest() : nullptr;
    m_pxEvents = p_pkTerrain != nullptr ? p_pkTerrain->GetChangeEvents() : nullptr;
    if (m_pxEvents != nullptr) {
        m_pxEvents->Subscribe(this);
    }
    // Comes last because Init asks the new checker for the map size.
    Init();
}

int32_t CWallMap::DirX(int32_t p_iDir)
{
    return kaiWallDirX[Dir(p_iDir)];
}

int32_t CWallMap::DirY(int32_t p_iDir)
{
    return kaiWallDirY[Dir(p_iDir)];
}

bool CWallMap::IsInside(int32_t p_iCol, int32_t p_iRow) const
{
    return p_iCol >= 0 && p_iRow >= 0 && p_iCol < m_iWidth && p_iRow < m_iHeight;
}

size_t CWallMap::Index(int32_t p_iCol, int32_t p_iRow) const
{
    // Does no range check; callers test IsInside first, since a column past the width would land
    // in the next row.
    return static_cast<size_t>(p_iRow) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(p_iCol);
}

uint16_t CWallMap::GetWord(int32_t p_iCol, int32_t p_iRow) const
{
    return IsInside(p_iCol, p_iRow) ? m_viTiles[Index(p_iCol, p_iRow)] : kiEmptyWord;
}

void CWallMap::SetWord(int32_t p_iCol, int32_t p_iRow, uint16_t p_iWord)
{
    if (IsInside(p_iCol, p_iRow)) {
        m_viTiles[Index(p_iCol, p_iRow)] = p_iWord;
    }
}

bool CWallMap::GetTrapBit(int32_t p_iCol, int32_t p_iRow) const
{
    if (!IsInside(p_iCol, p_iRow)) {
        return false;
    }
    const size_t iBit = Index(p_iCol, p_iRow);
    return (m_viTraps[iBit >> 3] & (1u << (iBit & 7))) != 0;
}

void CWallMap::SetTrapBit(int32_t p_iCol, int32_t p_iRow, bool p_bSet)
{
    if (!IsInside(p_iCol, p_iRow)) {
        return;
    }
    const size_t iBit = Index(p_iCol, p_iRow);
    const uint8_t iMask = static_cast<uint8_t>(1u << (iBit & 7));
    m_viTraps[iBit >> 3] =
        static_cast<uint8_t>(p_bSet ? (m_viTraps[iBit >> 3] | iMask) : (m_viTraps[iBit >> 3] & ~iMask));
}

void CWallMap::WorldToTile(float p_fX, float p_fY, int32_t& po_riCol, int32_t& po_riRow)
{
    // NaN fails both comparisons as well, and the resulting -1 is refused by IsInside. Without the
    // limit the cast to int could be undefined.
    const bool bUsable = std::fabs(p_fX) < kfWallMaxCoord && std::fabs(p_fY) < kfWallMaxCoord;
    po_riCol = bUsable ? static_cast<int32_t>(p_fX / kfTileSize) : -1;
    po_riRow = bUsable ? static_cast<int32_t>(p_fY / kfTileSize) : -1;
}

float CWallMap::TerrainHeight(float p_fX, float p_fY) const
{
    return m_pkTerrain != nullptr ? m_pkTerrain->GetHeight(p_fX, p_fY) : 0.0f;
}

int32_t CWallMap::LevelAt(float p_fX, float p_fY) const
{
    // Level n takes in heights from about 2n - 1.3 to 2n + 0.7: height 4.0 gives 1.15, rounded to
    // 1, so level 2, which the callers turn into z = 4.
    const float fLevel = (TerrainHeight(p_fX, p_fY) - 1.7f) / 2.0f;
    if (!(std::fabs(fLevel) < kfWallMaxCoord)) {
        return 0;
    }
    return static_cast<int32_t>(std::lround(fLevel)) + 1;
}

Vec3 CWallMap::TileToWorld(int32_t p_iCol, int32_t p_iRow, bool p_bWallLevel) const
{
    const float fX = (static_cast<float>(p_iCol) + 0.5f) * kfTileSize;
    const float fY = (static_cast<float>(p_iRow) + 0.5f) * kfTileSize;
    return Vec3(fX, fY, p_bWallLevel ? 2.0f * static_cast<float>(LevelAt(fX, fY)) : TerrainHeight(fX, fY));
}

Vec3 CWallMap::PartToWorld(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir, bool p_bWallLevel) const
{
    // Maps a direction of -1, 0 or 1 to the near edge, middle or far edge of the tile: tile (3, 5)
    // with direction 2 gives the corner at (32, 40).
    const float fX = (static_cast<float>(p_iCol) + static_cast<float>(DirX(p_iDir) + 1) / 2.0f) * kfTileSize;
    const float fY = (static_cast<float>(p_iRow) + static_cast<float>(DirY(p_iDir) + 1) / 2.0f) * kfTileSize;
    return Vec3(fX, fY, p_bWallLevel ? 2.0f * static_cast<float>(LevelAt(fX, fY)) : TerrainHeight(fX, fY));
}

int32_t CWallMap::TileLevel(int32_t p_iCol, int32_t p_iRow) const
{
    const Vec3 vCentre = TileToWorld(p_iCol, p_iRow, false);
    return LevelAt(vCentre.x, vCentre.y);
}

int32_t CWallMap::PartLevel(int32_t p_iCol, int32_t p_iRow, int32_t p_iDir) const
{
    const Vec3 vPoint = PartToWorld(p_iCol, p_iRow, p_iDir, false);
    return LevelAt(vPoint.x, vPoint.y);
}

void CWallMap::SetTile(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass,
                       int32_t p_iPart)
{
    if (!IsInside(p_iCol, p_iRow)) {
        return;
    }
    // Replaces owner and race and keeps the rest: owner 2 with race 3 gives 0x32 in the low bits,
    // and owner -1 is stored as 15.
    uint16_t iWord = static_cast<uint16_t>((GetWord(p_iCol, p_iRow) & ~0x7F) | (p_iOwner & 15) | ((p_iRace & 7) << 4));
    switch (p_iPart) {
    case Trap:
        // The blocked bit can also be set through SetBlocked, so the separate trap bit is what
        // identifies a trap.
        iWord |= kiWallBlockedBit;
        SetTrapBit(p_iCol, p_iRow, true);
        break;
    case Tower:
        // Only the low two bits of the class fit, and 0 reads back as no tower.
        iWord = static_cast<uint16_t>((iWord & ~kiWallTowerBits) | ((p_iClass & 3) << 10));
        break;
    case Group:
        iWord |= kiWallGroupBits;
        break;
    case Wall:
    case Gate:
        // Packs the gate flag above the class: gate class 2 gives (4 | 2) << 7 = 0x300, wall class
        // 2 gives 0x100.
        iWord = static_cast<uint16_t>((iWord & ~0x0380) | ((((p_iPart * 4) & 7) | (p_iClass & 3)) << 7));
        break;
    default:
        break;
    }
    SetWord(p_iCol, p_iRow, iWord);
}

void CWallMap::ClearTile(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iClass,
                         int32_t p_iPart)
{
    if (!IsInside(p_iCol, p_iRow)) {
        return;
    }
    uint16_t iWord = GetWord(p_iCol, p_iRow);
    // A match on either owner or race is enough, and -1 for either one matches any tile.
    if (!WallMatches(iWord, p_iOwner, -1) && !WallMatches(iWord, -1, p_iRace)) {
        return;
    }
    switch (p_iPart) {
    case Trap:
        iWord &= static_cast<uint16_t>(~kiWallBlockedBit);
        SetTrapBit(p_iCol, p_iRow, false);
        break;
    case Group:
        iWord &= static_cast<uint16_t>(~kiWallGroupBits);
        break;
    case Tower:
        if (((iWord >> 10) & 3) == (p_iClass & 3)) {
            iWord &= static_cast<uint16_t>(~kiWallTowerBits);
        }
        break;
    case Wall:
    case Gate:
        // Comparing the gate bit with the part works because Wall is 0 and Gate is 1. Only the
        // class bits are cleared; GetTileKind tests those first, and SetTile rewrites the gate
        // bit.
        if (((iWord >> 7) & 3) == (p_iClass & 3) && ((iWord >> 9) & 1) == p_iPart) {
            iWord &= static_cast<uint16_t>(~kiWallPieceBits);
        }
        break;
    default:
        break;
    }
    // A tile that still holds a piece or is blocked keeps its owner.
    if ((iWord & kiWallEmptyBits) == 0) {
        iWord |= 15;
    }
    SetWord(p_iCol, p_iRow, iWord);
}

void CWallMap::SetBlocked(int32_t p_iCol, int32_t p_iRow, bool p_bFlag)
{
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    SetWord(p_iCol, p_iRow, static_cast<uint16_t>(p_bFlag ? (iWord | kiWallBlockedBit) : (iWord & ~kiWallBlockedBit)));
}

bool CWallMap::IsWallTile(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace, int32_t p_iPart) const
{
    if (!IsInside(p_iCol, p_iRow)) {
        return false;
    }
    // The trap bit answers by itself, whatever owner and race were asked for.
    if (p_iPart == Trap && GetTrapBit(p_iCol, p_iRow)) {
        return true;
    }
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    // The blocked bit is not in this mask, so a tile that is merely blocked does not count as a
    // wall.
    if ((iWord & kiWallStandsBits) == 0) {
        return false;
    }
    if ((p_iPart == Wall && (iWord & kiWallPieceBits) == 0) || (p_iPart == Tower && (iWord & kiWallTowerBits) == 0) ||
        (p_iPart == Gate && (iWord & kiWallTowerBits) != 0)) {
        return false;
    }
    return WallMatches(iWord, p_iOwner, p_iRace);
}

bool CWallMap::IsOwnWallOrGate(int32_t p_iCol, int32_t p_iRow, int32_t p_iOwner, int32_t p_iRace) const
{
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    // The range test can follow GetWord because that returns the empty word outside the map.
    return IsInside(p_iCol, p_iRow) && (iWord & kiWallPieceBits) != 0 && WallMatches(iWord, p_iOwner, p_iRace);
}

int32_t CWallMap::GetTileKind(float p_fX, float p_fY) const
{
    int32_t iCol = 0;
    int32_t iRow = 0;
    WorldToTile(p_fX, p_fY, iCol, iRow);
    if (!IsInside(iCol, iRow)) {
        return -1;
    }
    const uint16_t iWord = GetWord(iCol, iRow);
    // Wall and gate bits are tested before tower bits, so a tile with both reports 0 or 1, not 2.
    if ((iWord & kiWallPieceBits) != 0) {
        return (iWord & kiWallGateBit) != 0 ? 1 : 0;
    }
    return (iWord & kiWallTowerBits) != 0 ? 2 : -1;
}

bool CWallMap::IsGateDiagonal(const CObjBase& p_krObj)
{
    const float fAngle = p_krObj.GetRotation().z;
    // An infinite angle would turn into NaN in fmod, and lround has no defined result for that.
    if (!std::isfinite(fAngle)) {
        LogPrint(kpkWallMapChannel, kiLogWarn, "object with a rotation that is no number");
        return false;
    }
    // Only the parity of the rounded step count matters; reducing first
    // keeps huge angles within what lround can hold.
    const float fSteps = std::fmod(-fAngle / kfWallEighthTurn, 8.0f);
    const long iN = std::lround(fSteps);
    // Adding 11 flips the parity, so odd step counts come out even: 45 degrees gives -1, then 10 %
    // 8 = 2, diagonal; 90 degrees gives -2, then 1, straight. The second + 8 and % 8 keep the
    // remainder from being negative.
    return ((iN + 11) % 8 + 8) % 8 % 2 == 0;
}

}  // namespace ZEM
