// The editor's terrain manager on a real terrain with a recording server
// link: brushes are sent only when they change, strokes always; imports,
// resizes and settings are sent also when the local terrain refuses them;
// the clamps of the script methods, the highlight box and the frame's
// drawing with its pings.
#include "editor/clnScapeMgrLE.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yImage.h"
#include "zemCmdScape.h"
#include "zsl/zslScriptPath.h"
#include "ClnTerrainLandscape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using LELandscape = cln_test::CTerrainLandscape;

// Keeps the command numbers and the messages in separate lists. Take empties only the numbers, so
// an index into m_vxMsgs counts from the start of the test, not from the last Take.
class LESender final : public cln::IScapeCmdSender
{
public:
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_viCmds.push_back(ZEM::GetCmdNumber(*p_krMsg));
        m_vxMsgs.push_back(p_krMsg);
        return true;
    }
    std::vector<int16_t> Take()
    {
        std::vector<int16_t> viCmds = m_viCmds;
        m_viCmds.clear();
        return viCmds;
    }
    std::vector<int16_t> m_viCmds;
    std::vector<CEvtPointer> m_vxMsgs;
};

// Writes each drawing call down as its kind and its alpha or colour, so one comparison of the list
// checks order, number and values.
class LEDraw final : public cln::IScapeEditDraw
{
public:
    void DrawHeightBrush(const ZEM::CScapeHeightBrush&, const Vec3&, int32_t p_iAlpha) override
    {
        m_vsCalls.push_back("height " + std::to_string(p_iAlpha));
    }
    void DrawMaterialBrush(const ZEM::CScapeMaterialBrush&, const Vec3&, uint8_t p_iAlpha) override
    {
        m_vsCalls.push_back("material " + std::to_string(p_iAlpha));
    }
    void AddHighlightShape(const Vesk::CAABox&, uint32_t p_iColor) override
    {
        m_vsCalls.push_back("highlight " + std::to_string(p_iColor));
    }
    std::vector<std::string> m_vsCalls;
};

class ScapeMgrLETest : public ::testing::Test
{
protected:
    // The terrain starts flat at height 10, the value the tests read wherever no brush has
    // reached.
    ScapeMgrLETest() : m_xMgr(m_xLandscape, {YStr("data"), YStr("tmp/")}, nullptr, nullptr)
    {
        m_xMgr.SetSender(&m_xSender);
        EXPECT_TRUE(Terrain().InitMap(256, 256, 10.0f));
    }

    Vesk::CTerrain& Terrain() { return m_xLandscape.m_xTerrain; }
    static ZEM::CScapeHeightBrush HeightBrush(float p_fValue)
    {
        ZEM::CScapeHeightBrush xBrush;
        xBrush.Resize(4, 4);
        xBrush.FillRect(0, 0, 4, 4, p_fValue);
        return xBrush;
    }

    // The manager is built from the landscape and keeps a pointer to the sender, so both are
    // declared before it and destroyed after it.
    LELandscape m_xLandscape;
    LESender m_xSender;
    cln::CScapeMgrLE m_xMgr;
};

using Cmds = std::vector<int16_t>;

TEST_F(ScapeMgrLETest, HeightBrushIsSentOnlyWhenItChanges)
{
    ZEM::CScapeHeightBrush xBrush = HeightBrush(25.0f);
    EXPECT_TRUE(m_xMgr.SetHeightBrush(1, 64.0f, 64.0f, xBrush));
    // Same brush at another place: the brush itself is not sent again, but the stroke is. Two
    // calls thus give three commands.
    EXPECT_TRUE(m_xMgr.SetHeightBrush(1, 100.0f, 64.0f, xBrush));
    EXPECT_EQ(m_xSender.Take(), (Cmds{ZEM::kiSScapHeightBrush, ZEM::kiSScapBrushMode, ZEM::kiSScapBrushMode}));
    EXPECT_FLOAT_EQ(Terrain().GetHeight(64.0f, 64.0f, false), 25.0f);
    EXPECT_FLOAT_EQ(Terrain().GetHeight(100.0f, 64.0f, false), 25.0f);
    // Too far from both strokes, so the starting height remains.
    EXPECT_FLOAT_EQ(Terrain().GetHeight(150.0f, 64.0f, false), 10.0f);

    ZEM::CHeightBrushMsg xSent;
    ASSERT_TRUE(ZEM::ReadSScapCmd4(*m_xSender.m_vxMsgs[0], xSent));
    EXPECT_EQ(xSent.m_iWidth, 4);
    EXPECT_EQ(xSent.m_iHeight, 4);
    EXPECT_EQ(xSent.m_vfWeights.NumEntries(), 16);
    int32_t iMode = 0;
    int32_t iX = 0;
    int32_t iY = 0;
    // Message 2 is the second stroke, after the brush and the first stroke. It carries the mode
    // and the position as whole numbers.
    ASSERT_TRUE(ZEM::ReadSScapCmd6(*m_xSender.m_vxMsgs[2], iMode, iX, iY));
    EXPECT_EQ(iMode, 1);
    EXPECT_EQ(iX, 100);
    EXPECT_EQ(iY, 64);

    // One changed weight out of sixteen is enough for the brush to be sent again.
    xBrush.Set(2, 3, 26.0f);
    EXPECT_TRUE(m_xMgr.SetHeightBrush(1, 64.0f, 64.0f, xBrush));
    EXPECT_EQ(m_xSender.Take(), (Cmds{ZEM::kiSScapHeightBrush, ZEM::kiSScapBrushMode}));
    // The falloff width counts as part of the brush too, even with all weights unchanged.
    xBrush.m_fFalloffWidth = 1.0f;
    EXPECT_TRUE(m_xMgr.SetHeightBrush(1, 64.0f, 64.0f, xBrush));
    EXPECT_EQ(m_xSender.Take(), (Cmds{ZEM::kiSScapHeightBrush, ZEM::kiSScapBrushMode}));
}

TEST_F(ScapeMgrLETest, MaterialBrushIsSentOnlyWhenItChangesAndPaintsWholeCells)
{
    ZEM::CScapeMaterialBrush xBrush(2, 2, 2);  // 8-unit cells
    xBrush.FillRect(0, 0, 2, 2, 5);
    EXPECT_TRUE(m_xMgr.SetMaterialBrush(64.0f, 64.0f, xBrush));
    EXPECT_TRUE(m_xMgr.SetMaterialBrush(64.0f, 64.0f, xBrush));
    EXPECT_EQ(m_xSender.Take(), (Cmds{ZEM::kiSScapMaterialBrush, ZEM::kiSScapBrushArgs, ZEM::kiSScapBrushArgs}));
    // Sixteen units across, centred on the point: 4 x 4 terrain cells.
    for (float fX : {57.0f, 63.0f, 65.0f, 71.0f}) {
        EXPECT_EQ(Terrain().GetCellClass(fX, 60.0f, false), 5) << fX;
    }
    // The brush reaches from 56 to 72 around 64, so 75 lies in the first terrain cell beyond it.
    EXPECT_NE(Terrain().GetCellClass(75.0f, 60.0f, false), 5);
    ZEM::CMaterialBrushMsg xSent;
    ASSERT_TRUE(ZEM::ReadSScapCmd5(*m_xSender.m_vxMsgs[0], xSent));
    // The message carries the cell size in units, 8, while the width beside it is counted in
    // cells.
    EXPECT_EQ(xSent.m_iValue, 8);
    EXPECT_EQ(xSent.m_iWidth, 2);

    xBrush.GetGrid().Set(1, 1, 3);
    EXPECT_TRUE(m_xMgr.SetMaterialBrush(64.0f, 64.0f, xBrush));
    EXPECT_EQ(m_xSender.Take(), (Cmds{ZEM::kiSScapMaterialBrush, ZEM::kiSScapBrushArgs}));

    // Reads the terrain back into a brush of the same shape and place: 5 from the first painting
    // and 3 in the one cell changed since.
    ZEM::CScapeMaterialBrush xRead(2, 2, 2);
    m_xMgr.FillMaterialBrush(64.0f, 64.0f, xRead);
    EXPECT_EQ(xRead.GetGrid().Get(0, 0, 9), 5);
    EXPECT_EQ(xRead.GetGrid().Get(1, 1, 9), 3);
}

TEST_F(ScapeMgrLETest, BrushesTheTerrainCannotTakeAreNeitherAppliedNorSent)
{
    tltest::CLogCapture xLog;
    ZEM::CScapeHeightBrush xEmpty;
    ZEM::CScapeMaterialBrush xNoCells(3, 0, 0);
    ZEM::CScapeMaterialBrush xOddCells(3, 2, 2);
    // Set after construction, to give the brush cells of a size the terrain refuses.
    xOddCells.GetGrid().SetCellSize(100.0f);
    EXPECT_FALSE(m_xMgr.SetHeightBrush(1, 64.0f, 64.0f, xEmpty));
    EXPECT_FALSE(m_xMgr.SetHeightBrush(1, NAN, 64.0f, HeightBrush(1.0f)));
    EXPECT_FALSE(m_xMgr.SetMaterialBrush(64.0f, 64.0f, xNoCells));
    EXPECT_FALSE(m_xMgr.SetMaterialBrush(64.0f, 64.0f, xOddCells));
    EXPECT_FALSE(m_xMgr.SetMaterialBrush(INFINITY, 64.0f, ZEM::CScapeMaterialBrush(3, 1, 1)));
    EXPECT_TRUE(m_xSender.Take().empty());
    // Five refused brushes, five lines in the log.
    EXPECT_EQ(xLog.Lines().size(), 5u);
    EXPECT_FLOAT_EQ(Terrain().GetHeight(64.0f, 64.0f, false), 10.0f);
}

TEST_F(ScapeMgrLETest, ImportHMapReadsTheAlphaBytesAndAlwaysSendsTheCommand)
{
    tltest::CTempDir xDir("tlscapele");
    const std::string sTemp = xDir.Path().string();
    // Script file names are looked up under this root, so the imports find the images in the
    // temporary directory. The roots are shared by the whole process and are therefore reset at
    // the end.
    CZslScriptPaths::SetRoots(sTemp.c_str(), nullptr, nullptr, nullptr);
    YImage xImage;
    ASSERT_TRUE(xImage.Create(128, 64, 32));
    for (int32_t i = 0; i < 128 * 64; ++i) {
        uint8_t* pPixel = xImage.GetPixels() + 4 * i;
        // Colour 7 and alpha 200 tell apart which byte is read: at scale 0.5 the alpha gives the
        // height 100, while the colour would give 3.5.
        pPixel[0] = pPixel[1] = pPixel[2] = 7;
        pPixel[3] = 200;
    }
    ASSERT_TRUE(xImage.SaveTGA((sTemp + "/hmap.tga").c_str()));
    YImage xFlat;
    // At 24 bits a pixel has no alpha byte to take a height from.
    ASSERT_TRUE(xFlat.Create(128, 64, 24));
    ASSERT_TRUE(xFlat.SaveTGA((sTemp + "/flat.tga").c_str()));

    struct Case
    {
        const char* m_pkFile;
        float m_fScale;
        int32_t m_iWidth;
        float m_fHeight;
    };
    // The cases run in turn on the same terrain. The first turns 128 x 64 pixels into 256 x 128
    // units. The others end at height 20, which is neither the 100 of the first import nor the 10
    // of the fixture. Scale 0 is among them: it does not flatten the terrain to 0.
    for (const Case& krCase : {Case{"hmap.tga", 0.5f, 256, 100.0f}, Case{"hmap.tga", 0.0f, 256, 20.0f},
                               Case{"flat.tga", 1.0f, 256, 20.0f}, Case{"../outside.tga", 1.0f, 256, 20.0f}}) {
        SCOPED_TRACE(krCase.m_pkFile);
        m_xMgr.ImportHMap(YStr(krCase.m_pkFile), krCase.m_fScale);
        EXPECT_EQ(Terrain().GetWidth(), krCase.m_iWidth);
        EXPECT_EQ(Terrain().GetHeight(), 128);
        EXPECT_FLOAT_EQ(Terrain().GetHeight(30.0f, 30.0f, false), krCase.m_fHeight);
        // One command per import, whatever became of the terrain, with the file name and scale
        // just as the caller gave them.
        ASSERT_EQ(m_xSender.Take(), (Cmds{ZEM::kiSScapImportHeightMap}));
        YStr sFile;
        float fScale = -1.0f;
        ASSERT_TRUE(ZEM::ReadSScapCmd14(*m_xSender.m_vxMsgs.back(), sFile, fScale));
        EXPECT_STREQ(sFile.c_str(), krCase.m_pkFile);
        EXPECT_EQ(fScale, krCase.m_fScale);
    }
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ScapeMgrLETest, ResizeAndSettingsAreSentWhateverTheLocalOutcome)
{
    // The 256 units are 8 blocks of 32, so one more gives 9. The terrain refuses the next 200 and
    // stays at 9, but that command is sent as well.
    m_xMgr.ResizeMap(1, 0, 0, 0);
    EXPECT_EQ(Terrain().GetWidthBlocks(), 9);
    m_xMgr.ResizeMap(200, 0, 0, 0);
    EXPECT_EQ(Terrain().GetWidthBlocks(), 9);
    EXPECT_EQ(m_xSender.Take(), (Cmds{ZEM::kiSScapArea, ZEM::kiSScapArea}));

    // Set so that each settings message can be checked for the value it does not change: the new
    // name goes out with setting 3, the new setting with the name "Old".
    Terrain().SetMapName(YStr("Old"));
    Terrain().SetSettingIndex(3);
    cln::CMatNoise xNoise;
    xNoise.SetSteps(5);
    // Index 42 is past the last entry and lands in entry 7, where the sent records are read below.
    m_xMgr.SetMatNoise(42, xNoise);
    // The name is cut to 255 characters in the message.
    m_xMgr.SetMapName(YStr(std::string(300, 'n').c_str()));
    m_xMgr.SetTerrainSetting(6);
    ASSERT_EQ(m_xSender.Take(), (Cmds{ZEM::kiSScapSettingsOut, ZEM::kiSScapSettingsOut}));
    ZEM::CTerrainSettingsMsg xName;
    ZEM::CTerrainSettingsMsg xSetting;
    // Messages 0 and 1 are the two resizes, so the settings start at 2.
    ASSERT_TRUE(ZEM::ReadSScapCmd11(*m_xSender.m_vxMsgs[2], xName));
    ASSERT_TRUE(ZEM::ReadSScapCmd11(*m_xSender.m_vxMsgs[3], xSetting));
    EXPECT_EQ(xName.m_iSetting, 3);
    EXPECT_EQ(xName.m_sMapName.GetLength(), 255);
    EXPECT_EQ(xSetting.m_iSetting, 6);
    EXPECT_STREQ(xSetting.m_sMapName.c_str(), "Old");
    int32_t iSteps = 0;
    // Each record takes 16 bytes with the steps first, so entry 7 begins at byte 112.
    std::memcpy(&iSteps, xSetting.m_viRecords.data() + 16 * 7, 4);
    EXPECT_EQ(iSteps, 5);
    // Nothing changed locally.
    EXPECT_STREQ(Terrain().GetMapName().c_str(), "Old");
    EXPECT_EQ(Terrain().GetSettingIndex(), 3);
}

TEST_F(ScapeMgrLETest, ScriptValuesAreClampedOrIgnored)
{
    struct AlphaCase
    {
        int32_t m_iIn;
        int32_t m_iStored;
    };
    for (const AlphaCase& krCase :
         {AlphaCase{300, 255}, AlphaCase{-5, 0}, AlphaCase{255, 255}, AlphaCase{256, 255}, AlphaCase{17, 17}}) {
        m_xMgr.SetWaterMinAlpha(krCase.m_iIn);
        m_xMgr.SetWaterMaxAlpha(krCase.m_iIn);
        EXPECT_EQ(m_xMgr.GetWaterMinAlpha(), krCase.m_iStored);
        EXPECT_EQ(m_xMgr.GetWaterMaxAlpha(), krCase.m_iStored);
    }
    cln::CMatNoise xNoise;
    // A new CMatNoise has 1 step, below the 3 to 6 that SetSteps allows. The limits apply only to
    // values that go through the setter.
    EXPECT_EQ(xNoise.m_iSteps, 1);
    EXPECT_EQ(xNoise.m_fExponent, 1.0f);
    for (const auto& krCase : {std::pair<int32_t, int32_t>{2, 3}, {9, 6}, {4, 4}, {INT32_MIN, 3}}) {
        xNoise.SetSteps(krCase.first);
        EXPECT_EQ(xNoise.m_iSteps, krCase.second);
    }
    xNoise.m_fExponent = 2.5f;
    // A negative index is stored in entry 0, just as one that is too high goes to the last.
    m_xMgr.SetMatNoise(-3, xNoise);
    cln::CMatNoise xRead;
    m_xMgr.GetMatNoise(0, xRead);
    EXPECT_EQ(xRead.m_fExponent, 2.5f);
    cln::CMatNoise xUntouched;
    // Reading is stricter than writing: an index outside 0 to 7 is not moved to the nearest entry
    // but leaves the target as it was.
    m_xMgr.GetMatNoise(8, xUntouched);
    m_xMgr.GetMatNoise(-1, xUntouched);
    EXPECT_EQ(xUntouched.m_iSteps, 1);
    // None of these setters sends anything to the server.
    EXPECT_TRUE(m_xSender.Take().empty());
}

TEST_F(ScapeMgrLETest, HighlightBoxIsTheSameWhicheverCornersComeFirst)
{
    m_xMgr.HighlightBlocks(0xFF00FF00u, YRct(5, 1, 2, 4));
    // A copy, because the box is returned by reference and the next HighlightBlocks changes it.
    const Vesk::CAABox xSwapped = m_xMgr.GetHighlightBox();
    m_xMgr.HighlightBlocks(0xFF00FF00u, YRct(2, 1, 5, 4));
    const Vesk::CAABox& krBox = m_xMgr.GetHighlightBox();
    // With blocks of 32 units the lower corner (2, 1) lies at 64 and 32, and the width is (5 - 2)
    // x 32 = 96.
    EXPECT_EQ(krBox.m_vOrigin.x, 64.0f);
    EXPECT_EQ(krBox.m_vOrigin.y, 32.0f);
    EXPECT_EQ(krBox.m_vSize.x, 96.0f);
    EXPECT_EQ(krBox.m_vSize.z, 300.0f);
    EXPECT_EQ(xSwapped.m_vOrigin.x, krBox.m_vOrigin.x);
    EXPECT_EQ(xSwapped.m_vSize.x, krBox.m_vSize.x);
    EXPECT_EQ(xSwapped.m_vSize.y, krBox.m_vSize.y);
    m_xMgr.ClearHighlightBlocks();
    EXPECT_FALSE(m_xMgr.HasHighlight());
    EXPECT_EQ(m_xMgr.GetHighlightColor(), 0xFFFFFFFFu);
}

TEST_F(ScapeMgrLETest, FrameDrawsPendingBrushesOnceAndKeepsTheHighlight)
{
    LEDraw xDraw;
    ZEM::CScapeHeightBrush xHeight = HeightBrush(1.0f);
    ZEM::CScapeMaterialBrush xMaterial(3, 1, 1);
    {
        tltest::CLogCapture xLog;
        m_xMgr.DrawHeightBrush(&xHeight, Vec3(1.0f, 0.0f, 0.0f), 90);
        m_xMgr.Update();
        m_xMgr.DrawHeightBrush(&xHeight, Vec3(1.0f, 0.0f, 0.0f), 90);
        m_xMgr.Update();
        // Without a drawing object two frames with a pending brush log one line, not two.
        EXPECT_EQ(xLog.Lines().size(), 1u);
    }
    m_xMgr.SetEditDraw(&xDraw);
    m_xMgr.DrawHeightBrush(&xHeight, Vec3(1.0f, 0.0f, 0.0f), 90);
    // The alpha is cut to one byte on the way to the drawing: 300 - 256 = 44.
    m_xMgr.DrawMaterialBrush(&xMaterial, Vec3(0.0f, 1.0f, 0.0f), 300);
    m_xMgr.HighlightBlocks(7, YRct(0, 0, 1, 1));
    m_xMgr.Update();
    // The first frame uses up both brushes, so this one draws only the highlight, which stays
    // until it is cleared.
    m_xMgr.Update();
    EXPECT_EQ(xDraw.m_vsCalls, (std::vector<std::string>{"height 90", "material 44", "highlight 7", "highlight 7"}));
}

TEST_F(ScapeMgrLETest, APingGoesInTheFrameItsAgeFirstExceedsTwo)
{
    m_xMgr.GetQuery().AddScapeFeedbackPing(Vec3(10.0f, 10.0f, 0.0f));
    int32_t iFrames = 0;
    // The limit of 100 frames ends the loop even if the ping never goes; the count below then
    // fails.
    while (!m_xMgr.GetQuery().GetPings().GetPings().empty() && iFrames < 100) {
        m_xMgr.Update();
        ++iFrames;
    }
    // 0.05 a frame: 40 frames reach 2.0 (not above), the 41st exceeds it.
    EXPECT_EQ(iFrames, 41);
}

}  // namespace
