/*
 * Answers questions about the landscape by passing them to the terrain, and questions about water,
 * waves and the cursor to a view that may be null. Without a view, the calls fall back to the
 * plain sea level, a false or the origin. Two pieces of state are kept here: the free point map,
 * which must be set before its lookups find free points, and the feedback pings. RaiseBlock is the
 * one call that both changes the terrain and tells the server.
 */
#include "clnObjects/clnScapeQuery.h"

#include "veskGfx/veskTerrain.h"
#include "yem/yLog.h"
#include "zemCmdScape.h"
#include "zem/zemLog.h"
#include "zsl/zslScriptPath.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {
constexpr float kfScapeQueryBlock = 32.0f;
constexpr float kfScapeQueryPassOffset = 2.0f;
constexpr float kfScapeQueryPingDepth = 1.5f;

// The block of one coordinate, truncated; a value that is not finite is no
// block (-1), one past the int range the range's end.
int32_t ScapeQueryBlockOf(float p_fValue)
{
    if (!std::isfinite(p_fValue)) {
        return -1;
    }
    // Truncation goes towards zero: 95.0 lies in block 2, and -10.0 gives block 0, not -1, so a
    // position just outside the low edge shares the first block. The clamp keeps the cast to int32
    // defined for huge values.
    const double dBlock = std::trunc(static_cast<double>(p_fValue) / kfScapeQueryBlock);
    return static_cast<int32_t>(std::clamp(dBlock, -2147483648.0, 2147483647.0));
}

bool ScapeQueryIsOrigin(const Vec3& p_krvPoint)
{
    return p_krvPoint.x == 0.0f && p_krvPoint.y == 0.0f && p_krvPoint.z == 0.0f;
}
}  // namespace

void CScapeQuery::GetBlockCoords(const Vec3& p_krvPos, int32_t& po_riBlkX, int32_t& po_riBlkY)
{
    po_riBlkX = ScapeQueryBlockOf(p_krvPos.x);
    po_riBlkY = ScapeQueryBlockOf(p_krvPos.y);
}

float CScapeQuery::GetHeight(float p_fWorldX, float p_fWorldY, bool p_bCheckTemplate) const
{
    return m_rxTerrain.GetHeight(p_fWorldX, p_fWorldY, p_bCheckTemplate);
}

float CScapeQuery::GetSeaLevel() const
{
    return m_rxTerrain.GetSeaLevel();
}

int32_t CScapeQuery::GetMaterial(float p_fX, float p_fY, bool p_bCheckTemplate) const
{
    return m_rxTerrain.GetCellClass(p_fX, p_fY, p_bCheckTemplate);
}

bool CScapeQuery::GetMatPassability(float p_fWorldX, float p_fWorldY) const
{
    // The ground is sampled two units further along both axes, so (10, 20) reads the cell at (12,
    // 22). Masking with 7 keeps the shift below in 0..7 for whatever class comes back; class 3
    // tests bit 3 of kiPassableClasses.
    const int32_t iClass =
        m_rxTerrain.GetCellClass(p_fWorldX + kfScapeQueryPassOffset, p_fWorldY + kfScapeQueryPassOffset, false) & 7;
    return ((kiPassableClasses >> iClass) & 1u) != 0;
}

int32_t CScapeQuery::GetPredominantMaterial(int32_t p_iBlockX, int32_t p_iBlockY) const
{
    return m_rxTerrain.GetPredominantClass(p_iBlockX, p_iBlockY);
}

void CScapeQuery::GetBlockBounds(int32_t p_iBlockX, int32_t p_iBlockY, float& po_rfMin, float& po_rfMax) const
{
    po_rfMin = m_rxTerrain.GetBlockMinHeight(p_iBlockX, p_iBlockY);
    po_rfMax = m_rxTerrain.GetBlockMaxHeight(p_iBlockX, p_iBlockY);
}

int32_t CScapeQuery::GetWidthInBlocks() const
{
    return m_rxTerrain.GetWidthBlocks();
}

int32_t CScapeQuery::GetHeightInBlocks() const
{
    return m_rxTerrain.GetHeightBlocks();
}

int32_t CScapeQuery::GetMapWidth() const
{
    return m_rxTerrain.GetWidth();
}

int32_t CScapeQuery::GetMapHeight() const
{
    return m_rxTerrain.GetHeight();
}

YStr CScapeQuery::GetMapName() const
{
    return m_rxTerrain.GetMapName();
}

YRct CScapeQuery::GetMapRectInBlocks() const
{
    return m_rxTerrain.GetBlockRect();
}

bool CScapeQuery::HasMap() const
{
    return m_rxTerrain.HasMap();
}

int32_t CScapeQuery::GetTerrainSetting() const
{
    return m_rxTerrain.GetSettingIndex();
}

Vec3 CScapeQuery::GetShoreDir(float p_fX, float p_fY) const
{
    float fX = 0.0f;
    float fY = 0.0f;
    if (!m_rxTerrain.GetShoreMap().GetShoreDir(p_fX, p_fY, fX, fY)) {
        // With no shore direction to give, the caller gets the +x axis, a usable unit vector, and
        // cannot tell it from a real answer.
        return Vec3(1.0f, 0.0f, 0.0f);
    }
    return Vec3(fX, fY, 0.0f);
}

bool CScapeQuery::FindCoast(const Vec3& p_krvPoint, Vec3& po_rvStart, Vec3& po_rvDir, float& po_rfT) const
{
    Vesk::CSegment xSegment;
    if (!m_rxTerrain.GetShoreMap().FindShoreSegment(p_krvPoint.x, p_krvPoint.y, xSegment, po_rfT)) {
        // The start and direction outputs keep their old values when no segment is found.
        return false;
    }
    po_rvStart = xSegment.m_vOrigin;
    po_rvDir = xSegment.m_vDir;
    return true;
}

bool CScapeQuery::GetWaterDraw() const
{
    return m_pxView != nullptr && m_pxView->GetWaterDraw();
}

void CScapeQuery::SetWaterDraw(bool p_bEnable)
{
    if (m_pxView != nullptr) {
        m_pxView->SetWaterDraw(p_bEnable);
    }
}

float CScapeQuery::GetWaveSeaLevel(float p_fX, float p_fY, float p_fTime) const
{
    if (m_pxView == nullptr) {
        return GetSeaLevel();
    }
    return m_pxView->GetWaveSeaLevel(p_fX, p_fY, p_fTime, kfNoGround);
}

Vec3 CScapeQuery::GetPickPoint()
{
    Vec3 vPoint(0.0f, 0.0f, 0.0f);
    Vesk::CRay xRay;
    if (m_pxView != nullptr && m_pxView->GetCursorRay(xRay)) {
        // The result can be ignored because Pick writes the origin on a miss, the same value
        // vPoint started with.
        Pick(xRay, vPoint);
    }
    return vPoint;
}

// Intersects the ray with the view first, then lifts the hit to the sea surface if the ground
// found lies under water and the mode kind is not 0. A miss writes the origin.
bool CScapeQuery::Pick(const Vesk::CRay& p_krRay, Vec3& po_rvPoint)
{
    Vec3 vHit(0.0f, 0.0f, 0.0f);
    if (m_pxView == nullptr || !m_pxView->IntersectRay(p_krRay, vHit)) {
        po_rvPoint = Vec3(0.0f, 0.0f, 0.0f);
        return false;
    }
    po_rvPoint = vHit;
    const float fSea = GetSeaLevel();
    // A ray parallel to the sea (dz 0) cannot reach it from the hit below.
    if (m_iModeKind != 0 && fSea > vHit.z && p_krRay.m_vDir.z != 0.0f) {
        // Solves origin.z + t * dir.z = sea. From z 100 with dir.z -0.5 and the sea at 20, t is
        // 160, and x and y are moved along the ray by that t.
        const float fT = (fSea - p_krRay.m_vOrigin.z) / p_krRay.m_vDir.z;
        // A negative t would put the crossing behind the ray's origin; the ground hit is kept
        // then.
        if (fT >= 0.0f && std::isfinite(fT)) {
            po_rvPoint =
                Vec3(p_krRay.m_vOrigin.x + fT * p_krRay.m_vDir.x, p_krRay.m_vOrigin.y + fT * p_krRay.m_vDir.y, fSea);
        }
    }
    // The origin stands for "nothing picked", so a hit at exactly (0, 0, 0) also returns false.
    return !ScapeQueryIsOrigin(po_rvPoint);
}

bool CScapeQuery::SetFreePointMap(int32_t p_iWidth, int32_t p_iHeight, const std::vector<uint8_t>& p_krviBits)
{
    // Widened before multiplying so that large sizes cannot overflow. The signs are tested
    // separately because two negative sizes have a positive product. A 10 x 10 map needs 100 bits:
    // 13 bytes pass, 12 are refused, and a refusal leaves the previous map in place.
    const int64_t iBits = static_cast<int64_t>(p_iWidth) * static_cast<int64_t>(p_iHeight);
    if (p_iWidth < 0 || p_iHeight < 0 || static_cast<int64_t>(p_krviBits.size()) * 8 < iBits) {
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogWarn, "free point map %d x %d refused: %d bytes", p_iWidth, p_iHeight,
                      static_cast<int32_t>(p_krviBits.size()));
        return false;
    }
    m_iFreeWidth = p_iWidth;
    m_iFreeHeight = p_iHeight;
    m_viFreeBits = p_krviBits;
    return true;
}

bool CScapeQuery::IsFreePointFixLand(int32_t p_iX, int32_t p_iY) const
{
    // One map cell covers 2 x 2 points, and everything outside the map counts as fixed land. The
    // sign test has to come first: -1 / 2 is 0 in C++ and would pass as the first cell.
    if (p_iX < 0 || p_iY < 0 || p_iX / 2 >= m_iFreeWidth || p_iY / 2 >= m_iFreeHeight) {
        return true;
    }
    // Rows follow each other without padding, lowest bit first. With width 10, point (7, 5) is
    // cell (3, 2), bit 23, which is bit 7 of byte 2. A clear bit means fixed land, a set one a
    // free point.
    const int64_t iBit = static_cast<int64_t>(p_iX / 2) + static_cast<int64_t>(p_iY / 2) * m_iFreeWidth;
    return ((m_viFreeBits[static_cast<size_t>(iBit >> 3)] >> (iBit & 7)) & 1u) == 0;
}

bool CScapeQuery::ExportOBJ(const YStr& p_krsFileName) const
{
    YStr sPath;
    if (!CZslScriptPaths::ResolveFile(p_krsFileName.c_str(), true, sPath)) {
        return false;
    }
    return m_rxTerrain.ExportObj(sPath.c_str());
}

bool CScapeQuery::RaiseBlock(int32_t p_iBlockX, int32_t p_iBlockY, float p_fValue)
{
    // The wire carries an int32: larger values cannot be sent.
    const bool bValue = std::isfinite(p_fValue) && std::fabs(p_fValue) < 2.0e9f;
    if (!bValue || p_iBlockX < 0 || p_iBlockY < 0 || p_iBlockX >= GetWidthInBlocks() ||
        p_iBlockY >= GetHeightInBlocks()) {
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogWarn, "RaiseBlock %d %d refused", p_iBlockX, p_iBlockY);
        return false;
    }
    // The local terrain changes before the message is built, so a false returned after this line
    // means "not sent", not "not raised".
    m_rxTerrain.AddBlockHeight(p_iBlockX, p_iBlockY, p_fValue);
    CEvtPointer xMsg;
    if (m_pxSender == nullptr || !ZEM::BuildSScapCmd13(xMsg, p_iBlockX, p_iBlockY, static_cast<int32_t>(p_fValue))) {
        ZEM::LogPrint(kpkScapeMgrChannel, kiLogWarn, "RaiseBlock %d %d not sent", p_iBlockX, p_iBlockY);
        return false;
    }
    return m_pxSender->SendToServer(xMsg);
}

void CScapeQuery::AddScapeFeedbackPing(const Vec3& p_krvPos)
{
    // The mark sits 1.5 below the ground but not below the sea: with the sea at 0, ground at 10
    // gives 8.5 and ground at -5 gives 0.
    const float fZ = std::max(GetHeight(p_krvPos.x, p_krvPos.y) - kfScapeQueryPingDepth, GetSeaLevel());
    m_xPings.Add(Vec3(p_krvPos.x, p_krvPos.y, fZ));
}

}  // namespace cln
