#pragma once
// An archive stream over bytes held in memory, for tests that write an
// archive and read it back or feed it prepared bytes.
#include "yem/qorStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace tltest {

class ByteStream : public CQorStream
{
public:
    ByteStream() = default;
    explicit ByteStream(std::vector<uint8_t> p_viBytes) : m_viBytes(std::move(p_viBytes)) {}

    bool IsOpen() const override { return true; }
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }

    // Reads stop at the end of the bytes; a negative count, or a position a
    // test moved past the end, delivers nothing rather than wrapping.
    int32_t Read(void* po_pTarget, int32_t p_iCount) override
    {
        const size_t iLeft = m_iPos < m_viBytes.size() ? m_viBytes.size() - m_iPos : 0;
        const size_t iTake = std::min(iLeft, static_cast<size_t>(std::max(p_iCount, 0)));
        if (iTake > 0) {
            std::memcpy(po_pTarget, m_viBytes.data() + m_iPos, iTake);
        }
        m_iPos += iTake;
        return static_cast<int32_t>(iTake);
    }

    // Writes append; a negative count takes nothing.
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override
    {
        if (p_iCount <= 0) {
            return 0;
        }
        const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkSource);
        m_viBytes.insert(m_viBytes.end(), pkBytes, pkBytes + p_iCount);
        return p_iCount;
    }

    std::vector<uint8_t> m_viBytes;
    size_t m_iPos = 0;
};

}  // namespace tltest
