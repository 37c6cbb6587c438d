// Terrain edits of the level editor: height brushes, whole-map operations
// and object brushes.
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskModule.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using Vesk::CTerrain;
using Vesk::CTerrainBrush;

namespace {

// Keeps the pushed events in the order they arrive, so a test can look at them after the call that
// sent them. The terrain holds a subscription to this object, so each test that subscribes one
// unsubscribes it while both still exist.
class CTerrainEvents : public CEvtSink
{
public:
    bool OnPush(const CEvtPointer& p_krEvent) override
    {
        m_vxEvents.push_back(p_krEvent);
        return true;
    }
    bool Has(CEvtClass p_xClass) const
    {
        // One event with the tag is enough; with no events at all the answer is false.
        for (const CEvtPointer& krEvent : m_vxEvents) {
            if (krEvent->HasTag(p_xClass)) {
                return true;
            }
        }
        return false;
    }
    std::vector<CEvtPointer> m_vxEvents;
};

// Reads a sample by its index over the whole map. A block has 16 samples on each axis, so the
// upper bits pick the block and the low 4 bits the sample in it: 18 becomes block 1, sample 2.
float Sample(const CTerrain& p_krTerrain, int32_t p_iX, int32_t p_iY)
{
    return p_krTerrain.GetSampleHeight(p_iX >> 4, p_iY >> 4, p_iX & 15, p_iY & 15);
}

// Splits the indices the same way as Sample, so both reach the same sample for the same pair.
void SetSample(CTerrain& p_rxTerrain, int32_t p_iX, int32_t p_iY, float p_fHeight)
{
    p_rxTerrain.SetSampleHeight(p_iX >> 4, p_iY >> 4, p_iX & 15, p_iY & 15, p_fHeight);
}

// An image of the given bits whose every pixel's bytes come from the
// function (byte index 0..3 of pixel x, y); saved as TGA.
template <class F>
std::string WriteImage(const tltest::CTempDir& p_krDir, const char* p_pkName, int32_t p_iW, int32_t p_iH,
                       int32_t p_iBits, F p_xByte)
{
    YImage xImage;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a string.
    EXPECT_TRUE(xImage.Create(p_iW, p_iH, p_iBits));
    const int32_t iBytes = static_cast<int32_t>(xImage.GetBytesPerPixel());
    for (int32_t y = 0; y < p_iH; ++y) {
        for (int32_t x = 0; x < p_iW; ++x) {
            for (int32_t b = 0; b < iBytes; ++b) {
                // Rows lie one after the other without padding. In a 32-wide image of 4 bytes per
                // pixel, byte 3 of pixel (3, 14) is at (14 x 32 + 3) x 4 + 3 = 1807.
                xImage.GetPixels()[(y * p_iW + x) * iBytes + b] = p_xByte(x, y, b);
            }
        }
    }
    const std::string sPath = (p_krDir / p_pkName).string();
    EXPECT_TRUE(xImage.SaveTGA(sPath.c_str()));
    return sPath;
}

}  // namespace

TEST(TerrainEdit, AdditiveBrushRaisesCoveredSamplesAndMarksTheRectangle)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 10.0f));
    // One more than 255 has to stay at 255. The additive pass below would show a wrap of the
    // stored 16-bit value as a low height at this sample.
    SetSample(xTerrain, 6, 6, 255.0f);
    CTerrainBrush xBrush(3, 3);
    // A new brush is round, which would leave its corner cells at weight 0; the square shape makes
    // all nine samples change.
    xBrush.SetShape(CTerrainBrush::kiShapeSquare);
    for (int32_t i = 0; i < 9; ++i) {
        xBrush.SetValue(i % 3, i / 3, 1.0f);
    }
    CTerrainEvents xEvents;
    xTerrain.GetEventSource().Subscribe(&xEvents);
    // First cell at 11.5 - 2 + 0.5 = 10: samples 5..7.
    xTerrain.ApplyHeightBrush(11.5f, 11.5f, xBrush, true);
    // The loops go one sample past the covered 5..7 on each side, so a brush that spills over or
    // is shifted by one fails as well.
    for (int32_t iY = 4; iY <= 8; ++iY) {
        for (int32_t iX = 4; iX <= 8; ++iX) {
            const bool bCovered = iX >= 5 && iX <= 7 && iY >= 5 && iY <= 7;
            const float fWanted = iX == 6 && iY == 6 ? 255.0f : bCovered ? 11.0f : 10.0f;
            EXPECT_FLOAT_EQ(fWanted, Sample(xTerrain, iX, iY)) << iX << "," << iY;
        }
    }
    ASSERT_EQ(1, xTerrain.GetDirtyRects().NumRects());
    Vesk::CUpdateContext xCtx;
    // The changed rectangle is gathered while editing and goes out as a single event here, at the
    // end of the frame. Without this call the sink would have nothing to read.
    xTerrain.OnEndFrame(xCtx);
    ASSERT_EQ(1u, xEvents.m_vxEvents.size());
    YRectList xRead;
    ASSERT_EQ(16, CTerrain::ReadRectChange(xEvents.m_vxEvents[0], xRead));
    YRct xRect;
    ASSERT_TRUE(xRead.Pop(xRect));
    // The rectangle is in map units, 2 per sample, and its end is exclusive: samples 5..7 give 5 x
    // 2 = 10 to (7 + 1) x 2 = 16.
    EXPECT_EQ(YRct(10, 10, 16, 16), xRect);

    // Not additive: the values are the targets.
    xTerrain.ApplyHeightBrush(11.5f, 11.5f, xBrush, false);
    // The first pass had raised this sample to 11; an additive second pass would give 12.
    EXPECT_FLOAT_EQ(1.0f, Sample(xTerrain, 5, 5));
    // Reading under the brush: 2.0 outside the map.
    CTerrainBrush xRead3(3, 1);
    // The first cell is at 0.5 - 2 + 0.5 = -1, which is sample -1, so the three cells read samples
    // -1, 0 and 1. The result is 3 even though one of them is off the map.
    EXPECT_EQ(3, xTerrain.ReadHeights(0.5f, 1.5f, xRead3));
    EXPECT_FLOAT_EQ(2.0f, xRead3.GetValue(0, 0));
    EXPECT_FLOAT_EQ(10.0f, xRead3.GetValue(1, 0));
    xTerrain.GetEventSource().Unsubscribe(&xEvents);
}

TEST(TerrainEdit, CellsOutsideTheMapAreSkipped)
{
    CTerrain xTerrain;
    // 32 units make one block of 16 x 16 samples, so both placements below hang over an edge of
    // the map.
    ASSERT_TRUE(xTerrain.InitMap(32, 32, 10.0f));
    CTerrainBrush xBrush(3, 3);
    xBrush.SetShape(CTerrainBrush::kiShapeSquare);
    for (int32_t i = 0; i < 9; ++i) {
        xBrush.SetValue(i % 3, i / 3, 5.0f);
    }
    // Samples -1..1 and 14..16 on each axis: only the inside ones change.
    for (const float fAt : {0.5f, 30.5f}) {
        xTerrain.ApplyHeightBrush(fAt, fAt, xBrush, true);
    }
    EXPECT_FLOAT_EQ(15.0f, Sample(xTerrain, 0, 0));
    EXPECT_FLOAT_EQ(15.0f, Sample(xTerrain, 1, 1));
    EXPECT_FLOAT_EQ(15.0f, Sample(xTerrain, 15, 15));
    EXPECT_FLOAT_EQ(10.0f, Sample(xTerrain, 2, 2));
    // Still 16 x 16: writing past the edge must not grow the array.
    EXPECT_EQ(256u, xTerrain.GetSamples().size());
    // Far away and non-finite points change nothing.
    const std::vector<uint16_t> viBefore = xTerrain.GetSamples();
    // Both coordinates are beyond the range of int32_t, so they have to be refused before a cell
    // index is made from them; such a float to integer conversion is undefined.
    xTerrain.ApplyHeightBrush(-1.0e30f, 5.0e9f, xBrush, true);
    EXPECT_EQ(viBefore, xTerrain.GetSamples());
}

TEST(TerrainEdit, SmoothingToolFlattensASpikeByTheKernel)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(32, 32, 0.0f));
    SetSample(xTerrain, 5, 5, 16.0f);
    // This is the terrain's own brush, the one ApplyBrushTool works with. The reference stays
    // valid through the assignments and the second InitMap below, since only the contents are
    // replaced.
    CTerrainBrush& rxBrush = xTerrain.GetHeightBrush();
    rxBrush = CTerrainBrush(3, 3);
    rxBrush.SetShape(CTerrainBrush::kiShapeSquare);
    rxBrush.SetStrength(1.0f);
    // Fills the brush's values from its shape and strength. For smoothing they say how far each
    // cell moves towards its smoothed height, so a brush left at zeros would change nothing.
    rxBrush.BuildWeights();
    // First cell at 10.5 - 2 + 0.5 = 9: samples 4..6.
    xTerrain.ApplyBrushTool(2, 10.5f, 10.5f);
    // The centre keeps 4 x 16 / 16; an edge neighbour 2 x 16 / 16; the
    // corners lie outside the round apply shape and stay.
    EXPECT_FLOAT_EQ(4.0f, Sample(xTerrain, 5, 5));
    // The kernel is 1 2 1, 2 4 2, 1 2 1 over 16, so a spike of 16 hands its direct neighbours 2
    // each.
    EXPECT_FLOAT_EQ(2.0f, Sample(xTerrain, 5, 4));
    EXPECT_FLOAT_EQ(2.0f, Sample(xTerrain, 6, 5));
    // The kernel alone would give this corner 1 x 16 / 16 = 1. It stays 0 although the brush
    // itself is square.
    EXPECT_FLOAT_EQ(0.0f, Sample(xTerrain, 4, 4));

    // Weights 0 (strength 0 counts as 1, but the brush's values are 0): no change.
    CTerrainBrush xGrid(3, 3);
    xGrid.SetValue(1, 1, 16.0f);
    CTerrainBrush xOut(3, 3);
    // With a weight of 1 the spike would drop from 16 to 4; with all weights 0 the output has to
    // equal the input cell for cell.
    CTerrain::SmoothGrid(xGrid, CTerrainBrush(3, 3), xOut);
    EXPECT_EQ(xGrid.GetValues(), xOut.GetValues());

    // Set (1), raise (0) and noise (3) tools; unknown tools do nothing.
    ASSERT_TRUE(xTerrain.InitMap(32, 32, 0.0f));
    // Starts again from a new brush, so the weights built for smoothing don't mix with the plain
    // value of 3 per cell.
    rxBrush = CTerrainBrush(3, 3);
    rxBrush.SetShape(CTerrainBrush::kiShapeSquare);
    for (int32_t i = 0; i < 9; ++i) {
        rxBrush.SetValue(i % 3, i / 3, 3.0f);
    }
    xTerrain.ApplyBrushTool(0, 10.5f, 10.5f);
    // Tools 0 and 6 together take the corner from 0 to 6, which is 3 added twice.
    xTerrain.ApplyBrushTool(6, 10.5f, 10.5f);
    EXPECT_FLOAT_EQ(6.0f, Sample(xTerrain, 4, 4));
    // Tool 4 uses the values as targets: the sample goes from 6 to 3, where adding would give 9.
    xTerrain.ApplyBrushTool(4, 10.5f, 10.5f);
    EXPECT_FLOAT_EQ(3.0f, Sample(xTerrain, 4, 4));
    const std::vector<uint16_t> viBefore = xTerrain.GetSamples();
    xTerrain.ApplyBrushTool(9, 10.5f, 10.5f);
    EXPECT_EQ(viBefore, xTerrain.GetSamples());
    xTerrain.ApplyBrushTool(3, 10.5f, 10.5f);
    // Only a difference somewhere is asked for, as the test does not fix the amount of noise.
    EXPECT_NE(viBefore, xTerrain.GetSamples());
    EXPECT_FLOAT_EQ(3.0f, Sample(xTerrain, 4, 4)) << "a corner outside the round noise shape";
}

TEST(TerrainWhole, ExportObjWritesVerticesGroupsAndFaces)
{
    tltest::CTempDir xDir("tl_export_");
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(32, 32, 1.5f));
    const std::string sPath = (xDir / "scape.obj").string();
    ASSERT_TRUE(xTerrain.ExportObj(sPath.c_str()));
    std::ifstream xIn(sPath);
    std::string sLine;
    std::vector<std::string> vsLines;
    while (std::getline(xIn, sLine)) {
        vsLines.push_back(sLine);
    }
    ASSERT_FALSE(vsLines.empty());
    EXPECT_EQ("#Tessaland Scape Export", vsLines[0]);
    int32_t iVertices = 0;
    int32_t iFaces = 0;
    std::string sFirstFace;
    for (const std::string& krLine : vsLines) {
        // A find from the end limited to position 0 is a test for the prefix. The blank after the
        // letter keeps other line kinds that begin with v, such as vt and vn, out of the count.
        iVertices += krLine.rfind("v ", 0) == 0 ? 1 : 0;
        // The counter goes up only on face lines, because the right side of && is skipped for the
        // others; the old value 0 marks the first face.
        if (krLine.rfind("f ", 0) == 0 && iFaces++ == 0) {
            sFirstFace = krLine;
        }
    }
    // 16 x 16 cells need 17 x 17 = 289 corner points, and each cell is one four-sided face, so
    // 256.
    EXPECT_EQ(289, iVertices);
    EXPECT_EQ(256, iFaces);
    // OBJ indices start at 1 and a row has 17 vertices, so 18 and 19 lie in the next row beside 1
    // and 2.
    EXPECT_EQ("f 2 1 18 19", sFirstFace);
    // Lengths are written times 200: the height 1.5 becomes 300 in the third place, and the 2
    // units between samples become 400 in x. The second axis is negated, which turns its zero into
    // -0.0.
    EXPECT_EQ("v 0.0 -0.0 300.0", vsLines[1]);
    EXPECT_EQ("v 400.0 -0.0 300.0", vsLines[2]);
    // Stops the test here if the file is too short, since the fixed indices below would read past
    // the end.
    ASSERT_GE(vsLines.size(), 295u);
    EXPECT_EQ("g ScapeBlock_00_00", vsLines[291]);
    EXPECT_EQ("s 1", vsLines[292]);
    EXPECT_EQ("g", vsLines[vsLines.size() - 2]);
    // The folder was never created, so the file can't be opened and the export has to report it.
    EXPECT_FALSE(xTerrain.ExportObj((xDir / "missing" / "x.obj").string().c_str()));
}

TEST(TerrainWhole, ResizeAddsAndRemovesBlocks)
{
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 7.0f));
    uint8_t iClass = 5;
    xTerrain.SetCellClasses(2.0f, 2.0f, &iClass, 1, 1);
    xTerrain.SetSettingIndex(3);
    CTerrainEvents xEvents;
    // Subscribed only after InitMap, so the events checked below come from the resize alone.
    xTerrain.GetEventSource().Subscribe(&xEvents);
    // The first and third numbers change the width, the second and fourth the height, in blocks;
    // negative ones cut. The 1 here puts a new column before the old ones.
    ASSERT_TRUE(xTerrain.Resize(1, 0, 0, 0));
    EXPECT_EQ(3, xTerrain.GetWidthBlocks());
    EXPECT_EQ(2, xTerrain.GetHeightBlocks());
    EXPECT_EQ(96, xTerrain.GetWidth());
    // Block (0, 1) is in the new column: it starts at height 0 with class 2, not with the 7 the
    // map was made with.
    EXPECT_FLOAT_EQ(0.0f, xTerrain.GetSampleHeight(0, 1, 5, 5));
    EXPECT_EQ(2, xTerrain.GetCellClass(10.0f, 40.0f, false));
    EXPECT_FLOAT_EQ(7.0f, xTerrain.GetSampleHeight(1, 0, 0, 0));
    // One block is 32 units, so the cell painted at x = 2 is now found at 34.
    EXPECT_EQ(5, xTerrain.GetCellClass(34.0f, 2.0f, false)) << "the old block moved one east";
    EXPECT_EQ(3, xTerrain.GetSettingIndex());
    EXPECT_TRUE(xEvents.Has(CTerrain::EvtMapClosed()));
    EXPECT_FALSE(xEvents.Has(CTerrain::EvtMapLoaded()));

    // Cutting: the first column goes again.
    ASSERT_TRUE(xTerrain.Resize(-1, 0, 0, -1));
    EXPECT_EQ(2, xTerrain.GetWidthBlocks());
    EXPECT_EQ(1, xTerrain.GetHeightBlocks());
    // The painted cell is back at its first place, so the cut in height took the far row and not
    // the one that holds it.
    EXPECT_EQ(5, xTerrain.GetCellClass(2.0f, 2.0f, false));
    // Sizes outside 1..128 blocks leave the map.
    for (const auto& krCase : {std::array{-2, 0, 0, 0}, {0, 0, 127, 0}, {0, -1, 0, 0}, {INT32_MAX, 0, INT32_MAX, 0}}) {
        // From 2 x 1 blocks the cases ask for a width of 0, a width of 2 + 127 = 129, a height of
        // 0, and a width whose sum no longer fits in 32 bits.
        EXPECT_FALSE(xTerrain.Resize(krCase[0], krCase[1], krCase[2], krCase[3]));
        EXPECT_EQ(2, xTerrain.GetWidthBlocks());
        EXPECT_EQ(1, xTerrain.GetHeightBlocks());
    }
    xTerrain.GetEventSource().Unsubscribe(&xEvents);
}

TEST(TerrainWhole, ImportHMapMakesOneSamplePerPixel)
{
    tltest::CTempDir xDir("tl_hmap_");
    // The largest sum is 78 in both sizes used, 31 + 47 and 39 + 39, so the cast to a byte loses
    // nothing.
    const auto xAlpha = [](int32_t x, int32_t y, int32_t b) { return static_cast<uint8_t>(b == 3 ? x + y : 0); };
    const std::string sTall = WriteImage(xDir, "tall.tga", 32, 48, 32, xAlpha);
    CTerrain xTerrain;
    CTerrainEvents xEvents;
    xTerrain.GetEventSource().Subscribe(&xEvents);
    ASSERT_TRUE(xTerrain.ImportHMap(sTall.c_str(), 1.0f));
    EXPECT_EQ(2, xTerrain.GetWidthBlocks());
    EXPECT_EQ(3, xTerrain.GetHeightBlocks());
    EXPECT_FLOAT_EQ(0.0f, Sample(xTerrain, 0, 0));
    // Also fixes the row order: 3 + 14 = 17, whereas an upside-down import would read row 33 and
    // give 36.
    EXPECT_FLOAT_EQ(17.0f, Sample(xTerrain, 3, 14));
    EXPECT_FLOAT_EQ(31.0f + 47.0f, Sample(xTerrain, 31, 47));
    EXPECT_TRUE(xEvents.Has(CTerrain::EvtMapLoaded()));
    xTerrain.GetEventSource().Unsubscribe(&xEvents);

    // Cropped to whole blocks; a scale of 0 counts as 0.1.
    const std::string sOdd = WriteImage(xDir, "odd.tga", 40, 40, 32, xAlpha);
    ASSERT_TRUE(xTerrain.ImportHMap(sOdd.c_str(), 0.0f));
    EXPECT_EQ(2, xTerrain.GetWidthBlocks());
    EXPECT_EQ(2, xTerrain.GetHeightBlocks());
    // The pixel's alpha is 10 + 20 = 30, times 0.1 is 3. The tolerance leaves room for the
    // rounding of a height stored in 16 bits.
    EXPECT_NEAR(3.0f, Sample(xTerrain, 10, 20), 0.01f);

    tltest::CLogCapture xLog;
    const std::string sColour = WriteImage(xDir, "rgb.tga", 32, 32, 24, xAlpha);
    // A 24-bit image has no alpha byte, and the heights are taken from alpha.
    EXPECT_FALSE(xTerrain.ImportHMap(sColour.c_str(), 1.0f));
    EXPECT_FALSE(xTerrain.ImportHMap((xDir / "none.tga").string().c_str(), 1.0f));
    EXPECT_TRUE(tltest::CLogCapture::Has("ImportHMap failed, invalid source file:"));
    EXPECT_EQ(2, xTerrain.GetWidthBlocks()) << "refused imports keep the map";
}

TEST(TerrainAdapt, ObjectBrushesByImageKind)
{
    tltest::CTempDir xDir("tl_adapt_");
    // A 16 x 16-pixel brush: 8 x 8 units, red top bit set (class 4), full alpha.
    const auto xPixel = [](int32_t, int32_t, int32_t b) { return static_cast<uint8_t>(b == 2 || b == 3 ? 255 : 0); };
    // One row per kind of image. Heights need alpha and classes need colour, so the 24-bit file
    // still paints classes while the heights stay.
    struct SCase
    {
        const char* m_pkName;
        int32_t m_iBits;  // 0: no file
        bool m_bHeightsMove;
        bool m_bClassesPainted;
        const char* m_pkLog;
    };
    // clang-format off
    const SCase axCases[] = {
        {"none.tga", 0,  false, false, "AdaptTerrain() failed. No object brush found for class"},
        {"rgb.tga",  24, false, true,  "change terrain height failed: no alpha available"},
        {"hi.tga",   16, false, false, "AdaptTerrain() failed. Texture color depth must be 24 or 32 Bit"},
        {"rgba.tga", 32, true,  true,  nullptr},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        // For the row without a file this path names nothing on disk, which is the failure it asks
        // for.
        std::string sPath = (xDir / krCase.m_pkName).string();
        if (krCase.m_iBits != 0) {
            sPath = WriteImage(xDir, krCase.m_pkName, 16, 16, krCase.m_iBits, xPixel);
        }
        // A new map for each row, so heights or classes changed by one image can't pass the next
        // row's checks.
        CTerrain xTerrain;
        ASSERT_TRUE(xTerrain.InitMap(64, 64, 20.0f));
        // Sample 16 lies at 16 x 2 = 32 units, exactly under the object's position given below.
        SetSample(xTerrain, 16, 16, 30.0f);
        tltest::CLogCapture xLog;
        xTerrain.AdaptTerrain(sPath.c_str(), Vec3(32.0f, 32.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), true);
        if (krCase.m_pkLog != nullptr) {
            EXPECT_TRUE(tltest::CLogCapture::Has(krCase.m_pkLog)) << krCase.m_pkName;
        }
        // The object's sample is the target (30): its neighbours rise.
        EXPECT_EQ(krCase.m_bHeightsMove, Sample(xTerrain, 15, 16) > 20.5f) << krCase.m_pkName;
        EXPECT_EQ(krCase.m_bClassesPainted ? 4 : 0, xTerrain.GetCellClass(33.0f, 33.0f, false)) << krCase.m_pkName;
        // The brush covers 8 units around 32, so a cell at 50 must keep its class in every row.
        EXPECT_EQ(0, xTerrain.GetCellClass(50.0f, 50.0f, false)) << krCase.m_pkName;
    }
}

TEST(TerrainAdapt, ObjectHeightAndTheSeaLevel)
{
    tltest::CTempDir xDir("tl_adapt_sea_");
    const auto xPixel = [](int32_t, int32_t, int32_t b) { return static_cast<uint8_t>(b == 3 ? 255 : 0); };
    const std::string sPath = WriteImage(xDir, "flat.tga", 16, 16, 32, xPixel);
    // Ground at 10, below the sea level, with the object's sample at 30.
    // With the object's height (30) the cells below the sea keep 10, so the
    // smoothed centre is (4 x 30 + 12 x 10) / 16; without it everything
    // under the alpha goes to the mean of the 5 x 5 samples read, 10.8.
    for (const bool bUseObject : {false, true}) {
        CTerrain xTerrain;
        ASSERT_TRUE(xTerrain.InitMap(64, 64, 10.0f));
        SetSample(xTerrain, 16, 16, 30.0f);
        xTerrain.AdaptTerrain(sPath.c_str(), Vec3(32.0f, 32.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), bUseObject);
        // The mean has one sample of 30 among 25: (24 x 10 + 30) / 25 = 10.8. The smoothed value
        // is 240 / 16 = 15.
        EXPECT_NEAR(bUseObject ? 15.0f : 10.8f, Sample(xTerrain, 16, 16), 0.01f) << bUseObject;
        EXPECT_FLOAT_EQ(10.0f, Sample(xTerrain, 2, 2)) << "outside the brush";
    }
    // A position that is not finite changes nothing.
    CTerrain xTerrain;
    ASSERT_TRUE(xTerrain.InitMap(64, 64, 20.0f));
    const std::vector<uint16_t> viBefore = xTerrain.GetSamples();
    // The image is the one that worked above and y is finite, so the NAN in x alone has to stop
    // the edit.
    xTerrain.AdaptTerrain(sPath.c_str(), Vec3(NAN, 32.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), false);
    EXPECT_EQ(viBefore, xTerrain.GetSamples());
}
