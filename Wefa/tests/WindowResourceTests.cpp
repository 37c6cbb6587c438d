// Window resource files and the base attribute keys: trees with layouts,
// accelerators and script classes, translated values, and damaged files.
#include "ScriptWindowSupport.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaLocalizer.h"

#include <string>

namespace {

using namespace Weve;
using wefatest::CScriptWindowTest;

// Builds the string from pointer and length, so EXPECT_EQ compares the full stored length and
// prints readable text when a check fails.
std::string ResStr(const YStr& p_krText)
{
    return std::string(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength()));
}

void ExpectPnt(const YPnt& p_krGot, int32_t p_iX, int32_t p_iY)
{
    EXPECT_EQ(p_krGot.x, p_iX);
    EXPECT_EQ(p_krGot.y, p_iY);
}

// Script source that SetUp compiles before a test loads a resource. A window that reports
// CTestButton must have come through the script system; CNoSuchClass is left undefined here, so
// that asking for it reaches the fallback.
const char* const kpkResClasses = R"(
class CTestButton inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
endclass
)";

// The raw string keeps the backslash and the n of 'a\nb' as two characters, so turning them into a
// line break is left to the loading code. Dialog is the part that loads, BadBox has a LayoutBox
// without a scale, and Sizes asks for a width and a height outside the accepted range.
const char* const kpkDialogSrf = R"(Root {
	Dialog {
		width = 200
		height = 100
		tooltip = 'a\nb'
		Accelerator = 'F1,NONE, Help'
		Accelerator = '_AccF2'
		OK {
			type = 'CTestButton'
			tooltip = '_OK'
			pos_x = 5
			background_color = '255,0,0'
		}
		Layout {
			name = 'root'
			startdir = 'y'
			LayoutBox {
				name = 'top'
				style = 'fixed'
				scale = 30
				Title {
					type = 'CWindow'
				}
			}
			LayoutBox {
				name = 'rest'
				style = 'fill'
				Body {
					type = 'CNoSuchClass'
				}
			}
		}
	}
	BadBox {
		Layout {
			LayoutBox {
				name = 'nosc'
				style = 'prop'
			}
		}
	}
	Sizes {
		Huge {
			type = 'CWindow'
			width = 99999999999999
			height = -5
		}
	}
}
)";

class WindowResource : public CScriptWindowTest
{
protected:
    void SetUp() override
    {
        CScriptWindowTest::SetUp();
        ASSERT_EQ(Compile(kpkResClasses), "");
        ASSERT_TRUE(m_xTemp.Write("dlg.srf", kpkDialogSrf));
        Mgr().SetResourcePath(m_xTemp.Path().string().c_str());
        // The localiser is static and outlives a single test. Shutting it here lets each test
        // start without texts, which the underscore test relies on; a test that wants translations
        // calls LoadTexts.
        CLocalizer::ShutStatic();
    }
    void TearDown() override
    {
        CScriptWindowTest::TearDown();
        // Shut once more so that a master file loaded by LoadTexts does not reach tests of other
        // fixtures.
        CLocalizer::ShutStatic();
    }
    // A failed ASSERT in this helper returns from the helper alone, so the calling test carries on
    // and fails again at its translated values. In the rows, the column after the key supplies the
    // text: "_OK" becomes "Okay".
    void LoadTexts()
    {
        ASSERT_TRUE(m_xTemp.Write("master.csv", "Wefa Localization Master File;a;b;c\n"
                                                "_OK;Okay;10;x\n"
                                                "_AccF2;F2,NONE, Translated;20;x\n"));
        ASSERT_TRUE(CLocalizer::Get().LoadMasterFile((m_xTemp / "master.csv").string().c_str()));
    }
    // A native root that the test deletes with its children.
    CWindow* Root() { return Make<CWindow>(); }

    tltest::CLogCapture m_xLog;
};

TEST_F(WindowResource, TheTreeLayoutAndAcceleratorsComeOutAsWritten)
{
    LoadTexts();
    CWindow* pxDialog = Root();
    ASSERT_TRUE(pxDialog->InitFromResource("dlg", "Dialog"));
    // Layout and LayoutBox blocks make no child windows. Title and Body become direct children of
    // the dialog, after OK, in the order in which the file names them.
    ASSERT_EQ(pxDialog->NumChildWindows(), 3);
    EXPECT_EQ(ResStr(pxDialog->GetChildEntry(0)->m_sName), "OK");
    EXPECT_EQ(ResStr(pxDialog->GetChildEntry(1)->m_sName), "Title");
    EXPECT_EQ(ResStr(pxDialog->GetChildEntry(2)->m_sName), "Body");
    CWindow* pxOk = pxDialog->GetControl("OK");
    CWindow* pxTitle = pxDialog->GetControl("Title");
    CWindow* pxBody = pxDialog->GetControl("Body");
    ASSERT_NE(pxOk, nullptr);
    ASSERT_NE(pxTitle, nullptr);
    ASSERT_NE(pxBody, nullptr);
    EXPECT_EQ(ResStr(pxOk->GetClassDescription()), "CTestButton");
    EXPECT_EQ(ResStr(pxTitle->GetClassDescription()), "CWindow");
    // An unknown class inside a box: logged with "ERROR: ", a plain window.
    EXPECT_EQ(ResStr(pxBody->GetClassDescription()), "CWindow");
    EXPECT_TRUE(m_xLog.Has("ERROR: InitFromResource: class CNoSuchClass not found!"));

    ExpectPnt(pxDialog->GetSize(), 200, 100);
    EXPECT_EQ(ResStr(pxDialog->GetToolTipText()), "a\nb");
    EXPECT_EQ(pxOk->GetStoredPos().x, 5);
    EXPECT_EQ(ResStr(pxOk->GetToolTipText()), "Okay");
    // Three numbers give red, green and blue, and the alpha that is left out becomes 255, hence
    // 0xFFFF0000.
    EXPECT_EQ(pxOk->GetBackgroundColor().GetARGB(), 0xFFFF0000u);
    ExpectPnt(pxTitle->GetStoredPos(), 0, 0);
    // The boxes are stacked along y in a dialog of 200 by 100. The fixed box takes 30, so Title is
    // 200 by 30 at y 0; the fill box gets the remaining 100 - 30 = 70 and starts at y 30.
    ExpectPnt(pxTitle->GetSize(), 200, 30);
    ExpectPnt(pxBody->GetStoredPos(), 0, 30);
    ExpectPnt(pxBody->GetSize(), 200, 70);

    // The defaults stay; resource accelerators add to them, untranslated.
    EXPECT_FALSE(pxDialog->GetAnAccerleratorFromCmd("FocusNext").IsEmpty());
    // The command is found as "Help", so the blank after the comma in 'F1,NONE, Help' is not part
    // of its name.
    EXPECT_FALSE(pxDialog->GetAnAccerleratorFromCmd("Help").IsEmpty());
    // The master file does hold a text for _AccF2 that would bind "Translated". Finding nothing
    // under that command proves the accelerator value was not looked up.
    EXPECT_TRUE(pxDialog->GetAnAccerleratorFromCmd("Translated").IsEmpty());
}

TEST_F(WindowResource, UnderscoreValuesStayWithAnEmptyLocaliser)
{
    CWindow* pxDialog = Root();
    ASSERT_TRUE(pxDialog->InitFromResource("dlg", "Dialog"));
    ASSERT_NE(pxDialog->GetControl("OK"), nullptr);
    // LoadTexts was not called, so the key has no text and comes through unchanged, underscore
    // included.
    EXPECT_EQ(ResStr(pxDialog->GetControl("OK")->GetToolTipText()), "_OK");
}

// One window takes all the failing loads in turn. That lets the last check show that none of them
// left a child behind.
TEST_F(WindowResource, FailuresNameTheirReason)
{
    CWindow* pxWindow = Root();
    EXPECT_FALSE(pxWindow->InitFromResource("dlg", "Nowhere"));
    EXPECT_TRUE(m_xLog.Has("CWindow::InitFromResource(dlg,Nowhere) failed!"));
    EXPECT_TRUE(m_xLog.Has("Reason of Error: part 'Nowhere' not found"));

    // Cleared between attempts, because Has would otherwise be satisfied by a message from an
    // earlier load.
    m_xLog.Clear();
    EXPECT_FALSE(pxWindow->InitFromResource("dlg", "BadBox"));
    EXPECT_TRUE(m_xLog.Has("no scale given for LayoutBox 'nosc', all children ignored"));
    EXPECT_TRUE(m_xLog.Has("CWindow::InitFromResource(dlg,BadBox) failed!"));

    m_xLog.Clear();
    EXPECT_FALSE(pxWindow->InitFromResource("missing", "Dialog"));
    EXPECT_TRUE(m_xLog.Has("CWindow::InitFromResource(missing,Dialog) failed!"));

    // Names that would leave the resource folder are refused before any open.
    for (const char* pkName : {"../dlg", "sub/../../dlg", "C:/dlg", "c:dlg", "/etc/dlg"}) {
        m_xLog.Clear();
        EXPECT_FALSE(pxWindow->InitFromResource(pkName, "Dialog")) << pkName;
        // The reason quotes the name with ".srf" already added, so the expected text is built the
        // same way. The names cover a step upwards, a step down followed by two up, a drive with
        // and without a slash, and an absolute path.
        EXPECT_TRUE(m_xLog.Has("Reason of Error: file name '" + std::string(pkName) + ".srf' refused")) << pkName;
    }
    EXPECT_EQ(pxWindow->NumChildWindows(), 0);
}

TEST_F(WindowResource, ALayoutBoxWithoutALayoutFails)
{
    // The LayoutBox sits directly in the part, with no Layout block around it that could have set
    // a layout manager first.
    ASSERT_TRUE(m_xTemp.Write("box.srf", "Root {\n P {\n  LayoutBox {\n   style = 'fill'\n  }\n }\n}\n"));
    EXPECT_FALSE(Root()->InitFromResource("box", "P"));
    EXPECT_TRUE(m_xLog.Has("no layout manager set, box not added, all children ignored"));
}

TEST_F(WindowResource, OutOfRangeSizesAreHeldAndNestingBeyondTheBoundIsRefused)
{
    CWindow* pxWindow = Root();
    ASSERT_TRUE(pxWindow->InitFromResource("dlg", "Sizes"));
    CWindow* pxHuge = pxWindow->GetControl("Huge");
    ASSERT_NE(pxHuge, nullptr);
    // Both values are held at the nearer end of the range: 99999999999999 becomes 32767 and -5
    // becomes 0. The load itself still succeeds.
    ExpectPnt(pxHuge->GetSize(), 32767, 0);
    EXPECT_TRUE(m_xLog.Has("SetAttrib: width '99999999999999' out of range, held at 32767"));

    std::string sDeep = "Root {\n";
    for (int32_t i = 0; i < CPropDB::kiMaxDepth + 10; ++i) {
        sDeep += "W" + std::to_string(i) + " {\n type = 'CWindow'\n";
    }
    // One more closing brace than the loop above opened, because Root has to be closed too. With
    // the braces balanced, the nesting depth is what the load fails on.
    for (int32_t i = 0; i < CPropDB::kiMaxDepth + 11; ++i) {
        sDeep += "}\n";
    }
    ASSERT_TRUE(m_xTemp.Write("deep.srf", sDeep));
    m_xLog.Clear();
    EXPECT_FALSE(pxWindow->InitFromResource("deep", "W0"));
    EXPECT_TRUE(m_xLog.Has("CWindow::InitFromResource(deep,W0) failed!"));
}

// The last line of the manager's dump counts the live windows.
std::string ResWindowTotal()
{
    const std::string sDump = ResStr(CWindowMgr::Get().DumpText());
    // Keeps everything from the last occurrence to the end of the dump, so two results are equal
    // when the totals are. If the phrase were absent, rfind would give npos and substr would
    // throw, which fails the test.
    return sDump.substr(sDump.rfind("Total Number of Windows"));
}

TEST_F(WindowResource, AChildTheTreeCannotTakeIsDeletedAgain)
{
    // A chain one level short of the depth bound takes one more child only.
    CWindow* pxDeepest = Root();
    // The root has depth 0, so this loop ends on a window of depth kiMaxTreeDepth - 2. The deepest
    // depth a tree accepts is kiMaxTreeDepth - 1: A still fits there, and B below it does not.
    for (int32_t i = 0; i < CWindow::kiMaxTreeDepth - 2; ++i) {
        CWindow* pxNext = Make<CWindow>();
        ASSERT_TRUE(pxDeepest->AddChild(pxNext));
        pxDeepest = pxNext;
    }
    ASSERT_TRUE(m_xTemp.Write("chain.srf", "Root {\n P {\n  A {\n   type = 'CTestButton'\n   B {\n    type = "
                                           "'CTestButton'\n   }\n  }\n }\n}\n"));
    // Counted after the chain is built and before the load, so the difference at the end can only
    // come from the windows the resource made.
    const std::string sBefore = ResWindowTotal();
    EXPECT_FALSE(pxDeepest->InitFromResource("chain", "P"));
    // A stays where it was added; B is gone again.
    ASSERT_EQ(pxDeepest->NumChildWindows(), 1);
    EXPECT_EQ(pxDeepest->GetChildWindow(0)->NumChildWindows(), 0);
    // Removes A, the one window that was kept. If B had been refused by the tree but not deleted,
    // the total would now be one higher than before.
    pxDeepest->DeleteAllChildren();
    EXPECT_EQ(ResWindowTotal(), sBefore);
}

TEST_F(WindowResource, WithoutAScriptSystemPlainWindowsStandIn)
{
    // Without a script system even CWindow cannot be found as a script class, so both lookups are
    // logged. The load still succeeds, with the same three children as native windows.
    Mgr().SetScriptSystem(nullptr);
    CWindow* pxDialog = Root();
    ASSERT_TRUE(pxDialog->InitFromResource("dlg", "Dialog"));
    EXPECT_EQ(pxDialog->NumChildWindows(), 3);
    EXPECT_TRUE(m_xLog.Has("class CWindow not found in ZSL system!"));
    EXPECT_TRUE(m_xLog.Has("InitFromResource: class CTestButton not found!"));
}

struct SColorCase
{
    const char* m_pkValue;
    uint32_t m_iARGB;
    const char* m_pkRead;
};

TEST_F(WindowResource, AttributesSetAndReadAsText)
{
    CWindow* pxWindow = Root();
    // The text is in the order red, green, blue, alpha, while the packed value has alpha on top:
    // "1,2,3,4" gives 0x04010203. Missing colour parts count as 0 and a missing alpha as 255.
    // Parts out of range are held, so 300 becomes 255 and -4 becomes 0.
    const SColorCase axColors[] = {
        {"255,0,0", 0xFFFF0000u, "255,0,0,255"},
        {"1,2,3,4", 0x04010203u, "1,2,3,4"},
        {"", 0xFF000000u, "0,0,0,255"},
        {"300,-4,7", 0xFFFF0007u, "255,0,7,255"},
    };
    YStr sValue;
    for (const SColorCase& rkCase : axColors) {
        EXPECT_TRUE(pxWindow->SetAttrib("background_color", rkCase.m_pkValue));
        EXPECT_EQ(pxWindow->GetBackgroundColor().GetARGB(), rkCase.m_iARGB) << rkCase.m_pkValue;
        EXPECT_TRUE(pxWindow->GetAttrib("background_color", sValue));
        EXPECT_EQ(ResStr(sValue), rkCase.m_pkRead);
    }
    // These values are already in the form GetAttrib writes, so the text must come back unchanged.
    // Colours are tested apart because they read back with their alpha added.
    const char* const apkRoundTrips[][2] = {
        {"pos_x", "12"},       {"pos_y", "-3"},     {"width", "40"},
        {"height", "0"},       {"tooltip", "tip"},  {"frame", "1"},
        {"transparency", "1"}, {"background", "0"}, {"background_type", "color"},
    };
    for (const auto& rkPair : apkRoundTrips) {
        EXPECT_TRUE(pxWindow->SetAttrib(rkPair[0], rkPair[1]));
        EXPECT_TRUE(pxWindow->GetAttrib(rkPair[0], sValue));
        EXPECT_EQ(ResStr(sValue), rkPair[1]) << rkPair[0];
    }
    // An unknown type is not reported as a failure: SetAttrib answers true, and the type still
    // reads as "color".
    EXPECT_TRUE(pxWindow->SetAttrib("background_type", "odd"));
    EXPECT_TRUE(pxWindow->GetAttrib("background_type", sValue));
    EXPECT_EQ(ResStr(sValue), "color");
    EXPECT_TRUE(pxWindow->SetAttrib("visualization", "GAME"));
    EXPECT_EQ(pxWindow->GetVisualizationId(), CFourCC("GAME"));
    // This key can be set but not read as text, so the check above goes through
    // GetVisualizationId.
    EXPECT_FALSE(pxWindow->GetAttrib("visualization", sValue));

    // A marker value: a failed GetAttrib must leave the caller's string as it was.
    sValue = "kept";
    EXPECT_FALSE(pxWindow->SetAttrib("no_such_key", "1"));
    EXPECT_FALSE(pxWindow->GetAttrib("no_such_key", sValue));
    EXPECT_EQ(ResStr(sValue), "kept");
}

TEST_F(WindowResource, VisibleIsTheOwnFlagAndDisabledIncludesTheParent)
{
    CWindow* pxParent = Root();
    CWindow* pxChild = Make<CWindow>();
    ASSERT_TRUE(pxParent->AddChild(pxChild));
    pxParent->SetVisible(false);
    YStr sValue;
    // The parent is hidden, yet the child reports 1, because "visible" reads the window's own flag
    // and not whether it is shown.
    EXPECT_TRUE(pxChild->GetAttrib("visible", sValue));
    EXPECT_EQ(ResStr(sValue), "1");
    EXPECT_TRUE(pxParent->GetAttrib("visible", sValue));
    EXPECT_EQ(ResStr(sValue), "0");
    EXPECT_TRUE(pxChild->GetAttrib("disabled", sValue));
    EXPECT_EQ(ResStr(sValue), "0");
    // A number other than 0 and 1 also switches the flag on, and it reads back as "1". The child
    // was never disabled itself; its answer changes from 0 to 1 through the parent.
    EXPECT_TRUE(pxParent->SetAttrib("disabled", "7"));
    EXPECT_TRUE(pxChild->GetAttrib("disabled", sValue));
    EXPECT_EQ(ResStr(sValue), "1");
}

}  // namespace
