// The demo data's panel script, the same text the demo runs: the panel
// tree and its values as the main job shows them.
#include "DemoPanelSource.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaGroupBox.h"
#include "wefa/wefaLine.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaStaticCtrl.h"

using namespace Weve;

namespace {

const char* const kpkPanelHolder = R"(
class CPanelHolder inherit CWindow
    var ^CDemoPanel m_pxPanel;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool Run()
        m_pxPanel = new CDemoPanel();
        AddChild(m_pxPanel);
        return true;
    endproc
endclass
)";

template <class T>
T* ChildAs(const CWindow* p_pkParent, int32_t p_iIndex)
{
    return p_pkParent != nullptr ? dynamic_cast<T*>(p_pkParent->GetChildWindow(p_iIndex)) : nullptr;
}

class DemoPanelScript : public wefatest::CScriptWindowTest
{};

}  // namespace

TEST_F(DemoPanelScript, BuildsThePanelTreeWithItsValues)
{
    ASSERT_EQ(Compile(std::string(kpkDemoPanelSource) + kpkPanelHolder), "");
    CWindow* pxHolder = MakeScriptWindow("CPanelHolder");
    ASSERT_NE(pxHolder, nullptr);
    ASSERT_EQ(pxHolder->GetScriptObject()->CallMethod("Run", SScriptArgs()), kiScriptTrue);
    ASSERT_EQ(pxHolder->NumChildWindows(), 1);

    const YColor xWhite(255, 255, 255, 255);
    auto* pxPanel = ChildAs<CPane>(pxHolder, 0);
    ASSERT_NE(pxPanel, nullptr);
    EXPECT_EQ(pxPanel->GetPos().x, 20);
    EXPECT_EQ(pxPanel->GetPos().y, 20);
    EXPECT_EQ(pxPanel->GetWidth(), 320);
    EXPECT_EQ(pxPanel->GetHeight(), 240);
    EXPECT_EQ(pxPanel->GetColor(), YColor(32, 64, 128, 255));
    ASSERT_EQ(pxPanel->NumChildWindows(), 4);

    auto* pxTitle = ChildAs<CStaticCtrl>(pxPanel, 0);
    ASSERT_NE(pxTitle, nullptr);
    EXPECT_STREQ(pxTitle->GetText().c_str(), "Controls");
    EXPECT_EQ(pxTitle->GetTextColor(), xWhite);
    EXPECT_EQ(pxTitle->GetBackgroundType(), BT_None);
    EXPECT_EQ(pxTitle->GetWidth(), 300);
    auto* pxLine = ChildAs<CLine>(pxPanel, 1);
    ASSERT_NE(pxLine, nullptr);
    EXPECT_EQ(pxLine->GetLength(), 300);
    EXPECT_GT(pxLine->GetPos().y, pxTitle->GetPos().y);
    auto* pxStatus = ChildAs<CGroupBox>(pxPanel, 2);
    ASSERT_NE(pxStatus, nullptr);
    EXPECT_STREQ(pxStatus->GetText().c_str(), "Status");
    ASSERT_EQ(pxStatus->NumChildWindows(), 1);
    auto* pxText = ChildAs<CStaticCtrlEx>(pxStatus, 0);
    ASSERT_NE(pxText, nullptr);
    EXPECT_STREQ(pxText->GetText().c_str(), "game mode started");
    EXPECT_TRUE(pxText->GetTextOutline());
    EXPECT_EQ(pxText->GetWidth(), 280);
    auto* pxEdit = ChildAs<CEdit>(pxPanel, 3);
    ASSERT_NE(pxEdit, nullptr);
    EXPECT_STREQ(pxEdit->GetText().c_str(), "type here");
    EXPECT_FALSE(pxEdit->GetMultiLine());
    EXPECT_EQ(pxEdit->GetWidth(), 300);
    EXPECT_GT(pxEdit->GetPos().y, pxStatus->GetPos().y + pxStatus->GetHeight());
    EXPECT_EQ(m_iScriptErrors, 0);
}
