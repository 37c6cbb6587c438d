/*
 * Checks how texts are packed into 128 x 128 atlas pages and how the texture manager hands them
 * out by handle. The first test works on CTextureAtlas directly with made-up bitmaps, so positions
 * and stored pixels can be predicted. The others ask the manager for texts by string, font and
 * size. Equal requests share one counted handle, and a page goes away once its last text is
 * released, so these tests check that no page is left.
 */
#include "TextureMgrRig.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskTextureAtlas.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vesk;

namespace {

class TextTextureTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_xRig.Start()); }

    CTextureMgr& Mgr() { return m_xRig.m_xTextures; }

    // A text bitmap whose every pixel has the given bytes 0, 1 and 2.
    static std::vector<uint8_t> Bitmap(uint8_t p_iBlue, uint8_t p_iGreen, uint8_t p_iRed)
    {
        // Three bytes a pixel and no alpha. The loop writes up to i + 2 without a check, so it
        // relies on the total size being a multiple of 3.
        std::vector<uint8_t> vcBitmap(CTextShelf::kiBitmapPitch * CTextShelf::kiPageSize);
        for (size_t i = 0; i < vcBitmap.size(); i += 3) {
            vcBitmap[i] = p_iBlue;
            vcBitmap[i + 1] = p_iGreen;
            vcBitmap[i + 2] = p_iRed;
        }
        return vcBitmap;
    }

    // The staging pixel as stored (bytes 0..3 in one word).
    static uint32_t StagingPixel(CTextureAtlas& p_rxPage, int32_t p_iX, int32_t p_iY)
    {
        // The address is found with the pitch the lock reports, as a row may be longer than 128 *
        // 4 bytes. A failed lock gives a marker that matches no expected pixel and whose top byte
        // isn't 0xFF, so it can't pass for opaque text. The surface is unlocked again before
        // returning so that the next call can lock it.
        int32_t iPitch = 0;
        void* pBits = nullptr;
        if (!p_rxPage.GetStaging()->LockRect(iPitch, pBits, false)) {
            return 0xDEADBEEF;
        }
        const uint32_t iPixel = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pBits) + p_iY * iPitch + p_iX * 4);
        p_rxPage.GetStaging()->UnlockRect();
        return iPixel;
    }

    vesktest::CTextureMgrRig m_xRig;
};

}  // namespace

TEST_F(TextTextureTest, PagesPackInRowsAndKeepTheirHoles)
{
    const std::vector<uint8_t> vcBitmap = Bitmap(1, 0, 0);
    CTextTexture axTexts[5];
    CTextureAtlas xPage;
    // A page takes no text before it has its staging surface. CreateStaging makes that and places
    // the first text in the same call.
    EXPECT_FALSE(xPage.Place(60, 20, vcBitmap.data(), &axTexts[0]));
    ASSERT_TRUE(xPage.CreateStaging(m_xRig.m_pxDevice, 60, 20, vcBitmap.data(), &axTexts[0]));
    ASSERT_TRUE(xPage.Place(60, 20, vcBitmap.data(), &axTexts[1]));
    ASSERT_TRUE(xPage.Place(60, 20, vcBitmap.data(), &axTexts[2]));
    // Two texts fill 60 + 60 = 120 of 128 pixels. A third would end at 180, so it opens a new row
    // below the first, at 20.
    const float afExpected[][2] = {{0, 0}, {60, 0}, {0, 20}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(axTexts[i].m_fLeft, afExpected[i][0] / 128.0f) << i;
        EXPECT_EQ(axTexts[i].m_fTop, afExpected[i][1] / 128.0f) << i;
        EXPECT_EQ(axTexts[i].m_fRight, (afExpected[i][0] + 60) / 128.0f) << i;
        EXPECT_EQ(axTexts[i].m_fBottom, (afExpected[i][1] + 20) / 128.0f) << i;
        EXPECT_EQ(axTexts[i].GetAtlas(), &xPage);
        EXPECT_EQ(axTexts[i].m_xPageTexture.Get(), xPage.GetPageTexture());
    }
    // (1, 0, 0) turns opaque with its bytes swapped; black stays clear.
    EXPECT_EQ(StagingPixel(xPage, 0, 0), 0xFF010000u);
    EXPECT_EQ(StagingPixel(xPage, 127, 127), 0u);
    // Right of the third text, which ends at x = 60, and below the second, which ends at y = 20.
    EXPECT_EQ(StagingPixel(xPage, 70, 30), 0u);

    // Remove answers true only when it leaves the page empty. Removing the same text twice changes
    // nothing more.
    EXPECT_FALSE(xPage.Remove(&axTexts[1]));
    EXPECT_FALSE(xPage.Remove(&axTexts[1]));
    ASSERT_TRUE(xPage.Place(60, 20, vcBitmap.data(), &axTexts[3]));
    // The new text goes behind the third one, at (60, 20), although the removed one left a hole of
    // the same size at (60, 0).
    EXPECT_EQ(axTexts[3].m_fLeft, 60.0f / 128.0f);
    EXPECT_EQ(axTexts[3].m_fTop, 20.0f / 128.0f);
    // One pixel too wide for any row. The next is too high: the second row has no 60 pixels left,
    // and a third would start at 40 and end at 140.
    EXPECT_FALSE(xPage.Place(129, 1, vcBitmap.data(), &axTexts[4]));
    EXPECT_FALSE(xPage.Place(60, 100, vcBitmap.data(), &axTexts[4]));
    EXPECT_EQ(axTexts[4].GetAtlas(), nullptr);
    // The fourth text still stands on the page, so only its own removal below reports an empty
    // one.
    for (int i : {0, 2}) {
        EXPECT_FALSE(xPage.Remove(&axTexts[i]));
    }
    EXPECT_TRUE(xPage.Remove(&axTexts[3]));

    CTextureAtlas xFull;
    ASSERT_TRUE(xFull.CreateStaging(m_xRig.m_pxDevice, 128, 128, vcBitmap.data(), &axTexts[4]));
    EXPECT_FALSE(xFull.Place(128, 128, vcBitmap.data(), &axTexts[4]));
    const std::vector<uint8_t> vcBlack = Bitmap(0, 0, 0);
    CTextureAtlas xBlack;
    ASSERT_TRUE(xBlack.CreateStaging(m_xRig.m_pxDevice, 4, 4, vcBlack.data(), &axTexts[4]));
    // Black stays clear inside a placed text too, not just on unused parts of the page.
    EXPECT_EQ(StagingPixel(xBlack, 0, 0), 0u);
}

TEST_F(TextTextureTest, EqualRequestsShareOneTextUntilTheLastRelease)
{
    const uint32_t iHello = Mgr().CreateTextTexture("Hello", "Arial", 10);
    ASSERT_NE(iHello, 0u);
    // The second equal request adds a reference to the same text, so iHello needs two releases
    // below.
    EXPECT_EQ(Mgr().CreateTextTexture("Hello", "Arial", 10), iHello);
    const uint32_t iBig = Mgr().CreateTextTexture("Hello", "Arial", 12);
    ASSERT_NE(iBig, 0u);
    EXPECT_NE(iBig, iHello);
    // Font names are compared with their case, so this is a third text. Its handle isn't kept, but
    // its reference stays until it is released further down.
    EXPECT_NE(Mgr().CreateTextTexture("Hello", "arial", 10), iHello);
    EXPECT_EQ(Mgr().NumTextPages(), 1);
    EXPECT_EQ(Mgr().CreateTextTexture("", "Arial", 10), 0u);

    CTextTexture* pxHello = Mgr().GetTextTexture(iHello);
    ASSERT_NE(pxHello, nullptr);
    EXPECT_EQ(pxHello->m_iLines, 1);
    EXPECT_GT(pxHello->m_iWidth, 0);
    EXPECT_EQ(pxHello->m_iHandle, iHello);
    Mgr().ReleaseHandle(iHello);
    // One of two references is gone, so the same object must still answer.
    EXPECT_EQ(Mgr().GetTextTexture(iHello), pxHello);
    Mgr().ReleaseHandle(iHello);
    EXPECT_EQ(Mgr().GetTextTexture(iHello), nullptr);
    // Stale and absent handles are ignored.
    for (uint32_t iBad : {iHello, 0xFFFFFFFFu, 0u, 0x12345u}) {
        Mgr().ReleaseHandle(iBad);
        EXPECT_EQ(Mgr().GetTextTexture(iBad), nullptr);
    }
    EXPECT_NE(Mgr().GetTextTexture(iBig), nullptr);
    // Asking again is the way back to the handle dropped above. It raises the count to two, hence
    // the two releases.
    const uint32_t iLower = Mgr().CreateTextTexture("Hello", "arial", 10);
    Mgr().ReleaseHandle(iLower);
    Mgr().ReleaseHandle(iLower);
    Mgr().ReleaseHandle(iBig);
    EXPECT_EQ(Mgr().NumTextPages(), 0);
}

TEST_F(TextTextureTest, GdiTextIsOpaqueOnlyInsideItsRectangle)
{
    // A first text moves the second one off the page's corner.
    const uint32_t iFirst = Mgr().CreateTextTexture("First", "Arial", 10);
    const uint32_t iText = Mgr().CreateTextTexture("Tessaland 42", "Arial", 10);
    ASSERT_NE(iText, 0u);
    CTextTexture* pxText = Mgr().GetTextTexture(iText);
    CTextureAtlas* pxPage = pxText->GetAtlas();
    ASSERT_NE(pxPage, nullptr);
    // Turns texture coordinates back into pixels. Whole pixels divided by 128 are exact in a
    // float, so the cast doesn't lose one.
    const int32_t iLeft = static_cast<int32_t>(pxText->m_fLeft * 128.0f);
    const int32_t iTop = static_cast<int32_t>(pxText->m_fTop * 128.0f);
    EXPECT_EQ(static_cast<int32_t>(pxText->m_fRight * 128.0f) - iLeft, pxText->m_iWidth);
    EXPECT_EQ(static_cast<int32_t>(pxText->m_fBottom * 128.0f) - iTop, pxText->m_iHeight);
    int32_t iInside = 0;
    int32_t iOutside = 0;
    // The scan starts at the first text's right edge, so that its glyphs aren't counted as strays
    // of the second.
    const int32_t iFirstRight = static_cast<int32_t>(Mgr().GetTextTexture(iFirst)->m_fRight * 128.0f);
    for (int32_t iY = 0; iY < 128; ++iY) {
        for (int32_t iX = iFirstRight; iX < 128; ++iX) {
            // The top byte is the alpha, which is 0xFF on glyph pixels and 0 elsewhere.
            if ((StagingPixel(*pxPage, iX, iY) >> 24) != 0xFF) {
                continue;
            }
            const bool bIn =
                iX >= iLeft && iX < iLeft + pxText->m_iWidth && iY >= iTop && iY < iTop + pxText->m_iHeight;
            ++(bIn ? iInside : iOutside);
        }
    }
    // A blank text would have no strays either, so some opaque pixels must be found as well.
    EXPECT_GT(iInside, 20);
    EXPECT_EQ(iOutside, 0);

    // Too long for one line: wrapped to the page width.
    const uint32_t iLong = Mgr().CreateTextTexture(YStr(std::string(60, 'W').c_str()), "Arial", 10);
    ASSERT_NE(iLong, 0u);
    EXPECT_EQ(Mgr().GetTextTexture(iLong)->m_iWidth, 128);
    EXPECT_GT(Mgr().GetTextTexture(iLong)->m_iLines, 1);
    EXPECT_EQ(Mgr().CreateTextTexture("x", "Arial", 200), 0u);
    for (uint32_t iHandle : {iFirst, iText, iLong}) {
        Mgr().ReleaseHandle(iHandle);
    }
    EXPECT_EQ(Mgr().NumTextPages(), 0);
}

TEST_F(TextTextureTest, TextPagesSurviveADeviceReset)
{
    const uint32_t iText = Mgr().CreateTextTexture("Reset", "Arial", 10);
    ASSERT_NE(iText, 0u);
    CTextTexture* pxText = Mgr().GetTextTexture(iText);
    // Direct3D refuses to reset while a default-pool page lives.
    m_xRig.m_xRig.Mgr().ResetDevice();
    // A refused reset is told by its log line, as the call's result isn't looked at here.
    EXPECT_FALSE(tltest::CLogCapture::Has("Device couldn't be reseted!"));
    ASSERT_NE(pxText->m_xPageTexture.Get(), nullptr);
    // The page and each of its texts hold the page texture. All of them have to let go before the
    // reset, and afterwards the text must have the page's new one, not one of its own.
    EXPECT_EQ(pxText->m_xPageTexture.Get(), pxText->GetAtlas()->GetPageTexture());
    const uint32_t iMore = Mgr().CreateTextTexture("More", "Arial", 10);
    ASSERT_NE(iMore, 0u);
    // The page still takes new texts after the reset, next to those it already had.
    EXPECT_EQ(Mgr().GetTextTexture(iMore)->GetAtlas(), pxText->GetAtlas());
    Mgr().ReleaseHandle(iText);
    Mgr().ReleaseHandle(iMore);
    EXPECT_EQ(Mgr().NumTextPages(), 0);
}

TEST_F(TextTextureTest, FullHandleTableGivesNoText)
{
    YHandleTable<CTextTexture*>& rxTable = Mgr().GetTextTable();
    // Fills the table with null entries until it refuses one, so that the next text can't get a
    // handle.
    while (rxTable.Add(nullptr) != YHandleTable<CTextTexture*>::kiNoHandle) {
    }
    EXPECT_EQ(Mgr().CreateTextTexture("Full", "Arial", 10), 0u);
    EXPECT_TRUE(tltest::CLogCapture::Has("Text texture table full"));
    // The failed request must not leave behind a page that no handle could ever free.
    EXPECT_EQ(Mgr().NumTextPages(), 0);
    // Takes the null entries out again before the manager is torn down.
    rxTable.Clear();
}
