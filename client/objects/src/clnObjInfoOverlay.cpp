/*
 * Builds the list of objects that get an information display, with box, centre, size, level, hit
 * point fraction and damage flash. Build runs the whole pass: it reads the overlay key, gathers
 * handles from hover, selection and screen, maps them to their grouped parents and makes one entry
 * per parent. Entries are made anew in each pass, while damage records and key state last from one
 * to the next. Flash times are counted in passes, so Build is meant to run once per frame.
 */
#include "clnObjects/clnObjInfoOverlay.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "yem/yFourCC.h"
#include "zem/zemAttribs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kdwInfoAnml = FourCCCode("ANML");
constexpr uint32_t kdwInfoChtr = FourCCCode("CHTR");
constexpr uint32_t kdwInfoVhcl = FourCCCode("VHCL");
constexpr uint32_t kdwInfoShip = FourCCCode("SHIP");
constexpr uint32_t kdwInfoBldg = FourCCCode("BLDG");
constexpr uint32_t kdwInfoItem = FourCCCode("ITEM");
// Objects whose centre is their position.
constexpr uint32_t kdwInfoCentreAtPos = 0x18000;
// Summed edge components beyond which the graphic's box is taken.
constexpr float kfInfoBigBox = 20.0f;

bool InfoIsUnitType(uint32_t p_dwType)
{
    return p_dwType == kdwInfoAnml || p_dwType == kdwInfoChtr || p_dwType == kdwInfoVhcl || p_dwType == kdwInfoShip ||
           p_dwType == kdwInfoBldg;
}

// Buildings are unit types too, but have no level here.
bool InfoHasLevel(uint32_t p_dwType)
{
    return p_dwType == kdwInfoChtr || p_dwType == kdwInfoShip || p_dwType == kdwInfoVhcl || p_dwType == kdwInfoAnml;
}

bool InfoIsResource(uint32_t p_dwType)
{
    return p_dwType == FourCCCode("FOOD") || p_dwType == FourCCCode("FRUI") || p_dwType == FourCCCode("WOOD") ||
           p_dwType == FourCCCode("STON");
}

float InfoLength(const Vec3& p_krvA)
{
    return std::sqrt(p_krvA.x * p_krvA.x + p_krvA.y * p_krvA.y + p_krvA.z * p_krvA.z);
}

// The grouped parent of a handle's object; null when gone.
CObj* InfoParentOf(CClntHndl p_xHandle)
{
    const CObj* pkObj = p_xHandle.GetObj();
    return pkObj != nullptr ? const_cast<CObj*>(pkObj->GetGroupedParentObj()) : nullptr;
}

// Handles are compared by their grouped parent, so a hovered or selected member marks the whole
// group.
bool InfoListHolds(const CObjList& p_krList, const CObj* p_pkObj)
{
    for (int32_t i = 0; i < p_krList.NumEntries(); ++i) {
        if (InfoParentOf(p_krList[i]) == p_pkObj) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace cln {

// Forgetting the damage records means that the next Build starts without flashes or earlier
// fractions. The key state is kept.
void CObjInfoOverlay::Reset()
{
    m_vxEntries.clear();
    m_vxDamage.clear();
}

// A short tap switches the display on until the next press; holding the key longer than kiHoldMs
// shows it only until release. m_iKeyPressTime is negative while the key is up, which is how a new
// press is told from a held one.
void CObjInfoOverlay::ReadKey()
{
    const uint32_t iNow = m_rxHost.GetTickCount();
    if (m_rxHost.IsOverlayKeyDown()) {
        if (m_iKeyPressTime < 0) {
            m_iKeyPressTime = iNow;
            m_iKeyMode = m_iKeyMode == kiKeyOff ? kiKeyLatched : kiKeyOff;
        } else if (iNow - static_cast<uint32_t>(m_iKeyPressTime) > kiHoldMs) {
            // A long hold overrides the mode chosen at the press, so the release always ends in
            // off.
            m_iKeyMode = kiKeyHeld;
        }
        // While the key is down everything is shown, even during the press that switches a latched
        // display off; that one takes effect on release.
        m_bShowAll = true;
        return;
    }
    if (m_iKeyMode == kiKeyHeld) {
        m_iKeyMode = kiKeyOff;
    }
    m_iKeyPressTime = -1;
    m_bShowAll = m_iKeyMode != kiKeyOff;
}

void CObjInfoOverlay::CollectCandidates(std::vector<CClntHndl>& po_rvxCandidates)
{
    po_rvxCandidates.clear();
    auto xAdd = [&po_rvxCandidates](CClntHndl p_xHandle) {
        if (std::find(po_rvxCandidates.begin(), po_rvxCandidates.end(), p_xHandle) == po_rvxCandidates.end()) {
            po_rvxCandidates.push_back(p_xHandle);
        }
    };
    // The hovered handles go in unchecked, and the later ones only if not yet present. Handles of
    // the same group can still meet here; Build drops those through HasEntry.
    for (int32_t i = 0; i < m_xHovered.NumEntries(); ++i) {
        po_rvxCandidates.push_back(m_xHovered[i]);
    }
    for (int32_t i = 0; i < m_xSelected.NumEntries(); ++i) {
        xAdd(m_xSelected[i]);
    }
    if (!m_bShowAll) {
        return;
    }
    const CObjList xScreen = m_rxMgr.GetScreenObjs();
    for (int32_t i = 0; i < xScreen.NumEntries(); ++i) {
        const CObj* pkObj = xScreen[i].GetObj();
        if (pkObj != nullptr && pkObj->IsVisible() && InfoIsUnitType(pkObj->GetType())) {
            // The type and visibility tests apply to the object on screen, but its grouped parent
            // is what gets added, so a group with several visible units enters once.
            xAdd(pkObj->GetGroupedParentObj()->GetHandle());
        }
    }
}

bool CObjInfoOverlay::HasEntry(const CObj* p_pkObj) const
{
    return std::any_of(m_vxEntries.begin(), m_vxEntries.end(),
                       [p_pkObj](const CObjInfoEntry& p_krEntry) { return p_krEntry.m_pxObj == p_pkObj; });
}

void CObjInfoOverlay::Build()
{
    // The key is read first because CollectCandidates depends on m_bShowAll.
    ReadKey();
    m_vxEntries.clear();
    m_xSelected.Clear();
    m_rxHost.GetSelection(m_xSelected);
    m_xHovered = m_rxMgr.GetHoveredObjs();
    CollectCandidates(m_vxCandidates);
    // Records start the pass untouched and TrackDamage marks those still in use. The countdown
    // drops before TrackDamage can set it, so a value of 3 flashes in the pass that sets it and in
    // the next two.
    for (TDamage& rxDamage : m_vxDamage) {
        rxDamage.m_bTouched = false;
        rxDamage.m_iCountdown = std::max(rxDamage.m_iCountdown - 1, 0);
    }
    for (CClntHndl xHandle : m_vxCandidates) {
        CObj* pxObj = InfoParentOf(xHandle);
        // Objects with a negative last LOD are passed over, as are parents already entered through
        // another member.
        if (pxObj == nullptr || pxObj->GetLastLod() < 0 || HasEntry(pxObj)) {
            continue;
        }
        CObjInfoEntry xEntry;
        if (MakeEntry(*pxObj, xEntry)) {
            TrackDamage(xEntry);
            m_vxEntries.push_back(xEntry);
        }
    }
    // An object that got no entry in this pass loses its record, so on its return it starts
    // without a flash.
    m_vxDamage.erase(std::remove_if(m_vxDamage.begin(), m_vxDamage.end(),
                                    [](const TDamage& p_krDamage) { return !p_krDamage.m_bTouched; }),
                     m_vxDamage.end());
    // Sorting by address makes the order independent of how the candidates were found. std::less
    // is used because a plain < on unrelated pointers has no guaranteed order.
    std::sort(m_vxEntries.begin(), m_vxEntries.end(), [](const CObjInfoEntry& p_krA, const CObjInfoEntry& p_krB) {
        return std::less<const CObj*>()(p_krA.m_pxObj, p_krB.m_pxObj);
    });
}

// On false the entry is partly filled and has to be discarded, as Build does.
bool CObjInfoOverlay::MakeEntry(CObj& p_rxObj, CObjInfoEntry& po_rxEntry)
{
    po_rxEntry.m_pxObj = &p_rxObj;
    const Vec3 kvPos = p_rxObj.GetPos();
    if (p_rxObj.HasGroupedChildren()) {
        po_rxEntry.m_xBox = p_rxObj.GetGroupOBox(false);
        const Vec3 kvBoxCentre = po_rxEntry.m_xBox.GetCenter();
        // A group's centre lies nine tenths of the way from the object's position to the box
        // centre: position 10 and box centre 20 give 19.
        po_rxEntry.m_vCentre =
            Vec3(kvPos.x + 0.9f * (kvBoxCentre.x - kvPos.x), kvPos.y + 0.9f * (kvBoxCentre.y - kvPos.y),
                 kvPos.z + 0.9f * (kvBoxCentre.z - kvPos.z));
    } else {
        po_rxEntry.m_xBox = p_rxObj.GetOBox();
        po_rxEntry.m_vCentre = po_rxEntry.m_xBox.GetCenter();
    }
    // This overrides the centre from either branch above, but the big box case below replaces it
    // once more.
    if ((p_rxObj.GetFlags() & kdwInfoCentreAtPos) != 0) {
        po_rxEntry.m_vCentre = kvPos;
    }
    // The pointer leads into the entry's own box, so after the box is replaced below, the lengths
    // further down come from the new edges.
    const Vec3* pkvEdges = po_rxEntry.m_xBox.m_avEdge;
    // The sum depends on the rotation: an 8 by 8 box gives 16 when aligned with the axes, but
    // about 22.6 when turned by 45 degrees, which is over the limit.
    const float fSum = std::fabs(pkvEdges[0].x) + std::fabs(pkvEdges[0].y) + std::fabs(pkvEdges[0].z) +
                       std::fabs(pkvEdges[1].x) + std::fabs(pkvEdges[1].y) + std::fabs(pkvEdges[1].z);
    if (fSum > kfInfoBigBox) {
        po_rxEntry.m_xBox = p_rxObj.GetGfxOBox();
        po_rxEntry.m_vCentre = po_rxEntry.m_xBox.GetCenter();
    }
    const Vec3 kvCamera = m_rxHost.GetCameraPos();
    const float fDx = po_rxEntry.m_vCentre.x - kvCamera.x;
    const float fDy = po_rxEntry.m_vCentre.y - kvCamera.y;
    // The distance is measured in x and y only, so the camera's height does not matter.
    if (std::sqrt(fDx * fDx + fDy * fDy) >= m_rxMgr.GetLodOff()) {
        return false;
    }
    const float fGround = m_rxHost.GetTerrainHeight(po_rxEntry.m_vCentre.x, po_rxEntry.m_vCentre.y);
    // The centre is lifted to the terrain where it would lie below it.
    po_rxEntry.m_vCentre.z = std::max(po_rxEntry.m_vCentre.z, fGround);
    const float fL1 = InfoLength(pkvEdges[0]);
    const float fL2 = InfoLength(pkvEdges[1]);
    // For edges of 10 and 4 the candidates are 3.16, 3.3, 1.32 and 1, so the size is 3.3. The last
    // one keeps tiny boxes at a size of 1.
    po_rxEntry.m_fSize = std::max({std::sqrt(fL1 * fL2) / 2.0f, 0.33f * fL1, 0.33f * fL2, 1.0f});
    // A character without grouped children has a fixed size, whatever its box.
    if (p_rxObj.GetType() == kdwInfoChtr && !p_rxObj.HasGroupedChildren()) {
        po_rxEntry.m_fSize = 1.5f;
    }
    ReadAttributes(p_rxObj, po_rxEntry);
    po_rxEntry.m_bHovered = InfoListHolds(m_xHovered, &p_rxObj);
    po_rxEntry.m_bSelected = InfoListHolds(m_xSelected, &p_rxObj);
    return true;
}

void CObjInfoOverlay::ReadAttributes(CObj& p_rxObj, CObjInfoEntry& p_rxEntry) const
{
    const uint32_t dwType = p_rxObj.GetType();
    p_rxEntry.m_iOwner = p_rxObj.GetOwner();
    p_rxEntry.m_bResource = InfoIsResource(dwType);
    ZEM::CAttribs* pxAttribs = p_rxObj.GetAttribs();
    if (pxAttribs != nullptr) {
        // Without the attribute there is no level to show, not level 0.
        if (InfoHasLevel(dwType) && p_rxEntry.m_iOwner != -1 && pxAttribs->ContainsKey(YStr("level"))) {
            p_rxEntry.m_iLevel = pxAttribs->GetValueInt(YStr("level"));
        }
        const int32_t iMax = pxAttribs->GetValueInt(YStr("maxhitpoints"));
        const int32_t iNow = pxAttribs->GetValueInt(YStr("hitpoints"));
        // A maximum of 0 or less gives 0 instead of a division by zero, and 30 of 120 gives 0.25.
        // The clamp below catches hit points under 0 or above the maximum.
        const float fFraction = iMax > 0 ? static_cast<float>(iNow) / static_cast<float>(iMax) : 0.0f;
        p_rxEntry.m_fFraction = std::clamp(fFraction, 0.0f, 1.0f);
        // Only objects without an owner, marked by -1, get an aggression value: kind 0 becomes
        // 127, kind 1 becomes 0 and other kinds 255.
        if (p_rxEntry.m_iOwner == -1 && pxAttribs->ContainsKey(YStr("anml_aggressive_type"))) {
            const int32_t iKind = pxAttribs->GetValueInt(YStr("anml_aggressive_type"));
            p_rxEntry.m_iAggression = iKind == 0 ? 127 : (iKind == 1 ? 0 : 255);
        }
    }
    // Items take a fixed marker value in place of a fraction, whether or not they have attributes.
    if (dwType == kdwInfoItem) {
        p_rxEntry.m_fFraction = CObjInfoEntry::kfItemFraction;
    }
    // Set last, after the item case, so an object seen for the first time shows no drop.
    // TrackDamage overwrites it when it has a record.
    p_rxEntry.m_fPrevFraction = p_rxEntry.m_fFraction;
}

void CObjInfoOverlay::TrackDamage(CObjInfoEntry& p_rxEntry)
{
    for (TDamage& rxDamage : m_vxDamage) {
        if (rxDamage.m_xObj == p_rxEntry.m_pxObj->GetHandle()) {
            p_rxEntry.m_fPrevFraction = rxDamage.m_fLast;
            if (rxDamage.m_fLast > p_rxEntry.m_fFraction) {
                rxDamage.m_iCountdown = kiFlashFrames;
            }
            // Read after the possible restart, so the flash begins in the same pass as the drop.
            p_rxEntry.m_bFlashing = rxDamage.m_iCountdown > 0;
            rxDamage.m_fLast = p_rxEntry.m_fFraction;
            rxDamage.m_bTouched = true;
            return;
        }
    }
    // A first sighting only records the fraction: there is nothing to compare it with, so the
    // countdown starts at 0. The record is marked touched, or Build would erase it at the end of
    // this pass.
    m_vxDamage.push_back(TDamage{p_rxEntry.m_pxObj->GetHandle(), p_rxEntry.m_fFraction, true, 0});
}

}  // namespace cln
