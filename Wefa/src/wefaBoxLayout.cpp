// Box layout: distribution along alternating axes, rounding that keeps
// shared edges shared, and placing the windows centred in their boxes.
#include "wefa/wefaBoxLayout.h"

#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslProcess.h"

#include <algorithm>
#include <cmath>

namespace Weve {

namespace {
// Extents come from resource files and scripts: a huge or non-finite value
// must not reach the int conversion.
constexpr float kfBoxLimit = 1073741824.0f;

// The result is within plus or minus 1073741824, NaN becomes 0, and other values lose their
// fraction toward zero, so 7.9 gives 7 and -3.7 gives -3.
int32_t BoxTrunc(float p_fValue)
{
    if (std::isnan(p_fValue)) {
        return 0;
    }
    if (p_fValue > kfBoxLimit) {
        return static_cast<int32_t>(kfBoxLimit);
    }
    if (p_fValue < -kfBoxLimit) {
        return -static_cast<int32_t>(kfBoxLimit);
    }
    return static_cast<int32_t>(p_fValue);
}

// A window extent less both paddings, each side of it bounded like the extents.
int32_t BoxInner(float p_fExtent, int32_t p_iPadding)
{
    // The sum is done in 64 bits because doubling a large padding could overflow int32_t. An
    // extent of 100 with padding 4 gives 92; a padding over half the extent gives a negative size,
    // which is passed on as it is.
    const int64_t iInner = static_cast<int64_t>(BoxTrunc(p_fExtent)) - 2 * static_cast<int64_t>(p_iPadding);
    const auto iLimit = static_cast<int64_t>(kfBoxLimit);
    return static_cast<int32_t>(std::clamp(iInner, -iLimit, iLimit));
}

float BoxFloor(float p_fValue)
{
    // The 0.01 absorbs float error in summed extents: an edge that came out as 99.995 lands on 100
    // instead of 99.
    return std::floor(p_fValue + 0.01f);
}

// Searches depth first, a box before its children and children in order, so with duplicate names
// the first box met this way is the one found.
CLayoutBox* BoxFindByName(CLayoutBox& p_rxBox, const YStr& p_krName)
{
    if (p_rxBox.m_pxName->m_sName == p_krName) {
        return &p_rxBox;
    }
    for (CLayoutBox* pxChild : p_rxBox.m_apxChildren) {
        if (CLayoutBox* pxFound = BoxFindByName(*pxChild, p_krName)) {
            return pxFound;
        }
    }
    return nullptr;
}

// Clears the first box that holds the window and stops there. A null window would match the first
// empty box, so the caller must rule it out.
bool BoxDetach(CLayoutBox& p_rxBox, CLayoutWindow* p_pxWindow)
{
    if (p_rxBox.m_pxName->m_pxWindow == p_pxWindow) {
        p_rxBox.m_pxName->m_pxWindow = nullptr;
        return true;
    }
    for (CLayoutBox* pxChild : p_rxBox.m_apxChildren) {
        if (BoxDetach(*pxChild, p_pxWindow)) {
            return true;
        }
    }
    return false;
}
}  // namespace

CLayoutMgr::~CLayoutMgr()
{
    // The owner is looked up by handle, since it may be gone already, and so may the window
    // manager during shutdown.
    CWindow* pxOwner =
        m_iOwnerWindow != 0 && CWindowMgr::Exists() ? CWindowMgr::Get().GetWindow(m_iOwnerWindow) : nullptr;
    if (pxOwner != nullptr) {
        pxOwner->ForgetLayout(this);
    }
}

void CLayoutMgr::Release()
{
    // Cleared first, so that the destructor finds no owner and does not call ForgetLayout on it.
    m_iOwnerWindow = 0;
    CClassInstance* pxScript = m_pxScript;
    if (pxScript == nullptr) {
        delete this;
        return;
    }
    // A layout with a script object is not deleted directly; the script process that holds the
    // instance is asked to delete it.
    if (pxScript->m_pxProcess == nullptr || !pxScript->m_pxProcess->DeleteInstance(pxScript)) {
        YLogHook::Log(CBoxLayout::kpkLogChannel, kiLogError, "the script object of a layout could not be deleted");
    }
}

CBoxLayout::CBoxLayout(const YStr& p_krRootName, int32_t p_iStartDirection) : m_iStartDirection(p_iStartDirection)
{
    m_xRoot.m_pxName = new CLayoutBoxName{p_krRootName, nullptr};
    m_xRoot.m_fScale = 100.0f;
}

CBoxLayout::~CBoxLayout()
{
    // The root is a member rather than a heap box, so only its children go through FreeBox and its
    // name is deleted separately.
    for (CLayoutBox* pxChild : m_xRoot.m_apxChildren) {
        FreeBox(pxChild);
    }
    delete m_xRoot.m_pxName;
}

// Frees a heap box with its whole subtree. Attached windows are not owned by the box and stay
// alive.
void CBoxLayout::FreeBox(CLayoutBox* p_pxBox)
{
    for (CLayoutBox* pxChild : p_pxBox->m_apxChildren) {
        FreeBox(pxChild);
    }
    delete p_pxBox->m_pxName;
    delete p_pxBox;
}

CLayoutBox* CBoxLayout::FindBox(const YStr& p_krName)
{
    return BoxFindByName(m_xRoot, p_krName);
}

// The scale is an extent for BT_Fixed, a fraction of the remaining room for BT_Prop and a weight
// for BT_Fill. Boxes are placed in the order they were added. The tree owns the returned box,
// which gets its geometry at the next Layout.
CLayoutBox* CBoxLayout::AddBox(const YStr& p_krParentName, int32_t p_iStyle, float p_fScale, const YStr& p_krName)
{
    CLayoutBox* pxParent = FindBox(p_krParentName);
    if (pxParent == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "CBoxLayout::AddBox(%s,...) failed!", p_krParentName.c_str());
        return nullptr;
    }
    auto* pxBox = new CLayoutBox;
    pxBox->m_pxName = new CLayoutBoxName{p_krName, nullptr};
    pxBox->m_iStyle = p_iStyle;
    pxBox->m_fScale = p_fScale;
    pxParent->m_apxChildren.AddEntry(pxBox);
    return pxBox;
}

// A box name holds one window at most. Attaching does not move the window; that happens at the
// next Layout or SetCellPadding.
bool CBoxLayout::AttachWindow(CLayoutWindow* p_pxWindow, const YStr& p_krBoxName)
{
    CLayoutBox* pxBox = FindBox(p_krBoxName);
    if (pxBox == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "CBoxLayout: no box with this name found - %s", p_krBoxName.c_str());
        return false;
    }
    if (pxBox->m_pxName->m_pxWindow != nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "CBoxLayout: there is already a window associated with this name - %s",
                      p_krBoxName.c_str());
        return false;
    }
    pxBox->m_pxName->m_pxWindow = p_pxWindow;
    return true;
}

bool CBoxLayout::DetachWindow(CLayoutWindow* p_pxWindow)
{
    return p_pxWindow != nullptr && BoxDetach(m_xRoot, p_pxWindow);
}

void CBoxLayout::SetCellPadding(int32_t p_iX, int32_t p_iY)
{
    m_iPaddingX = p_iX;
    m_iPaddingY = p_iY;
    // Padding changes only the windows, not the boxes, so the last computed geometry is applied
    // again without distributing.
    ApplyBox(m_xRoot);
}

void CBoxLayout::Layout(int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight)
{
    m_xRoot.m_fX = static_cast<float>(p_iX);
    m_xRoot.m_fY = static_cast<float>(p_iY);
    m_xRoot.m_fWidth = static_cast<float>(p_iWidth);
    m_xRoot.m_fHeight = static_cast<float>(p_iHeight);
    // The order matters: the whole tree is distributed in fractions before anything is rounded, so
    // children are not computed from rounded parents, and windows are placed last.
    Distribute(m_xRoot, m_iStartDirection);
    RoundBox(m_xRoot);
    ApplyBox(m_xRoot);
}

// Direction 0 runs along x, others along y. With a width of 200, one fixed box of 50, a
// proportional 0.5 and fills of 1 and 2, 150 remains: the proportional box gets 75, the fill unit
// is 150 * 0.5 / 3 = 25, and the fills get 25 and 50.
void CBoxLayout::Distribute(CLayoutBox& p_rxBox, int32_t p_iDirection)
{
    const bool bAlongY = p_iDirection != 0;
    float fRemaining = bAlongY ? p_rxBox.m_fHeight : p_rxBox.m_fWidth;
    float fPropSum = 0.0f;
    float fFillSum = 0.0f;
    // Fixed extents must be taken off in a pass of their own, since a fixed box may follow the
    // boxes that share the rest.
    for (const CLayoutBox* pxChild : p_rxBox.m_apxChildren) {
        if (pxChild->m_iStyle == BT_Fixed) {
            fRemaining -= pxChild->m_fScale;
        } else if (pxChild->m_iStyle == BT_Prop) {
            fPropSum += pxChild->m_fScale;
        } else if (pxChild->m_iStyle == BT_Fill) {
            fFillSum += pxChild->m_fScale;
        }
    }
    // Only fill boxes use the unit; without them it would divide by zero.
    const float fFillUnit = fFillSum != 0.0f ? fRemaining * (1.0f - fPropSum) / fFillSum : 0.0f;
    float fCursor = bAlongY ? p_rxBox.m_fY : p_rxBox.m_fX;
    for (CLayoutBox* pxChild : p_rxBox.m_apxChildren) {
        float fExtent;
        if (pxChild->m_iStyle == BT_Fixed) {
            fExtent = pxChild->m_fScale;
        } else if (pxChild->m_iStyle == BT_Prop) {
            fExtent = fRemaining * pxChild->m_fScale;
        } else if (pxChild->m_iStyle == BT_Fill) {
            fExtent = fFillUnit * pxChild->m_fScale;
        } else {
            // A child of another style takes no room and keeps the geometry it had.
            continue;
        }
        if (bAlongY) {
            pxChild->m_fX = p_rxBox.m_fX;
            pxChild->m_fWidth = p_rxBox.m_fWidth;
            pxChild->m_fY = fCursor;
            pxChild->m_fHeight = fExtent;
        } else {
            pxChild->m_fY = p_rxBox.m_fY;
            pxChild->m_fHeight = p_rxBox.m_fHeight;
            pxChild->m_fX = fCursor;
            pxChild->m_fWidth = fExtent;
        }
        fCursor += fExtent;
    }
    for (CLayoutBox* pxChild : p_rxBox.m_apxChildren) {
        Distribute(*pxChild, bAlongY ? 0 : 1);
    }
}

// Rounds edges, not extents, so neighbours meet without gap or overlap: three equal fills in 100
// have edges 0, 33.33, 66.67 and 100, which become 0, 33, 66 and 100, giving widths 33, 33 and 34.
void CBoxLayout::RoundBox(CLayoutBox& p_rxBox)
{
    const float fLeft = BoxFloor(p_rxBox.m_fX);
    const float fTop = BoxFloor(p_rxBox.m_fY);
    // The far edges need the unrounded position, so the position is overwritten only afterwards.
    p_rxBox.m_fWidth = BoxFloor(p_rxBox.m_fX + p_rxBox.m_fWidth) - fLeft;
    p_rxBox.m_fHeight = BoxFloor(p_rxBox.m_fY + p_rxBox.m_fHeight) - fTop;
    p_rxBox.m_fX = fLeft;
    p_rxBox.m_fY = fTop;
    for (CLayoutBox* pxChild : p_rxBox.m_apxChildren) {
        RoundBox(*pxChild);
    }
}

void CBoxLayout::ApplyBox(CLayoutBox& p_rxBox)
{
    if (CLayoutWindow* pxWindow = p_rxBox.m_pxName->m_pxWindow) {
        pxWindow->SetSize(BoxInner(p_rxBox.m_fWidth, m_iPaddingX), BoxInner(p_rxBox.m_fHeight, m_iPaddingY));
        // The size is read back after SetSize, so a window that took another size than asked is
        // still centred. A window 100 wide in a box at 10 with width 101 gets x = 10.5, cut to 10.
        const float fX = p_rxBox.m_fX + (p_rxBox.m_fWidth - static_cast<float>(pxWindow->GetWidth())) * 0.5f;
        const float fY = p_rxBox.m_fY + (p_rxBox.m_fHeight - static_cast<float>(pxWindow->GetHeight())) * 0.5f;
        pxWindow->SetPos(BoxTrunc(fX), BoxTrunc(fY));
    }
    for (CLayoutBox* pxChild : p_rxBox.m_apxChildren) {
        ApplyBox(*pxChild);
    }
}

}  // namespace Weve
