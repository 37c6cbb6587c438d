// The minimap's markers, its background with the compass, and the painter's
// batches (what the renderer draws and in which order).
#include "ClnMiniMapTestSupport.h"
#include "clnWorld/clnMiniMapPainter.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using cln::CMiniMap;
using cln::CMiniMapMarkerInt;
using minimaptest::Host;

// The host is declared before the map, so the map is destroyed first and the host it points to is
// still alive then. Each test builds its own rig, so no markers or clock values carry over from
// one test to another.
struct MarkerRig
{
    MarkerRig()
    {
        // The client has to be set before the map is loaded. LoadMap only broadcasts an event, and
        // a broadcast reaches just the sinks that are subscribed at that moment.
        m_xMap.SetClient(&m_xHost);
        m_xHost.LoadMap();
    }
    // Puts a green marker of size 16 at (300, 300) and leaves the identifier, time to live and
    // pulse to the caller. An empty identifier makes an anonymous marker, and a frequency of 0
    // means no pulse.
    CMiniMapMarkerInt* Ping(const char* p_pkID, float p_fTTL, float p_fFrequency = 0.0f)
    {
        return m_xMap.NewMarker(p_pkID, Vec3{300.0f, 300.0f, 0.0f}, 0xFF00FF00u, 16.0f, true, p_fTTL, p_fFrequency,
                                true, true);
    }
    Host m_xHost;
    CMiniMap m_xMap;
};

TEST(MiniMapMarkers, WithAnIdentifierAMarkerOutlivesItsTimeAndPulsesWithoutOneItGoes)
{
    MarkerRig xRig;
    CMiniMapMarkerInt* pxKept = xRig.Ping("base", 1.0f, 0.5f);
    xRig.Ping("", 1.0f, 0.5f);
    // The 200 steps of 0.05 add up to 10 seconds, ten times the time to live of 1, so both markers
    // are long past their time. The host clock moves along with the step because the pulse takes
    // its phase from real time, while the age grows by the argument of UpdateMarkers.
    for (int32_t i = 0; i < 200; ++i) {
        xRig.m_xHost.m_fRealTime += 0.05;
        xRig.m_xMap.UpdateMarkers(0.05f);
    }
    xRig.m_xMap.Tick();
    // One of the two markers is left after Tick, and the pointer comparison below shows that it is
    // the one named "base" and that it was kept, not created anew.
    ASSERT_EQ(xRig.m_xMap.NumMarkers(), 1);
    EXPECT_EQ(xRig.m_xMap.GetMarker(0), pxKept);
    EXPECT_TRUE(pxKept->GetActive());
    EXPECT_TRUE(pxKept->GetVisible());
    EXPECT_NEAR(pxKept->GetSize(), 17.0f, 0.01f);
    EXPECT_FLOAT_EQ(pxKept->GetSizeOnMap(), pxKept->GetSize());
    // The clock ends near 10 seconds, about 20 whole pulses of 0.5. The summed steps can round to
    // either side of that boundary, and the range from 0.2 to 1 holds for both.
    EXPECT_GE(pxKept->GetAlpha(), 0.2f - 1e-5f);
    EXPECT_LE(pxKept->GetAlpha(), 1.0f);
    // Its map position follows the world position.
    const Vec3 vMap = xRig.m_xMap.WorldToMap(Vec3{300.0f, 300.0f, 0.0f});
    EXPECT_FLOAT_EQ(pxKept->GetPosOnMap().x, vMap.x);
}

TEST(MiniMapMarkers, FadeInPulseAndATimeToLiveOfZero)
{
    MarkerRig xRig;
    // A time to live of 0 means no expiry. This marker asks for a pulse of 0.7 as well, yet the
    // checks further down expect age 0, full alpha and the plain size of 16, so the pulse has no
    // effect on it.
    CMiniMapMarkerInt* pxForever = xRig.Ping("", 0.0f, 0.7f);
    CMiniMapMarkerInt* pxFading = xRig.Ping("", 2.0f);
    xRig.m_xMap.UpdateMarkers(0.1f);
    // At age 0.1 the marker is still fading in: 0.4 fits a rise of 4 per second, which would be
    // complete after 0.25 seconds.
    EXPECT_FLOAT_EQ(pxFading->GetAlpha(), 0.4f);
    xRig.m_xMap.UpdateMarkers(1.0f);
    EXPECT_FLOAT_EQ(pxFading->GetAlpha(), 1.0f);
    // The age is now 0.1 + 1.0 + 0.7 = 1.8 of 2 seconds. With 0.2 seconds left the marker is
    // fading out, and its alpha is back at 0.4.
    xRig.m_xMap.UpdateMarkers(0.7f);
    EXPECT_NEAR(pxFading->GetAlpha(), 0.4f, 1e-5f);
    for (int32_t i = 0; i < 100; ++i) {
        xRig.m_xMap.UpdateMarkers(1.0f);
    }
    // An expired marker turns inactive in UpdateMarkers but can still be read until Tick. The
    // pointer must not be used after the Tick below, which leaves one marker in the map.
    EXPECT_FALSE(pxFading->GetActive());
    EXPECT_TRUE(pxForever->GetActive());
    EXPECT_FLOAT_EQ(pxForever->GetAge(), 0.0f);
    EXPECT_FLOAT_EQ(pxForever->GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(pxForever->GetSizeOnMap(), 16.0f);
    xRig.m_xMap.Tick();
    EXPECT_EQ(xRig.m_xMap.NumMarkers(), 1);

    // A pulse at phase 0.25 halves alpha and size.
    CMiniMapMarkerInt* pxPulse = xRig.Ping("", 10.0f, 2.0f);
    // The frequency works as a period in seconds: 4.5 / 2.0 = 2.25, and the fraction 0.25 is the
    // phase. Multiplying would give 9 and phase 0. The age of 1 second out of 10 is clear of both
    // fades, so the pulse alone sets the alpha.
    xRig.m_xHost.m_fRealTime = 4.5;
    xRig.m_xMap.UpdateMarkers(1.0f);
    EXPECT_FLOAT_EQ(pxPulse->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(pxPulse->GetSizeOnMap(), 4.0f);
}

TEST(MiniMapMarkers, ReuseFindsTheMatchingMarkerAndDestroyRemovesIt)
{
    MarkerRig xRig;
    // The first call finds nothing to reuse and creates the marker. The update that follows ages
    // it by one second, so that the extended lifetime can be told from the one passed in.
    CMiniMapMarkerInt* pxFirst =
        xRig.m_xMap.NewMarkerReuse("x", Vec3{100.0f, 100.0f, 0.0f}, 0xFFFF0000u, 16.0f, false, 3.0f, 0.0f, true, true);
    xRig.m_xMap.UpdateMarkers(1.0f);
    // The new position is (30, 40) away in the plane, a distance of 50, and that still counts as
    // the same place. The height difference of 50 on top of it does not prevent the match.
    CMiniMapMarkerInt* pxSecond =
        xRig.m_xMap.NewMarkerReuse("x", Vec3{130.0f, 140.0f, 50.0f}, 0xFFFF0000u, 16.0f, false, 3.0f, 0.0f, true, true);
    EXPECT_EQ(pxSecond, pxFirst);
    // Reuse restarts the remaining time from the current age: 1 second already lived plus the 3
    // passed in gives 4.
    EXPECT_FLOAT_EQ(pxFirst->GetTimeToLive(), 4.0f);
    // Too far, another colour or another identifier: a new marker.
    EXPECT_NE(
        xRig.m_xMap.NewMarkerReuse("x", Vec3{170.0f, 100.0f, 0.0f}, 0xFFFF0000u, 16.0f, false, 3.0f, 0.0f, true, true),
        pxFirst);
    EXPECT_NE(
        xRig.m_xMap.NewMarkerReuse("x", Vec3{100.0f, 100.0f, 0.0f}, 0xFF00FF00u, 16.0f, false, 3.0f, 0.0f, true, true),
        pxFirst);
    EXPECT_NE(
        xRig.m_xMap.NewMarkerReuse("y", Vec3{100.0f, 100.0f, 0.0f}, 0xFFFF0000u, 16.0f, false, 3.0f, 0.0f, true, true),
        pxFirst);
    // One marker created and reused, plus three new ones. The count also shows that the three
    // rejected calls did not match one another.
    EXPECT_EQ(xRig.m_xMap.NumMarkers(), 4);
    // Removing "y" leaves 3, the unknown identifier changes nothing, and removing the first marker
    // leaves 2. Both of those still carry the identifier "x", so it does not have to be unique.
    xRig.m_xMap.DestroyMarkerByID("y");
    xRig.m_xMap.DestroyMarkerByID("none");
    xRig.m_xMap.DestroyMarker(pxFirst);
    EXPECT_EQ(xRig.m_xMap.NumMarkers(), 2);
    xRig.m_xMap.RemoveAllObjects();
    EXPECT_EQ(xRig.m_xMap.NumMarkers(), 0);
}

// ---- background ----

void WriteTga(const std::filesystem::path& p_krPath, int32_t p_iW, int32_t p_iH, uint32_t p_iFill,
              uint32_t p_iCorner = 0)
{
    // The folders are created first because the test directory starts without the Data/Base/UI/hud
    // path that the minimap loads from.
    std::filesystem::create_directories(p_krPath.parent_path());
    YImage xImage;
    xImage.Create(p_iW, p_iH, 32);
    for (int32_t iY = 0; iY < p_iH; ++iY) {
        for (int32_t iX = 0; iX < p_iW; ++iX) {
            // The compass marks its pixel (1, 0) to show the corner's turn.
            const uint32_t iValue = (iX == 1 && iY == 0 && p_iCorner != 0) ? p_iCorner : p_iFill;
            std::memcpy(xImage.GetPixels() + (static_cast<size_t>(iY) * p_iW + iX) * 4, &iValue, 4);
        }
    }
    // A failed ASSERT returns from this helper only. The calling test goes on and is reported as
    // failed, and its later checks then run without the image.
    ASSERT_TRUE(xImage.SaveTGA(p_krPath.string().c_str()));
}

TEST(MiniMapBackground, TheHeadingPicksTheRotationAndTheCompassCorner)
{
    tltest::CTempDir xDir("minimap");
    const std::filesystem::path xHud = xDir.Path() / "Data/Base/UI/hud";
    WriteTga(xHud / "minimap_rotmap.tga", 16, 16, 0xFF000080u);
    WriteTga(xHud / "minimap_rotmap_n.tga", 8, 8, 0x80FF0000u, 0xFF00FF00u);
    MarkerRig xRig;
    xRig.m_xHost.m_sRoot = xDir.Path().string().c_str();
    // Headings are sorted into quarter turns. -0.785 wraps to 5.498, which lies in the last
    // quarter between 4.712 and 6.283, and that quarter has the rotation 2.356, or 135 degrees.
    xRig.m_xHost.m_fHeading = -0.7853982f;
    xRig.m_xMap.UpdateBackground();
    EXPECT_FLOAT_EQ(xRig.m_xMap.GetDefaultRotation(), 2.3561945f);
    EXPECT_FLOAT_EQ(xRig.m_xMap.GetRotation(), 2.3561945f);
    const YImage& krBack = xRig.m_xMap.GetBackground();
    // Bottom-left corner (rows 12..15, columns 0..3): compass (w - r, i), so
    // the green compass pixel (1, 0) lands at i = 0, r = 3: (0, 15); alpha
    // 255 keeps 255/256 of it.
    EXPECT_EQ(krBack.GetPixel(0, 15).GetARGB(), 0xFF00FE00u);
    // Half-transparent red over blue: (128 * 255 + 128 * 0) >> 8 red,
    // (128 * 0 + 128 * 128) >> 8 blue, the larger alpha.
    EXPECT_EQ(krBack.GetPixel(1, 14).GetARGB(), 0xFF7F0040u);
    // The centre and the top-left corner keep the plain background colour, so the compass was
    // blended into the chosen corner alone.
    EXPECT_EQ(krBack.GetPixel(8, 8).GetARGB(), 0xFF000080u);
    EXPECT_EQ(krBack.GetPixel(1, 1).GetARGB(), 0xFF000080u);
    ASSERT_NE(xRig.m_xMap.GetBackgroundTexture(), nullptr);

    // One heading or more for each quarter: 0 and a quarter turn share 45 degrees, 3.0 gives 315,
    // 4.0 gives 225 and 6.0 gives 135. The value 1.5707964 is the upper edge of the first quarter
    // and still belongs to it.
    const std::vector<std::pair<float, float>> axHeadings = {
        {0.0f, 0.7853982f}, {1.5707964f, 0.7853982f}, {3.0f, 5.497787f}, {4.0f, 3.926991f}, {6.0f, 2.3561945f}};
    for (const auto& [fHeading, fRotation] : axHeadings) {
        EXPECT_FLOAT_EQ(CMiniMap::DefaultRotationFor(fHeading), fRotation) << fHeading;
    }
}

TEST(MiniMapBackground, ALargeCompassOnlyBlendsWhereBothImagesHavePixels)
{
    YImage xBack;
    xBack.Create(4, 4, 32);
    std::memset(xBack.GetPixels(), 0, 64);
    YImage xCompass;
    xCompass.Create(20, 20, 32);
    // The compass is 20 pixels wide and the background 4, so a blend that trusted the compass size
    // would run outside the 64 bytes of the background.
    std::memset(xCompass.GetPixels(), 0xFF, 1600);
    for (int32_t iRange = 0; iRange < 4; ++iRange) {
        // Every corner starts from the cleared background, so white pixels from an earlier corner
        // cannot satisfy the count for this one.
        YImage xCopy = xBack;
        CMiniMap::BlendCompass(xCopy, xCompass, iRange);
        int32_t iWhite = 0;
        for (int32_t i = 0; i < 16; ++i) {
            iWhite += xCopy.GetPixel(i % 4, i / 4).GetARGB() != 0 ? 1 : 0;
        }
        EXPECT_GT(iWhite, 0) << iRange;
    }
}

TEST(MiniMapBackground, AMissingImageIsLoggedAndKeepsTheRotation)
{
    // The capture is in place before anything can write to the log. The host keeps its default
    // data root "/nowhere", so the background image cannot be loaded.
    tltest::CLogCapture xLog;
    MarkerRig xRig;
    xRig.m_xMap.SetRotation(1.0f);
    xRig.m_xMap.UpdateBackground();
    EXPECT_TRUE(xLog.Has("load minimap background failed"));
    // The rotation set by hand survives, so the one derived from the heading is applied only when
    // the image was loaded.
    EXPECT_FLOAT_EQ(xRig.m_xMap.GetRotation(), 1.0f);
    EXPECT_EQ(xRig.m_xMap.GetBackground().GetWidth(), 0);
}

// ---- painter ----

class RecordingCanvas : public cln::IMiniMapCanvas
{
public:
    // The texture and its vertices go to the same index of two parallel lists, so entry 3 of one
    // belongs to entry 3 of the other. Lines have a list of their own, and their place among the
    // quads is not recorded.
    void DrawQuads(int32_t p_iTexture, const std::vector<cln::SMiniMapVertex>& p_krvxVertices) override
    {
        m_viTextures.push_back(p_iTexture);
        m_vvxQuads.push_back(p_krvxVertices);
    }
    void DrawLines(const std::vector<cln::SMiniMapVertex>& p_krvxVertices) override
    {
        m_vvxLines.push_back(p_krvxVertices);
    }
    std::vector<int32_t> m_viTextures;
    std::vector<std::vector<cln::SMiniMapVertex>> m_vvxQuads;
    std::vector<std::vector<cln::SMiniMapVertex>> m_vvxLines;
};

TEST(MiniMapPainter, BackgroundThenLayersInOrderThenDots)
{
    MarkerRig xRig;
    xRig.m_xMap.SetColorTable(minimaptest::MakeColorTable());
    xRig.m_xHost.Add(1, {FourCCCode("ITEM"), "", Vec3{300.0f, 300.0f, 0.0f}, -1, 0x2u, 0u, false, true});
    // The minimap is given just the handle and gets the rest through ResolveObject, so the host
    // needs the object under the same number.
    xRig.m_xMap.AddObject(CClntHndl(1));
    xRig.m_xMap.EnableLayers(CMiniMap::LT_Scape | CMiniMap::LT_Forest | CMiniMap::LT_Items);
    xRig.m_xMap.OnUpdateContent();
    RecordingCanvas xCanvas;
    cln::SMiniMapFrame xFrame;
    xFrame.m_iUIAlpha = 200;
    ASSERT_TRUE(cln::CMiniMapPainter::Present(xRig.m_xMap, xFrame, xCanvas));
    // The item layer has no texture of its own. Its dots are plain coloured quads, which arrive
    // last as the batch with kiTexNone, at index 3.
    const std::vector<int32_t> viExpected = {cln::IMiniMapCanvas::kiTexBackground, cln::IMiniMapCanvas::kiTexScape,
                                             cln::IMiniMapCanvas::kiTexForest, cln::IMiniMapCanvas::kiTexNone};
    EXPECT_EQ(xCanvas.m_viTextures, viExpected);
    // The background spans the display about the screen centre.
    EXPECT_FLOAT_EQ(xCanvas.m_vvxQuads[0][0].m_fX, 0.0f);
    EXPECT_FLOAT_EQ(xCanvas.m_vvxQuads[0][3].m_fX, 132.0f);
    // The UI alpha of 200 is 0xC8 and becomes the top byte of the colour.
    EXPECT_EQ(xCanvas.m_vvxQuads[0][0].m_iColor, 0xC8FFFFFFu);
    // The dot: a backing diamond, then the dot with the UI alpha.
    const std::vector<cln::SMiniMapVertex>& krvxDot = xCanvas.m_vvxQuads[3];
    // Two quads of four vertices: entries 0 to 3 are the backing and 4 to 7 the dot. The backing
    // keeps its alpha of 0x6F at a UI alpha of 200, while the dot takes the UI alpha.
    ASSERT_EQ(krvxDot.size(), 8u);
    EXPECT_EQ(krvxDot[0].m_iColor, 0x6F000000u);
    EXPECT_EQ(krvxDot[4].m_iColor, 0xC8007010u);  // column 14, row 0
    // The dot reaches 2 pixels from its centre and the backing 2 * 1.707 = 3.414, which leaves a
    // dark rim of about 1.4 pixels.
    EXPECT_NEAR(krvxDot[1].m_fX - krvxDot[0].m_fX, 2.0f * 1.707f, 1e-4f);
    EXPECT_NEAR(krvxDot[5].m_fX - krvxDot[4].m_fX, 2.0f, 1e-4f);
}

TEST(MiniMapPainter, NothingIsDrawnHiddenLoadingOrInACutScene)
{
    MarkerRig xRig;
    RecordingCanvas xCanvas;
    cln::SMiniMapFrame xFrame;
    // Each condition is set alone and cleared before the next, so every refusal has a single
    // cause. All three calls share the canvas, and the empty lists at the end cover them together.
    xFrame.m_iLoadingMask = 4;
    EXPECT_FALSE(cln::CMiniMapPainter::Present(xRig.m_xMap, xFrame, xCanvas));
    xFrame.m_iLoadingMask = 0;
    xFrame.m_bSequence = true;
    EXPECT_FALSE(cln::CMiniMapPainter::Present(xRig.m_xMap, xFrame, xCanvas));
    xFrame.m_bSequence = false;
    xRig.m_xMap.SetVisible(false);
    EXPECT_FALSE(cln::CMiniMapPainter::Present(xRig.m_xMap, xFrame, xCanvas));
    EXPECT_TRUE(xCanvas.m_viTextures.empty());
    EXPECT_TRUE(xCanvas.m_vvxLines.empty());
}

TEST(MiniMapPainter, AtMostThirtyTwoMarkersOfOneShape)
{
    MarkerRig xRig;
    for (int32_t i = 0; i < 33; ++i) {
        xRig.Ping("", 5.0f);
    }
    // The limit counts per shape: this marker is the 34th, but the first of shape 2, so it is
    // still drawn. The hidden one after it must not add a batch or a quad.
    xRig.Ping("", 5.0f)->SetShape(2);
    xRig.Ping("", 5.0f)->SetVisible(false);
    RecordingCanvas xCanvas;
    cln::CMiniMapPainter::Present(xRig.m_xMap, cln::SMiniMapFrame{}, xCanvas);
    std::vector<size_t> viPings;
    for (size_t i = 0; i < xCanvas.m_viTextures.size(); ++i) {
        // Ping textures are numbered upwards from kiTexPing0 by shape, above the other textures of
        // the canvas, so one comparison separates the marker batches from the rest.
        if (xCanvas.m_viTextures[i] >= cln::IMiniMapCanvas::kiTexPing0) {
            viPings.push_back(i);
        }
    }
    // Two shapes are in use, hence two batches; a shape without markers produces none. The first
    // holds 32 * 4 = 128 vertices although 33 markers were added.
    ASSERT_EQ(viPings.size(), 2u);
    EXPECT_EQ(xCanvas.m_viTextures[viPings[0]], cln::IMiniMapCanvas::kiTexPing0);
    EXPECT_EQ(xCanvas.m_vvxQuads[viPings[0]].size(), 32u * 4u);
    EXPECT_EQ(xCanvas.m_viTextures[viPings[1]], cln::IMiniMapCanvas::kiTexPing0 + 2);
    EXPECT_FLOAT_EQ(xCanvas.m_vvxQuads[viPings[0]][0].m_fRhw, 1.1111112f);
    // Map ping off: no markers.
    xRig.m_xMap.SetMapPing(false);
    RecordingCanvas xQuiet;
    cln::CMiniMapPainter::Present(xRig.m_xMap, cln::SMiniMapFrame{}, xQuiet);
    for (int32_t iTexture : xQuiet.m_viTextures) {
        EXPECT_LT(iTexture, cln::IMiniMapCanvas::kiTexPing0);
    }
}

TEST(MiniMapPainter, LinesAreClippedByOutcodes)
{
    // The last two numbers are the right and bottom edges, not a size: clipped lines end at 100,
    // not at 110.
    const YRct xRect(10, 10, 100, 100);
    struct Case
    {
        float m_afIn[4];
        bool m_bKept;
        float m_afOut[4];
    };
    // The line (0, 0) to (5, 200) has both ends left of x = 10 and can be rejected at once. The
    // ends of (0, 15) to (15, 0) share no side, but at x = 10 the line is at y = 5, above the
    // rectangle, so it is rejected only after a clipping step.
    const std::vector<Case> axCases = {
        {{20, 20, 50, 50}, true, {20, 20, 50, 50}},
        {{0, 50, 200, 50}, true, {10, 50, 100, 50}},
        {{0, 0, 5, 200}, false, {}},
        {{50, 0, 50, 200}, true, {50, 10, 50, 100}},
        {{0, 15, 15, 0}, false, {}},
        {{0, 0, 110, 110}, true, {10, 10, 100, 100}},
        {{200, 200, 300, 300}, false, {}},
        {{50, 50, 50, 150}, true, {50, 50, 50, 100}},
    };
    for (const Case& krCase : axCases) {
        // ClipLine changes its coordinates in place, so it gets copies. For a rejected line the
        // coordinates are not compared.
        float fX0 = krCase.m_afIn[0], fY0 = krCase.m_afIn[1], fX1 = krCase.m_afIn[2], fY1 = krCase.m_afIn[3];
        EXPECT_EQ(cln::CMiniMapPainter::ClipLine(xRect, fX0, fY0, fX1, fY1), krCase.m_bKept) << krCase.m_afIn[0];
        if (krCase.m_bKept) {
            EXPECT_FLOAT_EQ(fX0, krCase.m_afOut[0]);
            EXPECT_FLOAT_EQ(fY0, krCase.m_afOut[1]);
            EXPECT_FLOAT_EQ(fX1, krCase.m_afOut[2]);
            EXPECT_FLOAT_EQ(fY1, krCase.m_afOut[3]);
        }
    }
}

}  // namespace
