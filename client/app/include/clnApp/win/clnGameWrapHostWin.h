#pragma once
// The platform half of the game natives' host: the program's section
// profiler with its per-user dump file, and the second desktop window.
#include "clnApp/clnGameWrapHost.h"
#include "wefa/win/wefaUIHostWindow.h"

#include <memory>

namespace cln {

class CGameWrapHostWin : public IGameWrapHost
{
public:
    static constexpr int32_t kiDesktop2X = -800;
    static constexpr int32_t kiDesktop2Y = 0;
    static constexpr int32_t kiDesktop2Width = 800;
    static constexpr int32_t kiDesktop2Height = 600;

    bool Open2ndDesktop() override;
    YProfiler& GetProfiler() override;
    // "yscp_dump.txt" in the product's local application-data folder: the
    // drive root is neither per user nor writable for everyone.
    bool GetProfilerDumpPath(YStr& po_rsPath) override;
    Weve::CUIHostWindow* Get2ndDesktop() const { return m_px2ndDesktop.get(); }

private:
    std::unique_ptr<Weve::CUIHostWindow> m_px2ndDesktop;
};

}  // namespace cln
