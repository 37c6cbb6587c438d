#include "clnSeq/clnActor.h"

#include "clnObjects/clnObj.h"
#include "clnSeq/clnSeqElement.h"
#include "zem/zemAttribs.h"

#include <algorithm>

CActor::CActor(CSequence& p_rxSequence, CObj& p_rxObj)
    : m_xObjGuid(p_rxObj.GetGuid()),
      m_sName(p_rxObj.GetName()),
      m_sClassName(p_rxObj.GetClassName()),
      m_dwObjType(p_rxObj.GetType()),
      m_xObj(p_rxObj.GetHandle()),
      m_pxSequence(&p_rxSequence)
{
    if (p_rxObj.GetAttribs() != nullptr) {
        m_pxAttribs = std::make_unique<ZEM::CAttribs>(*p_rxObj.GetAttribs());
    }
}

CActor::~CActor() = default;

CObj* CActor::GetObj() const
{
    return m_xObj.GetObj();
}

void CActor::AddItem(std::unique_ptr<CSeqItem> p_pxItem)
{
    if (p_pxItem == nullptr) {
        return;
    }
    CSeqItem& rxItem = *p_pxItem;
    m_vpxItems.push_back(std::move(p_pxItem));
    SortItems();
    rxItem.SetActor(this, true);
}

std::unique_ptr<CSeqItem> CActor::RemoveItem(CSeqItem& p_rxItem)
{
    const int32_t iIndex = FindItem(p_rxItem);
    if (iIndex < 0) {
        return nullptr;
    }
    std::unique_ptr<CSeqItem> pxItem = std::move(m_vpxItems[static_cast<size_t>(iIndex)]);
    m_vpxItems.erase(m_vpxItems.begin() + iIndex);
    pxItem->SetActor(nullptr, true);
    return pxItem;
}

CSeqItem* CActor::GetItem(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumItems() ? m_vpxItems[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

int32_t CActor::FindItem(const CSeqItem& p_krItem) const
{
    for (int32_t i = 0; i < NumItems(); ++i) {
        if (m_vpxItems[static_cast<size_t>(i)].get() == &p_krItem) {
            return i;
        }
    }
    return -1;
}

void CActor::OnItemChanged(CSeqItem& p_rxItem)
{
    (void)p_rxItem;
    SortItems();
}

void CActor::NotifyNextPositionItem(const CSeqItem& p_krItem)
{
    if ((p_krItem.GetTrackMask() & cln::kdwSeqTrackMove) == 0) {
        return;
    }
    for (int32_t i = FindItem(p_krItem) + 1; i > 0 && i < NumItems(); ++i) {
        CSeqItem& rxNext = *m_vpxItems[static_cast<size_t>(i)];
        if ((rxNext.GetTrackMask() & cln::kdwSeqTrackMove) != 0) {
            rxNext.OnAttached();
            return;
        }
    }
}

void CActor::Translate(const Vec3& p_krvBy)
{
    for (const std::unique_ptr<CSeqItem>& krpxItem : m_vpxItems) {
        krpxItem->Translate(p_krvBy);
        krpxItem->OnAttached();
    }
}

void CActor::SortItems()
{
    std::stable_sort(m_vpxItems.begin(), m_vpxItems.end(),
                     [](const std::unique_ptr<CSeqItem>& p_krA, const std::unique_ptr<CSeqItem>& p_krB) {
                         return p_krA->GetStart() < p_krB->GetStart();
                     });
}
