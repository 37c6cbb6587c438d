// The level picture on generated maps: the quarter turn of the camera
// angle, the diamond walk with its 128-unit rim, colours by cell class,
// slope, water depth and forest, and the written files with their refusals.
#include "clnApp/clnLevelInfoClient.h"
#include "editor/clnLevelEditorInst.h"
#include "editor/clnLevelPic.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yImage.h"
#include "ClnTerrainLandscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Renders level pictures from terrains built in memory and compares pixels and files with values
// worked out by hand. The fixture holds a flat 1024 x 1024 map, a temporary data root and the
// source record that hands both to CLevelPic. QuarterTurn and Sample are tested on their own,
// Render works with a palette in memory, and Generate needs WritePalette first because it looks
// for a palette file by map type below the data root. The last test compares an editor mode's
// picture with one from a source filled by hand.
constexpr const char* kpkPicMapType = "Testland";

// The indices used each get their own opaque colour, so a pixel tells which palette entry was
// chosen: index 2 is 0xFF030609. None is 0, the value of pixels left undrawn.
uint32_t PicColour(int32_t p_iIndex)
{
    return 0xFF000000u | static_cast<uint32_t>(0x010203 * (p_iIndex + 1));
}

cln::TLevelPicPalette PicPalette()
{
    cln::TLevelPicPalette aiColours{};
    for (size_t i = 0; i < aiColours.size(); ++i) {
        aiColours[i] = PicColour(static_cast<int32_t>(i));
    }
    return aiColours;
}

// Reads in binary so that files compare byte for byte. A missing file gives an empty string, so
// equal results mean something only after one is known not to be empty.
std::string PicFileBytes(const std::filesystem::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
}

class LevelPicTest : public testing::Test
{
protected:
    LevelPicTest() : m_xDir("cln_levelpic_")
    {
        // ASSERT cannot stand in a constructor, hence EXPECT. The flat ground at 20 lies above the
        // sea level of 16, so it draws as land.
        EXPECT_TRUE(m_xTerrain.InitMap(1024, 1024, 20.0f));
        m_xSource.m_pkTerrain = &m_xTerrain;
        m_xSource.m_sDataRoot = YStr(m_xDir.Path().generic_string().c_str());
        m_xSource.m_sMapType = kpkPicMapType;
    }

    // Stores the palette where Generate looks for it, in a folder named after the map type. A
    // width of 12 gives a palette that is too short, another type one for a different terrain set.
    void WritePalette(int32_t p_iWidth = 16, const char* p_pkType = kpkPicMapType)
    {
        std::filesystem::create_directories(m_xDir / "Data/Base/Texture/Scape" / p_pkType);
        YImage xImage;
        ASSERT_TRUE(xImage.Create(p_iWidth, 2, 32));
        xImage.FillRect(YRct(0, 0, p_iWidth, 2), 0);
        auto* piPixels = reinterpret_cast<uint32_t*>(xImage.GetPixels());
        for (int32_t i = 0; i < p_iWidth; ++i) {
            // The first row in memory carries the colours; the second stays 0 from the fill above.
            piPixels[i] = PicColour(i);
        }
        const std::string sPath =
            (m_xDir / "Data/Base/Texture/Scape" / p_pkType / "minimap_colors.tga").generic_string();
        ASSERT_TRUE(xImage.SaveTGA(sPath.c_str()));
    }
    // Every cell of the map gets the class.
    void SetAllClasses(uint8_t p_iClass)
    {
        // 256 cells over 1024 units make a cell 4 units wide, and 512 is the middle of the grid
        // rather than its corner.
        const std::vector<uint8_t> viGrid(256 * 256, p_iClass);
        m_xTerrain.SetCellClasses(512.0f, 512.0f, viGrid.data(), 256, 256);
    }
    // Heights 160 + slope x * (x - 512) + slope y * (y - 512) on every sample.
    void SetRamp(float p_fSlopeX, float p_fSlopeY)
    {
        for (int32_t iY = 0; iY < 1024; iY += 2) {
            for (int32_t iX = 0; iX < 1024; iX += 2) {
                const float fH =
                    160.0f + p_fSlopeX * static_cast<float>(iX - 512) + p_fSlopeY * static_cast<float>(iY - 512);
                // Samples lie 2 units apart, 16 to a block side: x = 70 is block 2, sample 3. The
                // clamp acts far from the centre; around 512, where the colour is read, the ramp
                // stays as computed.
                m_xTerrain.SetSampleHeight(iX / 32, iY / 32, (iX % 32) / 2, (iY % 32) / 2,
                                           std::fmin(std::fmax(fH, 0.0f), 255.0f));
            }
        }
    }
    // Uses the palette in memory and writes no file, so WritePalette is not needed.
    YImage Render(int32_t p_iSize)
    {
        YImage xPicture;
        EXPECT_TRUE(cln::CLevelPic::Render(m_xSource, PicPalette(), p_iSize, xPicture));
        return xPicture;
    }
    static uint32_t Pixel(const YImage& p_krImage, int32_t p_iX, int32_t p_iY)
    {
        return reinterpret_cast<const uint32_t*>(p_krImage.GetPixels())[p_iY * p_krImage.GetWidth() + p_iX];
    }
    static int32_t CountColour(const YImage& p_krImage, uint32_t p_iColour)
    {
        int32_t iCount = 0;
        for (int32_t i = 0; i < p_krImage.GetPixelCount(); ++i) {
            iCount += reinterpret_cast<const uint32_t*>(p_krImage.GetPixels())[i] == p_iColour ? 1 : 0;
        }
        return iCount;
    }
    std::string Generate(float p_fCamera, const char* p_pkName)
    {
        m_xSource.m_fDefaultCamera = p_fCamera;
        EXPECT_TRUE(cln::CLevelPic::Generate(m_xSource, 64, YStr(p_pkName)));
        return PicFileBytes(m_xDir / p_pkName);
    }

    tltest::CTempDir m_xDir;
    tltest::CLogCapture m_xLog;
    Vesk::CTerrain m_xTerrain;
    cln::SLevelPicSource m_xSource;
};

TEST(LevelPicTurn, TheCameraAngleGivesTheQuarterTurn)
{
    struct SCase
    {
        float m_fAngle;
        int32_t m_iTurn;
    };
    // Upper bounds belong to the lower turn: 1.5707964 is still turn 0 and the next float is turn
    // 1. A full turn wraps to 0, and 8.0 leaves 1.717 after it, which is turn 1. Negative angles
    // and NaN give 0 instead of wrapping.
    const SCase axCases[] = {
        {-1.0f, 0},      {0.0f, 0}, {1.5707964f, 0}, {std::nextafter(1.5707964f, 4.0f), 1},
        {3.1415927f, 1}, {4.0f, 2}, {4.712389f, 2},  {5.0f, 3},
        {6.2831855f, 0}, {8.0f, 1}, {-2.0f, 0},      {NAN, 0},
    };
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(cln::CLevelPic::QuarterTurn(krCase.m_fAngle), krCase.m_iTurn) << krCase.m_fAngle;
    }
}

// 1024 x 1024 units at size 256: x = 512 - 1.5 o, y = 512 + 1.5 i.
TEST(LevelPicTurn, TheRimSkipsXOf896AndKeepsYOf128)
{
    cln::SLevelPicSample xSample;
    // Outer -256 gives x = 512 + 384 = 896, the first value past the rim, so no inner value is
    // drawn there.
    for (int32_t iInner = -256; iInner < 256; ++iInner) {
        EXPECT_FALSE(cln::CLevelPic::Sample(256, 1, 1024.0f, 1024.0f, -256, iInner, xSample)) << iInner;
    }
    ASSERT_TRUE(cln::CLevelPic::Sample(256, 1, 1024.0f, 1024.0f, -255, 0, xSample));
    EXPECT_EQ(xSample.m_fWorldX, 894.5f);
    // The lower bound is kept: outer 255 gives 512 - 382.5 = 129.5, and inner -256 gives 512 - 384
    // = 128 exactly.
    ASSERT_TRUE(cln::CLevelPic::Sample(256, 1, 1024.0f, 1024.0f, 255, -256, xSample));
    EXPECT_EQ(xSample.m_fWorldX, 129.5f);
    EXPECT_EQ(xSample.m_fWorldY, 128.0f);
    ASSERT_TRUE(cln::CLevelPic::Sample(256, 1, 1024.0f, 1024.0f, 0, 255, xSample));
    EXPECT_EQ(xSample.m_fWorldY, 894.5f);
    // The quarter turns move the pixel (S, U) = (a/2 + 1, 1) of (o, i) = (-255, -250).
    struct SCase
    {
        int32_t m_iTurn;
        int32_t m_iX;
        int32_t m_iY;
    };
    // Each further turn maps (x, y) to (y, 255 - x): (254, 129) becomes (129, 1), then (1, 126),
    // then (126, 254), and a fourth turn would give the first again.
    for (const SCase& krCase : {SCase{0, 254, 129}, SCase{1, 129, 1}, SCase{2, 1, 126}, SCase{3, 126, 254}}) {
        ASSERT_TRUE(cln::CLevelPic::Sample(256, krCase.m_iTurn, 1024.0f, 1024.0f, -255, -250, xSample));
        EXPECT_EQ(xSample.m_iX, krCase.m_iX) << krCase.m_iTurn;
        EXPECT_EQ(xSample.m_iY, krCase.m_iY) << krCase.m_iTurn;
    }
}

TEST_F(LevelPicTest, TheFourCornerTrianglesStayZeroForEveryTurn)
{
    constexpr int32_t kiSize = 128;
    // The four angles stand for turns 0, 1, 2 and 3.
    for (const float fCamera : {-1.0f, 2.0f, 4.0f, 5.0f}) {
        m_xSource.m_fDefaultCamera = fCamera;
        const YImage xPicture = Render(kiSize);
        ASSERT_EQ(xPicture.GetWidth(), kiSize);
        int32_t iInside = 0;
        for (int32_t iY = 0; iY < kiSize; ++iY) {
            for (int32_t iX = 0; iX < kiSize; ++iX) {
                // The distance from the centre is summed over both axes, which makes its contours
                // diamonds. The diamond's tips lie at 64 and the corners at 127, so 65 leaves
                // about one pixel for rounding.
                const float fFromCentre =
                    std::fabs(static_cast<float>(iX) - 63.5f) + std::fabs(static_cast<float>(iY) - 63.5f);
                if (fFromCentre > 65.0f) {
                    EXPECT_EQ(Pixel(xPicture, iX, iY), 0u) << fCamera << " " << iX << "," << iY;
                }
                iInside += Pixel(xPicture, iX, iY) != 0 ? 1 : 0;
            }
        }
        // Flat passable land above the water: one colour fills the diamond.
        EXPECT_EQ(CountColour(xPicture, PicColour(2)), iInside);
        // A full diamond covers about half the square; the bound of a third catches a picture left
        // mostly empty.
        EXPECT_GT(iInside, kiSize * kiSize / 3);
    }
}

TEST_F(LevelPicTest, HeightCellClassAndSlopePickTheColour)
{
    struct SCase
    {
        // A negative height stands for the ramp with the slopes below; other values are flat
        // ground at that height.
        float m_fHeight;
        float m_fSlopeX;
        float m_fSlopeY;
        uint8_t m_iClass;
        // Without water or an impassable class the index runs from 0 to 4 with the slope; -3
        // exactly still gives 1, while -3.6 gives 0. With an x slope of 0.05, dx is 0.4 over 8
        // units and s = -(3 x 0.4) / 4 = -0.3.
        int32_t m_iIndex;
    };
    // Sea level 16; the slope is (3 dx + dy) / 4 over 8 units, falling
    // towards +x and +y counted positive as rising.
    const SCase axCases[] = {
        {16.0f, 0.0f, 0.0f, 0, 2},    // exactly at the water level: land
        {15.75f, 0.0f, 0.0f, 0, 10},  // shallow
        {15.5f, 0.0f, 0.0f, 0, 11},   // 0.5 below: deep
        {20.0f, 0.0f, 0.0f, 4, 7},    // impassable classes add 5
        {20.0f, 0.0f, 0.0f, 7, 7},    //
        {20.0f, 0.0f, 0.0f, 6, 2},    //
        {-1.0f, 0.05f, 0.0f, 0, 1},   // s = -0.3
        {-1.0f, 0.5f, 0.0f, 0, 1},    // s = -3 exactly
        {-1.0f, 0.6f, 0.0f, 0, 0},    // s = -3.6
        {-1.0f, 0.0f, 1.0f, 0, 1},    // s = -2: the y term weighs one third
        {-1.0f, -0.05f, 0.0f, 5, 3},  // s = 0.3
        {-1.0f, -0.6f, 0.0f, 4, 9},   // s = 3.6
        {-1.0f, 0.01f, 0.0f, 0, 2},   // s = -0.06
    };
    for (const SCase& krCase : axCases) {
        // Each case sets the map up anew, which levels the ramp of the case before.
        ASSERT_TRUE(m_xTerrain.InitMap(1024, 1024, krCase.m_fHeight < 0.0f ? 20.0f : krCase.m_fHeight));
        if (krCase.m_fHeight < 0.0f) {
            SetRamp(krCase.m_fSlopeX, krCase.m_fSlopeY);
        }
        SetAllClasses(krCase.m_iClass);
        const YImage xPicture = Render(32);
        // The middle pixel looks at ground near (512, 512), where a ramp is about 160 and so well
        // above the water.
        EXPECT_EQ(Pixel(xPicture, 16, 16), PicColour(krCase.m_iIndex))
            << krCase.m_fHeight << " " << krCase.m_fSlopeX << " " << krCase.m_fSlopeY << " "
            << static_cast<int>(krCase.m_iClass);
    }
}

TEST_F(LevelPicTest, ForestColoursOnlyCellsWithStandingTreesNearTheSample)
{
    Vesk::CForestMgr xForest;
    ASSERT_TRUE(xForest.Resize(32, 32));
    ASSERT_TRUE(xForest.AddCell(16, 16));
    Vesk::CForestCell& rxCell = *xForest.GetCell(16, 16);
    const uint32_t iForest = PicColour(12);

    m_xSource.m_pkForest = &xForest;
    // Byte 0 of a cell is skipped, hence the offset of 1. This loop and the one further down
    // differ in the upper three bits alone: 2 draws as forest, while 1 counts as no live tree.
    for (int32_t k = 0; k < Vesk::CForestCell::kiEntries; ++k) {
        rxCell.m_aiBytes[1 + k] = static_cast<uint8_t>((2 << 5) | 10);
    }
    const YImage xStanding = Render(128);
    const int32_t iStanding = CountColour(xStanding, iForest);
    EXPECT_GT(iStanding, 0);
    // One 32-unit cell is about 1/24 of the drawn span a side.
    EXPECT_LT(iStanding, 128 * 128 / 200);

    for (int32_t k = 0; k < Vesk::CForestCell::kiEntries; ++k) {
        rxCell.m_aiBytes[1 + k] = static_cast<uint8_t>((1 << 5) | 10);
    }
    EXPECT_EQ(CountColour(Render(128), iForest), 0) << "no live trees";

    m_xSource.m_pkForest = nullptr;
    EXPECT_EQ(CountColour(Render(128), iForest), 0) << "no forest";
}

TEST_F(LevelPicTest, AMissingCameraIsAngleZeroAndAQuarterTurnChangesThePicture)
{
    WritePalette();
    // Impassable land in one quarter makes the turns tell apart.
    const std::vector<uint8_t> viQuarter(64 * 64, 4);
    // 64 cells of 4 units around 384 cover 256 to 512 on both axes. The patch lies off the centre,
    // so a quarter turn moves it in the picture.
    m_xTerrain.SetCellClasses(384.0f, 384.0f, viQuarter.data(), 64, 64);
    const std::string sMissing = Generate(-1.0f, "missing.tga");
    // Without this check, two missing files would compare equal below.
    ASSERT_FALSE(sMissing.empty());
    EXPECT_EQ(Generate(0.0f, "zero.tga"), sMissing);
    EXPECT_EQ(Generate(1.5707964f, "quarter.tga"), sMissing);
    // Despite the file's name, 3.1415927 is quarter turn 1.
    EXPECT_NE(Generate(3.1415927f, "half.tga"), sMissing);
}

TEST_F(LevelPicTest, TheExtensionPicksTheFormatAndTheNameIsKeptAsGiven)
{
    WritePalette();
    ASSERT_TRUE(cln::CLevelPic::Generate(m_xSource, 64, YStr("LEVEL.TGA")));
    // The name as given, whatever the file system makes of capitals.
    std::vector<std::string> vsNames;
    for (const std::filesystem::directory_entry& krEntry : std::filesystem::directory_iterator(m_xDir.Path())) {
        vsNames.push_back(krEntry.path().filename().string());
    }
    EXPECT_EQ(std::count(vsNames.begin(), vsNames.end(), "LEVEL.TGA"), 1);
    EXPECT_EQ(std::count(vsNames.begin(), vsNames.end(), "level.tga"), 0);
    YImage xTga;
    ASSERT_TRUE(xTga.Load((m_xDir / "LEVEL.TGA").generic_string().c_str()));
    EXPECT_EQ(xTga.GetWidth(), 64);
    EXPECT_EQ(xTga.GetHeight(), 64);

    ASSERT_TRUE(cln::CLevelPic::Generate(m_xSource, 48, YStr("level.jpg")));
    FILE* pxFile = std::fopen((m_xDir / "level.jpg").generic_string().c_str(), "rb");
    ASSERT_NE(pxFile, nullptr);
    YImage xJpeg;
    // Reading it back as JPEG proves that the extension chose the encoder and not just the name.
    EXPECT_TRUE(xJpeg.ReadJPEG(pxFile));
    std::fclose(pxFile);
    EXPECT_EQ(xJpeg.GetWidth(), 48);
}

TEST_F(LevelPicTest, RefusedCallsWriteNothing)
{
    WritePalette();
    struct SCase
    {
        int32_t m_iSize;
        const char* m_pkName;
    };
    // One reason per case: an unknown extension, a name with no dot, sizes of 0, -5 and 8193, and
    // three names that leave the data root.
    const SCase axCases[] = {
        {64, "level.png"},  {64, "tga"},        {0, "zero.tga"},  {-5, "negative.tga"},
        {8193, "huge.tga"}, {64, "../out.tga"}, {64, "/abs.tga"}, {64, "C:/drive.tga"},
    };
    for (const SCase& krCase : axCases) {
        m_xLog.Clear();
        EXPECT_FALSE(cln::CLevelPic::Generate(m_xSource, krCase.m_iSize, YStr(krCase.m_pkName))) << krCase.m_pkName;
        EXPECT_FALSE(m_xLog.Texts("Zem.Client.Leveleditor.LevelPic").empty()) << krCase.m_pkName;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_xDir.Path()), {}), 1) << "only Data/";
    EXPECT_FALSE(std::filesystem::exists(m_xDir.Path().parent_path() / "out.tga"));
}

TEST_F(LevelPicTest, AMissingOrShortPaletteOrAForeignMapTypeWritesNothing)
{
    EXPECT_FALSE(cln::CLevelPic::Generate(m_xSource, 32, YStr("nopalette.tga")));
    EXPECT_FALSE(std::filesystem::exists(m_xDir / "nopalette.tga"));

    // Twelve columns hold indices 0 to 11, while forest already uses 12.
    WritePalette(12);
    EXPECT_FALSE(cln::CLevelPic::Generate(m_xSource, 32, YStr("short.tga")));
    EXPECT_FALSE(std::filesystem::exists(m_xDir / "short.tga"));

    // With a full palette back in place, the map type alone can cause the refusals below.
    WritePalette();
    for (const char* pkType : {"", "..", "../Testland", "Test/land"}) {
        m_xSource.m_sMapType = pkType;
        EXPECT_FALSE(cln::CLevelPic::Generate(m_xSource, 32, YStr("foreign.tga"))) << pkType;
    }
    EXPECT_FALSE(std::filesystem::exists(m_xDir / "foreign.tga"));
}

using PicLandscape = cln_test::CTerrainLandscape;

// The editor reads the terrain set's name, the level's camera and the
// application's forest at call time.
TEST_F(LevelPicTest, TheEditorDrawsItsOwnTerrainCameraAndForest)
{
    // Declared first: the mode's terrain manager drives it to the end.
    PicLandscape xLandscape;
    Vesk::CForestMgr xForest;
    CLevelEditorInst xMode(m_xSource.m_sDataRoot, nullptr);
    EXPECT_FALSE(xMode.GenerateLevelPic(64, YStr("none.tga"))) << "no terrain manager";
    EXPECT_FALSE(std::filesystem::exists(m_xDir / "none.tga"));

    ASSERT_TRUE(xLandscape.m_xTerrain.InitMap(1024, 1024, 20.0f));
    // Setting 1 is the terrain set whose palette is looked for under Savanna.
    xLandscape.m_xTerrain.SetSettingIndex(1);
    const std::vector<uint8_t> viQuarter(64 * 64, 4);
    xLandscape.m_xTerrain.SetCellClasses(384.0f, 384.0f, viQuarter.data(), 64, 64);
    xMode.SetScapeMgr(std::make_unique<cln::CScapeMgrLE>(
        xLandscape, cln::CScapeMgrCln::SPaths{m_xSource.m_sDataRoot, YStr("tmp/")}, nullptr, nullptr));
    ASSERT_TRUE(xForest.Resize(32, 32));
    ASSERT_TRUE(xForest.AddCell(16, 16));
    for (int32_t k = 0; k < Vesk::CForestCell::kiEntries; ++k) {
        xForest.GetCell(16, 16)->m_aiBytes[1 + k] = static_cast<uint8_t>((2 << 5) | 10);
    }
    xMode.SetForest(&xForest);
    // The camera arrives as text and has to match the float 3.1415927 that the hand-filled source
    // uses further down.
    xMode.GetClientLevelInfo().GetGenericData().SetValueS("Base/DefaultCamera", "3.1415927");

    EXPECT_FALSE(xMode.GenerateLevelPic(64, YStr("mode.tga"))) << "no palette for the set";
    WritePalette(16, "Savanna");
    ASSERT_TRUE(xMode.GenerateLevelPic(64, YStr("mode.tga")));

    // A source filled by hand with the same inputs must give the same file. Afterwards the camera
    // and the forest are changed one at a time, to show that each one matters to the bytes.
    cln::SLevelPicSource xExpected;
    xExpected.m_pkTerrain = &xLandscape.m_xTerrain;
    xExpected.m_pkForest = &xForest;
    xExpected.m_sDataRoot = m_xSource.m_sDataRoot;
    xExpected.m_sMapType = "Savanna";
    xExpected.m_fDefaultCamera = 3.1415927f;
    ASSERT_TRUE(cln::CLevelPic::Generate(xExpected, 64, YStr("expected.tga")));
    const std::string sMode = PicFileBytes(m_xDir / "mode.tga");
    EXPECT_EQ(sMode, PicFileBytes(m_xDir / "expected.tga"));
    xExpected.m_fDefaultCamera = 0.0f;
    ASSERT_TRUE(cln::CLevelPic::Generate(xExpected, 64, YStr("turned.tga")));
    EXPECT_NE(sMode, PicFileBytes(m_xDir / "turned.tga")) << "the camera's turn was read";
    // The right camera is restored so that the missing forest is the single difference.
    xExpected.m_fDefaultCamera = 3.1415927f;
    xExpected.m_pkForest = nullptr;
    ASSERT_TRUE(cln::CLevelPic::Generate(xExpected, 64, YStr("bare.tga")));
    EXPECT_NE(sMode, PicFileBytes(m_xDir / "bare.tga")) << "the forest was read";
}

}  // namespace
