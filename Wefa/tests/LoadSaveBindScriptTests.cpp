// The file dialog's script class as scripts use it: a script subclass made
// with "new", its filters, type, name and path set through the methods, and
// its OnSave override reached when the dialog saves.
#include "ControlTestSupport.h"
#include "DirScanDouble.h"
#include "ScriptWindowSupport.h"
#include "wefa/wefaLoadSaveDialog.h"

#include <string>

namespace {

using namespace Weve;

// Case 1 makes the dialog that cases 2 and 3 go on using, and case 3 shows the path that case 2
// left behind, so they run in this order. Report hands over the probe window before any save,
// because OnSave writes its result into that window's text.
const char* const kpkLoadSaveProbe = R"(
class CLsdSub inherit CLoadSaveDialog
    var ^CWindow m_pxReport;
    export constructor()
    endconstructor
    export destructor()
    enddestructor
    export proc void Report(^CWindow p_pxReport)
        m_pxReport = p_pxReport;
    endproc
    export proc bool OnSave()
        m_pxReport^.SetText("saved " + GetSelectedFile());
        return true;
    endproc
endclass

class CLsdProbe inherit CWindow
    var ^CLsdSub m_pxDialog;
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
        var string sText;
        if (p_iCase == 1) then
            m_pxDialog = new CLsdSub();
            m_pxDialog^.Report(this);
            AddChild(m_pxDialog);
            m_pxDialog^.SetType(CLoadSaveDialog.DT_Save);
            sText = m_pxDialog^.AddFilter("Spielstand", "*.SAV").ToString();
            sText = sText + m_pxDialog^.AddFilter("Spielstand", "*.sav").ToString();
            m_pxDialog^.SetFilter(1);
            m_pxDialog^.SetPath("C:/Games");
            m_pxDialog^.SetFilename("a");
            m_pxDialog^.SetCheckFileExest(false);
            SetText(sText + " " + m_pxDialog^.GetPath() + " " + m_pxDialog^.GetSelectedFile() + " " + B(m_pxDialog^.GetCheckFileExest()));
        endif
        if (p_iCase == 2) then
            sText = B(m_pxDialog^.SetBasePath("C:/Games/saves"));
            SetText(sText + " " + m_pxDialog^.GetPath());
        endif
        if (p_iCase == 3) then
            m_pxDialog^.ClearFilters();
            m_pxDialog^.SaveSettings();
            m_pxDialog^.LoadSettings();
            SetText(m_pxDialog^.GetPath() + " " + CLoadSaveDialog.DT_Open.ToString() + CLoadSaveDialog.DT_Save.ToString());
        endif
        return true;
    endproc
endclass
)";

class LoadSaveBindScript : public wefatest::CScriptProbeTest
{
protected:
    void SetUp() override
    {
        CScriptProbeTest::SetUp();
        wefatest::AddFloppyAndSystemDrives(m_xPlatform);
        // The listing double is keyed by paths with backslashes and a closing one, although the
        // script passes "C:/Games". A folder among the entries ends in a slash.
        m_xScan.m_xFolders["C:\\Games\\"] = {"saves/", "a.sav"};
        m_xScan.m_xFolders["C:\\Games\\saves\\"] = {};
        // Set before the probe starts, so the dialog that the script makes later finds these
        // folders.
        m_xPlatform.m_pxScan = &m_xScan;
        ASSERT_NO_FATAL_FAILURE(StartProbe(kpkLoadSaveProbe, "CLsdProbe"));
    }

    wefatest::CScanDouble m_xScan;
};

}  // namespace

TEST_F(LoadSaveBindScript, AScriptDialogSavesThroughItsOverride)
{
    // Both AddFilter calls give 1 although the patterns differ only in case. SetFilter(1) picks
    // the second, so the name "a" becomes "a.sav" and not "a.SAV". The closing 0 is the file
    // check, switched off.
    EXPECT_EQ(Run(1), "11 C:/Games/ C:/Games/a.sav 0");
    auto* pxDialog = Child<CLoadSaveDialog>(0);
    ASSERT_NE(pxDialog, nullptr);
    EXPECT_EQ(pxDialog->GetCaption(), "Datei Speichern");
    // Setting the base path also moves the current path there, and the places bar is disabled from
    // then on.
    EXPECT_EQ(Run(2), "1 C:/Games/saves/");
    EXPECT_FALSE(pxDialog->GetPlacesBar()->IsEnabled());
    // The path survives clearing the filters and a round of saving and loading the settings. "01"
    // are the values of DT_Open and DT_Save.
    EXPECT_EQ(Run(3), "C:/Games/saves/ 01");
    EXPECT_EQ(pxDialog->GetTypeField()->NumItems(), 0);
    // With the filters gone the name carries its own extension.
    pxDialog->SetFilename("b.sav");
    pxDialog->FireOnSave();
    // The text can only come from the script's OnSave, which shows that the C++ call reached the
    // override with the full path.
    EXPECT_EQ(m_pxProbe->GetText(), "saved C:/Games/saves/b.sav");
    EXPECT_EQ(m_iScriptErrors, 0);
    // The dialog goes while the probe it reports to still exists, and the tick runs before the
    // fixture is torn down.
    pxDialog->Destroy();
    Mgr().Tick();
}
