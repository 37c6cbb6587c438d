#pragma once
// The part of a player that the client and the game server share: id, team
// and slot, the typed attribute set, the tech-tree definition with its
// evaluated tree, a graphics prefix and the player's script-side state.
// Player state arrives in "ObjInfo" records of one chunk per update flag;
// saved games keep a player as sub-chunks of a chunk container.
#include "veskLogic/veskTechTree.h"
#include "veskLogic/veskTechTreeDef.h"
#include "yem/yStr.h"
#include "zem/zemAttribs.h"
#include "zem/zemPlayerSlotID.h"

#include <cstdint>
#include <memory>

class CUOFFileReader;
class CUOFReadChunk;
class CUOFWriteChunk;

namespace ZEM {

class CObjBase;
class CPlayerSlot;

extern const char* const kpkPlayerBaseChannel;

// The player's script instance as the script bindings present it.
class CPlayerScriptObject
{
public:
    virtual ~CPlayerScriptObject() = default;
    virtual YStr GetClassName() const = 0;
    virtual void OnInit() = 0;
    // Writes the script's state into the chunk it is given.
    virtual bool Save(CUOFWriteChunk& po_rxChunk) = 0;
    // Called once per sub-chunk of the script's saved state.
    virtual bool Load(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk) = 0;
};

class CPlayerBase
{
public:
    // Player update flags; they also type the chunks of an "ObjInfo" record.
    static constexpr uint32_t UF_ID = 1;
    static constexpr uint32_t UF_SlotID = 2;
    static constexpr uint32_t UF_Attribs = 4;
    static constexpr uint32_t UF_TechTree = 8;
    static constexpr uint32_t UF_TeamID = 16;
    static constexpr uint32_t UF_All = 31;
    // The attribute chunk's size for a player without attribute set.
    static constexpr int32_t kiNoAttribs = -1;

    CPlayerBase();
    CPlayerBase(const CPlayerBase&) = delete;
    CPlayerBase& operator=(const CPlayerBase&) = delete;

    // ---- virtual operations, in this order ----
    // UF_TechTree makes the next GetPlayerTechTree evaluate again.
    virtual void OnChanged(uint32_t p_dwMask);
    virtual void BuildTechTree(Vesk::CTechTree& po_rxTree) = 0;
    virtual void SetScriptObject(CPlayerScriptObject* p_pxObject) { m_pxScriptObject = p_pxObject; }
    virtual CPlayerScriptObject* GetScriptObject() const { return m_pxScriptObject; }
    virtual ~CPlayerBase();
    // InitAttribs, InitHook, then the script's OnInit.
    virtual void Init();
    virtual void OnInit() {}
    virtual void SetID(int32_t p_iID) { m_iID = p_iID; }
    virtual CPlayerSlot* GetPlayerSlot() = 0;
    // Creates the attribute set (SetAttribs).
    virtual void InitAttribs() = 0;
    virtual void DoneAttribs() { m_pxAttribs.reset(); }
    virtual void InitHook() {}

    // ---- fields ----
    int32_t GetID() const { return m_iID; }
    int32_t GetTeamID() const { return m_iTeamID; }
    void SetTeamID(int32_t p_iID) { m_iTeamID = p_iID; }
    CPlayerSlotID GetPlayerSlotID() const { return m_xSlotID; }
    void SetPlayerSlotID(CPlayerSlotID p_xSlotID) { m_xSlotID = p_xSlotID; }
    const YStr& GetGfxPrefix() const { return m_sGfxPrefix; }
    void SetGfxPrefix(const YStr& p_krPrefix) { m_sGfxPrefix = p_krPrefix; }
    // Null without attribute set.
    CAttribs* GetAttribs() const { return m_pxAttribs.get(); }
    // Gives the set its key manager, keeping its type; nothing without set.
    void SetAttribKeyMgr(CAttribKeyMgr* p_pxKeyMgr);
    // The script object's class name, "CPlayerBase" without one.
    YStr GetClassName() const;

    // 1.0 without attribute set or key; setters need a set.
    float GetPlayerAttackFactor() const;
    void SetPlayerAttackFactor(float p_fFactor);
    float GetPlayerDefenseFactor() const;
    void SetPlayerDefenseFactor(float p_fFactor);

    // ---- tech tree ----
    Vesk::CTechTreeDef& GetPlayerTechTreeDef() { return m_xTechTreeDef; }
    // Evaluated again when the definition changed since.
    const Vesk::CTechTree& GetPlayerTechTree();
    // Whether a child of "RevLookUp/BLDG/<class>" names a node of the
    // object's tree that is visible.
    bool CanProduceUnit(const CObjBase& p_krObj);

    // ---- "ObjInfo" records ----
    // Applies a record of p_iLength bytes; returns the flags of the chunks
    // applied. A record that ends inside a chunk stops there, logged.
    uint32_t ReadObjInfo(const uint8_t* p_pkData, int32_t p_iLength);
    // The record's size; with a buffer of at least that capacity the record
    // is written too. -1, nothing written, when the capacity is short.
    int32_t WriteObjInfo(uint32_t p_dwFlags, uint8_t* po_pOut, int32_t p_iCapacity, bool p_bClearChanges);

    // ---- saved games ----
    // Sub-chunks "base", "TT", "Attr" and "ZSL" of the player's chunk.
    bool SavePlayer(CUOFWriteChunk& po_rxChunk);
    // Reads them in stored order; false, logged, for damaged chunks and
    // failed script loads.
    bool LoadPlayer(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk);

protected:
    void SetAttribs(std::unique_ptr<CAttribs> p_pxAttribs) { m_pxAttribs = std::move(p_pxAttribs); }

private:
    class CTechTreeWatch : public Vesk::CTechTreeListener
    {
    public:
        explicit CTechTreeWatch(CPlayerBase* p_pxPlayer) : m_pxPlayer(p_pxPlayer) {}
        void OnTechTreeDefChanged() override { m_pxPlayer->OnChanged(UF_TechTree); }

    private:
        CPlayerBase* m_pxPlayer;
    };

    float GetFactor(const char* p_pkKey) const;
    void SetFactor(const char* p_pkKey, float p_fFactor);
    bool ReadObjInfoChunk(uint32_t p_dwType, const uint8_t* p_pkData, int32_t p_iLength, int32_t& po_riUsed);
    bool ReadSizedChunk(uint32_t p_dwType, const uint8_t* p_pkData, int32_t p_iLength, int32_t& po_riUsed);
    bool LoadSubChunk(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk);
    bool LoadScriptChunks(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk);

    CTechTreeWatch m_xTechTreeWatch;
    bool m_bTreeValid = false;
    Vesk::CTechTree m_xTechTree;
    int32_t m_iID = -2;
    int32_t m_iTeamID = -1;
    CPlayerSlotID m_xSlotID;
    std::unique_ptr<CAttribs> m_pxAttribs;
    Vesk::CTechTreeDef m_xTechTreeDef;
    YStr m_sGfxPrefix;
    CPlayerScriptObject* m_pxScriptObject = nullptr;
};

}  // namespace ZEM
