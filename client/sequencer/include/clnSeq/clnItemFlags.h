#pragma once
// A flag item switches visible parts of the actor's object on or off when
// it starts, and can set a building's age and the construction or
// destruction level. Its part list comes from the object's graphic class
// whenever it is bound to an actor.
#include "clnObjects/clnClntHndl.h"
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

struct SeqFlagEntry
{
    static constexpr int32_t kiNoChange = 0;
    static constexpr int32_t kiEnabled = 1;
    static constexpr int32_t kiDisabled = 2;

    YStr m_sName;
    // Set in the part-flag word when the part is switched off, and on.
    uint32_t m_dwOff = 0;
    uint32_t m_dwOn = 0;
    int32_t m_iMode = kiNoChange;
};

class CItemFlags : public CSeqItem
{
public:
    static constexpr uint32_t kiVersion = 1;
    static constexpr uint32_t kiSetVersion = 1;

    // The parts of a graphic class code; none for other codes.
    static std::vector<SeqFlagEntry> PartsOf(uint32_t p_dwClass);

    uint32_t GetTrackMask() const override { return cln::kdwSeqTrackEvent; }
    SeqItemKind GetKind() const override { return SeqItemKind::Flags; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    void ApplyToActor(double p_fSequenceStart) override { (void)p_fSequenceStart; }
    // With an actor, the part list is built anew from its object's class.
    void SetActor(CActor* p_pxActor, bool p_bAnnounce) override;
    void Start(CSequence& p_rxSequence) override;
    void DoYArc(YArc& p_rxArc) override;

    const std::vector<SeqFlagEntry>& GetEntries() const { return m_vxEntries; }
    // False when no entry has the name.
    bool SetMode(const YStr& p_krName, int32_t p_iMode);
    bool HasFlags() const { return m_bHasFlags != 0; }
    int32_t GetAge() const { return m_iAge; }
    void SetAge(int32_t p_iAge) { m_iAge = p_iAge; }
    int32_t GetConstruction() const { return m_iConstruction; }
    void SetConstruction(int32_t p_iLevel) { m_iConstruction = p_iLevel; }
    uint32_t GetClass() const { return m_dwClass; }

    // Whose rows: the item's own, or the actor's flags control, which
    // offers the level row to "Fiel" in place of "Towe".
    enum class ERows
    {
        Item,
        Actor
    };
    // The entries' rows, then the age row ("Bldg") and the level row
    // ("Towe", "Wall", "Ship", "Bldg"), numbered from 0.
    int32_t FlagRowCount(ERows p_eRows = ERows::Item) const;
    PropRowDesc GetFlagRow(int32_t p_iRow, ERows p_eRows = ERows::Item) const;
    void SetFlagRow(int32_t p_iRow, const YStr& p_krText, ERows p_eRows = ERows::Item);
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

private:
    void ApplyLevels(CClntHndl p_xObj) const;

    std::vector<SeqFlagEntry> m_vxEntries;
    int32_t m_bHasFlags = 0;
    int32_t m_iAge = -1;
    int32_t m_iConstruction = -1;
    uint32_t m_dwClass = 0;
};

class CItemPropCtrlFlags : public CItemPropCtrl
{
public:
    CItemPropCtrlFlags(cln::ISeqItemWindow* p_pxWindow, CItemFlags& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxFlags(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return m_rxFlags.FlagRowCount(); }
    PropRowDesc GetKindRow(int32_t p_iRow) override { return m_rxFlags.GetFlagRow(p_iRow); }
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override
    {
        m_rxFlags.SetFlagRow(p_iRow, p_krText);
        return true;
    }

private:
    CItemFlags& m_rxFlags;
};
