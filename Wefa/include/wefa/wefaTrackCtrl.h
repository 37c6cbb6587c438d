#pragma once
// The track editor frame: a tree of track heads at the left, a scrolled
// view of track bars at the right whose rows follow the tree, header
// containers above, and a button folding the top area away. It keeps the
// tracks, the elements its bars register, the frame scale (pixels per
// frame) and the selection of elements.
#include "wefa/wefaButton.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaScriptLife.h"

#include <memory>
#include <vector>

namespace Weve {

class CBoxLayout;
class CTrackBar;
class CTrackCtrlView;
class CTrackElement;
class CTrackTree;
struct STrackNode;

// A track: its tree node, head window and bar (windows by handle). Script
// wrappers of a track die with it.
struct STrackEntry
{
    STrackNode* m_pxNode = nullptr;
    CWindowHandle m_iHead = 0;
    CWindowHandle m_iBar = 0;
    CScriptLife m_xScriptLife;
};

// Switches the "top" box between its height and 0; no sound, no message.
class CTrackCtrlFoldButton : public CButton
{
public:
    static constexpr float kfTopHeight = 90.0f;
    CTrackCtrlFoldButton(CBoxLayout* p_pxLayout, CWindowHandle p_iCtrl);
    bool DoOnClick() override;

private:
    CBoxLayout* m_pxLayout;
    CWindowHandle m_iCtrl;
};

class CTrackCtrl : public CPane
{
public:
    static constexpr float kfDefaultFrameScale = 5.0f;

    CTrackCtrl();
    ~CTrackCtrl() override;

    void OnUpdateContent() override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    virtual void Reset();
    virtual void SelectElement(CTrackElement* p_pxElement);
    virtual void AddElement(CTrackElement* p_pxElement);
    virtual void RemoveElement(CTrackElement* p_pxElement);
    // The script's OnSelectElement when there is one, else SelectElement.
    void FireOnSelectElement(CTrackElement* p_pxElement);

    // Null (log line) when the parent node is at the tree's depth bound or
    // lies outside the track tree.
    STrackNode* AddTrack(STrackNode* p_pxParent, CWindow* p_pxHead, CTrackBar* p_pxBar, bool p_bExpanded);
    STrackNode* AddTrack(STrackNode* p_pxParent, CWindow* p_pxHead, bool p_bExpanded);
    void DeleteTrack(STrackNode* p_pxNode);
    void SetTrackVisible(STrackNode* p_pxNode, bool p_bVisible);
    int32_t NumTracks() const { return static_cast<int32_t>(m_axTracks.size()); }
    // Null outside 0 .. NumTracks() - 1.
    STrackEntry* GetTrack(int32_t p_iIndex) const;
    void SyncBars();

    float GetFrameScale() const { return m_fFrameScale; }
    // Refused (log line, old scale kept) when no whole pixel step of at
    // least 1 can be made of it.
    bool SetFrameScale(float p_fScale);
    int32_t NumTrackElements() const { return static_cast<int32_t>(m_aiElements.size()); }
    CTrackElement* GetTrackElement(int32_t p_iIndex) const;
    CTrackTree* GetTree() const;
    CTrackCtrlView* GetView() const;
    CWindow* GetFoldButton() const;

private:
    void BuildLayout();
    void AddContainer(const char* p_pkName, const char* p_pkBox);
    void RemoveTrackEntry(const STrackNode* p_pxNode);
    void DeleteTrackTree(STrackNode* p_pxNode);
    bool InTree(const STrackNode* p_pkNode, const char* p_pkMethod) const;

    CWindowHandle m_iTree = 0;
    CWindowHandle m_iView = 0;
    CWindowHandle m_iFold = 0;
    float m_fFrameScale = kfDefaultFrameScale;
    std::vector<CWindowHandle> m_aiElements;
    // Each track at its own address: scripts hold tracks by pointer.
    std::vector<std::unique_ptr<STrackEntry>> m_axTracks;
};

}  // namespace Weve

template <>
struct CZslNativeLife<Weve::STrackEntry>
{
    static CClassInstance::CLifePtr Of(const Weve::STrackEntry* p_pkTrack) { return p_pkTrack->m_xScriptLife.Get(); }
};
