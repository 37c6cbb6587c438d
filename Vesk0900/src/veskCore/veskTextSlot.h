#pragma once
// The text slot of an entry of a loaded data block: a change counter and an
// 8,192-byte text buffer. The block holds an entry count followed by
// self-relative entry offsets; a block comes from outside, so every offset
// is checked against the block's size before anything is written.
#include <cstdint>

namespace Vesk {

class ITextBlockHolder
{
public:
    virtual ~ITextBlockHolder() = default;
    // Null while the block is not loaded.
    virtual uint8_t* GetBlock() = 0;
    virtual uint32_t GetBlockSize() const = 0;
};

class CTextSlot
{
public:
    static constexpr int32_t kiTextBytes = 8192;
    static constexpr int32_t kiEntryBytes = 4 + kiTextBytes;

    // Copies the text (at most 8,191 characters) into the entry and counts
    // the change; false, with nothing written, when there is no such entry.
    bool SetText(const char* p_pkText);

    int32_t m_iEntry = -1;
    ITextBlockHolder* m_pxHolder = nullptr;
};

}  // namespace Vesk
