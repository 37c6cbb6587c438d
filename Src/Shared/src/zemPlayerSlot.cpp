/*
 * Keeps a player slot's settings as named game attributes, while its index and level info stay
 * outside that set. Reset fills in the defaults.
 */
#include "zem/zemPlayerSlot.h"

#include "yem/yArc.h"
#include "zem/zemLog.h"

namespace ZEM {

CPlayerSlot::CPlayerSlot(CLevelInfo* p_pxLevelInfo, int32_t p_iIndex) : m_pxLevelInfo(p_pxLevelInfo), m_iIndex(p_iIndex)
{
}

CPlayerSlot& CPlayerSlot::operator=(const CPlayerSlot& p_krOther)
{
    // Copies the attributes alone: slot 3 assigned from slot 1 is still slot 3, in its own level.
    CGameAttribs::operator=(p_krOther);
    return *this;
}

void CPlayerSlot::Reset()
{
    // Done before the defaults are set; afterwards it would wipe any stamp they leave.
    for (CGameAttribEntry& rxEntry : m_axEntries) {
        rxEntry.m_dwStamp = CGameAttribEntry::kdwUnchanged;
    }
    SetValue(kpkType, kpkInvalid);
    SetValue(kpkReady, "false");
    SetValue(kpkTribe, "");
    SetValue(kpkTeam, -1);
    SetValue(kpkColor, 0);
    SetValue(kpkHP, 100);
    SetValue(kpkHeadQuater, m_iIndex);
}

void CPlayerSlot::DoYArc(YArc& p_rxArc)
{
    // The legacy layout has one extra integer in front, which must be consumed for the attributes
    // to line up.
    if (p_rxArc.Reading() && p_rxArc.GetVersion() == kiLegacyVersion) {
        int32_t iUnused = 0;
        ::DoYArc(p_rxArc, iUnused);
    }
    CGameAttribs::DoYArc(p_rxArc);
}

void CPlayerSlot::Dump() const
{
    DumpPrint("Name: %s", GetName().c_str());
    DumpPrint("ID: %d", m_iIndex);
    DumpPrint("Owner: %d", GetOwner());
    DumpPrint("Team: %d", GetTeam());
    DumpPrint("Tribe: %s", GetTribe().c_str());
    DumpPrint("Color: %d", GetColor());
}

}  // namespace ZEM
