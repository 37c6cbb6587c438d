#pragma once
// Makes a symbolic link for a test: the system's own call, and under Wine,
// where that call makes none, a link on the Unix side that Wine follows.
// False when no link could be made (the test then skips).
#include <filesystem>

namespace tltest {

bool MakeTestLink(const std::filesystem::path& p_krTarget, const std::filesystem::path& p_krLink);

}  // namespace tltest
