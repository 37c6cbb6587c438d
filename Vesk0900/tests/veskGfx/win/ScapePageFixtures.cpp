/*
 * Makes a folder of terrain texture pages that a test can load. The table is assembled byte by
 * byte in memory, so the order and width of the appended fields are the file format. The pictures
 * are copied first, and the first failed copy ends the work before the table is written.
 */
#include "ScapePageFixtures.h"

#include "VeskTextureFixtures.h"

#include <cstring>
#include <system_error>

namespace vesktest {

namespace {

void ScapePagePut(std::vector<uint8_t>& po_rvcOut, uint32_t p_iValue, int32_t p_iBytes)
{
    for (int32_t i = 0; i < p_iBytes; ++i) {
        po_rvcOut.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
    }
}

}  // namespace

std::vector<uint8_t> ScapeTwoPageTable()
{
    std::vector<uint8_t> vcOut;
    ScapePagePut(vcOut, 2, 4);
    ScapePagePut(vcOut, 2, 4);
    for (const char* pkName : {"page0.bmp", "page1.bmp"}) {
        ScapePagePut(vcOut, static_cast<uint32_t>(std::strlen(pkName)), 4);
        vcOut.insert(vcOut.end(), pkName, pkName + std::strlen(pkName));
    }
    for (uint32_t iValue : {16u, 64u, 1u}) {
        ScapePagePut(vcOut, iValue, 4);
    }
    for (uint32_t iWord = 0; iWord < 65536u; ++iWord) {
        // Words with both top bits set and 1 in the low three bits get 16, as 0xC001 and 0xC009
        // do; 0xC002 and 0x4001 get 0.
        ScapePagePut(vcOut, (iWord & 0xC000u) == 0xC000u && (iWord & 7u) == 1u ? 16u : 0u, 2);
    }
    for (int32_t iClass = 0; iClass < 8; ++iClass) {
        // 24 + 4096 + 128 = 4248 zero bytes per class.
        vcOut.insert(vcOut.end(), 6 * 4 + 1024 * 4 + 2 * 16 * 4, 0);
    }
    return vcOut;
}

bool WriteScapeTwoPages(const std::filesystem::path& p_krFolder)
{
    std::error_code xError;
    std::filesystem::create_directories(p_krFolder, xError);
    for (const char* pkName : {"page0.bmp", "page1.bmp", "noise.tga", "fog.tga"}) {
        std::filesystem::copy_file(std::filesystem::path(TL_VESK_TERRAIN_DATA) / pkName, p_krFolder / pkName,
                                   std::filesystem::copy_options::overwrite_existing, xError);
        if (xError) {
            return false;
        }
    }
    return WriteBytes((p_krFolder / "split.dat").string(), ScapeTwoPageTable());
}

}  // namespace vesktest
