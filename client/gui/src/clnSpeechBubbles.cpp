/*
 * Takes speech bubbles from request to screen: requests wait in a list, pass one at a time through
 * a single composer and then hold one of a fixed number of slots. AddBubble queues a request, and
 * each Update drops those that expired or lost their object and moves the others at most one state
 * on. MoveSlots looks at the slots alone: it aims each taken one at its object, pushes overlapping
 * ones apart and then moves them. Release hands back the slot and the composer, so it has to run
 * before a request is erased or reused.
 */
#include "clnGui/clnSpeechBubbles.h"

#include "clnGui/clnFeedbackFrames.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

// Far outside any screen; keeps the body rectangles' sums in range.
constexpr float kfBubbleLimit = 1.0e6f;

// The part of a slot inside its margins, in whole pixels. Overlap is judged by these bodies, so
// the margins of two bubbles may cover each other.
struct SBubbleBody
{
    int32_t m_iLeft, m_iTop, m_iRight, m_iBottom;
};

SBubbleBody BubbleBody(const SSpeechBubbleSlot& p_krSlot)
{
    const int32_t iX = FeedbackPixel(p_krSlot.m_fX), iY = FeedbackPixel(p_krSlot.m_fY);
    return {iX + CSpeechBubbleQueue::kiMarginLeft, iY + CSpeechBubbleQueue::kiMarginTop,
            iX + CSpeechBubbleQueue::kiWidth - CSpeechBubbleQueue::kiMarginRight,
            iY + CSpeechBubbleQueue::kiHeight - CSpeechBubbleQueue::kiMarginBottom};
}

// Scales both parts by the same factor, so the direction stays: a step twice as long as kfMaxStep
// is halved in x and y. A zero step is not above the limit and never reaches the division.
void CutBubbleStep(float& p_rfX, float& p_rfY)
{
    const float fLength = std::sqrt(p_rfX * p_rfX + p_rfY * p_rfY);
    if (fLength > CSpeechBubbleQueue::kfMaxStep) {
        p_rfX *= CSpeechBubbleQueue::kfMaxStep / fLength;
        p_rfY *= CSpeechBubbleQueue::kfMaxStep / fLength;
    }
}

}  // namespace

// With p_bReplace the object's first request is reused where it stands and keeps its place in the
// list; otherwise a new one is added, so one object can have several. Every field is set below
// because a reused entry still holds its old values.
void CSpeechBubbleQueue::AddBubble(int32_t p_iObject, const YStr& p_krText, bool p_bReplace, double p_fExpiry)
{
    SSpeechBubble* pxRequest = nullptr;
    if (p_bReplace) {
        const auto it =
            std::find_if(m_axRequests.begin(), m_axRequests.end(),
                         [p_iObject](const SSpeechBubble& p_krOld) { return p_krOld.m_iObject == p_iObject; });
        if (it != m_axRequests.end()) {
            pxRequest = &*it;
            // Must come before the fields are overwritten: Release reads the old slot and state to
            // know what to give back.
            Release(*pxRequest);
        }
    }
    if (pxRequest == nullptr) {
        pxRequest = &m_axRequests.emplace_back();
    }
    pxRequest->m_iObject = p_iObject;
    pxRequest->m_sText = p_krText;
    pxRequest->m_aiLineStarts.clear();
    pxRequest->m_iState = SSpeechBubble::kiQueued;
    pxRequest->m_iSlot = -1;
    pxRequest->m_fExpiry = p_fExpiry;
}

void CSpeechBubbleQueue::Update(double p_fNow, ISpeechBubbleView& p_rxView)
{
    // The index stays put after an erase, since the next request has moved into its place.
    // Requests are visited in list order, so the one listed first gets the first chance at the
    // composer and at a free slot.
    for (size_t i = 0; i < m_axRequests.size();) {
        SSpeechBubble& rxRequest = m_axRequests[i];
        // An expiry equal to the present time counts as expired, and written this way a NaN expiry
        // does too.
        if (!p_rxView.ObjectExists(rxRequest.m_iObject) || !(rxRequest.m_fExpiry > p_fNow)) {
            // Once the request is erased nothing else knows which slot it held, so the slot is
            // freed first.
            Release(rxRequest);
            m_axRequests.erase(m_axRequests.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        StepRequest(rxRequest, p_rxView);
        ++i;
    }
}

// Takes one request one state on, if it can. It needs at least two updates to get a slot, one to
// be composed and one to take it; a request that cannot go on keeps its state and tries again at
// the next update.
void CSpeechBubbleQueue::StepRequest(SSpeechBubble& p_rxRequest, ISpeechBubbleView& p_rxView)
{
    switch (p_rxRequest.m_iState) {
    case SSpeechBubble::kiQueued:
        // The order of the tests matters: Compose is asked only when the composer is free and the
        // object is on screen. From then on the composer stays taken until the picture has gone to
        // a slot or the request is released.
        if (m_bComposerFree && p_rxView.IsOnScreen(p_rxRequest.m_iObject) && p_rxView.Compose(p_rxRequest)) {
            p_rxRequest.m_iState = SSpeechBubble::kiComposed;
            m_bComposerFree = false;
        }
        break;
    case SSpeechBubble::kiComposed:
        // The first free slot wins. With none free the request stays composed and keeps the
        // composer, so no other request can be composed meanwhile.
        for (int32_t iSlot = 0; iSlot < kiSlots; ++iSlot) {
            SSpeechBubbleSlot& rxSlot = m_axSlots[iSlot];
            if (!rxSlot.m_bFree) {
                continue;
            }
            rxSlot.m_iObject = p_rxRequest.m_iObject;
            rxSlot.m_bFree = false;
            // The picture is taken before the composer is marked free, because a later request in
            // the same update may compose at once.
            p_rxView.TakePicture(iSlot);
            p_rxRequest.m_iSlot = iSlot;
            p_rxRequest.m_iState = SSpeechBubble::kiShownNew;
            m_bComposerFree = true;
            break;
        }
        break;
    case SSpeechBubble::kiShownNew:
        p_rxRequest.m_iState = SSpeechBubble::kiShown;
        break;
    default:
        break;
    }
}

// Works in two passes: the first sets every visible slot's move, the second carries the moves out.
// Returns whether at least one visible slot was moved on.
bool CSpeechBubbleQueue::MoveSlots(ISpeechBubbleView& p_rxView)
{
    for (int32_t iSlot = 0; iSlot < kiSlots; ++iSlot) {
        SSpeechBubbleSlot& rxSlot = m_axSlots[iSlot];
        if (rxSlot.m_bFree) {
            continue;
        }
        float fX = 0.0f, fY = 0.0f;
        const bool bVisible = p_rxView.IsOnScreen(rxSlot.m_iObject) && p_rxView.GetAnchor(rxSlot.m_iObject, fX, fY);
        // A bubble coming into view gets the mark for "not placed yet", so AimSlot sets it
        // straight at its target instead of letting it glide from where it was last seen.
        if (bVisible && !rxSlot.m_bVisible) {
            rxSlot.m_fX = rxSlot.m_fY = -1.0f;
        }
        rxSlot.m_bVisible = bVisible;
        if (bVisible) {
            AimSlot(iSlot, fX - kiAnchorX, fY - kiAnchorY);
            PushApart(iSlot);
        }
    }
    bool bAny = false;
    // Only now are all moves final, since PushApart also changes those of lower slots. They are
    // cut again because the pushes were added to steps that had already been cut.
    for (SSpeechBubbleSlot& rxSlot : m_axSlots) {
        if (!rxSlot.m_bFree && rxSlot.m_bVisible) {
            CutBubbleStep(rxSlot.m_fMoveX, rxSlot.m_fMoveY);
            rxSlot.m_fX += rxSlot.m_fMoveX;
            rxSlot.m_fY += rxSlot.m_fMoveY;
            bAny = true;
        }
    }
    return bAny;
}

// Sets the slot's move towards the target, at most kfMaxStep long. A negative coordinate stands
// for a slot without a position: it jumps to the target and its move is zero. Any earlier move is
// overwritten, so this must run before PushApart for the same slot.
void CSpeechBubbleQueue::AimSlot(int32_t p_iSlot, float p_fTargetX, float p_fTargetY)
{
    SSpeechBubbleSlot& rxSlot = m_axSlots[p_iSlot];
    const float fX = std::clamp(p_fTargetX, -kfBubbleLimit, kfBubbleLimit);
    const float fY = std::clamp(p_fTargetY, -kfBubbleLimit, kfBubbleLimit);
    if (rxSlot.m_fX < 0.0f || rxSlot.m_fY < 0.0f) {
        rxSlot.m_fX = fX;
        rxSlot.m_fY = fY;
        rxSlot.m_fMoveX = rxSlot.m_fMoveY = 0.0f;
        return;
    }
    rxSlot.m_fMoveX = fX - rxSlot.m_fX;
    rxSlot.m_fMoveY = fY - rxSlot.m_fY;
    CutBubbleStep(rxSlot.m_fMoveX, rxSlot.m_fMoveY);
}

// Looks only at lower slots, so each pair is handled once per pass. MoveSlots goes upwards, so the
// lower slot has already been aimed and its share of the push is not overwritten.
void CSpeechBubbleQueue::PushApart(int32_t p_iSlot)
{
    SSpeechBubbleSlot& rxSlot = m_axSlots[p_iSlot];
    // Read once for all comparisons: pushes change the moves, not the positions.
    const SBubbleBody xBody = BubbleBody(rxSlot);
    for (int32_t iOther = 0; iOther < p_iSlot; ++iOther) {
        SSpeechBubbleSlot& rxOther = m_axSlots[iOther];
        if (rxOther.m_bFree) {
            continue;
        }
        const SBubbleBody xOther = BubbleBody(rxOther);
        // Width and height of the common area: bodies from 100 to 200 and from 180 to 280 share
        // 20. Zero means they just touch, a negative value that they lie apart.
        const int32_t iW = std::min(xBody.m_iRight, xOther.m_iRight) - std::max(xBody.m_iLeft, xOther.m_iLeft);
        const int32_t iH = std::min(xBody.m_iBottom, xOther.m_iBottom) - std::max(xBody.m_iTop, xOther.m_iTop);
        if (iW <= 0 || iH <= 0) {
            continue;
        }
        // At equal positions the sign is 1, so the higher slot goes right and down and the lower
        // one left and up; two bubbles on the same spot still part.
        const int32_t iSX = rxSlot.m_fX < rxOther.m_fX ? -1 : 1;
        const int32_t iSY = rxSlot.m_fY < rxOther.m_fY ? -1 : 1;
        // A quarter of the common width and half of the height go to each side. For 40 by 30, with
        // this slot left of and above the other, its move gains -10 and -15 and the other's +10
        // and +15. Whole-number division turns a width below 4 into no sideways push.
        const float fPushX = static_cast<float>(iW / 4 * iSX), fPushY = static_cast<float>(iH / 2 * iSY);
        rxSlot.m_fMoveX += fPushX;
        rxSlot.m_fMoveY += fPushY;
        rxOther.m_fMoveX -= fPushX;
        rxOther.m_fMoveY -= fPushY;
    }
}

// The position -1 makes AimSlot place the slot's next bubble at once. The object number stays
// behind, so m_bFree has to be tested before it is used.
void CSpeechBubbleQueue::FreeSlot(int32_t p_iSlot)
{
    SSpeechBubbleSlot& rxSlot = m_axSlots[p_iSlot];
    rxSlot.m_bFree = true;
    rxSlot.m_bVisible = false;
    rxSlot.m_fX = rxSlot.m_fY = -1.0f;
}

// Gives back what the request holds: its slot, if it has one (-1 means none), and the composer
// while it is in the composed state. The request itself is not changed, so the caller must erase
// or refill it right after.
void CSpeechBubbleQueue::Release(SSpeechBubble& p_rxRequest)
{
    if (p_rxRequest.m_iSlot >= 0 && p_rxRequest.m_iSlot < kiSlots) {
        FreeSlot(p_rxRequest.m_iSlot);
    }
    if (p_rxRequest.m_iState == SSpeechBubble::kiComposed) {
        m_bComposerFree = true;
    }
}

// Frees every slot directly instead of releasing request by request. The composer is freed too,
// otherwise a composed request dropped here would block it for good.
void CSpeechBubbleQueue::Clear()
{
    m_axRequests.clear();
    for (int32_t iSlot = 0; iSlot < kiSlots; ++iSlot) {
        FreeSlot(iSlot);
    }
    m_bComposerFree = true;
}

}  // namespace cln
