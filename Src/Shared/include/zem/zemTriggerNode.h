#pragma once
// A folder of the trigger tree: references to triggers the manager owns, and
// owned sub-folders.
#include "yem/yStr.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZEM {

class CTriggerDesc;

class CTriggerNode
{
public:
    // Deepest folder nesting a form may hold, the root counted.
    static constexpr int32_t kiMaxDepth = 64;
    // Markers, name, two zero counts.
    static constexpr int64_t kiMinBytes = 17;
    static constexpr uint16_t kiBeginMarker = 205;
    static constexpr uint16_t kiEndMarker = 220;

    explicit CTriggerNode(const YStr& p_krName, CTriggerNode* p_pxParent = nullptr);
    CTriggerNode(const CTriggerNode&) = delete;
    CTriggerNode& operator=(const CTriggerNode&) = delete;

    // Its index, or -1 (nothing added) when listed already or null.
    int32_t AddTrigger(CTriggerDesc* p_pxTrigger);
    int32_t FindTrigger(const CTriggerDesc* p_pkTrigger) const;
    int32_t NumTriggers() const { return static_cast<int32_t>(m_vpxTriggers.size()); }
    CTriggerDesc* GetTrigger(int32_t p_iIndex) const;
    bool RemTrigger(const CTriggerDesc* p_pkTrigger);
    void ClearTrigger() { m_vpxTriggers.clear(); }
    // Swaps the trigger with its neighbour above or below; false, nothing
    // moved, when either is outside the list.
    bool MoveTrigger(int32_t p_iIndex, bool p_bUp);
    void SetNodeName(const YStr& p_krName) { m_sName = p_krName; }
    const YStr& GetName() const { return m_sName; }
    bool IsEnabled() const { return m_bEnabled; }

    int32_t NumChildren() const { return static_cast<int32_t>(m_vpxChildren.size()); }
    CTriggerNode* GetChild(int32_t p_iIndex) const;
    CTriggerNode* GetParent() const { return m_pxParent; }
    int32_t GetChildIdx(const YStr& p_krName) const;
    int32_t IndexOfChild(const CTriggerNode* p_pkChild) const;
    CTriggerNode* AddChild(std::unique_ptr<CTriggerNode> p_pxChild);
    std::unique_ptr<CTriggerNode> DetachChild(int32_t p_iIndex);
    // True when p_pkNode is this folder or lies below it.
    bool Contains(const CTriggerNode* p_pkNode) const;

    // Listed triggers lose TF_NodeDisabled when enabled, gain it otherwise.
    void SetNodeEnabled(bool p_bEnabled, bool p_bRecursive);
    // Bubble passes: children by name, then triggers by name.
    void SortNode(bool p_bAscending, bool p_bRecursive);

    YStr m_sName;
    bool m_bEnabled = true;
    std::vector<CTriggerDesc*> m_vpxTriggers;
    CTriggerNode* m_pxParent = nullptr;
    std::vector<std::unique_ptr<CTriggerNode>> m_vpxChildren;
    // Handles and script wrappers of the folder go null or report VM error 4
    // once it is deleted.
    CZslScriptLife m_xScriptLife;
};

// A script's handle on a folder: the folder while it lives, else null.
// Copies share the folder; the folder belongs to its manager.
class CTriggerNodeHandle
{
public:
    CTriggerNodeHandle() = default;
    explicit CTriggerNodeHandle(CTriggerNode* p_pxNode)
        : m_pxNode(p_pxNode), m_pxLife(p_pxNode != nullptr ? p_pxNode->m_xScriptLife.Get() : nullptr)
    {
    }
    CTriggerNode* Get() const { return m_pxLife != nullptr && m_pxLife->m_bAlive ? m_pxNode : nullptr; }

private:
    CTriggerNode* m_pxNode = nullptr;
    CClassInstance::CLifePtr m_pxLife;
};

// The sort order of names: digits, then letters of either case, compared as
// signed bytes; a prefix first. Negative, zero or positive.
int32_t TriggerCompareNames(const YStr& p_krA, const YStr& p_krB);

}  // namespace ZEM
