/*
 * Holds a sequence's global items in two containers: a camera track whose items tile the timeline,
 * and a list of the other kinds that is stepped frame by frame. Both own their items and set
 * themselves as owner, so that an item can report back to its container. Shared helpers do the
 * adopting, taking out, deleting and forgetting, and clear the owner before an item is handed out
 * or deleted. In the list, Step walks from the last finished frame to the target, and StepFrame
 * decides which items get Start, Update or End on one frame.
 */
#include "clnSeq/clnSeqTracks.h"

#include "clnSeq/clnItemDayTime.h"
#include "clnSeq/clnSequence.h"
#include "veskCore/veskCamParams.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace {

using ItemVector = std::vector<std::unique_ptr<CSeqGlobalItem>>;

ItemVector::iterator SeqFindIn(ItemVector& p_rvpxItems, const CSeqGlobalItem& p_krItem)
{
    return std::find_if(p_rvpxItems.begin(), p_rvpxItems.end(), [&](const std::unique_ptr<CSeqGlobalItem>& p_krpxItem) {
        return p_krpxItem.get() == &p_krItem;
    });
}

// Hands the item back with its owner cleared; null when it is not there.
std::unique_ptr<CSeqGlobalItem> SeqTakeFrom(ItemVector& p_rvpxItems, CSeqGlobalItem& p_rxItem)
{
    const ItemVector::iterator xAt = SeqFindIn(p_rvpxItems, p_rxItem);
    if (xAt == p_rvpxItems.end()) {
        return nullptr;
    }
    std::unique_ptr<CSeqGlobalItem> pxItem = std::move(*xAt);
    p_rvpxItems.erase(xAt);
    pxItem->SetOwner(nullptr);
    return pxItem;
}

// An item already held stays where it is (the pointer given is that one).
void SeqAdopt(ItemVector& p_rvpxItems, std::unique_ptr<CSeqGlobalItem> p_pxItem, cln::ISeqGlobalOwner& p_rxOwner)
{
    // Both pointers own the same object in this case, so the new one is released and not left to
    // delete an item the vector still holds.
    if (SeqFindIn(p_rvpxItems, *p_pxItem) != p_rvpxItems.end()) {
        (void)p_pxItem.release();
        return;
    }
    p_pxItem->SetOwner(&p_rxOwner);
    p_rvpxItems.push_back(std::move(p_pxItem));
}

// Deletes the items without their calling back into the vector.
void SeqDeleteAll(ItemVector& p_rvpxItems)
{
    ItemVector vpxItems = std::move(p_rvpxItems);
    p_rvpxItems.clear();
    for (std::unique_ptr<CSeqGlobalItem>& rpxItem : vpxItems) {
        rpxItem->SetOwner(nullptr);
    }
}

// The destructor's notice: drop the pointer without deleting.
void SeqForgetIn(ItemVector& p_rvpxItems, CSeqGlobalItem& p_rxItem)
{
    const ItemVector::iterator xAt = SeqFindIn(p_rvpxItems, p_rxItem);
    // The item is already being destroyed, so the pointer is released first; a plain erase would
    // delete it a second time.
    if (xAt != p_rvpxItems.end()) {
        (void)xAt->release();
        p_rvpxItems.erase(xAt);
    }
}

// The items as they are now: a notice may change the vector.
std::vector<CSeqGlobalItem*> SeqItemOrder(const ItemVector& p_krvpxItems)
{
    std::vector<CSeqGlobalItem*> vpxItems;
    vpxItems.reserve(p_krvpxItems.size());
    for (const std::unique_ptr<CSeqGlobalItem>& krpxItem : p_krvpxItems) {
        vpxItems.push_back(krpxItem.get());
    }
    return vpxItems;
}

}  // namespace

CSeqCameraTrack::CSeqCameraTrack(CSequence& p_rxSequence)
    : m_pxCamera(std::make_unique<Vesk::CCameraParams>()), m_rxSequence(p_rxSequence)
{
}

CSeqCameraTrack::~CSeqCameraTrack()
{
    // Clearing here takes the owner off each item first; items destroyed by the vector's own
    // destructor would still point at this track.
    Clear();
}

bool CSeqCameraTrack::Insert(std::unique_ptr<CSeqGlobalItem> p_pxItem)
{
    // Null has to be caught here, because SeqAdopt dereferences the pointer.
    if (p_pxItem == nullptr || p_pxItem->GetKind() != SeqGlobalKind::Camera) {
        YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "the camera track takes Camera items only");
        return false;
    }
    SeqAdopt(m_vpxItems, std::move(p_pxItem), *this);
    Retile();
    return true;
}

std::unique_ptr<CSeqGlobalItem> CSeqCameraTrack::Remove(CSeqGlobalItem& p_rxItem)
{
    std::unique_ptr<CSeqGlobalItem> pxItem = SeqTakeFrom(m_vpxItems, p_rxItem);
    if (pxItem != nullptr) {
        Retile();
    }
    return pxItem;
}

void CSeqCameraTrack::Clear()
{
    SeqDeleteAll(m_vpxItems);
}

CSeqGlobalItem* CSeqCameraTrack::GetItem(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumItems() ? m_vpxItems[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

// Makes the cameras lie end to end: each lasts until the next one starts, and the last until the
// end of the sequence. Starts of 0, 4 and 10 in a sequence of length 30 give lengths of 4, 6 and
// 20.
void CSeqCameraTrack::Retile()
{
    // A length change that leads back here through OnItemChanged must not sort the vector while
    // the loop below walks it.
    if (m_bRetiling) {
        return;
    }
    m_bRetiling = true;
    // Stable, so cameras with the same start keep their order; all but the last of them get length
    // zero.
    std::stable_sort(m_vpxItems.begin(), m_vpxItems.end(),
                     [](const std::unique_ptr<CSeqGlobalItem>& p_krA, const std::unique_ptr<CSeqGlobalItem>& p_krB) {
                         return p_krA->GetStart() < p_krB->GetStart();
                     });
    for (size_t i = 0; i < m_vpxItems.size(); ++i) {
        const double fEnd = i + 1 < m_vpxItems.size() ? m_vpxItems[i + 1]->GetStart() : m_rxSequence.GetLength();
        const double fLength = fEnd - m_vpxItems[i]->GetStart();
        // A last camera that starts beyond the end of the sequence would come out negative and
        // gets zero.
        m_vpxItems[i]->SetLength(static_cast<float>(fLength > 0.0 ? fLength : 0.0), false);
    }
    m_bRetiling = false;
}

void CSeqCameraTrack::OnItemChanged(CSeqGlobalItem& p_rxItem)
{
    (void)p_rxItem;
    Retile();
}

void CSeqCameraTrack::Forget(CSeqGlobalItem& p_rxItem)
{
    SeqForgetIn(m_vpxItems, p_rxItem);
}

CSeqGlobalItemList::CSeqGlobalItemList(CSequence& p_rxSequence)
    : m_rxSequence(p_rxSequence), m_pxDayTime(std::make_unique<CItemDayTime>())
{
    // The day time item is kept outside m_vpxItems, so Clear and the index lookups do not touch
    // it.
    m_pxDayTime->SetOwner(this);
    m_pxDayTime->Capture();
}

CSeqGlobalItemList::~CSeqGlobalItemList()
{
    Clear();
    m_pxDayTime->SetOwner(nullptr);
}

bool CSeqGlobalItemList::Insert(std::unique_ptr<CSeqGlobalItem> p_pxItem)
{
    if (p_pxItem == nullptr || p_pxItem->GetKind() == SeqGlobalKind::Camera) {
        YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "Camera items belong on the camera track");
        return false;
    }
    SeqAdopt(m_vpxItems, std::move(p_pxItem), *this);
    return true;
}

std::unique_ptr<CSeqGlobalItem> CSeqGlobalItemList::Remove(CSeqGlobalItem& p_rxItem)
{
    return SeqTakeFrom(m_vpxItems, p_rxItem);
}

void CSeqGlobalItemList::Clear()
{
    SeqDeleteAll(m_vpxItems);
}

CSeqGlobalItem* CSeqGlobalItemList::GetItem(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumItems() ? m_vpxItems[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

int32_t CSeqGlobalItemList::FindItem(const CSeqGlobalItem& p_krItem) const
{
    for (int32_t i = 0; i < NumItems(); ++i) {
        if (m_vpxItems[static_cast<size_t>(i)].get() == &p_krItem) {
            return i;
        }
    }
    return -1;
}

void CSeqGlobalItemList::Forget(CSeqGlobalItem& p_rxItem)
{
    SeqForgetIn(m_vpxItems, p_rxItem);
}

// Picks the camera with the latest start not after the time, or null before the first one. Lengths
// play no part: with starts of 0, 4 and 10, time 7 gives the one at 4. Of equal starts the later
// in the vector wins.
CSeqGlobalItem* CSeqCameraTrack::FindActive(double p_fTime) const
{
    CSeqGlobalItem* pxBest = nullptr;
    for (const std::unique_ptr<CSeqGlobalItem>& krpxItem : m_vpxItems) {
        if (krpxItem->GetStart() <= p_fTime && (pxBest == nullptr || krpxItem->GetStart() >= pxBest->GetStart())) {
            pxBest = krpxItem.get();
        }
    }
    return pxBest;
}

void CSeqCameraTrack::OnStop()
{
    for (CSeqGlobalItem* pxItem : SeqItemOrder(m_vpxItems)) {
        pxItem->OnStop(m_rxSequence);
    }
}

void CSeqGlobalItemList::Step(float p_fTime)
{
    const int32_t iTarget = cln::SeqFrameF(p_fTime);
    // Time went backwards: the items are reset and the walk begins again from before frame 0,
    // since frames cannot be undone one by one.
    if (m_iCurrentFrame > iTarget) {
        m_pxDayTime->Start(m_rxSequence);
        m_iCurrentFrame = -1;
        for (CSeqGlobalItem* pxItem : SeqItemOrder(m_vpxItems)) {
            pxItem->Reset();
        }
    }
    if (m_iCurrentFrame >= iTarget) {
        m_iCurrentFrame = iTarget;
        m_bStep = false;
        return;
    }
    int32_t iFrame = cln::SeqNextBusyFrame(m_vpxItems, m_iCurrentFrame + 1, iTarget);
    while (m_iCurrentFrame < iTarget) {
        // Frames without work are jumped over. While the items of a frame run, m_iCurrentFrame
        // still holds the frame finished before it.
        const int32_t iNext = StepFrame(iFrame, p_fTime, iTarget);
        m_iCurrentFrame = iFrame;
        iFrame = iNext;
    }
    m_bStep = false;
}

// Runs one frame and returns the next one worth visiting, at most the target. An item on frames 4
// to 6 with target 10 gets Start and Update on 4, Update on 5 and End on 6; the next frame is then
// 10.
int32_t CSeqGlobalItemList::StepFrame(int32_t p_iFrame, float p_fTime, int32_t p_iTarget)
{
    int32_t iNext = p_iTarget;
    // By index: a call may add or remove items.
    for (size_t i = 0; i < m_vpxItems.size(); ++i) {
        // This refers to the item and not to its slot, so it stays good when a call inserts
        // another item and the vector grows.
        CSeqGlobalItem& rxItem = *m_vpxItems[i];
        const int32_t iStart = cln::SeqFrameF(rxItem.GetStart());
        const int32_t iEnd = cln::SeqFrameF(rxItem.GetStart() + rxItem.GetLength());
        if (iEnd > p_iFrame) {
            // Always later than p_iFrame, which keeps the loop in Step moving forward.
            iNext = std::min(iNext, std::max(iStart, p_iFrame + 1));
        }
        if (iStart > p_iFrame || p_iFrame > iEnd) {
            continue;
        }
        // The item is known to cover this frame, so this holds just on its first frame. Update is
        // given the target time, not the time of the frame being caught up.
        if (p_iFrame - 1 < iStart) {
            rxItem.Start(m_rxSequence);
            rxItem.Update(m_rxSequence, p_fTime);
        } else if (p_iFrame + 1 <= iEnd) {
            rxItem.Update(m_rxSequence, p_fTime);
        } else {
            rxItem.End(m_rxSequence);
        }
    }
    return iNext;
}

void CSeqGlobalItemList::OnStop()
{
    for (CSeqGlobalItem* pxItem : SeqItemOrder(m_vpxItems)) {
        pxItem->OnStop(m_rxSequence);
    }
}
