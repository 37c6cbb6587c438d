#pragma once
// The version texts of the title and of "-version", until the shared
// version information exists.
#include "yem/yStr.h"

namespace cln {

inline YStr GetClientVersionString()
{
    return YStr("0.1");
}

inline YStr GetClientBuildName()
{
    return YStr("TLClient development build");
}

}  // namespace cln
