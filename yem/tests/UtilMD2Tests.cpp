/*
 * Checks the MD2 digest against known answers, through the one-shot function and through the YMD2
 * object. The object collects input with Update, finishes with Final and then keeps its digest
 * until Reset or Compute starts a new message.
 */
#include "yem/yMD2.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string ToHex(const uint8_t* p_pkDigest)
{
    std::string sHex;
    char vcByte[3];
    for (int32_t i = 0; i < YMD2::kiDigestSize; ++i) {
        // Two digits and the terminator fill the three bytes. The padding zero matters: without it
        // a byte such as 0x0b would shorten the text.
        std::snprintf(vcByte, sizeof(vcByte), "%02x", p_pkDigest[i]);
        sHex += vcByte;
    }
    return sHex;
}

struct Vector
{
    const char* pkMessage;
    const char* pkDigest;
};

// The test suite of RFC 1319.
const Vector kvxRfcVectors[] = {
    {"", "8350e5a3e24c153df2275c9f80692773"},
    {"a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
    {"abc", "da853b0d3f88d99b30283a69e6ded6bb"},
    {"message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
    {"abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "da33def2a42df13975352846c30338cd"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "d5976f79d83d3a0dc9806c3c66f3efd8"},
};

int32_t Length(const char* p_pkText)
{
    return static_cast<int32_t>(std::strlen(p_pkText));
}

TEST(MD2, MatchesTheRfcTestSuite)
{
    for (const Vector& krVector : kvxRfcVectors) {
        uint8_t viDigest[YMD2::kiDigestSize];
        MD2Digest(krVector.pkMessage, Length(krVector.pkMessage), viDigest);
        EXPECT_EQ(krVector.pkDigest, ToHex(viDigest)) << '"' << krVector.pkMessage << '"';
    }
}

// Pieces that straddle the 16-byte blocks in different ways.
TEST(MD2, FeedingInPiecesGivesTheSameDigest)
{
    for (const Vector& krVector : kvxRfcVectors) {
        const int32_t iLength = Length(krVector.pkMessage);
        // The 80-character message gives five whole blocks by 16, but four pieces of 17 and a last
        // one of 12 by 17. For the empty message the loop does not run, so Final works without an
        // Update.
        for (int32_t iPiece : {1, 5, 15, 16, 17}) {
            YMD2 xDigest;
            for (int32_t i = 0; i < iLength; i += iPiece) {
                xDigest.Update(krVector.pkMessage + i, iLength - i < iPiece ? iLength - i : iPiece);
            }
            xDigest.Final();
            EXPECT_EQ(krVector.pkDigest, ToHex(xDigest.GetDigest())) << '"' << krVector.pkMessage << "\" by " << iPiece;
        }
    }
}

TEST(MD2, ComputeStartsFromTheEmptyMessage)
{
    YMD2 xDigest;
    xDigest.Update("left over from earlier", 22);
    uint8_t viDigest[YMD2::kiDigestSize];
    xDigest.Compute("abc", 3, viDigest);
    EXPECT_EQ("da853b0d3f88d99b30283a69e6ded6bb", ToHex(viDigest));
    // Compute drops the 22 bytes fed before and delivers the digest twice, in the caller's buffer
    // and in the object.
    EXPECT_EQ("da853b0d3f88d99b30283a69e6ded6bb", ToHex(xDigest.GetDigest()));

    xDigest.Compute("a", 1, viDigest);
    EXPECT_EQ("32ec01ec4a6dac72c0ab96fb34c0b5d1", ToHex(viDigest));
}

TEST(MD2, DigestStaysAfterFinalUntilReset)
{
    YMD2 xDigest;
    xDigest.Update("abc", 3);
    xDigest.Final();
    // A second Final must not pad and hash again, and the Update after it is ignored, so the
    // digest of "abc" stands.
    xDigest.Final();
    xDigest.Update("more", 4);
    EXPECT_EQ("da853b0d3f88d99b30283a69e6ded6bb", ToHex(xDigest.GetDigest()));

    xDigest.Reset();
    xDigest.Final();
    EXPECT_EQ("8350e5a3e24c153df2275c9f80692773", ToHex(xDigest.GetDigest()));
}

}  // namespace
