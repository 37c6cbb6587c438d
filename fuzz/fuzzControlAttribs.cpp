// The controls' attributes from resource text: a ".srf" part read through
// InitFromNode, with a class seam that makes the native controls by class
// name; every key of each made control is read back, then the tree is laid
// out and painted on a bitmap device. A colour read back must be four
// numbers 0-255. The first byte picks the desktop's width.
#include "../Wefa/tests/WefaPlatformStandIn.h"
#include "tlFuzzInput.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBarScrollWindow.h"
#include "wefa/wefaBasicScrollWindow.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaCheckBox.h"
#include "wefa/wefaDropButton.h"
#include "wefa/wefaEdit.h"
#include "wefa/wefaEdit2.h"
#include "wefa/wefaGroupBox.h"
#include "wefa/wefaFrameWindow.h"
#include "wefa/wefaLine.h"
#include "wefa/wefaDirList.h"
#include "wefa/wefaDropDirList.h"
#include "wefa/wefaList.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaProgressBar.h"
#include "wefa/wefaRadioButton.h"
#include "wefa/wefaScrollBar.h"
#include "wefa/wefaSlider.h"
#include "wefa/wefaSpinCtrlNumber.h"
#include "wefa/wefaSpinCtrlText.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaTabCtrl.h"
#include "wefa/wefaToggleButton.h"
#include "wefa/wefaTrackBar.h"
#include "wefa/wefaTrackElement.h"
#include "wefa/wefaTreeCtrl.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yPropDB.h"

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Later control issues add their classes here.
const char* const kapkControlClasses[] = {
    "CWindow",       "CStaticCtrl", "CStaticCtrlEx",      "CPane",     "CLine",      "CBasicButton",  "CButton",
    "CTrackElement", "CTrackBar",   "CBasicScrollWindow", "CGroupBox", "CScrollBar", "CScrollWindow", "CTreeCtrl"};
// The class tables share one numbering, and a class's type id is its place in it. This table has
// 14 names, ids 0 to 13, so the frames start at 14. A name added here moves the later ids up by
// one; the literal case labels in CreateWindowInstance must then move by hand, while the labels
// built on the First constants follow by themselves.
constexpr int32_t kiControlClassCount = static_cast<int32_t>(sizeof(kapkControlClasses) / sizeof(char*));
// The frames follow the classes above in the numbering, then the buttons
// that keep a state.
const char* const kapkFrameClasses[] = {"CFrame",        "CFrameWindow", "CCheckBox",
                                        "CToggleButton", "CRadioButton", "CDropButton"};
// The edit controls follow the frames and the buttons.
const char* const kapkEditClasses[] = {"CEdit", "CEdit2"};
// 14 classes and 6 frames and buttons put the first edit control at id 20.
constexpr int32_t kiEditClassFirst =
    kiControlClassCount + static_cast<int32_t>(sizeof(kapkFrameClasses) / sizeof(char*));
// The value controls and the tab control follow the edits.
const char* const kapkValueClasses[] = {"CSpinCtrl", "CSpinCtrlNumber", "CSpinCtrlText",
                                        "CSlider",   "CProgressBar",    "CTabCtrl"};
// Two edits after 20 make 22 the first value control, so CTabCtrl, sixth in its table, is 27.
constexpr int32_t kiValueClassFirst = kiEditClassFirst + static_cast<int32_t>(sizeof(kapkEditClasses) / sizeof(char*));

// The control gets its two items here because the items are not left to the resource text;
// attributes that act on a choice then have something to choose from.
Weve::CWindow* ValueTextSpin()
{
    auto* pxSpin = new Weve::CSpinCtrlText();
    pxSpin->AddItem("one");
    pxSpin->AddItem("two");
    return pxSpin;
}

// Two tabs are added before any attribute is read. One gives just its text, the other the further
// arguments too, so both forms of the call run.
Weve::CWindow* ValueTabs()
{
    auto* pxTabs = new Weve::CTabCtrl();
    pxTabs->AddTab("one");
    pxTabs->AddTab("two", nullptr, false, "tip");
    return pxTabs;
}

// The lists follow the value controls.
const char* const kapkListClasses[] = {"CList", "CDirList", "CDropList", "CDropDirList"};
// Six value controls after 22 make 28 the first list; the four lists take 28 to 31.
constexpr int32_t kiListClassFirst = kiValueClassFirst + static_cast<int32_t>(sizeof(kapkValueClasses) / sizeof(char*));

// A list with rows, so its keys act on a selection and a layout.
Weve::CWindow* MakeList()
{
    auto* pxList = new Weve::CList();
    for (const char* pkText : {"one", "two", "three"}) {
        pxList->AddItem(pkText);
    }
    return pxList;
}

// The same three rows as MakeList, for the drop-down kind.
Weve::CWindow* MakeDropList()
{
    auto* pxList = new Weve::CDropList();
    for (const char* pkText : {"one", "two", "three"}) {
        pxList->AddItem(pkText);
    }
    return pxList;
}

// Stands in for the script system: FindClass turns a class name from the resource text into a type
// id, and CreateWindowInstance turns that id into a native control. The two agree through the
// order of the name tables alone, so a table and its case labels have to be changed together.
class CControlClasses : public Weve::CWindowScriptSystem
{
public:
    bool IsRunning() const override { return true; }
    YStr GetLastError() const override { return YStr(); }
    // Searches the tables in the order of the numbering and adds the place in the table to that
    // table's first id. "CDropButton" is at place 5 of the frame table, so it gets 14 + 5 = 19. An
    // unknown name gives false and the id -1.
    bool FindClass(const YStr& p_krName, int32_t& po_riTypeId) const override
    {
        for (int32_t i = 0; i < kiControlClassCount; ++i) {
            if (p_krName == kapkControlClasses[i]) {
                po_riTypeId = i;
                return true;
            }
        }
        for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kapkFrameClasses) / sizeof(char*)); ++i) {
            if (p_krName == kapkFrameClasses[i]) {
                po_riTypeId = kiControlClassCount + i;
                return true;
            }
        }
        for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kapkEditClasses) / sizeof(char*)); ++i) {
            if (p_krName == kapkEditClasses[i]) {
                po_riTypeId = kiEditClassFirst + i;
                return true;
            }
        }
        for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kapkValueClasses) / sizeof(char*)); ++i) {
            if (p_krName == kapkValueClasses[i]) {
                po_riTypeId = kiValueClassFirst + i;
                return true;
            }
        }
        for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kapkListClasses) / sizeof(char*)); ++i) {
            if (p_krName == kapkListClasses[i]) {
                po_riTypeId = kiListClassFirst + i;
                return true;
            }
        }
        po_riTypeId = -1;
        return false;
    }
    // Makes a new control on each call and keeps no pointer to it, so the caller has to take it
    // over. The result is never null, since ids without a case end in the default branch.
    Weve::CWindow* CreateWindowInstance(int32_t p_iTypeId) override
    {
        switch (p_iTypeId) {
        // The labels 1 to 19 are places in the first two tables, written as plain numbers: 1 to 13
        // in the control table, 14 to 19 in the frame table.
        case 1:
            return new Weve::CStaticCtrl();
        case 2:
            return new Weve::CStaticCtrlEx();
        case 3:
            return new Weve::CPane();
        case 4:
            return new Weve::CLine();
        case 5:
            return new Weve::CBasicButton();
        case 6:
            return new Weve::CButton();
        case 7:
            return new Weve::CTrackElement();
        case 8:
            return new Weve::CTrackBar();
        case 9:
            return new Weve::CBasicScrollWindow();
        case 10:
            return new Weve::CGroupBox();
        case 11:
            return new Weve::CScrollBar();
        case 12:
            return new Weve::CScrollWindow();
        case 13:
            return new Weve::CTreeCtrl();
        case 14:
            return new Weve::CFrame();
        case 15:
            return new Weve::CFrameWindow();
        case 16:
            return new Weve::CCheckBox();
        case 17:
            return new Weve::CToggleButton();
        case 18:
            return new Weve::CRadioButton();
        case 19:
            return new Weve::CDropButton();
        case kiEditClassFirst:
            return new Weve::CEdit();
        case kiEditClassFirst + 1:
            return new Weve::CEdit2();
        case kiValueClassFirst:
            return new Weve::CSpinCtrl();
        case kiValueClassFirst + 1:
            return new Weve::CSpinCtrlNumber();
        case kiValueClassFirst + 2:
            return ValueTextSpin();
        case kiValueClassFirst + 3:
            return new Weve::CSlider();
        case kiValueClassFirst + 4:
            return new Weve::CProgressBar();
        case kiValueClassFirst + 5:
            return ValueTabs();
        // The ids for CList and CDropList go through helpers that fill in rows; the two directory
        // lists are made without any added here.
        case kiListClassFirst:
            return MakeList();
        case kiListClassFirst + 1:
            return new Weve::CDirList();
        case kiListClassFirst + 2:
            return MakeDropList();
        case kiListClassFirst + 3:
            return new Weve::CDropDirList();
        // Takes id 0, which is CWindow itself, and also -1 or any other id outside the tables.
        default:
            return new Weve::CWindow();
        }
    }
};

// These keys are asked of every window read back, whatever its class, so a control also meets keys
// that belong to other kinds.
const char* const kapkControlKeys[] = {"text",
                                       "wefaalpha",
                                       "bitmap",
                                       "alignment",
                                       "wordwrap",
                                       "alignment_h",
                                       "alignment_v",
                                       "textcolor",
                                       "color",
                                       "length",
                                       "caption",
                                       "bitmapdown",
                                       "bitmaphovered",
                                       "bitmapdisabled",
                                       "togglebitmap",
                                       "textalign",
                                       "sound",
                                       "soundfail",
                                       "def_ok",
                                       "def_cancel",
                                       "width",
                                       "height",
                                       "pos_x",
                                       "pos_y",
                                       "frame",
                                       "background_color",
                                       "dragtype",
                                       "scrollpos_h",
                                       "scrollpos_v",
                                       "style",
                                       "scrollrange",
                                       "scrollpos",
                                       "pagesize",
                                       "drawlines",
                                       "multiselect",
                                       "shownumchildren",
                                       "readonly",
                                       "multiline",
                                       "hidenonprintables",
                                       "textlimit",
                                       "filesyssafe",
                                       "allowscrollbar",
                                       "allowscrollbarhor",
                                       "path",
                                       "showbutton"};
// "heght_max" and "height_max" are two separate keys, and both are read.
const char* const kapkFrameKeys[] = {"sizable",   "width_min",  "width_max", "height_min",
                                     "heght_max", "height_max", "style",     "def_cancel_close"};
const char* const kapkStateKeys[] = {"state", "tristate", "selected"};
const char* const kapkValueKeys[] = {"value", "min", "max", "step", "decimals", "vertical", "range"};

// Traps unless the text is exactly four whole numbers with commas between them, each from 0 to
// 255. "10,20,30,255" passes.
void ControlColorCheck(const YStr& p_krValue)
{
    int32_t aiParts[4] = {-1, -1, -1, -1};
    char cExtra = 0;
    // The last %c catches anything after the fourth number. "1,2,3" gives a count of 3 and
    // "1,2,3,4x" a count of 5, so a count of 4 means that all numbers were there and nothing
    // followed them.
    if (std::sscanf(p_krValue.c_str(), "%d,%d,%d,%d%c", &aiParts[0], &aiParts[1], &aiParts[2], &aiParts[3], &cExtra) !=
        4) {
        __builtin_trap();
    }
    // The scan takes any integer, so the range needs its own test: "10,20,300,255" has the right
    // form but stops here.
    for (int32_t iPart : aiParts) {
        if (iPart < 0 || iPart > 255) {
            __builtin_trap();
        }
    }
}

// A number spin control keeps its value within its limits, and its limits
// finite; a slider's position within its range.
void ValueReadBack(const Weve::CWindow& p_krWindow)
{
    // The values are dropped; the point is to run each getter on whatever state the resource text
    // left behind.
    for (const char* pkKey : kapkValueKeys) {
        YStr sValue;
        p_krWindow.GetAttrib(pkKey, sValue);
    }
    if (const auto* pkSpin = dynamic_cast<const Weve::CSpinCtrlNumber*>(&p_krWindow)) {
        // The finite tests are needed beside the comparison, because a comparison with NaN is
        // false and a NaN limit would otherwise pass. Equal limits are allowed.
        if (!std::isfinite(pkSpin->GetMin()) || !std::isfinite(pkSpin->GetMax()) || !std::isfinite(pkSpin->GetStep()) ||
            pkSpin->GetMax() < pkSpin->GetMin()) {
            __builtin_trap();
        }
    }
    if (const auto* pkSlider = dynamic_cast<const Weve::CSlider*>(&p_krWindow)) {
        // Both ends belong to the range, so a slider with range 0 must stand at 0. A negative
        // range traps at any position.
        if (pkSlider->GetSliderPos() < 0 || pkSlider->GetSliderPos() > pkSlider->GetSliderRange()) {
            __builtin_trap();
        }
    }
}

// Reads a window's keys first and then goes down into its children, adding one to the depth at
// each level. The caller starts with 0.
void ControlReadBack(const Weve::CWindow& p_krWindow, int32_t p_iDepth)
{
    for (const char* pkKey : kapkControlKeys) {
        YStr sValue;
        // GetAttrib stands first so that it runs for every key; the colour test applies just when
        // it returned true. "background_color" is read but not put through that test.
        if (p_krWindow.GetAttrib(pkKey, sValue) && (YStr(pkKey) == "color" || YStr(pkKey) == "textcolor")) {
            ControlColorCheck(sValue);
        }
    }
    for (const char* pkKey : kapkFrameKeys) {
        YStr sValue;
        p_krWindow.GetAttrib(pkKey, sValue);
    }
    for (const char* pkKey : kapkStateKeys) {
        YStr sValue;
        p_krWindow.GetAttrib(pkKey, sValue);
    }
    ValueReadBack(p_krWindow);
    // A window at kiMaxTreeDepth still has its own keys read, but its children are not visited,
    // which bounds the recursion.
    for (int32_t i = 0; i < p_krWindow.NumChildWindows() && p_iDepth < Weve::CWindow::kiMaxTreeDepth; ++i) {
        if (const Weve::CWindow* pkChild = p_krWindow.GetChildWindow(i); pkChild != nullptr) {
            ControlReadBack(*pkChild, p_iDepth + 1);
        }
    }
}

// The screen that all inputs share. The window manager is given pointers to the members, so the
// object must live as long as the manager is used; the entry point keeps it in a static.
struct SControlScreen
{
    SControlScreen()
    {
        // Drives A and C: a directory list at a root lists them.
        m_xPlatform.m_iDriveBits = 0x5;
        // The platform is handed over before the first call of Get() here, and the device is added
        // last, when platform and class seam are in place.
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        Weve::CWindowMgr::Get().SetScriptSystem(&m_xClasses);
        // The device's area has the same 256 x 256 size as the bitmap below.
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 256, 256, nullptr);
    }
    wefatest::CTestUIPlatform m_xPlatform;
    CControlClasses m_xClasses;
    Weve::CBitmap m_xBitmap{256, 256, true};
    // Has to stay below m_xBitmap: members are built in the order of their declaration, and the
    // device is built on the bitmap.
    Weve::CBitmapDevice m_xDevice{m_xBitmap};
};

}  // namespace

// Runs one input: text to property tree, tree to controls, read-back, layout, painting, and
// removal. The manager and the screen stay for the next input, so the control tree must not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    static SControlScreen s_xScreen;
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    // The byte's 0 to 255 become a width of 1 to 256, so the root is never empty in width and
    // never wider than the bitmap.
    const int32_t iWidth = 1 + xIn.Byte();
    CPropDB xDB;
    // Text that doesn't load, or loads without a root, ends the run before a window exists, so
    // nothing has to be removed. Passing c_str() means that a zero byte ends the text early.
    if (xDB.LoadFromString(xIn.RestText().c_str()).IsFailed() || xDB.GetRoot() == nullptr) {
        return 0;
    }
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    auto* pxRoot = new Weve::CWindow();
    // The root is in the desktop and has its size before InitFromNode runs, so the controls are
    // made under a parent that already has the chosen width.
    rxMgr.GetDesktop(0)->AddChild(pxRoot);
    pxRoot->SetSize(iWidth, 200);
    pxRoot->InitFromNode(*xDB.GetRoot(), YStr());
    // Read back before the first Tick, so the checks see the attributes as InitFromNode left them.
    ControlReadBack(*pxRoot, 0);
    rxMgr.Tick();
    // Marks the whole device as due, so that Redraw does not depend on what the controls
    // themselves reported as changed.
    s_xScreen.m_xDevice.InvalidateAll();
    rxMgr.Redraw();
    // The desktop outlives this call; without the delete, each input would leave its tree there
    // for the next one.
    delete pxRoot;
    // One more round without the tree: a use of a deleted window that was still queued can then
    // show up under the input that caused it.
    rxMgr.Tick();
    return 0;
}
