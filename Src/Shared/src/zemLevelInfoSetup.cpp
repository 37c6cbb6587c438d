// Slot set-up from the generic level data, the point-buy result, and the
// slot dumps.
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemLevelInfo.h"

#include <cstdlib>

namespace ZEM {

namespace {

// The rest brings its own leading slash: slot 2 with "/PlayerName" gives
// "PlayerSettings/Player_2/PlayerName", and an empty rest gives the path of the player node
// itself.
YStr PlayerPath(int32_t p_iSlot, const char* p_pkRest)
{
    return YStr::Create("PlayerSettings/Player_%d%s", p_iSlot, p_pkRest);
}

// Values a slot gets where the level data gives none. InitPlayerSlot replaces the team and colour
// given here before it reads the restrictions, so the zeros do not reach a slot from there.
struct CSlotDefaults
{
    YStr m_sTribe = "Hu";
    YStr m_sType;
    bool m_bHasType = false;
    int32_t m_iTeam = 0;
    int32_t m_iColor = 0;
};

// Overlays the level's restrictions on defaults the caller has already filled in. Team and colour
// are replaced only when their key is found, so the caller must set its own values first.
void ReadRestrictions(const CPropDB::CNode& p_krBase, bool p_bSetHumanInvalid, CSlotDefaults& po_rxDefaults)
{
    const CPropDB::CNode* pkTribes = p_krBase.Find("Tribes");
    if (pkTribes != nullptr) {
        pkTribes->GetValue("Default", po_rxDefaults.m_sTribe);
    }
    YStr sText;
    if (p_krBase.GetValue("DefTeam", sText)) {
        // Team and colour are stored as text; atoi turns text that does not start with a number
        // into 0.
        po_rxDefaults.m_iTeam = std::atoi(sText.c_str());
    }
    if (p_krBase.GetValue("DefPlayer", po_rxDefaults.m_sType)) {
        // Tells a type given by the level from an empty one; without it InitPlayerSlot leaves the
        // slot's type as it is.
        po_rxDefaults.m_bHasType = true;
        // With the switch on, a slot meant for a human starts as invalid instead; other types pass
        // unchanged.
        if (p_bSetHumanInvalid && po_rxDefaults.m_sType == CPlayerSlot::kpkHuman) {
            po_rxDefaults.m_sType = CPlayerSlot::kpkInvalid;
        }
    }
    if (p_krBase.GetValue("DefColor", sText)) {
        po_rxDefaults.m_iColor = std::atoi(sText.c_str());
    }
}

// Prints to the file when there is one, otherwise through DumpPrint. Keys and values are cut to 20
// characters, so a long value in a dump may be incomplete.
void DumpSlotAttribs(const CPlayerSlot& p_krSlot, FILE* p_pxFile)
{
    const int32_t iCount = p_krSlot.NumEntries();
    for (int32_t i = 0; i < iCount; ++i) {
        // The copies live to the end of the loop body and keep the two character pointers below
        // valid while they are printed.
        const YStr sKey = p_krSlot.GetNameByIndex(i);
        const YStr sValue = p_krSlot.GetValueByIndex(i);
        const char* pkKey = sKey.c_str();
        const char* pkValue = sValue.c_str();
        if (p_pxFile != nullptr) {
            std::fprintf(p_pxFile, "   Attr %2d/%2d: '%.20s' = '%.20s'\n", i, iCount, pkKey, pkValue);
        } else {
            DumpPrint("   Attr %2d/%2d: '%.20s' = '%.20s'", i, iCount, pkKey, pkValue);
        }
    }
}

}  // namespace

void CLevelInfo::InitDefaultValues(bool p_bSetHumanInvalid)
{
    CPropDB::CNode* pxBase = m_xGenericData.DB().FindNode("Base", false);
    // The built-in player count applies only when the Base node is absent; a Base node without
    // MaxPlayers gives 0.
    SetNumPlayers(pxBase != nullptr ? pxBase->GetValueI("MaxPlayers", 0) : kiDefaultMaxPlayers);
    for (int32_t i = 0; i < kiNumSlots; ++i) {
        InitPlayerSlot(i, kdwInitAll, p_bSetHumanInvalid);
    }
}

// The flags choose which properties are written, so a caller can reset, say, only the team and
// keep the rest. A slot number without a slot changes nothing.
void CLevelInfo::InitPlayerSlot(int32_t p_iSlot, uint32_t p_dwFlags, bool p_bSetHumanInvalid)
{
    const CPropDB::CNode* pkBase =
        m_xGenericData.DB().FindNode(PlayerPath(p_iSlot, "/Restrictions/Base").c_str(), false);
    const YStr sName = m_xGenericData.DB().GetValueS(PlayerPath(p_iSlot, "/PlayerName").c_str(), "No Name");
    CPlayerSlot* pxSlot = GetPlayerSlot(CPlayerSlotID(p_iSlot));
    if (pxSlot == nullptr) {
        return;
    }
    pxSlot->ResetChanges();
    if ((p_dwFlags & kdwInitName) != 0) {
        pxSlot->SetName(sName);
    }
    CSlotDefaults xDefaults;
    // Without restrictions slot 0 gets team 1 and colour 0, slot 1 team 2 and colour 1, so every
    // slot starts in a team and a colour of its own. This must come before ReadRestrictions, which
    // may replace both.
    xDefaults.m_iTeam = p_iSlot + 1;
    xDefaults.m_iColor = p_iSlot;
    if (pkBase != nullptr) {
        ReadRestrictions(*pkBase, p_bSetHumanInvalid, xDefaults);
    }
    // The type needs both the flag and a DefPlayer entry, unlike tribe, team and colour, which
    // have a default to fall back on.
    if ((p_dwFlags & kdwInitType) != 0 && xDefaults.m_bHasType) {
        pxSlot->SetType(xDefaults.m_sType);
    }
    if ((p_dwFlags & kdwInitTribe) != 0) {
        pxSlot->SetTribe(xDefaults.m_sTribe);
    }
    if ((p_dwFlags & kdwInitTeam) != 0) {
        pxSlot->SetTeam(xDefaults.m_iTeam);
    }
    if ((p_dwFlags & kdwInitColor) != 0) {
        pxSlot->SetColor(xDefaults.m_iColor);
    }
    if ((p_dwFlags & kdwInitOwner) != 0) {
        pxSlot->SetHeadQuater(p_iSlot);
    }
}

// The map is keyed by the slot's head quater, not its index. When two valid slots share one, the
// later slot's colour is set last. Slots must have type, colour and head quater before this runs.
void CLevelInfo::InitColorMap()
{
    for (const CPlayerSlot& krSlot : m_axSlots) {
        if (krSlot.GetType() != CPlayerSlot::kpkInvalid) {
            m_xColorMap.Set(krSlot.GetHeadQuater(), krSlot.GetColor());
        }
    }
}

void CLevelInfo::SetPointBuyResult(int32_t p_iSlot, const YStr& p_krTribe, const CPointBuyResult& p_krResult)
{
    CPropDB::CNode* pxPlayer = m_xGenericData.DB().GetNode(PlayerPath(p_iSlot, "").c_str());
    CPropDB::CNode* pxTribes = pxPlayer != nullptr ? pxPlayer->FindPath("Restrictions/Base/Tribes", true) : nullptr;
    CPropDB::CNode* pxPreset =
        pxPlayer != nullptr ? pxPlayer->FindPath(YStr::Create("PointBuyPreset/%s", p_krTribe.c_str()).c_str(), true)
                            : nullptr;
    CPropDB::CNode* pxResources = m_xGenericData.DB().GetNode(PlayerPath(p_iSlot, "/Restrictions/Resources").c_str());
    // All three places are checked before the first value is written, so a result without a place
    // does not leave the old preset deleted and the new one missing.
    if (pxTribes == nullptr || pxPreset == nullptr || pxResources == nullptr) {
        LogPrint(kpkLevelInfoChannel, kiLogWarn, "Point buy result for slot %d, tribe '%s' has no place", p_iSlot,
                 p_krTribe.c_str());
        return;
    }
    pxTribes->SetValueS("Tribe2Use", p_krTribe);
    // Emptied first because the loop adds values: a second result for the same tribe replaces the
    // first instead of being appended to it. The resources below are treated alike.
    pxPreset->DeleteChildren();
    for (int32_t i = 0; i < p_krResult.NumChars(); ++i) {
        YStr sClass;
        int32_t iSlotID = 0;
        int32_t iFixLevel = 0;
        p_krResult.GetChar(i, sClass, iSlotID, iFixLevel);
        // The slot ID becomes the key and the class the value, so a character of class X in slot 3
        // is stored as "3" = X.
        pxPreset->AddValue(YStr::Create("%d", iSlotID), sClass);
    }
    pxResources->DeleteChildren();
    for (int32_t i = 0; i < p_krResult.NumResources(); ++i) {
        YStr sType;
        int32_t iAmount = 0;
        p_krResult.GetResource(i, sType, iAmount);
        pxResources->AddValue(sType, iAmount);
    }
}

void CLevelInfo::DumpPlayerSlots() const
{
    for (int32_t i = 0; i < kiNumSlots; ++i) {
        const CPlayerSlot& krSlot = m_axSlots[i];
        DumpPrint("slot: %d, name: %s, type: %s, owner: %d, team: %d", i, krSlot.GetName().c_str(),
                  krSlot.GetType().c_str(), krSlot.GetOwner(), krSlot.GetTeam());
        DumpSlotAttribs(krSlot, nullptr);
    }
}

// Writes the slots and then the whole generic database behind them. The file stays open and
// belongs to the caller; a null file writes nothing.
void CLevelInfo::DumpPlayerSlotsToFile(FILE* p_pxFile) const
{
    if (p_pxFile == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kiNumSlots; ++i) {
        const CPlayerSlot& krSlot = m_axSlots[i];
        std::fprintf(p_pxFile, "slot: %d, name: %s, owner: %d, team: %d\n", i, krSlot.GetName().c_str(),
                     krSlot.GetOwner(), krSlot.GetTeam());
        DumpSlotAttribs(krSlot, p_pxFile);
        std::fprintf(p_pxFile, "\n\n");
    }
    m_xGenericData.DB().SaveToFILE(p_pxFile);
}

}  // namespace ZEM
