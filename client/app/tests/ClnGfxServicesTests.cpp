// The adapter list's script answers and the map-type texture switch.
#include "clnApp/clnGfxMgr.h"
#include "clnApp/clnGfxServices.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GfxAdapters, ModesAndInfoAnswerOnlyInsideTheList)
{
    cln::CGfxAdapterList xList;
    xList.m_vxRows.push_back({0, true, YStr("First"), {{640, 480}, {800, 600}}});
    xList.m_vxRows.push_back({1, false, YStr("Second"), {}});
    struct CCase
    {
        int32_t m_iRow, m_iMode;
        bool m_bOk;
        int32_t m_iWidth, m_iHeight;
    };
    const CCase vxCases[] = {{0, 1, true, 800, 600}, {0, 2, false, 2, 2}, {0, -1, false, 2, 2},
                             {1, 0, false, 0, 0},    {2, 0, false, 0, 0}, {-1, 0, false, 0, 0}};
    for (const CCase& krCase : vxCases) {
        int32_t iWidth = -7;
        int32_t iHeight = -7;
        EXPECT_EQ(xList.GetGfxAdapterMode(krCase.m_iRow, krCase.m_iMode, iWidth, iHeight), krCase.m_bOk);
        EXPECT_EQ(iWidth, krCase.m_iWidth) << krCase.m_iRow << "/" << krCase.m_iMode;
        EXPECT_EQ(iHeight, krCase.m_iHeight);
    }
    bool bPrimary = false;
    YStr sDesc;
    EXPECT_TRUE(xList.GetGfxAdapterInfo(0, bPrimary, sDesc));
    EXPECT_TRUE(bPrimary);
    EXPECT_STREQ(sDesc.c_str(), "First");
    EXPECT_FALSE(xList.GetGfxAdapterInfo(2, bPrimary, sDesc));
    EXPECT_FALSE(xList.GetGfxAdapterInfo(-1, bPrimary, sDesc));
    EXPECT_EQ(xList.GetGfxAdapterCount(), 2);
}

class CMapTypeRecorder : public cln::IMapTypeTargets
{
public:
    std::vector<std::string> m_vsCalls;

    void UnloadAllTextures() override { m_vsCalls.push_back("unload"); }
    void SetTextureSettingsFolder(const YStr& p_krFolder) override { Add("settings ", p_krFolder); }
    void SetScapeTextureSet(const YStr& p_krType) override { Add("scape ", p_krType); }
    void LoadSkyAndGrass(const YStr& p_krFolder) override { Add("sky ", p_krFolder); }
    void ReloadMinimapColours(const YStr& p_krType) override { Add("minimap ", p_krType); }
    void SetWaterTextureSet(const YStr& p_krType) override { Add("water ", p_krType); }

private:
    void Add(const char* p_pkWhat, const YStr& p_krValue)
    {
        m_vsCalls.push_back(p_pkWhat + std::string(p_krValue.c_str()));
    }
};

TEST(MapType, ASecondMapOfTheSameTypeReloadsNothing)
{
    CMapTypeRecorder xTargets;
    cln::CMapTypeSwitch xSwitch;
    EXPECT_TRUE(xSwitch.Apply(YStr("tundra"), xTargets));
    EXPECT_EQ(xTargets.m_vsCalls,
              (std::vector<std::string>{"unload", "settings settings/tundra/", "unload", "scape tundra",
                                        "sky scape/tundra/", "minimap tundra", "water tundra"}));
    xTargets.m_vsCalls.clear();
    EXPECT_FALSE(xSwitch.Apply(YStr("tundra"), xTargets));
    EXPECT_TRUE(xTargets.m_vsCalls.empty());
    EXPECT_TRUE(xSwitch.Apply(YStr("desert"), xTargets));
    EXPECT_EQ(xTargets.m_vsCalls.size(), 7u);
}

TEST(MapType, NamesThatAreNoPlainFolderNameChangeNothing)
{
    tltest::CLogCapture xLog;
    CMapTypeRecorder xTargets;
    cln::CMapTypeSwitch xSwitch;
    ASSERT_TRUE(xSwitch.Apply(YStr("tundra"), xTargets));
    xTargets.m_vsCalls.clear();
    for (const char* pkName : {"..", "../x", "a/b", "a\\b", "C:", "", "con", "x?"}) {
        EXPECT_FALSE(xSwitch.Apply(YStr(pkName), xTargets)) << pkName;
    }
    EXPECT_TRUE(xTargets.m_vsCalls.empty());
    EXPECT_STREQ(xSwitch.GetApplied().c_str(), "tundra");
}

struct GfxTestTextures : cln::IGfxTextures
{
    void SetDetailTable(bool p_bOn) override { m_vsCalls.push_back(p_bOn ? "table on" : "table off"); }
    float GetDetailLevel() const override { return 0.75f; }
    void ResetTextures() override { m_vsCalls.push_back("reset"); }
    std::vector<std::string> m_vsCalls;
};

TEST(GfxMgr, TextureSwitchesReachTheTexturesAndOnlyLogWithoutThem)
{
    tltest::CLogCapture xLog;
    cln::CGfxMgr xGfx;
    EXPECT_FLOAT_EQ(xGfx.GetTextureDetailLevel(), 0.0f);
    xGfx.EnableTextureDetailTable();
    xGfx.ResetTextures();
    EXPECT_TRUE(tltest::CLogCapture::Has("CGfxMgr::ResetTextures: texture manager absent"));

    GfxTestTextures xTextures;
    xGfx.SetTextures(&xTextures);
    EXPECT_FLOAT_EQ(xGfx.GetTextureDetailLevel(), 0.75f);
    xGfx.DisableTextureDetailTable();
    xGfx.EnableTextureDetailTable();
    xGfx.ResetTextures();
    EXPECT_EQ(xTextures.m_vsCalls, (std::vector<std::string>{"table off", "table on", "reset"}));
}

TEST(GfxMgr, RegisterJoinsTheGlobalListWithItsParameterAndStartsWithIt)
{
    Vesk::CModuleMgr xMgr;
    cln::CGfxMgr xGfx;
    EXPECT_TRUE(xGfx.Register(nullptr, xMgr));
    EXPECT_EQ(xMgr.FindModuleByID(cln::CGfxMgr::ModuleID(), -1), &xGfx);
    xMgr.StartModules();
    EXPECT_EQ(xGfx.GetState(), Vesk::CModule::kiStarted);
    EXPECT_EQ(xGfx.GetParamValue(), 4096);
    xMgr.Shutdown();
}

}  // namespace
