#pragma once
// The speech bubbles' bookkeeping, apart from the device: the queue of
// requests with their states, the five display slots, the text layout and
// how shown bubbles glide towards their objects and push each other apart.
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace cln {

struct SSpeechBubble
{
    static constexpr int32_t kiQueued = 0;
    static constexpr int32_t kiComposed = 1;
    static constexpr int32_t kiShownNew = 2;
    static constexpr int32_t kiShown = 3;

    int32_t m_iObject = -1;
    YStr m_sText;
    // Line i runs from entry i to entry i + 1.
    std::vector<int32_t> m_aiLineStarts;
    int32_t m_iState = kiQueued;
    int32_t m_iSlot = -1;
    double m_fExpiry = 0.0;
};

struct SSpeechBubbleSlot
{
    float m_fX = -1.0f;
    float m_fY = -1.0f;
    float m_fMoveX = 0.0f;
    float m_fMoveY = 0.0f;
    int32_t m_iObject = -1;
    bool m_bVisible = false;
    bool m_bFree = true;
};

// What the bubbles need of the world and the device.
class ISpeechBubbleView
{
public:
    virtual ~ISpeechBubbleView() = default;
    virtual bool ObjectExists(int32_t p_iObject) = 0;
    virtual bool IsOnScreen(int32_t p_iObject) = 0;
    // The projected point over the object; false when it is not finite.
    virtual bool GetAnchor(int32_t p_iObject, float& po_rfX, float& po_rfY) = 0;
    // Lays the request's text out into the staging picture; false leaves
    // the request queued.
    virtual bool Compose(SSpeechBubble& p_rxRequest) = 0;
    // The staging picture goes into the slot's texture.
    virtual void TakePicture(int32_t p_iSlot) = 0;
};

class CSpeechBubbleQueue
{
public:
    static constexpr int32_t kiSlots = 5;
    static constexpr int32_t kiWidth = 256;
    static constexpr int32_t kiHeight = 128;
    static constexpr int32_t kiMarginTop = 25;
    static constexpr int32_t kiMarginBottom = 40;
    static constexpr int32_t kiMarginLeft = 30;
    static constexpr int32_t kiMarginRight = 30;
    // The bubble's corner lies this far up-left of its anchor point.
    static constexpr int32_t kiAnchorX = 40;
    static constexpr int32_t kiAnchorY = 30;
    static constexpr float kfMaxStep = 5.0f;

    // With p_bReplace the object's first request is reused and its slot
    // freed at once.
    void AddBubble(int32_t p_iObject, const YStr& p_krText, bool p_bReplace, double p_fExpiry);
    // Once a frame: drops expired and orphaned requests, composes one,
    // gives composed ones a free slot.
    void Update(double p_fNow, ISpeechBubbleView& p_rxView);
    // Moves the shown slots; true when at least one is visible.
    bool MoveSlots(ISpeechBubbleView& p_rxView);

    const std::vector<SSpeechBubble>& GetRequests() const { return m_axRequests; }
    const SSpeechBubbleSlot& GetSlot(int32_t p_iSlot) const { return m_axSlots[p_iSlot]; }
    SSpeechBubbleSlot& GetSlot(int32_t p_iSlot) { return m_axSlots[p_iSlot]; }
    bool IsComposerFree() const { return m_bComposerFree; }
    void Clear();

private:
    void FreeSlot(int32_t p_iSlot);
    void Release(SSpeechBubble& p_rxRequest);
    void StepRequest(SSpeechBubble& p_rxRequest, ISpeechBubbleView& p_rxView);
    void AimSlot(int32_t p_iSlot, float p_fTargetX, float p_fTargetY);
    void PushApart(int32_t p_iSlot);

    std::vector<SSpeechBubble> m_axRequests;
    SSpeechBubbleSlot m_axSlots[kiSlots];
    bool m_bComposerFree = true;
};

// Measures the text's bytes [p_iBegin, p_iEnd) in pixels.
using FBubbleMeasure = std::function<int32_t(int32_t p_iBegin, int32_t p_iEnd)>;

// Breaks the text into lines narrower than p_iMaxWidth: by words, by
// characters when not even one word fits, always after a line feed. At
// most p_iMaxLines lines; the last one runs to the end of the text.
std::vector<int32_t> LayoutBubbleText(const YStr& p_krText, int32_t p_iMaxWidth, int32_t p_iMaxLines,
                                      const FBubbleMeasure& p_krMeasure);

}  // namespace cln
