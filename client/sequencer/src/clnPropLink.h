#pragma once
// The link row of the item property view: a choice of "NoChange", "Clear"
// and the current link, and a "..." button opening a tree of the
// sequence's actors and the linkable graphics. Actors are shown by name and
// reported by their GUID text, which the link item resolves.
#include "clnPropRows.h"
#include "wefa/wefaItemData.h"
#include "wefa/wefaTreeCtrl.h"
#include "yem/yGuid.h"
#include "yem/yPropDB.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSequence;

class CPropLinkList : public CPropChoice
{
public:
    explicit CPropLinkList(int32_t p_iRow) : CPropChoice(p_iRow) {}
    // "NoChange", "Clear" and the current link: an actor's GUID text shows
    // as the actor's name.
    void FillLinks(const YStr& p_krLink, const CSequence* p_pkSequence);

protected:
    YStr ReportText(const YStr& p_krShown) const override;

private:
    YStr m_sActorName;
    YStr m_sActorGuid;
};

class CPropLink : public Weve::CWindow
{
public:
    CPropLink(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krLink, const YStr& p_krActorGuid);
    YStr GetClassDescription() const override { return "CPropLink"; }
    // The "..." button: the chooser pop-up on the desktop.
    void OpenPopup();
    // A choice of the pop-up.
    void Choose(const YStr& p_krText);

    CPropLinkList* GetList() const { return m_pxList; }
    const CGuid& GetActorGuid() const { return m_xActor; }

private:
    int32_t m_iRow;
    CGuid m_xActor;
    CPropLinkList* m_pxList = nullptr;
};

// What a leaf of the chooser tree carries.
class CPropLinkData : public Weve::CItemData
{
public:
    static constexpr int32_t kiActor = 0;
    static constexpr int32_t kiText = 1;

    int32_t m_iKind = kiText;
    CGuid m_xGuid;
    YStr m_sText;
};

class CPropLinkPopup;

class CPropLinkTree : public Weve::CTreeCtrl
{
public:
    explicit CPropLinkTree(CPropLinkPopup& p_rxPopup) : m_rxPopup(p_rxPopup) {}
    bool OnLButtonDoubleClick() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;

private:
    CPropLinkPopup& m_rxPopup;
};

class CPropLinkPopup : public Weve::CWindow
{
public:
    // Deeper graphic groups are left out.
    static constexpr int32_t kiMaxDepth = 16;

    // Actors of the sequence but the one edited; the graphics below the
    // node (null: none).
    CPropLinkPopup(Weve::CWindowHandle p_iOwner, const CSequence* p_pkSequence, const CGuid& p_krSkip,
                   const CPropDB::CNode* p_pkGraphics);
    ~CPropLinkPopup() override;
    YStr GetClassDescription() const override { return "CPropLinkPopup"; }
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;

    // A leaf reports to the owner and closes the pop-up; a branch does nothing.
    void Choose(int32_t p_iItem);
    CPropLinkTree* GetTree() const { return m_pxTree; }

private:
    void AddGraphics(int32_t p_iParent, const CPropDB::CNode& p_krNode, int32_t p_iDepth);
    CPropLinkData* NewData(int32_t p_iKind);

    Weve::CWindowHandle m_iOwner;
    CPropLinkTree* m_pxTree = nullptr;
    std::vector<std::unique_ptr<CPropLinkData>> m_vpxData;
};
