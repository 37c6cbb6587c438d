// The material effect table: reading it, its look-ups and the impacts it
// plays on targets, water and ground.
#include "ClnEffectTestSupport.h"
#include "clnWorld/clnEffectMaterialMgr.h"
#include "testing/tlLogCapture.h"
#include "yem/yLog.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fxtest::FxBench;
using fxtest::FxObj;

namespace {

// Each key is weapon, object and kind. The gaps are needed by the tests: Arrow/Ground has no
// graphics, Sword/Ground no sound, and Sword/Water nothing. The tests call this before their first
// GetMaterialMgr, so that the file is there when the table is read.
void WriteMaterialTable(FxBench& p_rxBench)
{
    CPropDB xTable;
    xTable.SetValueS("Arrow/Water/SFX", YStr("Splash"));
    xTable.SetValueS("Arrow/Water/GFX", YStr("SplashRing"));
    xTable.SetValueS("Arrow/Ground/SFX", YStr("Thud"));
    xTable.SetValueS("Sword/Ground/GFX", YStr("Dust"));
    // kpkFile begins with its separator, because the path is built by appending it straight to the
    // data root. The first character is dropped here to get a path relative to the temporary
    // folder.
    ASSERT_TRUE(
        p_rxBench.m_xData.Write(std::string(cln::CEffectMaterialMgr::kpkFile).substr(1), xTable.ToText().c_str()));
}

}  // namespace

TEST(EffectMaterials, AMissingFileIsLoggedOnceAndEveryLookupIsEmpty)
{
    FxBench xBench;
    tltest::CLogCapture xLog;
    cln::CEffectMaterialMgr& rxTable = xBench.m_xEffects.GetMaterialMgr();
    // Asks a second time on purpose: the same table must come back, and the single log line
    // expected below then covers both calls.
    EXPECT_EQ(&xBench.m_xEffects.GetMaterialMgr(), &rxTable);
    const std::string ksPath = std::string(xBench.m_xServices.m_sDataRoot.c_str()) + cln::CEffectMaterialMgr::kpkFile;
    const std::vector<tltest::CLogLine> kvxLines = tltest::CLogCapture::Records();
    ASSERT_EQ(kvxLines.size(), 1u);
    EXPECT_EQ(kvxLines[0].m_sChannel, "Zem.Game.EffectMaterialMgr");
    EXPECT_EQ(kvxLines[0].m_iLevel, kiLogError);
    EXPECT_EQ(kvxLines[0].m_sText, "can't open file: '" + ksPath + "'\n");
    // After a failed read the table stays usable but empty, so look-ups give empty strings and an
    // impact plays nothing.
    EXPECT_TRUE(rxTable.GetEffectSFX(YStr("Arrow"), YStr("Water")).IsEmpty());
    rxTable.DoEffect(YStr("Arrow"), nullptr, Vec3(5.0f, 5.0f, 0.0f));
    EXPECT_TRUE(xBench.m_xJournal.m_vsLines.empty());
}

TEST(EffectMaterials, LookupsJoinWeaponObjectAndKind)
{
    FxBench xBench;
    WriteMaterialTable(xBench);
    cln::CEffectMaterialMgr& rxTable = xBench.m_xEffects.GetMaterialMgr();
    struct Case
    {
        const char* m_pkWeapon;
        const char* m_pkObject;
        const char* m_pkSFX;
        const char* m_pkGFX;
    };
    // Covers a full entry, one with only a sound, one with only graphics, and none at all. An
    // empty weapon or object also has to give empty strings rather than a partial match.
    const Case kaxCases[] = {
        {"Arrow", "Water", "Splash", "SplashRing"},
        {"Arrow", "Ground", "Thud", ""},
        {"Sword", "Ground", "", "Dust"},
        {"Sword", "Water", "", ""},
        {"", "Water", "", ""},
        {"Arrow", "", "", ""},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(std::string(krCase.m_pkWeapon) + "/" + krCase.m_pkObject);
        EXPECT_STREQ(rxTable.GetEffectSFX(YStr(krCase.m_pkWeapon), YStr(krCase.m_pkObject)).c_str(), krCase.m_pkSFX);
        EXPECT_STREQ(rxTable.GetEffectGFX(YStr(krCase.m_pkWeapon), YStr(krCase.m_pkObject)).c_str(), krCase.m_pkGFX);
    }
}

TEST(EffectMaterials, AnImpactWithoutTargetHitsWaterBelowSixteenAndGroundAbove)
{
    struct Case
    {
        const char* m_pkWeapon;
        Vec3 m_vPos;
        float m_fHeight;
        bool m_bTerrain;
        std::vector<std::string> m_vsJournal;
    };
    // With terrain, a height of 10 is water and gives Splash, while 20 is ground and gives Thud.
    // Without terrain the height is not consulted, so 10 is ground as well. An x of 0 or below
    // plays nothing, and neither does an empty weapon.
    const Case kaxCases[] = {
        {"Arrow", Vec3(5.0f, 6.0f, 0.0f), 10.0f, true, {"sound Splash 5,6"}},
        {"Arrow", Vec3(5.0f, 6.0f, 0.0f), 20.0f, true, {"sound Thud 5,6"}},
        {"Arrow", Vec3(5.0f, 6.0f, 0.0f), 10.0f, false, {"sound Thud 5,6"}},
        {"Arrow", Vec3(0.0f, 6.0f, 0.0f), 10.0f, true, {}},
        {"Arrow", Vec3(-1.0f, 6.0f, 0.0f), 10.0f, true, {}},
        {"", Vec3(5.0f, 6.0f, 0.0f), 10.0f, true, {}},
        // Nothing in the table: nothing plays.
        {"Sword", Vec3(5.0f, 6.0f, 0.0f), 20.0f, true, {}},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(std::string(krCase.m_pkWeapon) + " " + std::to_string(krCase.m_vPos.x) + " " +
                     std::to_string(krCase.m_fHeight));
        // A bench for each row, so the journal starts empty and no row sees the heights set by
        // another.
        FxBench xBench;
        WriteMaterialTable(xBench);
        // When false, the services return a null terrain, so the height function set below is not
        // reached.
        xBench.m_xServices.m_bTerrain = krCase.m_bTerrain;
        const float kfHeight = krCase.m_fHeight;
        xBench.m_xServices.m_xHeights.m_fnHeight = [kfHeight](float, float) { return kfHeight; };
        xBench.m_xEffects.GetMaterialMgr().DoEffect(YStr(krCase.m_pkWeapon), nullptr, krCase.m_vPos);
        EXPECT_EQ(xBench.m_xJournal.m_vsLines, krCase.m_vsJournal);
    }
}

TEST(EffectMaterials, ATargetGivesItsMaterialAndItsPosition)
{
    FxBench xBench;
    WriteMaterialTable(xBench);
    // Placed away from the point passed to DoEffect, so the journal shows which of the two was
    // used: the sound is expected at 30,40 and not at 5,6.
    FxObj* pxTarget = xBench.Add(Vec3(30.0f, 40.0f, 0.0f));
    // A target with attributes but no tree of its own is "Ground".
    pxTarget->UseAttribs();
    xBench.m_xEffects.GetMaterialMgr().DoEffect(YStr("Arrow"), pxTarget, Vec3(5.0f, 6.0f, 0.0f));
    EXPECT_EQ(xBench.m_xJournal.m_vsLines, std::vector<std::string>{"sound Thud 30,40"});
}

TEST(EffectMaterials, TheSoundLineNamesBothMaterialsWithLogFX)
{
    FxBench xBench(true);
    WriteMaterialTable(xBench);
    // The sound system still notes the request but reports failure, and this result is the 0 at
    // the end of the expected log line.
    xBench.m_xSound.m_bPlays = false;
    // Below the water limit, so the line names Water as the second material and Splash as the
    // sound.
    xBench.m_xServices.m_xHeights.m_fnHeight = [](float, float) { return 10.0f; };
    tltest::CLogCapture xLog;
    xBench.m_xEffects.GetMaterialMgr().DoEffect(YStr("Arrow"), nullptr, Vec3(5.0f, 6.0f, 0.0f));
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Game.EffectMaterialMgr"),
              std::vector<std::string>{"Mat FX Snd: (Arrow/Water) Splash 0\n"});
}

TEST(EffectMaterials, TheObjectFormHitsOnlyTheObjectItsCurrentEnemyNames)
{
    FxBench xBench;
    WriteMaterialTable(xBench);
    FxObj* pxAttacker = xBench.Add(Vec3(1.0f, 1.0f, 0.0f), 10);
    // No object in the bench has server handle 77 (the attacker itself has 10), so the look-up of
    // the enemy finds nothing and no impact is played.
    pxAttacker->UseAttribs().SetValue(YStr("CurEnemy"), int32_t{77});
    xBench.m_xEffects.GetMaterialMgr().DoEffect(*pxAttacker);
    EXPECT_TRUE(xBench.m_xJournal.m_vsLines.empty());
    // Without attributes: nothing either.
    FxObj* pxPlain = xBench.Add(Vec3(1.0f, 1.0f, 0.0f), 11);
    xBench.m_xEffects.GetMaterialMgr().DoEffect(*pxPlain);
    EXPECT_TRUE(xBench.m_xJournal.m_vsLines.empty());
}
