#pragma once
// A skin for the tree tests: expand boxes 10 x 20 drawn as solid blocks
// (one colour open, one collapsed), a white window background and no
// frames, so rows
// are 20 high with the block font and every part shows by pixel.
#include "ControlTestSupport.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaTreeNode.h"
#include "wefa/wefaVisMetrics.h"
#include "wefa/wefaVisualization.h"

#include <string>

namespace wefatest {

inline const CFourCC kxTreeSkin("TR20");

class CTreeTestSkin : public Weve::CDefaultVisualization
{
public:
    static constexpr int32_t kiBoxWidth = 10;
    static constexpr int32_t kiBoxHeight = 20;
    // Colours the 4-bit channels of the test device keep as they are.
    static constexpr uint32_t kiOpenBox = 0xFF00CC00u;
    static constexpr uint32_t kiClosedBox = 0xFFCC0000u;
    static constexpr uint32_t kiWindow = 0xFFFFFFFFu;
    static constexpr uint32_t kiDisabled = 0xFF888888u;
    // The lines' 72, 72, 72 on that device.
    static constexpr uint32_t kiLine = 0xFF444444u;

    explicit CTreeTestSkin(Weve::CDevAbstraction* p_pxDevice) : CDefaultVisualization(p_pxDevice)
    {
        m_aiMetrics[Weve::VM_ExpandBoxWidth] = kiBoxWidth;
        m_aiMetrics[Weve::VM_ExpandBoxHeight] = kiBoxHeight;
    }
    static Weve::CVisualization* Create(Weve::CDevAbstraction* p_pxDevice) { return new CTreeTestSkin(p_pxDevice); }
    static void EnsureRegistered(Weve::CDevAbstraction* p_pxDevice)
    {
        if (Weve::CVisualizationMgr::Get().GetVisualization(p_pxDevice, kxTreeSkin) == nullptr) {
            Weve::CVisualizationMgr::Get().Register(&CTreeTestSkin::Create, kxTreeSkin);
        }
    }
    YRct GetFrameInsets(int32_t) const override { return YRct(); }
    void FillBackground(Weve::CPaintContext& p_rxContext, const YRct& p_krRect, int32_t p_iBackground) const override
    {
        if (p_iBackground == Weve::BG_Window || p_iBackground == Weve::BG_DisabledEditable) {
            p_rxContext.FillRect(p_krRect, YColor(p_iBackground == Weve::BG_Window ? kiWindow : kiDisabled), false);
        }
    }
    void DrawTreeExpander(Weve::CPaintContext& p_rxContext, const YPnt& p_krPnt, bool p_bCollapsed) const override
    {
        p_rxContext.FillRect(YRct(p_krPnt.x, p_krPnt.y, p_krPnt.x + kiBoxWidth, p_krPnt.y + kiBoxHeight),
                             YColor(p_bCollapsed ? kiClosedBox : kiOpenBox), false);
    }
};

// Row tops of the visible nodes, "y,y,y".
inline std::string TreeRowTops(Weve::CTreeNode* p_pxRoot)
{
    std::string sTops;
    Weve::CTreeNodeIterator xWalk(p_pxRoot);
    for (Weve::CTreeNode* pxNode = xWalk.Next(false); pxNode != nullptr; pxNode = xWalk.Next(!pxNode->m_bExpanded)) {
        sTops += (sTops.empty() ? "" : ",") + std::to_string(pxNode->m_iY);
    }
    return sTops;
}

// Texts of the children, "a b c".
inline std::string TreeChildTexts(const Weve::CTreeNode* p_pkNode)
{
    std::string sTexts;
    for (const Weve::CTreeNode* pxChild : p_pkNode->m_apxChildren) {
        sTexts += (sTexts.empty() ? "" : " ") + std::string(pxChild->m_sText.c_str());
    }
    return sTexts;
}

}  // namespace wefatest
