#include "zslc/zslcTokenTextPool.h"

#include <cstring>
#include <utility>

const YStr& CTokenTextPool::Get(const char* p_pkText, size_t p_iLength)
{
    const auto it = m_xTexts.find(std::string_view(p_pkText, p_iLength));
    if (it != m_xTexts.end()) {
        return it->second;
    }
    YStr sText = ZslcTextOf(p_pkText, p_iLength);
    const std::string_view xKey(sText.c_str(), p_iLength);
    return m_xTexts.emplace(xKey, std::move(sText)).first->second;
}

YStr ZslcTextOf(const char* p_pkText, size_t p_iLength)
{
    YStr sText;
    if (p_iLength > 0) {
        char* pcText = sText.GetBuffer(static_cast<int32_t>(p_iLength));
        std::memcpy(pcText, p_pkText, p_iLength);
        pcText[p_iLength] = 0;
    }
    return sText;
}

const YStr& ZslcSharedText(const char* p_pkText)
{
    // Strings count their holders without locking: one pool per thread.
    thread_local CTokenTextPool s_xTexts;
    return s_xTexts.Get(p_pkText, std::strlen(p_pkText));
}
