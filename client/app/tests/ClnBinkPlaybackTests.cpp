// The background video renderer's rules over real videos of the own format:
// layout of tiles and bars, fades, loops, failed opens, activation and the
// sound volume tracks.
#include "clnApp/clnBinkPlayback.h"
#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Appends the lowest byte first: 0x01020304 goes out as 04 03 02 01.
void BpPutU32(std::vector<uint8_t>& po_rv, uint32_t p_iValue)
{
    for (int i = 0; i < 4; ++i) {
        po_rv.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
    }
}

// A video whose every pixel of frame f is (f + 1, p_iShade, p_iShade, 255).
std::string BpWriteVideo(const char* p_pkName, uint32_t p_iW, uint32_t p_iH, uint32_t p_iFrames, uint8_t p_iShade)
{
    std::vector<uint8_t> v = {'T', 'L', 'V', 'D', 1, 0, 0, 0};
    // Width, height and frame count follow the eight opening bytes, with one more field after
    // them.
    for (uint32_t iField : {p_iW, p_iH, p_iFrames, 100u}) {
        BpPutU32(v, iField);
    }
    for (uint32_t f = 0; f < p_iFrames; ++f) {
        std::vector<uint8_t> vRaw;
        for (uint32_t i = 0; i < p_iW * p_iH; ++i) {
            // The first byte tells the frames apart and the shade tells the videos apart, so a
            // test can name what it sees from two bytes of a tile.
            vRaw.insert(vRaw.end(), {uint8_t(f + 1), p_iShade, p_iShade, 255});
        }
        // compress needs the worst-case size as its input and puts the real length into iLen. Only
        // that many bytes are stored, after the length itself.
        uLongf iLen = compressBound(static_cast<uLong>(vRaw.size()));
        std::vector<uint8_t> vPacked(iLen);
        compress(vPacked.data(), &iLen, vRaw.data(), static_cast<uLong>(vRaw.size()));
        BpPutU32(v, static_cast<uint32_t>(iLen));
        v.insert(v.end(), vPacked.begin(), vPacked.begin() + static_cast<long>(iLen));
    }
    const std::string sPath = (std::filesystem::temp_directory_path() / p_pkName).string();
    std::FILE* pFile = std::fopen(sPath.c_str(), "wb");
    std::fwrite(v.data(), 1, v.size(), pFile);
    std::fclose(pFile);
    return sPath;
}

// Plays both the host and the receiver of the tiles. Its tick clock moves only when SleepMs is
// called, so the waiting can be measured without real time passing.
class CBpHost : public cln::IBinkHost, public cln::IBinkTileSink
{
public:
    bool m_bStarted = false;
    float m_afVolume[8] = {100, 100, 100, 100, 100, 100, 100, 100};
    std::vector<std::tuple<int32_t, float, int32_t>> m_vRamps;
    uint32_t m_iTicks = 0;
    // Twelve tiles, the most that a layout uses. LockTile goes through at(), so a higher number
    // throws instead of writing elsewhere.
    std::vector<std::vector<uint8_t>> m_vvTiles = std::vector<std::vector<uint8_t>>(12);
    std::vector<uint32_t> m_viLocked;

    float GetTrackVolume(int32_t p_iTrack) override { return m_afVolume[p_iTrack]; }
    void SetTrackVolume(int32_t p_iTrack, float p_fVolume, int32_t p_iRampMs) override
    {
        // The ramp is recorded and m_afVolume stays as it was, so later reads still return the
        // test's own numbers.
        m_vRamps.emplace_back(p_iTrack, p_fVolume, p_iRampMs);
    }
    bool IsGameStarted() override { return m_bStarted; }
    uint32_t GetTicksMs() override { return m_iTicks; }
    void SleepMs(uint32_t p_iMs) override { m_iTicks += p_iMs; }
    double GetTimeSec() override { return m_iTicks / 1000.0; }

    void* LockTile(uint32_t p_iTile, uint32_t& po_riPitch) override
    {
        m_viLocked.push_back(p_iTile);
        // Clearing on each lock means that bytes found afterwards come from the latest copy.
        m_vvTiles.at(p_iTile).assign(256 * 256 * 4, 0);
        po_riPitch = 256 * 4;
        return m_vvTiles[p_iTile].data();
    }
    void UnlockTile(uint32_t) override {}
};

TEST(BinkLayout, ScalesToTheScreenWidthWithBarsOnlyAboveZero)
{
    struct SCase
    {
        int32_t sw, sh;
        uint32_t vw, vh;
        int32_t scaled, bar;
        size_t tiles, bars;
    };
    // The height follows the width: 600 * 1024 / 1300 is 472.6, rounded to 473, and the bar is
    // (768 - 473) / 2 = 147. At 1280 x 720 the scaled 960 rows overshoot, the bar is -120 and none
    // is drawn. A 640 x 480 video needs 3 x 2 tiles.
    const SCase akCases[] = {
        {1024, 768, 1024, 576, 576, 96, 12, 2}, {1024, 768, 640, 480, 768, 0, 6, 0},
        {1280, 720, 640, 480, 960, -120, 6, 0}, {1024, 768, 1300, 600, 473, 147, 12, 2},
        {1024, 768, 1024, 768, 768, 0, 12, 0},
    };
    for (const SCase& k : akCases) {
        const cln::SBinkLayout x = cln::BinkLayout(k.sw, k.sh, k.vw, k.vh, 1.0, true);
        EXPECT_EQ(x.m_iScaledHeight, k.scaled) << k.vw << "x" << k.vh;
        EXPECT_EQ(x.m_iBar, k.bar);
        EXPECT_EQ(x.m_vTiles.size(), k.tiles);
        EXPECT_EQ(x.m_vBars.size(), k.bars);
        for (size_t i = 0; i < x.m_vTiles.size(); ++i) {
            EXPECT_EQ(x.m_vTiles[i].m_iTexture, static_cast<int32_t>(i));
        }
    }
    const cln::SBinkLayout xBars = cln::BinkLayout(1024, 768, 1024, 576, 1.0, true);
    EXPECT_EQ(xBars.m_vTiles[0].m_iTop, 96);
    // Tile 5 is the second column of the second row, since 1024 pixels take four tiles across. Its
    // top adds one tile height to the bar of 96.
    EXPECT_EQ(xBars.m_vTiles[5].m_iLeft, 256);
    EXPECT_EQ(xBars.m_vTiles[5].m_iTop, 96 + 256);
    EXPECT_EQ(xBars.m_vBars[1].m_iTop, 768 - 96);
    EXPECT_EQ(xBars.m_vBars[1].m_iBottom, 768);
    // A video wider than 4 tiles keeps the first 12 in copy order: row 0
    // has 6, row 1 has 6, row 2 none.
    const cln::SBinkLayout xWide = cln::BinkLayout(1024, 768, 1300, 600, 1.0, true);
    EXPECT_EQ(xWide.m_vTiles[11].m_iTop, xWide.m_vTiles[6].m_iTop);
}

TEST(BinkLayout, GreyFollowsTheFadeAndIsBlackWithoutVideo)
{
    // 0.5 * 255 is 127.5, cut to 127. A level above 1 is held at 255.
    EXPECT_EQ(cln::BinkLayout(1024, 768, 640, 480, 0.5, true).m_iGrey, 127u);
    EXPECT_EQ(cln::BinkLayout(1024, 768, 640, 480, 1.0, true).m_iGrey, 255u);
    EXPECT_EQ(cln::BinkLayout(1024, 768, 640, 480, 1.7, true).m_iGrey, 255u);
    const cln::SBinkLayout xNone = cln::BinkLayout(1024, 768, 0, 0, 1.0, false);
    EXPECT_EQ(xNone.m_iGrey, 0u);
    EXPECT_EQ(xNone.m_vTiles.size(), 1u);  // 10 x 10 taken as the size
    EXPECT_EQ(xNone.m_vBars.size(), 0u);
}

TEST(BinkPlayback, VideoVolumeIsMainTimesCutSceneClamped)
{
    EXPECT_EQ(cln::BinkVideoVolume(100, 100), 32767);
    // Both volumes are percentages: 0.5 * 0.5 * 32767 is 8191.75, cut to 8191. Products outside
    // the range are held at 0 and 32767.
    EXPECT_EQ(cln::BinkVideoVolume(50, 50), 8191);
    EXPECT_EQ(cln::BinkVideoVolume(200, 100), 32767);
    EXPECT_EQ(cln::BinkVideoVolume(-5, 100), 0);
}

TEST(BinkPlayback, OpenInAGameLowersTracksAndCloseRaisesThemAlways)
{
    const std::string sPath = BpWriteVideo("bp_vol.tlv", 8, 8, 2, 0);
    using TRamp = std::tuple<int32_t, float, int32_t>;
    // Track, target volume and ramp in milliseconds. Tracks 1 and 3 move over two seconds, 4 and 5
    // over a quarter of one.
    const std::vector<TRamp> vDown = {{1, 0.0f, 2000}, {3, 0.0f, 2000}, {4, 0.0f, 250}, {5, 0.0f, 250}};
    const std::vector<TRamp> vUp = {{1, 100.0f, 2000}, {3, 100.0f, 2000}, {4, 100.0f, 250}, {5, 100.0f, 250}};
    CBpHost xHost;
    // Tracks 0 and 6 supply the two factors of the video volume, which is why 8191 is expected
    // below.
    xHost.m_afVolume[0] = 50;
    xHost.m_afVolume[6] = 50;
    {
        cln::CBinkPlayback xPlay(xHost);
        ASSERT_TRUE(xPlay.Open(sPath.c_str()));
        EXPECT_TRUE(xHost.m_vRamps.empty());  // no game yet
        EXPECT_EQ(xPlay.GetVideoVolume(), 8191);
        xPlay.Close();
        // The tracks are raised although they were not lowered, since no game was running at the
        // open.
        EXPECT_EQ(xHost.m_vRamps, vUp);
        xHost.m_vRamps.clear();
        xHost.m_bStarted = true;
        ASSERT_TRUE(xPlay.Open(sPath.c_str()));
        EXPECT_EQ(xHost.m_vRamps, vDown);
        // Cleared before the scope ends, so the ramps checked after it come from the destructor
        // alone.
        xHost.m_vRamps.clear();
    }
    EXPECT_EQ(xHost.m_vRamps, vUp);  // the destructor closes
}

TEST(BinkPlayback, FadeOutOpensTheNextAndFadesIn)
{
    // 300 pixels need two tiles: 256 columns in the first and 44 in the second.
    const std::string sA = BpWriteVideo("bp_a.tlv", 300, 40, 50, 10);
    const std::string sB = BpWriteVideo("bp_b.tlv", 300, 40, 50, 200);
    CBpHost xHost;
    cln::CBinkPlayback xPlay(xHost);
    xPlay.SetActive(true);
    xPlay.Switch(sA.c_str(), false, 0.0);
    xPlay.FrameUpdate(0.0, xHost);
    EXPECT_EQ(xPlay.GetCurrentPath(), sA);
    EXPECT_DOUBLE_EQ(xPlay.GetFadeLevel(), 1.0);
    EXPECT_TRUE(xPlay.IsCovering());
    EXPECT_EQ(xHost.m_viLocked, (std::vector<uint32_t>{0, 1}));
    // Column 43 of tile 1 is pixel 299, the video's last, in its last row. The added 1 selects the
    // shade byte.
    EXPECT_EQ(xHost.m_vvTiles[1][(39 * 256 + 43) * 4 + 1], 10);

    xPlay.Switch(sB.c_str(), true, 1.0);
    xPlay.FrameUpdate(1.1, xHost);
    // Fading out takes 0.2 seconds, so 0.1 seconds after the switch half the level is left. The
    // old video stays open until the fade is over.
    EXPECT_NEAR(xPlay.GetFadeLevel(), 0.5, 1e-6);
    EXPECT_FALSE(xPlay.IsCovering());
    EXPECT_EQ(xPlay.GetCurrentPath(), sA);
    xPlay.FrameUpdate(1.25, xHost);  // fade-out over: B opens at level 0
    EXPECT_DOUBLE_EQ(xPlay.GetFadeLevel(), 0.0);
    EXPECT_EQ(xPlay.GetCurrentPath(), sB);
    EXPECT_EQ(xHost.m_vvTiles[0][1], 200);
    // The fade-in counts from 1.25, when B was opened, so 1.35 is halfway and 1.46 is past its
    // end.
    xPlay.FrameUpdate(1.35, xHost);
    EXPECT_NEAR(xPlay.GetFadeLevel(), 0.5, 1e-6);
    // Covering needs the full level, so during either fade what lies behind must still be drawn.
    EXPECT_FALSE(xPlay.IsCovering());
    xPlay.FrameUpdate(1.46, xHost);
    EXPECT_DOUBLE_EQ(xPlay.GetFadeLevel(), 1.0);
    EXPECT_TRUE(xPlay.IsCovering());
    EXPECT_EQ(xPlay.GetFadeState(), 0);
}

TEST(BinkPlayback, SwitchWithoutFadeShowsTheNewVideoAtFullLevel)
{
    const std::string sA = BpWriteVideo("bp_c.tlv", 8, 8, 5, 10);
    const std::string sB = BpWriteVideo("bp_d.tlv", 8, 8, 5, 90);
    CBpHost xHost;
    cln::CBinkPlayback xPlay(xHost);
    xPlay.SetActive(true);
    xPlay.Switch(sA.c_str(), true, 0.0);  // nothing open: fades in from 0
    EXPECT_DOUBLE_EQ(xPlay.GetFadeLevel(), 0.0);
    xPlay.FrameUpdate(0.05, xHost);
    // Switched in the middle of a fade-in, so the test also shows that the unfinished fade does
    // not carry over to the new video.
    xPlay.Switch(sB.c_str(), false, 0.06);
    EXPECT_FALSE(xPlay.GetVideo().IsOpen());  // closed at once
    xPlay.FrameUpdate(0.07, xHost);
    EXPECT_DOUBLE_EQ(xPlay.GetFadeLevel(), 1.0);
    EXPECT_EQ(xPlay.GetCurrentPath(), sB);
    EXPECT_EQ(xHost.m_vvTiles[0][0], 1);  // its first frame
    EXPECT_EQ(xHost.m_vvTiles[0][1], 90);
}

TEST(BinkPlayback, LastFrameReopensTheSamePath)
{
    const std::string sA = BpWriteVideo("bp_loop.tlv", 8, 8, 3, 0);
    CBpHost xHost;
    cln::CBinkPlayback xPlay(xHost);
    xPlay.SetActive(true);
    xPlay.Switch(sA.c_str(), false, 0.0);
    std::vector<int> viFrames;
    for (int i = 0; i < 7; ++i) {
        xPlay.FrameUpdate(0.0, xHost);
        viFrames.push_back(xHost.m_vvTiles[0][0]);
    }
    // The update after frame 3 already shows frame 1 again, with no empty update between the
    // rounds.
    EXPECT_EQ(viFrames, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(xPlay.GetCurrentPath(), sA);
    // Each frame waits its 10 ms, never longer; a reopen starts at once.
    EXPECT_GE(xHost.m_iTicks, 40u);
    EXPECT_LE(xHost.m_iTicks, 60u);
}

TEST(BinkPlayback, UnopenableVideoLeavesBlackUntilTheNextSwitch)
{
    tltest::CLogCapture xLog;
    const std::string sBad = BpWriteVideo("bp_bad.tlv", 8, 8, 1, 0);
    std::FILE* pFile = std::fopen(sBad.c_str(), "r+b");
    // Overwrites the four opening letters, so the file exists but is refused as a video.
    std::fwrite("BIKi", 1, 4, pFile);
    std::fclose(pFile);
    CBpHost xHost;
    cln::CBinkPlayback xPlay(xHost);
    xPlay.SetActive(true);
    xPlay.Switch(sBad.c_str(), false, 0.0);
    xPlay.FrameUpdate(0.0, xHost);
    EXPECT_FALSE(xPlay.GetVideo().IsOpen());
    // The failed path is dropped, so the next update does not try it again.
    EXPECT_TRUE(xPlay.GetPendingPath().empty());
    xPlay.FrameUpdate(0.1, xHost);
    // Neither update touched a tile; the black comes from the layout's grey of 0.
    EXPECT_TRUE(xHost.m_viLocked.empty());
    const cln::SBinkLayout xLayout = xPlay.Layout(1024, 768);
    EXPECT_EQ(xLayout.m_iGrey, 0u);
}

TEST(BinkPlayback, SwitchingOffClosesAndAPendingPathWaits)
{
    const std::string sA = BpWriteVideo("bp_e.tlv", 8, 8, 3, 0);
    CBpHost xHost;
    cln::CBinkPlayback xPlay(xHost);
    // Switch only notes the path. It is kept while playback is inactive and opened by the first
    // update after activation.
    xPlay.Switch(sA.c_str(), false, 0.0);
    xPlay.FrameUpdate(0.0, xHost);  // inactive: nothing opens
    EXPECT_FALSE(xPlay.GetVideo().IsOpen());
    EXPECT_FALSE(xPlay.IsCovering());
    xPlay.SetActive(true);
    xPlay.FrameUpdate(0.0, xHost);
    EXPECT_TRUE(xPlay.GetVideo().IsOpen());
    xPlay.SetActive(false);
    EXPECT_FALSE(xPlay.GetVideo().IsOpen());
    // Switching off forgets the path as well, so activating again has nothing to open until
    // another Switch.
    EXPECT_TRUE(xPlay.GetCurrentPath().empty());
    xPlay.SetActive(true);
    xPlay.FrameUpdate(0.0, xHost);
    EXPECT_FALSE(xPlay.GetVideo().IsOpen());  // a closed video does not come back
}

}  // namespace
