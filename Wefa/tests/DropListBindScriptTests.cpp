// The drop lists as scripts use them: a probe window makes them with "new"
// and calls their methods; a script subclass hears OnChange; the removed
// OnActivate and constructor slots refuse the call.
#include "ControlTestSupport.h"
#include "DirScanDouble.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaDropDirList.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"

#include <string>

namespace {

using namespace Weve;

// Run's cases build on one another: case 1 makes and fills the three controls, and the later cases
// use them through the members. AddChild is called in the order plain list, script subclass,
// directory list, and the C++ side finds them by that order. Results come back through the
// window's text. Case 3 sets none, so its result says nothing.
const char* const kpkDropListProbe = R"(
class CDropSub inherit CDropList
    export var int m_iChanges;
    export constructor()
        m_iChanges = 0;
    endconstructor
    export destructor()
    enddestructor
    export proc bool OnChange()
        m_iChanges = m_iChanges + 1;
        return true;
    endproc
endclass

class CDropProbe inherit CWindow
    var ^CDropList m_pxDrop;
    var ^CDropSub m_pxSub;
    var ^CDropDirList m_pxDrives;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc bool Run(int p_iCase)
        var point xPos = {10, 10};
        var string sPath;
        if (p_iCase == 1) then
            m_pxDrop = new CDropList(xPos);
            AddChild(m_pxDrop);
            m_pxSub = new CDropSub();
            AddChild(m_pxSub);
            m_pxDrives = new CDropDirList(xPos, "C:\\Games");
            AddChild(m_pxDrives);
            m_pxDrop^.AddItem("Wood");
            m_pxDrop^.AddItem("Stone");
            m_pxDrop^.SetText("Stone");
            SetText(m_pxDrop^.GetText() + " " + m_pxDrop^.GetSelectedItem().ToString() + " " + m_pxDrop^.NumItems().ToString());
        endif
        if (p_iCase == 2) then
            m_pxDrop^.Clear();
            SetText("[" + m_pxDrop^.GetText() + "] " + m_pxDrop^.NumItems().ToString());
        endif
        if (p_iCase == 3) then
            m_pxSub^.AddItem("a");
            m_pxSub^.AddItem("b");
        endif
        if (p_iCase == 4) then
            SetText(m_pxSub^.m_iChanges.ToString() + " " + m_pxSub^.GetText());
        endif
        if (p_iCase == 5) then
            sPath = "A:\\Maps";
            m_pxDrives^.SetPath(sPath);
            SetText(m_pxDrives^.GetSelectedItemPath() + " " + m_pxDrives^.GetText());
        endif
        return true;
    endproc
endclass
)";

class DropListBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        // The drives must be known before Run(1) makes the directory drop list, which lists them.
        wefatest::AddFloppyAndSystemDrives(m_xPlatform);
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkDropListProbe, "CDropProbe"));
        // The shown text, the selected index and the number of entries: "Stone" is the second of
        // two entries, so its index is 1.
        ASSERT_EQ(Run(1), "Stone 1 2");
    }
    // Takes the child's place in the AddChild order: 0 is the plain list, 1 the script subclass, 2
    // the directory list. A missing child gives null, which the caller has to check.
    CClassInstance* Instance(int32_t p_iChild)
    {
        CWindow* pxChild = m_pxProbe->GetChildWindow(p_iChild);
        return pxChild != nullptr ? pxChild->GetScriptObject()->GetScriptInstance() : nullptr;
    }
};

}  // namespace

TEST_F(DropListBindScript, ClearAlsoEmptiesTheShownText)
{
    // The script puts brackets around the text so that an empty one can be seen in the result.
    EXPECT_EQ(Run(2), "[] 0");
}

TEST_F(DropListBindScript, OnActivateIsRejectedOnBothDropLists)
{
    CZSLProcess& rxProcess = *m_xSystem.GetProcess();
    for (int32_t iChild : {0, 2}) {
        CClassInstance* pxInstance = Instance(iChild);
        ASSERT_NE(pxInstance, nullptr);
        EXPECT_FALSE(pxInstance->CallMethod(78, &rxProcess.GetDefCtx())) << iChild;
    }
    // The directory drop list also withholds the drop list's constructor.
    EXPECT_FALSE(Instance(2)->CallMethod(134, &rxProcess.GetDefCtx()));
}

TEST_F(DropListBindScript, AScriptSubclassHearsEachChangeOnce)
{
    // Both entries are added in one call. The first one becomes the shown text and the second
    // leaves it alone, so one change is expected.
    Run(3);
    // OnChange is heard during the ticks, so the counter is read after them.
    Mgr().Tick();
    Mgr().Tick();
    EXPECT_EQ(Run(4), "1 a");
}

TEST_F(DropListBindScript, TheDirectoryDropListTakesAPathVariable)
{
    // A has no label, so its entry text ends in a blank after the colon.
    EXPECT_EQ(Run(5), "A:/Maps/ A: ");
}
