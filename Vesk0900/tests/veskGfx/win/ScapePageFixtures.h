#pragma once
// The terrain tests' two texture pages: page 0 red (200, 40, 40), page 1
// green (40, 200, 40), with the noise and fog pictures and a texture table
// that puts the corner-coded tile words of class 1 cells on page 1 and all
// others on page 0.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vesktest {

std::vector<uint8_t> ScapeTwoPageTable();
// Writes the pictures and the table as "split.dat" into the folder (made
// when missing); false when a file could not be written.
bool WriteScapeTwoPages(const std::filesystem::path& p_krFolder);

}  // namespace vesktest
