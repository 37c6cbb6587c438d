// Object overlays to the debris renderer's operations.
#include "clnApp/clnObjDebrisApp.h"

#include "clnObjects/clnObjLog.h"
#include "veskGfx/objects/veskFloatIcons.h"
#include "veskGfx/veskDebrisScene.h"
#include "zem/zemLog.h"

#include <cstdint>
#include <iterator>

namespace cln {

namespace {

// Must mirror Apply field for field. A new setting has to be added to both and to SameSettings, or
// a change to it would be lost or go unnoticed.
TIconItemSettings SettingsOf(const Vesk::SFloatIcon& p_krIcon)
{
    TIconItemSettings xSettings;
    xSettings.m_afSize[0] = p_krIcon.m_fWidth;
    xSettings.m_afSize[1] = p_krIcon.m_fHeight;
    xSettings.m_fSpacing = p_krIcon.m_fSpacing;
    // The drift vector's x grows the spacing, y lifts, z grows the size.
    xSettings.m_vDrift = Vec3(p_krIcon.m_fSpacingGrowth, p_krIcon.m_fRise, p_krIcon.m_fSizeGrowth);
    xSettings.m_fTimeToLive = p_krIcon.m_fTimeToLive;
    xSettings.m_bAdditive = p_krIcon.m_bAdditive;
    for (int32_t i = 0; i < 3; ++i) {
        xSettings.m_adwColors[i] = p_krIcon.m_aiColour[i];
    }
    xSettings.m_iScaleMode = p_krIcon.m_iScaleMode;
    return xSettings;
}

// Writes every setting, changed or not, but leaves the position and the icon list alone.
void Apply(const TIconItemSettings& p_krSettings, Vesk::SFloatIcon& p_rxIcon)
{
    p_rxIcon.m_fWidth = p_krSettings.m_afSize[0];
    p_rxIcon.m_fHeight = p_krSettings.m_afSize[1];
    p_rxIcon.m_fSpacing = p_krSettings.m_fSpacing;
    p_rxIcon.m_fSpacingGrowth = p_krSettings.m_vDrift.x;
    p_rxIcon.m_fRise = p_krSettings.m_vDrift.y;
    p_rxIcon.m_fSizeGrowth = p_krSettings.m_vDrift.z;
    p_rxIcon.m_fTimeToLive = p_krSettings.m_fTimeToLive;
    p_rxIcon.m_bAdditive = p_krSettings.m_bAdditive;
    for (int32_t i = 0; i < 3; ++i) {
        p_rxIcon.m_aiColour[i] = p_krSettings.m_adwColors[i];
    }
    p_rxIcon.m_iScaleMode = p_krSettings.m_iScaleMode;
}

bool SameSettings(const TIconItemSettings& p_krA, const TIconItemSettings& p_krB)
{
    // Exact float comparison fits here: both sides start as copies, so any difference means that a
    // caller wrote to one.
    return p_krA.m_afSize[0] == p_krB.m_afSize[0] && p_krA.m_afSize[1] == p_krB.m_afSize[1] &&
           p_krA.m_fSpacing == p_krB.m_fSpacing && p_krA.m_vDrift.x == p_krB.m_vDrift.x &&
           p_krA.m_vDrift.y == p_krB.m_vDrift.y && p_krA.m_vDrift.z == p_krB.m_vDrift.z &&
           p_krA.m_fTimeToLive == p_krB.m_fTimeToLive && p_krA.m_bAdditive == p_krB.m_bAdditive &&
           p_krA.m_adwColors[0] == p_krB.m_adwColors[0] && p_krA.m_adwColors[1] == p_krB.m_adwColors[1] &&
           p_krA.m_adwColors[2] == p_krB.m_adwColors[2] && p_krA.m_iScaleMode == p_krB.m_iScaleMode;
}

}  // namespace

// The corners are not used; the first call logs the lack and later ones do nothing.
void CObjDebrisApp::AddShadowQuad(const Vec3 (&)[4])
{
    if (!m_bShadowsLogged) {
        m_bShadowsLogged = true;
        ZEM::LogPrint(kpkObjMgrChannel, kiLogInfo, "The debris renderer has no shadow quads: no simple shadows");
    }
}

// The scene may drop a record by itself, so the stored pointer is first looked up there and is not
// followed until the scene confirms it. Null covers both an unknown item and a dropped one.
Vesk::SFloatIcon* CObjDebrisApp::Live(int32_t p_iItem) const
{
    const auto itSlot = m_xSlots.find(p_iItem);
    return itSlot != m_xSlots.end() ? m_rxScene.IndexOf(itSlot->second.m_pxIcon) : nullptr;
}

CObjDebrisApp::TSlot* CObjDebrisApp::LiveSlot(int32_t p_iItem)
{
    // The index operator cannot insert an empty slot here, as Live has already found the key.
    return Live(p_iItem) != nullptr ? &m_xSlots[p_iItem] : nullptr;
}

void CObjDebrisApp::ForgetDropped()
{
    // Before a new record: its address may be one of a dropped record, which
    // must not bring the old item back to life.
    for (auto itSlot = m_xSlots.begin(); itSlot != m_xSlots.end();) {
        // Erasing returns the next slot, which keeps the loop valid while entries disappear.
        itSlot = m_rxScene.IndexOf(itSlot->second.m_pxIcon) == nullptr ? m_xSlots.erase(itSlot) : std::next(itSlot);
    }
}

// Returns the new item's number, or -1 when the scene supplies no record. The number, not the
// record's address, is what callers keep.
int32_t CObjDebrisApp::CreateIconItem(int32_t p_iA, int32_t p_iB, int32_t p_iC, float p_fLife)
{
    ForgetDropped();
    Vesk::SFloatIcon* pxIcon =
        m_rxScene.AddFloatIcon(static_cast<float>(p_iA), static_cast<float>(p_iB), static_cast<float>(p_iC), p_fLife);
    if (pxIcon == nullptr) {
        return -1;
    }
    // Past the top the numbers start again: the oldest are long gone.
    const int32_t iItem = m_iNextItem;
    // INT32_MAX is followed by 0, which avoids signed overflow.
    m_iNextItem = m_iNextItem == INT32_MAX ? 0 : m_iNextItem + 1;
    TSlot& rxSlot = m_xSlots[iItem];
    rxSlot.m_pxIcon = pxIcon;
    rxSlot.m_xSettings = SettingsOf(*pxIcon);
    // Both copies start equal, so the first sync writes nothing until a caller changes a setting.
    rxSlot.m_xApplied = rxSlot.m_xSettings;
    return iItem;
}

void CObjDebrisApp::RemoveIconItem(int32_t p_iItem)
{
    if (TSlot* pxSlot = LiveSlot(p_iItem)) {
        // The record leaves the scene before its slot is erased, because the pointer is taken from
        // that slot. For a dropped item nothing happens, and its slot waits for ForgetDropped.
        m_rxScene.RemoveEntry(pxSlot->m_pxIcon);
        m_xSlots.erase(p_iItem);
    }
}

// The item number doubles as the index, so this is really a test for life: the number itself, or
// -1.
int32_t CObjDebrisApp::IndexOf(int32_t p_iItem) const
{
    return Live(p_iItem) != nullptr ? p_iItem : -1;
}

int32_t CObjDebrisApp::NumIcons(int32_t p_iItem) const
{
    const Vesk::SFloatIcon* pkIcon = Live(p_iItem);
    // A live item without icons gives 0, a dead one -1.
    return pkIcon != nullptr ? static_cast<int32_t>(pkIcon->m_viIcons.size()) : -1;
}

void CObjDebrisApp::AddIcon(int32_t p_iItem, int32_t p_iIcon)
{
    if (Vesk::SFloatIcon* pxIcon = Live(p_iItem)) {
        pxIcon->m_viIcons.push_back(p_iIcon);
    }
}

void CObjDebrisApp::ClearIcons(int32_t p_iItem)
{
    if (Vesk::SFloatIcon* pxIcon = Live(p_iItem)) {
        pxIcon->m_viIcons.clear();
    }
}

void CObjDebrisApp::SetIcon(int32_t p_iItem, int32_t p_iIndex, int32_t p_iIcon)
{
    Vesk::SFloatIcon* pxIcon = Live(p_iItem);
    // Replaces an existing icon only; an index past the end is ignored and does not lengthen the
    // list.
    if (pxIcon != nullptr && p_iIndex >= 0 && static_cast<size_t>(p_iIndex) < pxIcon->m_viIcons.size()) {
        pxIcon->m_viIcons[static_cast<size_t>(p_iIndex)] = p_iIcon;
    }
}

void CObjDebrisApp::SetIconPos(int32_t p_iItem, const Vec3& p_krvPos)
{
    TSlot* pxSlot = LiveSlot(p_iItem);
    if (pxSlot == nullptr) {
        return;
    }
    // Pending settings go in before the position, so a caller that edits both sees them take
    // effect together.
    SyncSettings(*pxSlot);
    Vesk::SFloatIcon& rxIcon = *pxSlot->m_pxIcon;
    rxIcon.m_afPos[0] = p_krvPos.x;
    rxIcon.m_afPos[1] = p_krvPos.y;
    rxIcon.m_afPos[2] = p_krvPos.z;
}

// Gives direct access to the slot's copy, not to the scene's record. Edits reach the record at the
// next SetIconPos or SetIconAnimation, so the pointer must not be kept beyond the item's life.
TIconItemSettings* CObjDebrisApp::UseIconSettings(int32_t p_iItem)
{
    TSlot* pxSlot = LiveSlot(p_iItem);
    return pxSlot != nullptr ? &pxSlot->m_xSettings : nullptr;
}

void CObjDebrisApp::SyncSettings(TSlot& p_rxSlot)
{
    // Only changed settings: the record grows its own size as it drifts.
    if (!SameSettings(p_rxSlot.m_xSettings, p_rxSlot.m_xApplied)) {
        // Changing one setting, such as the colour, writes all of them, so the width and height go
        // back to the values in the settings too.
        Apply(p_rxSlot.m_xSettings, *p_rxSlot.m_pxIcon);
        p_rxSlot.m_xApplied = p_rxSlot.m_xSettings;
    }
}

void CObjDebrisApp::SetIconAnimation(bool p_bOn)
{
    // Once a frame before the positions: icons without an object get their
    // settings here.
    for (auto& rxEntry : m_xSlots) {
        // Slots of dropped records stay in the map until the next CreateIconItem, so each is
        // checked before its pointer is used.
        if (m_rxScene.IndexOf(rxEntry.second.m_pxIcon) != nullptr) {
            SyncSettings(rxEntry.second);
        }
    }
    m_rxScene.SetIconsVisible(p_bOn);
}

void CObjDebrisApp::AddGroundMark(const TGroundMark& p_krMark)
{
    const float afPos[3] = {p_krMark.m_vPos.x, p_krMark.m_vPos.y, p_krMark.m_vPos.z};
    m_rxScene.QueueGroundMark(afPos, p_krMark.m_fRange, p_krMark.m_fWidth1, p_krMark.m_fWidth2, p_krMark.m_dwColor1,
                              p_krMark.m_dwColor2);
}

void CObjDebrisApp::BeginJobs()
{
    m_rxScene.ResetJobStream();
}

void CObjDebrisApp::RenderGlowRing(const Vec3& p_krvPos, float p_fRadius, uint32_t p_dwColor)
{
    const float afPos[3] = {p_krvPos.x, p_krvPos.y, p_krvPos.z};
    m_rxScene.RenderGroundGlowDefault(afPos, p_fRadius, p_dwColor);
}

void CObjDebrisApp::RenderGroundGlow(int32_t p_iTile, const Vec3& p_krvPos, float p_fRadius, uint32_t p_dwColor)
{
    const float afPos[3] = {p_krvPos.x, p_krvPos.y, p_krvPos.z};
    m_rxScene.RenderGroundGlow(p_iTile, afPos, p_fRadius, p_dwColor);
}

void CObjDebrisApp::FlushJobs()
{
    m_rxScene.FlushJobStream();
}

// Draws a square of p_iCount by p_iCount cells, so the colour array must hold that many squared
// entries. A count of 0 or less, or no colours, draws nothing.
void CObjDebrisApp::RenderGridField(const Vec3& p_krvCentre, float p_fCell, int32_t p_iCount,
                                    const uint32_t* p_pkdwColors)
{
    if (p_iCount <= 0 || p_pkdwColors == nullptr) {
        return;
    }
    // Cells of the pitch's size touching each other, centred on the point.
    const float fHalf = static_cast<float>(p_iCount) * p_fCell * 0.5f;
    // With 4 cells of size 2 around x 10, half the width is 4 and the field runs from 6 to 14. The
    // height stays that of the centre.
    const Vec3 vOrigin(p_krvCentre.x - fHalf, p_krvCentre.y - fHalf, p_krvCentre.z);
    m_rxScene.RenderColorGrid(vOrigin, p_pkdwColors, p_iCount, p_iCount, Vec3(p_fCell, 0.0f, 0.0f),
                              Vec3(0.0f, p_fCell, 0.0f), p_fCell, p_fCell);
}

}  // namespace cln
