// Test links where there is no Windows (the native build).
#ifndef _WIN32
#include "testing/tlTestLinks.h"

#include <system_error>

namespace tltest {

bool MakeTestLink(const std::filesystem::path& p_krTarget, const std::filesystem::path& p_krLink)
{
    std::error_code xError;
    std::filesystem::create_symlink(p_krTarget, p_krLink, xError);
    return !xError && std::filesystem::is_symlink(p_krLink, xError);
}

}  // namespace tltest
#endif
