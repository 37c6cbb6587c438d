#include "zslc/zslcTokenTextPool.h"

#include <cstring>
#include <utility>

const YStr& CTokenTextPool::Get(const char* p_pkText, size_t p_iLength)
{
    const auto it = m_xTexts.find(std::string_view(p_pkText, p_iLength));
    if (it != m_xTexts.end()) {
        return it->second;
    }
    YStr sText = YStr::OfChars(p_pkText, p_iLength);
    const std::string_view xKey(sText.c_str(), p_iLength);
    return m_xTexts.emplace(xKey, std::move(sText)).first->second;
}

const YStr& ZslcSharedText(const char* p_pkText)
{
    // Strings count their holders without locking: one pool per thread.
    thread_local CTokenTextPool s_xTexts;
    return s_xTexts.Get(p_pkText, std::strlen(p_pkText));
}
