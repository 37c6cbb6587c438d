#pragma once
// The sequence editor's tracks: bars that show the elements that belong on
// them as item windows, decide which kinds a drag may drop, and make the
// element when a palette entry is dropped. Every actor gets a fixed group
// of tracks; global tracks (clnSeqGlobalTrack.h) show global items.
#include "wefa/wefaTrackBar.h"

#include <cstdint>

class CActor;
class CItemCtrl;
class CSeqTrackElement;
class CSequence;

namespace cln {
class ISeqTrackView;
}

class IBaseTrack : public Weve::CTrackBar
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.SequenceEditor";
    static constexpr uint32_t kdwBackground = 0xFFD2D3BCu;

    IBaseTrack(Weve::CTrackCtrl* p_pxCtrl, uint32_t p_dwType, CActor* p_pxActor);
    ~IBaseTrack() override;

    YStr GetClassDescription() const override { return "IBaseTrack"; }
    // Also makes the track the window's track.
    bool AddElement(Weve::CTrackElement* p_pxElement) override;
    bool AcceptDropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse) override;
    void DropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse) override;
    void Paint(Weve::CPaintContext& p_rxContext) override;

    // Deletes the track's windows and makes them again for the sequence.
    virtual void SetSequence(CSequence* p_pxSequence);
    // Whether a drag of the kind may drop here.
    virtual bool Accepts(const YStr& p_krDragKind) const = 0;
    // Whether the element belongs on this track.
    virtual bool Shows(const CSeqTrackElement& p_krElement) const = 0;
    // Makes a window for every element of the sequence or the actor that
    // belongs here.
    virtual void Build() = 0;

    uint32_t GetType() const { return m_dwType; }
    void SetType(uint32_t p_dwType) { m_dwType = p_dwType; }
    CActor* GetActor() const { return m_pxActor; }
    cln::ISeqTrackView* GetView() const;
    // The view's sequence; null without one.
    CSequence* GetSequence() const;
    int32_t NumItemWindows() const;
    CItemCtrl* GetItemWindow(int32_t p_iIndex) const;
    // The window showing the element; null when this track shows none.
    CItemCtrl* FindItemWindow(const CSeqTrackElement& p_krElement) const;

protected:
    // The track a drop of the kind goes to (the animation and movement
    // tracks hand the action kinds to their parent).
    virtual IBaseTrack* DropTarget(const YStr& p_krDragKind)
    {
        (void)p_krDragKind;
        return this;
    }
    // Makes the dropped kind's element for a palette window and puts it
    // where it belongs; false when it cannot be made.
    virtual bool MakeDropped(CItemCtrl& p_rxWindow) = 0;
    // An element that came from another track joins this one's owner.
    virtual void TakeMoved(CSeqTrackElement& p_rxElement) = 0;
    // Whether elements on this track carry its type as their track id.
    virtual bool SetsTrackId() const { return true; }
    // A new window of the element's kind, added, bound and placed.
    CItemCtrl* ShowElement(CSeqTrackElement& p_rxElement);
    void DeleteItemWindows();

private:
    void Drop(CItemCtrl& p_rxWindow, int32_t p_iX);

    uint32_t m_dwType;
    CActor* m_pxActor;
};

// The actor's top row: a summary of its animation-track items.
class CActorTrack : public IBaseTrack
{
public:
    CActorTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor) : IBaseTrack(p_pxCtrl, 0, p_pxActor) {}
    bool Accepts(const YStr&) const override { return false; }
    bool Shows(const CSeqTrackElement&) const override { return false; }
    void Build() override {}
    void Paint(Weve::CPaintContext& p_rxContext) override;

protected:
    bool MakeDropped(CItemCtrl&) override { return false; }
    void TakeMoved(CSeqTrackElement&) override {}
};

// Tracks whose elements are the actor's items.
class CActorItemTrack : public IBaseTrack
{
public:
    using IBaseTrack::IBaseTrack;
    void Build() override;

protected:
    bool MakeDropped(CItemCtrl& p_rxWindow) override;
    void TakeMoved(CSeqTrackElement& p_rxElement) override;
    bool SetsTrackId() const override { return false; }
};

class CAnimTrack;
class CMoveTrack;

// "Main": the action items, with the animation track in its upper half and
// the movement track in its lower half.
class CActionTrack : public CActorItemTrack
{
public:
    CActionTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor);
    bool Accepts(const YStr& p_krDragKind) const override;
    bool Shows(const CSeqTrackElement& p_krElement) const override;
    void Build() override;
    bool OnResize() override;
    CAnimTrack* GetAnimTrack() const;
    CMoveTrack* GetMoveTrack() const;

private:
    Weve::CWindowHandle m_iAnim = 0;
    Weve::CWindowHandle m_iMove = 0;
};

// A half of the action track; the action kinds drop on the parent.
class CActionHalfTrack : public CActorItemTrack
{
public:
    CActionHalfTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor, const char* p_pkKindA, const char* p_pkKindB,
                     int32_t p_iShowA, int32_t p_iShowB);
    bool Accepts(const YStr& p_krDragKind) const override;
    bool Shows(const CSeqTrackElement& p_krElement) const override;
    bool OnResize() override { return true; }

protected:
    IBaseTrack* DropTarget(const YStr& p_krDragKind) override;

private:
    CActionTrack* Parent() const;

    const char* m_pkKindA;
    const char* m_pkKindB;
    int32_t m_iShowA;
    int32_t m_iShowB;
};

class CAnimTrack : public CActionHalfTrack
{
public:
    CAnimTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor);
};

class CMoveTrack : public CActionHalfTrack
{
public:
    CMoveTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor);
};

// "AEvt" (the event kinds) or "LipS" (lip sync).
class CEventTrack : public CActorItemTrack
{
public:
    CEventTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor, uint32_t p_dwType);
    bool Accepts(const YStr& p_krDragKind) const override;
    bool Shows(const CSeqTrackElement& p_krElement) const override;

protected:
    bool SetsTrackId() const override { return true; }
};

// Whether an actor's object is a character (it gets a lip-sync track).
bool SeqActorIsChar(const CActor& p_krActor);
