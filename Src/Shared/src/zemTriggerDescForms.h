#pragma once
// The folder form of the trigger tree and the free-number rebuild, shared by
// the manager form and the clipboard.
#include "zem/zemTriggerDesc.h"
#include "zem/zemTriggerNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class YArc;

namespace ZEM {

class CTriggerFolderForm
{
public:
    // Inline triggers (the clipboard) in place of guid references.
    bool m_bInline = false;
    CTriggerFormLimit m_xLimit;
    // Reading: the manager whose key managers the triggers use and that
    // makes their guids.
    CTriggerDescMgr* m_pxKeys = nullptr;
    // Reading: guid references resolve here; inline triggers are added.
    std::vector<std::unique_ptr<CTriggerDesc>>* m_pvpxTriggers = nullptr;
};

// Markers 205 and 220 around each folder; p_iDepth counts the root as 1.
bool TriggerDoFolder(YArc& p_rxArc, CTriggerNode& p_rxNode, const CTriggerFolderForm& p_krForm, int32_t p_iDepth);

// Every number from 1 below the largest one the names end in that no name
// ends in, ascending.
void TriggerCollectFreeNumbers(const std::vector<std::unique_ptr<CTriggerDesc>>& p_krvpxList,
                               std::vector<int32_t>& po_rviFree);

}  // namespace ZEM
