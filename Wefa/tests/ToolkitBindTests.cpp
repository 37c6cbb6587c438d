// The toolkit's script classes as registered: order, type offsets, slot
// and member counts, the slots compiled scripts call by index, prefixes,
// constants, and the instances the descriptors make.
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaToolkitBind.h"
#include "wefa/wefaItemData.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMsg.h"
#include "wefaToolkit.zslbind.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

namespace {

// What one script class must look like after registration. The test walks the rows in order, and
// that order is itself checked through the rising global ids, so a new class belongs at the place
// where it is registered, not at the place its offset suggests.
struct SToolkitClassRow
{
    const char* m_pkName;
    // Added to m_iBase to give the type id. It need not match the row's position: CEdit2 follows
    // CDialogWindow, which has 66, yet holds 23, and a nested class has a lower offset than its
    // outer one, as with CTreeCtrl2 at 27, its CNode at 26 and the CIterator at 25.
    int32_t m_iOffset;
    // Size of the whole slot table, inherited and empty slots included: CTransparentWindow adds
    // nothing to CWindow's 130, while CPane has 132 with its own slots at 130 and 131.
    int32_t m_iSlots;
    // Members that come from the base classes. Own members are numbered after them:
    // CLoadSaveDialog inherits 4, so its statics are found at indexes 4 and 5.
    int32_t m_iInheritedMembers;
    int32_t m_iConsts;
};

// The registration table, in its order.
// clang-format off
const SToolkitClassRow kaxToolkitClasses[] = {
    {"SHWND", 0, 8, 0, 0}, {"CItemData", 1, 3, 0, 0}, {"CItemDataString", 2, 4, 0, 0},
    {"CItemDataInt", 3, 4, 0, 0}, {"CBitmap", 4, 8, 0, 0}, {"CBitmapPtr", 5, 10, 0, 0},
    {"CLayoutMgr", 6, 3, 0, 0}, {"CBoxLayout", 7, 7, 0, 3}, {"Msg", 8, 17, 0, 4}, {"CWindow", 9, 130, 0, 17},
    {"CWindowMgr", 10, 40, 0, 0}, {"CPane", 11, 132, 3, 0}, {"CTransparentWindow", 12, 130, 3, 0},
    {"CGroupBox", 13, 131, 3, 0}, {"CStaticCtrl", 14, 152, 3, 9}, {"CStaticCtrlEx", 15, 152, 3, 8},
    {"CScrollBar", 16, 142, 3, 3}, {"CBasicButton", 17, 148, 3, 0}, {"CButton", 18, 169, 9, 0},
    {"CToggleButton", 19, 173, 9, 0}, {"CCheckBox", 20, 157, 9, 0}, {"CRadioButton", 21, 152, 9, 0},
    {"CEdit", 22, 153, 3, 0}, {"CTreeCtrl", 24, 176, 3, 0}, {"CSpinCtrl", 28, 134, 3, 0},
    {"CSpinCtrlNumber", 29, 144, 4, 0}, {"CSpinCtrlText", 30, 142, 4, 0}, {"CSlider", 31, 138, 3, 3},
    {"CDropList", 33, 154, 3, 0}, {"CLine", 34, 133, 3, 0}, {"CMenu", 35, 132, 3, 0},
    {"CBasicScrollWindow", 36, 141, 3, 0}, {"CScrollWindow", 37, 149, 3, 4}, {"CScrollWindow2", 38, 138, 3, 5},
    {"CFrame", 39, 132, 3, 0}, {"CFrameWindow", 40, 145, 3, 8}, {"CDropButton", 41, 157, 9, 0},
    {"CDirTree", 43, 182, 9, 0}, {"CScriptView", 44, 154, 5, 0}, {"CLoadSaveDialog", 45, 160, 4, 0},
    {"CDropDirList", 46, 157, 5, 0}, {"CMessageBox", 47, 154, 4, 16}, {"CDragWindow", 48, 155, 3, 0},
    {"CAcceleratorTable", 49, 6, 0, 0}, {"CTabCtrl", 50, 145, 3, 0}, {"CProgressBar", 51, 140, 3, 0},
    {"CLocalizer", 52, 19, 0, 5}, {"CTrackBar", 53, 134, 3, 0}, {"CTrackElement", 54, 142, 3, 2},
    {"CTrackTree", 57, 138, 3, 0}, {"CTrackTree.CNode", 56, 3, 0, 0},
    {"CTrackTree.CNode.CIterator", 55, 3, 0, 0}, {"CTrackCtrl", 59, 144, 3, 0},
    {"CTrackCtrl.CTrack", 58, 5, 0, 0}, {"CTrackHead", 60, 130, 3, 0}, {"CTextFloatBox", 61, 150, 3, 0},
    {"CVemlView", 62, 158, 3, 0}, {"CSelectDirDialog", 63, 148, 4, 0}, {"CContextMenu", 64, 134, 3, 0},
    {"CVisualization", 65, 3, 0, 105}, {"CDialogWindow", 66, 132, 3, 0}, {"CEdit2", 23, 145, 3, 3},
    {"CTreeCtrl2", 27, 157, 3, 0}, {"CTreeCtrl2.CNode", 26, 9, 0, 0},
    {"CTreeCtrl2.CNode.CIterator", 25, 3, 0, 0}, {"CList", 32, 188, 3, 0}, {"CDirList", 42, 197, 7, 0},
};
// clang-format on

struct SToolkitSlotRow
{
    const char* m_pkName;  // "" for an empty slot
    // Script arguments only; 0 for an empty slot, which is what SlotParams reports when there is
    // no entry.
    int32_t m_iParams;
};

// CWindow's slots 0 to 129.
// clang-format off
const SToolkitSlotRow kaxWindowSlots[] = {
    {"constructor", 0}, {"destructor", 0}, {"", 0}, {"AcceptDropWindow", 2}, {"AddAccelerator", 1},
    {"AddChild", 1}, {"AddChild", 2}, {"AddChildWithLayout", 2}, {"AddChildWithLayout", 3},
    {"AssureMaxSize", 1}, {"AssureMinSize", 1}, {"AutoSize", 1}, {"ConstraintMaxSize", 1},
    {"ConstraintMinSize", 1}, {"Delete", 0}, {"DeleteAccelerator", 1}, {"DeleteAllAccelerators", 0},
    {"DeleteAllChildren", 0}, {"DeleteChild", 1}, {"DeleteCmd", 1}, {"Destroy", 0}, {"DragEnd", 2},
    {"DropWindow", 2}, {"EnableAccelerator", 2}, {"EnableMsgHitTest", 1}, {"FocusNext", 0},
    {"FocusPrevious", 0}, {"GetAbsPos", 0}, {"GetAbsRect", 0}, {"GetActive", 0}, {"GetAlwaysOnTop", 0},
    {"GetAnAccerleratorFromCmd", 1}, {"GetAttrib", 2}, {"GetBackground", 0}, {"GetBackgroundColor", 0},
    {"GetBackgroundType", 0}, {"GetCanReceiveFocus", 0}, {"GetChildWindow", 1}, {"GetControl", 1},
    {"GetDisabled", 0}, {"GetFrame", 0}, {"GetFrameHeight", 0}, {"GetFrameSize", 0}, {"GetFrameWidth", 0},
    {"GetHeight", 0}, {"GetIsDesktop", 0}, {"GetIsTopLevelWindow", 0}, {"GetLayoutMgr", 0}, {"GetMaxSize", 0},
    {"GetMinSize", 0}, {"GetMsgHitTest", 0}, {"GetMsgHitTestEnabled", 0}, {"GetParent", 0},
    {"GetParentWindow", 0}, {"GetPos", 0}, {"GetRect", 0}, {"GetSHWND", 0}, {"GetSize", 0}, {"GetTabStop", 0},
    {"GetText", 0}, {"GetToolTipText", 0}, {"GetToolTipTitle", 0}, {"GetTransparent", 0}, {"GetVisible", 0},
    {"GetWidth", 0}, {"GetWindowInfoString", 0}, {"GetXWindowFocus", 0}, {"HandleMessage", 1}, {"HasFocus", 0},
    {"InitFromResource", 2}, {"InvalidateContent", 0}, {"InvalidateWindow", 0}, {"InvalidateWindow", 1},
    {"InvokeCmd", 1}, {"IsFrameWindow", 0}, {"LoadAcceleratorTable", 2},
    {"LoadAcceleratorTableFromResFile", 2}, {"NumChildWindows", 0}, {"OnActivate", 0},
    {"OnActivateIndirect", 0}, {"OnChangeParent", 0}, {"OnChangePos", 0}, {"OnDeactivate", 0},
    {"OnDeactivateIndirect", 0}, {"OnPostPaint", 0}, {"OnPrePaint", 0}, {"OnResize", 0}, {"OnScroll", 0},
    {"OnTimer", 1}, {"OnUpdateContent", 0}, {"PrintCmdTable", 0}, {"PrintCmdWithAcc", 1},
    {"RemoveAllChildren", 0}, {"RemoveChild", 1}, {"RemoveFromParent", 0}, {"ResetTimer", 3},
    {"SetAlwaysOnTop", 1}, {"SetAttrib", 2}, {"SetBackground", 1}, {"SetBackgroundColor", 1},
    {"SetBackgroundType", 1}, {"SetCanReceiveFocus", 1}, {"SetCmd", 2}, {"SetCursor", 1},
    {"SetDefaultAccTable", 0}, {"SetDefaultCmdTable", 0}, {"SetDisabled", 1}, {"SetFrame", 1},
    {"SetFrameSize", 1}, {"SetHeight", 1}, {"SetIndirectActivationMessages", 1}, {"SetLayotBoxProps", 3},
    {"SetLayoutMgr", 1}, {"SetMaxSize", 1}, {"SetMinSize", 1}, {"SetMsgHitTest", 1}, {"SetPos", 1},
    {"SetPos", 2}, {"SetSize", 2}, {"SetStandardCursor", 0}, {"SetTabStop", 1}, {"SetText", 1},
    {"SetTimer", 2}, {"SetToolTipText", 1}, {"SetToolTipText", 2}, {"SetTransparent", 1}, {"SetVisible", 1},
    {"SetWidth", 1}, {"SetXWindowFocus", 1}, {"UnsetTimer", 1},
};
// clang-format on

struct SToolkitServiceRow
{
    const char* m_pkClass;
    // Index in the class's full table, not among its own methods. For a window class, slots from
    // 130 on are additions to CWindow's table, while a lower one is a base slot that the class
    // fills or empties: 59 is GetText for both CWindow and CButton.
    int32_t m_iSlot;
    const char* m_pkName;
    int32_t m_iParams;
    // A static slot runs through the class descriptor's CallStatic, an instance slot through
    // CallMethod on an instance; the message box test checks that neither way reaches the other's
    // kind.
    bool m_bStatic;
};

// clang-format off
const SToolkitServiceRow kaxServiceSlots[] = {
    {"SHWND", 2, "op_Assign", 1, false}, {"SHWND", 3, "constructor", 1, false}, {"SHWND", 4, "SetInvalid", 0, false},
    {"SHWND", 5, "ToInt", 0, false}, {"SHWND", 6, "op_NotEqual", 1, false}, {"SHWND", 7, "op_Equal", 1, false},
    {"CItemData", 0, "constructor", 0, false}, {"CItemDataString", 3, "constructor", 1, false},
    {"CItemDataInt", 3, "constructor", 1, false},
    {"CBitmap", 1, "destructor", 0, false}, {"CBitmap", 3, "constructor", 2, false},
    {"CBitmap", 4, "constructor", 1, false}, {"CBitmap", 5, "constructor", 3, false},
    {"CBitmap", 6, "GetHeight", 0, false}, {"CBitmap", 7, "GetWidth", 0, false},
    {"CBitmapPtr", 2, "op_Assign", 1, false}, {"CBitmapPtr", 3, "Create", 1, true},
    {"CBitmapPtr", 4, "CreateNoErrors", 1, true}, {"CBitmapPtr", 5, "GetBitmap", 0, false},
    {"CBitmapPtr", 6, "IsNotNull", 0, false}, {"CBitmapPtr", 7, "IsNull", 0, false},
    {"CBitmapPtr", 8, "op_Equal", 1, false}, {"CBitmapPtr", 9, "op_Equal", 1, false},
    {"CBoxLayout", 0, "", 0, false}, {"CBoxLayout", 3, "AddBox", 4, false}, {"CBoxLayout", 4, "constructor", 2, false},
    {"CBoxLayout", 5, "constructor", 1, false}, {"CBoxLayout", 6, "SetCellPadding", 2, false},
    {"Msg", 3, "EventX", 1, true}, {"Msg", 4, "EventY", 1, true}, {"Msg", 5, "GetEventPnt", 1, true},
    {"Msg", 6, "EventIntData", 1, true}, {"Msg", 10, "EventIntData3", 1, true}, {"Msg", 11, "EventKey", 1, true},
    {"Msg", 12, "GetEventKey", 1, true}, {"Msg", 13, "EventKeyMod", 1, true},
    {"Msg", 14, "EventKeyModAlt", 1, true}, {"Msg", 15, "EventKeyModShift", 1, true},
    {"Msg", 16, "EventKeyModControl", 1, true},
    {"CWindowMgr", 3, "AddAutoscalePatternAbs", 3, false}, {"CWindowMgr", 6, "AddTopLevelWindow", 1, false},
    {"CWindowMgr", 9, "DeleteWindowDelayed", 1, false}, {"CWindowMgr", 11, "Dump", 1, false},
    {"CWindowMgr", 14, "Get", 0, true}, {"CWindowMgr", 15, "GetCurrentMessage", 0, false},
    {"CWindowMgr", 24, "GetWindow", 1, false}, {"CWindowMgr", 29, "ResetTimer", 3, false},
    {"CWindowMgr", 36, "SetTimer", 3, false}, {"CWindowMgr", 38, "ShutStatic", 0, true},
    {"CWindowMgr", 39, "UnsetTimer", 1, false},
    {"CAcceleratorTable", 3, "AddAccelerator", 1, false}, {"CAcceleratorTable", 4, "LoadAcceleratorsFromFile", 2, false},
    {"CAcceleratorTable", 5, "LoadAcceleratorsFromResFile", 2, false},
    {"CLocalizer", 3, "Get", 0, true}, {"CLocalizer", 7, "GetKey", 2, false}, {"CLocalizer", 9, "LoadMasterFile", 1, false},
    {"CLocalizer", 13, "SetIDMode", 0, false}, {"CLocalizer", 17, "ShutStatic", 0, true},
    {"CLocalizer", 18, "Translate", 1, false},
    {"CPane", 130, "constructor", 3, false}, {"CPane", 131, "SetColor", 1, false},
    {"CGroupBox", 130, "constructor", 2, false},
    {"CStaticCtrl", 130, "constructor", 3, false}, {"CStaticCtrl", 131, "constructor", 2, false},
    {"CStaticCtrl", 134, "GetBitmapAutoSize", 1, false}, {"CStaticCtrl", 139, "RestoreDefaultTextColor", 0, false},
    {"CStaticCtrl", 140, "SetBitmap", 1, false}, {"CStaticCtrl", 141, "SetBitmap", 1, false},
    {"CStaticCtrl", 148, "SetTextColor", 1, false}, {"CStaticCtrl", 151, "SetTextRaw", 1, false},
    {"CStaticCtrlEx", 130, "constructor", 4, false}, {"CStaticCtrlEx", 131, "constructor", 2, false},
    {"CStaticCtrlEx", 133, "GetAutoSizeHeight", 0, false}, {"CStaticCtrlEx", 143, "SetFont", 3, false},
    {"CStaticCtrlEx", 147, "SetTextAlign", 2, false}, {"CStaticCtrlEx", 150, "SetTextOutline", 1, false},
    {"CStaticCtrlEx", 151, "SetWordWrap", 1, false},
    {"CLine", 130, "constructor", 3, false}, {"CLine", 131, "SetColor", 1, false}, {"CLine", 132, "SetLength", 1, false},
    {"CDialogWindow", 130, "SetDefButtonCancel", 1, false}, {"CDialogWindow", 131, "SetDefButtonOk", 1, false},
    {"CBasicButton", 0, "constructor", 0, false}, {"CBasicButton", 133, "GetSoundName", 0, false},
    {"CBasicButton", 135, "OnClick", 0, false}, {"CBasicButton", 145, "SetSpaceAvailable", 1, false},
    {"CBasicButton", 147, "SetToDefaultButtonOk", 0, false},
    {"CButton", 59, "GetText", 0, false}, {"CButton", 148, "constructor", 2, false},
    {"CButton", 154, "GetStaticCtrl", 0, false}, {"CButton", 158, "SetBitmap", 4, false},
    {"CButton", 160, "SetBitmap", 4, false}, {"CButton", 168, "SetTextIndent", 1, false},
    {"CToggleButton", 148, "constructor", 2, false}, {"CToggleButton", 172, "SetToggleButtonState", 1, false},
    {"CCheckBox", 148, "constructor", 3, false}, {"CCheckBox", 149, "constructor", 3, false},
    {"CCheckBox", 154, "OnStateChange", 0, false}, {"CCheckBox", 156, "SetTristate", 1, false},
    {"CRadioButton", 148, "constructor", 2, false}, {"CRadioButton", 150, "OnChange", 0, false},
    {"CRadioButton", 151, "SetSelected", 1, false},
    {"CDropButton", 149, "AddItem", 2, false}, {"CDropButton", 151, "constructor", 2, false},
    {"CDropButton", 156, "ShowList", 0, false},
    {"CTreeCtrl", 130, "AddItem", 3, false}, {"CTreeCtrl", 133, "AddItem", 4, false},
    {"CTreeCtrl", 135, "constructor", 1, false}, {"CTreeCtrl", 154, "Iterate", 1, false},
    {"CTreeCtrl", 156, "OnCharacterKey", 2, false}, {"CTreeCtrl", 163, "Select", 2, false},
    {"CTreeCtrl", 164, "Select", 1, false}, {"CTreeCtrl", 175, "UnSelect", 1, false},
    {"CDirTree", 135, "constructor", 1, false}, {"CDirTree", 176, "GetItemPath", 1, false},
    {"CDirTree", 181, "SetShowOnlyDir", 1, false},
    {"CTreeCtrl2", 138, "AddItem", 4, false}, {"CTreeCtrl2", 139, "AddItem", 2, false},
    {"CTreeCtrl2", 146, "GetRootItem", 0, false}, {"CTreeCtrl2", 156, "UnSelect", 1, false},
    {"CTreeCtrl2.CNode", 0, "constructor", 0, false}, {"CTreeCtrl2.CNode", 3, "Child", 1, false},
    {"CTreeCtrl2.CNode", 8, "NumChildren", 0, false}, {"CTreeCtrl2.CNode.CIterator", 1, "destructor", 0, false},
    {"CList", 0, "constructor", 0, false}, {"CList", 138, "AddItem", 1, false}, {"CList", 142, "AddItem", 2, false},
    {"CList", 146, "constructor", 2, false}, {"CList", 147, "constructor", 3, false},
    {"CList", 155, "GetItemBitmaps", 5, false}, {"CList", 164, "IterateSelectedItems", 1, false},
    {"CList", 166, "OnHoverItem", 1, false}, {"CList", 169, "OnSelect", 0, false}, {"CList", 172, "Select", 2, false},
    {"CList", 173, "Select", 1, false}, {"CList", 174, "Select", 2, false}, {"CList", 180, "SetItemBitmap", 5, false},
    {"CList", 185, "StartIterateSelectedItems", 1, false}, {"CList", 187, "UnSelect", 1, false},
    {"CDirList", 0, "constructor", 0, false}, {"CDirList", 188, "constructor", 2, false},
    {"CDirList", 193, "SetBasePath", 1, false}, {"CDirList", 196, "Update", 0, false},
    {"CDropList", 0, "constructor", 0, false}, {"CDropList", 59, "GetText", 0, false},
    {"CDropList", 121, "SetText", 1, false}, {"CDropList", 130, "AddItem", 3, false},
    {"CDropList", 133, "AddItem", 2, false}, {"CDropList", 134, "constructor", 1, false},
    {"CDropList", 145, "OnChange", 0, false}, {"CDropList", 153, "ShowList", 0, false},
    {"CDropDirList", 0, "constructor", 0, false}, {"CDropDirList", 154, "constructor", 2, false},
    {"CDropDirList", 155, "GetSelectedItemPath", 0, false}, {"CDropDirList", 156, "SetPath", 1, false},
    {"CBasicScrollWindow", 0, "constructor", 0, false}, {"CBasicScrollWindow", 130, "GetClientAreaSize", 0, false},
    {"CBasicScrollWindow", 137, "SetClientAreaSize", 1, false}, {"CBasicScrollWindow", 139, "SetScrollPos", 2, false},
    {"CBasicScrollWindow", 140, "SetVScrollPos", 1, false},
    {"CScrollWindow", 0, "constructor", 0, false}, {"CScrollWindow", 137, "GetVisibleVSize", 0, false},
    {"CScrollWindow", 138, "HasHScrollbar", 0, false}, {"CScrollWindow", 143, "SetHScrollType", 1, false},
    {"CScrollWindow", 144, "SetScrollPos", 2, false}, {"CScrollWindow", 148, "SetVScrollType", 1, false},
    {"CScrollWindow2", 0, "constructor", 0, false}, {"CScrollWindow2", 130, "GetScrollPosH", 0, false},
    {"CScrollWindow2", 132, "GetScrollType", 1, false}, {"CScrollWindow2", 134, "HasScrollBar", 1, false},
    {"CScrollWindow2", 137, "SetScrollType", 2, false},
    {"CTextFloatBox", 0, "constructor", 0, false}, {"CTextFloatBox", 138, "AppendFromNativeString", 2, false},
    {"CTextFloatBox", 143, "DefineFont", 5, false}, {"CTextFloatBox", 146, "HitTest", 2, false},
    {"CTextFloatBox", 149, "SetStandardFonts", 0, false},
    {"CVemlView", 0, "constructor", 0, false}, {"CVemlView", 150, "BuildTopicTree", 1, false},
    {"CVemlView", 151, "GetDocRootPath", 0, false}, {"CVemlView", 155, "OnClickNavigate", 2, false},
    {"CVemlView", 157, "SetShowOnlyActiveNode", 1, false},
    {"CDragWindow", 152, "GetIdentifier", 0, false}, {"CDragWindow", 153, "GetOriginalPos", 0, false},
    {"CDragWindow", 154, "GetSource", 0, false},
    {"CTrackBar", 0, "constructor", 0, false}, {"CTrackBar", 130, "AddElement", 1, false},
    {"CTrackBar", 131, "constructor", 1, false}, {"CTrackBar", 133, "SetTrackCtrl", 1, false},
    {"CTrackElement", 130, "constructor", 1, false}, {"CTrackElement", 131, "Copy", 0, false},
    {"CTrackElement", 135, "GetTrackCtrl", 0, false}, {"CTrackElement", 141, "SetTrackCtrl", 1, false},
    {"CTrackTree.CNode", 0, "constructor", 0, false}, {"CTrackTree.CNode", 1, "destructor", 0, false},
    {"CTrackTree.CNode.CIterator", 0, "", 0, false}, {"CTrackTree.CNode.CIterator", 1, "destructor", 0, false},
    {"CTrackCtrl", 0, "constructor", 0, false}, {"CTrackCtrl", 132, "AddTrack", 3, false},
    {"CTrackCtrl", 133, "AddTrack", 4, false}, {"CTrackCtrl", 136, "GetTrack", 1, false},
    {"CTrackCtrl", 140, "OnSelectElement", 1, false}, {"CTrackCtrl", 143, "SetTrackVisible", 2, false},
    {"CTrackCtrl.CTrack", 0, "", 0, false}, {"CTrackCtrl.CTrack", 1, "destructor", 0, false},
    {"CTrackCtrl.CTrack", 3, "GetBar", 0, false}, {"CTrackCtrl.CTrack", 4, "GetHead", 0, false},
    {"CTrackHead", 0, "constructor", 0, false},
    {"CEdit", 130, "constructor", 3, false}, {"CEdit", 131, "CopyText", 0, false},
    {"CEdit", 139, "InsertTextAtCursor", 1, false}, {"CEdit", 140, "OnChange", 0, false},
    {"CEdit", 141, "OnUpdate", 0, false}, {"CEdit", 150, "SetSelection", 2, false},
    {"CEdit", 152, "SetWordWrap", 1, false}, {"CScriptView", 153, "constructor", 2, false},
    {"CEdit2", 138, "constructor", 2, false}, {"CEdit2", 141, "SetFont", 3, false},
    {"CEdit2", 144, "SetTextIndent", 1, false},
    {"CScrollBar", 0, "constructor", 0, false}, {"CScrollBar", 130, "constructor", 3, false},
    {"CScrollBar", 132, "GetScrollLimit", 0, false}, {"CScrollBar", 141, "SetStyle", 1, false},
    {"CSpinCtrl", 0, "constructor", 0, false}, {"CSpinCtrl", 130, "constructor", 1, false},
    {"CSpinCtrl", 131, "OnChange", 0, false}, {"CSpinCtrl", 133, "SetStyle", 1, false},
    {"CSpinCtrlNumber", 0, "constructor", 0, false}, {"CSpinCtrlNumber", 130, "", 0, false},
    {"CSpinCtrlNumber", 131, "OnChange", 0, false}, {"CSpinCtrlNumber", 134, "constructor", 6, false},
    {"CSpinCtrlNumber", 136, "GetLimitsInt", 3, false}, {"CSpinCtrlNumber", 141, "SetLimits", 3, false},
    {"CSpinCtrlNumber", 143, "SetValue", 1, false},
    {"CSpinCtrlText", 0, "constructor", 0, false}, {"CSpinCtrlText", 59, "GetText", 0, false},
    {"CSpinCtrlText", 130, "constructor", 1, false}, {"CSpinCtrlText", 134, "AddItem", 1, false},
    {"CSpinCtrlText", 141, "SelectNextItemBeginningWithChar", 1, false},
    {"CSlider", 0, "constructor", 0, false}, {"CSlider", 130, "constructor", 3, false},
    {"CSlider", 134, "OnChange", 0, false}, {"CSlider", 137, "SetStyle", 1, false},
    {"CProgressBar", 0, "constructor", 0, false}, {"CProgressBar", 32, "", 0, false},
    {"CProgressBar", 97, "", 0, false}, {"CProgressBar", 99, "SetBackgroundColor", 1, false},
    {"CProgressBar", 130, "constructor", 1, false}, {"CProgressBar", 134, "OnChange", 0, false},
    {"CProgressBar", 136, "SetBitmaps", 2, false}, {"CProgressBar", 139, "SetVertical", 1, false},
    {"CFrame", 0, "", 0, false}, {"CFrame", 1, "", 0, false}, {"CFrame", 130, "GetSizable", 0, false},
    {"CFrame", 131, "SetSizable", 1, false},
    {"CFrameWindow", 0, "constructor", 0, false}, {"CFrameWindow", 1, "destructor", 0, false},
    {"CFrameWindow", 132, "constructor", 3, false}, {"CFrameWindow", 137, "OnClose", 0, false},
    {"CFrameWindow", 141, "SetDefButtonCancelClose", 0, false}, {"CFrameWindow", 142, "SetDefButtonOk", 1, false},
    {"CFrameWindow", 144, "SetUniqueSettingName", 1, false},
    {"CMessageBox", 0, "", 0, false}, {"CMessageBox", 1, "", 0, false}, {"CMessageBox", 132, "", 0, false},
    {"CMessageBox", 145, "CallBack", 1, false}, {"CMessageBox", 146, "GetLastResult", 0, true},
    {"CMessageBox", 147, "MsgBox", 2, true}, {"CMessageBox", 148, "MsgBox", 4, true},
    {"CMessageBox", 153, "MsgBox_YESNO", 4, true},
    {"CLoadSaveDialog", 0, "constructor", 0, false}, {"CLoadSaveDialog", 1, "destructor", 0, false},
    {"CLoadSaveDialog", 132, "", 0, false}, {"CLoadSaveDialog", 145, "AddFilter", 2, false},
    {"CLoadSaveDialog", 146, "ClearFilters", 0, false}, {"CLoadSaveDialog", 147, "GetCheckFileExest", 0, false},
    {"CLoadSaveDialog", 148, "GetPath", 0, false}, {"CLoadSaveDialog", 149, "GetSelectedFile", 0, false},
    {"CLoadSaveDialog", 150, "LoadSettings", 0, false}, {"CLoadSaveDialog", 151, "OnOpen", 0, false},
    {"CLoadSaveDialog", 152, "OnSave", 0, false}, {"CLoadSaveDialog", 153, "SaveSettings", 0, false},
    {"CLoadSaveDialog", 154, "SetBasePath", 1, false}, {"CLoadSaveDialog", 155, "SetCheckFileExest", 1, false},
    {"CLoadSaveDialog", 156, "SetFilename", 1, false}, {"CLoadSaveDialog", 157, "SetFilter", 1, false},
    {"CLoadSaveDialog", 158, "SetPath", 1, false}, {"CLoadSaveDialog", 159, "SetType", 1, false},
    {"CSelectDirDialog", 0, "constructor", 0, false}, {"CSelectDirDialog", 132, "", 0, false},
    {"CSelectDirDialog", 145, "OnCancel", 0, false}, {"CSelectDirDialog", 146, "OnOK", 1, false},
    {"CSelectDirDialog", 147, "SetBasePath", 1, false},
    {"CTabCtrl", 0, "constructor", 0, false}, {"CTabCtrl", 130, "AddTab", 4, false},
    {"CTabCtrl", 132, "AddTab", 1, false}, {"CTabCtrl", 134, "AddTab", 3, false},
    {"CTabCtrl", 135, "constructor", 1, false}, {"CTabCtrl", 139, "GetTabWindow", 1, false},
    {"CTabCtrl", 140, "OnChangeTab", 1, false}, {"CTabCtrl", 144, "SetTabDisabled", 2, false},
    {"CMenu", 0, "constructor", 0, false}, {"CMenu", 130, "AddDropButton", 1, false},
    {"CMenu", 131, "DeleteDropButton", 1, false},
    {"CContextMenu", 0, "", 0, false}, {"CContextMenu", 130, "AddItem", 2, false},
    {"CContextMenu", 131, "constructor", 1, false}, {"CContextMenu", 132, "NumItems", 0, false},
    {"CContextMenu", 133, "Show", 0, false},
};
// clang-format on

class ToolkitBindTest : public ::testing::Test
{
protected:
    // The base library's classes (CEvtPointer) are there first, as in the client.
    ToolkitBindTest() : m_rxProcess((m_xSystem.CreateProcess(0x10), *m_xSystem.GetProcess())) {}

    void SetUp() override
    {
        // Taken before registration, because the toolkit's classes get their type ids from here
        // on. The number depends on which libraries the process already holds, so ids are compared
        // as base plus offset and not as constants.
        m_iBase = 256 + m_rxProcess.GetTypeMgr().NumWrapperSlots();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // the classes being there.
        ASSERT_TRUE(Weve::RegisterToolkitClasses(m_rxProcess));
    }

    // Finds the descriptor by name in this process. Many callers dereference the result at once,
    // so the name must be one that RegisterToolkitClasses adds; the table test asserts on null
    // first and reports a missing class by name.
    CClassDesc* Desc(const char* p_pkName)
    {
        CTypeMgr& rxTypes = m_rxProcess.GetTypeMgr();
        return rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(p_pkName)));
    }
    static YStr SlotName(const CClassDesc& p_krClass, int32_t p_iSlot)
    {
        // A null entry stands for an empty slot. Mapping it to an empty string lets the tables
        // write such slots as "" and compare them like the others.
        const CMethodEntry* pkEntry = p_krClass.m_xMethods.GetEntry(p_iSlot);
        return pkEntry != nullptr ? pkEntry->m_xSignature.m_sName : YStr();
    }
    int32_t TypeOf(const char* p_pkName) { return m_rxProcess.GetTypeMgr().FindTypeByName(YStr(p_pkName)); }
    // Calls the slot (the static dispatcher for a null instance) with a
    // result cell and the arguments (first on top); the result cell.
    VMCell Call(const char* p_pkClass, CClassInstance* p_pxSelf, int32_t p_iSlot, std::initializer_list<VMCell> p_xArgs)
    {
        CVMContext& rxCtx = m_rxProcess.GetDefCtx();
        // The stack height on entry serves twice: as the index of the result cell pushed next, and
        // as the height to go back to at the end.
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        rxCtx.m_xStack.PushDW(0);
        // Walked backwards so that the first argument is pushed last. For GetKey with {1, text}
        // the stack holds, from the bottom, result, text, 1.
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxCtx.m_xStack.PushDW(*it);
        }
        // A null instance selects the static dispatcher, so p_pkClass matters just for that path
        // and for the failure message.
        const bool bOk =
            p_pxSelf != nullptr ? p_pxSelf->CallMethod(p_iSlot, &rxCtx) : Desc(p_pkClass)->CallStatic(p_iSlot, &rxCtx);
        // EXPECT and not ASSERT, as the function returns a value; after a refusal the cell comes
        // back as 0 unless the callee wrote it.
        EXPECT_TRUE(bOk) << p_pkClass << " " << p_iSlot;
        const VMCell iResult = rxCtx.m_xStack.GetAt(iTop);
        // Drops the result cell and whatever lies above it, so the stack is level again whether or
        // not the called slot removed its arguments.
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return iResult;
    }
    // Gives 0 for an empty slot, so a removed slot and a method without parameters can be told
    // apart by SlotName alone.
    static int32_t SlotParams(const CClassDesc& p_krClass, int32_t p_iSlot)
    {
        const CMethodEntry* pkEntry = p_krClass.m_xMethods.GetEntry(p_iSlot);
        return pkEntry != nullptr ? pkEntry->m_xSignature.m_vxParams.NumEntries() : 0;
    }

    // Declared before m_rxProcess because members are initialised in declaration order: the
    // constructor first creates the process in this system and then binds the reference to it.
    CZSLSystem m_xSystem;
    CZSLProcess& m_rxProcess;
    // Type id of the first toolkit class, SHWND, in this process; set in SetUp.
    int32_t m_iBase = 0;
};

TEST_F(ToolkitBindTest, ClassesAreRegisteredInTableOrderAtTheirOffsets)
{
    // Starts below 0 so that a first global id of 0 passes the greater-than check.
    int32_t iLastGlobal = -1;
    for (const SToolkitClassRow& krRow : kaxToolkitClasses) {
        SCOPED_TRACE(krRow.m_pkName);
        CClassDesc* pxClass = Desc(krRow.m_pkName);
        ASSERT_NE(pxClass, nullptr);
        EXPECT_EQ(pxClass->m_iTypeId, m_iBase + krRow.m_iOffset);
        EXPECT_EQ(pxClass->m_xMethods.GetSlotCount(), krRow.m_iSlots);
        EXPECT_EQ(pxClass->m_iInheritedMembers, krRow.m_iInheritedMembers);
        EXPECT_EQ(pxClass->m_vxConsts.NumEntries(), krRow.m_iConsts);
        // Global ids are handed out in registration order.
        EXPECT_GT(pxClass->GetGlobalWrapperID(), iLastGlobal);
        iLastGlobal = pxClass->GetGlobalWrapperID();
    }
    // Spelled out because these two stand late in the registration order but hold offsets in the
    // middle of the range.
    EXPECT_EQ(Desc("CEdit2")->m_iTypeId, m_iBase + 23);
    EXPECT_EQ(Desc("CList")->m_iTypeId, m_iBase + 32);
    EXPECT_EQ(m_rxProcess.GetTypeMgr().GetTypePrefix(m_iBase + 0), YStr("h"));
    EXPECT_EQ(m_rxProcess.GetTypeMgr().GetTypePrefix(m_iBase + 5), YStr("p"));
}

TEST_F(ToolkitBindTest, ASecondProcessSharesTheGlobalIdsNotTheTypeIds)
{
    // The math library's classes come first there too.
    CZSLSystem xSystem;
    // The argument differs from the fixture's 0x10, so this process holds other classes before the
    // toolkit and its base moves.
    ASSERT_TRUE(xSystem.CreateProcess(0x18));
    CZSLProcess& rxOther = *xSystem.GetProcess();
    const int32_t iOtherBase = 256 + rxOther.GetTypeMgr().NumWrapperSlots();
    // With equal bases the test could not tell an id that belongs to the process from one that is
    // shared.
    ASSERT_NE(iOtherBase, m_iBase);
    ASSERT_TRUE(Weve::RegisterToolkitClasses(rxOther));
    for (const SToolkitClassRow& krRow : kaxToolkitClasses) {
        CTypeMgr& rxTypes = rxOther.GetTypeMgr();
        // Looked up in the other process's own type manager, since Desc would search the
        // fixture's.
        const CClassDesc* pkOther = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(krRow.m_pkName)));
        ASSERT_NE(pkOther, nullptr) << krRow.m_pkName;
        EXPECT_EQ(pkOther->m_iTypeId, iOtherBase + krRow.m_iOffset) << krRow.m_pkName;
        // The global id belongs to the class, not to the process: registering a second time has to
        // arrive at the id given out in the first process, while the type id above shifts with the
        // base.
        EXPECT_EQ(pkOther->GetGlobalWrapperID(), Desc(krRow.m_pkName)->GetGlobalWrapperID()) << krRow.m_pkName;
    }
}

TEST_F(ToolkitBindTest, SlotsMatchTheContractTable)
{
    const CClassDesc& krWindow = *Desc("CWindow");
    // Guards the loop below, which indexes the table with a fixed 130; with a row lost from the
    // table it would read past the end.
    ASSERT_EQ(std::size(kaxWindowSlots), 130u);
    for (int32_t iSlot = 0; iSlot < 130; ++iSlot) {
        // Compiled scripts call by index, so an inserted or missing method shifts everything after
        // it and fails here from that slot on. Overloads share a name and are told apart by the
        // parameter count, as AddChild at 5 with one and at 6 with two.
        EXPECT_EQ(SlotName(krWindow, iSlot), YStr(kaxWindowSlots[iSlot].m_pkName)) << iSlot;
        EXPECT_EQ(SlotParams(krWindow, iSlot), kaxWindowSlots[iSlot].m_iParams) << iSlot;
        EXPECT_FALSE(krWindow.m_xMethods.IsStatic(iSlot)) << iSlot;
    }
    for (const SToolkitServiceRow& krRow : kaxServiceSlots) {
        const CClassDesc& krClass = *Desc(krRow.m_pkClass);
        SCOPED_TRACE(testing::Message() << krRow.m_pkClass << " " << krRow.m_iSlot);
        EXPECT_EQ(SlotName(krClass, krRow.m_iSlot), YStr(krRow.m_pkName));
        EXPECT_EQ(SlotParams(krClass, krRow.m_iSlot), krRow.m_iParams);
        EXPECT_EQ(krClass.m_xMethods.IsStatic(krRow.m_iSlot), krRow.m_bStatic);
    }
}

TEST_F(ToolkitBindTest, RemovedAndRedeclaredSlots)
{
    // Slot 97 is SetAttrib in CWindow. CBasicButton leaves it empty, CButton, CCheckBox and
    // CRadioButton fill it, and CDropButton is without it once more, so what a class has there
    // cannot be told from its neighbours.
    EXPECT_EQ(SlotName(*Desc("CBasicButton"), 97), YStr());
    EXPECT_EQ(SlotName(*Desc("CButton"), 97), YStr("SetAttrib"));
    EXPECT_EQ(SlotName(*Desc("CCheckBox"), 97), YStr("SetAttrib"));
    EXPECT_EQ(SlotName(*Desc("CRadioButton"), 97), YStr("SetAttrib"));
    EXPECT_EQ(SlotName(*Desc("CDropButton"), 97), YStr());
    EXPECT_EQ(SlotName(*Desc("CToggleButton"), 149), YStr());
    EXPECT_EQ(SlotName(*Desc("CToggleButton"), 150), YStr("GetBitmapAutoSize"));
    // 146 and 147 are CList's constructors with two and three parameters. CDirList has its own at
    // 188, the first slot after CList's 188, and leaves these empty, so a script cannot build it
    // through them.
    for (int32_t iSlot : {146, 147, 167}) {
        EXPECT_EQ(SlotName(*Desc("CDirList"), iSlot), YStr()) << iSlot;
    }
    // CFrame itself cannot be constructed from a script; CFrameWindow, whose own slots start after
    // CFrame's 132, has a constructor in slot 0 again.
    EXPECT_EQ(SlotName(*Desc("CFrame"), 0), YStr());
    EXPECT_EQ(SlotName(*Desc("CFrameWindow"), 0), YStr("constructor"));
    for (const char* pkDropList : {"CDropList", "CDropDirList"}) {
        // 78 is OnActivate in CWindow's table.
        EXPECT_EQ(SlotName(*Desc(pkDropList), 78), YStr()) << pkDropList;
    }
    // 134 is CDropList's one-parameter constructor. CDropDirList has its own with two parameters
    // at 154 instead.
    EXPECT_EQ(SlotName(*Desc("CDropDirList"), 134), YStr());
    for (const char* pkTree : {"CTreeCtrl", "CDirTree"}) {
        // The tree classes drop GetAttrib at 32 together with SetAttrib at 97.
        EXPECT_EQ(SlotName(*Desc(pkTree), 32), YStr()) << pkTree;
        EXPECT_EQ(SlotName(*Desc(pkTree), 97), YStr()) << pkTree;
    }
    // The scroll view's two child removals stay removed below it.
    for (const char* pkClass : {"CScrollWindow2", "CTextFloatBox", "CVemlView", "CTrackTree", "CList"}) {
        // 17 is DeleteAllChildren and 92 is RemoveAllChildren; DeleteChild at 18 and RemoveChild
        // at 93 are not part of this check.
        EXPECT_EQ(SlotName(*Desc(pkClass), 17), YStr()) << pkClass;
        EXPECT_EQ(SlotName(*Desc(pkClass), 92), YStr()) << pkClass;
    }
    // 0 is the constructor without parameters, and 130 and 131 are where CStaticCtrl has its other
    // two. CDragWindow's own slots start at 152, right after the size of CStaticCtrl's table.
    for (int32_t iSlot : {0, 130, 131}) {
        EXPECT_EQ(SlotName(*Desc("CDragWindow"), iSlot), YStr()) << iSlot;
    }
    EXPECT_EQ(SlotName(*Desc("CTrackTree"), 0), YStr());
    EXPECT_EQ(SlotName(*Desc("CTrackTree"), 1), YStr());
    // In CPane 130 is the constructor and 131 is SetColor; CTrackCtrl leaves the first empty and
    // keeps the second.
    EXPECT_EQ(SlotName(*Desc("CTrackCtrl"), 130), YStr());
    EXPECT_EQ(SlotName(*Desc("CTrackCtrl"), 131), YStr("SetColor"));
    for (const char* pkEdit : {"CEdit", "CScriptView"}) {
        // 11 is AutoSize and 102 is SetCmd in CWindow's table.
        EXPECT_EQ(SlotName(*Desc(pkEdit), 11), YStr()) << pkEdit;
        EXPECT_EQ(SlotName(*Desc(pkEdit), 102), YStr()) << pkEdit;
    }
    // 130 holds CEdit's three-parameter constructor; CScriptView has its own at 153.
    EXPECT_EQ(SlotName(*Desc("CScriptView"), 130), YStr());
    EXPECT_EQ(SlotName(*Desc("CEdit2"), 17), YStr());
    EXPECT_EQ(SlotName(*Desc("CEdit2"), 92), YStr());
}

TEST_F(ToolkitBindTest, VisualizationConstantsComeFromTheToolkitHeader)
{
    // The expected values come from the enumerators themselves, so a binding whose numbers drift
    // from the header fails, while renumbering both together passes. The rows are samples; the
    // class table checks that there are 105 constants in all.
    const CClassConstList& krConsts = Desc("CVisualization")->m_vxConsts;
    const struct
    {
        const char* m_pkName;
        int32_t m_iValue;
    } kaxRows[] = {{"FONT_TextBox", Weve::FONT_TextBox},     {"FONT_Small", Weve::FONT_Small},
                   {"FONT_Veml5", Weve::FONT_Veml5},         {"FT_None", Weve::FT_None},
                   {"FT_Custom5Down", Weve::FT_Custom5Down}, {"BG_Hover", Weve::BG_Hover},
                   {"COL_FrameDark", Weve::COL_FrameDark},   {"COL_NumColors", Weve::COL_NumColors},
                   {"BT_RestoreSize", Weve::BT_RestoreSize}};
    for (const auto& krRow : kaxRows) {
        const int32_t iIndex = krConsts.FindByName(YStr(krRow.m_pkName));
        // Stops before a negative index from a failed lookup is used on the list.
        ASSERT_GE(iIndex, 0) << krRow.m_pkName;
        EXPECT_EQ(krConsts[iIndex].m_iValue, krRow.m_iValue) << krRow.m_pkName;
    }
}

TEST_F(ToolkitBindTest, ClassesWithoutConstructorMakeObjectlessInstances)
{
    for (const char* pkName : {"CFrame", "CMessageBox", "CDragWindow", "CTrackTree", "CWindowMgr", "CAcceleratorTable",
                               "CLocalizer", "CVisualization", "CTrackCtrl.CTrack"}) {
        // NewInstance makes the script-side wrapper, and the native object comes with a
        // constructor slot. These classes offer none at slot 0, so the wrapper stays without an
        // object and the call to slot 0 has to be refused instead of working on null.
        std::unique_ptr<CClassInstance> pxNew(Desc(pkName)->NewInstance());
        ASSERT_NE(pxNew, nullptr) << pkName;
        EXPECT_EQ(pxNew->GetNativePtr(), nullptr) << pkName;
        EXPECT_FALSE(pxNew->CallMethod(0, &m_rxProcess.GetDefCtx())) << pkName;
    }
    // Msg is used through static slots that take the event as an argument, so there is neither an
    // instance nor a reference to make and both calls give null.
    EXPECT_EQ(Desc("Msg")->NewInstance(), nullptr);
    EXPECT_EQ(Desc("Msg")->NewReference(), nullptr);
}

TEST_F(ToolkitBindTest, TheLoadSaveDialogsStaticsComeFromTheDescriptorOnly)
{
    std::unique_ptr<CClassInstance> pxDialog(Desc("CLoadSaveDialog")->NewInstance());
    // The two members are static, so the instance answers null for them and the descriptor holds
    // their values.
    EXPECT_EQ(pxDialog->GetMemberHolder(4, &m_rxProcess), nullptr);
    EXPECT_EQ(pxDialog->GetMemberHolder(5, &m_rxProcess), nullptr);
    CClassInstance* pxOpen = Desc("CLoadSaveDialog")->GetStaticMember(4);
    CClassInstance* pxSave = Desc("CLoadSaveDialog")->GetStaticMember(5);
    ASSERT_NE(pxOpen, nullptr);
    ASSERT_NE(pxSave, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(pxOpen->GetLiveData()), 0);
    EXPECT_EQ(*static_cast<int32_t*>(pxSave->GetLiveData()), 1);
    // 3 is the last inherited index and 6 is one past the two own members, so both edges of the
    // range answer null.
    EXPECT_EQ(Desc("CLoadSaveDialog")->GetStaticMember(3), nullptr);
    EXPECT_EQ(Desc("CLoadSaveDialog")->GetStaticMember(6), nullptr);
}

TEST_F(ToolkitBindTest, FramesMessageBoxesAndContextMenusRefuseWhatScriptsMayNotCall)
{
    CVMContext& rxCtx = m_rxProcess.GetDefCtx();
    for (const char* pkClass : {"CFrame", "CMessageBox", "CContextMenu", "CLoadSaveDialog"}) {
        std::unique_ptr<CClassInstance> pxNew(Desc(pkClass)->NewInstance());
        // CLoadSaveDialog does have a constructor at slot 0, so just the other three must refuse
        // it.
        if (std::string(pkClass) != "CLoadSaveDialog") {
            EXPECT_FALSE(pxNew->CallMethod(0, &rxCtx)) << pkClass;
        }
        // Slot 2 is empty in CWindow's table; a call to it has to be refused for these classes
        // too, and no refused call may leave a native object behind.
        EXPECT_FALSE(pxNew->CallMethod(2, &rxCtx)) << pkClass;
        EXPECT_EQ(pxNew->GetNativePtr(), nullptr) << pkClass;
    }
    for (const char* pkClass : {"CMessageBox", "CSelectDirDialog", "CLoadSaveDialog"}) {
        std::unique_ptr<CClassInstance> pxNew(Desc(pkClass)->NewInstance());
        // CFrameWindow has its three-parameter constructor at 132. The dialogs' tables go on from
        // the frame window's, but list this slot as empty.
        EXPECT_FALSE(pxNew->CallMethod(132, &rxCtx)) << pkClass << ": the frame window's constructor";
    }
    // The message box's static slots are the descriptor's alone, its
    // instance slot the instance's alone.
    std::unique_ptr<CClassInstance> pxBox(Desc("CMessageBox")->NewInstance());
    // 146 is GetLastResult and 153, the last slot of the class, is MsgBox_YESNO. The whole range
    // is marked static, yet a call through an instance must fail for each.
    for (int32_t iSlot = 146; iSlot <= 153; ++iSlot) {
        EXPECT_FALSE(pxBox->CallMethod(iSlot, &rxCtx)) << iSlot;
        EXPECT_TRUE(Desc("CMessageBox")->m_xMethods.IsStatic(iSlot)) << iSlot;
    }
    // 145 is the instance method CallBack, 154 equals the slot count and so lies one past the end,
    // and 0 is empty; the static dispatcher has to turn down all three.
    EXPECT_FALSE(Desc("CMessageBox")->CallStatic(145, &rxCtx));
    EXPECT_FALSE(Desc("CMessageBox")->CallStatic(154, &rxCtx));
    EXPECT_FALSE(Desc("CMessageBox")->CallStatic(0, &rxCtx));
}

TEST_F(ToolkitBindTest, MsgReadsTheEventsHalvesAndModifierByte)
{
    // The first number packs two signed halves: the low one 0xFFFB is -5 and the high one 0x0007
    // is 7. The 7 after it sets the three lowest bits of the modifier byte, so each modifier query
    // must answer 1.
    CEvtPointer xKey = Weve::WefaMakeMessage(CEvtClass("Key"), static_cast<int32_t>(0x0007FFFBu), 7);
    CEvtPointer xNull;
    // The wrappers refer to the two events above, which therefore have to be declared first and
    // outlive them.
    std::unique_ptr<CClassInstance> pxKey(ZslNewReferenceWrapper(&m_rxProcess, TypeOf("CEvtPointer"), &xKey));
    std::unique_ptr<CClassInstance> pxNull(ZslNewReferenceWrapper(&m_rxProcess, TypeOf("CEvtPointer"), &xNull));
    for (int32_t iSlot : {14, 15, 16}) {
        EXPECT_EQ(Call("Msg", nullptr, iSlot, {CellFromPointer(pxKey.get())}), 1u) << iSlot;
        // A null event is valid input: the queries answer 0 instead of failing. Call itself
        // expects success, so a refusal would show as well.
        EXPECT_EQ(Call("Msg", nullptr, iSlot, {CellFromPointer(pxNull.get())}), 0u) << iSlot;
    }
    // GetEventKey gives all 32 bits of the same number that the point below splits into halves.
    EXPECT_EQ(Call("Msg", nullptr, 12, {CellFromPointer(pxKey.get())}), 0x0007FFFBu);
    const struct
    {
        CClassInstance* m_pxEvt;
        YPnt m_xPoint;
    } kaxPoints[] = {{pxKey.get(), YPnt(-5, 7)}, {pxNull.get(), YPnt(0, 0)}};
    for (const auto& krRow : kaxPoints) {
        // GetEventPnt makes a new point object that the caller owns, hence the unique_ptr; the
        // references in the next test are released by the context instead.
        const std::unique_ptr<CInstPoint> pxPoint(
            PointerFromCell<CInstPoint>(Call("Msg", nullptr, 5, {CellFromPointer(krRow.m_pxEvt)})));
        ASSERT_NE(pxPoint, nullptr);
        EXPECT_EQ(pxPoint->GetValue()->x, krRow.m_xPoint.x);
        EXPECT_EQ(pxPoint->GetValue()->y, krRow.m_xPoint.y);
    }
}

TEST_F(ToolkitBindTest, MsgReferencesSeeSixteenBitHalvesAndWriteOnlyTheirOwn)
{
    // The last argument carries the modifier byte 0x07, the low half 0xA507 that contains it, and
    // the high half 0x1234. The top bit of 0xA507 is set, so missing sign extension would show as
    // 42247 instead of -23289.
    CEvtPointer xKey = Weve::WefaMakeMessage(CEvtClass("Key"), static_cast<int32_t>(0x0007FFFBu), 0x1234A507);
    CEvtPointer xNull;
    std::unique_ptr<CClassInstance> pxKey(ZslNewReferenceWrapper(&m_rxProcess, TypeOf("CEvtPointer"), &xKey));
    std::unique_ptr<CClassInstance> pxNull(ZslNewReferenceWrapper(&m_rxProcess, TypeOf("CEvtPointer"), &xNull));
    CVMContext& rxCtx = m_rxProcess.GetDefCtx();
    // The wrapper that a reference slot returns is a temporary of the context, so it is not
    // deleted here and must not be used after ReleaseTemporaries.
    const auto fnRef = [&](int32_t p_iSlot, CClassInstance* p_pxEvt) {
        return PointerFromCell<CClassInstance>(Call("Msg", nullptr, p_iSlot, {CellFromPointer(p_pxEvt)}));
    };
    // Reads an int32_t even where the event holds 16 bits, since the reference widens the half
    // with its sign.
    const auto fnRead = [&](int32_t p_iSlot) {
        return *static_cast<int32_t*>(fnRef(p_iSlot, pxKey.get())->GetLiveData());
    };
    // clang-format off
    const struct { int32_t m_iSlot; int32_t m_iValue; } kaxReads[] = {
        {3, -5}, {4, 7}, {6, -5}, {7, -5}, {8, 7}, {9, static_cast<int16_t>(0xA507)}, {10, 0x1234},
        {11, static_cast<int32_t>(0x0007FFFBu)}};
    // clang-format on
    for (const auto& krRow : kaxReads) {
        // Several slots see the same half: 3, 6 and 7 give the low one, 4 and 8 the high one, and
        // 11 the full number.
        EXPECT_EQ(fnRead(krRow.m_iSlot), krRow.m_iValue) << krRow.m_iSlot;
        // Where the point getter falls back to (0, 0), a reference slot has nothing to refer to
        // and gives null.
        EXPECT_EQ(fnRef(krRow.m_iSlot, pxNull.get()), nullptr) << krRow.m_iSlot;
    }
    // This slot refers to a single byte, so it is read and written as uint8_t.
    EXPECT_EQ(*static_cast<uint8_t*>(fnRef(13, pxKey.get())->GetLiveData()), 7);
    // Ends the temporaries from the reads above before anything is written, so that the next
    // release has just the two written references to carry back.
    rxCtx.ReleaseTemporaries();
    // A write through EventX reaches the event when the frame lets go of it
    // and leaves EventY; one through EventKeyMod changes only that byte.
    *static_cast<int32_t*>(fnRef(3, pxKey.get())->GetLiveData()) = 300;
    *static_cast<uint8_t*>(fnRef(13, pxKey.get())->GetLiveData()) = 1;
    // The order matters: the reads below check the event itself, and the value written through
    // EventX gets there with this release.
    rxCtx.ReleaseTemporaries();
    const std::unique_ptr<CInstPoint> pxPoint(
        PointerFromCell<CInstPoint>(Call("Msg", nullptr, 5, {CellFromPointer(pxKey.get())})));
    EXPECT_EQ(pxPoint->GetValue()->x, 300);
    EXPECT_EQ(pxPoint->GetValue()->y, 7);
    // The byte is now 1, which keeps shift and clears alt; the high half 0x1234 of the same number
    // is untouched.
    EXPECT_EQ(Call("Msg", nullptr, 15, {CellFromPointer(pxKey.get())}), 1u);
    EXPECT_EQ(Call("Msg", nullptr, 14, {CellFromPointer(pxKey.get())}), 0u);
    EXPECT_EQ(fnRead(10), 0x1234);
    *static_cast<int32_t*>(fnRef(4, pxKey.get())->GetLiveData()) = -2;
    rxCtx.ReleaseTemporaries();
    // -2 in the high half is 0xFFFE and 300 in the low half is 0x012C, so the earlier write
    // through EventX survives the one through EventY.
    EXPECT_EQ(Call("Msg", nullptr, 12, {CellFromPointer(pxKey.get())}), 0xFFFE012Cu);
    rxCtx.ReleaseTemporaries();
}

TEST_F(ToolkitBindTest, ItemDataHoldTheirValueAndScriptObject)
{
    std::unique_ptr<CClassInstance> pxInt(Desc("CItemDataInt")->NewInstance());
    // Slot 0 runs the constructor without parameters, which has to leave m_iData at 0 and link the
    // item back to this script instance.
    Call("CItemDataInt", pxInt.get(), 0, {});
    auto* pxIntItem = static_cast<Weve::CItemDataInt*>(pxInt->GetNativePtr());
    ASSERT_NE(pxIntItem, nullptr);
    EXPECT_EQ(pxIntItem->m_iData, 0);
    EXPECT_EQ(pxIntItem->GetScriptObject(), pxInt.get());
    // The member holder writes into the item at once.
    CClassInstance* pxHolder = pxInt->GetMemberHolder(0, &m_rxProcess);
    ASSERT_NE(pxHolder, nullptr);
    *static_cast<int32_t*>(pxHolder->GetLiveData()) = 42;
    // No ReleaseTemporaries is needed here, unlike with the Msg references, whose write lands on
    // release.
    EXPECT_EQ(pxIntItem->m_iData, 42);
    CInstString xText(&m_rxProcess, YStr("row"));
    std::unique_ptr<CClassInstance> pxString(Desc("CItemDataString")->NewInstance());
    // Slot 3 is the constructor with one parameter, a string here and an int for CItemDataInt
    // below.
    Call("CItemDataString", pxString.get(), 3, {CellFromPointer(&xText)});
    auto* pxStringItem = static_cast<Weve::CItemDataString*>(pxString->GetNativePtr());
    ASSERT_NE(pxStringItem, nullptr);
    EXPECT_STREQ(pxStringItem->m_sData.c_str(), "row");
    std::unique_ptr<CClassInstance> pxPlain(Desc("CItemDataInt")->NewInstance());
    Call("CItemDataInt", pxPlain.get(), 3, {CellFromInt(-9)});
    EXPECT_EQ(static_cast<Weve::CItemDataInt*>(pxPlain->GetNativePtr())->m_iData, -9);
}

TEST_F(ToolkitBindTest, BitmapPointersCountTheirBitmap)
{
    std::unique_ptr<CClassInstance> pxFirst(Desc("CBitmapPtr")->NewInstance());
    std::unique_ptr<CClassInstance> pxSecond(Desc("CBitmapPtr")->NewInstance());
    // The constructor must run first, as it provides the native CBitmapPtr that the test then
    // fills directly.
    Call("CBitmapPtr", pxFirst.get(), 0, {});
    Call("CBitmapPtr", pxSecond.get(), 0, {});
    auto* pxFirstPtr = static_cast<Weve::CBitmapPtr*>(pxFirst->GetNativePtr());
    auto* pxSecondPtr = static_cast<Weve::CBitmapPtr*>(pxSecond->GetNativePtr());
    *pxFirstPtr = new Weve::CBitmap(4, 4, true);
    *pxSecondPtr = new Weve::CBitmap(4, 4, true);
    // A plain pointer that adds no reference, so the counts below are those of the two CBitmapPtr
    // objects.
    Weve::CBitmap* pxBitmap = pxFirstPtr->Get();
    // Self-assignment keeps the only reference.
    Call("CBitmapPtr", pxFirst.get(), 2, {CellFromPointer(pxFirst.get())});
    // Were the old bitmap released before the new one is counted, the count would pass through 0
    // here and the bitmap be gone.
    ASSERT_EQ(pxFirstPtr->Get(), pxBitmap);
    EXPECT_EQ(pxBitmap->GetRefCount(), 1);
    // Equality is about the object, not the content: two separate bitmaps of 4 x 4 differ until
    // the second pointer takes over the first's bitmap.
    EXPECT_EQ(Call("CBitmapPtr", pxFirst.get(), 9, {CellFromPointer(pxSecond.get())}), 0u);
    // The second pointer gives up its own bitmap and shares the first one, which raises the count
    // from 1 to 2.
    Call("CBitmapPtr", pxSecond.get(), 2, {CellFromPointer(pxFirst.get())});
    EXPECT_EQ(pxBitmap->GetRefCount(), 2);
    EXPECT_EQ(Call("CBitmapPtr", pxFirst.get(), 9, {CellFromPointer(pxSecond.get())}), 1u);
    // Slot 8 is the other op_Equal; given null it answers 0 because the pointer holds a bitmap.
    EXPECT_EQ(Call("CBitmapPtr", pxFirst.get(), 8, {CellFromPointer(nullptr)}), 0u);
}

TEST_F(ToolkitBindTest, TheLocalizerTranslatesAndRefusesOutsideFiles)
{
    tltest::CTempDir xDir("wefa_bindloc_");
    // After the header line each row starts with the key and its text, so _OK gives Okay, and
    // _Quit is entry 1, counted from 0.
    ASSERT_TRUE(xDir.Write("master.csv", "Wefa Localization Master File;a;b;c\n_OK;Okay;4;x\n_Quit;Quit;0;x\n"));
    Weve::CLocalizer xLoc;
    // Loaded through the native object, not through script slot 9, which has a path check of its
    // own; the end of the test covers that check.
    ASSERT_TRUE(xLoc.LoadMasterFile(YStr((xDir / "master.csv").string().c_str())));
    std::unique_ptr<CClassInstance> pxLoc(ZslNewReferenceWrapper(&m_rxProcess, TypeOf("CLocalizer"), &xLoc));
    CInstString xId(&m_rxProcess, YStr("_OK"));
    const auto fnTranslate = [&] {
        // Translate returns a new string object that the caller has to delete.
        const std::unique_ptr<CInstString> pxText(
            PointerFromCell<CInstString>(Call("CLocalizer", pxLoc.get(), 18, {CellFromPointer(&xId)})));
        return std::string(pxText->GetValue()->c_str());
    };
    EXPECT_EQ(fnTranslate(), "Okay");
    // Slot 13 is SetIDMode: Translate then returns the id it was given. Slot 15 switches back to
    // the translated text.
    Call("CLocalizer", pxLoc.get(), 13, {});
    EXPECT_EQ(fnTranslate(), "_OK");
    Call("CLocalizer", pxLoc.get(), 15, {});
    EXPECT_EQ(fnTranslate(), "Okay");
    // Slot 11 reports the two entries of the master file, so the valid indexes for GetKey are 0
    // and 1.
    EXPECT_EQ(IntFromCell(Call("CLocalizer", pxLoc.get(), 11, {})), 2);
    // GetKey hands the key back through this argument, while its return value says whether the
    // index exists: 1 for index 1 and 0 for index 2.
    CInstString xKey(&m_rxProcess, YStr());
    EXPECT_EQ(Call("CLocalizer", pxLoc.get(), 7, {CellFromInt(1), CellFromPointer(&xKey)}), 1u);
    EXPECT_STREQ(xKey.GetValue()->c_str(), "_Quit");
    EXPECT_EQ(Call("CLocalizer", pxLoc.get(), 7, {CellFromInt(2), CellFromPointer(&xKey)}), 0u);
    // Three kinds of outside path: climbing with .., a drive, and a network share.
    for (const char* pkName : {"../../x.csv", "C:/Windows/x.csv", "\\\\host\\share\\x.csv"}) {
        // A fresh capture for each name; both loaders are called under it, and each has to log its
        // own refusal.
        const tltest::CLogCapture xLog;
        CInstString xName(&m_rxProcess, YStr(pkName));
        EXPECT_EQ(Call("CLocalizer", pxLoc.get(), 9, {CellFromPointer(&xName)}), 0u) << pkName;
        EXPECT_EQ(Call("CLocalizer", pxLoc.get(), 10, {CellFromPointer(&xName)}), 0u) << pkName;
        EXPECT_TRUE(xLog.Has("LoadMasterFile: '" + std::string(pkName) + "' refused")) << pkName;
        EXPECT_TRUE(xLog.Has("LoadTranslationFile: '" + std::string(pkName) + "' refused")) << pkName;
    }
    // The refused loads left the master as it was.
    EXPECT_EQ(fnTranslate(), "Okay");
}

}  // namespace
