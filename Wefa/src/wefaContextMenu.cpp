// The context menu's columns, placement and messages, and its entry buttons.
#include "wefa/wefaContextMenu.h"

#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Weve {

namespace {
// A provisional width, given to a button until the width of its column is set in BuildColumns.
constexpr int32_t kiCtxItemWidth = 80;

// The start along one axis: at the pointer, or moved back so that the menu
// ends at the desktop's edge, but never before 0.
int32_t CtxMenuStart(int32_t p_iMouse, int32_t p_iSize, int32_t p_iDesktop)
{
    // Computed in 64 bits because a negative pointer position could overflow the subtraction. On a
    // desktop of 800 a menu of 200 stays at pointer 500, since 300 are left, but at 700 it moves
    // back to 600.
    if (static_cast<int64_t>(p_iDesktop) - p_iMouse >= p_iSize) {
        return p_iMouse;
    }
    const int32_t iStart = p_iDesktop - p_iSize;
    return iStart < 1 ? 0 : iStart;
}
}  // namespace

CContextMenu::CContextMenu(CWindowHandle p_iOwner) : m_iOwner(p_iOwner)
{
    SetSize(0, 0);
}

CContextMenu::~CContextMenu()
{
    // The window manager was given this object as the modal window in Show, so it has to let go
    // before the object is gone.
    CWindowMgr::Get().ReleaseModal(this);
    m_axItems.clear();
}

// Only records the entry. The buttons are made in Show, so entries have to be added before it is
// called.
bool CContextMenu::AddItem(const YStr& p_krName, int32_t p_iCommand)
{
    if (NumItems() >= kiMaxItems) {
        YLogHook::Log("Wefa.Controls", kiLogWarn, "CContextMenu: more than %d entries refused", kiMaxItems);
        return false;
    }
    m_axItems.push_back({p_krName, p_iCommand});
    return true;
}

// Builds the buttons, sizes the menu, places it at the pointer and makes it modal. Without a
// desktop, device or skin it destroys itself instead, so the caller should not rely on the menu
// afterwards.
void CContextMenu::Show()
{
    CWindowMgr& rxMgr = CWindowMgr::Get();
    CWindow* pxDesktop = rxMgr.GetDesktop(0);
    CDevAbstraction* pxDevice = pxDesktop != nullptr ? pxDesktop->GetDevice() : nullptr;
    const CVisualization* pkSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    if (pkSkin == nullptr) {
        Destroy();
        return;
    }
    // A desktop lower than one row still gets one row per column.
    const int32_t iRows = std::max(1, pxDesktop->GetHeight() / kiRowHeight);
    const int32_t iWidth = BuildColumns(*pkSkin, pxDevice, iRows);
    // Columns are filled from the top, so the first is the tallest. With 10 rows, 25 entries give
    // columns of 10, 10 and 5 and a height of 10 rows; 4 entries give 4 rows.
    const int32_t iTallest = std::min(NumItems(), iRows);
    SetSize(iWidth, kiRowHeight * iTallest);
    const YPnt xMouse = rxMgr.GetMousePos();
    // Has to follow SetSize, since the menu's own width and height decide whether it is moved back
    // from the edge.
    SetPos(CtxMenuStart(xMouse.x, GetWidth(), pxDesktop->GetWidth()),
           CtxMenuStart(xMouse.y, GetHeight(), pxDesktop->GetHeight()));
    rxMgr.AddTopLevelWindow(GetHandle());
    rxMgr.BringWindowToTop(GetHandle(), true);
    rxMgr.SetModal(this);
    InvalidateWindow();
}

// The entries in columns of p_iRows; answers the summed width.
int32_t CContextMenu::BuildColumns(const CVisualization& p_krSkin, CDevAbstraction* p_pxDevice, int32_t p_iRows)
{
    // Summed in 64 bits, because long texts in many columns could exceed 32; positions and the
    // result are held at INT32_MAX.
    int64_t iX = 0;
    for (size_t iFirst = 0; iFirst < m_axItems.size(); iFirst += static_cast<size_t>(p_iRows)) {
        const size_t iEnd = std::min(m_axItems.size(), iFirst + static_cast<size_t>(p_iRows));
        // The first inner loop finds the column's width from its widest text plus margin, the
        // second creates the buttons. They are separate because each button needs the final width.
        int32_t iColumn = kiMinColumnWidth;
        for (size_t i = iFirst; i < iEnd; ++i) {
            const int32_t iText = p_krSkin.GetTextWidth(p_pxDevice, FONT_Normal, m_axItems[i].m_sName);
            iColumn = std::max(iColumn, iText + kiTextMargin);
        }
        for (size_t i = iFirst; i < iEnd; ++i) {
            auto* pxItem = new CContextMenuItem(m_axItems[i].m_iCommand, m_axItems[i].m_sName);
            pxItem->SetSize(kiCtxItemWidth, kiRowHeight);
            AddChild(pxItem);
            // The row restarts in each column: with 10 rows, entry 12 belongs to the column
            // starting at 10 and lands in its row 2, counted from 0.
            pxItem->SetPos(static_cast<int32_t>(std::min<int64_t>(iX, INT32_MAX)),
                           kiRowHeight * static_cast<int32_t>(i - iFirst));
            pxItem->SetSize(iColumn, kiRowHeight);
        }
        iX += iColumn;
    }
    return static_cast<int32_t>(std::min<int64_t>(iX, INT32_MAX));
}

// Answers true only for the three messages that close the menu. A chosen entry is first passed on
// to the owner; a right click or a destroy message closes the menu without telling the owner of a
// command.
bool CContextMenu::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const CEvtClass xId = p_krMsg->GetClass();
    if (xId == UIMsg::sCtxBtnC) {
        CWindowMgr::Get().PostMessage(p_krMsg, m_iOwner);
    }
    if (xId == UIMsg::sMRDown || xId == UIMsg::sDestroy || xId == UIMsg::sCtxBtnC) {
        Destroy();
        return true;
    }
    return false;
}

CContextMenuItem::CContextMenuItem(int32_t p_iCommand, const YStr& p_krCaption)
    : m_iCommand(static_cast<uint16_t>(p_iCommand))
{
    SetCaption(p_krCaption);
}

bool CContextMenuItem::OnClick()
{
    // The button leaves the closing to the menu, which destroys itself when it handles this
    // message.
    CWindowMgr::Get().PostMessage(WefaMakeSenderMessage(UIMsg::sCtxBtnC, GetHandle(), m_iCommand, 0),
                                  GetParentHandle());
    return true;
}

// Asks the menu to close without sending a command.
bool CContextMenuItem::OnRightClick()
{
    CWindowMgr::Get().PostMessage(WefaMakeSenderMessage(UIMsg::sDestroy, GetHandle(), 0, 0), GetParentHandle());
    return true;
}

}  // namespace Weve
