#pragma once
// The two containers of global items: the camera track, whose Camera items
// tile the time line from the first cut to the end, and the list of the
// other global items with its own day-time item.
#include "clnSeq/clnSeqElement.h"

#include <cstdint>
#include <memory>
#include <vector>

class CItemDayTime;

namespace Vesk {
class CCameraParams;
}

class CSeqCameraTrack final : public cln::ISeqGlobalOwner
{
public:
    explicit CSeqCameraTrack(CSequence& p_rxSequence);
    ~CSeqCameraTrack();
    CSeqCameraTrack(const CSeqCameraTrack&) = delete;
    CSeqCameraTrack& operator=(const CSeqCameraTrack&) = delete;

    // Takes a Camera item and re-tiles; any other kind is refused (logged)
    // and deleted. An item already held stays.
    bool Insert(std::unique_ptr<CSeqGlobalItem> p_pxItem);
    // Hands the item back, owner cleared; null when the track lacks it.
    std::unique_ptr<CSeqGlobalItem> Remove(CSeqGlobalItem& p_rxItem);
    void Clear();
    int32_t NumItems() const { return static_cast<int32_t>(m_vpxItems.size()); }
    CSeqGlobalItem* GetItem(int32_t p_iIndex) const;
    // Sorted by start; each item lasts until the next, the last until the
    // sequence's end.
    void Retile();

    // The Camera item with the greatest start not after the time (the later
    // one among equal starts); null when none.
    CSeqGlobalItem* FindActive(double p_fTime) const;
    void OnStop();

    // The camera saved when playback starts.
    Vesk::CCameraParams& GetSavedCamera() { return *m_pxCamera; }

    CSequence* GetSequence() const override { return &m_rxSequence; }
    void OnItemChanged(CSeqGlobalItem& p_rxItem) override;
    void Forget(CSeqGlobalItem& p_rxItem) override;

private:
    std::unique_ptr<Vesk::CCameraParams> m_pxCamera;
    std::vector<std::unique_ptr<CSeqGlobalItem>> m_vpxItems;
    CSequence& m_rxSequence;
    bool m_bRetiling = false;
};

class CSeqGlobalItemList final : public cln::ISeqGlobalOwner
{
public:
    // Its day-time item records the world's time of day and weather now.
    explicit CSeqGlobalItemList(CSequence& p_rxSequence);
    ~CSeqGlobalItemList();
    CSeqGlobalItemList(const CSeqGlobalItemList&) = delete;
    CSeqGlobalItemList& operator=(const CSeqGlobalItemList&) = delete;

    // Appends the item (taken from its former owner by the caller); an item
    // already held stays where it is. Camera items belong on the camera
    // track: refused (logged) and deleted.
    bool Insert(std::unique_ptr<CSeqGlobalItem> p_pxItem);
    std::unique_ptr<CSeqGlobalItem> Remove(CSeqGlobalItem& p_rxItem);
    void Clear();
    int32_t NumItems() const { return static_cast<int32_t>(m_vpxItems.size()); }
    CSeqGlobalItem* GetItem(int32_t p_iIndex) const;
    int32_t FindItem(const CSeqGlobalItem& p_krItem) const;

    CItemDayTime& GetDayTimeItem() { return *m_pxDayTime; }
    // -1 until the list was stepped.
    int32_t GetCurrentFrame() const { return m_iCurrentFrame; }
    void SetCurrentFrame(int32_t p_iFrame) { m_iCurrentFrame = p_iFrame; }
    // Set while a seek positions the list; cleared after every step.
    bool GetStepFlag() const { return m_bStep; }
    void SetStepFlag(bool p_bOn) { m_bStep = p_bOn; }
    // Every frame from the current one to the time's: items start on their
    // first frame, are updated with the time up to the frame before their
    // end frame and end on it. Time going back restarts the day-time item
    // and resets every item first.
    void Step(float p_fTime);
    // OnStop of every item.
    void OnStop();

    CSequence* GetSequence() const override { return &m_rxSequence; }
    void OnItemChanged(CSeqGlobalItem& p_rxItem) override { (void)p_rxItem; }
    void Forget(CSeqGlobalItem& p_rxItem) override;

private:
    // The frame's calls; returns the next frame up to the target at which
    // an item starts, runs or ends.
    int32_t StepFrame(int32_t p_iFrame, float p_fTime, int32_t p_iTarget);

    std::vector<std::unique_ptr<CSeqGlobalItem>> m_vpxItems;
    CSequence& m_rxSequence;
    int32_t m_iCurrentFrame = -1;
    std::unique_ptr<CItemDayTime> m_pxDayTime;
    bool m_bStep = false;
};
