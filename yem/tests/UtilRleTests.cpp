/*
 * Checks the run-length coder RleEncode and its counterpart RleDecode with fixed packets, refused
 * arguments, round trips and damaged streams. Both calls take a length by reference that goes in
 * as the room of the output buffer and comes back, after a success, as the bytes written. The
 * helpers build input from runs, counting bytes and seeded noise, and Guarded puts known bytes
 * behind the output so that a write past the room shows up. Encode wraps the encoder call and its
 * guard check for tests that need only the packed bytes.
 */
#include "yem/yRle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const uint8_t kiRleGuard = 0xA5;
const int32_t kiRleGuardBytes = 16;

using Bytes = std::vector<uint8_t>;

Bytes Repeat(uint8_t p_iByte, int32_t p_iCount)
{
    return Bytes(static_cast<size_t>(p_iCount), p_iByte);
}

Bytes Join(std::initializer_list<Bytes> p_xParts)
{
    Bytes viAll;
    for (const Bytes& krPart : p_xParts) {
        viAll.insert(viAll.end(), krPart.begin(), krPart.end());
    }
    return viAll;
}

// 0, 1, 2, ...: no byte repeats within three, so literals grow to their
// longest.
Bytes Counting(int32_t p_iCount)
{
    Bytes viData;
    for (int32_t i = 0; i < p_iCount; ++i) {
        viData.push_back(static_cast<uint8_t>(i));
    }
    return viData;
}

Bytes Random(int32_t p_iCount, uint32_t p_iSymbols, uint32_t p_iSeed)
{
    // mt19937 gives the same sequence for the same seed, so a failing case can be repeated. Fewer
    // symbols give more runs; with one symbol all bytes are 0.
    std::mt19937 xRandom(p_iSeed);
    Bytes viData(static_cast<size_t>(p_iCount));
    for (uint8_t& rByte : viData) {
        rByte = static_cast<uint8_t>(xRandom() % p_iSymbols);
    }
    return viData;
}

// Output buffer of a given room followed by guard bytes.
struct Guarded
{
    explicit Guarded(int32_t p_iRoom)
        : m_iRoom(p_iRoom), m_viBytes(static_cast<size_t>(p_iRoom + kiRleGuardBytes), kiRleGuard)
    {
    }
    uint8_t* Data() { return m_viBytes.data(); }
    Bytes Used(int32_t p_iCount) const { return Bytes(m_viBytes.begin(), m_viBytes.begin() + p_iCount); }
    bool GuardIntact() const
    {
        for (size_t i = static_cast<size_t>(m_iRoom); i < m_viBytes.size(); ++i) {
            if (m_viBytes[i] != kiRleGuard) {
                return false;
            }
        }
        return true;
    }

    int32_t m_iRoom;
    Bytes m_viBytes;
};

// Returns the packed bytes, or an empty vector when the encoder refuses. The two can't be
// confused, because empty input is itself refused and other input packs to at least one byte.
Bytes Encode(const Bytes& p_krData, int32_t p_iRoom)
{
    Guarded xOut(p_iRoom);
    int32_t iCapacity = p_iRoom;
    const bool bOk = RleEncode(p_krData.data(), static_cast<int32_t>(p_krData.size()), xOut.Data(), iCapacity);
    EXPECT_TRUE(xOut.GuardIntact());
    return bOk ? xOut.Used(iCapacity) : Bytes();
}

TEST(RleEncode, WritesTheDocumentedPackets)
{
    // A header with the top bit set is a run: its low seven bits give the count and one byte
    // follows. 200 equal bytes need two runs, 0xFF for 127 and 0x80 + 73 for the rest.
    EXPECT_EQ((Bytes{0xFF, 7, 0x80 + 73, 7}), Encode(Repeat(7, 200), 250));
    // A header below 0x80 counts the literal bytes after it. Here the literals come in pairs, so 6
    // bytes become 9.
    EXPECT_EQ((Bytes{2, 'a', 'b', 2, 'c', 'a', 2, 'b', 'c'}), Encode(Bytes{'a', 'b', 'c', 'a', 'b', 'c'}, 9));
    EXPECT_EQ((Bytes{1, 9}), Encode(Bytes{9}, 2));
    EXPECT_EQ((Bytes{0x83, 4, 2, 5, 6}), Encode(Bytes{4, 4, 4, 5, 6}, 6));
    // Without repeats a literal stretch takes 125 bytes: its scan stops
    // three bytes before the packet maximum of 127.
    const Bytes viLong = Encode(Counting(200), 250);
    ASSERT_FALSE(viLong.empty());
    EXPECT_EQ(125, viLong[0]);
    // The second header follows the first and its 125 bytes, at index 126. 125 + 73 = 198, so the
    // last two bytes are left to a later packet.
    EXPECT_EQ(73, viLong[126]);
}

TEST(RleEncode, RefusesEmptyInputAndShortRoom)
{
    uint8_t viData[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t viOut[16];
    int32_t iCapacity = 2;
    EXPECT_FALSE(RleEncode(viData, 3, viOut, iCapacity));  // 3 * 5 / 4 = 3
    EXPECT_EQ(2, iCapacity);
    iCapacity = 16;
    // Zero or negative lengths and a null source are refused even with ample room, and the
    // capacity keeps its value.
    EXPECT_FALSE(RleEncode(viData, 0, viOut, iCapacity));
    EXPECT_FALSE(RleEncode(viData, -5, viOut, iCapacity));
    EXPECT_FALSE(RleEncode(nullptr, 8, viOut, iCapacity));
    EXPECT_EQ(16, iCapacity);
}

// Alternating bytes grow by half, past the minimum room the encoder asks
// for: it must stop at the room, not write past it.
TEST(RleEncode, StopsAtTheRoomWhenPacketsGrowTheData)
{
    const Bytes viAlternating = Join({Bytes{1, 0}, Bytes{1, 0}, Bytes{1, 0}, Bytes{1, 0}, Bytes{1, 0}, Bytes{1, 0}});
    for (const Bytes& krData : {viAlternating, Bytes{'a', 'b', 'c', 'a', 'b', 'c'}, Bytes{5}, Bytes{5, 6}}) {
        const int32_t iLength = static_cast<int32_t>(krData.size());
        // Five quarters of the length is the least the encoder asks for, so the refusal has to
        // come from the packets themselves. For the 6 bytes that start is 7, and their packed form
        // takes 9, so 7 and 8 must fail.
        for (int32_t iRoom = iLength * 5 / 4; iRoom < RleEncodeBound(iLength); ++iRoom) {
            Guarded xOut(iRoom);
            int32_t iCapacity = iRoom;
            const bool bOk = RleEncode(krData.data(), iLength, xOut.Data(), iCapacity);
            EXPECT_EQ(iRoom, iCapacity);
            EXPECT_TRUE(xOut.GuardIntact()) << iLength << " bytes, room " << iRoom;
            EXPECT_FALSE(bOk) << iLength << " bytes, room " << iRoom;
        }
    }
    EXPECT_TRUE(Encode(Bytes{'a', 'b', 'c', 'a', 'b', 'c'}, 8).empty());
}

struct RoundTripCase
{
    const char* pkName;
    Bytes viData;
};

std::vector<RoundTripCase> RoundTripCases()
{
    // The lengths sit around the packet limits: a run holds up to 127, so 128 needs a second
    // packet for one byte and 254 fills two. Data bytes such as 0x80 and 0xFF also look like
    // headers, and the decoder must tell them apart by position alone.
    return {
        {"single byte", Bytes{42}},
        {"two bytes", Bytes{1, 2}},
        {"three equal", Repeat(3, 3)},
        {"run of 127", Repeat(9, 127)},
        {"run of 128", Repeat(9, 128)},
        {"run of 254", Repeat(0, 254)},
        {"run of 255 and one", Join({Repeat(0xFF, 255), Bytes{0x80}})},
        {"longest literal", Counting(125)},
        {"long literal", Counting(1000)},
        {"alternating", Join({Bytes{1, 0, 0, 0}, Bytes{1, 0, 0, 0}, Bytes{1, 0, 0, 0}, Bytes{1, 0, 0, 0}})},
        {"mixed", Join({Counting(5), Repeat(0x80, 40), Bytes{1, 2, 1}, Repeat(7, 3), Counting(130), Repeat(1, 2)})},
        {"small alphabet", Random(5000, 3, 1)},
        {"noise", Random(5000, 256, 2)},
    };
}

TEST(Rle, RoundTripsWithinTheBound)
{
    for (const RoundTripCase& krCase : RoundTripCases()) {
        const int32_t iLength = static_cast<int32_t>(krCase.viData.size());
        const Bytes viPacked = Encode(krCase.viData, RleEncodeBound(iLength));
        ASSERT_FALSE(viPacked.empty()) << krCase.pkName;

        // The room is exactly the original length, so one byte too many hits the guard.
        Guarded xOut(iLength);
        int32_t iSize = iLength;
        EXPECT_TRUE(RleDecode(viPacked.data(), static_cast<int32_t>(viPacked.size()), xOut.Data(), iSize))
            << krCase.pkName;
        EXPECT_EQ(krCase.viData, xOut.Used(iSize)) << krCase.pkName;
        EXPECT_TRUE(xOut.GuardIntact()) << krCase.pkName;
    }
}

TEST(Rle, RandomInputsAlwaysFitTheBound)
{
    std::mt19937 xRandom(99);
    for (int32_t i = 0; i < 300; ++i) {
        const int32_t iLength = 1 + static_cast<int32_t>(xRandom() % 300);
        const Bytes viData = Random(iLength, 1 + xRandom() % 4, xRandom());
        const Bytes viPacked = Encode(viData, RleEncodeBound(iLength));
        ASSERT_FALSE(viPacked.empty()) << "length " << iLength;
        Bytes viOut(static_cast<size_t>(iLength));
        int32_t iSize = iLength;
        ASSERT_TRUE(RleDecode(viPacked.data(), static_cast<int32_t>(viPacked.size()), viOut.data(), iSize));
        ASSERT_EQ(viData, viOut);
    }
}

struct DecodeCase
{
    const char* pkName;
    Bytes viPacked;
    int32_t iRoom;
    bool bOk;
    // What must stand in the output, also when decoding fails: iSize then tells how much was
    // written before the stop.
    Bytes viExpected;
};

TEST(RleDecode, HandlesDamagedAndOversizedInput)
{
    // A source that ends early and a room that ends early differ. A literal lacking some of its
    // bytes writes nothing, so {5, 'a', 'b'} adds nothing to the two 'z'. A packet too long for
    // the room fills it first, so five bytes into room 3 give 1, 2, 3 and a failure. A count of
    // zero is valid and writes nothing, though a run with that count still uses up its byte.
    const DecodeCase vxCases[] = {
        {"empty", Bytes{}, 4, true, Bytes{}},
        {"zero-count run goes on", Bytes{0x80, 9, 2, 'a', 'b'}, 4, true, Bytes{'a', 'b'}},
        {"zero-count literal", Bytes{0, 1, 'x'}, 4, true, Bytes{'x'}},
        {"run without its byte", Bytes{1, 'a', 0x83}, 8, false, Bytes{'a'}},
        {"literal cut short", Bytes{0x82, 'z', 5, 'a', 'b'}, 8, false, Bytes{'z', 'z'}},
        {"lone header", Bytes{7}, 8, false, Bytes{}},
        {"run passes the room", Bytes{0xFF, 'r'}, 10, false, Repeat('r', 10)},
        {"literal passes the room", Bytes{5, 1, 2, 3, 4, 5}, 3, false, Bytes{1, 2, 3}},
        {"more packets than room", Bytes{0x82, 'a', 0x82, 'b'}, 2, false, Bytes{'a', 'a'}},
        {"no room", Bytes{0x83, 'a'}, 0, false, Bytes{}},
    };
    for (const DecodeCase& krCase : vxCases) {
        // An exact-size copy of the input lets the sanitizer build see any
        // read past it.
        std::vector<uint8_t> viSource(krCase.viPacked);
        Guarded xOut(krCase.iRoom);
        int32_t iSize = krCase.iRoom;
        const uint8_t* pkSource = viSource.empty() ? nullptr : viSource.data();
        EXPECT_EQ(krCase.bOk, RleDecode(pkSource, static_cast<int32_t>(viSource.size()), xOut.Data(), iSize))
            << krCase.pkName;
        EXPECT_EQ(krCase.viExpected, xOut.Used(iSize)) << krCase.pkName;
        EXPECT_TRUE(xOut.GuardIntact()) << krCase.pkName;
    }
}

TEST(RleDecode, GarbageNeverPassesTheSizes)
{
    std::mt19937 xRandom(7);
    for (int32_t i = 0; i < 500; ++i) {
        const Bytes viGarbage = Random(1 + static_cast<int32_t>(xRandom() % 64), 256, xRandom());
        const int32_t iRoom = static_cast<int32_t>(xRandom() % 200);
        Guarded xOut(iRoom);
        int32_t iSize = iRoom;
        RleDecode(viGarbage.data(), static_cast<int32_t>(viGarbage.size()), xOut.Data(), iSize);
        // Random bytes have no expected result, so only the reported size and the guard are
        // checked.
        ASSERT_GE(iSize, 0);
        ASSERT_LE(iSize, iRoom);
        ASSERT_TRUE(xOut.GuardIntact());
    }
}

TEST(RleDecode, TruncatedStreamsFail)
{
    const Bytes viData = Join({Counting(50), Repeat(4, 60), Counting(20)});
    const Bytes viPacked = Encode(viData, RleEncodeBound(static_cast<int32_t>(viData.size())));
    ASSERT_FALSE(viPacked.empty());
    int32_t iFailures = 0;
    for (size_t iCut = 1; iCut < viPacked.size(); ++iCut) {
        const Bytes viHead(viPacked.begin(), viPacked.begin() + static_cast<std::ptrdiff_t>(iCut));
        Guarded xOut(static_cast<int32_t>(viData.size()));
        int32_t iSize = xOut.m_iRoom;
        const bool bOk = RleDecode(viHead.data(), static_cast<int32_t>(iCut), xOut.Data(), iSize);
        // A cut between packets decodes cleanly, but to a shorter result.
        EXPECT_TRUE(!bOk || iSize < static_cast<int32_t>(viData.size())) << iCut;
        // Whatever was decoded before the cut must be the start of the original.
        EXPECT_EQ(Bytes(viData.begin(), viData.begin() + iSize), xOut.Used(iSize)) << iCut;
        iFailures += bOk ? 0 : 1;
    }
    // The loop also accepts a success with a shorter result, so this line is what proves that some
    // cuts are reported as failures.
    EXPECT_GT(iFailures, 0);
}

}  // namespace
