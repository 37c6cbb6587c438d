// The overlay's circles, bars and level icons.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjInfoOverlay.h"

#include <algorithm>
#include <cmath>

namespace {

// The low byte holds the first letter: 0x49 is 'I' and 0x4D is 'M'. Draw() compares both ids with
// GetType() to leave such objects without a bar.
constexpr uint32_t kdwDrawItem = 0x4D455449;  // "ITEM"
constexpr uint32_t kdwDrawQmrk = 0x4B524D51;  // "QMRK"
// Turns texel positions into texture coordinates on a scale of 256 texels to the full width or
// height: texel 128 becomes 0.5.
constexpr float kfTexel = 1.0f / 256.0f;
// Zero lies outside 1..36, so OverlaySwatch() answers it with its fallback point (3, 83).
constexpr int32_t kiSwatchDark = 0;
// One past the last column's indices, which end at 36. OverlaySwatch() must test for it ahead of
// its range check, or it would get the fallback point.
constexpr int32_t kiSwatchFlash = 37;
constexpr float kfBarDepth = 0.001f;
constexpr float kfBarMinGround = 16.0f;

// All four corners get the same point, so the quad shows one flat colour. The arguments are
// texels, while SwatchGradient() takes finished texture coordinates and leaves the kfTexel factor
// to its callers.
cln::SOverlaySwatch SwatchPoint(float p_fX, float p_fY)
{
    cln::SOverlaySwatch xSwatch;
    std::fill(std::begin(xSwatch.m_afU), std::end(xSwatch.m_afU), p_fX * kfTexel);
    std::fill(std::begin(xSwatch.m_afV), std::end(xSwatch.m_afV), p_fY * kfTexel);
    return xSwatch;
}

// Left corners (top left 0, bottom left 3) at the first point, right
// corners at the second.
cln::SOverlaySwatch SwatchGradient(float p_fU, float p_fLeftRow, float p_fRightRow)
{
    cln::SOverlaySwatch xSwatch;
    std::fill(std::begin(xSwatch.m_afU), std::end(xSwatch.m_afU), p_fU);
    xSwatch.m_afV[0] = xSwatch.m_afV[3] = p_fLeftRow;
    xSwatch.m_afV[1] = xSwatch.m_afV[2] = p_fRightRow;
    return xSwatch;
}

// The quads built here share one depth, so what covers what rests on the order of the DrawQuad()
// calls.
cln::SOverlayQuad DrawRect(float p_fLeft, float p_fTop, float p_fRight, float p_fBottom,
                           const cln::SOverlaySwatch& p_krSwatch, bool p_bAdditive)
{
    cln::SOverlayQuad xQuad;
    xQuad.m_fLeft = p_fLeft;
    xQuad.m_fTop = p_fTop;
    xQuad.m_fRight = p_fRight;
    xQuad.m_fBottom = p_fBottom;
    xQuad.m_fDepth = kfBarDepth;
    std::copy(std::begin(p_krSwatch.m_afU), std::end(p_krSwatch.m_afU), xQuad.m_afU);
    std::copy(std::begin(p_krSwatch.m_afV), std::end(p_krSwatch.m_afV), xQuad.m_afV);
    xQuad.m_bAdditive = p_bAdditive;
    return xQuad;
}

// The frame and gradient swatches of an entry; false when it has none.
bool StandardPair(const cln::CObjInfoEntry& p_krEntry, int32_t p_iSlot, int32_t& po_riFrame, int32_t& po_riGradient)
{
    // Columns 0..7 are colour slots, 8..10 the aggression of ownerless entries, 11 resources.
    // Aggression is tested ahead of the resource flag, so an ownerless resource that has an
    // aggression value is shown by its aggression.
    int32_t iColumn = -1;
    if (p_iSlot >= 0 && p_iSlot < 8) {
        iColumn = p_iSlot;
    } else if (p_krEntry.m_iOwner == -1 && p_krEntry.m_iAggression != -1) {
        iColumn = p_krEntry.m_iAggression == 0 ? 10 : (p_krEntry.m_iAggression == 127 ? 9 : 8);
    } else if (p_krEntry.m_bResource) {
        iColumn = 11;
    }
    // Reached, for example, by an ownerless entry with aggression -1 that is no resource. The
    // outputs stay untouched, and DrawStandardBar() then draws nothing.
    if (iColumn < 0) {
        return false;
    }
    // Each column owns three indices, starting at 1 + 3 * column: column 2 gives frame 8 and
    // gradient 9. Flashing swaps the frame alone, so the gradient keeps the column's colour.
    po_riFrame = p_krEntry.m_bFlashing ? kiSwatchFlash : 2 + 3 * iColumn;
    po_riGradient = 3 + 3 * iColumn;
    return true;
}

}  // namespace

namespace cln {

SOverlaySwatch OverlaySwatch(int32_t p_iIndex)
{
    if (p_iIndex == kiSwatchFlash) {
        return SwatchPoint(43.0f, 40.0f);
    }
    if (p_iIndex < 1 || p_iIndex > 36) {
        return SwatchPoint(3.0f, 83.0f);
    }
    // Undoes the numbering of StandardPair(): index 36 gives column 11, x = 11 + 88 = 99 and
    // remainder 2, the gradient. The gradient runs from row 80 at the bar's left end to row 87 at
    // its right end.
    const int32_t iColumn = (p_iIndex - 1) / 3;
    const float fX = 11.0f + 8.0f * static_cast<float>(iColumn);
    switch ((p_iIndex - 1) % 3) {
    case 0:
        return SwatchPoint(fX, 80.0f);
    case 1:
        return SwatchPoint(fX, 87.0f);
    default:
        return SwatchGradient(fX * kfTexel, 80.0f * kfTexel, 87.0f * kfTexel);
    }
}

int32_t CObjInfoOverlay::ColorIndex(int32_t p_iOwner) const
{
    // Zero is kept for entries without a player, so the slots move up by one: slot 3 becomes 4.
    return p_iOwner >= 0 && p_iOwner < 8 ? m_rxHost.GetColorSlot(p_iOwner) + 1 : 0;
}

void CObjInfoOverlay::Draw(IInfoOverlayDraw& p_rxDraw)
{
    // Runs ahead of the checks below, so the build happens on each call, even when nothing gets
    // drawn.
    Build();
    if (!m_rxHost.HasScapeMgr()) {
        return;
    }
    p_rxDraw.DrawQueuedMarks();
    // A playing sequence or the hidden flag suppresses circles and bars only; the queued marks and
    // the final flush still go through.
    if (!m_rxHost.IsSequencePlaying() && !m_bHidden) {
        DrawCircles(p_rxDraw);
        for (const CObjInfoEntry& krEntry : m_vxEntries) {
            const uint32_t dwType = krEntry.m_pxObj->GetType();
            // These two types can still show circles, since DrawCircles() does not look at the
            // type.
            if (dwType != kdwDrawItem && dwType != kdwDrawQmrk) {
                DrawBar(p_rxDraw, krEntry);
            }
        }
    }
    p_rxDraw.FlushJobs();
}

void CObjInfoOverlay::DrawCircles(IInfoOverlayDraw& p_rxDraw) const
{
    for (const CObjInfoEntry& krEntry : m_vxEntries) {
        const int32_t iColor = ColorIndex(krEntry.m_iOwner);
        // Even numbers are selection circles, odd ones hover circles: colour 4 gives 8 and 9, no
        // player gives 0 and 1. An entry that is both selected and hovered queues both.
        if (krEntry.m_bSelected) {
            p_rxDraw.QueueSelectionCircle(krEntry.m_vCentre, krEntry.m_fSize, 2 * iColor);
        }
        if (krEntry.m_bHovered) {
            p_rxDraw.QueueHoverCircle(krEntry.m_vCentre, krEntry.m_fSize, 2 * iColor + 1);
        }
    }
    p_rxDraw.DrawCircles();
}

// Averages the four projected box corners for the screen position and the four world corners for
// po_rvPoint, which DrawBar() uses for the distance. One failing corner rejects the whole bar;
// po_rvPoint then holds a partial sum, so the outputs count only after true.
bool CObjInfoOverlay::BarAnchor(const CObjInfoEntry& p_krEntry, float& po_rfX, float& po_rfY, Vec3& po_rvPoint)
{
    Vec3 avCorner[4];
    float fSumX = 0.0f;
    float fSumY = 0.0f;
    po_rvPoint = Vec3(0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < 4; ++i) {
        avCorner[i] = p_krEntry.m_xBox.GetCorner(i);
        // Corner 0 is exempt from the lift, the visibility test and the depth range; it only has
        // to project. The other three are raised to the terrain or to 16, whichever is higher, so
        // that sunken corners do not pull the bar down.
        if (i > 0) {
            const float fGround = std::max(m_rxHost.GetTerrainHeight(avCorner[i].x, avCorner[i].y), kfBarMinGround);
            avCorner[i].z = std::max(avCorner[i].z, fGround);
            if (m_rxHost.TestSphereVisible(avCorner[i], 1.0f, 500.0f) <= 0.0f) {
                return false;
            }
        }
        float fX = 0.0f;
        float fY = 0.0f;
        float fDepth = 0.0f;
        // Written as a negated range so that a depth that is not a number fails as well.
        if (!m_rxHost.Project(avCorner[i], fX, fY, fDepth) || (i > 0 && !(fDepth > 0.2f && fDepth < 1.0f))) {
            return false;
        }
        fSumX += fX;
        fSumY += fY;
        po_rvPoint = Vec3(po_rvPoint.x + avCorner[i].x, po_rvPoint.y + avCorner[i].y, po_rvPoint.z + avCorner[i].z);
    }
    po_rfX = fSumX / 4.0f;
    po_rfY = fSumY / 4.0f;
    po_rvPoint = Vec3(po_rvPoint.x / 4.0f, po_rvPoint.y / 4.0f, po_rvPoint.z / 4.0f);
    return true;
}

void CObjInfoOverlay::DrawBar(IInfoOverlayDraw& p_rxDraw, const CObjInfoEntry& p_krEntry)
{
    const Vec3 kvCamera = m_rxHost.GetCameraPos();
    const Vec3 kvCorner = p_krEntry.m_xBox.GetCorner(0);
    const Vec3 kvToCorner(kvCorner.x - kvCamera.x, kvCorner.y - kvCamera.y, kvCorner.z - kvCamera.z);
    // Measured to corner 0 alone, which settles far entries before the terrain, visibility and
    // projection calls of BarAnchor().
    if (std::sqrt(kvToCorner.x * kvToCorner.x + kvToCorner.y * kvToCorner.y + kvToCorner.z * kvToCorner.z) >
        kfBarDistance) {
        return;
    }
    float fX = 0.0f;
    float fY = 0.0f;
    Vec3 vPoint;
    if (!BarAnchor(p_krEntry, fX, fY, vPoint)) {
        return;
    }
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    m_rxHost.GetBackBufferSize(iWidth, iHeight);
    // The margins let a bar whose anchor is just off the screen still be drawn; the top margin is
    // 10 pixels against 100 on the other sides.
    if (fX < -100.0f || fX > static_cast<float>(iWidth) + 100.0f || fY < -10.0f ||
        fY > static_cast<float>(iHeight) + 100.0f) {
        return;
    }
    const Vec3 kvToPoint(vPoint.x - kvCamera.x, vPoint.y - kvCamera.y, vPoint.z - kvCamera.z);
    const float fDist = std::sqrt(kvToPoint.x * kvToPoint.x + kvToPoint.y * kvToPoint.y + kvToPoint.z * kvToPoint.z);
    // The width shrinks with distance and is a tenth of the screen width times the size at
    // distance 0. With a 1280 pixel screen, size 1 and distance 60 it is 1280 * 20 / 80 * 0.1 = 32
    // pixels, and the bar's middle then lies 8 pixels below the anchor.
    const float fW = static_cast<float>(iWidth) * p_krEntry.m_fSize * 20.0f / (fDist + 20.0f) * 0.1f;
    const float fMidY = fY + fW / 4.0f;
    // Only the edges of this quad are read further on; the draw methods choose their own swatches.
    const SOverlayQuad kxBar =
        DrawRect(fX - fW / 2.0f, fMidY - 2.0f, fX + fW / 2.0f, fMidY + 2.0f, SOverlaySwatch(), false);
    // A negative fraction means no bar and a negative level no icon; the two are independent, so
    // an icon can appear alone.
    if (p_krEntry.m_fFraction >= 0.0f) {
        if (m_bAlternativeBars) {
            DrawAlternativeBar(p_rxDraw, p_krEntry, kxBar);
        } else {
            DrawStandardBar(p_rxDraw, p_krEntry, kxBar);
        }
    }
    if (p_krEntry.m_iLevel >= 0) {
        DrawLevelIcon(p_rxDraw, p_krEntry.m_iLevel, kxBar);
    }
}

void CObjInfoOverlay::DrawStandardBar(IInfoOverlayDraw& p_rxDraw, const CObjInfoEntry& p_krEntry,
                                      const SOverlayQuad& p_krBar) const
{
    const int32_t iOwner = p_krEntry.m_iOwner;
    const int32_t iSlot = iOwner >= 0 && iOwner < 8 ? m_rxHost.GetColorSlot(iOwner) : -1;
    int32_t iFrame = 0;
    int32_t iGradient = 0;
    if (!StandardPair(p_krEntry, iSlot, iFrame, iGradient)) {
        return;
    }
    const float fLeft = p_krBar.m_fLeft + 1.0f;
    const float fTop = p_krBar.m_fTop + 1.0f;
    const float fRight = p_krBar.m_fRight - 1.0f;
    const float fBottom = p_krBar.m_fBottom - 1.0f;
    // Splits the inside of the one pixel frame: a bar 32 wide has 30 inside, so a fraction of 0.5
    // puts the edge 15 pixels from the inner left.
    const float fEdge = fLeft + (p_krBar.m_fRight - p_krBar.m_fLeft - 2.0f) * p_krEntry.m_fFraction;
    p_rxDraw.DrawQuad(
        DrawRect(p_krBar.m_fLeft, p_krBar.m_fTop, p_krBar.m_fRight, p_krBar.m_fBottom, OverlaySwatch(iFrame), false));
    // The gradient covers the full inner width, and the dark quad drawn after it hides the part
    // beyond the edge. That keeps the gradient's scale fixed while the fraction changes.
    p_rxDraw.DrawQuad(DrawRect(fLeft, fTop, fRight, fBottom, OverlaySwatch(iGradient), true));
    p_rxDraw.DrawQuad(DrawRect(fEdge, fTop, fRight, fBottom, OverlaySwatch(kiSwatchDark), false));
}

void CObjInfoOverlay::DrawAlternativeBar(IInfoOverlayDraw& p_rxDraw, const CObjInfoEntry& p_krEntry,
                                         const SOverlayQuad& p_krBar) const
{
    const float fLeft = p_krBar.m_fLeft + 1.0f;
    const float fTop = p_krBar.m_fTop + 1.0f;
    const float fRight = p_krBar.m_fRight - 1.0f;
    const float fBottom = p_krBar.m_fBottom - 1.0f;
    const float fFraction = p_krEntry.m_fFraction;
    const float fEdge = fLeft + (p_krBar.m_fRight - p_krBar.m_fLeft - 2.0f) * fFraction;
    // When flashing, the whole bar takes the flash swatch, so the part beyond the edge needs its
    // own quad to look as it does otherwise.
    if (p_krEntry.m_bFlashing) {
        p_rxDraw.DrawQuad(
            DrawRect(p_krBar.m_fLeft, p_krBar.m_fTop, p_krBar.m_fRight, p_krBar.m_fBottom, SwatchPoint(11, 43), false));
        p_rxDraw.DrawQuad(DrawRect(fEdge, fTop, fRight, fBottom, SwatchPoint(3, 43), false));
    } else {
        p_rxDraw.DrawQuad(
            DrawRect(p_krBar.m_fLeft, p_krBar.m_fTop, p_krBar.m_fRight, p_krBar.m_fBottom, SwatchPoint(3, 43), false));
    }
    // Texel values, scaled by kfTexel only in the final call. This default column serves entries
    // that none of the cases below matches.
    float fU = 3.0f;
    float afRows[2] = {32.0f, 38.0f};
    if (p_krEntry.m_iOwner == -1 && p_krEntry.m_iAggression != -1) {
        // Aggression 0 gives column 8 and 64 gives 64 / 256 * 48 + 8 = 20.
        fU = static_cast<float>(p_krEntry.m_iAggression) / 256.0f * 48.0f + 8.0f;
    } else if (p_krEntry.m_bResource) {
        fU = 20.0f;
        afRows[0] = 40.0f;
        afRows[1] = 47.0f;
    } else if (p_krEntry.m_iOwner == m_rxHost.GetLocalPlayer()) {
        // The local player's colour follows the fraction, from column 8 when empty to 56 when
        // full.
        fU = fFraction * 48.0f + 8.0f;
    }
    // Unlike the standard bar, the gradient is squeezed into the filled part, so both its end rows
    // show at any fraction.
    p_rxDraw.DrawQuad(DrawRect(fLeft, fTop, fEdge, fBottom,
                               SwatchGradient(fU * kfTexel, afRows[0] * kfTexel, afRows[1] * kfTexel), true));
}

void CObjInfoOverlay::DrawLevelIcon(IInfoOverlayDraw& p_rxDraw, int32_t p_iLevel, const SOverlayQuad& p_krBar)
{
    // The bar is 4 pixels high, so 14 above its top centres the 32 pixel icon on it: -14 + 16 = 2.
    const float fTop = p_krBar.m_fTop - 14.0f;
    SOverlayQuad xIcon =
        DrawRect(p_krBar.m_fLeft - 32.0f, fTop, p_krBar.m_fLeft, fTop + 32.0f, SOverlaySwatch(), false);
    // The icons lie in eighths of the texture, starting at the third: level 0 spans 0.25 to 0.375.
    // The corners run top left, top right, bottom right, bottom left.
    const float fU0 = static_cast<float>(p_iLevel + 2) / 8.0f;
    const float fU1 = static_cast<float>(p_iLevel + 3) / 8.0f;
    const float afU[4] = {fU0, fU1, fU1, fU0};
    const float afV[4] = {0.125f, 0.125f, 0.25f, 0.25f};
    std::copy(std::begin(afU), std::end(afU), xIcon.m_afU);
    std::copy(std::begin(afV), std::end(afV), xIcon.m_afV);
    p_rxDraw.DrawQuad(xIcon);
}

}  // namespace cln
