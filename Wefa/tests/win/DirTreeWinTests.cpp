// The directory tree over the real folder listings: a folder tree made in
// the temporary folder is read with folders first, each group in byte
// order, and a missing base path keeps the tree.
#include "../ControlTestSupport.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaDirTree.h"
#include "yem/yFileScan.h"

#include <filesystem>
#include <string>

using namespace Weve;
using namespace wefatest;

namespace {

class DirTreeWin : public CControlTest
{
protected:
    // Joins the texts of an item's children with "|" in child order, so that one string comparison
    // checks names, order and count together. An item without children gives an empty string.
    static std::string Texts(const CTreeCtrl* p_pkTree, int32_t p_iItem)
    {
        std::string sTexts;
        for (int32_t i = 0; i < p_pkTree->ItemNumChildren(p_iItem); ++i) {
            sTexts +=
                (i == 0 ? "" : "|") + std::string(p_pkTree->GetItemText(p_pkTree->GetChildItem(p_iItem, i)).c_str());
        }
        return sTexts;
    }
};

}  // namespace

TEST_F(DirTreeWin, AFolderTreeIsReadInByteOrderWithFoldersFirst)
{
    const tltest::CTempDir xDir("dirtree");
    ASSERT_TRUE(xDir.Write("Games/Data/x.bin", "x"));
    ASSERT_TRUE(xDir.Write("beta/y.txt", "y"));
    ASSERT_TRUE(xDir.Write("zeta.txt", "z"));
    ASSERT_TRUE(xDir.Write("Alpha.txt", "a"));
    // The real folder listing is put into the platform before the tree is added and given its base
    // path.
    m_xPlatform.m_pxScan = &GetFileScanSystem();
    auto* pxTree = Add<CDirTree>();
    const std::string sBase = xDir.Path().string();
    // The path goes in with backslashes and one at its end; the top item is expected with forward
    // slashes and none at the end.
    ASSERT_TRUE(pxTree->SetBasePath((sBase + "\\").c_str()));
    const int32_t iTop = pxTree->GetChildItem(0, 0);
    YStr sExpected(sBase.c_str());
    sExpected.Replace('\\', '/');
    EXPECT_EQ(pxTree->GetItemText(iTop), sExpected);
    pxTree->GetBasicTree()->SetExpanded(pxTree->NodeOf(iTop, false), true);
    // Byte order puts "G" (0x47) before "b" (0x62), so Games precedes beta, where a case-blind
    // order would swap them.
    EXPECT_EQ(Texts(pxTree, iTop), "Games|beta|Alpha.txt|zeta.txt");
    const int32_t iGames = pxTree->GetChildItem(iTop, 0);
    pxTree->GetBasicTree()->SetExpanded(pxTree->NodeOf(iGames, false), true);
    EXPECT_EQ(Texts(pxTree, iGames), "Data");
    EXPECT_EQ(pxTree->GetItemPath(pxTree->GetChildItem(iGames, 0)), sExpected + "/Games/Data");
    // The refused path returns false, and the top item must keep its index.
    EXPECT_FALSE(pxTree->SetBasePath((sBase + "\\missing").c_str()));
    EXPECT_EQ(pxTree->GetChildItem(0, 0), iTop);
}
