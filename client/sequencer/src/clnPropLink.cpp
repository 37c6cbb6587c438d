/*
 * Shows a link as a drop list with a "..." button that opens a modal tree of link targets. A pick
 * in the list is reported by CPropChoice::OnChange, with ReportText turning an actor's name back
 * into its GUID text. A pick in the tree goes to the pop-up, which finds the owning row by its
 * window handle and lets that row report. The sequence is asked from the host again for each new
 * row and each opened pop-up, and may be null both times.
 */
#include "clnPropLink.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemPropView.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqLinkNames.h"
#include "clnSeq/clnSequence.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace {

// Both texts are shown and reported unchanged, and FillLinks compares the current link with them.
constexpr const char* kpkPropNoChange = "NoChange";
constexpr const char* kpkPropClear = "Clear";

const CSequence* PropModeSequence()
{
    cln::ISeqMode* pxMode = cln::ISeqHost::Get().GetMode();
    return pxMode != nullptr ? pxMode->GetSequence() : nullptr;
}

// The "..." button of a link row.
class CPropLinkButton : public CPropFixedButton<Weve::CButton>
{
public:
    // The button is a child of the row it refers to. It takes pixels 160 to 180 of the row's 180,
    // after the label (0 to 70) and the list (70 to 150).
    explicit CPropLinkButton(CPropLink& p_rxOwner) : CPropFixedButton(YPnt(160, 0), YStr("...")), m_rxOwner(p_rxOwner)
    {
        SetSize(20, 20);
    }
    bool OnClick() override
    {
        m_rxOwner.OpenPopup();
        return true;
    }

private:
    CPropLink& m_rxOwner;
};

}  // namespace

void CPropLinkList::FillLinks(const YStr& p_krLink, const CSequence* p_pkSequence)
{
    YStr sShown = p_krLink;
    const CActor* pkActor = p_pkSequence != nullptr ? p_pkSequence->GetActor(CGuid(p_krLink.c_str())) : nullptr;
    // The name and GUID are remembered as a pair for ReportText. An empty link never becomes an
    // actor, whatever the lookup returned.
    if (pkActor != nullptr && !p_krLink.IsEmpty()) {
        sShown = pkActor->GetName();
        m_sActorName = sShown;
        m_sActorGuid = pkActor->GetGuid().ToString();
    }
    std::vector<YStr> vsEntries = {"&nosort", kpkPropNoChange, kpkPropClear};
    // The current link becomes a fourth entry only if it is neither empty nor one of the two fixed
    // texts, which would then be listed twice.
    if (sShown != kpkPropNoChange && sShown != kpkPropClear && !sShown.IsEmpty()) {
        vsEntries.push_back(sShown);
    }
    Fill(vsEntries, sShown);
}

// Only the name stored by FillLinks is translated; the fixed texts and links that matched no actor
// go out as shown.
YStr CPropLinkList::ReportText(const YStr& p_krShown) const
{
    return !m_sActorName.IsEmpty() && p_krShown == m_sActorName ? m_sActorGuid : p_krShown;
}

// p_krActorGuid names the actor to leave out of the pop-up's tree; p_krLink is the link's current
// value.
CPropLink::CPropLink(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krLink, const YStr& p_krActorGuid)
    : m_iRow(p_iRow), m_xActor(p_krActorGuid.c_str())
{
    SetSize(180, 20);
    auto* pxLabel = new Weve::CStaticCtrl(YPnt(0, 0), p_krLabel, Weve::CStaticCtrl::TA_Left);
    pxLabel->SetSize(70, 20);
    AddChild(pxLabel);
    m_pxList = new CPropLinkList(p_iRow);
    m_pxList->SetPos(70, 0);
    m_pxList->SetSize(80, 20);
    m_pxList->FillLinks(p_krLink, PropModeSequence());
    AddChild(m_pxList);
    AddChild(new CPropLinkButton(*this));
}

void CPropLink::OpenPopup()
{
    Weve::CWindow* pxDesktop = cln::ISeqHost::Get().GetDesktopWindow();
    if (pxDesktop == nullptr) {
        YLogHook::Log(CItemPropView::kpkLogChannel, kiLogWarn, "no desktop for the link chooser");
        return;
    }
    // The pop-up gets this row's handle rather than a pointer, since the row may be gone by the
    // time the user picks something.
    auto* pxPopup = new CPropLinkPopup(GetHandle(), PropModeSequence(), m_xActor,
                                       cln::CSeqLinkNames::Shared().FindNode("LinkedGraphics"));
    pxDesktop->AddChild(pxPopup);
    Weve::CWindowMgr::Get().BringWindowToTop(pxPopup->GetHandle(), true);
    Weve::CWindowMgr::Get().SetModal(pxPopup);
}

// Reports directly, without going through the list, so the list's shown text is not changed here.
void CPropLink::Choose(const YStr& p_krText)
{
    cln::PropReport(*this, m_iRow, p_krText);
}

bool CPropLinkTree::OnLButtonDoubleClick()
{
    // Choose may end in Destroy for the pop-up that owns this tree, so no member is used after it.
    m_rxPopup.Choose(GetSelectedItem());
    return true;
}

bool CPropLinkTree::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // The tree covers all but a 5 pixel border of the pop-up. Passing this message on lets it
    // close the pop-up from over the tree as well.
    if (p_krMsg && p_krMsg->GetClass() == Weve::UIMsg::sMRUp) {
        return m_rxPopup.DispatchMessage(p_krMsg);
    }
    return CTreeCtrl::DispatchMessage(p_krMsg);
}

CPropLinkPopup::CPropLinkPopup(Weve::CWindowHandle p_iOwner, const CSequence* p_pkSequence, const CGuid& p_krSkip,
                               const CPropDB::CNode* p_pkGraphics)
    : m_iOwner(p_iOwner)
{
    SetSize(200, 300);
    m_pxTree = new CPropLinkTree(*this);
    m_pxTree->SetPos(5, 5);
    m_pxTree->SetSize(190, 290);
    AddChild(m_pxTree);
    const int32_t iActors = m_pxTree->AddItem(0, "Actors");
    for (int32_t i = 0; p_pkSequence != nullptr && i < p_pkSequence->NumActors(); ++i) {
        const CActor* pkActor = p_pkSequence->GetActor(i);
        // The actor being edited is skipped, so it is not offered as its own link target.
        if (pkActor->GetGuid() != p_krSkip) {
            CPropLinkData* pxData = NewData(CPropLinkData::kiActor);
            pxData->m_xGuid = pkActor->GetGuid();
            m_pxTree->AddItem(iActors, pkActor->GetName(), pxData, {});
        }
    }
    const int32_t iGraphics = m_pxTree->AddItem(0, "GFX");
    if (p_pkGraphics != nullptr) {
        AddGraphics(iGraphics, *p_pkGraphics, 0);
    }
}

// C++ destroys the members before the base class destructor runs, so children left to the base
// would outlive m_vpxData.
CPropLinkPopup::~CPropLinkPopup()
{
    // The tree refers to the leaves' data, which goes with this window.
    DeleteAllChildren();
}

// Each entry is allocated on its own, so the returned pointer stays valid when the vector grows.
// The pop-up keeps ownership.
CPropLinkData* CPropLinkPopup::NewData(int32_t p_iKind)
{
    m_vpxData.push_back(std::make_unique<CPropLinkData>());
    m_vpxData.back()->m_iKind = p_iKind;
    return m_vpxData.back().get();
}

// A node without children becomes a leaf that shows its name and carries its value; other nodes
// become branches without data. The first call has depth 0. A call at depth 16 still adds leaves
// but skips groups with all they contain, which bounds the recursion.
void CPropLinkPopup::AddGraphics(int32_t p_iParent, const CPropDB::CNode& p_krNode, int32_t p_iDepth)
{
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CPropDB::CNode* pkChild = p_krNode.GetChild(i);
        if (pkChild->NumChildren() == 0) {
            CPropLinkData* pxData = NewData(CPropLinkData::kiText);
            pxData->m_sText = pkChild->Value();
            m_pxTree->AddItem(p_iParent, pkChild->Name(), pxData, {});
        } else if (p_iDepth < kiMaxDepth) {
            AddGraphics(m_pxTree->AddItem(p_iParent, pkChild->Name()), *pkChild, p_iDepth + 1);
        }
    }
}

void CPropLinkPopup::Choose(int32_t p_iItem)
{
    // Branches, including the "Actors" and "GFX" headings, carry no data, so the cast gives null
    // and the pop-up stays open.
    const auto* pkData = dynamic_cast<const CPropLinkData*>(m_pxTree->GetItemData(p_iItem));
    if (pkData == nullptr) {
        return;
    }
    // If the row no longer exists the pick is dropped, but the pop-up still closes.
    auto* pxOwner = dynamic_cast<CPropLink*>(Weve::CWindowMgr::Get().GetWindow(m_iOwner));
    if (pxOwner != nullptr) {
        pxOwner->Choose(pkData->m_iKind == CPropLinkData::kiActor ? pkData->m_xGuid.ToString() : pkData->m_sText);
    }
    // This comes last because pkData belongs to this pop-up.
    Destroy();
}

bool CPropLinkPopup::DispatchMessage(const CEvtPointer& p_krMsg)
{
    // Closes the pop-up without reporting anything, which is the way to cancel.
    if (p_krMsg && p_krMsg->GetClass() == Weve::UIMsg::sMRUp) {
        Destroy();
        return true;
    }
    return CWindow::DispatchMessage(p_krMsg);
}
