/*
 * Shows sequence elements as item windows on editor tracks and takes the windows dropped there.
 * SetSequence deletes the windows and calls Build, which in actor tracks walks the actor's items
 * and lets ShowElement make a window for those that Shows picks. A drop runs through
 * AcceptDropWindow, DropWindow and Drop, which makes or moves the element, turns the x position
 * into a start time and places the window. CActionTrack stacks an animation half over a move half,
 * and the halves pass its own kinds up to it. Scale and mark in come from the track control
 * through ISeqTrackView.
 */
#include "clnSeq/clnSeqTrack.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemCtrlKinds.h"
#include "clnSeq/clnSeqTrackView.h"
#include "clnSeq/clnSequence.h"
#include "wefa/wefaDragWindow.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTrackCtrl.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>

namespace {

// The toolkit drags a wrapper window, so the item is its source. Null when either cast fails,
// which makes the callers refuse the drop.
CItemCtrl* SeqTrackDragged(Weve::CWindow* p_pxDragged)
{
    auto* pxDrag = dynamic_cast<Weve::CDragWindow*>(p_pxDragged);
    return pxDrag != nullptr ? dynamic_cast<CItemCtrl*>(pxDrag->GetSource()) : nullptr;
}

// frame(mark in) + trunc(x / p + 0.5), held to the 32-bit range; without a
// scale the drop lands on mark in.
int32_t SeqTrackDropFrame(int32_t p_iX, float p_fPixels, int32_t p_iMarkIn)
{
    if (!std::isfinite(p_fPixels) || p_fPixels <= 0.0f) {
        return p_iMarkIn;
    }
    // With 10 pixels per frame and mark in 100, x 25 gives 2.5 + 0.5 = 3 and so frame 103.
    // Truncation goes towards zero, so x -12 gives -0.7 and stays on 100. The clamp comes before
    // the cast because casting a double outside the range is undefined.
    const double fFrame = p_iMarkIn + std::trunc(p_iX / static_cast<double>(p_fPixels) + 0.5);
    return static_cast<int32_t>(std::clamp(fFrame, -2147483648.0, 2147483647.0));
}

}  // namespace

IBaseTrack::IBaseTrack(Weve::CTrackCtrl* p_pxCtrl, uint32_t p_dwType, CActor* p_pxActor)
    : CTrackBar(p_pxCtrl), m_dwType(p_dwType), m_pxActor(p_pxActor)
{
    SetBackgroundType(Weve::BT_Color);
    SetBackgroundColor(YColor(kdwBackground));
}

IBaseTrack::~IBaseTrack() = default;

// Null without a track control, or when the control does not implement the view interface; callers
// then work without a scale.
cln::ISeqTrackView* IBaseTrack::GetView() const
{
    return dynamic_cast<cln::ISeqTrackView*>(GetTrackCtrl());
}

CSequence* IBaseTrack::GetSequence() const
{
    const cln::ISeqTrackView* pkView = GetView();
    return pkView != nullptr ? pkView->GetSequence() : nullptr;
}

// On false the track has not taken the element and the caller still has to free it, as ShowElement
// does. Item windows are stretched to the track's height and keep their width.
bool IBaseTrack::AddElement(Weve::CTrackElement* p_pxElement)
{
    if (!CTrackBar::AddElement(p_pxElement)) {
        return false;
    }
    if (auto* pxWindow = dynamic_cast<CItemCtrl*>(p_pxElement); pxWindow != nullptr) {
        pxWindow->SetTrack(this);
        pxWindow->SetSize(pxWindow->GetWidth(), GetHeight());
    }
    return true;
}

// Other children, such as the child tracks of a CActionTrack, are not counted.
int32_t IBaseTrack::NumItemWindows() const
{
    int32_t iCount = 0;
    for (int32_t i = 0; i < NumOwnChildren(); ++i) {
        iCount += dynamic_cast<CItemCtrl*>(GetOwnChild(i)) != nullptr ? 1 : 0;
    }
    return iCount;
}

// The index counts item windows, not children, in the same order as NumItemWindows. A negative or
// too large index matches nothing and gives null.
CItemCtrl* IBaseTrack::GetItemWindow(int32_t p_iIndex) const
{
    for (int32_t i = 0, iFound = 0; i < NumOwnChildren(); ++i) {
        auto* pxWindow = dynamic_cast<CItemCtrl*>(GetOwnChild(i));
        if (pxWindow != nullptr && iFound++ == p_iIndex) {
            return pxWindow;
        }
    }
    return nullptr;
}

CItemCtrl* IBaseTrack::FindItemWindow(const CSeqTrackElement& p_krElement) const
{
    for (int32_t i = 0; i < NumItemWindows(); ++i) {
        if (CItemCtrl* pxWindow = GetItemWindow(i); pxWindow->GetElement() == &p_krElement) {
            return pxWindow;
        }
    }
    return nullptr;
}

void IBaseTrack::DeleteItemWindows()
{
    // Runs from the end, so that a window leaving the child list does not shift those still to be
    // deleted.
    for (int32_t i = NumItemWindows() - 1; i >= 0; --i) {
        delete GetItemWindow(i);
    }
}

// The argument is unused because Build finds its elements itself. The old windows must go first,
// or each element would be shown twice.
void IBaseTrack::SetSequence(CSequence* p_pxSequence)
{
    (void)p_pxSequence;
    DeleteItemWindows();
    Build();
}

// Makes the window from the drag kind in the element's description. Returns null when the kind is
// unknown or the track refuses the window.
CItemCtrl* IBaseTrack::ShowElement(CSeqTrackElement& p_rxElement)
{
    CItemCtrl* pxWindow = cln::NewItemCtrl(YStr(p_rxElement.GetWindowDesc().m_pkDragKind));
    if (pxWindow == nullptr) {
        return nullptr;
    }
    if (!AddElement(pxWindow)) {
        delete pxWindow;
        return nullptr;
    }
    // Place gets no position, so the element is linked to its window and given its track id first.
    p_rxElement.SetCtrl(pxWindow);
    if (SetsTrackId()) {
        p_rxElement.SetTrackId(m_dwType);
    }
    pxWindow->Place(false);
    return pxWindow;
}

// A track without a sequence refuses every drop; otherwise the drag kind alone decides.
bool IBaseTrack::AcceptDropWindow(Weve::CWindow* p_pxDragged, const YPnt&)
{
    const CItemCtrl* pkWindow = SeqTrackDragged(p_pxDragged);
    return pkWindow != nullptr && GetSequence() != nullptr && Accepts(pkWindow->GetDragKind());
}

void IBaseTrack::DropWindow(Weve::CWindow* p_pxDragged, const YPnt& p_krMouse)
{
    CItemCtrl* pxWindow = SeqTrackDragged(p_pxDragged);
    if (pxWindow == nullptr || !Accepts(pxWindow->GetDragKind())) {
        return;
    }
    // A half track hands a kind its parent accepts to the parent, which then runs the whole drop,
    // so the window ends up as the parent's child and spans both halves.
    if (IBaseTrack* pxTarget = DropTarget(pxWindow->GetDragKind()); pxTarget != this && pxTarget != nullptr) {
        pxTarget->DropWindow(p_pxDragged, p_krMouse);
        return;
    }
    // Read before the toolkit's drop, while the drag window is still where it was let go.
    const int32_t iX = ScreenToWindow(p_pxDragged->GetAbsPos()).x;
    CTrackBar::DropWindow(p_pxDragged, p_krMouse);
    // The toolkit may not have moved the window here; then the element is left as it was.
    if (pxWindow->GetParentWindow() == this) {
        Drop(*pxWindow, iX);
    }
}

// A window without an element comes new, as from a palette, and needs one made. A window with an
// element is being moved and keeps it, changing track id and actor if needed.
void IBaseTrack::Drop(CItemCtrl& p_rxWindow, int32_t p_iX)
{
    CSeqTrackElement* pxElement = p_rxWindow.GetElement();
    if (pxElement == nullptr) {
        if (!MakeDropped(p_rxWindow) || p_rxWindow.GetElement() == nullptr) {
            YLogHook::Log(kpkLogChannel, kiLogWarn, "dropped kind '%s' cannot be made here",
                          p_rxWindow.GetDragKind().c_str());
            // No element backs the window, so it goes. The caller must not touch it after Drop
            // returns.
            delete &p_rxWindow;
            return;
        }
        pxElement = p_rxWindow.GetElement();
    } else {
        if (SetsTrackId()) {
            pxElement->SetTrackId(m_dwType);
        }
        TakeMoved(*pxElement);
    }
    const cln::ISeqTrackView* pkView = GetView();
    // Without a view the scale is 0, which SeqTrackDropFrame turns into mark in, here frame 0.
    const float fPixels = pkView != nullptr ? pkView->GetPixelsPerFrame() : 0.0f;
    const int32_t iMarkIn = pkView != nullptr ? pkView->GetMarkInFrame() : 0;
    pxElement->SetStart(cln::SeqFrameTime(SeqTrackDropFrame(p_iX, fPixels, iMarkIn)), false);
    p_rxWindow.Place(false);
    if (Weve::CTrackCtrl* pxCtrl = GetTrackCtrl(); pxCtrl != nullptr) {
        // Fired last, so that handlers see the element with its final actor, start and place.
        pxCtrl->FireOnSelectElement(&p_rxWindow);
    }
}

void IBaseTrack::Paint(Weve::CPaintContext& p_rxContext)
{
    p_rxContext.FillRect(GetRect(), YColor(kdwBackground), false);
    p_rxContext.DrawRect(GetRect(), YColor(0xFF808080u));
}

// ---- actor tracks ----

bool SeqActorIsChar(const CActor& p_krActor)
{
    // An invalid actor counts as no character, and its handle is not looked up.
    return p_krActor.IsValid() && cln::SeqActorObj().GetGfxClass(p_krActor.GetObjHandle()) == cln::SeqCodeOf("Char");
}

void CActorItemTrack::Build()
{
    CActor* pxActor = GetActor();
    // A track without an actor stays empty.
    if (pxActor == nullptr) {
        return;
    }
    for (int32_t i = 0; i < pxActor->NumItems(); ++i) {
        if (CSeqItem* pxItem = pxActor->GetItem(i); pxItem != nullptr && Shows(*pxItem)) {
            ShowElement(*pxItem);
        }
    }
}

// On success the actor owns the new item and the window is linked to it, which Drop checks through
// GetElement.
bool CActorItemTrack::MakeDropped(CItemCtrl& p_rxWindow)
{
    if (GetActor() == nullptr) {
        return false;
    }
    std::unique_ptr<CSeqItem> pxItem = cln::NewSeqItemOfDragKind(p_rxWindow.GetDragKind());
    if (pxItem == nullptr) {
        return false;
    }
    // Control and track id are set before AddItem, because the move leaves pxItem empty.
    pxItem->SetCtrl(&p_rxWindow);
    if (SetsTrackId()) {
        pxItem->SetTrackId(GetType());
    }
    GetActor()->AddItem(std::move(pxItem));
    return true;
}

// Changes the owner just when the item comes from another actor; a move within one actor leaves
// the list alone.
void CActorItemTrack::TakeMoved(CSeqTrackElement& p_rxElement)
{
    auto* pxItem = dynamic_cast<CSeqItem*>(&p_rxElement);
    CActor* pxFrom = pxItem != nullptr ? pxItem->GetActor() : nullptr;
    if (pxFrom == nullptr || pxFrom == GetActor() || GetActor() == nullptr) {
        return;
    }
    // What RemoveItem gives back goes straight into AddItem, so the item stays owned throughout
    // the move.
    GetActor()->AddItem(pxFrom->RemoveItem(*pxItem));
}

CActionTrack::CActionTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor)
    : CActorItemTrack(p_pxCtrl, cln::SeqCodeOf("Main"), p_pxActor)
{
    auto* pxAnim = new CAnimTrack(p_pxCtrl, p_pxActor);
    auto* pxMove = new CMoveTrack(p_pxCtrl, p_pxActor);
    // Handles are kept instead of pointers, so the getters give null once a half is gone.
    m_iAnim = pxAnim->GetHandle();
    m_iMove = pxMove->GetHandle();
    AddChild(pxAnim);
    AddChild(pxMove);
    OnResize();
}

CAnimTrack* CActionTrack::GetAnimTrack() const
{
    return dynamic_cast<CAnimTrack*>(Weve::CWindowMgr::Get().GetWindow(m_iAnim));
}

CMoveTrack* CActionTrack::GetMoveTrack() const
{
    return dynamic_cast<CMoveTrack*>(Weve::CWindowMgr::Get().GetWindow(m_iMove));
}

bool CActionTrack::Accepts(const YStr& p_krDragKind) const
{
    return p_krDragKind == "WalkAct" || p_krDragKind == "RotAct";
}

bool CActionTrack::Shows(const CSeqTrackElement& p_krElement) const
{
    const auto* pkItem = dynamic_cast<const CSeqItem*>(&p_krElement);
    return pkItem != nullptr && (pkItem->GetKind() == SeqItemKind::RotAct || pkItem->GetKind() == SeqItemKind::WalkAct);
}

void CActionTrack::Build()
{
    CActorItemTrack::Build();
    for (IBaseTrack* pxHalf : {static_cast<IBaseTrack*>(GetAnimTrack()), static_cast<IBaseTrack*>(GetMoveTrack())}) {
        if (pxHalf != nullptr) {
            // The halves get this track's present control before they build, so that their windows
            // are placed with the same scale.
            pxHalf->SetTrackCtrl(GetTrackCtrl());
            pxHalf->Build();
        }
    }
}

bool CActionTrack::OnResize()
{
    // An odd height leaves the last row to neither half: 21 gives rows 0 to 9 and 10 to 19.
    const int32_t iHalf = GetHeight() / 2;
    if (CAnimTrack* pxAnim = GetAnimTrack(); pxAnim != nullptr) {
        pxAnim->SetPos(0, 0);
        pxAnim->SetSize(GetWidth(), iHalf);
    }
    if (CMoveTrack* pxMove = GetMoveTrack(); pxMove != nullptr) {
        pxMove->SetPos(0, iHalf);
        pxMove->SetSize(GetWidth(), iHalf);
    }
    // The action items span the whole height, over both halves.
    for (int32_t i = 0; i < NumItemWindows(); ++i) {
        GetItemWindow(i)->SetSize(GetItemWindow(i)->GetWidth(), GetHeight());
    }
    return true;
}

// The two drag kinds decide what may be dropped, the two item kinds what Build shows. They must
// name the same items, or a dropped item would lose its window at the next rebuild.
CActionHalfTrack::CActionHalfTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor, const char* p_pkKindA,
                                   const char* p_pkKindB, int32_t p_iShowA, int32_t p_iShowB)
    : CActorItemTrack(p_pxCtrl, 0, p_pxActor),
      m_pkKindA(p_pkKindA),
      m_pkKindB(p_pkKindB),
      m_iShowA(p_iShowA),
      m_iShowB(p_iShowB)
{
}

CActionTrack* CActionHalfTrack::Parent() const
{
    return dynamic_cast<CActionTrack*>(GetParentWindow());
}

// The parent's kinds are accepted too, since the halves cover the parent and receive its drops;
// DropTarget then sends them up.
bool CActionHalfTrack::Accepts(const YStr& p_krDragKind) const
{
    if (p_krDragKind == m_pkKindA || p_krDragKind == m_pkKindB) {
        return true;
    }
    const CActionTrack* pkParent = Parent();
    return pkParent != nullptr && pkParent->Accepts(p_krDragKind);
}

bool CActionHalfTrack::Shows(const CSeqTrackElement& p_krElement) const
{
    const auto* pkItem = dynamic_cast<const CSeqItem*>(&p_krElement);
    if (pkItem == nullptr) {
        return false;
    }
    const auto iKind = static_cast<int32_t>(pkItem->GetKind());
    return iKind == m_iShowA || iKind == m_iShowB;
}

IBaseTrack* CActionHalfTrack::DropTarget(const YStr& p_krDragKind)
{
    CActionTrack* pxParent = Parent();
    if (pxParent != nullptr && pxParent->Accepts(p_krDragKind)) {
        return pxParent;
    }
    return this;
}

CAnimTrack::CAnimTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor)
    : CActionHalfTrack(p_pxCtrl, p_pxActor, "Anim", "AnimAct", static_cast<int32_t>(SeqItemKind::Anim),
                       static_cast<int32_t>(SeqItemKind::AnimAct))
{
}

CMoveTrack::CMoveTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor)
    : CActionHalfTrack(p_pxCtrl, p_pxActor, "VisPath", "Beam", static_cast<int32_t>(SeqItemKind::VisPath),
                       static_cast<int32_t>(SeqItemKind::Beam))
{
}

CEventTrack::CEventTrack(Weve::CTrackCtrl* p_pxCtrl, CActor* p_pxActor, uint32_t p_dwType)
    : CActorItemTrack(p_pxCtrl, p_dwType, p_pxActor)
{
}

// Type LipS takes lip sync alone, and every other type takes the general event kinds. Keep this
// list in step with Shows.
bool CEventTrack::Accepts(const YStr& p_krDragKind) const
{
    if (GetType() == cln::SeqCodeOf("LipS")) {
        return p_krDragKind == "LipSync";
    }
    return p_krDragKind == "Link" || p_krDragKind == "Attr" || p_krDragKind == "Flags" || p_krDragKind == "FaceExpr" ||
           p_krDragKind == "ResetCloth";
}

bool CEventTrack::Shows(const CSeqTrackElement& p_krElement) const
{
    const auto* pkItem = dynamic_cast<const CSeqItem*>(&p_krElement);
    if (pkItem == nullptr) {
        return false;
    }
    const SeqItemKind eKind = pkItem->GetKind();
    if (GetType() == cln::SeqCodeOf("LipS")) {
        return eKind == SeqItemKind::LipSync;
    }
    return eKind == SeqItemKind::Link || eKind == SeqItemKind::Attr || eKind == SeqItemKind::Flags ||
           eKind == SeqItemKind::FaceExpr || eKind == SeqItemKind::ResetCloth;
}

namespace cln {

// Returns 0 for "no scale": no sequence, no width, or mark out not after mark in.
float SeqPixelsPerFrame(int32_t p_iWidth, const CSequence* p_pkSequence)
{
    if (p_pkSequence == nullptr) {
        return 0.0f;
    }
    // Subtracted in 64 bits, as the difference of two 32-bit frames may not fit. Marks at frames
    // 100 and 300 on a width of 800 give 4 pixels per frame.
    const int64_t iFrames =
        static_cast<int64_t>(SeqFrameD(p_pkSequence->GetMarkOut())) - SeqFrameD(p_pkSequence->GetMarkIn());
    if (iFrames <= 0 || p_iWidth <= 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(p_iWidth) / static_cast<double>(iFrames));
}

}  // namespace cln
