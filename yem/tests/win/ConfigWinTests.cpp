/*
 * Checks the parts of the configuration that depend on Windows: shell folders, environment
 * variables in a paths file, and the creation of folders and temporary files. The
 * ConfigPlatformTest cases look at the real folders of the machine and at the global
 * configuration. The fixture gives a configuration of its own base folders below a test directory,
 * so whatever it saves lands there.
 */
#include <windows.h>

#include "../FileTestDir.h"
#include "yem/yConfig.h"
#include "yem/yPathFuncs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string Str(const YStr& p_krText)
{
    return p_krText.c_str();
}

bool IsFolderForm(const YStr& p_krPath)
{
    // The test for an empty path must come first, since the last character would otherwise be read
    // at index -1. "C:/Users/" passes; "C:/Users" and any path with a backslash fail.
    return !p_krPath.IsEmpty() && p_krPath.Find('\\') < 0 && p_krPath.GetAt(p_krPath.GetLength() - 1) == '/';
}

// A configuration over a test folder, creating folders as the global one does.
class ConfigWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YConfig::CBaseFolders xBase;
        xBase.m_sCommonAppData = (m_xDir / "common").c_str();
        xBase.m_sUserAppData = (m_xDir / "user").c_str();
        xBase.m_sTemp = (m_xDir / "tmp").c_str();
        // MakeDirPath is the callback that creates missing folders; SetUp itself creates none of
        // the three base folders.
        m_pxConfig = std::make_unique<YConfig>(xBase, GetCompanyName(), "Tessaland", &MakeDirPath);
    }

    // Declared before the configuration and so destroyed after it.
    CTestDir m_xDir;
    std::unique_ptr<YConfig> m_pxConfig;
};

TEST(ConfigPlatformTest, ShellFoldersAreGivenWithSlashes)
{
    const YConfig::CBaseFolders xFolders = YConfig::PlatformFolders();
    for (const YStr* pkFolder : {&xFolders.m_sProgramFiles, &xFolders.m_sCommonAppData, &xFolders.m_sUserAppData,
                                 &xFolders.m_sDocuments, &xFolders.m_sTemp}) {
        EXPECT_TRUE(IsFolderForm(*pkFolder)) << Str(*pkFolder);
    }
}

TEST(ConfigPlatformTest, GlobalSettingsLieBelowTheShellFolders)
{
    const YConfig::CBaseFolders xFolders = YConfig::PlatformFolders();
    YConfig& rxGlobal = YConfig::GetGlobal();
    EXPECT_EQ(&rxGlobal, &YConfig::GetGlobal());
    // The parts join without a separator because the base folders end in a slash. Layer 3 is the
    // user's file, layer 0 the one shared by all users.
    EXPECT_EQ(Str(xFolders.m_sUserAppData) + "Quillmarsh/Tessaland/Settings.cfg", Str(rxGlobal.GetLayerPath(3)));
    EXPECT_EQ(Str(xFolders.m_sCommonAppData) + "Quillmarsh/YConfig_GlobalSettings.cfg", Str(rxGlobal.GetLayerPath(0)));
    EXPECT_EQ(Str(xFolders.m_sTemp) + "Quillmarsh/Tessaland/", Str(rxGlobal.GetTempPath()));
}

TEST(ConfigPlatformTest, PathsFileExpandsEnvironmentVariables)
{
    CTestDir xDir;
    ASSERT_TRUE(SetEnvironmentVariableA("TL_CONFIG_TEST_ROOT", "D:\\Redirected"));
    const std::string sFile = xDir / "Tessaland.paths";
    // Variables are replaced first, then ".." is resolved and backslashes are turned:
    // "D:\Redirected\Users\..\Data" becomes "D:/Redirected/Data/", and "C:/Game/bin/..\Shared"
    // becomes "C:/Game/Shared/".
    CTestDir::WriteFile(sFile, "appuserdata=%TL_CONFIG_TEST_ROOT%\\Users\\..\\Data\r\n"
                               "appglobaldata=%BINPATH%..\\Shared\r\n");
    YConfig::CBaseFolders xFolders;
    YConfig::LoadPathsFile(sFile.c_str(), "C:/Game/bin/", &YConfig::ExpandEnvironment, xFolders);
    // Removed before the checks, which is possible because loading has already expanded the
    // values. An unknown variable stays in the text unchanged.
    SetEnvironmentVariableA("TL_CONFIG_TEST_ROOT", nullptr);

    EXPECT_EQ("D:/Redirected/Data/", Str(xFolders.m_sUserAppData));
    EXPECT_EQ("C:/Game/Shared/", Str(xFolders.m_sCommonAppData));
    EXPECT_EQ("%TL_UNSET_VARIABLE%", Str(YConfig::ExpandEnvironment("%TL_UNSET_VARIABLE%")));
}

TEST_F(ConfigWinTest, SaveCreatesTheLayerFolders)
{
    // Layer 2 is stored below the common folder, which does not exist until Save creates the whole
    // path.
    ASSERT_TRUE(m_pxConfig->SetI("Game/Speed", 5, 2));
    ASSERT_TRUE(m_pxConfig->Save());
    EXPECT_TRUE(std::filesystem::exists(m_xDir.Path() / "common/Quillmarsh/Tessaland/Settings.cfg"));
}

TEST_F(ConfigWinTest, UniqueTempFilesAreNewFilesInTheTempFolder)
{
    // The file is created along with the name, so the second call finds the first name taken and
    // has to choose another.
    const YStr sFirst = m_pxConfig->GetUniqueTempFileName();
    const YStr sSecond = m_pxConfig->GetUniqueTempFileName();
    const std::string sFolder = Str(m_pxConfig->GetTempPath());
    for (const YStr* pkName : {&sFirst, &sSecond}) {
        const std::string sName = Str(*pkName);
        ASSERT_EQ(0u, sName.rfind(sFolder + "temp_", 0)) << sName;
        EXPECT_EQ(".tmp", sName.substr(sName.size() - 4));
        EXPECT_TRUE(std::filesystem::is_regular_file(sName)) << sName;
    }
    EXPECT_NE(Str(sFirst), Str(sSecond));
}

TEST_F(ConfigWinTest, TempFileNameCreatesTheFolder)
{
    const YStr sName = m_pxConfig->GetTempFileName("filelog_client.txt");
    EXPECT_EQ(Str(m_pxConfig->GetTempPath()) + "filelog_client.txt", Str(sName));
    EXPECT_TRUE(std::filesystem::is_directory(Str(m_pxConfig->GetTempPath())));
    // A name that climbs out of the temp folder is refused with an empty path.
    EXPECT_EQ("", Str(m_pxConfig->GetTempFileName("..\\..\\out.txt")));
}

}  // namespace
