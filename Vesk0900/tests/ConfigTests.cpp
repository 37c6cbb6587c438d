/*
 * Checks CVeskConfig against a real YConfig in a temporary folder: the Get forms write a missing
 * key's default into the user layer, the Query forms only read, and a stored value wins over the
 * default. The fixture swaps its configuration in for the current one, so the tests make static
 * CVeskConfig calls and inspect the result in m_pxConfig. Keys are stored as "Vesk/section/name".
 */
#include "veskCore/veskConfig.h"

#include "yConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

using Vesk::CVeskConfig;

namespace {

// An empty configuration in a fresh folder, put in place of the engine's.
class VeskConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The serial gives each test of a run its own folder, so files from one can't show up in
        // another.
        static std::atomic<int> s_iSerial{0};
        m_xDir = std::filesystem::temp_directory_path() /
                 ("vesk_config_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  std::to_string(s_iSerial++));
        std::filesystem::create_directories(m_xDir);
        YConfig::CBaseFolders xBase;
        xBase.m_sProgramFiles = (m_xDir / "prog").string().c_str();
        xBase.m_sCommonAppData = (m_xDir / "common").string().c_str();
        xBase.m_sUserAppData = (m_xDir / "user").string().c_str();
        xBase.m_sDocuments = (m_xDir / "docs").string().c_str();
        xBase.m_sTemp = (m_xDir / "tmp").string().c_str();
        m_pxConfig = std::make_unique<YConfig>(xBase, "Quillmarsh", "Tessaland");
        m_pxOld = CVeskConfig::SetConfig(m_pxConfig.get());
    }

    void TearDown() override
    {
        // The old configuration returns before m_pxConfig is destroyed, or CVeskConfig would be
        // left with a pointer to a freed object.
        CVeskConfig::SetConfig(m_pxOld);
        // The switch is static and would otherwise carry over from a test that turned it on.
        YConfig::SetNoCreate(false);
        for (int32_t i = 0; i < YConfig::kiNumLayers; ++i) {
            m_pxConfig->ClearModified(i);
        }
        m_pxConfig.reset();
        std::error_code xError;
        // The error_code form reports a failed removal without throwing, so it can't break the
        // teardown.
        std::filesystem::remove_all(m_xDir, xError);
    }

    // The user layer's text of the key, empty when the key is absent.
    std::string Stored(const char* p_pkPath) const
    {
        // The false asks FindNode not to create the node, or looking would change what is being
        // tested.
        CPropDB::CNode* pxNode = m_pxConfig->GetDB(YConfig::kiUserLayer)->FindNode(p_pkPath, false);
        return pxNode != nullptr ? pxNode->Value().c_str() : std::string();
    }

    // Tells an absent key from one stored as empty text, which Stored can't.
    bool Exists(const char* p_pkPath) const
    {
        return m_pxConfig->GetDB(YConfig::kiUserLayer)->FindNode(p_pkPath, false) != nullptr;
    }

    std::filesystem::path m_xDir;
    std::unique_ptr<YConfig> m_pxConfig;
    YConfig* m_pxOld = nullptr;
};

TEST_F(VeskConfigTest, GetFormsStoreTheDefaultOfAMissingKeyInTheUserLayer)
{
    EXPECT_EQ(CVeskConfig::GetInt("Rendering", "CaptureSize", 512), 512);
    EXPECT_EQ(Stored("Vesk/Rendering/CaptureSize"), "512");
    EXPECT_TRUE(m_pxConfig->IsModified(YConfig::kiUserLayer));

    EXPECT_TRUE(CVeskConfig::GetBool("Debug", "Enabled", true));
    EXPECT_EQ(Stored("Vesk/Debug/Enabled"), "1");
    EXPECT_FALSE(CVeskConfig::GetBool("Debug", "Off", false));
    EXPECT_EQ(Stored("Vesk/Debug/Off"), "0");

    EXPECT_DOUBLE_EQ(CVeskConfig::GetFloat("Scape", "Scale", 2.5), 2.5);
    // Compared as a number, since the same double can be written as text in several ways.
    EXPECT_DOUBLE_EQ(std::stod(Stored("Vesk/Scape/Scale")), 2.5);

    EXPECT_STREQ(CVeskConfig::GetString("Sound", "Driver", "Miles").c_str(), "Miles");
    EXPECT_EQ(Stored("Vesk/Sound/Driver"), "Miles");
}

TEST_F(VeskConfigTest, GetFormsReturnAStoredValueUnchanged)
{
    CVeskConfig::SetInt("Rendering", "CaptureSize", 256);
    // The default differs from the stored value, so 256 can only have come from the store.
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
    // Looks for the top node, so even an empty group left behind would fail the test.
    EXPECT_FALSE(Exists("Vesk"));
    EXPECT_FALSE(m_pxConfig->IsModified(YConfig::kiUserLayer));
}

TEST_F(VeskConfigTest, QueryFormsNeverCreateAKey)
{
    EXPECT_EQ(CVeskConfig::QueryInt("Rendering", "CaptureSize", 512), 512);
    EXPECT_TRUE(CVeskConfig::QueryBool("Debug", "Enabled", true));
    EXPECT_STREQ(CVeskConfig::QueryString("Sound", "Driver", "Miles").c_str(), "Miles");
    EXPECT_FALSE(Exists("Vesk"));
    EXPECT_FALSE(m_pxConfig->IsModified(YConfig::kiUserLayer));
}

TEST_F(VeskConfigTest, ASectionWithASlashGivesADeeperPath)
{
    // The result is dropped: the call is here to create the key.
    CVeskConfig::GetBool("Rendering/FOW", "Visible", true);
    CPropDB::CNode* pxGroup = m_pxConfig->GetDB(YConfig::kiUserLayer)->FindNode("Vesk/Rendering/FOW", false);
    ASSERT_NE(pxGroup, nullptr);
    ASSERT_NE(pxGroup->Find("Visible"), nullptr);
    EXPECT_STREQ(CVeskConfig::PathOf("Rendering/FOW", "Visible").c_str(), "Vesk/Rendering/FOW/Visible");
}

TEST(VeskConfigNoneTest, WithoutAConfigurationReadsGiveTheDefaultsAndWritesAreDropped)
{
    // Both the configuration and its source are taken away. The checks below use EXPECT, not
    // ASSERT, so a failed one still lets the test reach the two lines that restore them.
    YConfig* pxOld = CVeskConfig::SetConfig(nullptr);
    CVeskConfig::ConfigSource pfOld = CVeskConfig::SetConfigSource(nullptr);
    CVeskConfig::SetInt("Rendering", "CaptureSize", 1);
    EXPECT_EQ(CVeskConfig::GetInt("Rendering", "CaptureSize", 512), 512);
    EXPECT_DOUBLE_EQ(CVeskConfig::GetFloat("Rendering", "Scale", 1.5), 1.5);
    // A null default gives an empty string.
    EXPECT_STREQ(CVeskConfig::GetString("Rendering", "Name", nullptr).c_str(), "");
    EXPECT_FALSE(CVeskConfig::QueryBool("Rendering", "Flag", false));
    CVeskConfig::SetConfigSource(pfOld);
    CVeskConfig::SetConfig(pxOld);
}

}  // namespace
