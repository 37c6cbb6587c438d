#include "yem/yPropDB.h"

#include "../FileOpenFixture.h"
#include "../FileTestDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Saves build their text beside the target; whatever happens, only the
// files a test made itself may remain in its folder.
std::vector<std::string> NamesIn(const std::filesystem::path& p_krFolder)
{
    std::vector<std::string> vsNames;
    for (const std::filesystem::directory_entry& krEntry : std::filesystem::directory_iterator(p_krFolder)) {
        vsNames.push_back(krEntry.path().filename().string());
    }
    return vsNames;
}

std::string SaveError(CPropDB& p_rxDB, const std::string& p_krPath)
{
    const YOK xResult = p_rxDB.Save(p_krPath.c_str());
    return xResult.IsFailed() && xResult.GetNumErrors() > 0 ? std::string(xResult.GetError(0).c_str()) : "saved";
}

// Longer than the new text, so a partly overwritten file would show.
const std::string ksOldText = "Root {\r\n\tOld = 'kept settings that must survive a failed save'\r\n}\r\n";

class PropDBSave : public testing::Test
{
protected:
    PropDBSave()
    {
        m_xDB.SetValueS("Global/Key", "1");
        m_sPath = m_xDir / "settings.cfg";
    }

    CTestDir m_xDir;
    CPropDB m_xDB;
    std::string m_sPath;
};

TEST_F(PropDBSave, ReplacesAnExistingFileWithExactlyTheNewText)
{
    CTestDir::WriteFile(m_sPath, ksOldText);
    ASSERT_EQ("saved", SaveError(m_xDB, m_sPath));
    EXPECT_EQ("Root {\r\n\tGlobal {\r\n\t\tKey = '1'\r\n\t}\r\n}\r\n", CTestDir::ReadFile(m_sPath));
    EXPECT_EQ(std::vector<std::string>{"settings.cfg"}, NamesIn(m_xDir.Path()));

    // The loaded path is saved to again, over the file just written.
    CPropDB xRead(m_sPath.c_str());
    xRead.SetValueS("Global/Key", "2");
    ASSERT_TRUE(xRead.Save().IsOk());
    EXPECT_EQ("Root {\r\n\tGlobal {\r\n\t\tKey = '2'\r\n\t}\r\n}\r\n", CTestDir::ReadFile(m_sPath));
    EXPECT_EQ(std::vector<std::string>{"settings.cfg"}, NamesIn(m_xDir.Path()));
}

// Writing in place would truncate a file another program holds open with
// write sharing; replacing it must fail instead and keep its bytes.
TEST_F(PropDBSave, AFileThatCannotBeReplacedKeepsItsBytes)
{
    CTestDir::WriteFile(m_sPath, ksOldText);
    const HANDLE hHeld = CreateFileA(m_sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    const std::string sError = SaveError(m_xDB, m_sPath);
    CloseHandle(hHeld);
    EXPECT_EQ("can't write to file " + m_sPath, sError);
    EXPECT_EQ(ksOldText, CTestDir::ReadFile(m_sPath));
    EXPECT_EQ(std::vector<std::string>{"settings.cfg"}, NamesIn(m_xDir.Path()));
}

TEST_F(PropDBSave, AFolderInTheWayStaysAndNoTemporaryFileRemains)
{
    ASSERT_TRUE(std::filesystem::create_directory(m_sPath));
    CTestDir::WriteFile(m_xDir / "settings.cfg/inside.txt", "x");
    EXPECT_EQ("can't write to file " + m_sPath, SaveError(m_xDB, m_sPath));
    EXPECT_TRUE(std::filesystem::is_directory(m_sPath));
    EXPECT_EQ("x", CTestDir::ReadFile(m_xDir / "settings.cfg/inside.txt"));
    EXPECT_EQ(std::vector<std::string>{"settings.cfg"}, NamesIn(m_xDir.Path()));
}

// The save goes to the file the write mapping names, and its new file is
// opened and closed through the file-open log.
class PropDBSaveLog : public YfopenTest
{};

TEST_F(PropDBSaveLog, WritesTheMappedFileThroughTheLog)
{
    ms_sTarget = m_xDir / "real.cfg";
    CTestDir::WriteFile(ms_sTarget, ksOldText);
    YSetWriteFileNameMapper(&MapToData);
    CPropDB xDB;
    xDB.SetValueS("K", "v");
    const std::string sResult = SaveError(xDB, "addon.txt");
    YSetWriteFileNameMapper(nullptr);
    ASSERT_EQ("saved", sResult);
    EXPECT_EQ("Root {\r\n\tK = 'v'\r\n}\r\n", CTestDir::ReadFile(ms_sTarget));
    EXPECT_FALSE(std::filesystem::exists("addon.txt"));

    const std::vector<std::string> vsEvents = Events();
    ASSERT_EQ(2u, vsEvents.size());
    const std::string sOpened = vsEvents[0].substr(6);
    EXPECT_EQ("openw ", vsEvents[0].substr(0, 6));
    EXPECT_EQ(ms_sTarget + ".", sOpened.substr(0, ms_sTarget.size() + 1));
    EXPECT_EQ("close " + sOpened, vsEvents[1]);
    EXPECT_FALSE(std::filesystem::exists(sOpened));
}

}  // namespace
