#pragma once
// The window base of the UI toolkit. Windows refer to each other only by
// handle, resolved through the window manager at use.
#include "wefa/wefaAccelerator.h"
#include "wefa/wefaBoxLayout.h"
#include "wefa/wefaCallback.h"
#include "wefa/wefaCommandTable.h"
#include "wefa/wefaWindowScript.h"
#include "yem/yColor.h"
#include "yem/yEvtQueue.h"
#include "yem/yFourCC.h"
#include "yem/yPropDB.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "zsl/zslInstance.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Weve {

class CBitmap;
class CPaintContext;
class CDevAbstraction;

using CWindowHandle = uint32_t;

// clang-format off
enum EWindowFlags : uint32_t
{
    WF_Disabled           = 0x1,
    WF_ParentDisabled     = 0x2,
    WF_Visible            = 0x4,
    WF_ParentVisible      = 0x8,
    WF_Transparent        = 0x10,
    WF_AllWndsTransparent = 0x20,
    WF_Desktop            = 0x40,
    WF_IgnoreModals       = 0x80,
    WF_AlwaysOnTop        = 0x100,
    WF_CanReceiveFocus    = 0x200,
    WF_TabStop            = 0x400,
    WF_Frame              = 0x800,
    WF_MsgHitTest         = 0x1000,
    WF_XWindowFocus       = 0x2000
};
// clang-format on

enum EBackgroundType : int32_t
{
    BT_Normal = 0,
    BT_Color = 1,
    BT_None = 2
};

struct SChildEntry
{
    CWindowHandle m_iHandle = 0;
    YStr m_sName;
};

class CWindow : public CCommandTarget, public CLayoutWindow
{
public:
    static constexpr const char* kpkLogChannel = "Wefa.Window";
    static constexpr uint32_t kiNewFlags = 0x120C;
    // Deeper trees are refused so that the recursive walks stay bounded.
    static constexpr int32_t kiMaxTreeDepth = 256;

    CWindow();
    ~CWindow() override;
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    virtual void AttachScriptObject(CWindowScriptObject* p_pxObject);
    // The adapter of the script instance this window was made for: the
    // window holds it from here and attaches it.
    void HoldScriptObject(std::unique_ptr<CWindowScriptObject> p_pxObject);
    // The owning script instance lets go of the window: the script side is
    // detached first, so nothing in the destruction calls into the instance
    // being deleted.
    void DeleteSelf();
    virtual void Destroy();
    void SetSize(int32_t p_iWidth, int32_t p_iHeight) override;
    virtual void AssureMinSize(const YPnt& p_krMin);
    virtual void AssureMaxSize(const YPnt& p_krMax);
    virtual void AutoSize(bool p_bMayShrink);
    virtual YRct GetRect() const { return YRct(0, 0, m_iWidth, m_iHeight); }
    virtual int32_t NumChildWindows() const { return static_cast<int32_t>(m_axChildren.size()); }
    virtual const SChildEntry* GetChildEntry(int32_t p_iIndex) const;
    virtual bool AddChild(CWindow* p_pxChild);
    virtual bool AddChild(CWindowHandle p_iChild, const YStr& p_krName);
    virtual bool AddChildWithLayout(CWindowHandle p_iChild, const YStr& p_krConstraint, const YStr& p_krName);
    virtual bool RemoveChild(CWindowHandle p_iChild);
    virtual void RemoveAllChildren();
    virtual void DeleteChild(CWindowHandle p_iChild);
    virtual void DeleteAllChildren();
    virtual void SetDisabled(bool p_bDisabled);
    virtual void SetVisible(bool p_bVisible);
    virtual void SetTransparent(bool p_bTransparent);
    virtual bool GetActive() const;
    virtual void SetIgnoreModals(bool p_bIgnore);
    virtual bool GetAlwaysOnTop() const { return HasFlag(WF_AlwaysOnTop); }
    virtual void SetAlwaysOnTop(bool p_bOn);
    virtual bool GetCanReceiveFocus() const { return HasFlag(WF_CanReceiveFocus); }
    virtual void SetCanReceiveFocus(bool p_bOn) { SetFlag(WF_CanReceiveFocus, p_bOn); }
    virtual bool GetIgnoreModals() const { return HasFlag(WF_IgnoreModals); }
    virtual void SetFrame(bool p_bFrame);
    virtual void SetText(const YStr& p_krText);
    virtual void SetLayoutMgr(CLayoutMgr* p_pxLayout);
    virtual CLayoutMgr* GetLayoutMgr() const { return m_pxLayout; }
    // Whether SetLayoutMgr would take the layout (it holds it or nobody does).
    bool CanTakeLayout(const CLayoutMgr* p_pkLayout) const;
    // The layout is going (its script deleted it): the window has none.
    void ForgetLayout(const CLayoutMgr* p_pkLayout)
    {
        if (m_pxLayout == p_pkLayout) {
            m_pxLayout = nullptr;
        }
    }
    virtual void FocusNextPrev(bool p_bBackwards);
    virtual CWindowHandle FindNextTabStop(CWindowHandle p_iCurrent, bool p_bBackwards) const;
    virtual bool SetDefaultAccTable();
    virtual bool AddAccelerator(const YStr& p_krDefinition);
    virtual void EnableAccelerator(const YStr& p_krCommand, bool p_bEnable);
    virtual bool DeleteAccelerator(const YStr& p_krDefinition);
    virtual void DeleteAllAccelerators() { m_xAccelerators.Clear(); }
    virtual bool LoadAcceleratorTable(const YStr& p_krFile, const YStr& p_krName);
    virtual bool LoadAcceleratorTableFromResFile(const YStr& p_krResFile, const YStr& p_krName);
    virtual bool SetDefaultCmdTable();
    virtual bool InvokeCmd(const YStr& p_krCommand, CWindow* p_pxSender);
    virtual bool SetCmd(const YStr& p_krCommand, FCommandHandler p_fnHandler);
    virtual bool SetCmd(const YStr& p_krCommand, const CCommandProcedure& p_krProcedure);
    virtual bool DeleteCmd(const YStr& p_krCommand) { return m_xCommands.Remove(p_krCommand); }
    virtual bool AcceptDropWindow(CWindow* p_pxDragged, const YPnt& p_krMouse);
    virtual void DropWindow(CWindow* p_pxDragged, const YPnt& p_krMouse);
    virtual void DragEnd(bool, CWindow*) {}
    virtual void SetVisualization(CFourCC p_xId);
    virtual bool OnTimer(int32_t) { return true; }
    virtual bool OnActivate() { return true; }
    virtual bool OnDeactivate() { return true; }
    virtual bool OnActivateIndirect() { return true; }
    virtual bool OnDeactivateIndirect() { return true; }
    virtual bool OnResize() { return true; }
    virtual bool OnChangePos() { return true; }
    virtual bool OnChangeParent() { return true; }
    virtual bool OnScroll() { return true; }
    virtual void OnUpdateContent() {}
    virtual void OnPrePaint() {}
    virtual void OnPostPaint() {}
    virtual bool HandleMessage(const CEvtPointer&) { return false; }
    virtual void Delete();
    virtual YPnt GetToolTipPos() const { return YPnt(-1, -1); }
    virtual int32_t GetToolTipDelay() const { return -1; }
    virtual bool IsFrameWindow() const { return false; }
    virtual bool DispatchMessage(const CEvtPointer& p_krMsg);
    virtual CWindow* HitTest(const YPnt& p_krAbs);
    virtual void Paint(CPaintContext& p_rxContext);
    virtual void PaintOverlay(CPaintContext&) {}
    virtual bool TranslateAccelerator(YStr& po_rsCommand, const CEvtPointer& p_krMsg);
    virtual bool OnCharacterKey(int32_t, uint8_t) { return false; }
    virtual bool OnControlKey(int32_t, uint8_t) { return false; }
    virtual bool OnDeviceChange() { return UpdateVisualization(); }
    virtual bool UpdateVisualization();
    virtual bool ReservedPredicate() const { return true; }
    virtual bool FireTimer(int32_t p_iTimer);
    virtual bool FireActivate();
    virtual bool FireDeactivate();
    virtual bool FireDeactivateIndirect();
    virtual bool FireResize();
    virtual bool FireChangePos();
    virtual bool FireChangeParent();
    virtual bool FireScroll();
    virtual bool FireUpdateContent();
    // A plain window made for a script instance goes by its script class.
    virtual YStr GetClassDescription() const;
    virtual bool IsSystemModal() const { return false; }
    // Resource files (".srf") and attributes by key; a derived class
    // handles its own keys and passes the others on.
    virtual bool InitFromResource(const YStr& p_krFile, const YStr& p_krPart);
    virtual bool InitFromNode(const CPropDB::CNode& p_krNode, const YStr& p_krConstraint);
    virtual bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue);
    virtual bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const;

    // Geometry.
    void SetPos(int32_t p_iX, int32_t p_iY) override;
    void SetPos(const YPnt& p_krPos) { SetPos(p_krPos.x, p_krPos.y); }
    YPnt GetPos() const;
    YPnt GetStoredPos() const { return YPnt(m_iX, m_iY); }
    // Stores a position without invalidating or notifying (the manager's re-parenting).
    void SetPosRaw(int32_t p_iX, int32_t p_iY)
    {
        m_iX = p_iX;
        m_iY = p_iY;
    }
    YPnt GetAbsPos() const;
    YRct GetAbsRect() const;
    YPnt ScreenToWindow(const YPnt& p_krAbs) const;
    int32_t GetWidth() const override { return m_iWidth; }
    int32_t GetHeight() const override { return m_iHeight; }
    YPnt GetSize() const { return YPnt(m_iWidth, m_iHeight); }
    void SetWidth(int32_t p_iWidth) { SetSize(p_iWidth, m_iHeight); }
    void SetHeight(int32_t p_iHeight) { SetSize(m_iWidth, p_iHeight); }
    void SetMinSize(const YPnt& p_krMin);
    void SetMaxSize(const YPnt& p_krMax);
    void ConstraintMinSize(const YPnt& p_krMin);
    void ConstraintMaxSize(const YPnt& p_krMax);
    YPnt GetMinSize() const { return m_xMinSize; }
    YPnt GetMaxSize() const { return m_xMaxSize; }
    void SetFrameSize(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom);
    YRct GetFrameSize() const;
    void SetFrameStyle(int32_t p_iStyle);
    int32_t GetFrameStyle() const { return m_iFrameStyle; }
    void SetClientOffset(int32_t p_iX, int32_t p_iY, bool p_bNotify);
    YPnt GetClientOffset() const { return m_xClientOffset; }
    void Relayout();

    // Background, cursor, tooltip.
    void SetBackground(bool p_bOn) { SetBackgroundType(p_bOn ? BT_Normal : BT_None); }
    void SetBackgroundType(int32_t p_iType);
    void SetBackgroundColor(const YColor& p_krColor);
    int32_t GetBackgroundType() const { return m_iBackgroundType; }
    YColor GetBackgroundColor() const { return m_xBackgroundColor; }
    void SetCursor(int32_t p_iType);
    void SetStandardCursor() { SetCursor(1); }
    int32_t GetCursor() const { return m_iCursor; }
    void SetToolTipText(const YStr& p_krText) { SetToolTipText(p_krText, YStr()); }
    void SetToolTipText(const YStr& p_krText, const YStr& p_krTitle);
    const YStr& GetToolTipText() const { return m_sToolTip; }
    const YStr& GetToolTipTitle() const { return m_sToolTipTitle; }
    const YStr& GetText() const { return m_sText; }

    // Tree.
    CWindow* GetControl(const YStr& p_krPath) const;
    CWindow* GetParentWindow() const;
    CWindow* GetChildWindow(int32_t p_iIndex) const;
    // The window's own child list. Composite windows forward the child
    // operations above to an inner window; painting, hit tests, flags and
    // the tab order walk the windows as they really nest.
    int32_t NumOwnChildren() const { return static_cast<int32_t>(m_axChildren.size()); }
    CWindowHandle GetOwnChildHandle(int32_t p_iIndex) const;
    CWindow* GetOwnChild(int32_t p_iIndex) const;
    bool GetIsTopLevelWindow() const;
    CWindow* GetRootWindow();
    bool IsDescendantOf(CWindowHandle p_iAncestor) const;
    bool HasFocus() const;
    void RemoveFromParent();
    void SetParent(CWindowHandle p_iParent);
    CWindowHandle GetParentHandle() const { return m_iParent; }
    CWindowHandle GetHandle() const { return m_iHandle; }
    int32_t GetChildIndex(CWindowHandle p_iChild) const;
    // Z-order moves for the manager: to the top, or from one entry index to another.
    void MoveChildToTop(CWindowHandle p_iChild);
    void MoveChildEntry(int32_t p_iFrom, int32_t p_iTo);
    // Ancestors above this window, and levels of the subtree below it.
    int32_t GetDepth() const;
    int32_t GetSubtreeHeight() const;

    // Flags.
    uint32_t GetFlags() const { return m_iFlags; }
    bool HasFlag(uint32_t p_iFlag) const { return (m_iFlags & p_iFlag) != 0; }
    void SetFlag(uint32_t p_iFlag, bool p_bOn) { m_iFlags = p_bOn ? (m_iFlags | p_iFlag) : (m_iFlags & ~p_iFlag); }
    bool IsShown() const { return HasFlag(WF_Visible) && HasFlag(WF_ParentVisible); }
    bool IsEnabled() const { return !HasFlag(WF_Disabled) && !HasFlag(WF_ParentDisabled); }
    bool IsSeeThrough() const { return HasFlag(WF_Transparent) || HasFlag(WF_AllWndsTransparent); }
    void SetMsgHitTest(bool p_bOn) { SetFlag(WF_MsgHitTest, p_bOn); }
    void SetTabStop(bool p_bOn) { SetFlag(WF_TabStop, p_bOn); }
    void SetXWindowFocus(bool p_bOn) { SetFlag(WF_XWindowFocus, p_bOn); }
    int32_t GetTabIndex() const { return m_iTabIndex; }
    void SetTabIndex(int32_t p_iIndex) { m_iTabIndex = p_iIndex; }

    // Manager services for this window.
    void InvalidateWindow();
    void InvalidateWindow(const YRct& p_krRect);
    void InvalidateContent();
    int32_t SetTimer(int32_t p_iIntervalMs, bool p_bRepeating);
    void UnsetTimer(int32_t p_iTimer);
    void ResetTimer(int32_t p_iTimer, int32_t p_iIntervalMs, bool p_bRepeating);
    void SetIndirectActivationMessages(bool p_bOn);
    CDevAbstraction* GetDevice() const;

    // Script side. The callback members scripts may re-point; attaching a
    // script object binds them to its OnDeactivate, OnDeactivateIndirect
    // and OnTimer, unset they run the native handlers.
    CWindowScriptObject* GetScriptObject() const { return m_pxScript; }
    // A window another object owns and deletes: a parent that deletes its
    // children (its own end, DeleteChild) only takes it off instead.
    void SetKeptByOwner(bool p_bOn) { m_bKeptByOwner = p_bOn; }
    bool IsKeptByOwner() const { return m_bKeptByOwner; }
    CCallbackMember m_xOnDeactivate;
    CCallbackMember m_xOnDeactivateIndirect;
    CCallbackMember m_xOnTimer;
    YStr GetWindowInfoString() const;
    // The life that borrowed script wrappers of this window are tied to: it
    // ends when the window is destroyed, and they report VM error 4 after.
    const CClassInstance::CLifePtr& GetScriptLife() const;
    YStr GetAnAccerleratorFromCmd(const YStr& p_krCommand) const { return m_xAccelerators.GetText(p_krCommand); }
    void PrintCmdTable() const {}
    CFourCC GetVisualizationId() const { return m_xVisualization; }
    CEvtQueue& GetQueue() { return m_xQueue; }

    // Renders the window alone into a bitmap; a limit of 0 or more caps the alpha of the rect.
    static void PaintToBitmap(CWindow* p_pxWindow, CBitmap& p_rxBitmap, int32_t p_iOffsetX, int32_t p_iOffsetY,
                              const YRct& p_krRect, int32_t p_iAlphaLimit);

protected:
    // The background by its type, whatever the skin's transparency says.
    void PaintBackground(CPaintContext& p_rxContext) const;

private:
    void CmdFocusNext() { FocusNextPrev(false); }
    void CmdFocusPrevious() { FocusNextPrev(true); }
    bool CallScriptFire(int32_t p_iSlot, bool& po_rbResult);
    static bool CallCallback(const CCallbackMember& p_krCallback, int32_t p_iValue, bool& po_rbResult);
    bool DispatchKey(const CEvtPointer& p_krMsg, bool p_bCharacter);
    bool DispatchFixed(const CEvtPointer& p_krMsg, bool& po_rbResult);
    bool ScriptHandleMessage(const CEvtPointer& p_krMsg);
    void PropagateVisible();
    void PropagateDisabled();
    void InsertChildEntry(const SChildEntry& p_krEntry);
    void MoveSubtreeToDevice();
    void DetachFromParentQuietly();
    bool CanAdopt(CWindow* p_pxChild) const;

    CWindowScriptObject* m_pxScript = nullptr;
    std::unique_ptr<CWindowScriptObject> m_pxHeldScript;
    bool m_bKeptByOwner = false;
    mutable CClassInstance::CLifePtr m_pxScriptLife;
    int32_t m_iCursor = 0;
    std::vector<SChildEntry> m_axChildren;
    CEvtQueue m_xQueue;
    CLayoutMgr* m_pxLayout = nullptr;
    CCommandTable m_xCommands;
    CAcceleratorTable m_xAccelerators;
    int32_t m_iBackgroundType = BT_Normal;
    YColor m_xBackgroundColor{0xFFFFFFFFu};
    CWindowHandle m_iHandle = 0;
    CWindowHandle m_iParent = 0;
    CFourCC m_xVisualization;
    uint32_t m_iFlags = kiNewFlags;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iWidth = 100;
    int32_t m_iHeight = 100;
    YRct m_xFrame;
    int32_t m_iFrameStyle = -1;
    YPnt m_xMinSize{0, 0};
    YPnt m_xMaxSize{-1, -1};
    int32_t m_iTabIndex = -1;
    YPnt m_xClientOffset{0, 0};
    YStr m_sText;
    YStr m_sToolTip;
    YStr m_sToolTipTitle;
};

}  // namespace Weve
