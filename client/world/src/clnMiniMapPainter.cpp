// The minimap's frame as screen-space batches.
#include "clnWorld/clnMiniMapPainter.h"
#include "clnWorld/clnMiniMap.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

// Builds the minimap's vertices in display space, turns them about the display centre into screen
// pixels and hands them to a canvas in batches. Present checks whether the map may be drawn,
// refreshes the outline if needed, then runs the paint steps from back to front with one shared
// CPainterTurn, so that the parts stay aligned. Lines are clipped against the visible rectangle
// before the turn, because the rectangle is only axis-aligned in display space. Layer textures,
// dots and outline come ready from the map object; markers are advanced here while they are
// painted.
constexpr float kfPainterDepth = 0.01f;
constexpr float kfPainterRhw = 1.0f / 0.01f;
// Black with alpha 0x6F, which is 111 of 255 or about 44 percent; the alpha sits in the top byte.
constexpr uint32_t kiPainterBacking = 0x6F000000u;

// Turns display points about the display centre onto the screen.
class CPainterTurn
{
public:
    explicit CPainterTurn(const CMiniMap& p_krMap)
        : m_fCos(std::cos(p_krMap.GetRotation())),
          m_fSin(std::sin(p_krMap.GetRotation())),
          m_fHalfW(static_cast<float>(p_krMap.GetDisplaySize().x) / 2.0f),
          m_fHalfH(static_cast<float>(p_krMap.GetDisplaySize().y) / 2.0f),
          m_fScreenX(static_cast<float>(p_krMap.GetScreenCenter().x)),
          m_fScreenY(static_cast<float>(p_krMap.GetScreenCenter().y))
    {
    }

    SMiniMapVertex Vertex(float p_fX, float p_fY, uint32_t p_iColor, float p_fU, float p_fV) const
    {
        return Relative(p_fX - m_fHalfW, p_fY - m_fHalfH, p_iColor, p_fU, p_fV);
    }
    // A point already relative to the display centre.
    SMiniMapVertex Relative(float p_fX, float p_fY, uint32_t p_iColor, float p_fU, float p_fV) const
    {
        SMiniMapVertex xOut;
        // With y pointing down, a positive angle turns clockwise on screen. For a 200 by 200
        // display at 90 degrees, point (200, 100) is (100, 0) from the centre and lands 100 pixels
        // below it. CMiniMap::MapToWorld applies the inverse turn, so the signs in both places
        // must change together.
        xOut.m_fX = p_fX * m_fCos - p_fY * m_fSin + m_fScreenX;
        xOut.m_fY = p_fX * m_fSin + p_fY * m_fCos + m_fScreenY;
        xOut.m_fZ = kfPainterDepth;
        xOut.m_fRhw = kfPainterRhw;
        xOut.m_iColor = p_iColor;
        xOut.m_fU = p_fU;
        xOut.m_fV = p_fV;
        return xOut;
    }
    float HalfW() const { return m_fHalfW; }
    float HalfH() const { return m_fHalfH; }

private:
    float m_fCos;
    float m_fSin;
    float m_fHalfW;
    float m_fHalfH;
    float m_fScreenX;
    float m_fScreenY;
};

// Gives one bit for each edge the point lies beyond: 1 left, 2 right, 4 top, 8 bottom. A point
// exactly on an edge counts as inside, which lets ClipLine finish once it has moved an end there.
int32_t PainterOutcode(const YRct& p_krRect, float p_fX, float p_fY)
{
    int32_t iCode = 0;
    iCode |= p_fX < static_cast<float>(p_krRect.left) ? 1 : 0;
    iCode |= p_fX > static_cast<float>(p_krRect.right) ? 2 : 0;
    iCode |= p_fY < static_cast<float>(p_krRect.top) ? 4 : 0;
    iCode |= p_fY > static_cast<float>(p_krRect.bottom) ? 8 : 0;
    return iCode;
}

// Corners go out as top left, top right, bottom left, bottom right, and the eight UV values must
// come as pairs in that same order, as UpdateViewCoords writes them.
void PainterRect(std::vector<SMiniMapVertex>& po_rvxOut, const CPainterTurn& p_krTurn, float p_fL, float p_fT,
                 float p_fR, float p_fB, uint32_t p_iColor, const float* p_pkfUV)
{
    po_rvxOut.push_back(p_krTurn.Vertex(p_fL, p_fT, p_iColor, p_pkfUV[0], p_pkfUV[1]));
    po_rvxOut.push_back(p_krTurn.Vertex(p_fR, p_fT, p_iColor, p_pkfUV[2], p_pkfUV[3]));
    po_rvxOut.push_back(p_krTurn.Vertex(p_fL, p_fB, p_iColor, p_pkfUV[4], p_pkfUV[5]));
    po_rvxOut.push_back(p_krTurn.Vertex(p_fR, p_fB, p_iColor, p_pkfUV[6], p_pkfUV[7]));
}

// A diamond with corners 2 s from the centre (screen pixels).
void PainterDiamond(std::vector<SMiniMapVertex>& po_rvxOut, float p_fX, float p_fY, float p_fS, uint32_t p_iColor)
{
    const float fR = 2.0f * p_fS;
    // Top, right, left, bottom matches the corner order of PainterRect, turned by an eighth, so
    // both kinds of quad can go through DrawQuads. A size of 1.5 puts the corners 3 pixels from
    // the centre.
    const float afPoints[4][2] = {{p_fX, p_fY - fR}, {p_fX + fR, p_fY}, {p_fX - fR, p_fY}, {p_fX, p_fY + fR}};
    for (const auto& krPoint : afPoints) {
        po_rvxOut.push_back({krPoint[0], krPoint[1], kfPainterDepth, kfPainterRhw, p_iColor, 0.0f, 0.0f});
    }
}

void PaintBackground(const CMiniMap& p_krMap, const CPainterTurn& p_krTurn, uint32_t p_iWhite,
                     IMiniMapCanvas& p_rxCanvas)
{
    static const float s_afFull[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    std::vector<SMiniMapVertex> vxQuad;
    const float fW = static_cast<float>(p_krMap.GetDisplaySize().x);
    const float fH = static_cast<float>(p_krMap.GetDisplaySize().y);
    // Covers the whole display, border included, whereas the layers fill only the visible
    // rectangle.
    PainterRect(vxQuad, p_krTurn, 0.0f, 0.0f, fW, fH, p_iWhite, s_afFull);
    p_rxCanvas.DrawQuads(IMiniMapCanvas::kiTexBackground, vxQuad);
}

void PaintLayers(const CMiniMap& p_krMap, const CPainterTurn& p_krTurn, uint32_t p_iWhite, IMiniMapCanvas& p_rxCanvas)
{
    const uint32_t dwLayers = p_krMap.GetEnabledLayers();
    const YRct& krRect = p_krMap.GetVisibleRect();
    std::vector<SMiniMapVertex> vxQuad;
    // One quad serves all the layers, so their textures must share the UV layout that
    // UpdateViewCoords computes from the scape layer.
    PainterRect(vxQuad, p_krTurn, static_cast<float>(krRect.left), static_cast<float>(krRect.top),
                static_cast<float>(krRect.right), static_cast<float>(krRect.bottom), p_iWhite,
                p_krMap.GetViewUV().data());
    // The order is the stacking order: forest goes last and so lies over scape or passability.
    const std::pair<uint32_t, int32_t> axOrder[] = {{CMiniMap::LT_Scape, IMiniMapCanvas::kiTexScape},
                                                    {CMiniMap::LT_Passability, IMiniMapCanvas::kiTexPassability},
                                                    {CMiniMap::LT_Forest, IMiniMapCanvas::kiTexForest}};
    for (const auto& krEntry : axOrder) {
        if ((dwLayers & krEntry.first) != 0) {
            p_rxCanvas.DrawQuads(krEntry.second, vxQuad);
        }
    }
}

void PaintDots(const CMiniMap& p_krMap, const CPainterTurn& p_krTurn, uint32_t p_iAlpha, IMiniMapCanvas& p_rxCanvas)
{
    const std::vector<CMiniMap::SDot>& krvxDots = p_krMap.GetDots();
    std::vector<uint32_t> viColors;
    // Collects the distinct colours in order of first appearance, which gives one draw call for
    // each colour. The search is linear and relies on there being few colours.
    for (const CMiniMap::SDot& krDot : krvxDots) {
        if (std::find(viColors.begin(), viColors.end(), krDot.m_iColor) == viColors.end()) {
            viColors.push_back(krDot.m_iColor);
        }
    }
    std::vector<SMiniMapVertex> vxQuads;
    for (uint32_t iColor : viColors) {
        vxQuads.clear();
        // The first pass writes the backings and the second the coloured diamonds, so within a
        // colour no backing covers a neighbouring dot.
        for (int32_t iPass = 0; iPass < 2; ++iPass) {
            for (const CMiniMap::SDot& krDot : krvxDots) {
                if (krDot.m_iColor != iColor) {
                    continue;
                }
                const SMiniMapVertex xCentre =
                    p_krTurn.Vertex(static_cast<float>(krDot.m_iX), static_cast<float>(krDot.m_iY), 0, 0.0f, 0.0f);
                // Snaps the centre to the middle of a pixel so that dots keep an even shape while
                // the map turns: 10.3 becomes 10.5 and 10.6 becomes 11.5.
                const float fX = std::floor(xCentre.m_fX + 0.5f) + 0.5f;
                const float fY = std::floor(xCentre.m_fY + 0.5f) + 0.5f;
                if (iPass == 0) {
                    // Adding 0.707 to the size moves the corners out by 1.414 pixels, which makes
                    // a rim one pixel wide measured across the slanted edges.
                    PainterDiamond(vxQuads, fX, fY, krDot.m_fSize + 0.707f, kiPainterBacking);
                } else {
                    // The dot's own alpha is dropped in favour of the interface alpha, which
                    // Present has limited to 255 so that the shift fits.
                    PainterDiamond(vxQuads, fX, fY, krDot.m_fSize, (iColor & 0x00FFFFFFu) | (p_iAlpha << 24));
                }
            }
        }
        p_rxCanvas.DrawQuads(IMiniMapCanvas::kiTexNone, vxQuads);
    }
}

void PaintLine(const CMiniMap& p_krMap, const CPainterTurn& p_krTurn, float p_fX0, float p_fY0, float p_fX1,
               float p_fY1, uint32_t p_iWhite, std::vector<SMiniMapVertex>& po_rvxOut)
{
    // The end points are by-value copies, so ClipLine may move them without touching the caller's
    // data.
    if (!CMiniMapPainter::ClipLine(p_krMap.GetVisibleRect(), p_fX0, p_fY0, p_fX1, p_fY1)) {
        return;
    }
    po_rvxOut.push_back(p_krTurn.Vertex(p_fX0, p_fY0, p_iWhite, 0.0f, 0.0f));
    po_rvxOut.push_back(p_krTurn.Vertex(p_fX1, p_fY1, p_iWhite, 0.0f, 0.0f));
}

void PaintGrid(const CMiniMap& p_krMap, const SMiniMapFrame& p_krFrame, const CPainterTurn& p_krTurn, uint32_t p_iWhite,
               IMiniMapCanvas& p_rxCanvas)
{
    if (p_krFrame.m_bGameMode || p_krFrame.m_iGridMode != 3) {
        return;
    }
    std::vector<SMiniMapVertex> vxLines;
    const float fW = static_cast<float>(p_krFrame.m_iBlocksX) * 32.0f;
    const float fH = static_cast<float>(p_krFrame.m_iBlocksY) * 32.0f;
    // The bound is inclusive because n blocks need n + 1 lines: 4 blocks give lines at 0, 32, 64,
    // 96 and 128. The cap limits this to 129 lines in each direction.
    for (int32_t iCol = 0; iCol <= std::min(p_krFrame.m_iBlocksX, 128); ++iCol) {
        const Vec3 vA = p_krMap.WorldToMap(Vec3{static_cast<float>(iCol) * 32.0f, 0.0f, 0.0f});
        const Vec3 vB = p_krMap.WorldToMap(Vec3{static_cast<float>(iCol) * 32.0f, fH, 0.0f});
        PaintLine(p_krMap, p_krTurn, vA.x, vA.y, vB.x, vB.y, p_iWhite, vxLines);
    }
    for (int32_t iRow = 0; iRow <= std::min(p_krFrame.m_iBlocksY, 128); ++iRow) {
        const Vec3 vA = p_krMap.WorldToMap(Vec3{0.0f, static_cast<float>(iRow) * 32.0f, 0.0f});
        const Vec3 vB = p_krMap.WorldToMap(Vec3{fW, static_cast<float>(iRow) * 32.0f, 0.0f});
        PaintLine(p_krMap, p_krTurn, vA.x, vA.y, vB.x, vB.y, p_iWhite, vxLines);
    }
    if (!vxLines.empty()) {
        p_rxCanvas.DrawLines(vxLines);
    }
}

void PaintOutline(const CMiniMap& p_krMap, const CPainterTurn& p_krTurn, uint32_t p_iWhite, IMiniMapCanvas& p_rxCanvas)
{
    std::vector<SMiniMapVertex> vxLines;
    const auto& krOutline = p_krMap.GetOutline();
    for (size_t i = 0; i < krOutline.size(); ++i) {
        const YPnt& krA = krOutline[i];
        // The modulo joins the last corner back to the first and closes the ring.
        const YPnt& krB = krOutline[(i + 1) % krOutline.size()];
        PaintLine(p_krMap, p_krTurn, static_cast<float>(krA.x), static_cast<float>(krA.y), static_cast<float>(krB.x),
                  static_cast<float>(krB.y), p_iWhite, vxLines);
    }
    if (!vxLines.empty()) {
        p_rxCanvas.DrawLines(vxLines);
    }
}

void PaintMarkers(CMiniMap& p_rxMap, const SMiniMapFrame& p_krFrame, const CPainterTurn& p_krTurn,
                  IMiniMapCanvas& p_rxCanvas)
{
    // With pings switched off the markers are not advanced from here either, as UpdateMarkers is
    // called after this check.
    if (!p_rxMap.GetMapPing()) {
        return;
    }
    p_rxMap.UpdateMarkers(p_krFrame.m_fElapsed);
    static const float s_afFull[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    std::vector<SMiniMapVertex> vxQuads;
    // Each shape has its own texture, so markers are gathered in one pass over the list for each
    // shape. The limit applies per shape and counts only markers written, not those skipped.
    for (int32_t iShape = 0; iShape < 4; ++iShape) {
        vxQuads.clear();
        int32_t iWritten = 0;
        for (int32_t i = 0; i < p_rxMap.NumMarkers() && iWritten < CMiniMapPainter::kiMaxMarkersPerShape; ++i) {
            const CMiniMapMarkerInt& krMarker = *p_rxMap.GetMarker(i);
            if (!krMarker.GetActive() || !krMarker.GetVisible() || krMarker.GetShape() != iShape) {
                continue;
            }
            // Clamping first keeps the alpha within one byte, so it cannot spill in the shift; 0.5
            // gives 127.5, which is cut to 127.
            const float fAlpha = std::clamp(krMarker.GetAlpha(), 0.0f, 1.0f) * 255.0f;
            const uint32_t iColor = (krMarker.GetColor() & 0x00FFFFFFu) | (static_cast<uint32_t>(fAlpha) << 24);
            const float fHalf = krMarker.GetSizeOnMap() / 2.0f;
            const Vec3& krvAt = krMarker.GetPosOnMap();
            // Relative expects offsets from the display centre, so half the display size comes off
            // first. The corner offsets are added before the turn, which makes markers rotate with
            // the map, unlike the dots.
            const float fX = krvAt.x - p_krTurn.HalfW();
            const float fY = krvAt.y - p_krTurn.HalfH();
            const float afCorners[4][2] = {{-fHalf, -fHalf}, {fHalf, -fHalf}, {-fHalf, fHalf}, {fHalf, fHalf}};
            for (int32_t iCorner = 0; iCorner < 4; ++iCorner) {
                SMiniMapVertex xVertex = p_krTurn.Relative(fX + afCorners[iCorner][0], fY + afCorners[iCorner][1],
                                                           iColor, s_afFull[2 * iCorner], s_afFull[2 * iCorner + 1]);
                xVertex.m_fZ = krvAt.z + kfPainterDepth;
                xVertex.m_fRhw = 1.1111112f;
                vxQuads.push_back(xVertex);
            }
            ++iWritten;
        }
        if (!vxQuads.empty()) {
            p_rxCanvas.DrawQuads(IMiniMapCanvas::kiTexPing0 + iShape, vxQuads);
        }
    }
}

}  // namespace

// Clips in place by the Cohen-Sutherland method and returns whether a part of the line remains.
// The ends may already have been moved when it returns false, so callers should not use them then.
bool CMiniMapPainter::ClipLine(const YRct& p_krRect, float& p_rfX0, float& p_rfY0, float& p_rfX1, float& p_rfY1)
{
    int32_t iCode0 = PainterOutcode(p_krRect, p_rfX0, p_rfY0);
    int32_t iCode1 = PainterOutcode(p_krRect, p_rfX1, p_rfY1);
    // Each round puts one end on an edge: at most four rounds an end.
    for (int32_t iRound = 0; iRound < 8 && (iCode0 | iCode1) != 0; ++iRound) {
        // Both ends lie beyond the same edge, so no part can be visible. Passing this test also
        // means the ends differ along the axis clipped next, which keeps the divisions below from
        // dividing by zero.
        if ((iCode0 & iCode1) != 0) {
            return false;
        }
        const bool bFirst = iCode0 != 0;
        const int32_t iCode = bFirst ? iCode0 : iCode1;
        // Isolates the lowest set bit so that one edge is handled in each round: code 5, left and
        // top, gives 1 first and leaves the top for a later round.
        const int32_t iLowest = iCode & -iCode;
        float& rfX = bFirst ? p_rfX0 : p_rfX1;
        float& rfY = bFirst ? p_rfY0 : p_rfY1;
        const float fDX = p_rfX1 - p_rfX0;
        const float fDY = p_rfY1 - p_rfY0;
        if (iLowest == 1 || iLowest == 2) {
            const float fEdge = static_cast<float>(iLowest == 1 ? p_krRect.left : p_krRect.right);
            // y must be computed before x is overwritten, as rfX may be p_rfX0 itself. With the
            // left edge at 0, a line from (-50, 20) to (50, 60) gets y = 20 + 40 * 50 / 100 = 40,
            // so its first end becomes (0, 40).
            rfY = p_rfY0 + fDY * (fEdge - p_rfX0) / fDX;
            rfX = fEdge;
        } else {
            const float fEdge = static_cast<float>(iLowest == 4 ? p_krRect.top : p_krRect.bottom);
            rfX = p_rfX0 + fDX * (fEdge - p_rfY0) / fDY;
            rfY = fEdge;
        }
        (bFirst ? iCode0 : iCode1) = PainterOutcode(p_krRect, rfX, rfY);
    }
    // Still false if the round limit ran out with an end outside, which rounding could cause.
    return (iCode0 | iCode1) == 0;
}

// Returns false without drawing while the map is hidden, a sequence runs or loading is under way.
bool CMiniMapPainter::Present(CMiniMap& p_rxMap, const SMiniMapFrame& p_krFrame, IMiniMapCanvas& p_rxCanvas)
{
    if (!p_rxMap.GetVisible() || p_krFrame.m_bSequence || p_krFrame.m_iLoadingMask != 0) {
        return false;
    }
    // The outline is recomputed only after the done flag has been cleared. Outside game mode,
    // CMiniMap::Paint does that work for the editor.
    if (!p_rxMap.GetOutlineDone()) {
        p_rxMap.InvalidateWindow();
        if (p_krFrame.m_bGameMode) {
            p_rxMap.UpdateCameraOutline();
        }
        p_rxMap.SetOutlineDone(true);
    }
    const uint32_t iAlpha = std::min<uint32_t>(p_krFrame.m_iUIAlpha, 255u);
    const uint32_t iWhite = (iAlpha << 24) | 0x00FFFFFFu;
    const CPainterTurn xTurn(p_rxMap);
    // The calls run from back to front, so moving one changes what covers what.
    PaintBackground(p_rxMap, xTurn, iWhite, p_rxCanvas);
    PaintLayers(p_rxMap, xTurn, iWhite, p_rxCanvas);
    PaintDots(p_rxMap, xTurn, iAlpha, p_rxCanvas);
    PaintGrid(p_rxMap, p_krFrame, xTurn, iWhite, p_rxCanvas);
    PaintOutline(p_rxMap, xTurn, iWhite, p_rxCanvas);
    PaintMarkers(p_rxMap, p_krFrame, xTurn, p_rxCanvas);
    return true;
}

}  // namespace cln
