// The frame render's list: which candidate is drawn at which level of
// detail in which sub-pass, and the ground markers of heroes and buffs.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskGeometry.h"
#include "clnObjects/clnObjLog.h"
#include "yem/yFourCC.h"
#include "zem/zemLog.h"
#include "zem/zemAttribs.h"

#include <algorithm>
#include <string_view>
#include <cmath>
#include <cstring>

using Vesk::operator-;
using Vesk::operator+;
using Vesk::operator*;

namespace {

// Closer than this, an object that is hidden or has no level of detail is still animated, so its
// pose is current when it appears. At 500 or more it is not.
constexpr float kfObjListAnimateRange = 500.0f;
constexpr float kfObjListHeroRing = 3.0f;
constexpr float kfObjListItemRing = 1.4f;
constexpr float kfObjListBuffRing = 3.0f;

// Within the clip distance the low three bits of the category choose the sub-pass, beyond it only
// the lowest bit, which leaves sub-passes 0 and 4. Category 7 gives 3 when near and, as 7 & 1 is
// 1, 4 when far; category 2 gives 2 when near and 0 when far.
int32_t ObjListSubPass(uint8_t p_byCategory, float p_fDist, float p_fClipDist)
{
    static const uint8_t s_abyTable[8] = {0, 4, 2, 0, 1, 0, 0, 3};
    return s_abyTable[p_fDist <= p_fClipDist ? (p_byCategory & 7) : (p_byCategory & 1)];
}

bool ObjListIsUnit(uint32_t p_dwType)
{
    return p_dwType == FourCCCode("ANML") || p_dwType == FourCCCode("CHTR") || p_dwType == FourCCCode("HERO") ||
           p_dwType == FourCCCode("VHCL");
}

void ObjListSkip(bool p_bDump, const char* p_pkWhy)
{
    if (p_bDump) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo, "continue: %s", p_pkWhy);
    }
}

}  // namespace

// A chain of tests in which a return leaves the candidate out of the render list. Ground markers
// are added only after the object has been listed, so a hidden object gets none.
void CObjMgr::ListCandidate(CObj& p_rxObj, const Vec3& p_krvEye, int32_t p_iPlayer, bool p_bEditor, double p_fTime)
{
    // Cleared first, because AddBuffMarkers sets it again from the attributes. An object that has
    // lost the buff thus becomes solid again.
    p_rxObj.SetState(CObj::kdwStateBuffInvisible, false);
    const Vec3 vDelta = p_rxObj.GetPos() - p_krvEye;
    const float fDist = std::sqrt(vDelta.x * vDelta.x + vDelta.y * vDelta.y + vDelta.z * vDelta.z);
    const uint8_t byMask = p_rxObj.GetVisibleMask();
    // A valid player needs its own bit: player 2 sees mask 0x04 but not 0x03. Without a player one
    // set bit is enough, and the show-invisible switch overrides both.
    const bool bVisible = (p_iPlayer >= 0 && p_iPlayer < CObj::kiPlayers && ((byMask >> p_iPlayer) & 1) != 0) ||
                          (p_iPlayer < 0 && byMask != 0) || m_xFrame.m_bShowInvisible;
    if (!bVisible) {
        if (fDist < kfObjListAnimateRange) {
            p_rxObj.Animate(p_fTime, 0);
        }
        ObjListSkip(m_bDumpRenderList, "!bVisible && !m_pxApp->m_bShowInvisibleObjs");
        return;
    }
    if (p_rxObj.HasState(CObj::kdwStateUnderGhost)) {
        ObjListSkip(m_bDumpRenderList, "pxWalk->IsUnderGhost()");
        return;
    }
    if (p_rxObj.GetLinkRecord() != nullptr) {
        ObjListSkip(m_bDumpRenderList, "pxWalk->IsLinked()");
        return;
    }
    const uint32_t dwType = p_rxObj.GetType();
    // The ignored types count in the editor only; in the game the list has no effect.
    if (p_bEditor && std::find(m_vdwRenderIgnore.begin(), m_vdwRenderIgnore.end(), dwType) != m_vdwRenderIgnore.end()) {
        ObjListSkip(m_bDumpRenderList, "pxWalk Type ignored");
        return;
    }
    // From here on the object moves along its path even if the fog, a sequence or the level of
    // detail then keeps it out of the list.
    p_rxObj.FollowPath(p_fTime);
    if (!p_rxObj.HasState(CObj::kdwStateFOWVisible) && !m_xSettings.m_bNoCulling) {
        if (fDist < kfObjListAnimateRange) {
            p_rxObj.Animate(p_fTime, 0);
        }
        ObjListSkip(m_bDumpRenderList, "(!pxWalk->IsFOWVisible()) && (!m_bDoNoCulling)");
        return;
    }
    if (!p_rxObj.HasState(CObj::kdwStateSEQVisible)) {
        ObjListSkip(m_bDumpRenderList, "!pxWalk->IsSEQVisible()");
        return;
    }
    int32_t iLod = GetLODLevel(&p_rxObj, fDist);
    if (m_bDumpRenderList) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo, "CalcLod %s = %d", p_rxObj.GetName().c_str(),
                      static_cast<int>(iLod));
    }
    // A building around the camera would fill the view, so it is treated like one without a level
    // of detail. Objects exempt from culling stay.
    if (!p_rxObj.IsNoCulling() && iLod >= 0 && dwType == FourCCCode("BLDG") &&
        CameraInsideBuilding(p_rxObj, p_krvEye)) {
        iLod = -1;
    }
    if (m_xSettings.m_bNoCulling) {
        // Replaces whatever was found before, a negative level included, so with culling off the
        // object is listed at level 0.
        iLod = 0;
    } else if (iLod < 0) {
        if (fDist < kfObjListAnimateRange) {
            p_rxObj.Animate(p_fTime, 0);
        }
        return;
    }
    m_vxRenderList.push_back(
        {&p_rxObj, fDist, iLod, ObjListSubPass(p_rxObj.GetCategory(), fDist, m_xSettings.m_fClipDist)});
    if (ObjListIsUnit(dwType)) {
        AddHeroGlow(p_rxObj);
        AddBuffMarkers(p_rxObj, p_iPlayer, true);
    } else if (dwType == FourCCCode("BLDG")) {
        AddBuffMarkers(p_rxObj, p_iPlayer, false);
    }
}

// Tests the eye against a copy of the render box pulled in by one unit on each side, so a camera
// just inside a wall does not yet count as inside.
bool CObjMgr::CameraInsideBuilding(const CObj& p_krObj, const Vec3& p_krvEye) const
{
    Vesk::COBox xBox = p_krObj.GetRenderOBox();
    for (Vec3& rvEdge : xBox.m_avEdge) {
        const float fLen = std::sqrt(rvEdge.x * rvEdge.x + rvEdge.y * rvEdge.y + rvEdge.z * rvEdge.z);
        // An edge of zero length has no direction to shrink along.
        if (fLen > 0.0f) {
            const Vec3 vUnit = rvEdge * (1.0f / fLen);
            // The origin is the corner where the edges start. An edge of length 10 moves it by 1
            // and becomes 8 long, which leaves 1 free at the far end too.
            xBox.m_vOrigin = xBox.m_vOrigin + vUnit;
            rvEdge = vUnit * (fLen - 2.0f);
        }
    }
    return xBox.Contains(p_krvEye);
}

// The ring under a unit. A name that starts with a hero prefix gets radius 3; failing that, a unit
// carrying items gets 1.4, and other units get no marker.
void CObjMgr::AddHeroGlow(CObj& p_rxObj)
{
    float fRadius = 0.0f;
    for (const YStr& krPrefix : m_vsHeroPrefixes) {
        const char* pkName = p_rxObj.GetName().c_str();
        // An empty prefix has to be skipped: comparing zero characters succeeds, so it would make
        // a hero of every unit.
        if (!krPrefix.IsEmpty() && std::strncmp(pkName, krPrefix.c_str(), std::strlen(krPrefix.c_str())) == 0) {
            fRadius = kfObjListHeroRing;
            break;
        }
    }
    cln::IObjRenderEnv& rxEnv = *m_xFrame.m_pxEnv;
    const CClientInventory* pkInventory = p_rxObj.GetInventory();
    if (fRadius == 0.0f && pkInventory != nullptr && pkInventory->Count() > 0) {
        fRadius = kfObjListItemRing;
    }
    if (fRadius == 0.0f) {
        return;
    }
    const int32_t iOwner = p_rxObj.GetOwner();
    // An owner outside the eight players has no colour slot: white.
    const uint32_t dwColor =
        iOwner >= 0 && iOwner < CObj::kiPlayers ? rxEnv.GetPlayerColor(m_xFrame.m_aiColorSlots[iOwner]) : 0xFFFFFFFFu;
    // A glow has no buff tile, so -1 stands in its place.
    m_vxGroundMarkers.push_back({-1, p_rxObj.GetPos(), fRadius, dwColor});
}

// Splits the attribute at commas and semicolons and adds at most one marker, that of the piece
// found earliest in m_vxBuffDecals. The order of that table is therefore a ranking. With
// p_bMarkers false, as for buildings, only the invisible state is set.
void CObjMgr::AddBuffMarkers(CObj& p_rxObj, int32_t p_iPlayer, bool p_bMarkers)
{
    // Read in place: the frame render asks this of every unit and building.
    static const YStr s_sObjListBuffKey("BuffDecals");
    ZEM::CAttribs* pxAttribs = p_rxObj.GetAttribs();
    if (pxAttribs == nullptr) {
        return;
    }
    // The view below points into this string, which must therefore live until the loop has ended.
    const YStr sValue = pxAttribs->GetValue(s_sObjListBuffKey);
    if (sValue.IsEmpty()) {
        return;
    }
    std::string_view svRest(sValue.c_str());
    size_t iBest = m_vxBuffDecals.size();
    // For "a;b" the first round takes "a" and leaves "b"; the second finds no separator, takes the
    // rest and ends. Pieces are not trimmed, so a blank next to a separator prevents a match.
    for (bool bMore = true; bMore;) {
        const size_t iEnd = svRest.find_first_of(",;");
        const std::string_view svPiece = svRest.substr(0, iEnd);
        bMore = iEnd != std::string_view::npos;
        svRest.remove_prefix(bMore ? iEnd + 1 : svRest.size());
        if (svPiece == "is_invisible") {
            p_rxObj.SetState(CObj::kdwStateBuffInvisible, true);
        }
        // Searches only below the best index so far: after a match at 2, a later piece can win
        // with 0 or 1 but not with 3.
        for (size_t i = 0; i < iBest; ++i) {
            if (svPiece == m_vxBuffDecals[i].m_sAttrib.c_str()) {
                iBest = i;
                break;
            }
        }
    }
    if (!p_bMarkers || iBest == m_vxBuffDecals.size()) {
        return;
    }
    const cln::TBuffDecal& krDef = m_vxBuffDecals[iBest];
    const int32_t iOwner = p_rxObj.GetOwner();
    // An owner outside the players gets relation -1, which matches neither of the relation tests
    // below.
    const int32_t iRelation = iOwner >= 0 && iOwner < CObj::kiPlayers ? m_rxServices.GetRelation(iOwner) : -1;
    // The owner's player sees the marker whatever the setting. Beyond that, visibility 1 shows it
    // to everyone, 2 needs relation 0 and 3 needs relation 2.
    const bool bShow = iOwner == p_iPlayer || krDef.m_iVisibility == 1 ||
                       (krDef.m_iVisibility == 2 && iRelation == 0) || (krDef.m_iVisibility == 3 && iRelation == 2);
    if (bShow) {
        m_vxGroundMarkers.push_back({krDef.m_iTile, p_rxObj.GetPos(), kfObjListBuffRing, 0xFFFFFFFFu});
    }
}
