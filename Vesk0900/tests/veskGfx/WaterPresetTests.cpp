// The water settings and climate presets: reading, writing, selection and
// the values that would break the drawing.
#include "veskGfx/landscape/veskWaterPresets.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Returns the names in list order, duplicates included, so that a test can compare the whole list
// at once.
std::vector<std::string> WaterPresetNames(const CWaterPresetList& p_krList)
{
    std::vector<std::string> vsNames;
    for (int32_t i = 0; i < p_krList.Num(); ++i) {
        vsNames.emplace_back(p_krList.Get(i).m_sName.c_str());
    }
    return vsNames;
}

// The presets expected after the configured ones, in this order. The list may therefore hold a
// name twice, and the configured entry comes first.
const std::vector<std::string> kvsBuiltInWaterNames = {"default",   "Icewaste",  "Jungle", "Savanna",
                                                       "Northland", "Ashvalley", "Cave1"};

// A module node whose "NewWater_Settings" holds the named presets.
void WaterPresetNode(CPropDB::CNode& p_rxModule, const std::vector<const char*>& p_krvpkNames)
{
    // AddValue returns the new child, which then takes one empty child per preset. The presets
    // carry no keys of their own, so their values come from defaults unless a test sets some.
    CPropDB::CNode* pxSettings = p_rxModule.AddValue(YStr("NewWater_Settings"), YStr());
    for (const char* pkName : p_krvpkNames) {
        pxSettings->AddValue(YStr(pkName), YStr());
    }
}

}  // namespace

TEST(WaterPresets, ListsAfterStartAndAfterReading)
{
    // As at start-up: the fallback first, then the configuration is read.
    struct SCase
    {
        const char* m_pkTitle;
        std::vector<const char*> m_vpkNode;  // empty: no node at all
        // The names expected ahead of the built-in ones.
        std::vector<std::string> m_vsFirst;
    };
    const SCase axCases[] = {
        {"no node", {}, {"default"}},
        {"only default", {"default"}, {"default"}},
        {"Jungle and Savanna", {"Jungle", "Savanna"}, {"Jungle", "Savanna"}},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkTitle);
        CPropDB::CNode xModule(YStr("ScapeSeaRenderer"));
        if (!krCase.m_vpkNode.empty()) {
            WaterPresetNode(xModule, krCase.m_vpkNode);
            // Only the first preset gets this value. In the Jungle case it marks the configured
            // Jungle, so that it can be told from the built-in one, which has 0.8.
            xModule.Find(YStr("NewWater_Settings"))->GetChild(0)->SetValueR(YStr("Brighten"), 0.25);
        }
        CWaterPresetList xList;
        // Before any reading the list already has a usable current preset at index 0, the fallback
        // with its 0.125.
        EXPECT_FALSE(xList.Select(YStr()));
        EXPECT_EQ(xList.GetCurrentIndex(), 0);
        EXPECT_FLOAT_EQ(xList.Current().m_fReflectNear, 0.125f);
        xList.Read(xModule);
        std::vector<std::string> vsExpected = krCase.m_vsFirst;
        vsExpected.insert(vsExpected.end(), kvsBuiltInWaterNames.begin(), kvsBuiltInWaterNames.end());
        EXPECT_EQ(WaterPresetNames(xList), vsExpected);
        // The climate ("default") is selected again in the new list.
        const bool bConfiguredJungle = krCase.m_vsFirst[0] == "Jungle";
        // With Jungle and Savanna configured, the first "default" is the built-in one at index 2.
        // In the other cases a "default" stands at index 0, ahead of the built-in one.
        EXPECT_EQ(xList.GetCurrentIndex(), bConfiguredJungle ? 2 : 0);
        EXPECT_TRUE(xList.Select(YStr("Jungle")));
        EXPECT_EQ(xList.Current().m_sName, YStr("Jungle"));
        // The configured Jungle is at index 0 and the built-in one at index 4; the first match
        // wins, hence 0.25.
        EXPECT_FLOAT_EQ(xList.Current().m_fBrighten, bConfiguredJungle ? 0.25f : 0.8f);
        // A name without a preset takes the first "default".
        EXPECT_TRUE(xList.Select(YStr("Cave2")));
        EXPECT_EQ(xList.Current().m_sName, YStr("default"));
        EXPECT_EQ(xList.GetCurrentIndex(), bConfiguredJungle ? 2 : 0);
    }
}

TEST(WaterPresets, ReadingAgainKeepsTheClimate)
{
    CWaterPresetList xList;
    xList.Select(YStr());
    CPropDB::CNode xModule(YStr("ScapeSeaRenderer"));
    xList.Read(xModule);
    // After the first reading Cave1 is the last of eight entries, index 7.
    xList.Select(YStr("Cave1"));
    WaterPresetNode(xModule, {"Cave1", "default"});
    xList.Read(xModule);
    // The second reading replaces the list, leaving just the two configured presets. The old index
    // 7 would lie outside it, so the selection has to be found again by name, which gives index 0.
    ASSERT_EQ(xList.Num(), 2);
    EXPECT_EQ(xList.GetCurrentIndex(), 0);
    EXPECT_EQ(xList.Current().m_sName, YStr("Cave1"));
}

TEST(WaterPresets, KeyValuesAreClampedConvertedAndWrittenBack)
{
    CPropDB::CNode xNode(YStr("Jungle"));
    // The values lie outside their ranges on purpose: the count is held to 8, Brighten to 1,
    // Intensity0 to 0 and the density to 100.
    xNode.SetValueI(YStr("NewShoreStringCount"), 12);
    xNode.SetValueR(YStr("Brighten"), 1.5);
    xNode.SetValueR(YStr("Intensity0"), -2.0);
    xNode.SetValueR(YStr("NormalMapScale0"), 32.0);
    xNode.SetValueI(YStr("NewShoreStringDensityPercent"), 250);
    CWaterPreset xPreset;
    xPreset.Read(xNode);
    EXPECT_EQ(xPreset.m_iStringCount, 8);
    EXPECT_FLOAT_EQ(xPreset.m_fBrighten, 1.0f);
    EXPECT_FLOAT_EQ(xPreset.m_fIntensity0, 0.0f);
    // The scale is kept as its reciprocal, 1 / 32 = 0.03125, and Write turns it back into 32. A
    // change to one direction needs the same change in the other.
    EXPECT_FLOAT_EQ(xPreset.m_fNormalScale0, 0.03125f);
    EXPECT_EQ(xPreset.m_iDensity, 100);
    // Missing keys were added with their defaults.
    EXPECT_DOUBLE_EQ(xNode.GetValueR(YStr("NewShoreWaveSpeedMS"), -1.0), 4.0);
    EXPECT_DOUBLE_EQ(xNode.GetValueR(YStr("NormalMapScale1"), -1.0), 16.0);

    // A fresh node, so the keys found in it and their order come from Write alone.
    CPropDB::CNode xOut(YStr("Jungle"));
    xPreset.Write(xOut);
    EXPECT_DOUBLE_EQ(xOut.GetValueR(YStr("NormalMapScale0"), 0.0), 32.0);
    // The clamped value is written, so the original 12 does not survive a round trip.
    EXPECT_EQ(xOut.GetValueI(YStr("NewShoreStringCount"), 0), 8);
    // FresnelScale is written (and read) before FresnelBias.
    EXPECT_LT(xOut.FindChildIndex(YStr("FresnelScale")), xOut.FindChildIndex(YStr("FresnelBias")));
    EXPECT_EQ(xOut.FindChildIndex(YStr("MoveX")), 0);
    // Child positions are checked as well as values, so adding or moving a key in Write shifts
    // these indices.
    EXPECT_EQ(xOut.FindChildIndex(YStr("NewShoreWaveSpeedMS")), 19);
}

TEST(WaterPresets, HostileValuesTakeTheDefaultsWithAWarning)
{
    struct SCase
    {
        const char* m_pkKey;
        double m_fValue;
    };
    // One bad key per case, each zero or negative. A NormalMapScale of 0 would have no reciprocal
    // to store.
    const SCase axCases[] = {
        {"NewShoreWaveSpeedMS", 0.0},         {"NewShoreStringDepthMeter", 0.0}, {"NewShoreDepthMeter", -3.0},
        {"NewMinShoreStringWidthMeter", 0.0}, {"NormalMapScale0", 0.0},          {"NormalMapScale1", -1.0},
    };
    const CWaterPreset xDefaults;
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkKey);
        // Created anew for each case, so the count below covers only this one reading.
        tltest::CLogCapture xLog;
        CPropDB::CNode xNode(YStr("Savanna"));
        xNode.SetValueR(YStr(krCase.m_pkKey), krCase.m_fValue);
        CWaterPreset xPreset;
        xPreset.Read(xNode);
        // All six fields are compared each time: the bad key falls back to its default, and the
        // five missing ones must have theirs too.
        EXPECT_EQ(xPreset.m_fWaveSpeed, xDefaults.m_fWaveSpeed);
        EXPECT_EQ(xPreset.m_fStringDepth, xDefaults.m_fStringDepth);
        EXPECT_EQ(xPreset.m_fShoreDepth, xDefaults.m_fShoreDepth);
        EXPECT_EQ(xPreset.m_fMinStringWidth, xDefaults.m_fMinStringWidth);
        EXPECT_EQ(xPreset.m_fNormalScale0, xDefaults.m_fNormalScale0);
        EXPECT_EQ(xPreset.m_fNormalScale1, xDefaults.m_fNormalScale1);
        const std::vector<std::string> vsTexts = xLog.Texts("VeskGfx.ScapeSeaRenderer");
        // Exactly one warning: keys that are merely missing take their defaults silently. The
        // assertion also guards the indexing below.
        ASSERT_EQ(vsTexts.size(), 1u);
        EXPECT_NE(vsTexts[0].find("Savanna"), std::string::npos);
        EXPECT_NE(vsTexts[0].find(krCase.m_pkKey), std::string::npos);
    }
    CPropDB::CNode xNode(YStr("Savanna"));
    // A negative count is held to 0 and not replaced by the default, unlike the values above.
    xNode.SetValueI(YStr("NewShoreStringCount"), -4);
    CWaterPreset xPreset;
    xPreset.Read(xNode);
    EXPECT_EQ(xPreset.m_iStringCount, 0);
}

TEST(WaterSettings, ShaderCheckStrengthsAndWrittenKeys)
{
    struct SCase
    {
        int32_t m_iPS;
        int32_t m_iVS;
        bool m_bNewWater;
    };
    // Both numbers have to be high enough: 14 fails beside 11, and 30 does not make up for 10.
    for (const SCase& krCase : {SCase{20, 11, true}, SCase{14, 11, false}, SCase{30, 10, false}}) {
        SCOPED_TRACE(krCase.m_iPS * 100 + krCase.m_iVS);
        CPropDB::CNode xNode(YStr("ScapeSeaRenderer"));
        // The node asks for the new water in every case, so a false result can only come from the
        // check on the two numbers.
        xNode.SetValueI(YStr("NewWater"), 1);
        xNode.SetValueR(YStr("WaterStrength"), 0.5);
        SWaterSettings xSettings;
        xSettings.Read(xNode, krCase.m_iPS, krCase.m_iVS);
        EXPECT_EQ(xSettings.m_bNewWater, krCase.m_bNewWater);
        // The node sets neither reflection key, yet both flags follow the outcome for m_bNewWater.
        EXPECT_EQ(xSettings.m_bObjReflect, krCase.m_bNewWater);
        EXPECT_EQ(xSettings.m_bScapeReflect, krCase.m_bNewWater);
        // 0.5 * 255 = 127.5 is cut to 127 (0x7F) in the three low bytes, while the top byte stays
        // 0xFF. Converting back gives 127 / 255, not 0.5.
        EXPECT_EQ(xSettings.m_iWaterStrength, 0xFF7F7F7Fu);
        EXPECT_EQ(xSettings.m_iEnvStrength, 0xFF7F7F7Fu);
        EXPECT_DOUBLE_EQ(WaterStrengthOf(xSettings.m_iWaterStrength), 127.0 / 255.0);
        CPropDB::CNode xOut(YStr("ScapeSeaRenderer"));
        xSettings.Write(xOut);
        EXPECT_EQ(xOut.Find(YStr("WaterObjReflect")), nullptr);
        EXPECT_EQ(xOut.Find(YStr("WaterScapeReflect")), nullptr);
        // The checked result is written, not the requested one: a node that asked for 1 gets 0
        // after a failed check.
        EXPECT_EQ(xOut.GetValueI(YStr("NewWater"), -1), krCase.m_bNewWater ? 1 : 0);
    }
    // Strengths are held to 0..1 before packing, and the top byte stays 0xFF even at strength 0.
    EXPECT_EQ(WaterStrengthColor(2.0), 0xFFFFFFFFu);
    EXPECT_EQ(WaterStrengthColor(-1.0), 0xFF000000u);
}
