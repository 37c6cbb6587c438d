#pragma once
// The texts of one file's tokens: every equal text shares one string
// buffer, so a name or operator that comes back costs no allocation.
#include "yem/yStr.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class CTokenTextPool
{
public:
    // The shared string of the text (p_iLength characters). The reference
    // stays valid until Clear().
    const YStr& Get(const char* p_pkText, size_t p_iLength);
    // Lets go of every text; strings handed out keep theirs.
    void Clear();

private:
    // Open addressing with a cheap hash: every token of every file comes
    // here. A slot views the characters of its string's buffer, which no
    // one writes: a holder that changes its copy gets a buffer of its own.
    struct SSlot
    {
        uint32_t m_uHash = 0;
        size_t m_iLength = 0;
        const char* m_pkChars = nullptr;
        const YStr* m_pkText = nullptr;  // null: a free slot
    };
    void Grow();

    std::vector<SSlot> m_vxSlots;  // a power of two, at most half used
    std::deque<YStr> m_xTexts;     // grows without moving its strings
};

// The shared string of a fixed text the parser gives the tokens it makes
// ("own", "()", operator method names): one buffer per text and thread.
const YStr& ZslcSharedText(const char* p_pkText);
