/*
 * Checks how the static CVeskConfig calls read and write the user layer of a configuration. The
 * fixture puts an empty configuration in the engine's place, the tests go through the static
 * calls, and the outcome is read back from the nodes themselves. Get forms may create a missing
 * key, Query forms leave the layer untouched, and a process-wide switch stops Get from creating
 * too. The last test does without the fixture because it needs no configuration to be in place.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskConfig.h"

#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <string>

using Vesk::CVeskConfig;

namespace {

// An empty configuration in a fresh folder, put in place of the engine's.
class VeskConfigTest : public ::testing::Test
{
protected:
    // The switch is static and would outlive the test that sets it, so it is cleared after each
    // one, even if an assertion ended the test early.
    void TearDown() override { YConfig::SetNoCreate(false); }

    // The user layer's text of the key, empty when the key is absent.
    std::string Stored(const char* p_pkPath) const
    {
        // An absent key and a key with empty text give the same result here. Exists tells the two
        // apart.
        CPropDB::CNode* pxNode = m_xConfig.UserNode(p_pkPath);
        return pxNode != nullptr ? pxNode->Value().c_str() : std::string();
    }

    bool Exists(const char* p_pkPath) const { return m_xConfig.UserNode(p_pkPath) != nullptr; }

    // The framework makes a new fixture object for each test, so keys created in one are gone in
    // the next.
    vesktest::CEngineConfig m_xConfig{"vesk_config_"};
};

TEST_F(VeskConfigTest, GetFormsStoreTheDefaultOfAMissingKeyInTheUserLayer)
{
    EXPECT_EQ(CVeskConfig::GetInt("Rendering", "CaptureSize", 512), 512);
    // The path is the section and the key under a common Vesk root.
    EXPECT_EQ(Stored("Vesk/Rendering/CaptureSize"), "512");
    EXPECT_TRUE(m_xConfig->IsModified(YConfig::kiUserLayer));

    EXPECT_TRUE(CVeskConfig::GetBool("Debug", "Enabled", true));
    EXPECT_EQ(Stored("Vesk/Debug/Enabled"), "1");
    EXPECT_FALSE(CVeskConfig::GetBool("Debug", "Off", false));
    EXPECT_EQ(Stored("Vesk/Debug/Off"), "0");

    EXPECT_DOUBLE_EQ(CVeskConfig::GetFloat("Scape", "Scale", 2.5), 2.5);
    // Compared as a number, since the exact text written for a float is not part of the rule.
    EXPECT_DOUBLE_EQ(std::stod(Stored("Vesk/Scape/Scale")), 2.5);

    EXPECT_STREQ(CVeskConfig::GetString("Sound", "Driver", "Miles").c_str(), "Miles");
    EXPECT_EQ(Stored("Vesk/Sound/Driver"), "Miles");
}

TEST_F(VeskConfigTest, GetFormsReturnAStoredValueUnchanged)
{
    CVeskConfig::SetInt("Rendering", "CaptureSize", 256);
    // The default differs from the stored 256, so the result shows which of them was used.
    EXPECT_EQ(CVeskConfig::GetInt("Rendering", "CaptureSize", 512), 256);
    // Any non-zero integer is true.
    CVeskConfig::SetInt("Debug", "Flag", 7);
    EXPECT_TRUE(CVeskConfig::GetBool("Debug", "Flag", false));
    EXPECT_TRUE(CVeskConfig::QueryBool("Debug", "Flag", false));
    EXPECT_EQ(CVeskConfig::QueryInt("Debug", "Flag", 0), 7);
}

TEST_F(VeskConfigTest, GetCreatesNothingWhileTheNoCreateSwitchIsOn)
{
    YConfig::SetNoCreate(true);
    EXPECT_EQ(CVeskConfig::GetInt("Rendering", "CaptureSize", 512), 512);
    EXPECT_TRUE(CVeskConfig::GetBool("Debug", "Enabled", true));
    EXPECT_STREQ(CVeskConfig::GetString("Sound", "Driver", "Miles").c_str(), "Miles");
    // Not even the root node may appear, which rules out a path that was half created.
    EXPECT_FALSE(Exists("Vesk"));
    EXPECT_FALSE(m_xConfig->IsModified(YConfig::kiUserLayer));
}

// The no-create switch is off here, so it is the Query forms themselves that hold back.
TEST_F(VeskConfigTest, QueryFormsNeverCreateAKey)
{
    EXPECT_EQ(CVeskConfig::QueryInt("Rendering", "CaptureSize", 512), 512);
    EXPECT_TRUE(CVeskConfig::QueryBool("Debug", "Enabled", true));
    EXPECT_STREQ(CVeskConfig::QueryString("Sound", "Driver", "Miles").c_str(), "Miles");
    EXPECT_FALSE(Exists("Vesk"));
    EXPECT_FALSE(m_xConfig->IsModified(YConfig::kiUserLayer));
}

TEST_F(VeskConfigTest, ASectionWithASlashGivesADeeperPath)
{
    // The result is dropped: the call is made for the key it creates.
    CVeskConfig::GetBool("Rendering/FOW", "Visible", true);
    CPropDB::CNode* pxGroup = m_xConfig.UserNode("Vesk/Rendering/FOW");
    ASSERT_NE(pxGroup, nullptr);
    ASSERT_NE(pxGroup->Find("Visible"), nullptr);
    EXPECT_STREQ(CVeskConfig::PathOf("Rendering/FOW", "Visible").c_str(), "Vesk/Rendering/FOW/Visible");
}

TEST(VeskConfigNoneTest, WithoutAConfigurationReadsGiveTheDefaultsAndWritesAreDropped)
{
    YConfig* pxOld = CVeskConfig::SetConfig(nullptr);
    // The source is taken away along with the configuration, so neither can supply one during the
    // test.
    CVeskConfig::ConfigSource pfOld = CVeskConfig::SetConfigSource(nullptr);
    CVeskConfig::SetInt("Rendering", "CaptureSize", 1);
    EXPECT_EQ(CVeskConfig::GetInt("Rendering", "CaptureSize", 512), 512);
    EXPECT_DOUBLE_EQ(CVeskConfig::GetFloat("Rendering", "Scale", 1.5), 1.5);
    // A null default comes back as an empty string, so callers can use the result without a check.
    EXPECT_STREQ(CVeskConfig::GetString("Rendering", "Name", nullptr).c_str(), "");
    EXPECT_FALSE(CVeskConfig::QueryBool("Rendering", "Flag", false));
    // Both settings are static, so later tests depend on getting the old ones back. The checks
    // above are EXPECT forms, which carry on after a failure and so reach this point.
    CVeskConfig::SetConfigSource(pfOld);
    CVeskConfig::SetConfig(pxOld);
}

}  // namespace
