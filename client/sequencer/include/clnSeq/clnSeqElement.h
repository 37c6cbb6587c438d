#pragma once
// The elements of a cut-scene: the base every element derives from, the
// items on an actor's tracks and the global items. Their virtual
// operations are the contract every item kind fills in.
#include "clnSeq/clnSeqKinds.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CActor;
class CItemPropCtrl;
class CPropCtrl;
class CMsgBlock;
class CObj;
class CSequence;
class YArc;
struct SeqKeyEntry;

namespace ZEM {
class CVisualisationPath;
}

namespace cln {
class ISeqItemWindow;
class ISeqGlobalOwner;
}  // namespace cln

// What the editor's item track window of a kind shows.
struct SeqItemWindowDesc
{
    const char* m_pkLabel;
    const char* m_pkDragKind;
    uint32_t m_dwFill;
    uint32_t m_dwFillSelected;
    bool m_bHandles;
    int32_t m_iWindowKind;
    int32_t m_iMinWidth;
    // The minimum grows to one frame at the track's scale.
    bool m_bAtLeastOneFrame;
    // The bar stays above its siblings.
    bool m_bOnTop = false;
};

class CSeqTrackElement
{
public:
    static constexpr uint32_t kiElementVersion = 1;

    CSeqTrackElement();
    virtual ~CSeqTrackElement();
    CSeqTrackElement(const CSeqTrackElement&) = delete;
    CSeqTrackElement& operator=(const CSeqTrackElement&) = delete;

    // The old window loses its back link, the new one gets it; both refresh.
    virtual void SetCtrl(cln::ISeqItemWindow* p_pxWindow);
    virtual CObj* GetActorObj() const { return nullptr; }
    virtual ZEM::CVisualisationPath* GetVisPath() const { return nullptr; }
    // A negative start is stored as 0; values that are not finite or lie
    // beyond a day are refused with a log line.
    virtual void SetStart(float p_fStart, bool p_bClamp);
    virtual void SetLength(float p_fLength, bool p_bClamp);
    // Returns what the element changed to its state before activation.
    virtual void Reset() {}
    virtual void Start(CSequence& p_rxSequence) { (void)p_rxSequence; }
    virtual void Update(CSequence& p_rxSequence, float p_fTime)
    {
        (void)p_rxSequence;
        (void)p_fTime;
    }
    virtual void End(CSequence& p_rxSequence) { (void)p_rxSequence; }
    virtual void OnPause(CSequence& p_rxSequence) { (void)p_rxSequence; }
    virtual void OnStop(CSequence& p_rxSequence) { (void)p_rxSequence; }
    // Actor items add their keys to the actor object's controllers.
    virtual void ApplyToActor(double p_fSequenceStart) = 0;
    virtual void OnAttached() {}
    // The base record: version, GUID, start, length, track id. A record
    // with a start or length out of range is refused and drops the archive.
    virtual void DoYArc(YArc& p_rxArc);

    // The sequence the element belongs to; null while it belongs to none.
    virtual CSequence* GetSequence() const = 0;
    virtual const SeqItemWindowDesc& GetWindowDesc() const = 0;
    // What the bar shows in place of the kind's label; empty: the label.
    virtual YStr GetBarText() const { return YStr(); }
    // The property control the element's track window keeps.
    virtual std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow);
    // The control of the keys the ruler selects, kept by the track window;
    // null for kinds without keys.
    virtual std::unique_ptr<CPropCtrl> NewKeyPropCtrl();
    // One entry per key, each edited by the key control; none by default.
    virtual void GetKeys(std::vector<SeqKeyEntry>& po_rvxKeys, CPropCtrl* p_pxKeyCtrl) const;
    virtual void DeleteKey(const SeqKeyEntry& p_krEntry) { (void)p_krEntry; }
    // The first key of the entry's kind at the entry's frame moves to the
    // frame (item-relative); the keys stay in time order.
    virtual void MoveKey(const SeqKeyEntry& p_krEntry, int32_t p_iFrame)
    {
        (void)p_krEntry;
        (void)p_iFrame;
    }

    const CGuid& GetGuid() const { return m_xGuid; }
    float GetStart() const { return m_fStart; }
    float GetLength() const { return m_fLength; }
    float GetEnd() const { return m_fStart + m_fLength; }
    int32_t GetStartFrame() const { return cln::SeqFrameF(m_fStart); }
    int32_t GetEndFrame() const { return cln::SeqFrameF(m_fStart + m_fLength); }
    cln::ISeqItemWindow* GetCtrl() const { return m_pxWindow; }
    uint32_t GetTrackId() const { return m_dwTrackId; }
    void SetTrackId(uint32_t p_dwTrackId) { m_dwTrackId = p_dwTrackId; }

protected:
    // The sequence of the editor that shows the element is marked dirty.
    void MarkEditorDirty() const;

private:
    CGuid m_xGuid;
    float m_fStart = 0.0f;
    float m_fLength = 0.0f;
    cln::ISeqItemWindow* m_pxWindow = nullptr;
    uint32_t m_dwTrackId = 0;
};

class CSeqItem : public CSeqTrackElement
{
public:
    CObj* GetActorObj() const override;
    // With clamp, the item stops at its neighbours on the tracks it shares.
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    // The next item of the movement track hears of it too.
    void OnAttached() override;
    CSequence* GetSequence() const override;

    virtual uint32_t GetTrackMask() const = 0;
    virtual SeqItemKind GetKind() const = 0;
    virtual bool GetEndPos(Vec3& po_rvPos) const
    {
        (void)po_rvPos;
        return false;
    }
    virtual bool GetEndRot(Quat& po_rxRot) const
    {
        (void)po_rxRot;
        return false;
    }
    virtual void Translate(const Vec3& p_krvBy) { (void)p_krvBy; }
    virtual void SetActor(CActor* p_pxActor, bool p_bAnnounce);
    // The game server's motion answer for this item ("SSeqEd" 1 or 3): the
    // motion items read its path and animation state; others log it absent.
    virtual void TakeServerMotion(const CMsgBlock& p_krBlock);

    CActor* GetActor() const { return m_pxActor; }

private:
    float ClampStart(float p_fStart) const;
    float ClampLength(float p_fLength) const;
    void AfterChange();

    CActor* m_pxActor = nullptr;
};

class CSeqGlobalItem : public CSeqTrackElement
{
public:
    // Leaves the list or track that holds it.
    ~CSeqGlobalItem() override;

    void ApplyToActor(double p_fSequenceStart) override { (void)p_fSequenceStart; }
    // The owner hears of every change.
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    CSequence* GetSequence() const override;

    virtual SeqGlobalKind GetKind() const = 0;
    // The sequence camera a Camera item shows; null for other kinds.
    virtual CGuid GetCameraGuid() const { return CGuid(); }

    cln::ISeqGlobalOwner* GetOwner() const { return m_pxOwner; }
    // Set by the list or track that takes the item; cleared when it leaves.
    void SetOwner(cln::ISeqGlobalOwner* p_pxOwner) { m_pxOwner = p_pxOwner; }

private:
    cln::ISeqGlobalOwner* m_pxOwner = nullptr;
};

namespace cln {

// The camera track or the global item list that holds a global item.
class ISeqGlobalOwner
{
public:
    virtual CSequence* GetSequence() const = 0;
    // A held item moved or changed its length.
    virtual void OnItemChanged(CSeqGlobalItem& p_rxItem) = 0;
    // The item goes (its destructor): drop it without deleting it.
    virtual void Forget(CSeqGlobalItem& p_rxItem) = 0;

protected:
    ~ISeqGlobalOwner() = default;
};

// The first frame in from .. target at which an item of the list starts,
// runs or ends; target when none does. Stepping jumps over idle frames, so
// a seek far ahead costs what the items need.
template <class ItemList>
int32_t SeqNextBusyFrame(const ItemList& p_krItems, int32_t p_iFrom, int32_t p_iTarget)
{
    int32_t iBest = p_iTarget;
    for (const auto& krpxItem : p_krItems) {
        const int32_t iStart = SeqFrameF(krpxItem->GetStart());
        const int32_t iEnd = SeqFrameF(krpxItem->GetStart() + krpxItem->GetLength());
        if (iEnd < p_iFrom) {
            continue;
        }
        const int32_t iFirst = iStart > p_iFrom ? iStart : p_iFrom;
        iBest = iFirst < iBest ? iFirst : iBest;
    }
    return iBest;
}

}  // namespace cln
