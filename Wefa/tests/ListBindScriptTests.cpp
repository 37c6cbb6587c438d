// The list box as scripts use it: a probe window makes lists with "new"
// and calls their methods, one case per call; a script subclass receives
// the list's events through its methods.
#include "ControlTestSupport.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaDirList.h"
#include "wefa/wefaItemData.h"
#include "wefa/wefaList.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"

#include <string>

namespace {

using namespace Weve;

// Case 1 of Run builds what the later cases use, so it has to run before them. It adds four
// children in a fixed order, the filled list, the empty one, CListSub and CDirSub, and the C++
// tests fetch them by that index, 0 to 3. Each case answers by joining its results into the window
// text. B turns a bool into "1" or "0" for that text, and m_iHovered starts at -5, which is
// neither a row nor -1, so a hover call that never came would show.
const char* const kpkListProbe = R"(
class CListSub inherit CList
    export var int m_iSelects;
    export var int m_iHovered;
    export constructor()
        m_iSelects = 0;
        m_iHovered = -5;
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnSelect()
        m_iSelects = m_iSelects + 1;
        return true;
    endproc
    export proc bool OnHoverItem(int p_iItem)
        m_iHovered = p_iItem;
        return true;
    endproc
endclass

class CDirSub inherit CDirList
    export var int m_iDouble;
    export constructor()
        m_iDouble = 0;
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnLButtonDoubleClick()
        m_iDouble = m_iDouble + 1;
        return true;
    endproc
endclass

class CListProbe inherit CWindow
    var ^CList m_pxList;
    var ^CList m_pxEmpty;
    var ^CListSub m_pxSub;
    var ^CDirSub m_pxDir;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    proc string B(bool p_b)
        if (p_b) then
            return "1";
        endif
        return "0";
    endproc
    export proc bool Run(int p_iCase)
        var int iIt;
        var int i;
        var string sValue;
        var ^CItemData pxData;
        var point xPos = {10, 10};
        if (p_iCase == 1) then
            m_pxList = new CList(xPos, true, true);
            AddChild(m_pxList);
            m_pxEmpty = new CList();
            AddChild(m_pxEmpty);
            m_pxSub = new CListSub();
            AddChild(m_pxSub);
            m_pxDir = new CDirSub();
            AddChild(m_pxDir);
            for (i = 0) cond (i < 7) iter (i++) do
                m_pxList^.AddItem("r" + i.ToString());
            endfor
            SetText(m_pxList^.NumItems().ToString() + B(m_pxList^.GetAllowMultiSelection()));
        endif
        if (p_iCase == 2) then
            m_pxList^.Select(2);
            m_pxList^.Select(5, false);
            m_pxList^.StartIterateSelectedItems(iIt);
            sValue = iIt.ToString();
            while (m_pxList^.IterateSelectedItems(iIt)) do
                sValue = sValue + " " + iIt.ToString();
            endwhile
            sValue = sValue + " " + iIt.ToString();
            m_pxEmpty^.StartIterateSelectedItems(iIt);
            SetText(sValue + " " + B(m_pxEmpty^.IterateSelectedItems(iIt)));
        endif
        if (p_iCase == 3) then
            SetText(B(m_pxList^.GetItemBitmap(0).IsNull()) + B(m_pxList^.GetItemBitmap(-1).IsNull()));
        endif
        if (p_iCase == 4) then
            pxData = m_pxList^.GetItemData(0);
            SetText(B(pxData != null) + B(cast<CItemDataString>(pxData) == null));
        endif
        if (p_iCase == 5) then
            m_pxSub^.AddItem("a");
            m_pxSub^.AddItem("b");
            m_pxSub^.Select(1);
            m_pxSub^.HoverItem(1);
            SetText(m_pxSub^.m_iSelects.ToString() + " " + m_pxSub^.m_iHovered.ToString());
        endif
        if (p_iCase == 6) then
            m_pxList^.Select(0, 6);
            m_pxList^.Swap(-1, 2147483647);
            m_pxList^.Select(-1, 2147483647);
            SetText(m_pxList^.GetNumberOfSelectedItems().ToString() + m_pxList^.GetSelectedItemAsString());
        endif
        if (p_iCase == 7) then
            m_pxDir^.SetBasePath("C:/Games");
            SetText(m_pxDir^.GetPath() + " " + m_pxDir^.GetBasePath() + " " + m_pxDir^.m_iDouble.ToString());
        endif
        return true;
    endproc
endclass
)";

class ListBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        // An ASSERT inside StartProbe only leaves StartProbe itself, so the wrapper is needed to
        // end SetUp when the script class did not start.
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkListProbe, "CListProbe"));
        // "71" is seven rows, r0 to r6, followed by 1 for the multi-selection flag passed to the
        // constructor.
        ASSERT_EQ(Run(1), "71");
    }
};

}  // namespace

TEST_F(ListBindScript, TheSelectionIteratorWalksTheSelectedRows)
{
    // Starting sets the iterator to -1, the steps give 2 and 5, and the failing last step leaves
    // it at the row count, 7. The final 0 is the empty list, whose first step already fails. Row 2
    // is still selected because Select(5, false) adds to the selection.
    EXPECT_EQ(Run(2), "-1 2 5 7 0");
}

TEST_F(ListBindScript, AnItemWithoutBitmapGivesAnEmptyHolder)
{
    // One digit for row 0, which has no bitmap, and one for row -1, which does not exist: both
    // give a null holder.
    EXPECT_EQ(Run(3), "11");
}

TEST_F(ListBindScript, ItemDataWithoutAScriptObjectIsTypedAsItsBase)
{
    CItemDataString xData;
    auto* pxList = Child<CList>(0);
    ASSERT_NE(pxList, nullptr);
    pxList->SetItemData(0, &xData);
    // The script gets a non-null CItemData, but the cast to CItemDataString gives null although
    // the C++ object is of that class.
    EXPECT_EQ(Run(4), "11");
    // The list outlives this function, so the row lets go of the local xData first.
    pxList->SetItemData(0, nullptr);
}

TEST_F(ListBindScript, AScriptSubclassReceivesSelectAndHover)
{
    // The first row selected itself, then row 1.
    EXPECT_EQ(Run(5), "2 1");
}

TEST_F(ListBindScript, TheDirectoryListWithholdsTheListsConstructorsAndDoubleClick)
{
    auto* pxDir = Child<CDirList>(3);
    ASSERT_NE(pxDir, nullptr);
    CClassInstance* pxInstance = pxDir->GetScriptObject()->GetScriptInstance();
    ASSERT_NE(pxInstance, nullptr);
    CZSLProcess& rxProcess = *m_xSystem.GetProcess();
    // The calls go by slot number, past the names a script would use, and false means that no
    // method answered.
    for (int32_t iSlot : {146, 147, 167}) {
        EXPECT_FALSE(pxInstance->CallMethod(iSlot, &rxProcess.GetDefCtx())) << iSlot;
    }
    // The list's member still points at slot 167: the script's override answers.
    EXPECT_EQ(CallControlCallback(pxDir->m_xOnLBtnDblClick), kiScriptTrue);
    // The count of 1 comes from the callback alone; had the call of slot 167 reached the override
    // too, it would be 2. Both paths gain a closing slash.
    EXPECT_EQ(Run(7), "C:/Games/ C:/Games/ 1");
}

TEST_F(ListBindScript, HostileRangesChangeNothing)
{
    // Select(0, 6) takes all seven rows and makes r6 current. The swap and the selection from -1
    // to 2147483647 must leave both results as they were.
    EXPECT_EQ(Run(6), "7r6");
}
