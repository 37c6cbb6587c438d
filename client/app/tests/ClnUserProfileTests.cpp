// User profiles over a configuration whose folders lie in a test folder,
// with the machine's files through a stand-in on that folder.
#include "clnApp/clnUserProfile.h"
#include "qor/qorMemChannel.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yArc.h"
#include "yem/yConfig.h"
#include "yem/yPathFuncs.h"
#include "yem/yPropDB.h"
#include "zem/zemCmdLaunch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Does the profiles' file work on the real file system, so that the tests can look at true files.
// m_bRefuseDelete plays a file that the system will not delete.
class ProfileFolderFiles : public cln::IUserProfileFiles
{
public:
    bool MakeFolder(const YStr& p_krFolder) override
    {
        std::error_code xError;
        fs::create_directories(p_krFolder.c_str(), xError);
        // create_directories returns false for a folder that is already there, so the result is
        // taken from what exists afterwards.
        return fs::is_directory(p_krFolder.c_str());
    }
    int32_t RemoveFile(const YStr& p_krFile) override
    {
        // Missing is told apart from not deleted: the list counts a profile without a file as
        // deleted, but keeps one whose file could not be removed.
        if (!fs::exists(p_krFile.c_str())) {
            return kiMissing;
        }
        if (m_bRefuseDelete) {
            return kiNotDeleted;
        }
        std::error_code xError;
        return fs::remove(p_krFile.c_str(), xError) ? kiDeleted : kiNotDeleted;
    }
    void ListFiles(const YStr& p_krFolder, const char* p_pkPattern, DynArray<YStr>& po_rasNames) override
    {
        // Names from an earlier call go first. A folder that cannot be opened then gives an empty
        // list, because the iterator built with an error code starts at its end.
        po_rasNames.Clear();
        std::error_code xError;
        std::vector<std::string> vsNames;
        for (const auto& krEntry : fs::directory_iterator(p_krFolder.c_str(), xError)) {
            const std::string sName = krEntry.path().filename().string();
            if (krEntry.is_regular_file() && YMatchWildcard(sName.c_str(), p_pkPattern)) {
                vsNames.push_back(sName);
            }
        }
        // In name order, as the system's search gives them.
        std::sort(vsNames.begin(), vsNames.end());
        for (const std::string& krName : vsNames) {
            po_rasNames.AddEntry(YStr(krName.c_str()));
        }
    }
    bool m_bRefuseDelete = false;
};

class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override { fs::create_directories(m_xConfig.GetUserProductPath().c_str()); }
    std::string Str(const YStr& p_krText) const { return p_krText.c_str(); }
    bool EndsWith(const YStr& p_krText, const std::string& p_krTail) const
    {
        const std::string sText = p_krText.c_str();
        // A tail longer than the text is ruled out first, or the subtraction below would wrap
        // round.
        return sText.size() >= p_krTail.size() &&
               sText.compare(sText.size() - p_krTail.size(), p_krTail.size(), p_krTail) == 0;
    }

    tltest::CTempDir m_xDir{"clnprofile"};
    YConfig m_xConfig{tltest::TempBaseFolders(m_xDir.Path()), "Co", "Prod"};
    ProfileFolderFiles m_xFiles;
};

TEST(ProfileNames, OneCheckForEveryName)
{
    struct Case
    {
        const char* m_pkName;
        bool m_bValid;
    };
    // Device names are refused in capitals or small letters, with an ending such as nul.txt, and
    // with a trailing blank as in the lpt9 case; console and com only resemble them and pass.
    // Letters outside ASCII are allowed, as Ünal shows.
    const Case kaxCases[] = {
        {"Ada", true},      {"a b.c", true}, {"Ünal", true},   {"", false},       {"a?b", false},       {"a/b", false},
        {"a\\b", false},    {"a*", false},   {"50%", false},   {"c:x", false},    {"tab\there", false}, {"CON", false},
        {"nul.txt", false}, {"com1", false}, {"lpt9 ", false}, {"console", true}, {"com", true},
    };
    for (const Case& krCase : kaxCases) {
        EXPECT_EQ(cln::IsValidProfileName(krCase.m_pkName), krCase.m_bValid) << krCase.m_pkName;
    }
}

TEST(ProfileNames, FilteredNamesKeepLettersDigitsUnderscoresAndDots)
{
    EXPECT_EQ(cln::FilterProfileFileName("a b.c"), "ab.c");
    EXPECT_EQ(cln::FilterProfileFileName("my game: one"), "mygameone");
    // Used as a folder name, two dots would lead to the parent folder, so a name without any other
    // character becomes default.
    EXPECT_EQ(cln::FilterProfileFileName(".."), "default");
    EXPECT_EQ(cln::FilterProfileFileName(". ."), "default");
    // Ü is two bytes in UTF-8 and neither is a plain letter, so both go. ÜÜ leaves nothing, which
    // also gives default.
    EXPECT_EQ(cln::FilterProfileFileName("Ünal"), "nal");
    EXPECT_EQ(cln::FilterProfileFileName("ÜÜ"), "default");
}

TEST(ProfileNames, SystemUserNameKeepsWholeCharactersAndBlanksSpecials)
{
    // 0xFC becomes C3 BC, 0x20AC becomes E2 82 AC, and the pair 0xD83D 0xDE00 is one character of
    // four bytes, F0 9F 98 80. The colon and the ampersand become blanks. The 9 passed below
    // leaves out the closing zero.
    const uint16_t kaiName[] = {'J', 0xFC, 'r', 'g', ':', 0x20AC, 0xD83D, 0xDE00, '&', 0};
    EXPECT_EQ(std::string(cln::ProfileNameFromUtf16(kaiName, 9).c_str()), "J\xC3\xBCrg \xE2\x82\xAC\xF0\x9F\x98\x80 ");
    // 128 three-byte characters need 384 bytes.
    uint16_t aiLong[200];
    for (uint16_t& riUnit : aiLong) {
        riUnit = 0x20AC;
    }
    // The 200 units are cut to 128, and the limit counts characters, not bytes, so none is split.
    EXPECT_EQ(cln::ProfileNameFromUtf16(aiLong, 200).GetLength(), 128 * 3);
}

TEST_F(ProfileTest, ConstructionChoosesTheSystemUserAndWritesPlayerName)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "a b.c");
    ASSERT_NE(xList.GetCurrentProfile(), nullptr);
    EXPECT_EQ(xList.GetCurrentProfile()->GetUserName(), "a b.c");
    EXPECT_EQ(m_xConfig.GetS("PlayerName"), "a b.c");
    // One name goes through two rules: the profile's file turns blank and dot into underscores,
    // while the folders drop the blank and keep the dot.
    EXPECT_TRUE(EndsWith(xList.GetCurrentProfile()->GetFile(), "/profile_a_b_c.cfg"));
    EXPECT_TRUE(EndsWith(xList.GetSaveGamePath(), "/SaveGames/ab.c/"));
    EXPECT_TRUE(EndsWith(xList.GetReplayPath(), "/Replays/ab.c/"));
    ASSERT_TRUE(xList.GetCurrentProfile()->Save());
    EXPECT_TRUE(fs::exists(Str(xList.GetCurrentProfile()->GetFile())));
}

TEST_F(ProfileTest, SaveMakesAMissingApplicationDataFolder)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    std::error_code xError;
    // SetUp made this folder, so it is taken away once the list is built, and Save has to make it
    // anew.
    fs::remove_all(Str(m_xConfig.GetUserProductPath()), xError);
    ASSERT_FALSE(fs::exists(Str(m_xConfig.GetUserProductPath())));
    ASSERT_TRUE(xList.GetCurrentProfile()->Save());
    EXPECT_TRUE(fs::exists(Str(xList.GetCurrentProfile()->GetFile())));

    // A profile made without the list's files still needs its folder.
    fs::remove_all(Str(m_xConfig.GetUserProductPath()), xError);
    tltest::CLogCapture xLog;
    // Built from a file name alone, this profile has no IUserProfileFiles to make the folder with,
    // so Save fails and logs one line.
    cln::CUserProfile xLone(xList.ProfileFile("Lone"));
    EXPECT_FALSE(xLone.Save());
    EXPECT_EQ(xLog.Lines().size(), 1u);
}

TEST_F(ProfileTest, CreateRefusesRepeatedAndInvalidNames)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    // Names are compared without regard to case, so ADA repeats Ada. A refusal gives -1, a success
    // the new index, here 1 after Ada's 0.
    EXPECT_EQ(xList.CreateProfile("ADA"), -1);
    EXPECT_EQ(xList.CreateProfile("x*"), -1);
    EXPECT_EQ(xList.CreateProfile("Bob"), 1);
    EXPECT_EQ(xList.FindProfile("bob"), 1);
    EXPECT_EQ(xList.NumEntries(), 2);
}

TEST_F(ProfileTest, WithoutCurrentProfileFoldersAreDefault)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    // Ada was the current profile; deleting it leaves none current.
    ASSERT_TRUE(xList.DeleteProfile("Ada"));
    EXPECT_TRUE(EndsWith(xList.GetSaveGamePath(), "SaveGames/default/"));
    EXPECT_TRUE(EndsWith(xList.GetReplayPath(), "Replays/default/"));
    // A name of dots also gives the default folder.
    ASSERT_TRUE(xList.SetCurrentProfile(YStr("..")));
    // Two dots pass as a user name, so it is the folder filter that keeps the path from becoming
    // SaveGames/../.
    EXPECT_TRUE(EndsWith(xList.GetSaveGamePath(), "SaveGames/default/"));
}

TEST_F(ProfileTest, SaveGameFileNameIsFilteredAndItsFolderMade)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    // Besides returning the full path this makes the folder, so a caller can write to the path at
    // once.
    const YStr sFile = xList.TransformSaveGameFilename("my game: one");
    EXPECT_TRUE(EndsWith(sFile, "/SaveGames/Ada/savegame_mygameone.lus"));
    EXPECT_TRUE(fs::is_directory(Str(xList.GetSaveGamePath())));
    EXPECT_TRUE(EndsWith(xList.TransformSaveGameFilename(".."), "/SaveGames/Ada/savegame_default.lus"));

    // Two of the four count: other.lus lacks the prefix and savegame_y.txt the ending. The list
    // gives back the part between them, with the blank in "long one" untouched.
    for (const char* pkName : {"savegame_x.lus", "savegame_long one.lus", "other.lus", "savegame_y.txt"}) {
        std::ofstream(Str(xList.GetSaveGamePath()) + pkName) << "s";
    }
    DynArray<YStr> asList;
    EXPECT_EQ(xList.GetSaveGamesList(asList), 2);
    EXPECT_GE(asList.FindEntry(YStr("x")), 0);
    EXPECT_GE(asList.FindEntry(YStr("long one")), 0);
}

TEST_F(ProfileTest, CopyProfileCases)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    // Copying a name onto itself succeeds even when no such profile exists; with another target an
    // unknown source fails.
    EXPECT_TRUE(xList.CopyProfile("Nobody", "Nobody"));
    EXPECT_FALSE(xList.CopyProfile("Nobody", "Ada"));
    xList.GetProfile("Ada", false)->GetPropDB().SetValueS("Keys/Jump", "Space");
    // Bob does not exist yet and is made by the copy. The settings come over but he keeps his own
    // name, or two profiles would carry Ada's.
    ASSERT_TRUE(xList.CopyProfile("Ada", "Bob"));
    cln::CUserProfile* pxBob = xList.GetProfile("Bob", false);
    ASSERT_NE(pxBob, nullptr);
    EXPECT_EQ(pxBob->GetPropDB().GetValueS("Keys/Jump", YStr()), "Space");
    EXPECT_EQ(pxBob->GetUserName(), "Bob");
    EXPECT_FALSE(xList.CopyProfile("Ada", "B*b"));
}

TEST_F(ProfileTest, DeleteMissingFileRemovesUndeletableFileKeeps)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    ASSERT_EQ(xList.CreateProfile("Bob"), 1);
    EXPECT_FALSE(xList.DeleteProfile(5));
    EXPECT_FALSE(xList.DeleteProfile("Nobody"));
    // Never saved: no file, counts as deleted.
    EXPECT_TRUE(xList.DeleteProfile("Bob"));
    EXPECT_EQ(xList.FindProfile("Bob"), -1);

    ASSERT_TRUE(xList.GetProfile("Ada", false)->Save());
    m_xFiles.m_bRefuseDelete = true;
    // Ada was saved, so there is a file. As it cannot be removed, the profile stays in the list
    // and stays current.
    EXPECT_FALSE(xList.DeleteProfile("Ada"));
    EXPECT_EQ(xList.FindProfile("Ada"), 0);
    EXPECT_EQ(xList.GetCurrentProfile()->GetUserName(), "Ada");
    m_xFiles.m_bRefuseDelete = false;
    EXPECT_TRUE(xList.DeleteProfile(0));
    EXPECT_EQ(xList.NumEntries(), 0);
}

TEST_F(ProfileTest, LoadProfilesKeepsTheFirstOfARepeatedUserName)
{
    {
        cln::CUserProfileList xWriter(m_xConfig, m_xFiles, "Ada");
        xWriter.GetCurrentProfile()->GetPropDB().SetValueS("Keys/Jump", "Space");
        ASSERT_TRUE(xWriter.GetCurrentProfile()->Save());
        xWriter.CreateProfile("Bob");
        xWriter.SaveAll();
    }
    const std::string sFolder = Str(m_xConfig.GetUserProductPath());
    // A second file naming Ada, listed after the first, and a damaged one.
    fs::copy_file(sFolder + "profile_Ada.cfg", sFolder + "profile_zAda.cfg");
    std::ofstream(sFolder + "profile_zz.cfg") << "\x01\x02{{{";
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    xList.LoadProfiles();
    // Ada and Bob are left. profile_zAda.cfg sorts after profile_Ada.cfg and repeats its user
    // name, so it is dropped, and the damaged file adds no profile and does not end the load.
    EXPECT_EQ(xList.NumEntries(), 2);
    const int32_t iAda = xList.FindProfile("ada");
    ASSERT_GE(iAda, 0);
    EXPECT_TRUE(EndsWith(xList.GetProfile(iAda)->GetFile(), "profile_Ada.cfg"));
    EXPECT_EQ(xList.GetProfile(iAda)->GetPropDB().GetValueS("Keys/Jump", YStr()), "Space");
}

TEST_F(ProfileTest, SetCurrentProfileWritesPlayerNameAndCreatesMissing)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    // A valid name that is not in the list yet gets a profile on the way, hence two entries.
    EXPECT_TRUE(xList.SetCurrentProfile(YStr("Cyd")));
    EXPECT_EQ(m_xConfig.GetS("PlayerName"), "Cyd");
    EXPECT_EQ(xList.NumEntries(), 2);
    EXPECT_TRUE(xList.SetCurrentProfile(0));
    // Two profiles have the indices 0 and 1, so 2 is out of range. A refused choice leaves the
    // current profile as it was.
    EXPECT_FALSE(xList.SetCurrentProfile(2));
    EXPECT_EQ(xList.GetCurrentProfile()->GetUserName(), "Ada");
    EXPECT_FALSE(xList.SetCurrentProfile(YStr("bad/name")));
}

TEST_F(ProfileTest, ANameTheFileNameRefusesIsRefusedOnEveryRoad)
{
    for (const char* pkName : {"<Clan>Bob", "a|b", "say \"hi\"", "a>b"}) {
        EXPECT_FALSE(cln::IsValidProfileName(pkName)) << pkName;
    }
    {
        cln::CUserProfileList xWriter(m_xConfig, m_xFiles, "Ada");
        ASSERT_EQ(xWriter.CreateProfile("Tmp"), 1);
        xWriter.SaveAll();
        // Saving writes the profile's own name: the refused one goes into the file behind its back.
        CPropDB xFile;
        const YStr sFile = xWriter.GetProfile(1)->GetFile();
        ASSERT_FALSE(xFile.Load(sFile.c_str()).IsFailed());
        xFile.SetValueS("UserInfo/UserName", "<Clan>Bob");
        ASSERT_FALSE(xFile.Save(sFile.c_str()).IsFailed());
    }
    tltest::CLogCapture xLog;
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    // From disk.
    xList.LoadProfiles();
    EXPECT_EQ(xList.NumEntries(), 1);
    EXPECT_EQ(xList.FindProfile("<Clan>Bob"), -1);
    ASSERT_TRUE(xList.SetCurrentProfile(YStr("Ada")));
    // From a script.
    EXPECT_EQ(xList.CreateProfile("<Clan>Bob"), -1);
    EXPECT_FALSE(xList.SetCurrentProfile(YStr("<Clan>Bob")));
    EXPECT_EQ(xList.GetCurrentProfile()->GetUserName(), "Ada");
    // From the launcher, naming it the current one.
    ZEM::CUserProfileRecord xRecord;
    // The record starts as a true copy of the list, so the added name is the only one to refuse.
    // TakeRecord drops it and, although it was named as current, ends with Ada both as current
    // profile and in PlayerName.
    xList.FillRecord(xRecord);
    xRecord.AddProfile("<Clan>Bob");
    xRecord.m_sCurrent = "<Clan>Bob";
    xList.TakeRecord(xRecord);
    EXPECT_EQ(xList.NumEntries(), 1);
    ASSERT_NE(xList.GetCurrentProfile(), nullptr);
    EXPECT_EQ(xList.GetCurrentProfile()->GetUserName(), "Ada");
    EXPECT_EQ(m_xConfig.GetS("PlayerName"), "Ada");
}

// The record form: the list as it travels, and a damaged one changes nothing.
TEST_F(ProfileTest, RecordRoundTripAndDamagedRecordsChangeNothing)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    xList.CreateProfile("Bob");
    xList.GetProfile("Bob", false)->GetPropDB().SetValueS("Keys/Jump", "J");
    xList.SetCurrentProfile(YStr("Bob"));
    ZEM::CUserProfileRecord xRecord;
    xList.FillRecord(xRecord);

    CEvtPointer xMsg;
    // Checks that the record can be built into a message; xOther then takes the record itself, not
    // the message.
    ASSERT_TRUE(ZEM::BuildLSetting4(xMsg, xRecord));
    cln::CUserProfileList xOther(m_xConfig, m_xFiles, "Zed");
    xOther.TakeRecord(xRecord);
    EXPECT_EQ(xOther.NumEntries(), 2);
    EXPECT_EQ(xOther.GetCurrentProfile()->GetUserName(), "Bob");
    EXPECT_EQ(xOther.GetCurrentProfile()->GetPropDB().GetValueS("Keys/Jump", YStr()), "J");

    // Refused and repeated names are skipped with a warning.
    ZEM::CUserProfileRecord xBad;
    xBad.m_sCurrent = "Eve";
    // Of the four names only Eve is left: ../x contains a slash, EVE repeats Eve in another case,
    // and CON is a device name.
    xBad.AddProfile("../x");
    xBad.AddProfile("Eve");
    xBad.AddProfile("EVE");
    xBad.AddProfile("CON");
    tltest::CLogCapture xLog;
    xOther.TakeRecord(xBad);
    EXPECT_EQ(xOther.NumEntries(), 1);
    EXPECT_TRUE(tltest::CLogCapture::Has("skipped"));
}

TEST_F(ProfileTest, CutArchiveLeavesTheListAsItWas)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, "Ada");
    xList.CreateProfile("Bob");
    CMemChannel xMem;
    xMem.SetData(0, nullptr);
    YArc xArc;
    xArc.OpenWrite(&xMem);
    xList.DoYArc(xArc);
    xArc.Close();
    const int32_t iSize = xMem.GetSize();
    // Tries each shorter length, from no bytes to all but the last one. Wherever the cut falls,
    // even behind a complete first profile, the target must keep the one entry it was built with,
    // so DoYArc may not leave half-read profiles in the list.
    for (int32_t iCut = 0; iCut < iSize; ++iCut) {
        cln::CUserProfileList xTarget(m_xConfig, m_xFiles, "Zed");
        CMemChannel xPart;
        xPart.SetData(iCut, xMem.GetData());
        ASSERT_TRUE(xArc.OpenRead(&xPart));
        xTarget.DoYArc(xArc);
        xArc.Close();
        ASSERT_EQ(xTarget.NumEntries(), 1) << iCut;
        // The target was given Zed but holds Ada even when there was no byte to read: the first
        // list wrote PlayerName into the shared m_xConfig, and that name comes before the system
        // user's.
        EXPECT_EQ(std::string(xTarget.GetProfile(0)->GetUserName().c_str()), "Ada");
    }
    cln::CUserProfileList xWhole(m_xConfig, m_xFiles, "Zed");
    // The channel was last used for writing, so the position goes back to the start before it is
    // read.
    xMem.Seek(0);
    ASSERT_TRUE(xArc.OpenRead(&xMem));
    xWhole.DoYArc(xArc);
    EXPECT_EQ(xWhole.NumEntries(), 2);
}

}  // namespace
