// The map-type texture switch.
#include "clnApp/clnGfxServices.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every override appends one line of text to the same list, so a single comparison proves both
// which calls were made and their order across the different targets.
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
    // The first type makes seven calls. Textures are unloaded twice, before the settings folder
    // changes and again before the scape set. The folder arguments are built from the type,
    // "tundra" giving "settings/tundra/" and "scape/tundra/", while the other calls receive the
    // bare name.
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
    // A valid type goes first so that the last check can tell a refused name from one that clears
    // or replaces the applied type.
    ASSERT_TRUE(xSwitch.Apply(YStr("tundra"), xTargets));
    xTargets.m_vsCalls.clear();
    // These cover parent folders, both separators, a drive, the empty name, a reserved Windows
    // device name and a wildcard.
    for (const char* pkName : {"..", "../x", "a/b", "a\\b", "C:", "", "con", "x?"}) {
        EXPECT_FALSE(xSwitch.Apply(YStr(pkName), xTargets)) << pkName;
    }
    EXPECT_TRUE(xTargets.m_vsCalls.empty());
    EXPECT_STREQ(xSwitch.GetApplied().c_str(), "tundra");
}

}  // namespace
