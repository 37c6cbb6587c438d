// A map of another type switches the texture manager to that type's
// settings folder; the same type again reloads nothing.
#include "clnApp/clnGfxServices.h"
#include "clnObjects/clnSkyMgr.h"
#include "testing/tlTempDir.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskScapeSeaRenderer.h"
#include "win/clnMapTypeTargetsWin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Checks what a map type changes on the client: the folder in which the texture manager looks
// first, and the preset of the water renderer. CMapTypeSwitch remembers the type and calls the
// targets when it differs from the last one; the targets object passes the change on to the
// managers it was built over. Real files in a temporary folder show which texture wins.
TEST(MapTypeTargetsWin, AnotherMapTypeSwitchesTheTextureFolder)
{
    tltest::CTempDir xDir("cln_maptype_");
    ASSERT_TRUE(xDir.Write("ground.dds", "base"));
    ASSERT_TRUE(xDir.Write("settings/Isle/ground.dds", "isle"));
    Vesk::CTextureMgr xTextures;
    xTextures.SetBasePath(xDir.Path().generic_string().c_str());
    cln::CSkyMgr xSky;
    cln::CMapTypeTargetsWin xTargets(xTextures, xSky, nullptr, YStr(xDir.Path().generic_string().c_str()));
    cln::CMapTypeSwitch xSwitch;
    // Reduces the resolved path to the part below the temporary folder, whose full name differs
    // between runs. A path ending in "cln_maptype_x/settings/Isle/ground.dds" gives
    // "settings/Isle/ground.dds": the cut is made after the first slash that follows the prefix.
    auto fnResolved = [&xTextures]() {
        std::string sPath = xTextures.ResolvePath("ground.dds").c_str();
        std::replace(sPath.begin(), sPath.end(), '\\', '/');
        const size_t iCut = sPath.find("cln_maptype_");
        return iCut == std::string::npos ? sPath : sPath.substr(sPath.find('/', iCut) + 1);
    };
    EXPECT_EQ(fnResolved(), "ground.dds");

    struct SStep
    {
        const char* m_pkType;
        bool m_bApplied;
        const char* m_pkResolved;
    };
    // The steps share one switch, so their order matters. The second "Isle" repeats the current
    // type and returns false; the last one returns true because "Desert" came between, which shows
    // that the comparison is with the latest type and not with all types seen.
    const SStep kaxSteps[] = {
        {"Isle", true, "settings/Isle/ground.dds"},
        {"Isle", false, "settings/Isle/ground.dds"},
        // A type without its own texture falls back to the base folder.
        {"Desert", true, "ground.dds"},
        {"Isle", true, "settings/Isle/ground.dds"},
    };
    for (const SStep& krStep : kaxSteps) {
        SCOPED_TRACE(krStep.m_pkType);
        EXPECT_EQ(xSwitch.Apply(YStr(krStep.m_pkType), xTargets), krStep.m_bApplied);
        EXPECT_EQ(fnResolved(), krStep.m_pkResolved);
    }
}

TEST(MapTypeTargetsWin, TheMapTypeSelectsTheWaterClimate)
{
    Vesk::CTextureMgr xTextures;
    cln::CSkyMgr xSky;
    Vesk::CScapeSeaRenderer xWater;
    xWater.SetClimate(YStr());
    xWater.AddDefaultPresets();
    cln::CMapTypeTargetsWin xTargets(xTextures, xSky, nullptr, YStr(), &xWater);
    // "Cave2" stands between two types with presets of their own, so its lookup has to replace the
    // "Jungle" preset and not just leave it in place.
    for (const char* pkType : {"Jungle", "Cave2", "Icewaste"}) {
        xTargets.SetWaterTextureSet(YStr(pkType));
        // A type without a preset of its own takes the first "default".
        const bool bOwn = std::string(pkType) != "Cave2";
        EXPECT_EQ(std::string(xWater.GetPreset().m_sName.c_str()), bOwn ? pkType : "default") << pkType;
    }
}

}  // namespace
