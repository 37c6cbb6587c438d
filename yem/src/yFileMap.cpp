#include "yFileMap.h"

#include <atomic>

namespace {

// Constant-initialised, so it is valid before any dynamic initialiser runs.
constinit std::atomic<YFileNameMapper> ms_xMapper{nullptr};

} // namespace

YFileNameMapper YSetFileNameMapper(YFileNameMapper p_pfMapper)
{
    return ms_xMapper.exchange(p_pfMapper);
}

YStr YMapFileName(const char* p_pkPath)
{
    if (p_pkPath == nullptr) {
        return YStr();
    }
    const YFileNameMapper pfMapper = ms_xMapper.load();
    return pfMapper != nullptr ? pfMapper(p_pkPath) : YStr(p_pkPath);
}
