/*
 * Saves property trees to the registry under HKEY_CURRENT_USER, loads them back and checks both
 * sides. The fixture deletes the test key around each registry case, while CreateKey and ReadText
 * go straight to the Windows API, so that stored data can be planted or inspected without relying
 * on Save or Load. Further cases cover the text dump on stdout and the application data path,
 * which use no registry key. The tests share that one key, so they must not run at the same time
 * in two processes.
 */
#include "testing/win/tlCaptureStdout.h"
#include "../PropDBTestSupport.h"
#include "testing/win/tlRegistryKey.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using CNode = CPropDB::CNode;

// The same key in two spellings: backslashes for the Windows API, and the "HKCU:" prefix with
// forward slashes for Save and Load. They have to be changed together.
const char* const kpkKey = "Software\\TLClientTests\\PropDB";
const char* const kpkName = "HKCU:Software/TLClientTests/PropDB";

std::string Str(const YStr& p_krText)
{
    return p_krText.c_str();
}

// Gives empty text when there is no error entry, so a success and a failure without text look
// alike here; check IsFailed to tell them apart.
std::string FirstError(const YOK& p_krResult)
{
    return p_krResult.GetNumErrors() > 0 ? Str(p_krResult.GetError(0)) : std::string();
}

// Every case starts from, and leaves behind, no test key.
class PropDBRegistry : public testing::Test
{
protected:
    void SetUp() override { RemoveKey(); }
    void TearDown() override { RemoveKey(); }

    static void RemoveKey() { tltest::RemoveTestKey(kpkKey); }

    // An empty subkey means the test key itself. The caller closes the returned handle. The check
    // is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    static HKEY CreateKey(const std::string& p_krSubKey)
    {
        const std::string sPath = p_krSubKey.empty() ? std::string(kpkKey) : std::string(kpkKey) + "\\" + p_krSubKey;
        HKEY xKey = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, sPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &xKey, nullptr));
        return xKey;
    }

    // A null value name reads the key's default value. A missing value leaves the zeroed buffer
    // alone and so gives empty text.
    static std::string ReadText(const char* p_pkSubKey, const char* p_pkValue, DWORD& po_riType)
    {
        const std::string sPath = std::string(kpkKey) + (p_pkSubKey[0] != 0 ? "\\" : "") + p_pkSubKey;
        char vcData[4096] = {};
        // One byte is held back so the text stays terminated even if the stored data fills the
        // buffer.
        DWORD iBytes = sizeof vcData - 1;
        po_riType = REG_NONE;
        RegGetValueA(HKEY_CURRENT_USER, sPath.c_str(), p_pkValue, RRF_RT_ANY | RRF_NOEXPAND, &po_riType, vcData,
                     &iBytes);
        return vcData;
    }
};

TEST_F(PropDBRegistry, SavesKeysValuesAndDefaultsAndReadsThemBack)
{
    CPropDB xDB;
    xDB.GetRoot()->SetValueS("", "top");
    xDB.SetValueS("Global/MultiCoreSafeTimer", "1");
    xDB.SetValueS("Global/Sub/Deep", "x y");
    // Global has children as well as its own text, so it becomes a key and its text becomes that
    // key's default value.
    xDB.SetValueS("Global", "group value");
    xDB.SetValueS("Long", std::string(1000, 'L').c_str());
    // 300 characters are allowed for a value name but would be too long for a key name, so this
    // works because the node is a leaf.
    xDB.SetValueS(std::string(300, 'N').c_str(), "long name");
    xDB.GetNode("Empty");
    ASSERT_TRUE(xDB.Save(kpkName).IsOk());

    DWORD iType = 0;
    EXPECT_EQ("1", ReadText("Global", "MultiCoreSafeTimer", iType));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), iType);
    EXPECT_EQ("group value", ReadText("Global", nullptr, iType));
    EXPECT_EQ("top", ReadText("", nullptr, iType));
    EXPECT_EQ("x y", ReadText("Global\\Sub", "Deep", iType));

    CPropDB xRead;
    // Marked as modified first, so the check below proves that Load clears the flag.
    xRead.SetModified();
    ASSERT_TRUE(xRead.Load(kpkName).IsOk());
    EXPECT_FALSE(xRead.IsModified());
    // Loading from the registry does not leave the registry name behind as the tree's path.
    EXPECT_TRUE(xRead.GetPath().IsEmpty());
    EXPECT_EQ("top", Str(xRead.GetRoot()->Value()));
    EXPECT_EQ("1", Str(xRead.GetValueS("Global/MultiCoreSafeTimer", "-")));
    EXPECT_EQ("x y", Str(xRead.GetValueS("Global/Sub/Deep", "-")));
    EXPECT_EQ("group value", Str(xRead.GetValueS("Global", "-")));
    EXPECT_EQ(std::string(1000, 'L'), Str(xRead.GetValueS("Long", "-")));
    EXPECT_EQ("long name", Str(xRead.GetValueS(std::string(300, 'N').c_str(), "-")));
    // An empty result rather than the fallback "-" proves that the node without text was stored
    // and found again.
    EXPECT_EQ("", Str(xRead.GetValueS("Empty", "-")));
    // Global, Long, the 300-character name and Empty.
    EXPECT_EQ(4, xRead.GetRoot()->NumChildren());
}

TEST_F(PropDBRegistry, LoadingAddsToTheTreeThatIsThere)
{
    CPropDB xDB;
    xDB.SetValueS("A", "1");
    ASSERT_TRUE(xDB.Save(kpkName).IsOk());
    // The tree is filled before Load, so finding both nodes afterwards shows that loading merges
    // rather than replaces.
    CPropDB xRead;
    xRead.SetValueS("Kept", "k");
    ASSERT_TRUE(xRead.Load(kpkName).IsOk());
    EXPECT_EQ("k", Str(xRead.GetValueS("Kept", "-")));
    EXPECT_EQ("1", Str(xRead.GetValueS("A", "-")));
}

TEST_F(PropDBRegistry, ResavingAGroupLeavesNoStaleEntries)
{
    CPropDB xOld;
    xOld.SetValueS("G/Sub/Inner", "old");
    xOld.SetValueS("G/Gone", "old");
    ASSERT_TRUE(xOld.Save(kpkName).IsOk());
    // The new tree also has G but lacks Sub and Gone. Both have to disappear, the nested key
    // included, which the exact text below confirms.
    CPropDB xNew;
    xNew.SetValueS("G/Now", "new");
    ASSERT_TRUE(xNew.Save(kpkName).IsOk());

    CPropDB xRead;
    ASSERT_TRUE(xRead.Load(kpkName).IsOk());
    EXPECT_EQ("Root {\r\n\tG {\r\n\t\tNow = 'new'\r\n\t}\r\n}\r\n", Str(xRead.ToText()));
}

TEST_F(PropDBRegistry, FailuresAreReported)
{
    CPropDB xDB;
    YOK xMissing = xDB.Load(kpkName);
    EXPECT_TRUE(xMissing.IsFailed());
    // A missing key is a failure without any error text, so callers have to test the result and
    // not count errors.
    EXPECT_EQ(0, xMissing.GetNumErrors());

    // Names the registry cannot hold: the rest is still written.
    CNode* pxRoot = xDB.GetRoot();
    // The children end up as unnamed, Fine, A\B, unnamed, Next. Good entries between and after the
    // bad ones show that saving goes on past a failure, while the children C and X are lost with
    // their parents.
    pxRoot->InsertNode(0);
    pxRoot->AddValue("Fine", "f");
    pxRoot->AddValue("A\\B", "")->AddValue("C", "c");
    pxRoot->InsertNode(3)->AddValue("X", "x");
    pxRoot->AddValue("Next", "n");
    EXPECT_EQ("can't set registry key", FirstError(xDB.Save(kpkName)));
    DWORD iType = 0;
    EXPECT_EQ("f", ReadText("", "Fine", iType));
    EXPECT_EQ("n", ReadText("", "Next", iType));
    CPropDB xRead;
    ASSERT_TRUE(xRead.Load(kpkName).IsOk());
    EXPECT_EQ("Root {\r\n\tFine = 'f'\r\n\tNext = 'n'\r\n}\r\n", Str(xRead.ToText()));

    // A single key name may have at most 255 characters, so the 300-character last part makes the
    // key impossible to create.
    const std::string sTooLong = std::string(kpkName) + "/" + std::string(300, 'k');
    EXPECT_EQ("can't set registry key", FirstError(xDB.Save(sTooLong.c_str())));
}

TEST_F(PropDBRegistry, UnterminatedAndForeignDataIsReadSafely)
{
    HKEY xKey = CreateKey("");
    const std::string sRaw(300, 'x');
    // The size leaves out the terminating zero, so the loader has to end the text itself after
    // exactly 300 characters.
    RegSetValueExA(xKey, "Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(sRaw.data()), static_cast<DWORD>(sRaw.size()));
    // Binary data 16 bytes over 1 MiB. The loader leaves it out, so the fallback "-" comes back,
    // while the other values are still read.
    const std::string sHuge((1 << 20) + 16, 'h');
    RegSetValueExA(xKey, "Huge", 0, REG_BINARY, reinterpret_cast<const BYTE*>(sHuge.data()),
                   static_cast<DWORD>(sHuge.size()));
    // Two bytes: the letter and its terminating zero.
    RegSetValueExA(xKey, "After", 0, REG_SZ, reinterpret_cast<const BYTE*>("a"), 2);
    RegCloseKey(xKey);

    CPropDB xDB;
    ASSERT_TRUE(xDB.Load(kpkName).IsOk());
    EXPECT_EQ(sRaw, Str(xDB.GetValueS("Raw", "-")));
    EXPECT_EQ("-", Str(xDB.GetValueS("Huge", "-")));
    EXPECT_EQ("a", Str(xDB.GetValueS("After", "-")));
}

TEST_F(PropDBRegistry, DeepKeysAreReadOnlyToTheLimit)
{
    HKEY xKey = CreateKey("");
    // Builds one chain of nested "k" keys, four levels deeper than the limit. Each parent is
    // closed once its child is open, so a single handle remains to be closed after the loop.
    for (int32_t i = 0; i < CPropDB::kiMaxDepth + 4; ++i) {
        HKEY xSub = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(xKey, "k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &xSub, nullptr));
        RegCloseKey(xKey);
        xKey = xSub;
    }
    RegCloseKey(xKey);
    CPropDB xDB;
    ASSERT_TRUE(xDB.Load(kpkName).IsOk());
    // Load still succeeds; the levels beyond the limit are just left out.
    EXPECT_EQ(CPropDB::kiMaxDepth, DepthOf(xDB.GetRoot()));
}

using tltest::CaptureStdout;

TEST(PropDBDump, PrintsOneLinePerNodeAndSplitsLongLines)
{
    CPropDB xDB;
    xDB.SetValueS("G/K", "1");
    EXPECT_EQ("Root {\n\tG {\n\t\tK = '1'\n\t}\n}\n", CaptureStdout([&] { xDB.GetRoot()->Dump(); }));

    CNode xLong("L", std::string(2000, 'v').c_str());
    // The line has 5 + 2000 + 1 = 2006 characters, so it is printed as 1023 and then 983, each
    // with its own line end.
    const std::string sLine = "L = '" + std::string(2000, 'v') + "'";
    const std::string sExpected = sLine.substr(0, 1023) + "\n" + sLine.substr(1023) + "\n";
    EXPECT_EQ(sExpected, CaptureStdout([&] { xLong.Dump(); }));
}

TEST(PropDBAppData, BuildsThePathAndMakesTheFoldersOnRequest)
{
    char vcAppData[MAX_PATH] = {};
    ASSERT_TRUE(GetEnvironmentVariableA("APPDATA", vcAppData, MAX_PATH) > 0);
    const std::string sCompany = std::string(vcAppData) + "\\TLClientTestsCompany";
    const std::string sApp = sCompany + "\\PropDBApp";

    YStr sPath = CPropDB::BuildAppDataFilename("TLClientTestsCompany", "PropDBApp", "x.cfg", false);
    EXPECT_EQ(sApp + "\\x.cfg", Str(sPath));
    // Holds just when no earlier run left the folder behind, which is why the test removes both
    // folders at its end.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(sApp.c_str()));

    sPath = CPropDB::BuildAppDataFilename("TLClientTestsCompany", "PropDBApp", "x.cfg", true);
    EXPECT_EQ(sApp + "\\x.cfg", Str(sPath));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(sApp.c_str()));
    // Asking again when the folders already exist must give the same path.
    EXPECT_EQ(sApp + "\\x.cfg", Str(CPropDB::BuildAppDataFilename("TLClientTestsCompany", "PropDBApp", "x.cfg", true)));
    // The inner folder goes first, because RemoveDirectoryA refuses a folder that is not empty.
    RemoveDirectoryA(sApp.c_str());
    RemoveDirectoryA(sCompany.c_str());
}

}  // namespace
