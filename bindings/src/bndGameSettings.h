#pragma once
// What scripts read of a game: its named settings and its tech-tree
// filters. The shared game base and the client's game keep both but are
// unrelated classes, so their natives share this view.
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeDef.h"
#include "yem/yStr.h"
#include "zem/zemGameAttribs.h"

#include <cstdint>

namespace bnd {

class CBndGameSettings
{
public:
    CBndGameSettings(ZEM::CGameAttribs& p_rxSettings, Vesk::CTechTreeDef& p_rxFilters)
        : m_rxSettings(p_rxSettings), m_rxFilters(p_rxFilters)
    {
    }

    YStr GetAttrib(const YStr& p_krName) const { return m_rxSettings.GetValue(p_krName); }
    int32_t GetAttribInt(const YStr& p_krName) const { return m_rxSettings.GetValueInt(p_krName); }
    bool GetAllowHandicap() const { return Bool("AllowHandicap"); }
    bool GetChooseHQ() const { return Bool("ChooseHQ"); }
    int32_t GetCredits() const { return Int("Credits"); }
    int32_t GetDefenderTimer() const { return Int("DefenderTimer"); }
    bool GetDiplomacyLocked() const { return Bool("DiplomacyLocked"); }
    bool GetDisableWarpgate() const { return Bool("DimGateForbidden"); }
    bool GetFOWEnabled() const { return Bool("FOWEnabled"); }
    YStr GetGameMode() const { return Text("GameMode"); }
    YStr GetName() const { return Text("GameName"); }
    int32_t GetNumTeams() const { return Int("NumTeams"); }
    YStr GetPassword() const { return Text("Password"); }
    YStr GetServerIP() const { return Text("ServerIP"); }
    int32_t GetServerPort() const { return Int("ServerPort"); }
    int32_t GetType() const { return Int("GameType"); }
    // The tech tree manager's tree for the game's filters.
    Vesk::CTechTree GetGlobalTechTree() const;
    Vesk::CTechTreeDef* GetGlobalTechTreeDef() const { return &m_rxFilters; }

private:
    YStr Text(const char* p_pkKey) const { return m_rxSettings.GetValue(YStr(p_pkKey)); }
    int32_t Int(const char* p_pkKey) const { return m_rxSettings.GetValueInt(YStr(p_pkKey)); }
    bool Bool(const char* p_pkKey) const { return m_rxSettings.GetValueBool(YStr(p_pkKey)); }

    ZEM::CGameAttribs& m_rxSettings;
    Vesk::CTechTreeDef& m_rxFilters;
};

}  // namespace bnd
