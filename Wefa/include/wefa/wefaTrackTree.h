#pragma once
// The left side of the track control: head windows in tree form with
// expand boxes and connecting lines, scrolled with the bar view; the bar
// view of the track control; and the head window class.
#include "wefa/wefaScriptLife.h"
#include "wefa/wefaTrackBar.h"

#include <vector>

namespace Weve {

class CTrackCtrl;
class CVisualization;

// A node of the track tree. Head windows are held by handle; the node owns
// its children. Script wrappers of a node die with it.
struct STrackNode
{
    STrackNode() = default;
    ~STrackNode();
    STrackNode(const STrackNode&) = delete;
    STrackNode& operator=(const STrackNode&) = delete;
    int32_t Depth() const;
    // The tree's root above it; itself for a root.
    const STrackNode* Root() const;

    CWindowHandle m_iHead = 0;
    bool m_bExpanded = true;
    bool m_bVisible = true;
    STrackNode* m_pxParent = nullptr;
    std::vector<STrackNode*> m_apxChildren;
    CScriptLife m_xScriptLife;
};

class CTrackTree : public CScrollWindow2
{
public:
    // Scripts nest nodes; deeper ones are refused so the walks stay bounded.
    static constexpr int32_t kiMaxNodeDepth = 256;
    static constexpr int32_t kiMargin = 5;

    CTrackTree();
    ~CTrackTree() override;

    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(CPaintContext& p_rxContext) override;
    void PaintOverlay(CPaintContext& p_rxContext) override;
    bool UpdateVisualization() override;
    YStr GetClassDescription() const override { return "CTrackTree"; }
    virtual bool OnExpand() { return true; }
    virtual bool OnLButtonDown(const YPnt& p_krPos, uint8_t p_iMods);
    virtual void Layout();
    virtual void SetExpanded(STrackNode* p_pxNode, bool p_bExpanded);
    virtual void FireOnExpand();

    STrackNode* GetRoot() const { return m_pxRoot; }
    // Null (and a log line) under a node already at the depth bound.
    STrackNode* AddNode(STrackNode* p_pxParent, CWindowHandle p_iHead, bool p_bExpanded);
    // Whether the node lies in this tree (a node a script made does not).
    bool Holds(const STrackNode* p_pkNode) const;
    // Takes the node out of its parent and frees it with its subtree.
    void DeleteNode(STrackNode* p_pxNode);
    void ResetRoot();
    int32_t GetIndent() const { return m_iIndent; }
    int32_t GetBoxHeight() const { return m_iBoxHeight; }

private:
    void LayoutNode(const STrackNode& p_krNode, int32_t p_iX, int32_t& p_riY, int32_t& p_riRight);
    void HideSubtree(const STrackNode& p_krNode);
    STrackNode* FindBox(STrackNode& p_rxNode, const YPnt& p_krAbs);
    void PaintNode(CPaintContext& p_rxContext, const CVisualization& p_krSkin, const STrackNode& p_krNode);
    CWindow* Head(const STrackNode& p_krNode) const;
    bool LooksDisabled() const;

    STrackNode* m_pxRoot = nullptr;
    int32_t m_iIndent = 9;
    int32_t m_iBoxHeight = 9;
};

class CTrackCtrlView : public CTrackBarView
{
public:
    explicit CTrackCtrlView(CTrackCtrl* p_pxCtrl);
    ~CTrackCtrlView() override;
    bool OnScroll() override;
    void PaintOverlay(CPaintContext& p_rxContext) override;

private:
    CWindowHandle m_iCtrl = 0;
};

class CTrackHead : public CWindow
{
public:
    void Paint(CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CTrackHead"; }
};

// The frame drawn over a scrolled window's visible area.
void TrackPaintViewFrame(CPaintContext& p_rxContext, const CScrollWindow2& p_krWindow, const YRct& p_krRect);

}  // namespace Weve

template <>
struct CZslNativeLife<Weve::STrackNode>
{
    static CClassInstance::CLifePtr Of(const Weve::STrackNode* p_pkNode) { return p_pkNode->m_xScriptLife.Get(); }
};
