#pragma once
// Sequence items' records through an archive over bytes.
#include "clnSeq/clnSeqElement.h"
#include "testing/tlByteStream.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace seqtest {

// An item's record as written into a fresh archive.
inline std::vector<uint8_t> ItemWritten(CSeqTrackElement& p_rxItem)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    p_rxItem.DoYArc(xArc);
    EXPECT_TRUE(xArc.Writing());
    return xStream.m_viBytes;
}

// The archive's mode after reading the bytes into the item: closed when
// the record was refused or cut.
inline int32_t ItemRead(CSeqTrackElement& p_rxItem, std::vector<uint8_t> p_viBytes)
{
    tltest::ByteStream xStream(std::move(p_viBytes));
    YArc xArc;
    xArc.OpenRead(&xStream);
    p_rxItem.DoYArc(xArc);
    return xArc.GetMode();
}

}  // namespace seqtest
