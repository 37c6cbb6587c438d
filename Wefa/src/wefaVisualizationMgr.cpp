// The skin registry: one skin per id and device kind, made on first use.
#include "wefa/wefaDevAbstraction.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"

namespace Weve {

YPnt CVisualization::GetCaptionButtonPos(int32_t p_iWidth, int32_t, int32_t p_iButton) const
{
    // Close is rightmost, then maximize, then minimize.
    int32_t iSlot;
    switch (p_iButton) {
    case BT_Close:
        iSlot = 1;
        break;
    case BT_Maximize:
        iSlot = 2;
        break;
    case BT_Minimize:
        iSlot = 3;
        break;
    default:
        return YPnt(0, 0);
    }
    // The button is centred in the caption height, and the same margin is kept at the right. With
    // width 200, caption height 20 and buttons of 16 by 14 the margin is 3: close sits at (179,
    // 5), maximize at (163, 5).
    const int32_t iMargin = (m_aiMetrics[VM_CaptionHeight] - m_aiMetrics[VM_CaptionButtonHeight]) / 2;
    return YPnt(p_iWidth - iSlot * m_aiMetrics[VM_CaptionButtonWidth] - 2 - iMargin, iMargin + 2);
}

CVisualizationMgr& CVisualizationMgr::Get()
{
    // Skins hold device resources that outlive every window: never destroyed.
    static CVisualizationMgr* s_pxMgr = new CVisualizationMgr;
    return *s_pxMgr;
}

CVisualizationMgr::CVisualizationMgr()
{
    // Done in the constructor, so the default skin can be found as soon as Get returns.
    Register(&CDefaultVisualization::Create, CFourCC("PRAC"));
}

CVisualizationMgr::~CVisualizationMgr()
{
    for (SEntry& xEntry : m_axEntries) {
        for (CVisualization* pxSkin : xEntry.m_apxSkins) {
            delete pxSkin;
        }
    }
}

// An id already present is not looked for here, and GetVisualization stops at the first entry that
// matches.
void CVisualizationMgr::Register(FVisualizationFactory p_fnFactory, CFourCC p_xId)
{
    SEntry xEntry;
    xEntry.m_xId = p_xId;
    xEntry.m_fnFactory = p_fnFactory;
    m_axEntries.AddEntry(xEntry);
}

CVisualization* CVisualizationMgr::GetVisualization(CDevAbstraction* p_pxDevice, CFourCC p_xId)
{
    if (p_pxDevice == nullptr) {
        return nullptr;
    }
    const int32_t iKind = p_pxDevice->GetDeviceType();
    for (SEntry& xEntry : m_axEntries) {
        if (xEntry.m_xId != p_xId) {
            continue;
        }
        // The kind indexes m_apxSkins, so it is checked before the first access.
        if (iKind < 0 || iKind >= kiNumDeviceKinds) {
            return nullptr;
        }
        // The skin is kept per device kind, not per device: a second device of the same kind gets
        // the skin made with the first. A factory that returns null is asked again on the next
        // call.
        if (xEntry.m_apxSkins[iKind] == nullptr && xEntry.m_fnFactory != nullptr) {
            xEntry.m_apxSkins[iKind] = xEntry.m_fnFactory(p_pxDevice);
        }
        return xEntry.m_apxSkins[iKind];
    }
    return nullptr;
}

}  // namespace Weve
