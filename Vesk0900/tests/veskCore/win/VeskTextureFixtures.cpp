/*
 * Builds complete TGA and DDS files in memory and writes them to disk for texture tests. Both
 * makers append header fields through PutLE and then one-colour pixels through PutPixels. A field
 * is known only by its position, so the order of the calls is the file format.
 */
#include "VeskTextureFixtures.h"

#include <cstdio>
#include <filesystem>

namespace vesktest {

namespace {

void PutLE(std::vector<uint8_t>& p_rvcData, uint32_t p_iValue, int p_iBytes)
{
    for (int i = 0; i < p_iBytes; ++i) {
        // Low byte first on any host: 0x0102 in two bytes becomes 02, 01.
        p_rvcData.push_back(uint8_t(p_iValue >> (8 * i)));
    }
}

void PutPixels(std::vector<uint8_t>& p_rvcData, uint32_t p_iCount, uint32_t p_iColour)
{
    for (uint32_t i = 0; i < p_iCount; ++i) {
        PutLE(p_rvcData, p_iColour, 4);
    }
}

}  // namespace

std::vector<uint8_t> MakeTopLeftTga(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iColour)
{
    // Type 2 is uncompressed true colour; these 12 bytes end just before the width.
    std::vector<uint8_t> vcData = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLE(vcData, p_iWidth, 2);
    PutLE(vcData, p_iHeight, 2);
    vcData.push_back(32);
    vcData.push_back(0x28);  // 8 alpha bits, top-left origin
    PutPixels(vcData, p_iWidth * p_iHeight, p_iColour);
    return vcData;
}

std::vector<uint8_t> MakeRgbaDds(uint32_t p_iEdge, uint32_t p_iColour, bool p_bCube)
{
    std::vector<uint8_t> vcData = {'D', 'D', 'S', ' '};
    // The size leaves out the four magic bytes: 7 + 11 + 8 + 2 + 3 = 31 words of 4 bytes make 124.
    PutLE(vcData, 124, 4);
    PutLE(vcData, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000, 4);  // caps, height, width, pitch, pixel format
    PutLE(vcData, p_iEdge, 4);
    PutLE(vcData, p_iEdge, 4);
    PutLE(vcData, p_iEdge * 4, 4);
    PutLE(vcData, 0, 4);  // depth
    PutLE(vcData, 0, 4);  // mip levels
    for (int i = 0; i < 11; ++i) {
        PutLE(vcData, 0, 4);
    }
    PutLE(vcData, 32, 4);
    PutLE(vcData, 0x40 | 0x1, 4);  // RGB with alpha
    PutLE(vcData, 0, 4);
    PutLE(vcData, 32, 4);
    PutLE(vcData, 0x00FF0000, 4);
    PutLE(vcData, 0x0000FF00, 4);
    PutLE(vcData, 0x000000FF, 4);
    PutLE(vcData, 0xFF000000, 4);
    PutLE(vcData, p_bCube ? 0x1000 | 0x8 : 0x1000, 4);  // texture, complex for a cube
    PutLE(vcData, p_bCube ? 0x200 | 0xFC00 : 0, 4);     // cube map with all six faces
    for (int i = 0; i < 3; ++i) {
        PutLE(vcData, 0, 4);
    }
    // Cube faces follow one another without gaps: edge 4 gives 96 pixels.
    PutPixels(vcData, (p_bCube ? 6 : 1) * p_iEdge * p_iEdge, p_iColour);
    return vcData;
}

bool WriteBytes(const std::string& p_krPath, const std::vector<uint8_t>& p_krvcData)
{
    std::error_code xError;
    // The error is dropped because a folder that could not be made shows up as a failed fopen.
    std::filesystem::create_directories(std::filesystem::path(p_krPath).parent_path(), xError);
    FILE* pxFile = std::fopen(p_krPath.c_str(), "wb");
    if (pxFile == nullptr) {
        return false;
    }
    const bool bWritten = std::fwrite(p_krvcData.data(), 1, p_krvcData.size(), pxFile) == p_krvcData.size();
    // fclose stands first so that the file is closed even after a short write, and a failed final
    // flush also counts as failure.
    return std::fclose(pxFile) == 0 && bWritten;
}

}  // namespace vesktest
