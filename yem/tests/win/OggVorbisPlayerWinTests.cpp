// The music player over vorbisfile and waveOut, on the session's null sink.
#include "../FileTestDir.h"
#include "yem/yOggVorbisPlayer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace {

TEST(OggVorbisPlayerWin, PlaysTheToneWhileThePositionFollowsTheClock)
{
#ifndef TL_YEM_TONE_OGG
    GTEST_SKIP() << "no Ogg fixture: oggenc was not found when the build was configured";
#else
    const std::string sOgg = std::string("Z:") + TL_YEM_TONE_OGG;
    YOggVorbisPlayer* pxPlayer = nullptr;
    YOggVorbisPlayer::Create(pxPlayer);
    ASSERT_NE(pxPlayer, nullptr);
    ASSERT_TRUE(pxPlayer->Play(sOgg.c_str(), 0));
    EXPECT_EQ(pxPlayer->GetLengthPCM(), 44100);
    EXPECT_NEAR(pxPlayer->GetLength(), 1.0, 1e-6);
    EXPECT_EQ(pxPlayer->GetBufferSize(), 35280);
    // The output starts after its first refill and the device's latency;
    // the position moves on each wake of the output thread, so both ends
    // are taken just after a move.
    const auto xNextMove = [pxPlayer]() {
        const float fFrom = pxPlayer->GetPosition();
        for (int32_t i = 0; i < 600 && pxPlayer->GetPosition() == fFrom; ++i) {
            Sleep(5);
        }
        return std::make_pair(GetTickCount(), pxPlayer->GetPosition());
    };
    const auto xStart = xNextMove();
    ASSERT_GT(xStart.second, 0.0f) << "the position moves";
    EXPECT_GT(pxPlayer->GetPositionPCM() / 44100.0f, xStart.second) << "the decoder runs ahead";
    // A loaded machine can starve the sound device for a while: one of
    // three windows must agree.
    float fHeard = 0.0f;
    float fElapsed = 0.0f;
    auto xFrom = xStart;
    for (int32_t iTry = 0; iTry < 3; ++iTry) {
        Sleep(400);
        const auto xTo = xNextMove();
        fHeard = xTo.second - xFrom.second;
        fElapsed = (xTo.first - xFrom.first) / 1000.0f;
        if (std::fabs(fHeard - fElapsed) <= 0.3f) {
            break;
        }
        xFrom = xTo;
    }
    EXPECT_NEAR(fHeard, fElapsed, 0.3f);
    // Past the end silence is queued and the position goes on.
    for (int32_t i = 0; i < 250 && pxPlayer->GetPosition() <= 1.2f; ++i) {
        Sleep(20);
    }
    EXPECT_GT(pxPlayer->GetPosition(), 1.2f);
    EXPECT_EQ(pxPlayer->GetPositionPCM(), 44100);
    pxPlayer->Stop();
    EXPECT_EQ(pxPlayer->GetFile(), YStr(""));
    EXPECT_EQ(pxPlayer->GetVolume(), 0.0f) << "the device is closed";
    YOggVorbisPlayer::Destroy(pxPlayer);
    EXPECT_EQ(pxPlayer, nullptr);
#endif
}

TEST(OggVorbisPlayerWin, FilesThatAreNoOggStreamFail)
{
    CTestDir xDir;
    const std::string sText = xDir / "text.ogg";
    CTestDir::WriteFile(sText, "OggS but not really a stream");
    YOggVorbisPlayer* pxPlayer = nullptr;
    YOggVorbisPlayer::Create(pxPlayer);
    EXPECT_FALSE(pxPlayer->Play(sText.c_str(), 0));
    EXPECT_FALSE(pxPlayer->Play((xDir / "missing.ogg").c_str(), 0));
    EXPECT_EQ(pxPlayer->GetFile(), YStr(""));
    YOggVorbisPlayer::Destroy(pxPlayer);
}

}  // namespace
