/*
 * Turns a drag-kind text into a new track window or a new sequence item. Window lookup walks a
 * table that pairs each item class's description with a maker function, so the text is matched
 * against the description the item itself uses. Item lookup instead searches the kind names for a
 * number and passes that number to the item factories. A text that matches nothing gives null on
 * both paths, and the window path also logs a warning.
 */
#include "clnSeq/clnItemCtrlKinds.h"

#include "clnSeq/clnSeqFactory.h"
#include "clnSeq/clnSeqKinds.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace {

// Gives each window class a plain function with the same signature, so makers of different classes
// fit in one table.
template <class TWindow>
CItemCtrl* ItemCtrlMake()
{
    return new TWindow();
}

struct SItemCtrlMaker
{
    const SeqItemWindowDesc& (*m_pfDesc)();
    CItemCtrl* (*m_pfMake)();
};

// Takes the description and the window class from the same template argument, so a row cannot pair
// one item's text with another item's window.
template <class TItem>
constexpr SItemCtrlMaker ItemCtrlRow()
{
    return {&TItem::WindowDesc, &ItemCtrlMake<CItemCtrlOf<TItem>>};
}

// clang-format off
const SItemCtrlMaker kaxItemCtrlMakers[] = {
    ItemCtrlRow<CItemAnim>(), ItemCtrlRow<CItemAnimAct>(), ItemCtrlRow<CItemAttr>(), ItemCtrlRow<CItemBeam>(),
    ItemCtrlRow<CItemBink>(), ItemCtrlRow<CItemBmp>(), ItemCtrlRow<CItemCamEffect>(), ItemCtrlRow<CItemCamera>(),
    ItemCtrlRow<CItemCut>(), ItemCtrlRow<CItemDayTime>(), ItemCtrlRow<CItemFaceExpr>(), ItemCtrlRow<CItemFading>(),
    ItemCtrlRow<CItemFlags>(), ItemCtrlRow<CItemLight>(), ItemCtrlRow<CItemLink>(), ItemCtrlRow<CItemLipSync>(),
    ItemCtrlRow<CItemParticle>(), ItemCtrlRow<CItemResetCloth>(), ItemCtrlRow<CItemRotAct>(),
    ItemCtrlRow<CItemSound>(), ItemCtrlRow<CItemText>(), ItemCtrlRow<CItemTimeFactor>(),
    ItemCtrlRow<CItemVisPath>(), ItemCtrlRow<CItemWalkAct>(), ItemCtrlRow<CItemWideScreen>(),
};
// clang-format on

// The kind number whose name is the text in the table; -1 when none.
int32_t ItemCtrlKindOf(const YStr& p_krName, const char* (*p_pfName)(int32_t), int32_t p_iCount)
{
    for (int32_t i = 0; i < p_iCount; ++i) {
        const char* pkName = p_pfName(i);
        // A number without a name yields null and is skipped, so a gap in the numbering does not
        // end the search.
        if (pkName != nullptr && p_krName == pkName) {
            return i;
        }
    }
    return -1;
}

}  // namespace

namespace cln {

CItemCtrl* NewItemCtrl(const YStr& p_krDragKind)
{
    for (const SItemCtrlMaker& krMaker : kaxItemCtrlMakers) {
        if (p_krDragKind == krMaker.m_pfDesc().m_pkDragKind) {
            return krMaker.m_pfMake();
        }
    }
    YLogHook::Log(CItemCtrl::kpkLogChannel, kiLogWarn, "no item window for the kind '%s'", p_krDragKind.c_str());
    return nullptr;
}

// Looks the window up by the element's own description and attaches it before returning. If no
// window was made, the element's current window stays untouched.
CItemCtrl* NewItemCtrlFor(CSeqTrackElement& p_rxElement)
{
    CItemCtrl* pxWindow = NewItemCtrl(YStr(p_rxElement.GetWindowDesc().m_pkDragKind));
    if (pxWindow != nullptr) {
        p_rxElement.SetCtrl(pxWindow);
    }
    return pxWindow;
}

std::unique_ptr<CSeqItem> NewSeqItemOfDragKind(const YStr& p_krDragKind)
{
    const int32_t iKind = ItemCtrlKindOf(p_krDragKind, &SeqItemKindName, static_cast<int32_t>(SeqItemKind::Count));
    return iKind >= 0 ? NewSeqItem(iKind) : nullptr;
}

std::unique_ptr<CSeqGlobalItem> NewSeqGlobalItemOfDragKind(const YStr& p_krDragKind)
{
    // "OldText" is a file record, never a dragged kind.
    const int32_t iKind = ItemCtrlKindOf(p_krDragKind, &SeqGlobalKindName, static_cast<int32_t>(SeqGlobalKind::Count));
    return iKind >= 0 && iKind != static_cast<int32_t>(SeqGlobalKind::OldText) ? NewSeqGlobalItem(iKind) : nullptr;
}

}  // namespace cln
