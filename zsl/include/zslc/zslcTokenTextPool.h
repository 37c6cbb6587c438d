#pragma once
// The texts of one file's tokens: every equal text shares one string
// buffer, so a name or operator that comes back costs no allocation.
#include "yem/yStr.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

class CTokenTextPool
{
public:
    // The shared string of the text (p_iLength characters).
    const YStr& Get(const char* p_pkText, size_t p_iLength);
    // Lets go of every text; strings handed out keep theirs.
    void Clear() { m_xTexts.clear(); }

private:
    // The keys view the characters of their own value's buffer, which no
    // one writes: a holder that changes its copy gets a buffer of its own.
    std::unordered_map<std::string_view, YStr> m_xTexts;
};

// The shared string of a fixed text the parser gives the tokens it makes
// ("own", "()", operator method names): one buffer per text and thread.
const YStr& ZslcSharedText(const char* p_pkText);
