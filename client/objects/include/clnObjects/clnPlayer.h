#pragma once
// CPlayer: the client's record of a player (the game mode's script class of
// that name) over the shared player base, with the handle lists the game
// mode's object bookkeeping fills. CPlayerSlots: the mode's colour slot of
// each player index.
#include "clnObjects/clnObjList.h"
#include "zem/zemPlayerBase.h"

#include <cstdint>
#include <functional>

namespace ZEM {
class CAttribKeyMgr;
class CLevelInfo;
}  // namespace ZEM

class CPlayer : public ZEM::CPlayerBase
{
public:
    // The player table of the current mode as the players see it.
    class ITable
    {
    public:
        virtual ~ITable() = default;
        // The current mode's level information while the mode is a game
        // mode; null otherwise.
        virtual ZEM::CLevelInfo* GetGameLevelInfo() = 0;
    };
    static void SetTable(ITable* p_pxTable);

    CPlayer() = default;
    ~CPlayer() override = default;

    // The tech tree manager's tree for the player's definition.
    void BuildTechTree(Vesk::CTechTree& po_rxTree) override;
    // The game mode's slot of the player's slot id, the extra slot for a
    // negative id; null without a game mode or for ids from 8 on.
    ZEM::CPlayerSlot* GetPlayerSlot() override;
    // A new set with the definition's key manager (group 0), if it has one.
    void InitAttribs() override;
    // The key manager of the player's definition data.
    void SetDefinitionKeyMgr(ZEM::CAttribKeyMgr* p_pxKeyMgr) { m_pxKeyMgr = p_pxKeyMgr; }

    int32_t GetValue() const { return m_iValue; }
    void SetValue(int32_t p_iValue) { m_iValue = p_iValue; }
    CObjList& GetCharacters() { return m_axLists[0]; }
    CObjList& GetBuildings() { return m_axLists[1]; }
    CObjList& GetAnimals() { return m_axLists[2]; }
    CObjList& GetVehicles() { return m_axLists[3]; }
    CObjList& GetShips() { return m_axLists[4]; }
    CObjList& GetAllObjects() { return m_axLists[5]; }

    // Every gain and loss goes to the sink (the subscriptions' object
    // changes) as the handle and one change type; none: not recorded.
    using FChangeSink = std::function<void(CClntHndl p_xHandle, uint32_t p_dwChange)>;
    void SetChangeSink(FChangeSink p_fnSink) { m_fnChanges = std::move(p_fnSink); }
    bool HasChangeSink() const { return static_cast<bool>(m_fnChanges); }
    void AddObject(CClntHndl p_xHandle);
    void RemoveObject(CClntHndl p_xHandle);

private:
    static constexpr int32_t kiTypeLists = 5;
    static constexpr int32_t kiAllObjects = 5;

    // The type list of an object type; -1 for none.
    static int32_t TypeListOf(uint32_t p_dwType);
    void Record(CClntHndl p_xHandle, uint32_t p_dwChange);

    int32_t m_iValue = 0;
    ZEM::CAttribKeyMgr* m_pxKeyMgr = nullptr;
    CObjList m_axLists[6];
    FChangeSink m_fnChanges;
};

class CPlayerSlots
{
public:
    static constexpr int32_t kiPlayers = 8;

    // The colour slot of a player index 0..7; -1 for any other index.
    int32_t GetEntry(int32_t p_iPlayer) const
    {
        return p_iPlayer >= 0 && p_iPlayer < kiPlayers ? m_aiEntries[p_iPlayer] : -1;
    }
    void SetEntry(int32_t p_iPlayer, int32_t p_iSlot)
    {
        if (p_iPlayer >= 0 && p_iPlayer < kiPlayers) {
            m_aiEntries[p_iPlayer] = p_iSlot;
        }
    }

private:
    int32_t m_aiEntries[kiPlayers] = {0, 1, 2, 3, 4, 5, 6, 7};
};
