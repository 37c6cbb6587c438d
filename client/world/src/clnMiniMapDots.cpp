// The minimap's object category lists and the dots of each content update.
#include "clnWorld/clnMiniMap.h"
#include "clnObjects/clnObj.h"
#include "yem/yFourCC.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

// Drawable, selected and fogged are bits of m_dwState, while hidden is a bit of m_dwFlags; do not
// test one against the other field.
constexpr uint32_t kdwMiniMapDrawable = 0x2;
constexpr uint32_t kdwMiniMapSelected = 0x10;
constexpr uint32_t kdwMiniMapFogged = 0x4000;
constexpr uint32_t kdwMiniMapHidden = 0x800;

bool MiniMapCodeIn(uint32_t p_dwType, std::initializer_list<uint32_t> p_xCodes)
{
    return std::find(p_xCodes.begin(), p_xCodes.end(), p_dwType) != p_xCodes.end();
}

// Channel = (150 c + 106 x 255) / 256, alpha kept.
uint32_t MiniMapMixWhite(uint32_t p_iARGB)
{
    // The white share is 106/256, so black becomes 27030 / 256 = 105 and 255 stays 255, since
    // 38250 + 27030 is exactly 255 x 256. No channel can overflow into its neighbour.
    uint32_t iOut = p_iARGB & 0xFF000000u;
    for (int32_t iShift : {16, 8, 0}) {
        const uint32_t iChannel = (p_iARGB >> iShift) & 0xFFu;
        iOut |= ((150u * iChannel + 106u * 255u) / 256u) << iShift;
    }
    return iOut;
}

}  // namespace

// Copies what the minimap needs out of the live object, so the callers work on a snapshot. On
// false the output is left as it was.
bool MiniMapObjectOf(CClntHndl p_xHandle, SMiniMapObject& po_rxObject)
{
    const CObj* pkObj = p_xHandle.GetObj();
    if (pkObj == nullptr) {
        return false;
    }
    po_rxObject.m_dwType = pkObj->GetType();
    po_rxObject.m_sClassName = pkObj->GetClassName();
    po_rxObject.m_vPos = pkObj->GetPos();
    po_rxObject.m_iOwner = pkObj->GetOwner();
    po_rxObject.m_dwState = pkObj->GetState();
    po_rxObject.m_dwFlags = pkObj->GetFlags();
    po_rxObject.m_bLinked = pkObj->GetLinkRecord() != nullptr;
    po_rxObject.m_bVisible = pkObj->IsVisible();
    return true;
}

// The order of the tests matters for BLDG: the class name defender_object must be caught before
// the general building case, or such objects would be listed as buildings.
int32_t CMiniMap::CategoryOf(const SMiniMapObject& p_krObject)
{
    const uint32_t dwType = p_krObject.m_dwType;
    if (MiniMapCodeIn(dwType, {FourCCCode("STON"), FourCCCode("FOOD"), FourCCCode("WOOD"), FourCCCode("IRON"),
                               FourCCCode("FRUI"), FourCCCode("NEST")})) {
        return kiResources;
    }
    if (dwType == FourCCCode("ITEM")) {
        return kiItems;
    }
    if (dwType == FourCCCode("DOFL") ||
        (dwType == FourCCCode("BLDG") && p_krObject.m_sClassName == YStr("defender_object"))) {
        return kiGameModeObjects;
    }
    if (MiniMapCodeIn(dwType, {FourCCCode("CHTR"), FourCCCode("ANML"), FourCCCode("SHIP"), FourCCCode("VHCL")})) {
        return kiUnits;
    }
    if (dwType == FourCCCode("BLDG")) {
        return kiBuildings;
    }
    if (dwType == FourCCCode("TREE")) {
        return kiTrees;
    }
    return kiNoCategory;
}

// The category is worked out from the object as it is now and is not stored with the handle.
// Without a host, or when the handle does not resolve, the result is kiNoCategory.
int32_t CMiniMap::CategoryOfHandle(CClntHndl p_xHandle) const
{
    SMiniMapObject xObject;
    if (m_pxHost == nullptr || !m_pxHost->ResolveObject(p_xHandle, xObject)) {
        return kiNoCategory;
    }
    return CategoryOf(xObject);
}

void CMiniMap::AddObject(CClntHndl p_xHandle)
{
    const int32_t iCategory = CategoryOfHandle(p_xHandle);
    if (iCategory == kiNoCategory) {
        return;
    }
    std::vector<CClntHndl>& rvxList = m_avxCategories[iCategory];
    // The search keeps a handle from being listed twice, which would give it two dots.
    if (std::find(rvxList.begin(), rvxList.end(), p_xHandle) == rvxList.end()) {
        rvxList.push_back(p_xHandle);
    }
}

// The handle must still resolve when this is called, because its category picks the list to
// search; otherwise nothing is removed. AddCategoryDots and DrawTrees skip handles that no longer
// resolve.
void CMiniMap::RemoveObject(CClntHndl p_xHandle)
{
    const int32_t iCategory = CategoryOfHandle(p_xHandle);
    if (iCategory == kiNoCategory) {
        return;
    }
    std::vector<CClntHndl>& rvxList = m_avxCategories[iCategory];
    rvxList.erase(std::remove(rvxList.begin(), rvxList.end(), p_xHandle), rvxList.end());
    if (iCategory == kiTrees) {
        // DrawTrees has written the tree's texel into the forest layer's pixels, so the layer must
        // be coloured again before the tree disappears.
        MarkAllCells(kiLayerForest);
    }
}

// Deletes the markers as well as clearing the lists, so a pointer got from NewMarker or GetMarker
// must not be used afterwards.
void CMiniMap::RemoveAllObjects()
{
    for (std::vector<CClntHndl>& rvxList : m_avxCategories) {
        rvxList.clear();
    }
    // Emptied without freeing, the markers would be lost: nothing else
    // owns them, and their script wrappers die with them.
    for (CMiniMapMarkerInt* pxMarker : m_vpxMarkers) {
        delete pxMarker;
    }
    m_vpxMarkers.clear();
}

// The caller picks the row by category and fog, this picks the column by owner. Needs a host,
// which AddDots has checked.
uint32_t CMiniMap::OwnerColor(const SMiniMapObject& p_krObject, int32_t p_iRow, int32_t p_iLocal) const
{
    const bool bOwn = p_krObject.m_iOwner == p_iLocal;
    const bool bSelected = (p_krObject.m_dwState & kdwMiniMapSelected) != 0;
    int32_t iColumn = 0;
    if (m_iColorMode != 0) {
        const int32_t iSlot = m_pxHost->GetPlayerSlot(p_krObject.m_iOwner);
        // With slot 3, a selected object of the local player takes column 7, anything else of that
        // slot takes column 15.
        iColumn = (bOwn && bSelected) ? 4 + iSlot : 12 + iSlot;
    } else if (bOwn) {
        iColumn = bSelected ? 0 : 1;
    } else {
        iColumn = m_pxHost->GetMyOpinion(p_krObject.m_iOwner) == 2 ? 2 : 3;
    }
    return GetTableColor(iColumn, p_iRow);
}

// Returns false and leaves the outputs unset when the point is outside the map area. MarkerMapPos,
// by contrast, pulls such points to the edge.
bool CMiniMap::DotPlace(const SMapping& p_krMapping, const Vec3& p_krvWorld, int32_t& po_riX, int32_t& po_riY) const
{
    const Vec3 vMap = p_krMapping.Map(p_krvWorld);
    const float fB = static_cast<float>(m_iBorder);
    const float fW = static_cast<float>(m_iDisplayW);
    const float fH = static_cast<float>(m_iDisplayH);
    // Written as a negated "inside" test so that a NaN coordinate is refused too and does not
    // reach lround.
    if (!(vMap.x > fB + 1.0f && vMap.x < fW - fB + 1.0f && vMap.y > fB - 1.0f && vMap.y < fH - fB - 1.0f)) {
        return false;
    }
    po_riX = static_cast<int32_t>(std::lround(vMap.x));
    po_riY = static_cast<int32_t>(std::lround(vMap.y));
    return true;
}

void CMiniMap::AddCategoryDots(int32_t p_iCategory, const SMapping& p_krMapping)
{
    const int32_t iLocal = m_pxHost->GetLocalPlayer();
    SMiniMapObject xObject;
    for (CClntHndl xHandle : m_avxCategories[p_iCategory]) {
        // Filtering happens at each update and the handle stays listed, so an object that becomes
        // visible again gets its dot back without a new AddObject.
        if (!m_pxHost->ResolveObject(xHandle, xObject) || (xObject.m_dwState & kdwMiniMapDrawable) == 0 ||
            xObject.m_bLinked || !xObject.m_bVisible) {
            continue;
        }
        SDot xDot;
        if (!DotPlace(p_krMapping, xObject.m_vPos, xDot.m_iX, xDot.m_iY)) {
            continue;
        }
        const bool bFogged = (xObject.m_dwState & kdwMiniMapFogged) != 0;
        const bool bOwned = xObject.m_iOwner >= 0;
        switch (p_iCategory) {
        case kiResources:
            // A fogged object uses the row three below its open one: 0 and 3 for resources and
            // items, 1 and 4 for buildings, 2 and 5 for units.
            xDot.m_iColor = GetTableColor(13, bFogged ? 3 : 0);
            xDot.m_fSize = xObject.m_dwType == FourCCCode("STON") ? 2.5f : 1.5f;
            break;
        case kiItems:
            xDot.m_iColor = GetTableColor(14, bFogged ? 3 : 0);
            xDot.m_fSize = 1.0f;
            break;
        case kiBuildings:
            if (!bOwned) {
                // This continue belongs to the loop, not the switch, so the object is dropped
                // before push_back.
                continue;
            }
            xDot.m_iColor = MiniMapMixWhite(OwnerColor(xObject, bFogged ? 4 : 1, iLocal));
            xDot.m_fSize = 1.2f;
            break;
        case kiUnits:
            // A hidden unit gets a dot only for its own player; units without an owner get none.
            if (!bOwned || ((xObject.m_dwFlags & kdwMiniMapHidden) != 0 && xObject.m_iOwner != iLocal)) {
                continue;
            }
            xDot.m_iColor = OwnerColor(xObject, bFogged ? 5 : 2, iLocal);
            xDot.m_fSize = 1.0f;
            break;
        // Of the categories AddDots passes, only game mode objects land here. They are shown
        // without an owner too, in column 20.
        default:
            xDot.m_iColor = MiniMapMixWhite(bOwned ? OwnerColor(xObject, bFogged ? 4 : 1, iLocal)
                                                   : GetTableColor(20, bFogged ? 4 : 1));
            xDot.m_fSize = 2.5f;
            break;
        }
        m_vxDots.push_back(xDot);
    }
}

// Appends to m_vxDots without clearing it. Trees have no entry in the table below because
// DrawTrees puts them into the forest layer.
void CMiniMap::AddDots()
{
    if (m_pxHost == nullptr) {
        return;
    }
    // The order here is the order of the dots in the list: resources first, units last.
    static const std::pair<uint32_t, int32_t> s_axOrder[] = {{LT_Resources, kiResources},
                                                             {LT_GameModeObjects, kiGameModeObjects},
                                                             {LT_Items, kiItems},
                                                             {LT_Buildings, kiBuildings},
                                                             {LT_Units, kiUnits}};
    const SMapping xMapping = Mapping();
    for (const auto& krEntry : s_axOrder) {
        if ((m_dwLayers & krEntry.first) != 0) {
            AddCategoryDots(krEntry.second, xMapping);
        }
    }
}

}  // namespace cln
