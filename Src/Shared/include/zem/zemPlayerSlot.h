#pragma once
// One player slot of a level: who plays it (name, type), with which team,
// tribe, colour and hit points, which owner id it stands for and whether
// the player is ready. Everything lives in the stamped attribute set as
// text, so that slot changes travel like any other game attribute change.
#include "zem/zemGameAttribs.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>

namespace ZEM {

class CLevelInfo;

class CPlayerSlot : public CGameAttribs
{
public:
    static constexpr const char* kpkName = "name";
    static constexpr const char* kpkType = "type";
    static constexpr const char* kpkTeam = "team";
    static constexpr const char* kpkTribe = "tribe";
    static constexpr const char* kpkReady = "ready";
    static constexpr const char* kpkColor = "color";
    static constexpr const char* kpkHP = "hp_value";
    static constexpr const char* kpkHeadQuater = "headquater";
    static constexpr const char* kpkHuman = "human";
    static constexpr const char* kpkInvalid = "invalid";
    // Older level streams put one unused int32 before each slot.
    static constexpr int32_t kiLegacyVersion = 0x30000;

    CPlayerSlot(CLevelInfo* p_pxLevelInfo, int32_t p_iIndex);
    // Slots are bound to their level; assigning takes the attributes only.
    CPlayerSlot(const CPlayerSlot&) = delete;
    CPlayerSlot& operator=(const CPlayerSlot& p_krOther);

    // A slot never empties: clearing it is a reset.
    void Clear() override { Reset(); }
    // Every entry unchanged, then the free-slot values; the name and keys
    // of other scripts stay.
    virtual void Reset();
    void DoYArc(YArc& p_rxArc) override;

    CLevelInfo* GetLevelInfo() const { return m_pxLevelInfo; }
    int32_t GetPlayerSlotID() const { return m_iIndex; }

    YStr GetName() const { return GetValue(kpkName); }
    YStr GetType() const { return GetValue(kpkType); }
    YStr GetTribe() const { return GetValue(kpkTribe); }
    int32_t GetTeam() const { return GetValueInt(kpkTeam); }
    int32_t GetColor() const { return GetValueInt(kpkColor); }
    int32_t GetHP() const { return GetValueInt(kpkHP); }
    int32_t GetHeadQuater() const { return GetValueInt(kpkHeadQuater); }
    int32_t GetOwner() const { return GetHeadQuater(); }
    // Exact, case-sensitive comparisons of the type text.
    bool IsHuman() const { return GetType() == kpkHuman; }
    bool IsFree() const { return GetType() == kpkInvalid; }
    bool IsAIPlayer() const { return !IsHuman() && !IsFree(); }
    bool IsReady() const { return GetValue(kpkReady) == "true"; }

    void SetName(const YStr& p_krName) { SetValue(kpkName, p_krName); }
    void SetType(const YStr& p_krType) { SetValue(kpkType, p_krType); }
    void SetTribe(const YStr& p_krTribe) { SetValue(kpkTribe, p_krTribe); }
    void SetTeam(int32_t p_iTeam) { SetValue(kpkTeam, p_iTeam); }
    void SetColor(int32_t p_iColor) { SetValue(kpkColor, p_iColor); }
    void SetHP(int32_t p_iHP) { SetValue(kpkHP, p_iHP); }
    void SetHeadQuater(int32_t p_iHQ) { SetValue(kpkHeadQuater, p_iHQ); }
    void SetReady(bool p_bReady) { SetValue(kpkReady, p_bReady ? "true" : "false"); }

    // Name, index, owner, team, tribe and colour to the dump output.
    void Dump() const;
    // Ends with the slot (with its level information).
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }

private:
    CLevelInfo* m_pxLevelInfo;
    int32_t m_iIndex;
    CZslScriptLife m_xScriptLife;
};

}  // namespace ZEM
