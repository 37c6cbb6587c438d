#pragma once
// The sequence's regions in the client region manager of the mode.
#include "clnSeq/clnSeqHost.h"

class CRegionMgrClient;

namespace cln {

class CSeqRegionMgr final : public ISeqRegions
{
public:
    // The manager of the current mode; null while there is none (every
    // operation then does nothing).
    void Bind(CRegionMgrClient* p_pxMgr) { m_pxMgr = p_pxMgr; }

    // Enabled and drawn, not marked as changed: the region is the
    // client's own and is not sent to the server.
    void CreateRegion(const YStr& p_krName, const CGuid& p_krGuid, uint32_t p_dwFlags) override;
    bool HasRegion(const CGuid& p_krGuid) const override;
    void DeleteRegion(const CGuid& p_krGuid) override;
    ZEM::CRegionBase* FindRegion(const CGuid& p_krGuid) override;
    // A copy without the changed mark, for the same reason.
    void AddRegion(const ZEM::CRegionBase& p_krRegion) override;
    std::vector<YStr> GetRegionNames() const override;

private:
    CRegionMgrClient* m_pxMgr = nullptr;
};

}  // namespace cln
