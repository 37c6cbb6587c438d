// CGfxOptions over a definitions file of the test's own, a configuration in
// a temporary folder and recording modules: the first run, the player's own
// component levels across a restart, limits, what an apply writes and in
// which order it updates modules, and the lowering when video memory runs
// out.
#include "VeskTestSupport.h"
#include "clnApp/clnGfxOptions.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskModule.h"
#include "yem/yConfig.h"
#include "yem/yEvtClass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using cln::CGfxOptions;

// These are positions in the component order of CGfxOptions. The two plain numbers have to follow
// that order: the first test finds the three Geometry blocks at 0 and the two ViewingDistance
// blocks at 9.
constexpr int32_t kiGeometry = 0;
constexpr int32_t kiTexture = CGfxOptions::kiTexture;
constexpr int32_t kiShadowMapSize = CGfxOptions::kiShadowMapSize;
constexpr int32_t kiViewingDistance = 9;

// Three global levels ("GfxLod_4" stands after a gap and is not counted);
// four texture levels, four shadow map sizes, two viewing distances, one
// geometry level block more than the global levels use.
const char* const kpkGfxDefinitions = R"(Root {
    GfxLod_Definitions {
        GfxLod_0 {
            Geometry = '1'
            Texture = '2'
            ShadowMapSize = '2'
        }
        GfxLod_1 {
            Texture = '1'
            ShadowMapSize = '3'
            ViewingDistance = '1'
        }
        GfxLod_2 {
            Geometry = '1'
            Texture = '3'
            ShadowMapSize = '3'
            ViewingDistance = '1'
        }
        GfxLod_4 {
            Geometry = '2'
        }
    }
    GfxComponentLOD_Definitions {
        Geometry {
            Geometry_0 {
                Vesk/Config/ObjMgr/GeometryDetail = '0.5'
            }
            Geometry_1 {
                Vesk/Config/ObjMgr/GeometryDetail = '1.0'
            }
            Geometry_2 {
                Vesk/Config/ObjMgr/GeometryDetail = '2.0'
            }
        }
        Texture {
            Texture_UpdateModules {
                TextureMgr
            }
            Texture_0 {
                Vesk/Config/TextureMgr/Detail = '0'
            }
            Texture_1 {
                Vesk/Config/TextureMgr/Detail = '1'
            }
            Texture_2 {
                Vesk/Config/TextureMgr/Detail = '2'
            }
            Texture_3 {
                Vesk/Config/TextureMgr/Detail = '3'
            }
        }
        ShadowMapSize {
            ShadowMapSize_UpdateModules {
                ShadowRenderer
                NoSuchModule
            }
            ShadowMapSize_0 {
                Vesk/Config/ShadowRenderer/MapSize = '256'
            }
            ShadowMapSize_1 {
                Vesk/Config/ShadowRenderer/MapSize = '512'
            }
            ShadowMapSize_2 {
                Vesk/Config/ShadowRenderer/MapSize = '1024'
            }
            ShadowMapSize_3 {
                Vesk/Config/ShadowRenderer/MapSize = '2048'
            }
        }
        ViewingDistance {
            ViewingDistance_0 {
                Vesk/Config/Global/ViewDepth = '320'
            }
            ViewingDistance_1 {
                Vesk/Config/Global/ViewDepth = '200'
            }
        }
    }
}
)";

// Every module and refresh call appends "<who>.<what>".
std::vector<std::string>& GfxCalls()
{
    // One list serves the modules and the refresh object, which is what makes their relative order
    // visible. It lives for the whole program, so the fixture empties it before each test.
    static std::vector<std::string> s_vsCalls;
    return s_vsCalls;
}

// A module with one value the definitions set ("<key>") and one they never
// touch ("Live"), both held live and written out or read back on request.
class CGfxRecModule : public Vesk::CModule
{
public:
    // Both pointers are kept without copying the text, so they must outlive the module; the
    // fixture passes string literals.
    CGfxRecModule(const char* p_pkName, const char* p_pkKey) : m_pkName(p_pkName), m_pkKey(p_pkKey) {}

    int32_t GetKind() const override { return Vesk::MK_Manager; }
    const char* GetName() const override { return m_pkName; }
    const CEvtClass& GetID() const override { return m_xId; }
    // Puts the live values over whatever the keys held. A caller that wants to change a key must
    // therefore set it after this call, or the module's old value wins.
    bool WriteConfig(CPropDB::CNode* p_pxNode) override
    {
        GfxCalls().push_back(std::string(m_pkName) + ".out");
        CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
        pxNode->SetValueI(m_pkKey, m_iValue);
        pxNode->SetValueI("Live", m_iLive);
        return true;
    }
    // Takes both values from the configuration, with -1 for a missing key. The entry is added
    // after reading, so ".in 1" shows what the key held at that moment.
    void ReadConfig(CPropDB::CNode* p_pxNode) override
    {
        CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
        m_iValue = pxNode->GetValueI(m_pkKey, -1);
        m_iLive = pxNode->GetValueI("Live", -1);
        GfxCalls().push_back(std::string(m_pkName) + ".in " + std::to_string(m_iValue));
    }

    // A value that no definition uses. If the write-out came after the keys were set, this number
    // would turn up in the entries and the keys.
    int32_t m_iValue = 9999;
    // Survives an update only if the module is written out before it is read back; reading alone
    // would find no key and give -1.
    int32_t m_iLive = 7;

private:
    const char* m_pkName;
    const char* m_pkKey;
    // Built from m_pkName, which is declared above it and therefore already set. Moving this
    // member up would read an uninitialised pointer.
    CEvtClass m_xId{m_pkName};
};

struct SGfxRecRefresh : cln::IGfxDetailRefresh
{
    void RefreshGeometryDetail() override { GfxCalls().push_back("refresh.geometry"); }
    void RefreshTextureDetail() override { GfxCalls().push_back("refresh.texture"); }
};

class GfxOptionsTest : public ::testing::Test
{
protected:
    // Clears the shared list, registers the two modules and creates the folder of the user layer,
    // which a test needs before it can save the configuration to a file.
    GfxOptionsTest()
    {
        GfxCalls().clear();
        EXPECT_TRUE(m_xMgr.AddModule(&m_xTextureMgr, true));
        EXPECT_TRUE(m_xMgr.AddModule(&m_xShadows, true));
        std::filesystem::create_directories(
            std::filesystem::path(m_xConfig->GetLayerPath(YConfig::kiUserLayer).c_str()).parent_path());
    }

    // Writes into the test's temporary folder, replacing an earlier file of the same name, and
    // returns the path for Init.
    YStr WriteDefinitions(const char* p_pkText)
    {
        m_xConfig.Dir().Write("bin/GfxOptionPropDB.txt", p_pkText);
        return YStr((m_xConfig.Dir() / "bin/GfxOptionPropDB.txt").string().c_str());
    }
    // A started options object over the test's definitions.
    void Start(CGfxOptions& p_rxOptions) { ASSERT_TRUE(p_rxOptions.Init(WriteDefinitions(kpkGfxDefinitions))); }
    // The default is -99 because -1 is a real stored value, used for a limit that is not set. A
    // missing key can so be told from it.
    int32_t Key(const char* p_pkKey, int32_t p_iDefault = -99) { return m_xConfig->GetI(p_pkKey, p_iDefault); }
    std::string Text(const char* p_pkKey) { return m_xConfig->GetS(p_pkKey, "(none)").c_str(); }
    bool Exists(const char* p_pkKey) { return m_xConfig->Exists(p_pkKey); }

    tltest::CLogCapture m_xLog;
    vesktest::CEngineConfig m_xConfig{"cln_gfxopt_"};
    Vesk::CModuleMgr m_xMgr;
    const Vesk::CVeskConfig m_xApp{&m_xMgr};
    CGfxRecModule m_xTextureMgr{"TextureMgr", "Detail"};
    CGfxRecModule m_xShadows{"ShadowRenderer", "MapSize"};
    SGfxRecRefresh m_xRefresh;
    // Declared last because it works with the configuration and the refresh object above; it is
    // built after them and destroyed before them.
    CGfxOptions m_xOptions{*m_xConfig.Get(), &m_xRefresh};
};

TEST_F(GfxOptionsTest, AFirstRunTakesLevelZeroAndWritesEveryChoice)
{
    Start(m_xOptions);
    EXPECT_EQ(m_xOptions.GetGfxLODCnt(), 3);
    EXPECT_EQ(m_xOptions.GetGfxLOD(), 0);
    // Level 0 names Geometry, Texture and ShadowMapSize; a component it does not name gets level
    // 0.
    const int32_t aiLevel0[CGfxOptions::kiComponentCount] = {1, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0};
    // Limits are the components' level counts: counted blocks, not definitions.
    const int32_t aiLimits[CGfxOptions::kiComponentCount] = {3, 4, 0, 0, 4, 0, 0, 0, 0, 2, 0};
    for (int32_t i = 0; i < CGfxOptions::kiComponentCount; ++i) {
        SCOPED_TRACE(CGfxOptions::ComponentName(i));
        const std::string sName = CGfxOptions::ComponentName(i);
        EXPECT_EQ(m_xOptions.GetGfxComponentLOD(i), aiLevel0[i]);
        EXPECT_EQ(m_xOptions.GetGfxComponentLODLimit(i), aiLimits[i]);
        EXPECT_FALSE(m_xOptions.IsDirty(i));
        EXPECT_EQ(Key(("Vesk/Config/GfxOptions/GfxComponentLod_" + sName).c_str()), aiLevel0[i]);
        // The stored limit is -1 because none was configured, while the getter answers with the
        // number of blocks. The two are not the same value.
        EXPECT_EQ(Key(("Vesk/Config/GfxOptions/GfxComponentLod_" + sName + "_Limit").c_str()), -1);
        // The levels of the first run are also kept as defaults, which RestoreDefaultLOD later
        // returns to.
        EXPECT_EQ(Key(("Vesk/Config/GfxOptions/DefaultGfxComponentLod_" + sName).c_str()), aiLevel0[i]);
    }
    EXPECT_EQ(Text("Vesk/Config/GfxOptions/GfxLod_CustomConfig"), "0");
    EXPECT_EQ(Key("Vesk/Config/GfxOptions/GfxLod"), 0);
    EXPECT_EQ(Text("Vesk/Config/GfxOptions/Disabled"), "0");
    // Every level block pushed, no module touched before the modules start.
    EXPECT_EQ(Text("Vesk/Config/ObjMgr/GeometryDetail"), "1.0");
    EXPECT_EQ(Text("Vesk/Config/TextureMgr/Detail"), "2");
    EXPECT_EQ(Text("Vesk/Config/ShadowRenderer/MapSize"), "1024");
    // Level 0 does not name ViewingDistance, yet its block 0 is pushed too, which gives 320.
    EXPECT_EQ(Text("Vesk/Config/Global/ViewDepth"), "320");
    EXPECT_TRUE(GfxCalls().empty());
    EXPECT_EQ(m_xOptions.FindGfxLOD(), 0);
    EXPECT_TRUE(m_xLog.Has("graphics options written: level 0, custom 0"));
}

TEST_F(GfxOptionsTest, OwnComponentLevelsAreWrittenAsCustomAndReadBackOnTheNextStart)
{
    Start(m_xOptions);
    m_xOptions.SetGfxComponentLOD(kiTexture, 0);
    EXPECT_TRUE(m_xOptions.IsDirty(kiTexture));
    // No global level has Texture at 0: the three definitions use 2, 1 and 3. So the current mix
    // matches none and the answer is -1.
    EXPECT_EQ(m_xOptions.FindGfxLOD(), -1);
    m_xOptions.ApplyGfxComponentLOD(false);
    EXPECT_EQ(Text("Vesk/Config/GfxOptions/GfxLod_CustomConfig"), "1");
    EXPECT_EQ(Key("Vesk/Config/GfxOptions/GfxComponentLod_Texture"), 0);
    // The file now holds Texture 0, and the next start is expected to find that value.
    ASSERT_TRUE(m_xConfig->Save());

    // Changed in memory only: the next start reads the files again.
    m_xConfig->SetI("Vesk/Config/GfxOptions/GfxComponentLod_Texture", 3);
    // Marks the layer as unchanged, so the next Init may reload it from the file. The 3 set in
    // memory is lost and the saved 0 comes back.
    m_xConfig->ClearModified(YConfig::kiUserLayer);
    CGfxOptions xNext(*m_xConfig.Get(), &m_xRefresh);
    Start(xNext);
    EXPECT_EQ(xNext.GetGfxComponentLOD(kiTexture), 0);
    EXPECT_EQ(xNext.GetGfxComponentLOD(kiGeometry), 1);
    EXPECT_EQ(xNext.GetGfxComponentLOD(kiShadowMapSize), 2);
    EXPECT_EQ(Text("Vesk/Config/TextureMgr/Detail"), "0");
    EXPECT_EQ(Text("Vesk/Config/GfxOptions/GfxLod_CustomConfig"), "1");

    // A custom level of -1 takes the global level's definition.
    m_xConfig->SetI("Vesk/Config/GfxOptions/GfxComponentLod_Texture", -1);
    // This time the layer stays marked as changed, so Init does not reload it and both values set
    // in memory are used.
    m_xConfig->SetI("Vesk/Config/GfxOptions/GfxLod", 1);
    CGfxOptions xThird(*m_xConfig.Get(), &m_xRefresh);
    Start(xThird);
    EXPECT_EQ(xThird.GetGfxLOD(), 1);
    // The stored -1 is replaced by the Texture level of global level 1, which is 1.
    EXPECT_EQ(xThird.GetGfxComponentLOD(kiTexture), 1);
    // Global level 1 does not name Geometry and would give 0. The 1 comes from the player's own
    // stored level, which goes first while the custom flag is set.
    EXPECT_EQ(xThird.GetGfxComponentLOD(kiGeometry), 1);
    EXPECT_TRUE(m_xLog.Has("settings layer 3 has unsaved changes: not reloaded"));
}

TEST_F(GfxOptionsTest, AConfiguredLimitCapsBothSettersAndIsWrittenBack)
{
    // A limit of 2 is below the four Texture blocks and so takes effect. The negative one for
    // Geometry counts as no limit, leaving its three blocks.
    m_xConfig->SetI("Vesk/Config/GfxOptions/GfxComponentLod_Texture_Limit", 2);
    m_xConfig->SetI("Vesk/Config/GfxOptions/GfxComponentLod_Geometry_Limit", -5);
    Start(m_xOptions);
    EXPECT_EQ(m_xOptions.GetGfxComponentLODLimit(kiTexture), 2);
    EXPECT_EQ(m_xOptions.GetGfxComponentLODLimit(kiGeometry), 3);
    m_xOptions.SetGfxComponentLOD(kiTexture, 3);
    // The limit itself can be reached: 3 is lowered to 2, not to 1.
    EXPECT_EQ(m_xOptions.GetGfxComponentLOD(kiTexture), 2);
    m_xOptions.SetGfxComponentLOD(kiTexture, -4);
    // Only the upper end is capped; a negative level is stored as given.
    EXPECT_EQ(m_xOptions.GetGfxComponentLOD(kiTexture), -4);
    m_xOptions.SetGfxLOD(2);
    // Global level 2 asks for Texture 3, and the same limit brings it down to 2.
    EXPECT_EQ(m_xOptions.GetGfxComponentLOD(kiTexture), 2);
    m_xOptions.ApplyGfxComponentLOD(false);
    EXPECT_EQ(Key("Vesk/Config/GfxOptions/GfxComponentLod_Texture_Limit"), 2);
    // The -5 is not kept: a limit that is not in force is written back as -1.
    EXPECT_EQ(Key("Vesk/Config/GfxOptions/GfxComponentLod_Geometry_Limit"), -1);
    EXPECT_EQ(Key("Vesk/Config/GfxOptions/GfxComponentLod_Texture"), 2);
}

TEST_F(GfxOptionsTest, AnApplyWritesOnlyWhatChanged)
{
    Start(m_xOptions);
    // The key is removed so that any write would bring it back. Its absence after the apply shows
    // that nothing was written, even with module updates requested.
    m_xConfig->GetDB(YConfig::kiUserLayer)->FindNode("Vesk/Config/GfxOptions", false)->DeleteChild("GfxLod");
    // Deleting the key may itself mark the layer as changed, so the mark is cleared to leave the
    // next check to the apply alone.
    m_xConfig->ClearModified(YConfig::kiUserLayer);
    m_xLog.Clear();
    m_xOptions.ApplyGfxComponentLOD(true);
    EXPECT_FALSE(Exists("Vesk/Config/GfxOptions/GfxLod"));
    EXPECT_FALSE(m_xConfig->IsModified(YConfig::kiUserLayer));
    EXPECT_FALSE(m_xLog.Has("graphics options written"));
    EXPECT_TRUE(GfxCalls().empty());

    // The same level again marks only the component moved away from it.
    m_xOptions.SetGfxComponentLOD(kiGeometry, 0);
    m_xOptions.ApplyGfxComponentLOD(false);
    // Global level 0 has Geometry at 1, so only Geometry moves, from 0 back to 1. The others
    // already have their values and stay clean.
    m_xOptions.SetGfxLOD(0);
    for (int32_t i = 0; i < CGfxOptions::kiComponentCount; ++i) {
        EXPECT_EQ(m_xOptions.IsDirty(i), i == kiGeometry) << CGfxOptions::ComponentName(i);
    }
    EXPECT_EQ(m_xOptions.GetGfxComponentLOD(kiGeometry), 1);

    // A new global level alone is written even when no component moves.
    m_xOptions.ApplyGfxComponentLOD(false);
    // These are exactly the values of global level 1, with Geometry at 0 because that level does
    // not name it. They are set one by one while the global level is still 0, hence the custom
    // flag of 1 after the apply.
    const int32_t aiLevel1[][2] = {{kiGeometry, 0}, {kiTexture, 1}, {kiShadowMapSize, 3}, {kiViewingDistance, 1}};
    for (const auto& krSet : aiLevel1) {
        m_xOptions.SetGfxComponentLOD(krSet[0], krSet[1]);
    }
    m_xOptions.ApplyGfxComponentLOD(false);
    EXPECT_EQ(Text("Vesk/Config/GfxOptions/GfxLod_CustomConfig"), "1");
    // No component has to move, so none becomes dirty, but the global level goes from 0 to 1 and
    // the custom state ends. An apply that looked at the dirty marks alone would miss this.
    m_xOptions.SetGfxLOD(1);
    for (int32_t i = 0; i < CGfxOptions::kiComponentCount; ++i) {
        EXPECT_FALSE(m_xOptions.IsDirty(i)) << CGfxOptions::ComponentName(i);
    }
    m_xLog.Clear();
    m_xOptions.ApplyGfxComponentLOD(false);
    EXPECT_TRUE(m_xLog.Has("graphics options written: level 1, custom 0"));
}

TEST_F(GfxOptionsTest, ModulesWriteOutThenTheKeysAreSetThenTheyReadBackThenTheRefreshRuns)
{
    Start(m_xOptions);
    // Moves four components: Geometry 1 to 0, Texture 2 to 1, ShadowMapSize 2 to 3 and
    // ViewingDistance 0 to 1.
    m_xOptions.SetGfxLOD(1);
    m_xOptions.ApplyGfxComponentLOD(true);
    // The modules' own values went out before the level's keys replaced
    // them; what they never set kept its live value.
    const std::vector<std::string> vsExpected = {
        "refresh.geometry", "TextureMgr.out",     "TextureMgr.in 1",
        "refresh.texture",  "ShadowRenderer.out", "ShadowRenderer.in 2048",
    };
    EXPECT_EQ(GfxCalls(), vsExpected);
    // The 7 was written out and read back; without the write-out it would have become -1.
    EXPECT_EQ(m_xShadows.m_iLive, 7);
    EXPECT_EQ(Text("Vesk/Config/ObjMgr/GeometryDetail"), "0.5");
    EXPECT_EQ(Text("Vesk/Config/Global/ViewDepth"), "200");
    // A name in an update list that matches no module is logged and passed over; ShadowRenderer
    // from the same list was still updated.
    EXPECT_TRUE(m_xLog.Has("no module NoSuchModule to update"));
    EXPECT_EQ(m_xOptions.FindGfxLOD(), 1);
}

TEST_F(GfxOptionsTest, RunningOutOfVideoMemoryLowersShadowMapsFirstThenTextures)
{
    // One row gives the levels before the call, the expected result and the levels after it.
    struct SCase
    {
        int32_t m_iShadow, m_iTexture;
        bool m_bLowered;
        int32_t m_iShadowAfter, m_iTextureAfter;
        // The shadow renderer goes out and in; the texture manager also
        // refreshes.
        size_t m_iCalls;
    };
    // Shadow maps go down one step while above 1: 3 becomes 2, then 2 becomes 1. At 1 or 0 it is
    // the turn of textures, also by one step. With shadows at 1 and textures at 0 nothing is left
    // to lower, so the answer is false and no module is called.
    const SCase axCases[] = {
        {3, 2, true, 2, 2, 2}, {2, 2, true, 1, 2, 2},  {1, 2, true, 1, 1, 3},
        {0, 1, true, 0, 0, 3}, {1, 0, false, 1, 0, 0},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(std::to_string(krCase.m_iShadow) + " " + std::to_string(krCase.m_iTexture));
        // The configuration is shared by the rows, so a new object starts with what the row before
        // left there. That is why both levels are set explicitly below.
        CGfxOptions xOptions(*m_xConfig.Get(), &m_xRefresh);
        Start(xOptions);
        xOptions.SetGfxComponentLOD(kiShadowMapSize, krCase.m_iShadow);
        xOptions.SetGfxComponentLOD(kiTexture, krCase.m_iTexture);
        xOptions.ApplyGfxComponentLOD(false);
        // Drops the entries made while preparing the row, so the count covers LowerForVideoMemory
        // alone.
        GfxCalls().clear();
        EXPECT_EQ(xOptions.LowerForVideoMemory(), krCase.m_bLowered);
        EXPECT_EQ(xOptions.GetGfxComponentLOD(kiShadowMapSize), krCase.m_iShadowAfter);
        EXPECT_EQ(xOptions.GetGfxComponentLOD(kiTexture), krCase.m_iTextureAfter);
        // The lowered levels are already in the configuration; the caller does not need another
        // apply.
        EXPECT_EQ(Key("Vesk/Config/GfxOptions/GfxComponentLod_ShadowMapSize"), krCase.m_iShadowAfter);
        EXPECT_EQ(Key("Vesk/Config/GfxOptions/GfxComponentLod_Texture"), krCase.m_iTextureAfter);
        // Applied at once, with the modules.
        EXPECT_EQ(GfxCalls().size(), krCase.m_iCalls);
    }
}

TEST_F(GfxOptionsTest, DefaultsAreRestoredUnderTheLimitsAndALevelIsFoundOnlyWhenAllComponentsMatch)
{
    // Defaults already present are kept by the first run, even the 9, which is above the limit;
    // they are dealt with only when restored.
    m_xConfig->SetI("Vesk/Config/GfxOptions/DefaultGfxComponentLod_Texture", 9);
    m_xConfig->SetI("Vesk/Config/GfxOptions/DefaultGfxComponentLod_Geometry", 0);
    Start(m_xOptions);
    m_xOptions.SetGfxLOD(2);
    m_xOptions.ApplyGfxComponentLOD(false);
    EXPECT_EQ(m_xOptions.FindGfxLOD(), 2);
    m_xOptions.RestoreDefaultLOD();
    // Restoring sets the component levels and leaves the global level at 2, so the two no longer
    // agree.
    EXPECT_EQ(m_xOptions.GetGfxLOD(), 2);
    // The default of 9 is cut to the limit of 4. That is the number of blocks, one more than the
    // highest Texture block, 3.
    EXPECT_EQ(m_xOptions.GetGfxComponentLOD(kiTexture), 4);
    EXPECT_EQ(m_xOptions.GetGfxComponentLOD(kiGeometry), 0);
    // Written on the first run from level 0.
    EXPECT_EQ(m_xOptions.GetGfxComponentLOD(kiShadowMapSize), 2);
    EXPECT_TRUE(m_xOptions.IsDirty(kiTexture));
    EXPECT_EQ(m_xOptions.FindGfxLOD(), -1);
    // Every component must match.
    m_xOptions.SetGfxComponentLOD(kiGeometry, 1);
    m_xOptions.SetGfxComponentLOD(kiTexture, 3);
    m_xOptions.SetGfxComponentLOD(kiShadowMapSize, 3);
    m_xOptions.SetGfxComponentLOD(kiViewingDistance, 0);
    EXPECT_EQ(m_xOptions.FindGfxLOD(), -1);
    // Together these four are global level 1. FindGfxLOD reports it from the component levels
    // alone, while the global level set earlier is still 2.
    m_xOptions.SetGfxComponentLOD(kiGeometry, 0);
    m_xOptions.SetGfxComponentLOD(kiTexture, 1);
    m_xOptions.SetGfxComponentLOD(kiShadowMapSize, 3);
    m_xOptions.SetGfxComponentLOD(kiViewingDistance, 1);
    EXPECT_EQ(m_xOptions.FindGfxLOD(), 1);
}

TEST_F(GfxOptionsTest, MissingOrBrokenDefinitionsAndBadArgumentsChangeNothing)
{
    struct SCase
    {
        const char* m_pkName;
        const char* m_pkText;  // null: no file
        int32_t m_iLevels;
    };
    // The file is absent, breaks off inside a quoted value, or has one global level but no
    // component blocks. Only the last yields a level.
    const SCase axCases[] = {
        {"no file", nullptr, 0},
        {"damaged", "Root { GfxLod_Definitions { GfxLod_0 { Texture = '2", 0},
        {"levels only", "Root {\n GfxLod_Definitions {\n  GfxLod_0 {\n   Texture = '2'\n  }\n }\n}\n", 1},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // Every row gets a configuration of its own, so settings written for one cannot satisfy
        // the checks of the next.
        vesktest::CEngineConfig xConfig("cln_gfxopt_bad_");
        CGfxOptions xOptions(*xConfig.Get(), &m_xRefresh);
        const YStr sPath = krCase.m_pkText != nullptr ? WriteDefinitions(krCase.m_pkText)
                                                      : YStr((xConfig.Dir() / "absent.txt").string().c_str());
        // Unusable definitions are not an error for the caller: Init still returns true, and the
        // settings are written with level 0 and no limit.
        EXPECT_TRUE(xOptions.Init(sPath));
        EXPECT_EQ(xOptions.GetGfxLODCnt(), krCase.m_iLevels);
        // Without component blocks nothing is pushed and nothing is clean.
        EXPECT_TRUE(xOptions.IsDirty(kiGeometry));
        EXPECT_EQ(xConfig->GetI("Vesk/Config/GfxOptions/GfxLod", -99), 0);
        EXPECT_EQ(xConfig->GetI("Vesk/Config/GfxOptions/GfxComponentLod_Texture_Limit", -99), -1);
        xOptions.ApplyGfxComponentLOD(true);
        EXPECT_TRUE(GfxCalls().empty());
    }
    EXPECT_TRUE(m_xLog.Has("absent.txt not read: no graphics detail levels"));

    // A global level the file does not define holds no values; components
    // outside 0..10 answer 0 and change nothing.
    m_xConfig->SetI("Vesk/Config/GfxOptions/GfxLod", 7);
    Start(m_xOptions);
    EXPECT_EQ(m_xOptions.GetGfxLOD(), 7);
    EXPECT_EQ(m_xOptions.GetGfxComponentLOD(kiTexture), 0);
    EXPECT_EQ(Text("Vesk/Config/TextureMgr/Detail"), "0");
    // One below the range, the first index past the end and one far beyond it, so a bounds check
    // that misses either side is noticed.
    for (const int32_t iComponent : {-1, CGfxOptions::kiComponentCount, 1 << 30}) {
        m_xOptions.SetGfxComponentLOD(iComponent, 1);
        EXPECT_EQ(m_xOptions.GetGfxComponentLOD(iComponent), 0);
        EXPECT_EQ(m_xOptions.GetGfxComponentLODLimit(iComponent), 0);
        EXPECT_FALSE(m_xOptions.IsDirty(iComponent));
    }
}

TEST_F(GfxOptionsTest, DisabledOptionsPushNothing)
{
    // Set before Init, because Init itself would otherwise push the level blocks into the keys.
    m_xConfig->SetB("Vesk/Config/GfxOptions/Disabled", true);
    Start(m_xOptions);
    EXPECT_TRUE(m_xOptions.IsDisabled());
    // Init has pushed no block, so the key of the Texture level does not exist at all.
    EXPECT_FALSE(Exists("Vesk/Config/TextureMgr/Detail"));
    m_xOptions.SetGfxLOD(1);
    m_xOptions.ApplyGfxComponentLOD(true);
    EXPECT_TRUE(GfxCalls().empty());
    // The apply leaves the change pending: Texture went from 2 to 1 and its mark was not cleared.
    EXPECT_TRUE(m_xOptions.IsDirty(kiTexture));
    // Init writes the settings all the same.
    EXPECT_EQ(Key("Vesk/Config/GfxOptions/GfxComponentLod_Texture"), 2);
}

}  // namespace
