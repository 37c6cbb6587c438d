/*
 * Checks how the atlas manager turns the lines of a .tai text file into named entries, pages and
 * rectangles. A fixture wires a fresh manager to a recording owner, so a page load shows as a path
 * in a list and as a texture index counted from 100. Three of the tests write text files to a
 * temporary folder and load them, then look entries up by name and compare page, index and
 * rectangle. The line-form test hands single lines straight to the parser.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskTextureAtlasMgr.h"

#include "testing/tlLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Stands in for the texture manager: hands out indices 100, 101, ... and
// records every page path it was asked to load.
class CRecordingAtlasOwner : public ITextureAtlasOwner
{
public:
    int32_t LoadTexture(const char* p_pkPath, int32_t p_iFormatKind, bool p_bReload, int32_t p_iMipLevels,
                        int32_t p_iKind) override
    {
        // These checks pin the arguments the manager must pass for a page, so a change to one of
        // them fails in each test that loads a page.
        EXPECT_EQ(p_iFormatKind, 0);
        EXPECT_FALSE(p_bReload);
        EXPECT_EQ(p_iMipLevels, 0);
        EXPECT_EQ(p_iKind, 1);
        m_vsLoaded.push_back(p_pkPath);
        // The path is already in the list here, hence the -1: the first load has size 1 and gives
        // 100 + 1 - 1 = 100.
        return 100 + static_cast<int32_t>(m_vsLoaded.size()) - 1;
    }

    std::vector<std::string> m_vsLoaded;
};

class TextureAtlasMgrTest : public ::testing::Test
{
protected:
    // The manager is handed the owner's address. The owner is declared before the manager, so it
    // is built first and destroyed last.
    TextureAtlasMgrTest() { m_xMgr.SetTextureMgr(&m_xOwner); }

    YStr Write(const char* p_pkName, const std::string& p_krText)
    {
        EXPECT_TRUE(m_xDir.Write(p_pkName, p_krText));
        return YStr((m_xDir / p_pkName).string().c_str());
    }

    std::vector<float> Rect(const char* p_pkName) const
    {
        // Filled with -1, which no test expects, so a rectangle left unwritten shows up in the
        // comparison.
        float afRect[4] = {-1, -1, -1, -1};
        EXPECT_TRUE(m_xMgr.GetEntryRect(m_xMgr.FindEntry(YStr(p_pkName)), afRect)) << p_pkName;
        return {afRect[0], afRect[1], afRect[2], afRect[3]};
    }

    vesktest::CTempDir m_xDir{"vesk_atlas"};
    CRecordingAtlasOwner m_xOwner;
    CTextureAtlasMgr m_xMgr;
    tltest::CLogCapture m_xLog;
};

}  // namespace

TEST_F(TextureAtlasMgrTest, PathsAreReadOnceAlsoWhenMissing)
{
    const YStr sMissing((m_xDir / "none_(0064).tai").string().c_str());
    m_xMgr.LoadTextureAtlas(sMissing);
    m_xMgr.LoadTextureAtlas(sMissing);
    const std::string sLine =
        "CTextureAtlasMgr::LoadTextureAtlas: TextureAtlas '" + std::string(sMissing.c_str()) + "' not found";
    // Two loads leave one log line, so a path that was not found is remembered too and not tried
    // again.
    EXPECT_EQ(tltest::CLogCapture::Texts(CTextureAtlasMgr::kpkLogChannel), std::vector<std::string>{sLine});

    const YStr sPath = Write("a.tai", "Sub\\One.tga page.tga x x 0.5 0.25 x 0.5 0.5\n");
    m_xMgr.LoadTextureAtlas(sPath);
    m_xMgr.LoadTextureAtlas(sPath);
    EXPECT_EQ(m_xMgr.NumEntries(), 1);
    EXPECT_EQ(m_xOwner.m_vsLoaded.size(), 1u);
}

TEST_F(TextureAtlasMgrTest, PagesLoadOnceAndLaterLinesWin)
{
    // The fifth, sixth, eighth and ninth words form the rectangle. The second "one.tga" line
    // replaces the first, with a new page and a new rectangle.
    m_xMgr.LoadTextureAtlas(Write("a.tai", "one.tga Pages\\Big.TGA x x 0 0 x 0.5 0.5\n"
                                           "two.tga pages/big.tga x x 0.5 0 x 0.5 0.5\n"
                                           "one.tga other.tga x x 0.25 0.75 x 0.125 0.125\n"));
    m_xMgr.LoadTextureAtlas(Write("b.tai", "three.tga PAGES/BIG.tga,x,x,0,0.5,x,0.5,0.5\n"));
    // The page loads under its first spelling, exactly as written.
    EXPECT_EQ(m_xOwner.m_vsLoaded, (std::vector<std::string>{"Pages\\Big.TGA", "other.tga"}));
    // Case and slash direction do not make a new page, and commas part words as blanks do, so
    // three spellings of big.tga in two files count as one page.
    EXPECT_EQ(m_xMgr.NumPages(), 2);
    EXPECT_EQ(m_xMgr.GetEntryPage(m_xMgr.FindEntry("two.tga")), m_xMgr.GetEntryPage(m_xMgr.FindEntry("three.tga")));
    EXPECT_EQ(m_xMgr.GetEntryTextureIndex(m_xMgr.FindEntry("three.tga")), 100);
    EXPECT_EQ(m_xMgr.GetEntryTextureIndex(m_xMgr.FindEntry("one.tga")), 101);
    EXPECT_EQ(Rect("one.tga"), (std::vector<float>{0.25f, 0.75f, 0.125f, 0.125f}));
    EXPECT_TRUE(m_xMgr.IsPageTexture(100));
    EXPECT_FALSE(m_xMgr.IsPageTexture(7));
}

TEST_F(TextureAtlasMgrTest, LineFormsAndNames)
{
    struct SCase
    {
        const char* m_pkLine;
        bool m_bEntry;
    };
    // Exactly nine words make an entry. A blank before the line's end counts as a further word,
    // the newline may be absent, and "#" marks a comment only in the first column.
    const SCase axCases[] = {
        {"Effects\\Big\\Foo.TGA page.tga a b 0.5 0.5 c 0.5 0.5\n", true},
        {"nine page.tga a b 1 1 c 1 1", true},
        {"eight page.tga a b 1 1 c 1\n", false},
        {"ten page.tga a b 1 1 c 1 1 1\n", false},
        {"trailing page.tga a b 1 1 c 1 1 \n", false},
        {"#comment page.tga a b 1 1 c 1 1\n", false},
        {" #blank page.tga a b 1 1 c 1 1\n", true},
        {"", false},
    };
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(m_xMgr.ParseLine(krCase.m_pkLine), krCase.m_bEntry) << krCase.m_pkLine;
    }
    EXPECT_GE(m_xMgr.FindEntry("effects/big/foo.tga"), 0);
    // Look-ups take the name as given.
    EXPECT_EQ(m_xMgr.FindEntry("Effects\\Big\\Foo.TGA"), -1);
    EXPECT_GE(m_xMgr.FindEntry("#blank"), 0);
    EXPECT_EQ(m_xMgr.FindEntry("#comment"), -1);
}

TEST_F(TextureAtlasMgrTest, HostileNumbersAndLinesAreHandled)
{
    // Values that are not finite or not numbers become 0, and "0.5xyz" keeps its leading 0.5.
    std::string sText = "nan page.tga a b nan inf c -inf 1e999\n";
    sText += "junk page.tga a b abc 0.5xyz c .25 -0\n";
    sText += std::string(10000, 'q') + "\n";
    sText += std::string(126, ' ') + "x,y,z\n";
    m_xMgr.LoadTextureAtlas(Write("h.tai", sText));
    EXPECT_EQ(Rect("nan"), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(Rect("junk"), (std::vector<float>{0, 0.5f, 0.25f, 0}));
    EXPECT_EQ(m_xMgr.NumEntries(), 2);
    float afRect[4] = {9, 9, 9, 9};
    // With two entries, 0 and 1 are the valid indices; 2 is the first one past the end.
    for (int32_t iBad : {-1, 2, 1 << 30}) {
        EXPECT_FALSE(m_xMgr.GetEntryRect(iBad, afRect));
        EXPECT_EQ(m_xMgr.GetEntryPage(iBad), -1);
        EXPECT_EQ(m_xMgr.GetEntryTextureIndex(iBad), -1);
    }
    // A refused index leaves the caller's array as it was.
    EXPECT_EQ(afRect[0], 9);
}
