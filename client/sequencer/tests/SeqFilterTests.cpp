// The sequencer's screen filters: fade, wide-screen bars, bitmap overlays
// and the subtitle band, over a recording filter device and the test
// host's game time.
#include "SeqTestSupport.h"
#include "clnSeq/clnSeqFilterSubTitle.h"
#include "clnSeq/clnSeqFilters.h"
#include "clnSeq/clnSeqScreenFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace seqtest;

namespace {

struct FilterStream : cln::ISeqQuadStream
{
    explicit FilterStream(std::vector<std::string>& p_rvsDraws) : m_rvsDraws(p_rvsDraws) {}
    void DrawQuads(const std::vector<cln::SeqScreenQuad>& p_krvQuads, int32_t p_iMaterial) override
    {
        m_rvsDraws.push_back(std::to_string(p_krvQuads.size()) + " quads material " + std::to_string(p_iMaterial));
    }
    void DrawTextQuad(const cln::SeqScreenQuad&) override { m_rvsDraws.push_back("text quad"); }
    // The streams of a device share its one list, which makes the drawing order across several
    // filters visible. The device must therefore outlive the streams it has handed out.
    std::vector<std::string>& m_rvsDraws;
};

// A device of a given size whose font draws a line as a solid block of
// 10 pixels per character, 20 rows high.
class FilterDevice : public cln::ISeqFilterDevice
{
public:
    // The filters find their device through this global registration, so the device has to exist
    // before a filter creates its resources.
    FilterDevice() { cln::ISeqFilterDevice::Set(this); }
    ~FilterDevice() override { cln::ISeqFilterDevice::Set(nullptr); }
    // Destroying a copy would clear the registration while the first device is still in use.
    FilterDevice(const FilterDevice&) = delete;
    FilterDevice& operator=(const FilterDevice&) = delete;

    bool GetTargetSize(int32_t& po_riWidth, int32_t& po_riHeight) const override
    {
        po_riWidth = m_iWidth;
        po_riHeight = m_iHeight;
        return true;
    }
    std::unique_ptr<cln::ISeqQuadStream> CreateStream(const cln::SeqStreamDesc& p_krDesc) override
    {
        // The whole stream description goes into one string, so a test can check name, tag,
        // format, vertex count and index count with a single comparison.
        m_vsStreams.push_back(std::string(p_krDesc.m_pkName) + " " + p_krDesc.m_pkTag + " " +
                              std::to_string(p_krDesc.m_iFormat) + " " + std::to_string(p_krDesc.m_iVertices) + "/" +
                              std::to_string(p_krDesc.m_iIndices));
        return std::make_unique<FilterStream>(m_vsDraws);
    }
    bool CreateTextTextures() override { return true; }
    void ReleaseTextTextures() override {}
    bool UploadText(const std::vector<uint32_t>& p_krvPixels) override
    {
        ++m_iUploads;
        // The upload counts as good when the buffer holds the full 1024 x 128 text texture.
        return p_krvPixels.size() == 1024u * 128u;
    }
    bool DrawTextLine(const YStr& p_krLine, uint32_t p_iColour, cln::SeqTextBlock& po_rxBlock) override
    {
        po_rxBlock.m_iWidth = 10 * p_krLine.GetLength();
        po_rxBlock.m_iHeight = 20;
        po_rxBlock.m_iPitch = po_rxBlock.m_iWidth;
        // Each pixel gets the given colour, so a test can tell text from background at an exact
        // column and row.
        po_rxBlock.m_vPixels.assign(static_cast<size_t>(po_rxBlock.m_iWidth) * 20u, p_iColour);
        m_vsLines.emplace_back(p_krLine.c_str());
        return true;
    }
    // The top byte is deliberately not the one the subtitle filter ends up with: the filter keeps
    // the lower three bytes and puts 0xFA on top.
    uint32_t GetTextColour() const override { return 0x1200FF00u; }
    bool GetDesktopColour(uint32_t& po_riColour) const override
    {
        po_riColour = m_iDesktop;
        return true;
    }
    void SetDesktopColour(uint32_t p_iColour) override { m_iDesktop = p_iColour; }

    int32_t m_iWidth = 1024;
    int32_t m_iHeight = 768;
    std::vector<std::string> m_vsStreams;
    std::vector<std::string> m_vsDraws;
    std::vector<std::string> m_vsLines;
    int32_t m_iUploads = 0;
    // Opaque at first, so the change the fade makes to the top byte can be read off directly.
    uint32_t m_iDesktop = 0xFF336699u;
};

// The fade takes plain functions as callbacks, so the counts have to be global. They outlive a
// test, which is why the callback test sets them to zero first.
int32_t g_iCalledA = 0;
int32_t g_iCalledB = 0;
void CallA()
{
    ++g_iCalledA;
}
void CallB()
{
    ++g_iCalledB;
}

struct FilterBench
{
    FilterBench() { m_xHost.m_xTime.m_fNow = 10.0; }
    void At(double p_fNow) { m_xHost.m_xTime.m_fNow = p_fNow; }
    SeqHost m_xHost;
    // Tests declare their filters after the bench, so filters and their streams are gone before
    // this device is.
    FilterDevice m_xDevice;
};

cln::SeqScreenQuad Quad(float p_fLeft, float p_fTop, float p_fRight, float p_fBottom, uint32_t p_iColour)
{
    return {p_fLeft, p_fTop, p_fRight, p_fBottom, p_iColour};
}

void ExpectQuads(const std::vector<cln::SeqScreenQuad>& p_krvGot, const std::vector<cln::SeqScreenQuad>& p_krvWant)
{
    // On a size mismatch this leaves the helper, so the loop cannot index past the shorter list.
    // The calling test carries on.
    ASSERT_EQ(p_krvGot.size(), p_krvWant.size());
    for (size_t i = 0; i < p_krvGot.size(); ++i) {
        EXPECT_EQ(p_krvGot[i].m_fLeft, p_krvWant[i].m_fLeft) << i;
        EXPECT_EQ(p_krvGot[i].m_fTop, p_krvWant[i].m_fTop) << i;
        EXPECT_EQ(p_krvGot[i].m_fRight, p_krvWant[i].m_fRight) << i;
        EXPECT_EQ(p_krvGot[i].m_fBottom, p_krvWant[i].m_fBottom) << i;
        EXPECT_EQ(p_krvGot[i].m_iColour, p_krvWant[i].m_iColour) << i;
    }
}

}  // namespace

TEST(SeqFilterFade, ShortFadesEndAtOnceAndFadeOutsContinueWithoutLowering)
{
    FilterBench xBench;
    CFXSeqFilterFade xFade;
    // A fade this short sets its final value in the call itself; the next Update brings the mode
    // back to idle.
    xFade.FadeOut(0.04f, 10.0, nullptr, false);
    EXPECT_EQ(xFade.GetValue(), 255);
    EXPECT_EQ(xFade.Update(false), 255);
    EXPECT_EQ(xFade.GetMode(), CFXSeqFilterFade::kiIdle);

    xFade.Reset();
    xFade.SetValue(128, false);
    xFade.FadeOut(2.0f, 10.0, nullptr, false);
    EXPECT_EQ(xFade.GetValue(), 128);
    // The start is moved back by the part already done, 128 / 255 of 2 s, to about 8.996. The fade
    // then runs on from 128 without a jump.
    EXPECT_NEAR(xFade.GetStartTime(), 10.0 - 128.0 / 255.0 * 2.0, 1e-9);
    // A value above the fade's own stays: a fade-out never lowers it.
    xFade.SetValue(200, false);
    xBench.At(10.1);
    // By its own timing the fade stands at about 140 here, since 1.104 of 2 s have passed, so the
    // higher 200 wins. At 11.0 its own value has reached 255.
    EXPECT_EQ(xFade.Update(false), 200);
    xBench.At(11.0);
    EXPECT_EQ(xFade.Update(false), 255);

    // Fading in from black: half-way after half the duration.
    xFade.FadeIn(2.0f, 20.0, nullptr, false);
    xBench.At(21.0);
    // 127.5 is cut to 127 before it is taken from 255, which gives 128.
    EXPECT_EQ(xFade.Update(false), 255 - 127);
    xBench.At(25.0);
    EXPECT_EQ(xFade.Update(false), 0);
    EXPECT_EQ(xFade.GetMode(), CFXSeqFilterFade::kiIdle);
}

TEST(SeqFilterFade, CallbacksRunOnceWhenReplacedOrFinishedAndAStandingClockFinishes)
{
    FilterBench xBench;
    g_iCalledA = 0;
    g_iCalledB = 0;
    CFXSeqFilterFade xFade;
    xFade.FadeOut(2.0f, 10.0, &CallA, false);
    EXPECT_EQ(g_iCalledA, 0);
    xFade.FadeIn(2.0f, 10.0, &CallB, false);
    // The replaced fade had not finished, but its callback still runs, so whoever waits for it is
    // not left hanging. The new fade's callback stays pending.
    EXPECT_EQ(g_iCalledA, 1);
    EXPECT_EQ(g_iCalledB, 0);
    // The clock stands (rate 0): the fade is done on its next update.
    ASSERT_TRUE(xBench.m_xHost.m_xTime.SetRate(0.0));
    // With a standing clock the fade would never end by time, so it jumps to its final value.
    // Passing true returns that value but holds the callback back; the next Update(false) runs it,
    // and later updates do not run it again.
    EXPECT_EQ(xFade.Update(true), 0);
    EXPECT_EQ(g_iCalledB, 0);
    EXPECT_EQ(xFade.Update(false), 0);
    EXPECT_EQ(g_iCalledB, 1);
    EXPECT_EQ(xFade.Update(false), 0);
    EXPECT_EQ(g_iCalledB, 1);
    EXPECT_EQ(g_iCalledA, 1);
}

TEST(SeqFilterFade, RenderDrawsBlackOfTheValueAndTheDesktopFollowsWhenAsked)
{
    FilterBench xBench;
    CFXSeqFilterFade xFade;
    xFade.InitRsc();
    ASSERT_EQ(xBench.m_xDevice.m_vsStreams.size(), 1u);
    // Twelve vertices and eighteen indices are room for three quads, at four corners and two
    // triangles each.
    EXPECT_EQ(xBench.m_xDevice.m_vsStreams[0], "ZEM::CFXSeqFilterFade::InitRsc ColorOverlay: 22 12/18");
    xFade.Render();
    EXPECT_TRUE(xFade.GetQuads().empty());
    xFade.SetValue(128, true);
    xFade.FadeOut(4.0f, 10.0, nullptr, true);
    xFade.Render();
    // The value becomes the alpha of a black quad over the whole target: 128 is 0x80.
    ExpectQuads(xFade.GetQuads(), {Quad(0, 0, 1024, 768, 0x80000000u)});
    // The desktop colour gets the opposite alpha, 255 - 128 = 0x7F, and keeps its lower three
    // bytes. This happens because the last argument of FadeOut asked for it.
    EXPECT_EQ(xBench.m_xDevice.m_iDesktop, 0x7F336699u);
    xFade.SetEnabled(false);
    xFade.Render();
    EXPECT_TRUE(xFade.GetQuads().empty());
}

TEST(SeqFilterWideScreen, BarsCoverWhatExceedsSixteenToNineAndMoveWithTime)
{
    struct Case
    {
        int32_t m_iWidth;
        int32_t m_iHeight;
        int32_t m_iBar;
    };
    // Each bar is half of what exceeds nine sixteenths of the width. For 1024 x 768 the picture is
    // 576 high, which leaves 192 and so 96 per bar; 1280 x 720 fits exactly and leaves 0.
    for (const Case& krCase : {Case{1024, 768, 96}, Case{1280, 720, 0}, Case{800, 600, 75}, Case{256, 256, 56}}) {
        EXPECT_EQ(CFXSeqFilterWideScreen::FullBarHeight(krCase.m_iWidth, krCase.m_iHeight), krCase.m_iBar);
    }
    FilterBench xBench;
    CFXSeqFilterWideScreen xBars;
    xBars.InitRsc();
    // The movement lasts 4 s from time 12, so at 14 the bars are half in and 48 high. Render
    // brings the fraction up to date itself; no separate update is needed.
    xBars.StartIn(4.0f, 12.0);
    xBench.At(14.0);
    xBars.Render();
    EXPECT_EQ(xBars.GetFraction(), 0.5f);
    ExpectQuads(xBars.GetQuads(), {Quad(0, 0, 1024, 48, 0xFF000000u), Quad(0, 720, 1024, 768, 0xFF000000u)});
    xBench.At(16.0);
    xBars.Render();
    // Idle means that the movement is over, not that the bars are gone: they are still drawn at
    // full height.
    EXPECT_EQ(xBars.GetMode(), CFXSeqFilterWideScreen::kiIdle);
    ExpectQuads(xBars.GetQuads(), {Quad(0, 0, 1024, 96, 0xFF000000u), Quad(0, 672, 1024, 768, 0xFF000000u)});
    // A movement without duration has finished.
    xBars.StartOut(0.0f, 16.0);
    EXPECT_EQ(xBars.UpdateFraction(), 0.0f);
    EXPECT_EQ(xBars.GetMode(), CFXSeqFilterWideScreen::kiIdle);
}

TEST(SeqFilterBitmap, OneEntryPerOwnerAndEntriesWithoutMaterialAreNotDrawn)
{
    FilterBench xBench;
    CFXSeqFilterBitmap xBitmap;
    EXPECT_FALSE(xBitmap.IsEnabled());
    xBitmap.SetEnabled(true);
    // Owners are told apart by address, so two variables of equal value are still two owners.
    const int32_t iOwnerA = 0;
    const int32_t iOwnerB = 0;
    (void)xBitmap.AddBitmap(&iOwnerA, 5, 10, 20, 1, 2);
    (void)xBitmap.AddBitmap(&iOwnerB, -1, 30, 30, 0, 0);
    (void)xBitmap.AddBitmap(&iOwnerA, 7, 100, 50, 3, 4);
    // The second call for owner A replaced its entry of material 5 and put the new one behind that
    // of owner B, which is why material 7 is found at index 1.
    ASSERT_EQ(xBitmap.GetEntries().size(), 2u);
    EXPECT_EQ(xBitmap.GetEntries()[1].m_iMaterial, 7);
    // The test makes no InitRsc call itself, yet the stream exists by now. It has room for one
    // quad.
    EXPECT_EQ(xBench.m_xDevice.m_vsStreams.back(), "ZEM::CFXSeqFilterBitmap::InitRsc ColorOverlay: 18 4/6");
    xBitmap.Render();
    // The arguments after the material are width, height, x and y: 100 x 50 at (3, 4) ends at
    // (103, 54). The entry of owner B has material -1 and yields neither a quad nor a draw call.
    ExpectQuads(xBitmap.GetQuads(), {Quad(3, 4, 103, 54, 0xFFFFFFFFu)});
    EXPECT_EQ(xBench.m_xDevice.m_vsDraws, std::vector<std::string>({"1 quads material 7"}));
    xBitmap.RemoveBitmap(&iOwnerA, true);
    EXPECT_EQ(xBitmap.FindBitmap(&iOwnerA), nullptr);
    EXPECT_NE(xBitmap.FindBitmap(&iOwnerB), nullptr);
}

TEST(SeqFilterSubTitle, LinesAreCentredStackedAndCutAtTheTextureEdge)
{
    FilterBench xBench;
    CFXSeqFilterSubTitle xSub;
    xSub.SetText(YStr("before textures"));
    // Without its textures the filter drops the text rather than keeping it for later, so InitRsc
    // has to come before SetText.
    EXPECT_TRUE(xSub.GetText().IsEmpty());
    xSub.InitRsc();
    // The separator is a backslash followed by the letter n, two characters in the text, and not a
    // real line break.
    xSub.SetText(YStr("AB\\nC"));
    EXPECT_EQ(xBench.m_xDevice.m_vsLines, std::vector<std::string>({"AB", "C"}));
    EXPECT_EQ(xSub.GetTextColour(), 0xFA00FF00u);
    const std::vector<uint32_t>& krvPixels = xSub.GetPixels();
    ASSERT_EQ(krvPixels.size(), 1024u * 128u);
    // Pixels lie row by row, 1024 to a row.
    const auto At = [&](int32_t x, int32_t y) { return krvPixels[static_cast<size_t>(y) * 1024 + x]; };
    // "AB" is 20 wide from 502, "C" 10 wide from 507 in the next 20 rows.
    EXPECT_EQ(At(501, 0), 0xFF000000u);
    EXPECT_NE(At(502, 0), 0xFF000000u);
    EXPECT_NE(At(521, 19), 0xFF000000u);
    EXPECT_EQ(At(522, 0), 0xFF000000u);
    EXPECT_EQ(At(506, 20), 0xFF000000u);
    EXPECT_NE(At(507, 39), 0xFF000000u);
    EXPECT_EQ(At(507, 40), 0xFF000000u);

    // Wider than the texture: from the left edge, cut at the right.
    xSub.SetText(YStr(std::string(110, 'W').c_str()));
    EXPECT_NE(xSub.GetPixels()[0], 0xFF000000u);
    EXPECT_NE(xSub.GetPixels()[1023], 0xFF000000u);

    xSub.Render();
    // The band covers the lowest 96 rows. The text quad keeps the texture's size of 1024 x 128, so
    // it reaches 32 rows below the screen.
    ExpectQuads(xSub.GetQuads(), {Quad(0, 672, 1024, 768, 0u), Quad(0, 672, 1024, 800, 0xFFFFFFFFu)});
    xBench.m_xDevice.m_iWidth = 800;
    xBench.m_xDevice.m_iHeight = 600;
    xSub.Render();
    // On a smaller target nothing is scaled: the band is still 96 high and the text quad is
    // centred, from (800 - 1024) / 2 = -112 to 912.
    ExpectQuads(xSub.GetQuads(), {Quad(0, 504, 800, 600, 0u), Quad(-112, 504, 912, 632, 0xFFFFFFFFu)});
}

TEST(SeqFilterSubTitle, BlendingKeepsReplacesOrMixesByTheSourceAlpha)
{
    std::vector<uint32_t> vTexture(1024u * 128u, 0xFF000000u);
    cln::SeqTextBlock xBlock;
    xBlock.m_iWidth = 3;
    xBlock.m_iHeight = 1;
    // The pitch is one more than the width, so the fourth pixel is padding and must not be drawn.
    xBlock.m_iPitch = 4;
    xBlock.m_vPixels = {0u, 0xFFFF0000u, 0x80FFFFFFu, 0xFFFFFFFFu};
    // The block starts two pixels before the end of the last row. The transparent pixel keeps the
    // background, the opaque one replaces it, and the third would land behind the end of the
    // buffer and is cut.
    CFXSeqFilterSubTitle::BlendLine(vTexture, xBlock, 1022, 127);
    EXPECT_EQ(vTexture[127u * 1024u + 1022u], 0xFF000000u);
    EXPECT_EQ(vTexture[127u * 1024u + 1023u], 0xFFFF0000u);
    // Off the texture's edges nothing is written.
    CFXSeqFilterSubTitle::BlendLine(vTexture, xBlock, -1, 128);
    CFXSeqFilterSubTitle::BlendLine(vTexture, xBlock, -2, 0);
    // Two pixels are cut at the left, so the half-transparent white lands on column 0. Alpha 0x80
    // over black gives 0x80 per channel, and the texture stays opaque. Column 1 would be the
    // padding pixel and stays black.
    EXPECT_EQ(vTexture[0], 0xFF808080u);
    EXPECT_EQ(vTexture[1], 0xFF000000u);
}

TEST(SeqScreenFilters, TheSetDrawsInChainOrderAndSurvivesAResourceReset)
{
    FilterBench xBench;
    cln::CSeqScreenFilters xFilters;
    xFilters.InitRsc();
    EXPECT_EQ(xBench.m_xDevice.m_vsStreams.size(), 4u);
    // The bitmap filter starts disabled, so without this call its entry would be missing from the
    // draws below.
    xFilters.EnableBitmapOverlay(true);
    const int32_t iOwner = 0;
    (void)xFilters.GetBitmap()->AddBitmap(&iOwner, 3, 10, 10, 0, 0);
    // A movement without duration is complete at the next update, so the bars are fully in when
    // drawn.
    xFilters.GetWideScreen()->StartIn(0.0f, 10.0);
    xFilters.GetSubTitle()->SetText(YStr("Hi"));
    xFilters.GetFade()->SetValue(255, false);
    xFilters.ReleaseRsc();
    // The filters' state must outlive their resources: the entry, the bars, the text and the fade
    // value are all set before the release and are expected in the draws after it.
    xFilters.InitRsc();
    xBench.m_xDevice.m_vsDraws.clear();
    xFilters.Render();
    // The order is bitmap, wide-screen bars, subtitle band with its text, then the fade. Coming
    // last, the fade darkens the subtitles as well.
    EXPECT_EQ(xBench.m_xDevice.m_vsDraws,
              std::vector<std::string>({"1 quads material 3", "2 quads material -1", "1 quads material -1", "text quad",
                                        "1 quads material -1"}));
    xFilters.ResetWideScreen();
    xFilters.ClearBitmapOverlay();
    EXPECT_EQ(xFilters.GetWideScreen()->GetFraction(), 0.0f);
    EXPECT_TRUE(xFilters.GetBitmap()->GetEntries().empty());
}
