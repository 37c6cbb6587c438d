// The directory list over the real folder listings: a folder tree made in
// the temporary folder lists ".." and its folders case-blind before the
// filtered files, entering a folder and going up again.
#include "../ControlTestSupport.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaDirList.h"
#include "yem/yFileScan.h"

#include <filesystem>
#include <string>

using namespace Weve;
using namespace wefatest;

namespace {

class DirListWin : public CControlTest
{
protected:
    static std::string Texts(const CList* p_pkList)
    {
        std::string sTexts;
        for (int32_t i = 0; i < p_pkList->NumItems(); ++i) {
            sTexts += (i == 0 ? "" : "|") + std::string(p_pkList->GetItem(i).c_str());
        }
        return sTexts;
    }
};

}  // namespace

TEST_F(DirListWin, ARealFolderTreeListsFoldersThenFilteredFiles)
{
    const tltest::CTempDir xDir("dirlist");
    ASSERT_TRUE(xDir.Write("b/inner.tga", "i"));
    ASSERT_TRUE(xDir.Write("A/keep.txt", "k"));
    ASSERT_TRUE(xDir.Write("c/x.txt", "x"));
    ASSERT_TRUE(xDir.Write("x.TGA", "1"));
    ASSERT_TRUE(xDir.Write("y.bmp", "2"));
    ASSERT_TRUE(xDir.Write("readme", "3"));
    m_xPlatform.m_pxScan = &GetFileScanSystem();
    const std::string sBase = xDir.Path().string();
    auto* pxList = Add<CDirList>(YPnt(10, 10), YStr(sBase.c_str()));
    YStr sExpected(sBase.c_str());
    sExpected.Replace('\\', '/');
    sExpected += "/";
    EXPECT_EQ(pxList->GetPath(), sExpected);
    EXPECT_EQ(Texts(pxList), "..|A|b|c|readme|x.TGA|y.bmp");
    pxList->SetFilterRule("Targa", "*.tga");
    EXPECT_EQ(Texts(pxList), "..|A|b|c|x.TGA");
    // Entering "b", then up again; the base path hides the way up.
    pxList->Select(2);
    pxList->OpenSelected();
    EXPECT_EQ(pxList->GetPath(), sExpected + "b/");
    EXPECT_EQ(Texts(pxList), "..|inner.tga");
    pxList->ChangeToParentDir();
    EXPECT_EQ(pxList->GetPath(), sExpected);
    ASSERT_TRUE(pxList->SetBasePath(YStr(sBase.c_str())));
    EXPECT_EQ(Texts(pxList), "A|b|c|x.TGA");
    // A file row reports itself and keeps the path.
    pxList->Select(3);
    pxList->OpenSelected();
    Mgr().Tick();
    EXPECT_EQ(pxList->GetPath(), sExpected);
    EXPECT_EQ(pxList->GetSelectedItemPath(), sExpected + "x.TGA");
}
