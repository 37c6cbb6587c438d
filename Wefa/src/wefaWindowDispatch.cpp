// Commands, accelerators, message dispatch and the Fire rule of the window base.
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

// The command names bound here must match those registered in SetDefaultCmdTable, and
// TranslateAccelerator compares against the same two names to apply the focus shortcut switch.
bool CWindow::SetDefaultAccTable()
{
    m_xAccelerators.AddAccelerator("TAB,NONE,  FocusNext");
    m_xAccelerators.AddAccelerator("TAB,SHIFT, FocusPrevious");
    return true;
}

bool CWindow::SetDefaultCmdTable()
{
    if (!SetCmd("FocusNext", static_cast<FCommandHandler>(&CWindow::CmdFocusNext))) {
        YLogHook::Log(kpkLogChannel, kiLogError, "CWindow::CmdHandler:Couldnt add Command: 'FocusNext'.");
    }
    if (!SetCmd("FocusPrevious", static_cast<FCommandHandler>(&CWindow::CmdFocusPrevious))) {
        YLogHook::Log(kpkLogChannel, kiLogError, "CWindow::CmdHandler:Couldnt add Command: 'FocusPrevious'.");
    }
    return true;
}

bool CWindow::AddAccelerator(const YStr& p_krDefinition)
{
    return m_xAccelerators.AddAccelerator(p_krDefinition);
}

void CWindow::EnableAccelerator(const YStr& p_krCommand, bool p_bEnable)
{
    m_xAccelerators.EnableAccelerator(p_krCommand, p_bEnable);
}

bool CWindow::DeleteAccelerator(const YStr& p_krDefinition)
{
    // The table removes by id, so the definition is resolved to its id first.
    return m_xAccelerators.Remove(m_xAccelerators.GetAcceleratorId(p_krDefinition));
}

bool CWindow::LoadAcceleratorTable(const YStr& p_krFile, const YStr& p_krName)
{
    // The table takes the name before the file, the reverse of this method. Both are YStr, so
    // swapping them would still compile.
    return m_xAccelerators.LoadAcceleratorsFromFile(p_krName, p_krFile);
}

bool CWindow::LoadAcceleratorTableFromResFile(const YStr& p_krResFile, const YStr& p_krName)
{
    return m_xAccelerators.LoadAcceleratorsFromResFile(p_krName, p_krResFile);
}

// Stores a member function that InvokeCmd later calls on this same window. A handler of a derived
// class may be cast to FCommandHandler only if this object really is of that class, otherwise the
// call is undefined.
bool CWindow::SetCmd(const YStr& p_krCommand, FCommandHandler p_fnHandler)
{
    if (p_krCommand.IsEmpty()) {
        YLogHook::Log(kpkLogChannel, kiLogError, "SetCmd: empty command cannot have a function.");
        return false;
    }
    CCommandEntry xEntry;
    xEntry.m_sName = p_krCommand;
    xEntry.m_iKind = kiCommandNative;
    xEntry.m_fnHandler = p_fnHandler;
    m_xCommands.Set(xEntry);
    return true;
}

bool CWindow::SetCmd(const YStr& p_krCommand, const CCommandProcedure& p_krProcedure)
{
    if (p_krCommand.IsEmpty()) {
        YLogHook::Log(kpkLogChannel, kiLogError, "SetCmd: empty command cannot have a ProcRef.");
        return false;
    }
    CCommandEntry xEntry;
    xEntry.m_sName = p_krCommand;
    xEntry.m_iKind = kiCommandScript;
    // The entry gets a clone, so the table does not depend on the lifetime of the caller's
    // procedure.
    xEntry.m_pxProcedure = p_krProcedure.Clone();
    m_xCommands.Set(xEntry);
    return true;
}

// Searches the window tree for the first window that knows the command: this window, then its
// children depth first, then the parent, which repeats the search. p_pxSender is the neighbour the
// call came from and is skipped, so the walk never turns straight back. For a window B with parent
// A and sibling C, B tries itself and its children, then A, and A goes on to C but not to B.
// Within one window a script procedure wins over a native handler.
bool CWindow::InvokeCmd(const YStr& p_krCommand, CWindow* p_pxSender)
{
    if (const CCommandProcedure* pxProc = m_xCommands.GetProcedure(p_krCommand); pxProc != nullptr) {
        pxProc->Call();
        return true;
    }
    if (FCommandHandler fnHandler = m_xCommands.GetHandler(p_krCommand); fnHandler != nullptr) {
        (this->*fnHandler)();
        return true;
    }
    // Handles, not pointers: a command may delete windows of the walk.
    std::vector<CWindowHandle> aiChildren;
    for (const SChildEntry& rxEntry : m_axChildren) {
        aiChildren.push_back(rxEntry.m_iHandle);
    }
    CWindowMgr& rxMgr = CWindowMgr::Get();
    for (CWindowHandle iChild : aiChildren) {
        // Resolved again for each child, since a handle copied earlier may no longer name a window
        // by now.
        CWindow* pxChild = rxMgr.GetWindow(iChild);
        if (pxChild != nullptr && pxChild != p_pxSender && pxChild->InvokeCmd(p_krCommand, this)) {
            return true;
        }
    }
    CWindow* pxParent = GetParentWindow();
    // When the parent is the sender it is already searching, so false just lets it go on with its
    // next child.
    if (pxParent == nullptr || pxParent == p_pxSender) {
        return false;
    }
    return pxParent->InvokeCmd(p_krCommand, this);
}

// Accepts only messages tagged sPotAcc, with the key in word A and the modifiers in the low 8 bits
// of word B. The result tells whether the command should run; po_rsCommand may be filled even when
// it is false.
bool CWindow::TranslateAccelerator(YStr& po_rsCommand, const CEvtPointer& p_krMsg)
{
    if (!p_krMsg || !p_krMsg->HasTag(UIMsg::sPotAcc)) {
        return false;
    }
    const CAccelerator* pxEntry =
        m_xAccelerators.Find(WefaWordA(p_krMsg), static_cast<uint8_t>(WefaWordB(p_krMsg) & 0xFF));
    if (pxEntry == nullptr) {
        return false;
    }
    po_rsCommand = pxEntry->m_sCommand;
    // With focus shortcuts switched off, a matching TAB counts as no accelerator, so DispatchKey
    // hands it to the window as an ordinary key.
    if (po_rsCommand == "FocusNext" || po_rsCommand == "FocusPrevious") {
        return CWindowMgr::Get().FocusShortcutsEnabled();
    }
    return true;
}

bool CWindow::DispatchKey(const CEvtPointer& p_krMsg, bool p_bCharacter)
{
    const int32_t iKey = WefaWordA(p_krMsg);
    const uint8_t iMods = static_cast<uint8_t>(WefaWordB(p_krMsg) & 0xFF);
    YStr sCommand;
    // The incoming message carries a key tag, which TranslateAccelerator rejects, so key and
    // modifiers are repacked as sPotAcc. A match consumes the key whatever InvokeCmd returns.
    if (TranslateAccelerator(sCommand, WefaMakeMessage(UIMsg::sPotAcc, iKey, iMods))) {
        InvokeCmd(sCommand, nullptr);
        return true;
    }
    return p_bCharacter ? OnCharacterKey(iKey, iMods) : OnControlKey(iKey, iMods);
}

// The return value says whether the message class is one of the fixed ones, while po_rbResult
// carries the handler's answer. Keeping them apart matters: a FireResize that answers false still
// ends the dispatch and does not reach the script's HandleMessage.
bool CWindow::DispatchFixed(const CEvtPointer& p_krMsg, bool& po_rbResult)
{
    const CEvtClass xId = p_krMsg->GetClass();
    // clang-format off
    if      (xId == UIMsg::sWAct)     { po_rbResult = FireActivate(); }
    else if (xId == UIMsg::sWDeAct)   { po_rbResult = FireDeactivate(); }
    else if (xId == UIMsg::sWActI)    { po_rbResult = OnActivateIndirect(); }
    else if (xId == UIMsg::sWDeActI)  { po_rbResult = FireDeactivateIndirect(); }
    else if (xId == UIMsg::sWSize)    { po_rbResult = FireResize(); }
    else if (xId == UIMsg::sWChPos)   { po_rbResult = FireChangePos(); }
    else if (xId == UIMsg::sWChPrnt)  { po_rbResult = FireChangeParent(); }
    else if (xId == UIMsg::sChWSize)  { Relayout(); po_rbResult = true; }
    else if (xId == UIMsg::sWScroll)  { po_rbResult = FireScroll(); }
    else if (xId == UIMsg::sWDevChg)  { po_rbResult = OnDeviceChange(); }
    else if (xId == UIMsg::sWVisChg)  { po_rbResult = UpdateVisualization(); }
    else if (xId == UIMsg::sTimer)    { po_rbResult = FireTimer(WefaWordA(p_krMsg)); }
    else                              { return false; }
    // clang-format on
    return true;
}

// Keys are tested first, then the fixed window messages, and only what neither takes goes to the
// script. A null message is refused up front because the later steps dereference it without a
// check.
bool CWindow::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    if (p_krMsg->HasTag(UIMsg::sCharKey)) {
        return DispatchKey(p_krMsg, true);
    }
    if (p_krMsg->HasTag(UIMsg::sCtrlKey)) {
        return DispatchKey(p_krMsg, false);
    }
    bool bResult = false;
    if (DispatchFixed(p_krMsg, bResult)) {
        return bResult;
    }
    return ScriptHandleMessage(p_krMsg);
}

bool CWindow::ScriptHandleMessage(const CEvtPointer& p_krMsg)
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    if (m_pxScript == nullptr || !rxMgr.ScriptSystemRunning()) {
        return false;
    }
    SScriptArgs xArgs;
    // Only the address of the caller's pointer is passed, so it is good for the duration of this
    // call and must not be kept.
    xArgs.m_pxMessage = &p_krMsg;
    const int32_t iAnswer = m_pxScript->CallSlot(kiSlotHandleMessage, xArgs);
    if (iAnswer == kiScriptFailed) {
        rxMgr.ShowScriptError();
        return false;
    }
    return iAnswer == kiScriptTrue;
}

// Returns true when the callback has dealt with the event, so the caller must skip its native On
// method. An unbound callback or kiScriptNoMethod returns false and leaves po_rbResult untouched.
// A failed call is reported and still counts as dealt with, with the result false.
bool CWindow::CallCallback(const CCallbackMember& p_krCallback, int32_t p_iValue, bool& po_rbResult)
{
    if (!p_krCallback.IsBound()) {
        return false;
    }
    SScriptArgs xArgs;
    xArgs.m_iValue = p_iValue;
    const int32_t iAnswer = p_krCallback.Call(xArgs);
    if (iAnswer == kiScriptNoMethod) {
        return false;
    }
    if (iAnswer == kiScriptFailed) {
        CWindowMgr::Get().ShowScriptError();
    }
    po_rbResult = iAnswer == kiScriptTrue;
    return true;
}

// Same contract as CallCallback, but for a method of the window's script object, found by slot.
// Any answer except kiScriptNoMethod suppresses the native method, and only kiScriptTrue yields
// true.
bool CWindow::CallScriptFire(int32_t p_iSlot, bool& po_rbResult)
{
    if (m_pxScript == nullptr || !CWindowMgr::Get().ScriptSystemRunning()) {
        return false;
    }
    const int32_t iAnswer = m_pxScript->CallSlot(p_iSlot, SScriptArgs());
    if (iAnswer == kiScriptNoMethod) {
        return false;
    }
    po_rbResult = iAnswer == kiScriptTrue;
    return true;
}

bool CWindow::FireTimer(int32_t p_iTimer)
{
    bool bResult = false;
    return CallCallback(m_xOnTimer, p_iTimer, bResult) ? bResult : OnTimer(p_iTimer);
}

bool CWindow::FireDeactivate()
{
    bool bResult = false;
    return CallCallback(m_xOnDeactivate, 0, bResult) ? bResult : OnDeactivate();
}

bool CWindow::FireDeactivateIndirect()
{
    bool bResult = false;
    return CallCallback(m_xOnDeactivateIndirect, 0, bResult) ? bResult : OnDeactivateIndirect();
}

// clang-format off
bool CWindow::FireActivate()      { bool b = false; return CallScriptFire(kiSlotOnActivate, b) ? b : OnActivate(); }
// The condition of ?: is fully evaluated before either branch, so b already holds the script's
// answer when it is read.
bool CWindow::FireResize()        { bool b = false; return CallScriptFire(kiSlotOnResize, b) ? b : OnResize(); }
bool CWindow::FireChangePos()     { bool b = false; return CallScriptFire(kiSlotOnChangePos, b) ? b : OnChangePos(); }
bool CWindow::FireChangeParent()  { bool b = false; return CallScriptFire(kiSlotOnChangeParent, b) ? b : OnChangeParent(); }
bool CWindow::FireScroll()        { bool b = false; return CallScriptFire(kiSlotOnScroll, b) ? b : OnScroll(); }
// clang-format on

bool CWindow::FireUpdateContent()
{
    bool bResult = false;
    if (CallScriptFire(kiSlotOnUpdateContent, bResult)) {
        return bResult;
    }
    // The native method's outcome is not used here, so this path always reports true.
    OnUpdateContent();
    return true;
}

// The decision belongs to the ancestors: the parent's script is asked first, and without an answer
// the call moves to the parent, which in this implementation asks its own parent in turn. A window
// without a parent refuses the drop.
bool CWindow::AcceptDropWindow(CWindow* p_pxDragged, const YPnt& p_krMouse)
{
    CWindow* pxParent = GetParentWindow();
    if (pxParent == nullptr) {
        return false;
    }
    CWindowScriptObject* pxScript = pxParent->GetScriptObject();
    if (pxScript != nullptr && CWindowMgr::Get().ScriptSystemRunning()) {
        SScriptArgs xArgs;
        xArgs.m_pxWindow = p_pxDragged;
        xArgs.m_xPos = p_krMouse;
        const int32_t iAnswer = pxScript->CallSlot(kiSlotAcceptDropWindow, xArgs);
        // Any answer from the script is final, so a failed call refuses the drop instead of
        // passing it further up.
        if (iAnswer != kiScriptNoMethod) {
            return iAnswer == kiScriptTrue;
        }
    }
    return pxParent->AcceptDropWindow(p_pxDragged, p_krMouse);
}

// Follows the same upward path as AcceptDropWindow, so a script that implements only one of the
// two methods can leave the other to a higher window. With no parent left the drop has no effect.
void CWindow::DropWindow(CWindow* p_pxDragged, const YPnt& p_krMouse)
{
    CWindow* pxParent = GetParentWindow();
    if (pxParent == nullptr) {
        return;
    }
    CWindowScriptObject* pxScript = pxParent->GetScriptObject();
    if (pxScript != nullptr && CWindowMgr::Get().ScriptSystemRunning()) {
        SScriptArgs xArgs;
        xArgs.m_pxWindow = p_pxDragged;
        xArgs.m_xPos = p_krMouse;
        if (pxScript->CallSlot(kiSlotDropWindow, xArgs) != kiScriptNoMethod) {
            return;
        }
    }
    pxParent->DropWindow(p_pxDragged, p_krMouse);
}

// Maps a slot number to the script method name that CallSlot looks up. A slot added without a case
// here yields nullptr and its script method is never called.
const char* WindowSlotName(int32_t p_iSlot)
{
    switch (p_iSlot) {
    case kiSlotAcceptDropWindow:
        return "AcceptDropWindow";
    case kiSlotDragEnd:
        return "DragEnd";
    case kiSlotDropWindow:
        return "DropWindow";
    case kiSlotHandleMessage:
        return "HandleMessage";
    case kiSlotOnActivate:
        return "OnActivate";
    case kiSlotOnChangeParent:
        return "OnChangeParent";
    case kiSlotOnChangePos:
        return "OnChangePos";
    case kiSlotOnDeactivate:
        return "OnDeactivate";
    case kiSlotOnDeactivateIndirect:
        return "OnDeactivateIndirect";
    case kiSlotOnResize:
        return "OnResize";
    case kiSlotOnScroll:
        return "OnScroll";
    case kiSlotOnTimer:
        return "OnTimer";
    case kiSlotOnUpdateContent:
        return "OnUpdateContent";
    default:
        return nullptr;
    }
}

// An unknown slot is answered like a missing method, so callers fall back to their native
// behaviour.
int32_t CWindowScriptObject::CallSlot(int32_t p_iSlot, const SScriptArgs& p_krArgs)
{
    const char* pkName = WindowSlotName(p_iSlot);
    return pkName != nullptr ? CallMethod(pkName, p_krArgs) : kiScriptNoMethod;
}

}  // namespace Weve
