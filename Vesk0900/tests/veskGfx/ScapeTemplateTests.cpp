// Terrain templates: turns, the stream, copy and paste with the forest.
#include "qor/qorMemChannel.h"
#include "veskCore/veskModule.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskScapeTemplate.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using Vesk::CScapeTemplate;
using Vesk::CTerrain;

namespace {

// Every entry differs: sample i holds i, cell and tile entries their index.
CScapeTemplate NumberedTemplate(int32_t p_iW, int32_t p_iH)
{
    CScapeTemplate xTemplate;
    EXPECT_TRUE(xTemplate.SetSize(p_iW, p_iH));
    for (size_t i = 0; i < xTemplate.Samples().size(); ++i) {
        xTemplate.Samples()[i] = static_cast<uint16_t>(i);
    }
    for (size_t i = 0; i < xTemplate.Classes().size(); ++i) {
        xTemplate.Classes()[i] = static_cast<uint8_t>(i % 8);
        xTemplate.Tiles()[i] = static_cast<uint16_t>(i * 3);
    }
    for (size_t i = 0; i < xTemplate.ForestFlags().size(); ++i) {
        xTemplate.ForestFlags()[i] = static_cast<uint8_t>(i % 2);
    }
    return xTemplate;
}

std::vector<uint8_t> WriteTemplate(CScapeTemplate& p_rxTemplate)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    EXPECT_TRUE(p_rxTemplate.Serialize(xArc));
    xArc.Close();
    return std::vector<uint8_t>(xOut.GetData(), xOut.GetData() + xOut.GetSize());
}

bool ReadTemplate(const std::vector<uint8_t>& p_krviBytes, CScapeTemplate& po_rxTemplate)
{
    CMemChannel xIn;
    xIn.SetData(static_cast<int32_t>(p_krviBytes.size()), p_krviBytes.data());
    YArc xArc;
    xArc.OpenRead(&xIn);
    return po_rxTemplate.Serialize(xArc);
}

void PutInt(std::vector<uint8_t>& p_rviBytes, size_t p_iAt, int32_t p_iValue)
{
    std::memcpy(p_rviBytes.data() + p_iAt, &p_iValue, 4);
}

// A terrain of W x H blocks with its forest, both started.
struct CTemplateRig
{
    CTemplateRig(int32_t p_iW, int32_t p_iH)
    {
        m_xMgr.SetPassCount(1);
        m_xMgr.AddModule(&m_xTerrain, true);
        m_xMgr.AddModule(&m_xForest, true);
        m_xTerrain.InitMap(32 * p_iW, 32 * p_iH, 20.0f);
        m_xTerrain.OnInit(nullptr);
        m_xForest.OnInit(nullptr);
        m_xForest.OnPostInit(nullptr);
    }
    ~CTemplateRig() { m_xForest.OnDone(); }

    Vesk::CModuleMgr m_xMgr;
    CTerrain m_xTerrain;
    Vesk::CForestMgr m_xForest;
};

}  // namespace

TEST(ScapeTemplate, TurnsAndMirrors)
{
    const CScapeTemplate xStart = NumberedTemplate(2, 3);
    CScapeTemplate xTurned = xStart;
    xTurned.Rotate();
    ASSERT_EQ(3, xTurned.GetWidthBlocks());
    ASSERT_EQ(2, xTurned.GetHeightBlocks());
    // Block (x, y) to (h - 1 - y, x); sample (c, r) to (15 - r, c).
    EXPECT_EQ(xStart.GetSampleHeight(1, 0, 2, 5), xTurned.GetSampleHeight(2, 1, 10, 2));
    EXPECT_EQ(xStart.GetTile(0, 2, 1, 6), xTurned.GetTile(0, 0, 1, 1));
    EXPECT_EQ(xStart.ForestFlags()[1], xTurned.ForestFlags()[1 * 3 + 2]);
    for (int32_t i = 0; i < 3; ++i) {
        xTurned.Rotate();
    }
    EXPECT_TRUE(xTurned == xStart);

    CScapeTemplate xMirror = xStart;
    xMirror.Mirror(false);
    EXPECT_EQ(xStart.GetSampleHeight(0, 1, 3, 4), xMirror.GetSampleHeight(1, 1, 12, 4));
    EXPECT_EQ(xStart.GetTile(0, 1, 3, 4), xMirror.GetTile(1, 1, 4, 4));
    xMirror.Mirror(false);
    EXPECT_TRUE(xMirror == xStart);
    xMirror.Mirror(true);
    EXPECT_EQ(xStart.GetSampleHeight(0, 0, 3, 4), xMirror.GetSampleHeight(0, 2, 3, 11));
    EXPECT_EQ(xStart.ForestFlags()[0], xMirror.ForestFlags()[4]);
    // Outside the template: 2.0.
    EXPECT_FLOAT_EQ(2.0f, xStart.GetSampleHeight(2, 0, 0, 0));
    EXPECT_FLOAT_EQ(2.0f, xStart.GetSampleHeight(0, 0, 16, 0));
}

TEST(ScapeTemplate, StreamRoundTripsAndRefusesDamage)
{
    CScapeTemplate xStart = NumberedTemplate(2, 1);
    const std::vector<uint8_t> viBytes = WriteTemplate(xStart);
    // 12 + 4 + 1024 + 4 + 128 + 4 + 256 + 4 + 2 bytes.
    ASSERT_EQ(1438u, viBytes.size());
    CScapeTemplate xRead;
    ASSERT_TRUE(ReadTemplate(viBytes, xRead));
    EXPECT_TRUE(xRead == xStart);

    // Cut at every field and inside the arrays.
    const CScapeTemplate xKept = NumberedTemplate(1, 1);
    for (const size_t iCut : {0u, 3u, 8u, 12u, 15u, 16u, 700u, 1044u, 1100u, 1176u, 1300u, 1436u, 1437u}) {
        CScapeTemplate xTarget = xKept;
        EXPECT_FALSE(ReadTemplate(std::vector<uint8_t>(viBytes.begin(), viBytes.begin() + iCut), xTarget)) << iCut;
        EXPECT_TRUE(xTarget == xKept) << iCut;
    }
    // Sizes and counts that disagree.
    struct SPatch
    {
        size_t m_iAt;
        int32_t m_iValue;
    };
    // clang-format off
    const SPatch axPatches[] = {
        {4, 129},            // W beyond 128
        {4, -1},
        {8, 2},              // H: counts no longer match
        {12, 256},           // sample count of one block
        {12, 0x7FFFFFFF},    // a huge count
        {1040, 64 * 3},      // cell count
        {1172, 64},          // tile count of one block
        {1432, 1},           // forest count
    };
    // clang-format on
    for (const SPatch& krPatch : axPatches) {
        std::vector<uint8_t> viDamaged = viBytes;
        PutInt(viDamaged, krPatch.m_iAt, krPatch.m_iValue);
        CScapeTemplate xTarget = xKept;
        EXPECT_FALSE(ReadTemplate(viDamaged, xTarget)) << krPatch.m_iAt;
        EXPECT_TRUE(xTarget == xKept) << krPatch.m_iAt;
    }
    // Version 0 has no forest flags; written back it stays version 0.
    std::vector<uint8_t> viOld(viBytes.begin(), viBytes.end() - 6);
    PutInt(viOld, 0, 0);
    ASSERT_TRUE(ReadTemplate(viOld, xRead));
    EXPECT_TRUE(xRead.ForestFlags().empty());
    EXPECT_EQ(viOld, WriteTemplate(xRead));
    // An empty template is a valid one.
    CScapeTemplate xEmpty;
    const std::vector<uint8_t> viEmpty = WriteTemplate(xEmpty);
    ASSERT_TRUE(ReadTemplate(viEmpty, xRead));
    EXPECT_EQ(0, xRead.GetWidthBlocks());
}

TEST(ScapeTemplate, CopyAndPasteCarryHeightsClassesAndForest)
{
    CTemplateRig xRig(4, 3);
    CTerrain& rxTerrain = xRig.m_xTerrain;
    rxTerrain.SetSampleHeight(1, 1, 4, 5, 50.0f);
    uint8_t iClass = 6;
    rxTerrain.SetCellClasses(32.0f + 2.0f, 32.0f + 2.0f, &iClass, 1, 1);
    ASSERT_TRUE(xRig.m_xForest.AddCell(2, 1));
    CScapeTemplate xTemplate;
    ASSERT_TRUE(rxTerrain.CopyToTemplate(1, 1, 2, 1, xTemplate));
    EXPECT_EQ(2, xTemplate.GetWidthBlocks());
    EXPECT_FLOAT_EQ(50.0f, xTemplate.GetSampleHeight(0, 0, 4, 5));
    EXPECT_EQ(6, xTemplate.Classes()[0] & 7);
    EXPECT_EQ((std::vector<uint8_t>{0, 1}), xTemplate.ForestFlags());

    // Pasted at (0, 0): the forest cell of block (1, 0) is made, that of
    // (0, 0) removed; the tiles there are recomputed.
    ASSERT_TRUE(xRig.m_xForest.AddCell(0, 0));
    Vesk::CUpdateContext xCtx;
    rxTerrain.OnEndFrame(xCtx);
    rxTerrain.SetChanged(false);
    rxTerrain.PasteTemplate(0, 0, xTemplate);
    EXPECT_FLOAT_EQ(50.0f, rxTerrain.GetSampleHeight(0, 0, 4, 5));
    EXPECT_EQ(6, rxTerrain.GetCellClass(2.0f, 2.0f, false));
    EXPECT_FALSE(xRig.m_xForest.HasCell(0, 0));
    EXPECT_TRUE(xRig.m_xForest.HasCell(1, 0));
    EXPECT_TRUE(xRig.m_xForest.HasCell(2, 1)) << "outside the paste";
    EXPECT_TRUE(rxTerrain.IsChanged());
    EXPECT_EQ(0, rxTerrain.GetDirtyRects().NumRects());

    // Over the map's east edge only the inside block is written.
    rxTerrain.PasteTemplate(3, 2, xTemplate);
    EXPECT_FLOAT_EQ(50.0f, rxTerrain.GetSampleHeight(3, 2, 4, 5));
    EXPECT_EQ(12u * 256u, rxTerrain.GetSamples().size());
    rxTerrain.PasteTemplate(-1, -5, xTemplate);
    // A copy that leaves the map is refused, the template kept.
    for (const auto& krRect : {std::array{3, 0, 2, 1}, {0, 2, 1, 2}, {-1, 0, 1, 1}, {0, 0, -1, 1}}) {
        EXPECT_FALSE(rxTerrain.CopyToTemplate(krRect[0], krRect[1], krRect[2], krRect[3], xTemplate));
        EXPECT_EQ(2, xTemplate.GetWidthBlocks());
    }
}

TEST(ScapeTemplate, PasteSizesAnEmptyForest)
{
    CTemplateRig xRig(2, 2);
    xRig.m_xForest.FreeGrid();
    CScapeTemplate xTemplate = NumberedTemplate(1, 1);
    xTemplate.ForestFlags()[0] = 1;
    xRig.m_xTerrain.PasteTemplate(1, 1, xTemplate);
    EXPECT_EQ(2, xRig.m_xForest.GetWidth());
    EXPECT_TRUE(xRig.m_xForest.HasCell(1, 1));
    // A template whose arrays do not fit its size pastes nothing.
    xTemplate.Samples().resize(10);
    const std::vector<uint16_t> viBefore = xRig.m_xTerrain.GetSamples();
    xRig.m_xTerrain.PasteTemplate(0, 0, xTemplate);
    EXPECT_EQ(viBefore, xRig.m_xTerrain.GetSamples());
}
