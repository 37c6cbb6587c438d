#pragma once
// Image files made by the texture tests: top-left-origin TGAs and
// uncompressed DDS textures and cube maps, each of one colour.
#include <cstdint>
#include <string>
#include <vector>

namespace vesktest {

// 32-bit, top row first; the colour as A8R8G8B8.
std::vector<uint8_t> MakeTopLeftTga(uint32_t p_iWidth, uint32_t p_iHeight, uint32_t p_iColour);
// A8R8G8B8, one level; six faces for a cube map.
std::vector<uint8_t> MakeRgbaDds(uint32_t p_iEdge, uint32_t p_iColour, bool p_bCube);
// Writes the file, making its folders; false when it can't.
bool WriteBytes(const std::string& p_krPath, const std::vector<uint8_t>& p_krvcData);

}  // namespace vesktest
