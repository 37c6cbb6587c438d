/*
 * Keeps a pool of highlight frames and turns them into a list of rectangles with a line width and
 * a pulsing colour. Records are named by their index in a vector, and unused ones are chained
 * through m_iNextFree, so an id stays valid while other frames come and go. CollectFeedbackRings
 * walks the pool, asks the view for window states, object boxes and projected positions, and fills
 * the list anew. Button toggles live in the same pool but switch a button's bitmap instead of
 * giving a ring.
 */
#include "clnGui/clnFeedbackFrames.h"

#include <cmath>

namespace cln {

namespace {

// Far beyond any screen, well inside int32_t.
constexpr float kfFeedbackPixelLimit = 1.0e8f;
// This bit of the millisecond tick changes every 512 ms, so a toggled button spends about half a
// second in each state.
constexpr uint64_t kiToggleBit = 1u << 9;

bool FeedbackOwnerHides(IFeedbackFrameView& p_rxView, const SFeedbackFrame& p_krFrame)
{
    // A vanished owner window does not hide the frame.
    return p_krFrame.m_iOwnerType == kiFeedbackOwnerWindow &&
           p_rxView.GetWindowState(p_krFrame.m_iOwnerData) == IFeedbackFrameView::WS_Hidden;
}

// For object frames m_xRect holds no position but an extra size in right and bottom, half of which
// goes on each side. With 10 by 6, a box from (100, 50) to (200, 80) becomes (95, 47) to (205,
// 83). po_rbGone tells a vanished object from one that is just not shown.
bool FeedbackObjectRect(IFeedbackFrameView& p_rxView, const SFeedbackFrame& p_krFrame, YRct& po_rxRect, bool& po_rbGone)
{
    float fLeft = 0.0f, fTop = 0.0f, fRight = 0.0f, fBottom = 0.0f;
    const IFeedbackFrameView::EObjectBox eBox =
        p_rxView.GetObjectScreenBox(p_krFrame.m_iObject, fLeft, fTop, fRight, fBottom);
    po_rbGone = eBox == IFeedbackFrameView::OB_Gone;
    if (eBox != IFeedbackFrameView::OB_Shown) {
        return false;
    }
    const float fHalfX = static_cast<float>(p_krFrame.m_xRect.right / 2);
    const float fHalfY = static_cast<float>(p_krFrame.m_xRect.bottom / 2);
    po_rxRect = YRct(FeedbackPixel(fLeft - fHalfX), FeedbackPixel(fTop - fHalfY), FeedbackPixel(fRight + fHalfX),
                     FeedbackPixel(fBottom + fHalfY));
    return true;
}

bool FeedbackWorldRect(IFeedbackFrameView& p_rxView, const SFeedbackFrame& p_krFrame, YRct& po_rxRect)
{
    // The depth starts at -1, so a projection that writes nothing counts as not visible.
    float fX = 0.0f, fY = 0.0f, fDepth = -1.0f;
    p_rxView.Project(p_krFrame.m_vPos, fX, fY, fDepth);
    // Behind the camera or past the far plane (NaN fails both tests).
    if (!(fDepth >= 0.0f && fDepth < 1.0f)) {
        return false;
    }
    const float fHalfX = static_cast<float>(p_krFrame.m_iSizeX / 2);
    const float fHalfY = static_cast<float>(p_krFrame.m_iSizeY / 2);
    po_rxRect = YRct(FeedbackPixel(fX - fHalfX), FeedbackPixel(fY - fHalfY), FeedbackPixel(fX + fHalfX),
                     FeedbackPixel(fY + fHalfY));
    return true;
}

}  // namespace

// Takes the head of the free list and grows the pool first when the list is empty. Growing can
// move the records, so a pointer from Get must not be kept across this call.
int32_t CFeedbackFramePool::Add()
{
    if (m_iFreeHead < 0) {
        const int32_t iOld = GetCapacity();
        m_axRecords.resize(static_cast<size_t>(iOld + kiGrowStep));
        for (int32_t i = iOld; i < iOld + kiGrowStep; ++i) {
            // The new records are chained in ascending order, and the last one ends the list with
            // -1.
            m_axRecords[static_cast<size_t>(i)].m_iNextFree = i + 1 < iOld + kiGrowStep ? i + 1 : -1;
        }
        m_iFreeHead = iOld;
    }
    const int32_t iId = m_iFreeHead;
    SRecord& rxRecord = m_axRecords[static_cast<size_t>(iId)];
    // The link must be read before the next line resets the record and overwrites it.
    m_iFreeHead = rxRecord.m_iNextFree;
    rxRecord = SRecord();
    rxRecord.m_bInUse = true;
    ++m_iInUse;
    return iId;
}

void CFeedbackFramePool::Free(int32_t p_iId)
{
    // A second Free of the same id must do nothing. Otherwise the record would enter the chain
    // twice and later be handed out for two frames.
    if (!IsInUse(p_iId)) {
        return;
    }
    SRecord& rxRecord = m_axRecords[static_cast<size_t>(p_iId)];
    rxRecord.m_bInUse = false;
    rxRecord.m_iNextFree = m_iFreeHead;
    // The id freed last is handed out next, so its former holder must forget it.
    m_iFreeHead = p_iId;
    --m_iInUse;
}

void CFeedbackFramePool::Clear()
{
    m_axRecords.clear();
    m_axRecords.shrink_to_fit();
    m_iInUse = 0;
    // With the records gone the head must be -1, so that the next Add grows the pool from index 0.
    m_iFreeHead = -1;
}

bool CFeedbackFramePool::IsInUse(int32_t p_iId) const
{
    return p_iId >= 0 && p_iId < GetCapacity() && m_axRecords[static_cast<size_t>(p_iId)].m_bInUse;
}

SFeedbackFrame* CFeedbackFramePool::Get(int32_t p_iId)
{
    return IsInUse(p_iId) ? &m_axRecords[static_cast<size_t>(p_iId)].m_xFrame : nullptr;
}

int32_t CFeedbackFramePool::AddDrawn(int32_t p_iKind, int32_t p_iWidth, YColor p_xColor1, YColor p_xColor2)
{
    const int32_t iId = Add();
    // Add has just marked the record as in use, so Get cannot give null here.
    SFeedbackFrame& rxFrame = *Get(iId);
    rxFrame.m_iKind = p_iKind;
    rxFrame.m_iWidth = p_iWidth;
    rxFrame.m_xColor1 = p_xColor1;
    rxFrame.m_xColor2 = p_xColor2;
    return iId;
}

int32_t CFeedbackFramePool::AddScreen(const YRct& p_krFrame, int32_t p_iWidth, YColor p_xColor1, YColor p_xColor2)
{
    const int32_t iId = AddDrawn(FK_Screen, p_iWidth, p_xColor1, p_xColor2);
    Get(iId)->m_xRect = p_krFrame;
    return iId;
}

int32_t CFeedbackFramePool::AddObject(int32_t p_iObject, const YPnt& p_krAddSize, int32_t p_iWidth, YColor p_xColor1,
                                      YColor p_xColor2)
{
    const int32_t iId = AddDrawn(FK_Object, p_iWidth, p_xColor1, p_xColor2);
    SFeedbackFrame& rxFrame = *Get(iId);
    rxFrame.m_iObject = p_iObject;
    rxFrame.m_xRect = YRct(0, 0, p_krAddSize.x, p_krAddSize.y);
    return iId;
}

int32_t CFeedbackFramePool::AddWorld(const Vec3& p_krvPos, const YPnt& p_krSize, int32_t p_iWidth, YColor p_xColor1,
                                     YColor p_xColor2)
{
    const int32_t iId = AddDrawn(FK_World, p_iWidth, p_xColor1, p_xColor2);
    SFeedbackFrame& rxFrame = *Get(iId);
    rxFrame.m_vPos = p_krvPos;
    rxFrame.m_iSizeX = p_krSize.x;
    rxFrame.m_iSizeY = p_krSize.y;
    rxFrame.m_xRect = YRct(0, 0, p_krSize.x, p_krSize.y);
    return iId;
}

int32_t CFeedbackFramePool::AddButtonToggle(int32_t p_iWindowHandle)
{
    const int32_t iId = Add();
    SFeedbackFrame& rxFrame = *Get(iId);
    rxFrame.m_iKind = FK_ButtonToggle;
    // The button is its own owner: one handle names both the window whose bitmap flips and the
    // window that is tested for being hidden.
    rxFrame.m_iOwnerType = kiFeedbackOwnerWindow;
    rxFrame.m_iOwnerData = p_iWindowHandle;
    return iId;
}

void CFeedbackFramePool::SetOwnerData(int32_t p_iId, int32_t p_iOwnerType, int32_t p_iOwnerData)
{
    if (SFeedbackFrame* pxFrame = Get(p_iId)) {
        pxFrame->m_iOwnerType = p_iOwnerType;
        pxFrame->m_iOwnerData = p_iOwnerData;
    }
}

// Unlike Free, this first switches a toggled button's bitmap off, provided its window still
// exists. Freeing alone would leave the button in whichever state it last showed.
void CFeedbackFramePool::Delete(int32_t p_iId, IFeedbackFrameView& p_rxView)
{
    const SFeedbackFrame* pkFrame = Get(p_iId);
    if (pkFrame == nullptr) {
        return;
    }
    if (pkFrame->m_iKind == FK_ButtonToggle && pkFrame->m_iOwnerType == kiFeedbackOwnerWindow &&
        p_rxView.GetWindowState(pkFrame->m_iOwnerData) != IFeedbackFrameView::WS_Missing) {
        p_rxView.SetToggleBitmap(pkFrame->m_iOwnerData, false);
    }
    Free(p_iId);
}

int32_t FeedbackPulseWeight(uint64_t p_iTickMs)
{
    // One pulse takes 1024 ms and stays within 0 to 255. Tick 200 gives 100, tick 512 gives 256,
    // which folds to 255, and tick 1022 gives 511, which folds to 0, so the next round starts
    // without a jump.
    const int32_t iWeight = static_cast<int32_t>((p_iTickMs / 2) % 512);
    return iWeight >= 256 ? 511 - iWeight : iWeight;
}

int32_t FeedbackPixel(float p_fValue)
{
    // NaN needs its own test, because fmin would return the limit in its place.
    if (std::isnan(p_fValue)) {
        return 0;
    }
    // The clamp must come before the cast, as converting a float outside the range of int32_t is
    // undefined.
    const float fClamped = std::fmax(-kfFeedbackPixelLimit, std::fmin(kfFeedbackPixelLimit, p_fValue));
    return static_cast<int32_t>(fClamped);
}

void CollectFeedbackRings(CFeedbackFramePool& p_rxPool, IFeedbackFrameView& p_rxView, uint64_t p_iTickMs,
                          std::vector<SFeedbackRing>& po_raxRings)
{
    po_raxRings.clear();
    const int32_t iWeight = FeedbackPulseWeight(p_iTickMs);
    for (int32_t iId = 0; iId < p_rxPool.GetCapacity(); ++iId) {
        const SFeedbackFrame* pkFrame = p_rxPool.Get(iId);
        // Free slots give null. A hidden owner also stops the toggling below, so its button keeps
        // the last bitmap.
        if (pkFrame == nullptr || FeedbackOwnerHides(p_rxView, *pkFrame)) {
            continue;
        }
        YRct xRect;
        bool bDraw = true;
        switch (pkFrame->m_iKind) {
        case FK_ButtonToggle:
            if (pkFrame->m_iOwnerType == kiFeedbackOwnerWindow &&
                p_rxView.GetWindowState(pkFrame->m_iOwnerData) != IFeedbackFrameView::WS_Missing) {
                p_rxView.SetToggleBitmap(pkFrame->m_iOwnerData, (p_iTickMs & kiToggleBit) != 0);
            }
            bDraw = false;
            break;
        case FK_Object: {
            bool bGone = false;
            bDraw = FeedbackObjectRect(p_rxView, *pkFrame, xRect, bGone);
            if (bGone) {
                // Freeing within the loop is possible because it only relinks the record and does
                // not move the vector. bDraw is false by now, so the freed frame gives no ring.
                p_rxPool.Free(iId);
            }
            break;
        }
        case FK_World:
            bDraw = FeedbackWorldRect(p_rxView, *pkFrame, xRect);
            break;
        default:
            xRect = pkFrame->m_xRect;
            break;
        }
        if (!bDraw) {
            continue;
        }
        YColor xBlend;
        pkFrame->m_xColor1.Blend(xBlend, pkFrame->m_xColor2, iWeight);
        // The mask clears the alpha byte and leaves only red, green and blue.
        po_raxRings.push_back({xRect, pkFrame->m_iWidth, xBlend.GetARGB() & 0x00FFFFFFu});
    }
}

}  // namespace cln
