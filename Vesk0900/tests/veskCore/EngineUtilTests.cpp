#include "VeskTestSupport.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskBlockListener.h"
#include "veskCore/veskDXResult.h"
#include "veskCore/veskDisplayMode.h"
#include "veskCore/veskTempFileCache.h"

#include "yem/yConfig.h"
#include "yem/yFileMap.h"
#include "yem/yFileOpen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// ---- temporary-file cache ----

struct FileNameCase
{
    std::vector<uint8_t> m_viKey;
    const char* m_pkName;
};

TEST(TempFileCacheTest, FileNamesSpellEachKeyByteHighNibbleFirst)
{
    const std::vector<uint8_t> viAlphabet = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
                                             'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z'};
    const FileNameCase kxCases[] = {
        {{}, "CFTemp_.tmp"},
        {{0x00, 0xFF}, "CFTemp_aapp.tmp"},
        {{0x3F}, "CFTemp_dp.tmp"},
        {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78},
         "CFTemp_bcdefghijklmnopaapbocndmelfkgjhi.tmp"},
        // Over 16 bytes: "@" and the letters of the MD2 digest
        // 4e8ddff3650292ab5a4108c3aa47940b.
        {viAlphabet, "CFTemp_@eoinnppdgfacjcklfkebaimdkkehjeal.tmp"},
    };
    for (const FileNameCase& krCase : kxCases) {
        EXPECT_STREQ(
            CTempFileCache::FileNameOf(krCase.m_viKey.data(), static_cast<int32_t>(krCase.m_viKey.size())).c_str(),
            krCase.m_pkName);
    }
}

TEST(TempFileCacheTest, ABadKeyGivesNoName)
{
    const uint8_t viKey[1] = {1};
    EXPECT_TRUE(CTempFileCache::FileNameOf(viKey, -1).IsEmpty());
    EXPECT_TRUE(CTempFileCache::FileNameOf(nullptr, 4).IsEmpty());
}

class TempFileCacheFolderTest : public ::testing::Test
{
protected:
    vesktest::CTempDir m_xTemp{"vesk_tfc_"};
    // Not made yet: the cache makes its own folder.
    const std::filesystem::path m_xDir = m_xTemp / "cache";
};

TEST_F(TempFileCacheFolderTest, WrittenDataIsReadBackFromTheDataSubFolder)
{
    CTempFileCache xCache((m_xDir.string() + "/").c_str());
    ASSERT_TRUE(std::filesystem::is_directory(m_xDir));
    const uint8_t viKey[2] = {0x00, 0xFF};
    EXPECT_EQ(xCache.OpenRead("Noise", viKey, 2), nullptr);

    FILE* pxOut = xCache.OpenWrite("Noise", viKey, 2);
    ASSERT_NE(pxOut, nullptr);
    const uint32_t iValue = 0xCAFEF00Du;
    ASSERT_EQ(fwrite(&iValue, sizeof(iValue), 1, pxOut), 1u);
    yfclose(pxOut);
    EXPECT_TRUE(std::filesystem::exists(m_xDir / "Noise" / "CFTemp_aapp.tmp"));

    FILE* pxIn = xCache.OpenRead("Noise", viKey, 2);
    ASSERT_NE(pxIn, nullptr);
    uint32_t iRead = 0;
    EXPECT_EQ(fread(&iRead, sizeof(iRead), 1, pxIn), 1u);
    yfclose(pxIn);
    EXPECT_EQ(iRead, iValue);
}

TEST_F(TempFileCacheFolderTest, ADataNameCannotLeaveTheFolder)
{
    CTempFileCache xCache(m_xDir.string().c_str());
    const uint8_t viKey[1] = {7};
    for (const char* pkName : {"../escape", "/abs", "", "a/../..", static_cast<const char*>(nullptr)}) {
        EXPECT_TRUE(xCache.GetPath(pkName, viKey, 1).IsEmpty()) << (pkName ? pkName : "(null)");
        EXPECT_EQ(xCache.OpenWrite(pkName, viKey, 1), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(m_xDir.parent_path() / "escape"));
}

TEST(TempFileCacheTest, WithoutAFolderNothingIsCached)
{
    CTempFileCache xCache{YStr()};
    const uint8_t viKey[1] = {7};
    EXPECT_TRUE(xCache.GetPath("Noise", viKey, 1).IsEmpty());
    EXPECT_EQ(xCache.OpenWrite("Noise", viKey, 1), nullptr);
}

// Stands in for the add-on mapping: one name is replaced by a real file.
std::string g_sMappedTarget;

YStr MapOneName(const char* p_pkPath)
{
    return std::string(p_pkPath) == "addon/data.bin" ? YStr(g_sMappedTarget.c_str()) : YStr(p_pkPath);
}

TEST_F(TempFileCacheFolderTest, DataFileExistsLooksUpTheMappedName)
{
    std::filesystem::create_directories(m_xDir);
    const std::filesystem::path xFile = m_xDir / "data.bin";
    FILE* pxFile = fopen(xFile.string().c_str(), "wb");
    ASSERT_NE(pxFile, nullptr);
    fclose(pxFile);

    EXPECT_TRUE(DataFileExists(xFile.string().c_str()));
    EXPECT_FALSE(DataFileExists((m_xDir / "other.bin").string().c_str()));
    EXPECT_FALSE(DataFileExists(nullptr));
    EXPECT_FALSE(DataFileExists(""));

    EXPECT_FALSE(DataFileExists("addon/data.bin"));
    g_sMappedTarget = xFile.string();
    const YFileNameMapper pfOld = YSetFileNameMapper(&MapOneName);
    EXPECT_TRUE(DataFileExists("addon/data.bin"));
    YSetFileNameMapper(pfOld);
}

// ---- result codes ----

YStr FixedText(int32_t p_iCode)
{
    return YStr::Create("text of %d", static_cast<int>(p_iCode));
}

// The result's log lines and debugger lines, with the plain error names as
// the text source.
class DXResultTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pfOldText = CDXResult::SetTextSource(nullptr); }
    void TearDown() override { CDXResult::SetTextSource(m_pfOldText); }

    static std::vector<std::string> Lines() { return tltest::CLogCapture::Lines(); }

    tltest::CLogCapture m_xLog;
    CDXResult::TextFunc m_pfOldText = nullptr;
};

constexpr int32_t kiDeviceLost = static_cast<int32_t>(0x88760868u);

TEST_F(DXResultTest, SuccessLogsNothingAndAFailureLogsOneWarnLine)
{
    CDXResult xResult;
    xResult.Assign(0);
    xResult = 1;
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(xResult.Succeeded());

    xResult.Assign(kiDeviceLost);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "VeskCore WARN :DXError:D3DERR_DEVICELOST");
    EXPECT_TRUE(xResult.Failed());
    EXPECT_TRUE(xResult.Is(kiDeviceLost));
}

TEST_F(DXResultTest, AssigningAnotherResultReportsItsFailureCopyingDoesNot)
{
    const CDXResult xFailed(kiDeviceLost);
    ASSERT_EQ(Lines().size(), 1u);
    const CDXResult xCopy(xFailed);
    EXPECT_EQ(Lines().size(), 1u);
    CDXResult xTarget;
    xTarget = xCopy;
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_TRUE(xTarget.Is(kiDeviceLost));
}

TEST_F(DXResultTest, TextComesFromTheSourceElseTheErrorNameTable)
{
    EXPECT_STREQ(CDXResult(static_cast<int32_t>(0x8876086Cu)).GetText().c_str(), "D3DERR_INVALIDCALL");
    EXPECT_STREQ(CDXResult(static_cast<int32_t>(0x80070057u)).GetText().c_str(), "E_INVALIDARG");
    EXPECT_STREQ(CDXResult(static_cast<int32_t>(0x80001234u)).GetText().c_str(), "Unknown error 0x80001234");
    CDXResult::SetTextSource(&FixedText);
    EXPECT_STREQ(CDXResult(-5).GetText().c_str(), "text of -5");
}

TEST_F(DXResultTest, CheckWritesTheDxErrLineOnlyForAFailure)
{
    CDXResult xResult;
    EXPECT_TRUE(xResult.Check("veskDXGDevice", 12));
    EXPECT_TRUE(Lines().empty());
    xResult = kiDeviceLost;
    m_xLog.Clear();
    EXPECT_FALSE(xResult.Check("veskDXGDevice", 412));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "DxErr: D3DERR_DEVICELOST @ veskDXGDevice,412");
}

// ---- display modes ----

TEST(DisplayModeTest, StartsZeroCopiesAsAUnitAndGivesItsArea)
{
    const CDisplayMode xEmpty;
    EXPECT_EQ(xEmpty, CDisplayMode(0, 0, 0, 0, 0));
    const CDisplayMode xMode(1024, 768, 32, 60, 21);
    CDisplayMode xCopy;
    xCopy = xMode;
    EXPECT_EQ(xCopy, xMode);
    EXPECT_EQ(xMode.GetArea(), 786432u);
    EXPECT_EQ(CDisplayMode(65536, 65536, 32, 60, 21).GetArea(), 4294967296u);
}

// ---- visible block listeners ----

class RecordingListener : public CVisibleBlockListener
{
public:
    void OnAdd(CVisibleBlock& p_rxEntry) override
    {
        m_vsEvents.push_back("+" + Key(p_rxEntry));
        p_rxEntry.m_iUser = ++m_iNextUser;
    }
    void OnRemove(CVisibleBlock& p_rxEntry) override
    {
        m_vsEvents.push_back("-" + Key(p_rxEntry) + "#" + std::to_string(p_rxEntry.m_iUser));
    }

    static std::string Key(const CVisibleBlock& p_krEntry)
    {
        return std::to_string(p_krEntry.m_iX) + "," + std::to_string(p_krEntry.m_iY);
    }

    std::vector<std::string> m_vsEvents;
    int32_t m_iNextUser = 0;
};

CVisibleBlockList Blocks(std::initializer_list<std::pair<int32_t, int32_t>> p_xBlocks)
{
    CVisibleBlockList vxList;
    for (const auto& krBlock : p_xBlocks) {
        CVisibleBlock xBlock;
        xBlock.m_iX = krBlock.first;
        xBlock.m_iY = krBlock.second;
        xBlock.m_iKind = 2;
        xBlock.m_bValid = 1;
        xBlock.m_iUser = 99;
        vxList.AddEntry(xBlock);
    }
    return vxList;
}

TEST(VisibleBlockListenerTest, UpdateReportsOnlyTheChangesAndKeepsTheOrder)
{
    RecordingListener xListener;
    xListener.Update(Blocks({{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(xListener.m_vsEvents, (std::vector<std::string>{"+1,1", "+2,1", "+3,1"}));
    // A new entry starts with user value 0 and the kind copied.
    EXPECT_EQ(xListener.GetEntries()[0].m_iKind, 2);
    EXPECT_EQ(xListener.GetEntries()[0].m_iUser, 1);

    xListener.m_vsEvents.clear();
    xListener.Update(Blocks({{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(xListener.m_vsEvents.empty());

    xListener.Update(Blocks({{3, 1}, {4, 4}, {1, 1}}));
    EXPECT_EQ(xListener.m_vsEvents, (std::vector<std::string>{"-2,1#2", "+4,4"}));
    ASSERT_EQ(xListener.GetEntries().NumEntries(), 3);
    EXPECT_EQ(RecordingListener::Key(xListener.GetEntries()[0]), "1,1");
    EXPECT_EQ(RecordingListener::Key(xListener.GetEntries()[1]), "3,1");
    EXPECT_EQ(RecordingListener::Key(xListener.GetEntries()[2]), "4,4");
    for (const CVisibleBlock& krEntry : xListener.GetEntries()) {
        EXPECT_TRUE(krEntry.m_bValid);
    }
}

TEST(VisibleBlockListenerTest, ClearRemovesEverythingSoTheNextUpdateAddsAllAgain)
{
    RecordingListener xListener;
    xListener.Update(Blocks({{1, 1}, {2, 2}}));
    xListener.m_vsEvents.clear();
    xListener.Clear();
    EXPECT_EQ(xListener.m_vsEvents, (std::vector<std::string>{"-1,1#1", "-2,2#2"}));
    EXPECT_EQ(xListener.GetEntries().NumEntries(), 0);
    xListener.m_vsEvents.clear();
    xListener.Update(Blocks({{1, 1}, {2, 2}}));
    EXPECT_EQ(xListener.m_vsEvents, (std::vector<std::string>{"+1,1", "+2,2"}));
}

TEST(VisibleBlockListenerTest, FindMatchesTheSameBlockOrTwoInvalidEntries)
{
    RecordingListener xListener;
    xListener.Update(Blocks({{5, 6}, {7, 8}}));
    CVisibleBlock xProbe;
    xProbe.m_iX = 7;
    xProbe.m_iY = 8;
    EXPECT_EQ(xListener.Find(xProbe), 1);
    xProbe.m_iX = 9;
    EXPECT_EQ(xListener.Find(xProbe), -1);
    EXPECT_EQ(xListener.Find(xListener.GetEntries()[0]), 0);
    CVisibleBlockList vxInvalid = Blocks({{1, 2}});
    vxInvalid[0].m_bValid = 0;
    EXPECT_EQ(CVisibleBlockListener::FindIn(vxInvalid, xProbe), 0);
}

}  // namespace
