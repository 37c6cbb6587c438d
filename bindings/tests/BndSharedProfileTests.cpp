// The user profile list and its profiles through their dispatchers, over a
// configuration in a test folder and a recording stand-in for the files.
#include "BndSharedRig.h"
#include "clnApp/clnUserProfile.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "yem/yConfig.h"
#include "zsl/zslInstValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kiListCreate = 5;
constexpr int32_t kiListDeleteAt = 6;
constexpr int32_t kiListGetProfile = 10;
constexpr int32_t kiListSaveGames = 13;
constexpr int32_t kiListNum = 14;
constexpr int32_t kiListSetCurrent = 16;
constexpr int32_t kiListIndex = 18;
// Slot numbers count per class: 10 here is the profile's name, while 10 on the list looks up a
// profile.
constexpr int32_t kiProfileGetName = 10;
constexpr int32_t kiProfileNotify = 11;

// Lists the names it was given for every folder.
class CBndProfileFiles : public cln::IUserProfileFiles
{
public:
    bool MakeFolder(const YStr&) override { return true; }
    int32_t RemoveFile(const YStr&) override { return kiMissing; }
    // Ignores the pattern argument and offers one save game and one other file, so the caller has
    // to sort them out. The output array is cleared first, so names already in it do not survive.
    void ListFiles(const YStr& p_krFolder, const char*, DynArray<YStr>& po_rasNames) override
    {
        m_vsFolders.push_back(p_krFolder.c_str());
        po_rasNames.Clear();
        for (const char* pkName : {"savegame_one.lus", "other.txt"}) {
            po_rasNames.AddEntry(YStr(pkName));
        }
    }
    std::vector<std::string> m_vsFolders;
};

class BndSharedProfiles : public BndSharedTest
{
protected:
    BndSharedProfiles() : m_xConfig(tltest::TempBaseFolders(m_xDir.Path()), "Quillmarsh", "Test")
    {
        m_xConfig.SetSaveAtExit(false);
    }
    // Growing the vector moves only the owning pointers, so cells handed out earlier stay valid
    // until the fixture ends.
    VMCell Text(const char* p_pkText)
    {
        m_apxTexts.push_back(std::make_unique<CInstString>(&m_rxProcess, YStr(p_pkText)));
        return CellFromPointer(m_apxTexts.back().get());
    }

    // Has to stay ahead of m_xConfig: members are built in this order, and the configuration takes
    // its path from the folder.
    tltest::CTempDir m_xDir{"bndprofiles"};
    YConfig m_xConfig;
    CBndProfileFiles m_xFiles;
    std::vector<std::unique_ptr<CInstString>> m_apxTexts;
};

}  // namespace

// Names that could leave the profile folder are refused; indices outside
// the list give null with error 6; a kept profile reports error 4 once
// deleted.
TEST_F(BndSharedProfiles, NamesIndicesAndDeletedProfiles)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, YStr("System"));
    const auto pxList = RefTo("CUserProfileList", &xList);
    // The system user's profile may already be there.
    const int32_t iAnna = xList.NumEntries();
    EXPECT_EQ(static_cast<int32_t>(Call("CUserProfileList", pxList.get(), kiListCreate, {Text("Anna")})), iAnna);
    for (const char* pkName : {"..\\x", "\\\\server\\share\\p", "", "a/b"}) {
        EXPECT_EQ(static_cast<int32_t>(Call("CUserProfileList", pxList.get(), kiListCreate, {Text(pkName)})), -1)
            << pkName;
    }
    EXPECT_EQ(static_cast<int32_t>(Call("CUserProfileList", pxList.get(), kiListNum, {})), iAnna + 1);
    EXPECT_EQ(Call("CUserProfileList", pxList.get(), kiListGetProfile, {Text("Nobody"), 0}), 0u);
    for (int32_t iIdx : {-1, iAnna + 1, INT32_MAX}) {
        ClearError();
        EXPECT_EQ(Call("CUserProfileList", pxList.get(), kiListIndex, {VMCell(iIdx)}), 0u) << iIdx;
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIdx;
        EXPECT_EQ(Call("CUserProfileList", pxList.get(), kiListDeleteAt, {VMCell(iIdx)}) & 0xFFu, 0u) << iIdx;
    }

    ClearError();
    auto* pxAnna =
        PointerFromCell<CClassInstance>(Call("CUserProfileList", pxList.get(), kiListIndex, {VMCell(iAnna)}));
    ASSERT_NE(pxAnna, nullptr);
    // The string result belongs to the caller, so the test frees it.
    const std::unique_ptr<CInstString> pxName(
        PointerFromCell<CInstString>(Call("CUserProfile", pxAnna, kiProfileGetName, {})));
    ASSERT_NE(pxName, nullptr);
    EXPECT_STREQ(pxName->GetValue()->c_str(), "Anna");
    // Nobody listens: nothing happens.
    Call("CUserProfile", pxAnna, kiProfileNotify, {});
    EXPECT_EQ(LastError(), kiVMErrNone);
    EXPECT_EQ(Call("CUserProfileList", pxList.get(), kiListDeleteAt, {VMCell(iAnna)}) & 0xFFu, 1u);
    // The wrapper outlives the deleted profile, so the same call that passed before now gives
    // error 4.
    Call("CUserProfile", pxAnna, kiProfileNotify, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

// The save games of the current profile replace the script's array.
TEST_F(BndSharedProfiles, SaveGamesFillTheScriptsArray)
{
    cln::CUserProfileList xList(m_xConfig, m_xFiles, YStr("System"));
    const auto pxList = RefTo("CUserProfileList", &xList);
    Call("CUserProfileList", pxList.get(), kiListCreate, {Text("Bo")});
    EXPECT_EQ(Call("CUserProfileList", pxList.get(), kiListSetCurrent, {Text("Bo")}) & 0xFFu, 1u);
    // Two old entries make sure that the answer 1 is not just the length the array came with; of
    // the two files offered only savegame_one.lus counts.
    DynArray<YStr> asBefore;
    asBefore.AddEntry(YStr("x"));
    asBefore.AddEntry(YStr("y"));
    std::unique_ptr<CClassInstance> pxArray(ZslNewStringArray(&m_rxProcess, asBefore));
    EXPECT_EQ(Call("CUserProfileList", pxList.get(), kiListSaveGames, {CellFromPointer(pxArray.get())}), 1u);
    // One listing in all: creating and choosing the profile asked for none. It must hold before
    // element 0 is read.
    ASSERT_EQ(m_xFiles.m_vsFolders.size(), 1u);
    EXPECT_NE(m_xFiles.m_vsFolders[0].find("SaveGames/Bo/"), std::string::npos) << m_xFiles.m_vsFolders[0];
}
