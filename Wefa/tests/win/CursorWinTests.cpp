// The cursor manager over the real LoadCursorFromFileA and SetCursor, with
// a cursor file the test writes.
#include "testing/tlLogCapture.h"
#include "wefa/wefaCursorMgr.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Weve;

namespace {

void CursorPut16(std::vector<uint8_t>& p_rxOut, uint32_t p_iValue)
{
    // Low byte first, as cursor files store numbers: 0x1234 is written as 34 12.
    p_rxOut.push_back(static_cast<uint8_t>(p_iValue));
    p_rxOut.push_back(static_cast<uint8_t>(p_iValue >> 8));
}

void CursorPut32(std::vector<uint8_t>& p_rxOut, uint32_t p_iValue)
{
    CursorPut16(p_rxOut, p_iValue & 0xFFFF);
    CursorPut16(p_rxOut, p_iValue >> 16);
}

// A 32 x 32 monochrome cursor with its hot spot at (3, 5): a white square
// in the top-left quarter, the rest transparent.
std::vector<uint8_t> CursorFileBytes()
{
    std::vector<uint8_t> vcOut;
    CursorPut16(vcOut, 0);
    CursorPut16(vcOut, 2);
    CursorPut16(vcOut, 1);
    // Header 40, two palette entries 8, and two masks of 32 rows at 4 bytes each, 128 apiece: 304
    // bytes.
    const uint32_t iImageBytes = 40 + 8 + 128 + 128;
    vcOut.insert(vcOut.end(), {32, 32, 0, 0});
    CursorPut16(vcOut, 3);
    CursorPut16(vcOut, 5);
    CursorPut32(vcOut, iImageBytes);
    // The image starts after the 6-byte directory and its single 16-byte entry, hence 22.
    CursorPut32(vcOut, 22);
    // The height is 64 for a 32-row cursor because it counts the colour mask and the and-mask
    // together. The fourth value packs two 16-bit fields, one plane and one bit per pixel.
    const uint32_t aiHeader[] = {40, 32, 64, 1 | 1u << 16, 0, 0, 0, 0, 0, 0};
    for (const uint32_t iValue : aiHeader) {
        CursorPut32(vcOut, iValue);
    }
    CursorPut32(vcOut, 0x00000000u);
    CursorPut32(vcOut, 0x00FFFFFFu);
    // Rows bottom-up: colour mask, then the and-mask (1 = transparent).
    for (int32_t iRow = 31; iRow >= 0; --iRow) {
        const uint8_t iBits = iRow < 16 ? 0xFF : 0x00;
        // One row is 32 bits: the first two bytes cover columns 0 to 15, the last two columns 16
        // to 31. Rows 0 to 15 are set here to palette entry 1, white.
        vcOut.insert(vcOut.end(), {iBits, iBits, 0, 0});
    }
    for (int32_t iRow = 31; iRow >= 0; --iRow) {
        const uint8_t iBits = iRow < 16 ? 0x00 : 0xFF;
        vcOut.insert(vcOut.end(), {iBits, iBits, 0xFF, 0xFF});
    }
    return vcOut;
}

class CursorWin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCursorMgr::SetBackend(nullptr);
        m_xFolder = std::filesystem::temp_directory_path() / "wefa_cursor_test";
        std::filesystem::create_directories(m_xFolder);
        Write("arrow.cur", CursorFileBytes());
        // Large enough to hold a directory and an entry, but with no valid header in it.
        Write("broken.cur", std::vector<uint8_t>(64, 0x5A));
        CCursorMgr::SetCursorFolder(m_xFolder.string().c_str());
    }
    void TearDown() override
    {
        CCursorMgr::SetCursorFolder("");
        CCursorMgr::SetBackend(nullptr);
        std::error_code xError;
        // The error_code overload does not throw, so a file still in use cannot break the
        // teardown.
        std::filesystem::remove_all(m_xFolder, xError);
    }
    void Write(const char* p_pkName, const std::vector<uint8_t>& p_krvcBytes) const
    {
        // The stream closes at the end of the function, so the bytes are on disk before the
        // manager opens the file.
        std::ofstream xFile(m_xFolder / p_pkName, std::ios::binary);
        xFile.write(reinterpret_cast<const char*>(p_krvcBytes.data()),
                    static_cast<std::streamsize>(p_krvcBytes.size()));
    }

    std::filesystem::path m_xFolder;
    tltest::CLogCapture m_xLog;
};

TEST_F(CursorWin, ACursorFileLoadsAndBecomesTheThreadsCursor)
{
    EXPECT_EQ(CCursorMgr::AddFileCursor("arrow.cur"), 20);
    CCursorMgr::SetCursor(20);
    const uintptr_t iCursor = CCursorMgr::GetCurrentCursor();
    ASSERT_NE(iCursor, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(::GetCursor()), iCursor);
    ICONINFO xInfo{};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HCURSOR>(iCursor), &xInfo));
    EXPECT_FALSE(xInfo.fIcon);
    EXPECT_EQ(xInfo.xHotspot, 3u);
    EXPECT_EQ(xInfo.yHotspot, 5u);
    // GetIconInfo creates these bitmaps for the caller, who has to delete them.
    DeleteObject(xInfo.hbmMask);
    DeleteObject(xInfo.hbmColor);

    // A slot cursor replaces the standard one and is shown at once.
    CCursorMgr::SetCursor(1);
    EXPECT_NE(CCursorMgr::GetCurrentCursor(), iCursor);
    // Slot 1 is the current one, so the thread's cursor has to change here without another
    // SetCursor call.
    ASSERT_TRUE(CCursorMgr::LoadSlotCursor(1, "arrow.cur"));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(::GetCursor()), CCursorMgr::GetCurrentCursor());
}

TEST_F(CursorWin, UnreadableOrMissingFilesAreLoggedAndLeaveTheSlot)
{
    ASSERT_TRUE(CCursorMgr::LoadSlotCursor(2, "arrow.cur"));
    CCursorMgr::SetCursor(2);
    const uintptr_t iBefore = CCursorMgr::GetCurrentCursor();
    // The last name points to the parent of the test folder, where SetUp writes nothing.
    for (const char* pkName : {"broken.cur", "missing.cur", "..\\arrow.cur"}) {
        EXPECT_FALSE(CCursorMgr::LoadSlotCursor(2, pkName)) << pkName;
        EXPECT_TRUE(tltest::CLogCapture::Has(std::string("Could not load cursor! ") + pkName)) << pkName;
    }
    // Switching away and back makes the manager select slot 2 anew, so the check covers what the
    // slot holds and not only what was last shown.
    CCursorMgr::SetCursor(3);
    CCursorMgr::SetCursor(2);
    EXPECT_EQ(CCursorMgr::GetCurrentCursor(), iBefore);
}

}  // namespace
