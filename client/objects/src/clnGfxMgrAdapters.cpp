// CGfxMgr's display adapters and texture switches, as its script methods
// answer them.
#include "clnObjects/clnGfxMgr.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <algorithm>

namespace cln {

namespace {

constexpr int32_t kiGfxMinWidth = 1024;
constexpr int32_t kiGfxMinHeight = 768;
// The test is strictly greater, so 15 and 16 bits pass and 14 does not.
constexpr int32_t kiGfxMaxPoorBits = 14;

void GfxMgrAbsent(const char* p_pkMethod)
{
    ZEM::LogPrint(kpkGfxMgrChannel, kiLogInfo, "CGfxMgr::%s: texture manager absent", p_pkMethod);
}

}  // namespace

// Boils the device list down to what can be offered. Modes that differ only in depth collapse into
// one size: 1024x768 at 16 and 32 bits gives one entry, and 800x600 gives none. An adapter left
// without modes is dropped, so a row's index can differ from the adapter's own number, which the
// row keeps.
void CGfxAdapterList::Rebuild(const std::vector<SGfxDeviceAdapter>& p_krvxAdapters)
{
    m_vxRows.clear();
    for (const SGfxDeviceAdapter& krAdapter : p_krvxAdapters) {
        if (!krAdapter.m_bUsable) {
            continue;
        }
        CGfxAdapterRow xRow{krAdapter.m_iNumber, krAdapter.m_bPrimary, krAdapter.m_sDesc, {}};
        for (const SGfxDeviceMode& krMode : krAdapter.m_vxModes) {
            const std::pair<int32_t, int32_t> xSize(krMode.m_iWidth, krMode.m_iHeight);
            if (krMode.m_iBitsPerPixel > kiGfxMaxPoorBits && krMode.m_iWidth >= kiGfxMinWidth &&
                krMode.m_iHeight >= kiGfxMinHeight &&
                std::find(xRow.m_vxModes.begin(), xRow.m_vxModes.end(), xSize) == xRow.m_vxModes.end()) {
                xRow.m_vxModes.push_back(xSize);
            }
        }
        if (!xRow.m_vxModes.empty()) {
            m_vxRows.push_back(std::move(xRow));
        }
    }
}

// The index counts rows of the filtered list, not device numbers. On failure the outputs keep
// their old values.
bool CGfxAdapterList::GetGfxAdapterInfo(int32_t p_iAdapter, bool& po_rbPrimary, YStr& po_rsDesc) const
{
    if (p_iAdapter < 0 || p_iAdapter >= GetGfxAdapterCount()) {
        return false;
    }
    const CGfxAdapterRow& krRow = m_vxRows[static_cast<size_t>(p_iAdapter)];
    po_rbPrimary = krRow.m_bPrimary;
    po_rsDesc = krRow.m_sDesc;
    return true;
}

bool CGfxAdapterList::GetGfxAdapterMode(int32_t p_iAdapter, int32_t p_iModeIndex, int32_t& po_riWidth,
                                        int32_t& po_riHeight) const
{
    if (p_iAdapter < 0 || p_iAdapter >= GetGfxAdapterCount()) {
        po_riWidth = po_riHeight = 0;
        return false;
    }
    const CGfxAdapterRow& krRow = m_vxRows[static_cast<size_t>(p_iAdapter)];
    const int32_t iModes = static_cast<int32_t>(krRow.m_vxModes.size());
    if (p_iModeIndex < 0 || p_iModeIndex >= iModes) {
        // A mode index out of range doubles as a query for the count: -1 on an adapter with five
        // modes puts 5 in both outputs and returns false. An unknown adapter gives 0 in both, so
        // callers can tell the cases apart.
        po_riWidth = po_riHeight = iModes;
        return false;
    }
    po_riWidth = krRow.m_vxModes[static_cast<size_t>(p_iModeIndex)].first;
    po_riHeight = krRow.m_vxModes[static_cast<size_t>(p_iModeIndex)].second;
    return true;
}

void CGfxMgr::DisableTextureDetailTable()
{
    if (m_pxTextures == nullptr) {
        GfxMgrAbsent("DisableTextureDetailTable");
        return;
    }
    m_pxTextures->SetDetailTable(false);
}

void CGfxMgr::EnableTextureDetailTable()
{
    if (m_pxTextures == nullptr) {
        GfxMgrAbsent("EnableTextureDetailTable");
        return;
    }
    m_pxTextures->SetDetailTable(true);
}

// Without a texture manager the answer is 0, so a caller cannot take 0 as proof that a level was
// read.
float CGfxMgr::GetTextureDetailLevel() const
{
    if (m_pxTextures == nullptr) {
        GfxMgrAbsent("GetTextureDetailLevel");
        return 0.0f;
    }
    return m_pxTextures->GetDetailLevel();
}

void CGfxMgr::ResetTextures()
{
    if (m_pxTextures == nullptr) {
        GfxMgrAbsent("ResetTextures");
        return;
    }
    m_pxTextures->ResetTextures();
}

}  // namespace cln
