/*
 * Holds what is known about a level: a settings map, eight player slots plus one extra, a colour
 * map, a preview picture and a tree of generic data. Player count, map size and diplomacy lock
 * come from the settings, while map type, tutorial flag and player limit come from the tree. Human
 * player figures are derived from the slots again on each request, so changes to a slot need no
 * notice here.
 */
#include "zem/zemLevelInfo.h"

#include "yem/yMsgBlock.h"

namespace ZEM {

const char* const kpkLevelInfoChannel = "Zem.Shared.LevelInfo";

namespace {

const char* const kpkCheckSummeKey = "CheckSumme";
const char* const kpkNumPlayers = "num_players";
const char* const kpkLockDiplomacy = "LockDiplomacy";
const char* const kpkMapWidth = "MapWidth";
const char* const kpkMapHeight = "MapHeight";
const char* const kpkSetting = "Setting";

const char* const kapkMapTypeNames[] = {"Northland", "Savanna", "Jungle", "Icewaste", "Ashvalley",
                                        "TestSet",   "Cave1",   "Cave2",  "Cave3"};

}  // namespace

CLevelInfo::CLevelInfo()
    : m_axSlots{{this, 0}, {this, 1}, {this, 2}, {this, 3}, {this, 4}, {this, 5}, {this, 6}, {this, 7}},
      m_xExtraSlot(this, CPlayerSlotID::kiInvalid)
{
    Reset();
}

// Delegating to the default constructor first gives the new slots this object as their owner; the
// assignment then fills in the contents.
CLevelInfo::CLevelInfo(const CLevelInfo& p_krOther) : CLevelInfo()
{
    *this = p_krOther;
}

CLevelInfo& CLevelInfo::operator=(const CLevelInfo& p_krOther)
{
    if (this == &p_krOther) {
        return *this;
    }
    // The human player count and mask are not copied, since their getters recompute them from the
    // slots.
    m_xSettings = p_krOther.m_xSettings;
    for (int32_t i = 0; i < kiNumSlots; ++i) {
        m_axSlots[i] = p_krOther.m_axSlots[i];
    }
    m_xColorMap = p_krOther.m_xColorMap;
    m_xPicture = p_krOther.m_xPicture;
    // A deep copy: the text form would not keep every name and value.
    m_xGenericData.ReplaceTree(p_krOther.m_xGenericData.DB());
    m_xGenericData.DB().SetModified();
    m_bSaveGame = p_krOther.m_bSaveGame;
    return *this;
}

CLevelInfo::~CLevelInfo() = default;

void CLevelInfo::NotifyVarsChange()
{
    // A change event carries no time: subscribers only learn that it happened.
    Broadcast(CEvtPointer(AllocMessage(CEvtClass::MakeChannelTag("VARSCHG"), CMsgBlock::kiMinBytes, 0)));
}

int32_t CLevelInfo::GetNumPlayers() const
{
    return m_xSettings.GetValueInt(kpkNumPlayers);
}

void CLevelInfo::Reset()
{
    m_xSettings.Clear();
    for (CPlayerSlot& rxSlot : m_axSlots) {
        rxSlot.Reset();
    }
    m_bSaveGame = false;
    // Must come before DeleteChildren, while the nodes below the root still exist.
    CZslNodeLives::EndBelow(m_xGenericData.DB().GetRoot());
    m_xGenericData.DB().GetRoot()->DeleteChildren();
    m_iNumHumanPlayers = -1;
    m_iHumanPlayerMask = -1;
}

void CLevelInfo::SetNumPlayers(int32_t p_iNumPlayers)
{
    m_xSettings.SetValue(kpkNumPlayers, p_iNumPlayers);
}

YStr CLevelInfo::GetLevelCheckSumme() const
{
    // The value is not a computed sum: FinishLoad stores the level's file name without its
    // directory under this key.
    return m_xSettings.GetValue(kpkCheckSummeKey);
}

YStr CLevelInfo::GetLevelSetting() const
{
    return m_xSettings.GetValue(kpkSetting);
}

bool CLevelInfo::GetLockDiplomacy() const
{
    // The flag is kept as text, so a value such as "1" reads as unlocked.
    return m_xSettings.GetValue(kpkLockDiplomacy) == "true";
}

void CLevelInfo::SetLockDiplomacy(bool p_bLockDiplomacy)
{
    m_xSettings.SetValue(kpkLockDiplomacy, p_bLockDiplomacy ? "true" : "false");
}

void CLevelInfo::GetMapSize(int32_t& po_riW, int32_t& po_riH) const
{
    po_riW = m_xSettings.GetValueInt(kpkMapWidth);
    po_riH = m_xSettings.GetValueInt(kpkMapHeight);
}

bool CLevelInfo::IsMultiplayer() const
{
    // The fallback is "multiplayer" as well, so a level that has no map type entry counts as
    // multiplayer.
    return m_xGenericData.DB().GetValueS("Base/MapType", "multiplayer") == "multiplayer";
}

bool CLevelInfo::IsTutorial() const
{
    return m_xGenericData.DB().GetValueB("Base/Tutorial", false);
}

int32_t CLevelInfo::GetMaxPlayers() const
{
    return m_xGenericData.DB().GetValueI("Base/MaxPlayers", kiDefaultMaxPlayers);
}

YStr CLevelInfo::GetMapTypeName(int32_t p_iMapType)
{
    const int32_t iCount = static_cast<int32_t>(sizeof kapkMapTypeNames / sizeof kapkMapTypeNames[0]);
    // Type 0 gives "Northland" and 8 gives "Cave3"; 9 or a negative number gives an empty string.
    return p_iMapType >= 0 && p_iMapType < iCount ? YStr(kapkMapTypeNames[p_iMapType]) : YStr();
}

CPlayerSlot* CLevelInfo::GetPlayerSlot(CPlayerSlotID p_xSlotID)
{
    // A negative slot ID selects the extra slot, whereas the overload taking a plain index answers
    // nullptr for it. Both give nullptr from kiNumSlots upwards.
    return p_xSlotID.Get() < 0 ? &m_xExtraSlot : GetPlayerSlot(p_xSlotID.Get());
}

CPlayerSlot* CLevelInfo::GetPlayerSlot(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < kiNumSlots ? &m_axSlots[p_iIndex] : nullptr;
}

const CPlayerSlot* CLevelInfo::GetPlayerSlot(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < kiNumSlots ? &m_axSlots[p_iIndex] : nullptr;
}

CPlayerSlot* CLevelInfo::GetOwnerPlayerSlot(int32_t p_iOwner)
{
    for (CPlayerSlot& rxSlot : m_axSlots) {
        // The owner is matched against the slot's headquarters value, not its index, and the first
        // matching slot wins.
        if (rxSlot.GetHeadQuater() == p_iOwner) {
            return &rxSlot;
        }
    }
    return nullptr;
}

int32_t CLevelInfo::GetOwnerTeam(int32_t p_iOwner) const
{
    // Refusing negative owners up front keeps them from matching a slot that happens to hold the
    // same negative value.
    if (p_iOwner < 0 || p_iOwner >= kiNumSlots) {
        return -1;
    }
    for (const CPlayerSlot& krSlot : m_axSlots) {
        if (krSlot.GetHeadQuater() == p_iOwner) {
            return krSlot.GetTeam();
        }
    }
    return -1;
}

void CLevelInfo::UpdatePlayerCounts()
{
    m_iNumHumanPlayers = 0;
    m_iHumanPlayerMask = 0;
    for (int32_t i = 0; i < kiNumSlots; ++i) {
        if (m_axSlots[i].IsHuman()) {
            ++m_iNumHumanPlayers;
            // Bit i stands for slot i: humans in slots 0 and 3 give a count of 2 and a mask of 9.
            m_iHumanPlayerMask |= 1 << i;
        }
    }
}

int32_t CLevelInfo::GetNumHumanPlayers()
{
    UpdatePlayerCounts();
    return m_iNumHumanPlayers;
}

int32_t CLevelInfo::GetHumanPlayerMask()
{
    UpdatePlayerCounts();
    return m_iHumanPlayerMask;
}

void CLevelInfo::SetSaveGame(bool p_bSaveGame)
{
    m_bSaveGame = p_bSaveGame;
    // Both figures go back to -1, meaning not computed; the next getter call fills them in.
    m_iNumHumanPlayers = -1;
    m_iHumanPlayerMask = -1;
}

}  // namespace ZEM
