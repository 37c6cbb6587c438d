#pragma once
// Unsigned integers coded relative to a minimum in 1 to 4 bytes; the leading
// bits of the first byte give the length, the value bits follow most
// significant first:
//
//   difference d        bytes  first byte        following bytes
//   d < 2^7             1      0ddddddd          -
//   d < 2^14            2      10dddddd          d7..d0
//   d < 2^21            3      110ddddd          d15..d8, d7..d0
//   d < 2^29            4      111ddddd          d23..d16, d15..d8, d7..d0
//
// The signed form codes v as |v| * 2, plus 1 when v is negative.
#include <cstdint>

class YArc;

namespace ZEM {

class CPackedIntArc
{
public:
    static constexpr uint32_t kdwLimit = 1u << 29;  // first difference that cannot be coded
    static constexpr int32_t kiSignedLimit = 1 << 28;

    explicit CPackedIntArc(YArc& p_rxArc) : m_rxArc(p_rxArc) {}

    // Writes or reads by the archive's mode. Writing refuses (false, nothing
    // written) a value below the minimum or 2^29 or more above it; reading
    // fails, value untouched, on truncated input.
    bool DoUInt(uint32_t& p_rdwValue, uint32_t p_dwMinimum);
    // Magnitudes below 2^28.
    bool DoSInt(int32_t& p_riValue);

private:
    bool Write(uint32_t p_dwDiff);
    bool Read(uint32_t& po_rdwDiff);

    YArc& m_rxArc;
};

}  // namespace ZEM
