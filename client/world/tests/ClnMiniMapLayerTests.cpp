// The minimap's layers and dots: edges, shades, water, passability, fog,
// the forest cells and trees, and the dots' rows, columns and sizes.
#include "ClnMiniMapTestSupport.h"
#include "yem/yFourCC.h"
#include "yem/yRandLcg.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using cln::CMiniMap;
using minimaptest::Host;
using minimaptest::TableTexel;

// A 512 x 512 map: 64 x 64 texels from world (128, 128), 4 units each.
struct LayerRig
{
    LayerRig()
    {
        // Client and colour table are in place before the load, and nothing is drawn until a test
        // calls OnUpdateContent, so tests can still replace the host's functions.
        m_xMap.SetClient(&m_xHost);
        m_xMap.SetColorTable(minimaptest::MakeColorTable());
        // Fog state 3 everywhere makes texels use row 0 of the colour table; state 1 uses row 3
        // instead.
        m_xHost.m_fnFog = [](int32_t, int32_t) { return 3; };
        m_xHost.LoadMap();
    }
    // World coordinate of a texel's low edge, for example X(32) = 128 + 4 * 32 = 256. Margin and
    // scale are the same on both axes, so the tests use it for rows as well.
    static float X(int32_t p_iColumn) { return 128.0f + 4.0f * static_cast<float>(p_iColumn); }
    uint16_t Texel(int32_t p_iLayer, int32_t p_iColumn, int32_t p_iRow) const
    {
        return m_xMap.GetLayerTexel(p_iLayer, p_iColumn, p_iRow);
    }
    // Must stay ahead of m_xMap: the minimap points to the host and has to be destroyed first.
    Host m_xHost;
    CMiniMap m_xMap;
};

TEST(MiniMapLayers, EdgesAndShadeClasses)
{
    EXPECT_EQ(CMiniMap::PowerOfTwoEdge(580), 1024);
    // A power of two is not returned as it is: 512 gives 1024, so the edge is strictly greater
    // than the size.
    EXPECT_EQ(CMiniMap::PowerOfTwoEdge(512), 1024);
    EXPECT_EQ(CMiniMap::PowerOfTwoEdge(64), 128);
    const float afSlopes[] = {-4.0f, -1.0f, 0.0f, 1.0f, 4.0f};
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t iClass = 0; iClass < 8; ++iClass) {
            // Classes 4 and 7 use a second set of five shades: slope 1 is shade 3 in an ordinary
            // class and 3 + 5 = 8 in these two.
            const int32_t iExtra = (iClass == 4 || iClass == 7) ? 5 : 0;
            EXPECT_EQ(CMiniMap::ShadeClass(afSlopes[i], iClass), i + iExtra) << afSlopes[i] << " class " << iClass;
        }
    }
}

TEST(MiniMapLayers, TheScapeLayerShadesSlopesAndWater)
{
    LayerRig xRig;
    // Falling 1 unit per world unit towards +x: s = 4 (steep, shade 4) left
    // of column 32, flat right of it, water below height 10 at column 50+.
    xRig.m_xHost.m_fWater = 10.0f;
    xRig.m_xHost.m_fnHeight = [](float p_fX, float) {
        if (p_fX < LayerRig::X(32)) {
            return 500.0f - p_fX;
        }
        if (p_fX >= LayerRig::X(56)) {
            // With the water at 10 this ground lies 0.6 deep and the 9.6 ground 0.4 deep. The two
            // depths fall on either side of the step from shallow (column 10) to deep water
            // (column 11).
            return 9.4f;
        }
        return p_fX >= LayerRig::X(50) ? 9.6f : 50.0f;
    };
    xRig.m_xMap.OnUpdateContent();
    EXPECT_EQ(xRig.m_xMap.GetTexel(10, 10).m_iShade, 4);
    EXPECT_EQ(xRig.Texel(CMiniMap::kiLayerScape, 10, 10), TableTexel(4, 0));
    // Flat ground has slope 0, which is the middle shade, 2.
    EXPECT_EQ(xRig.Texel(CMiniMap::kiLayerScape, 40, 10), TableTexel(2, 0));
    EXPECT_EQ(xRig.Texel(CMiniMap::kiLayerScape, 52, 10), TableTexel(10, 0));
    EXPECT_EQ(xRig.Texel(CMiniMap::kiLayerScape, 60, 10), TableTexel(11, 0));
    // The device texture got the staging pixels.
    const auto* pkTexture =
        static_cast<const minimaptest::RecordingTexture*>(xRig.m_xMap.GetLayerTexture(CMiniMap::kiLayerScape));
    ASSERT_NE(pkTexture, nullptr);
    // The rows of the texture are as long as its edge, 128, and not the 64 texels in use, so row
    // 10 starts at 10 * 128.
    EXPECT_EQ(pkTexture->m_viPixels.at(10 * 128 + 60), TableTexel(11, 0));
}

TEST(MiniMapLayers, PassabilityColumnsAndFogStates)
{
    LayerRig xRig;
    xRig.m_xHost.m_fWater = 10.0f;
    // Class 4 (shade 7) on columns 20..29, flat ground elsewhere, shallow and
    // deep water on rows 50.. and 56...
    xRig.m_xHost.m_fnClass = [](float p_fX, float) {
        return p_fX >= LayerRig::X(20) && p_fX < LayerRig::X(30) ? 4 : 0;
    };
    xRig.m_xHost.m_fnHeight = [](float, float p_fY) {
        return p_fY >= LayerRig::X(56) ? 9.4f : p_fY >= LayerRig::X(50) ? 9.6f : 50.0f;
    };
    // Fog: explored at x cells of columns 40..47, unexplored from column 60.
    xRig.m_xHost.m_fnFog = [](int32_t p_iX, int32_t) {
        // Fog cells are 16 units, or 4 texels, wide. X(40) = 288 is the start of cell 18 and X(60)
        // = 368 the start of cell 23, so both bands begin exactly on a cell.
        const float fX = static_cast<float>(p_iX) * 16.0f;
        return fX >= LayerRig::X(60) ? 0 : (fX >= LayerRig::X(40) && fX < LayerRig::X(48)) ? 1 : 3;
    };
    xRig.m_xMap.OnUpdateContent();
    const int32_t iPass = CMiniMap::kiLayerPassability;
    const int32_t iScape = CMiniMap::kiLayerScape;
    EXPECT_EQ(xRig.Texel(iPass, 10, 10), TableTexel(15, 0));
    // Column 16 marks blocked ground whose neighbours are blocked too; the outline, column 17,
    // needs a passable neighbour.
    EXPECT_EQ(xRig.Texel(iPass, 25, 10), TableTexel(16, 0));
    EXPECT_EQ(xRig.Texel(iPass, 20, 10), TableTexel(17, 0));  // next to passable ground
    EXPECT_EQ(xRig.Texel(iPass, 29, 10), TableTexel(17, 0));
    EXPECT_EQ(xRig.Texel(iPass, 20, 0), TableTexel(16, 0));  // on the texture's edge
    EXPECT_EQ(xRig.Texel(iPass, 10, 52), TableTexel(18, 0));
    EXPECT_EQ(xRig.Texel(iPass, 10, 60), TableTexel(19, 0));
    // The passability column stays 15 under explored fog; the table row alone changes, from 0 to
    // 3.
    EXPECT_EQ(xRig.Texel(iPass, 42, 10), TableTexel(15, 3));
    EXPECT_EQ(xRig.Texel(iScape, 42, 10), TableTexel(2, 3));
    EXPECT_EQ(xRig.m_xMap.GetTexel(42, 10).m_iFog, 1);
    // Unexplored ground gets a filled value here but 0 in the scape layer, so the two layers have
    // to be checked separately.
    EXPECT_EQ(xRig.Texel(iPass, 61, 10), 0xF000);
    EXPECT_EQ(xRig.Texel(iScape, 61, 10), 0);
}

TEST(MiniMapLayers, AFogChangeRebuildsOnlyItsCells)
{
    LayerRig xRig;
    xRig.m_xMap.OnUpdateContent();
    // The first update has to finish the layer, or the changes seen later could be left over from
    // the initial build.
    EXPECT_TRUE(xRig.m_xMap.GetLayer(CMiniMap::kiLayerScape).m_bBuilt);
    xRig.m_xHost.m_fnFog = [](int32_t p_iX, int32_t p_iY) { return p_iX == 8 && p_iY == 8 ? 1 : 3; };
    // Replacing the function changes nothing by itself; the minimap learns of new fog through this
    // event, which sets kdwFog for the next update.
    xRig.m_xHost.m_xFog.Broadcast(CEvtPointer());
    EXPECT_NE(xRig.m_xMap.GetDirty() & CMiniMap::kdwFog, 0u);
    xRig.m_xMap.OnUpdateContent();
    // Cell (8, 8) covers world 128..143: texels 0..3 of the first cell.
    EXPECT_EQ(xRig.m_xMap.GetTexel(0, 0).m_iFog, 1);
    EXPECT_EQ(xRig.m_xMap.GetTexel(3, 3).m_iFog, 1);
    // Texel 4 starts at world 144, which is already fog cell 9, so it keeps state 3.
    EXPECT_EQ(xRig.m_xMap.GetTexel(4, 0).m_iFog, 3);
    EXPECT_EQ(xRig.Texel(CMiniMap::kiLayerScape, 2, 2), TableTexel(2, 3));
}

TEST(MiniMapLayers, PartialFogBlocksStayInsideTheGrid)
{
    // 520 units: 66 texels, the last block two texels wide (terrains come
    // in whole blocks; the host may still report such a size).
    Host xHost;
    // Set before the load, since that is when the grid is sized: (520 - 256) / 4 = 66 texels.
    xHost.m_iMapSize = 520;
    CMiniMap xMap;
    xMap.SetClient(&xHost);
    // Cell 24 starts at world 384, the position of texel 64, so exactly the two leftover columns
    // carry state 1.
    xHost.m_fnFog = [](int32_t p_iX, int32_t) { return p_iX >= 24 ? 1 : 3; };
    xHost.LoadMap();
    xMap.OnUpdateContent();
    // An assertion that stops the test, because the texel (65, 65) read next exists only in a grid
    // of this width.
    ASSERT_EQ(xMap.GetTextureWidth(), 66);
    EXPECT_EQ(xMap.GetTexel(65, 65).m_iFog, 1);
    EXPECT_EQ(xMap.GetTexel(64, 0).m_iFog, 1);
}

TEST(MiniMapLayers, TheForestLayerIsTheSameForTheSameCellSeed)
{
    LayerRig xRig;
    // The forest query draws from the shared generator, as the forest
    // manager's tree count may.
    xRig.m_xHost.m_fnForest = [](float, float) { return (YRandLcg() & 1) != 0; };
    xRig.m_xMap.OnUpdateContent();
    // A copy, not a reference: the rebuild below writes into the same staging buffer, and the
    // comparison needs the old content.
    const std::vector<uint16_t> viFirst = xRig.m_xMap.GetLayer(CMiniMap::kiLayerForest).m_viStaging;
    // Puts the shared generator in a state of the test's choosing. The layer must still come out
    // the same, so its pattern cannot depend on how many numbers were drawn earlier.
    YRandLcgSeed(12345);
    xRig.m_xHost.m_xForest.Broadcast(CEvtPointer());
    EXPECT_FALSE(xRig.m_xMap.GetLayer(CMiniMap::kiLayerForest).m_bBuilt);
    xRig.m_xMap.OnUpdateContent();
    EXPECT_EQ(xRig.m_xMap.GetLayer(CMiniMap::kiLayerForest).m_viStaging, viFirst);
    int32_t iForest = 0;
    for (uint16_t iTexel : viFirst) {
        iForest += iTexel == TableTexel(12, 0) ? 1 : 0;
    }
    // Together with the next check this rules out an empty or a full forest, where equal layers
    // would prove nothing.
    EXPECT_GT(iForest, 0);
    EXPECT_LT(iForest, 64 * 64);
}

TEST(MiniMapLayers, TreesMarkTheirTexelAndRemovingOneRebuildsTheForest)
{
    LayerRig xRig;
    // One unit past the texel's low edge, so the position must be rounded down to land on texel
    // (30, 31).
    xRig.m_xHost.Add(5, {FourCCCode("TREE"), "", Vec3{LayerRig::X(30) + 1.0f, LayerRig::X(31) + 1.0f, 0.0f}, -1, 0x2u,
                         0u, false, true});
    // State bit 0x4000 marks an object in fog; its tree is drawn from row 3 instead of row 0.
    xRig.m_xHost.Add(
        6, {FourCCCode("TREE"), "", Vec3{LayerRig::X(40), LayerRig::X(41), 0.0f}, -1, 0x2u | 0x4000u, 0u, false, true});
    xRig.m_xHost.Add(7,
                     {FourCCCode("TREE"), "", Vec3{LayerRig::X(45), LayerRig::X(45), 0.0f}, -1, 0x2u, 0u, true, true});
    for (int32_t iHandle : {5, 6, 7}) {
        xRig.m_xMap.AddObject(CClntHndl(iHandle));
    }
    xRig.m_xMap.OnUpdateContent();
    const int32_t iForest = CMiniMap::kiLayerForest;
    EXPECT_EQ(xRig.Texel(iForest, 30, 31), TableTexel(12, 0));
    EXPECT_EQ(xRig.Texel(iForest, 40, 41), TableTexel(12, 3));
    EXPECT_EQ(xRig.Texel(iForest, 45, 45), 0);  // linked
    xRig.m_xMap.RemoveObject(CClntHndl(5));
    const CMiniMap::SLayer& krLayer = xRig.m_xMap.GetLayer(iForest);
    EXPECT_FALSE(krLayer.m_bBuilt);
    // The cells are 20 texels wide, so 64 columns need 4 of them and the grid has 4 * 4 = 16.
    // Removing one tree therefore marks the whole forest layer, not just the cell it stood in.
    EXPECT_EQ(std::count(krLayer.m_viDirty.begin(), krLayer.m_viDirty.end(), 1), 16);
    xRig.m_xMap.OnUpdateContent();
    EXPECT_EQ(xRig.Texel(iForest, 30, 31), 0);
    // The rebuild starts the layer over, so the trees that remain must be marked again.
    EXPECT_EQ(xRig.Texel(iForest, 40, 41), TableTexel(12, 3));
}

// Classes are kept between rebuilds: a new table looks the colours up again
// without asking the host, yet the layers equal those of a minimap made
// from scratch over the same terrain, also where a texel's change reaches
// the passability of the next cell and where the water level moved.
TEST(MiniMapLayers, ANewTableRecoloursTheKeptClassesAsAFreshMapWouldDraw)
{
    // Builds a class function with class 4 from the given column up to column 29, so the band's
    // left edge can be moved between updates.
    const auto kClassBand = [](int32_t p_iFirst) {
        return
            [p_iFirst](float p_fX, float) { return p_fX >= LayerRig::X(p_iFirst) && p_fX < LayerRig::X(30) ? 4 : 0; };
    };
    const auto kHeight = [](float, float p_fY) { return p_fY >= LayerRig::X(50) ? 9.6f : 50.0f; };
    YImage xSecondTable = minimaptest::MakeColorTable();
    for (int32_t i = 0; i < 21 * 6; ++i) {
        // Flips the high four bits of each green byte in the table of 21 columns by 6 rows. Column
        // 16 of row 0 has green 16 * 8 = 0x80, which becomes 0x70.
        xSecondTable.GetPixels()[i * 4 + 1] ^= 0xF0;
    }
    int32_t iForestCalls = 0;
    LayerRig xRig;
    xRig.m_xHost.m_fnClass = kClassBand(20);
    xRig.m_xHost.m_fnHeight = kHeight;
    xRig.m_xHost.m_fnForest = [&iForestCalls](float p_fX, float) {
        ++iForestCalls;
        return p_fX < LayerRig::X(10);
    };
    xRig.m_xMap.OnUpdateContent();
    const int32_t iPass = CMiniMap::kiLayerPassability;
    EXPECT_EQ(xRig.Texel(iPass, 20, 10), TableTexel(17, 0));
    // The first build asks the host once for each texel, 4096 times; the later checks compare
    // against this count.
    EXPECT_EQ(iForestCalls, 64 * 64);

    // Column 19 (the first cell's last) turns to class 4: column 20, in the
    // next cell, has no passable neighbour left. Then the water rises.
    xRig.m_xHost.m_fnClass = kClassBand(19);
    // Has the terrain read again, so that the moved class band is noticed. The forest answers are
    // kept, as the unchanged call count shows below.
    xRig.m_xMap.Update();
    xRig.m_xMap.OnUpdateContent();
    // No event tells the minimap of the new level; it has to be picked up by the rebuild that the
    // new colour table causes.
    xRig.m_xHost.m_fWater = 10.0f;
    xRig.m_xMap.SetColorTable(xSecondTable);
    xRig.m_xMap.OnUpdateContent();
    EXPECT_EQ(iForestCalls, 64 * 64);
    // Column 16 of row 0, its green flipped.
    EXPECT_EQ(xRig.Texel(iPass, 20, 10), CMiniMap::To4444(0xFF007010u));

    // The reference minimap gets the final terrain, water and table before its first update, so it
    // has no kept classes that could be stale.
    LayerRig xFresh;
    xFresh.m_xHost.m_fnClass = kClassBand(19);
    xFresh.m_xHost.m_fnHeight = kHeight;
    xFresh.m_xHost.m_fnForest = [](float p_fX, float) { return p_fX < LayerRig::X(10); };
    xFresh.m_xHost.m_fWater = 10.0f;
    xFresh.m_xMap.SetColorTable(xSecondTable);
    xFresh.m_xMap.OnUpdateContent();
    for (int32_t iLayer = 0; iLayer < CMiniMap::kiLayers; ++iLayer) {
        // Comparing whole staging buffers also covers the cells next to a changed one, where an
        // outline could be left out of date.
        EXPECT_EQ(xRig.m_xMap.GetLayer(iLayer).m_viStaging, xFresh.m_xMap.GetLayer(iLayer).m_viStaging)
            << "layer " << iLayer;
    }

    // A forest change asks the host again.
    xRig.m_xHost.m_xForest.Broadcast(CEvtPointer());
    xRig.m_xMap.OnUpdateContent();
    EXPECT_EQ(iForestCalls, 2 * 64 * 64);
}

TEST(MiniMapLayers, ATextureThatCannotBeMadeLeavesItsLayerUndrawnWithOneLine)
{
    Host xHost;
    // Set before the load, because that is when the layer textures are created.
    xHost.m_xDevice.m_bFail = true;
    CMiniMap xMap;
    xMap.SetClient(&xHost);
    xHost.LoadMap();
    xMap.OnUpdateContent();
    xMap.OnUpdateContent();
    EXPECT_EQ(xMap.GetLayerTexture(CMiniMap::kiLayerScape), nullptr);
    // The layer counts as built although it has no texture, so the failure does not leave it
    // pending for each further update.
    EXPECT_TRUE(xMap.GetLayer(CMiniMap::kiLayerScape).m_bBuilt);
}

// ---- dots ----

struct DotRig : LayerRig
{
    // Adds the object, updates the minimap and looks for a dot at the object's rounded map
    // position; null means it got none. Calling it again for the same handle is fine and shows
    // later changes to the object. The result points into the minimap's dot list, so use it before
    // the next update.
    const CMiniMap::SDot* DotOf(int32_t p_iHandle)
    {
        m_xMap.AddObject(CClntHndl(p_iHandle));
        m_xMap.OnUpdateContent();
        const Vec3 vMap = m_xMap.WorldToMap(m_xHost.m_xObjects[p_iHandle].m_vPos);
        for (const CMiniMap::SDot& krDot : m_xMap.GetDots()) {
            // Dots are matched by position and not by handle, so two objects on one spot could not
            // be told apart; Obj gives each its own place for this reason.
            if (krDot.m_iX == std::lround(vMap.x) && krDot.m_iY == std::lround(vMap.y)) {
                return &krDot;
            }
        }
        return nullptr;
    }
    // The array reference accepts exactly four characters and the closing zero, so a code of
    // another length does not compile. The default state 0x2 makes the object drawable.
    cln::SMiniMapObject Obj(const char (&p_rkCode)[5], int32_t p_iOwner, uint32_t p_dwState = 0x2u)
    {
        // Counted up before use: the first object stands at column 4, row 2, and each further one
        // 4 columns and 2 rows on. The fifteenth, at column 60, is the last inside the 64 columns.
        ++m_iPlace;
        return {FourCCCode(p_rkCode),
                "",
                Vec3{LayerRig::X(4 * m_iPlace), LayerRig::X(2 * m_iPlace), 0.0f},
                p_iOwner,
                p_dwState,
                0u,
                false,
                true};
    }
    int32_t m_iPlace = 0;
};

uint32_t TableColor(int32_t p_iCol, int32_t p_iRow)
{
    // Red holds the row and green the column, so each table entry has its own colour: column 1 of
    // row 2 is 0xFF200810.
    return 0xFF000000u | static_cast<uint32_t>(p_iRow * 16) << 16 | static_cast<uint32_t>(p_iCol * 8) << 8 | 0x10u;
}

uint32_t MixedWhite(uint32_t p_iColor)
{
    uint32_t iOut = 0xFF000000u;
    for (int32_t iShift : {16, 8, 0}) {
        // Mixes 150 parts of the colour with 106 parts of white, 256 in all, rounding down. A
        // channel of 16 becomes (2400 + 27030) / 256 = 114, and 255 stays 255.
        iOut |= ((150u * ((p_iColor >> iShift) & 0xFFu) + 106u * 255u) / 256u) << iShift;
    }
    return iOut;
}

TEST(MiniMapDots, AUnitSteppingIntoFogMovesFromRowTwoToRowFive)
{
    DotRig xRig;
    xRig.m_xHost.Add(1, xRig.Obj("CHTR", 0));
    ASSERT_NE(xRig.DotOf(1), nullptr);
    EXPECT_EQ(xRig.DotOf(1)->m_iColor, TableColor(1, 2));
    xRig.m_xHost.m_xObjects[1].m_dwState |= 0x4000u;
    // Fog moves a dot three rows down the table and leaves its column alone: row 2 becomes row 5.
    EXPECT_EQ(xRig.DotOf(1)->m_iColor, TableColor(1, 5));
    EXPECT_FLOAT_EQ(xRig.DotOf(1)->m_fSize, 1.0f);
}

TEST(MiniMapDots, ObjectsThatGetNoDot)
{
    DotRig xRig;
    xRig.m_xHost.Add(1, xRig.Obj("CHTR", 0, 0x0u));  // not drawable
    xRig.m_xHost.Add(2, xRig.Obj("CHTR", 0));
    xRig.m_xHost.m_xObjects[2].m_bLinked = true;
    xRig.m_xHost.Add(3, xRig.Obj("CHTR", 1));
    // The flag hides a unit from players other than its owner. Owner 1 is not the local player
    // here, so the dot is left out.
    xRig.m_xHost.m_xObjects[3].m_dwFlags = 0x800u;  // hidden from other players
    xRig.m_xHost.Add(4, xRig.Obj("CHTR", -1));      // no owner
    xRig.m_xHost.Add(5, xRig.Obj("BLDG", -1));
    xRig.m_xHost.Add(6, xRig.Obj("ANML", 2));
    xRig.m_xHost.m_xObjects[6].m_bVisible = false;
    xRig.m_xHost.Add(7, xRig.Obj("WALL", 0));  // no category
    for (int32_t iHandle = 1; iHandle <= 7; ++iHandle) {
        EXPECT_EQ(xRig.DotOf(iHandle), nullptr) << iHandle;
    }
    // The local player's own hidden unit keeps its dot.
    xRig.m_xHost.m_xObjects[3].m_iOwner = 0;
    EXPECT_NE(xRig.DotOf(3), nullptr);
    // A handle that no longer resolves is skipped.
    xRig.m_xHost.m_xObjects.erase(3);
    xRig.m_xMap.OnUpdateContent();
    EXPECT_TRUE(xRig.m_xMap.GetDots().empty());
}

TEST(MiniMapDots, ColumnsByColourModeSelectionAndOpinion)
{
    DotRig xRig;
    xRig.m_xHost.m_iLocal = 1;
    // Pairs of player and opinion. In colour mode 0, opinion 2 leads to column 2 and opinion 1 to
    // column 3.
    xRig.m_xHost.m_xOpinions = {{2, 2}, {3, 1}};
    xRig.m_xHost.Add(1, xRig.Obj("CHTR", 1, 0x2u | 0x10u));
    xRig.m_xHost.Add(2, xRig.Obj("CHTR", 1));
    xRig.m_xHost.Add(3, xRig.Obj("SHIP", 2));
    xRig.m_xHost.Add(4, xRig.Obj("VHCL", 3));
    xRig.m_xHost.Add(5, xRig.Obj("CHTR", 3, 0x2u | 0x10u));
    // In mode 0 an own unit is column 1, or 0 when selected by state bit 0x10. The last unit is
    // selected too but belongs to player 3, so it keeps that player's column.
    const int32_t aiMode0[] = {0, 1, 2, 3, 3};
    // Mode 1 colours by owner: column 12 plus the player number, or 4 plus the number for a
    // selected unit of the local player.
    const int32_t aiMode1[] = {4 + 1, 12 + 1, 12 + 2, 12 + 3, 12 + 3};
    for (int32_t i = 0; i < 5; ++i) {
        xRig.m_xMap.SetColorMode(0);
        EXPECT_EQ(xRig.DotOf(i + 1)->m_iColor, TableColor(aiMode0[i], 2)) << i;
        xRig.m_xMap.SetColorMode(1);
        EXPECT_EQ(xRig.DotOf(i + 1)->m_iColor, TableColor(aiMode1[i], 2)) << i;
    }
}

TEST(MiniMapDots, CategoryColoursAndSizes)
{
    DotRig xRig;
    xRig.m_xHost.Add(1, xRig.Obj("BLDG", 0));
    xRig.m_xHost.Add(2, xRig.Obj("STON", -1));
    xRig.m_xHost.Add(3, xRig.Obj("WOOD", -1, 0x2u | 0x4000u));
    xRig.m_xHost.Add(4, xRig.Obj("ITEM", -1));
    xRig.m_xHost.Add(5, xRig.Obj("DOFL", -1));
    xRig.m_xHost.Add(6, xRig.Obj("BLDG", 0, 0x2u | 0x4000u));
    // The class name moves this building into the game mode category: it takes that size, 2.5
    // instead of 1.2, but keeps the building's column 1. Fog takes it from row 1 to row 4.
    xRig.m_xHost.m_xObjects[6].m_sClassName = "defender_object";
    const std::vector<std::pair<uint32_t, float>> axExpected = {{MixedWhite(TableColor(1, 1)), 1.2f},
                                                                {TableColor(13, 0), 2.5f},
                                                                {TableColor(13, 3), 1.5f},
                                                                {TableColor(14, 0), 1.0f},
                                                                {MixedWhite(TableColor(20, 1)), 2.5f},
                                                                {MixedWhite(TableColor(1, 4)), 2.5f}};
    for (int32_t i = 0; i < 6; ++i) {
        const CMiniMap::SDot* pkDot = xRig.DotOf(i + 1);
        ASSERT_NE(pkDot, nullptr) << i;
        EXPECT_EQ(pkDot->m_iColor, axExpected[i].first) << i;
        EXPECT_FLOAT_EQ(pkDot->m_fSize, axExpected[i].second) << i;
    }
    // The two are the DOFL object and the building with the special class name.
    EXPECT_EQ(xRig.m_xMap.GetCategory(CMiniMap::kiGameModeObjects).size(), 2u);
    // Switching a layer off drops its dots.
    xRig.m_xMap.EnableLayers(CMiniMap::LT_All & ~CMiniMap::LT_Items);
    // DotOf adds the item again and updates, so a missing dot here comes from the layer mask and
    // not from an object that was never added.
    EXPECT_EQ(xRig.DotOf(4), nullptr);
}

// The categories read the type codes the objects carry (CFourCC's form);
// codes with their characters the other way round are nobody's.
TEST(MiniMapDots, CategoriesFollowTheObjectsTypeCodes)
{
    const std::vector<std::pair<const char*, int32_t>> axCases = {
        {"STON", CMiniMap::kiResources},       {"NEST", CMiniMap::kiResources}, {"ITEM", CMiniMap::kiItems},
        {"DOFL", CMiniMap::kiGameModeObjects}, {"CHTR", CMiniMap::kiUnits},     {"SHIP", CMiniMap::kiUnits},
        {"BLDG", CMiniMap::kiBuildings},       {"TREE", CMiniMap::kiTrees},     {"GDLB", CMiniMap::kiNoCategory},
        {"LGHT", CMiniMap::kiNoCategory}};
    for (const auto& [pkCode, iCategory] : axCases) {
        // Every other field keeps its default, so the type code alone decides the category.
        cln::SMiniMapObject xObject;
        xObject.m_dwType = CFourCC(pkCode).GetValue();
        EXPECT_EQ(CMiniMap::CategoryOf(xObject), iCategory) << pkCode;
    }
}

TEST(MiniMapDots, DotsStayInsideTheBorderBounds)
{
    DotRig xRig;
    xRig.m_xMap.SetBorderWidth(10);
    // The world point of a window point (the mapping is linear).
    const Vec3 vOrigin = xRig.m_xMap.WorldToMap(Vec3{0.0f, 0.0f, 0.0f});
    const Vec3 vStep = xRig.m_xMap.WorldToMap(Vec3{100.0f, 100.0f, 0.0f});
    const auto kWorld = [&](float p_fX, float p_fY) {
        return Vec3{(p_fX - vOrigin.x) * 100.0f / (vStep.x - vOrigin.x),
                    (p_fY - vOrigin.y) * 100.0f / (vStep.y - vOrigin.y), 0.0f};
    };
    // Horizontally 11 < x < 123, vertically 9 < y < 121 on a 132 display.
    const std::vector<std::tuple<float, float, bool>> axCases = {
        {10.9f, 66.0f, false}, {11.5f, 66.0f, true}, {122.5f, 66.0f, true}, {123.2f, 66.0f, false},
        {66.0f, 8.8f, false},  {66.0f, 9.5f, true},  {66.0f, 120.5f, true}, {66.0f, 121.3f, false}};
    int32_t iHandle = 0;
    for (const auto& [fX, fY, bIn] : axCases) {
        ++iHandle;
        xRig.m_xHost.Add(iHandle, {FourCCCode("ITEM"), "", kWorld(fX, fY), -1, 0x2u, 0u, false, true});
        EXPECT_EQ(xRig.DotOf(iHandle) != nullptr, bIn) << fX << ", " << fY;
        // Takes the object away again so that each case is judged with its own dot alone.
        xRig.m_xMap.RemoveObject(CClntHndl(iHandle));
    }
}

}  // namespace
