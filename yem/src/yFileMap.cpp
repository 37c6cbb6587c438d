/*
 * Keeps two exchangeable path mappers, one for reading and one for writing, and sends paths
 * through them.
 */
#include "yem/yFileMap.h"

#include <atomic>

namespace {

// Constant-initialised, so they are valid before any dynamic initialiser runs.
constinit std::atomic<YFileNameMapper> ms_xMapper{nullptr};
constinit std::atomic<YFileNameMapper> ms_xWriteMapper{nullptr};

YStr Mapped(const std::atomic<YFileNameMapper>& p_krMapper, const char* p_pkPath)
{
    if (p_pkPath == nullptr) {
        return YStr();
    }
    // Loaded once, so that the null test and the call use the same function even if another thread
    // exchanges the mapper in between.
    const YFileNameMapper pfMapper = p_krMapper.load();
    return pfMapper != nullptr ? pfMapper(p_pkPath) : YStr(p_pkPath);
}

}  // namespace

YFileNameMapper YSetFileNameMapper(YFileNameMapper p_pfMapper)
{
    return ms_xMapper.exchange(p_pfMapper);
}

YStr YMapFileName(const char* p_pkPath)
{
    return Mapped(ms_xMapper, p_pkPath);
}

YFileNameMapper YSetWriteFileNameMapper(YFileNameMapper p_pfMapper)
{
    return ms_xWriteMapper.exchange(p_pfMapper);
}

YStr YMapWriteFileName(const char* p_pkPath)
{
    return Mapped(ms_xWriteMapper, p_pkPath);
}
