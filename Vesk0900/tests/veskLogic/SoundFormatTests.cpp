/*
 * Checks the functions that read a sound's format from bytes in memory and turn its samples into
 * signed 16-bit values. Good WAV images come from WavImage, and small helpers damage such an image
 * in one way each, so a row that fails points at one rule of the reader. The SSoundFormat that
 * ReadWavInfo fills is also the input of ConvertToPcm16, which finds the samples through it, so a
 * header has to be read before its data can be converted.
 */
#include "SoundTestDriver.h"
#include "veskLogic/veskSoundFormat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Vesk;
using soundtest::ToneMp3;
using soundtest::WavImage;

namespace {

std::string Truncated(std::string p_sFile, size_t p_iSize)
{
    p_sFile.resize(p_iSize);
    return p_sFile;
}

// "data" renamed, so the file has none.
std::string WithoutData()
{
    std::string sFile = WavImage(22050, 1, 16, 10);
    // Both names have four letters, so chunk sizes and offsets stay valid and the missing name is
    // the one thing wrong with the image.
    sFile.replace(sFile.find("data"), 4, "junk");
    return sFile;
}

// A chunk whose size reaches past the end of the file.
std::string ChunkPastEnd()
{
    // The size field is little-endian, FF FF 00 00 = 65535, far more than this image holds. The
    // explicit length of 8 keeps the two zero bytes, at which a plain C string would end.
    std::string sFile = WavImage(22050, 1, 16, 10, std::string("LIST\xFF\xFF\x00\x00", 8));
    return sFile;
}

std::string RandomBytes()
{
    // A fixed seed gives the same 5000 bytes on each run, so the result can't change by chance.
    std::mt19937 xGen(7);
    std::string sOut;
    for (int32_t i = 0; i < 5000; ++i) {
        sOut.push_back(static_cast<char>(xGen() & 0xFF));
    }
    return sOut;
}

TEST(SoundFormat, HeaderReaders)
{
    struct SCase
    {
        const char* m_pkWhat;
        std::string m_sFile;
        bool m_bMp3;
        bool m_bOk;
        int32_t m_iRate;
        int32_t m_iChannels;
        int32_t m_iBits;
    };
    // Four bytes of name, four of size, five of content and one zero: a chunk of odd size is
    // padded to an even length, so a reader that steps on by 5 instead of 6 misses the data chunk.
    // The literal is split because "\x00abcde" would be read as one long hex escape.
    const std::string sExtra = std::string("LIST\x05\x00\x00\x00"
                                           "abcde\x00",
                                           14);
    const SCase axCases[] = {
        {"mono 16-bit", WavImage(22050, 1, 16, 100), false, true, 22050, 1, 16},
        {"stereo", WavImage(44100, 2, 16, 100), false, true, 44100, 2, 16},
        {"8-bit", WavImage(11025, 1, 8, 100), false, true, 11025, 1, 8},
        {"chunks before data", WavImage(22050, 1, 16, 100, sExtra), false, true, 22050, 1, 16},
        {"truncated header", Truncated(WavImage(22050, 1, 16, 100), 30), false, false, 0, 0, 0},
        {"chunk past the end", ChunkPastEnd(), false, false, 0, 0, 0},
        {"no data", WithoutData(), false, false, 0, 0, 0},
        {"random bytes as mp3", RandomBytes(), true, false, 0, 0, 0},
    };
    for (const SCase& rxCase : axCases) {
        SCOPED_TRACE(rxCase.m_pkWhat);
        SSoundFormat xFormat;
        const uint8_t* pkData = reinterpret_cast<const uint8_t*>(rxCase.m_sFile.data());
        const bool bOk = rxCase.m_bMp3 ? InspectMp3(pkData, rxCase.m_sFile.size(), xFormat)
                                       : ReadWavInfo(pkData, rxCase.m_sFile.size(), xFormat);
        ASSERT_EQ(bOk, rxCase.m_bOk);
        if (bOk) {
            EXPECT_EQ(xFormat.m_iRate, rxCase.m_iRate);
            EXPECT_EQ(xFormat.m_iChannels, rxCase.m_iChannels);
            EXPECT_EQ(xFormat.m_iBits, rxCase.m_iBits);
            // Each good row has 100 frames, so stereo 16-bit gives 100 * 2 * 16 / 8 = 400 bytes
            // and mono 8-bit gives 100.
            EXPECT_EQ(xFormat.m_iDataBytes, 100u * rxCase.m_iChannels * rxCase.m_iBits / 8);
        }
    }
}

TEST(SoundFormat, LameToneIsMonoAt44100)
{
    const std::string sFile = ToneMp3();
    if (sFile.empty()) {
        GTEST_SKIP() << "no lame at configure time";
    }
    SSoundFormat xFormat;
    ASSERT_TRUE(InspectMp3(reinterpret_cast<const uint8_t*>(sFile.data()), sFile.size(), xFormat));
    EXPECT_EQ(xFormat.m_iRate, 44100);
    EXPECT_EQ(xFormat.m_iChannels, 1);
    EXPECT_EQ(xFormat.m_iBits, 16);
}

TEST(SoundFormat, EightBitWidensToSigned16)
{
    std::string sFile = WavImage(8000, 1, 8, 2);
    SSoundFormat xFormat;
    const uint8_t* pkData = reinterpret_cast<const uint8_t*>(sFile.data());
    ASSERT_TRUE(ReadWavInfo(pkData, sFile.size(), xFormat));
    // 8-bit WAV samples are unsigned around 128: 0 becomes (0 - 128) * 256 = -32768 and 255
    // becomes 127 * 256 = 32512. Writing in place keeps the string's size, so pkData stays valid.
    sFile[xFormat.m_iDataOffset] = static_cast<char>(0);
    sFile[xFormat.m_iDataOffset + 1] = static_cast<char>(0xFF);
    std::vector<int16_t> viSamples;
    ASSERT_TRUE(ConvertToPcm16(pkData, sFile.size(), xFormat, viSamples));
    EXPECT_EQ(viSamples, (std::vector<int16_t>{-32768, 32512}));
    // The format now claims 1000 bytes where the file has 2, and the conversion has to refuse
    // instead of reading past the buffer.
    xFormat.m_iDataBytes = 1000;
    EXPECT_FALSE(ConvertToPcm16(pkData, sFile.size(), xFormat, viSamples));
}

}  // namespace
