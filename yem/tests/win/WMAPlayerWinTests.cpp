/*
 * Plays real files through CWMAPlayer and follows its states: -1 with no file, 0 when stopped, 1
 * after a seek. One helper runs the play, seek and stop sequence on a player that already has a
 * file open, so the WAV and MP3 tests make the same checks. The other tests cover which names and
 * contents can be opened.
 */
#include "testing/tlToneWav.h"
#include "../FileTestDir.h"
#include "yem/yWMAPlayer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void WMAPlayAndSeek(CWMAPlayer& p_rxPlayer)
{
    EXPECT_NEAR(p_rxPlayer.GetTotalDuration(), 1.0, 0.1);
    EXPECT_TRUE(p_rxPlayer.IsStopped());
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(p_rxPlayer.Run());
    double fPos = 0.0;
    // Playback takes a while to begin, so the position is polled for up to 100 times 20 ms, two
    // seconds.
    for (int32_t i = 0; i < 100 && fPos <= 0.0; ++i) {
        Sleep(20);
        fPos = p_rxPlayer.GetPosition();
    }
    EXPECT_GT(fPos, 0.0) << "the position advances";
    // Seeking while the player runs leaves it in state 1, neither playing nor stopped, until Stop
    // brings it to 0.
    p_rxPlayer.SetPosition(0.9);
    EXPECT_EQ(p_rxPlayer.GetState(), 1);
    EXPECT_FALSE(p_rxPlayer.IsPlaying());
    EXPECT_TRUE(p_rxPlayer.Stop());
    EXPECT_TRUE(p_rxPlayer.IsStopped());
    EXPECT_EQ(p_rxPlayer.GetState(), 0);
}

TEST(WMAPlayerWin, PlaysAWavFileThroughTheGraph)
{
    CTestDir xDir;
    const std::string sWav = xDir / "tone.wav";
    CTestDir::WriteFile(sWav, tltest::ToneWav(44100, 44100));
    CWMAPlayer xPlayer;
    ASSERT_TRUE(xPlayer.OpenFile(sWav.c_str())) << std::hex << xPlayer.GetOpenFailure();
    WMAPlayAndSeek(xPlayer);
    xPlayer.SetVolume(50);
    EXPECT_EQ(xPlayer.GetVolume(), 50);

    // Init closes the graph with the file.
    xPlayer.Init();
    EXPECT_FALSE(xPlayer.IsOpen());
    EXPECT_EQ(xPlayer.GetState(), -1);
}

TEST(WMAPlayerWin, PlaysTheMp3MadeFromTheTone)
{
#ifndef TL_YEM_TONE_MP3
    GTEST_SKIP() << "no MP3 fixture: lame was not found when the build was configured";
#else
    // The build folder's path as Wine sees it from the Unix side.
    const std::string sMp3 = std::string("Z:") + TL_YEM_TONE_MP3;
    const char* pkMp3 = sMp3.c_str();
    CWMAPlayer xPlayer;
    ASSERT_TRUE(xPlayer.OpenFile(pkMp3)) << std::hex << xPlayer.GetOpenFailure();
    WMAPlayAndSeek(xPlayer);
#endif
}

// The name reaches the graph through the ANSI code page: a byte above 0x7F
// widened as it is would name another file.
TEST(WMAPlayerWin, NonAsciiNamesOpen)
{
    CTestDir xDir;
    // In code page 1252, for example, 0x80 is U+20AC, while plain widening would give U+0080.
    const std::string sName = xDir / "t\x80n\xE4.wav";
    HANDLE hFile = CreateFileA(sName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        GTEST_SKIP() << "the ANSI code page has no such characters";
    }
    const std::string sTone = tltest::ToneWav(44100, 44100);
    DWORD iWritten = 0;
    WriteFile(hFile, sTone.data(), static_cast<DWORD>(sTone.size()), &iWritten, nullptr);
    // The handle shares nothing, so the player could not open the file before this close.
    CloseHandle(hFile);
    CWMAPlayer xPlayer;
    EXPECT_TRUE(xPlayer.OpenFile(sName.c_str())) << std::hex << xPlayer.GetOpenFailure();
}

TEST(WMAPlayerWin, DamagedOrMissingFilesDoNotOpen)
{
    CTestDir xDir;
    const std::string sJunk = xDir / "junk.wav";
    std::string sBytes(4096, '\0');
    // The fixed seed gives the same junk on every run; the top byte is used because the low bits
    // of such a generator repeat quickly.
    uint32_t iSeed = 12345;
    for (char& rcByte : sBytes) {
        iSeed = iSeed * 1103515245u + 12345u;
        rcByte = static_cast<char>(iSeed >> 24);
    }
    CTestDir::WriteFile(sJunk, sBytes);
    CWMAPlayer xPlayer;
    EXPECT_FALSE(xPlayer.OpenFile(sJunk.c_str()));
    xPlayer.Init();
    EXPECT_FALSE(xPlayer.OpenFile((xDir / "missing.wav").c_str()));
    EXPECT_FALSE(xPlayer.IsOpen());
}

}  // namespace
