/*
 * Opens a host window over a given desktop rectangle and pumps its messages on request. The
 * factory makes and opens it in one go, so a caller gets either an open window or null.
 */
#include "editor/win/clnEditorGdiWindow.h"

#include "wefa/win/wefaUIHostWindow.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

namespace cln {

namespace {

class CEditorGdiWindowWin final : public IEditorGdiWindow
{
public:
    bool Open(const SGdiWindowPlace& p_krPlace)
    {
        m_xWindow.SetOrigin(p_krPlace.m_iOffsetX, p_krPlace.m_iOffsetY);
        const YRct& krRect = p_krPlace.m_xRect;
        // Create takes a size, not edges: left 100 and right 740 give a width of 640.
        return m_xWindow.Create("GDI Window", krRect.left, krRect.top, krRect.right - krRect.left,
                                krRect.bottom - krRect.top);
    }
    void Pump() override { m_xWindow.PumpMessages(true); }

private:
    Weve::CUIHostWindow m_xWindow;
};

}  // namespace

std::unique_ptr<IEditorGdiWindow> MakeEditorGdiWindow(const SGdiWindowPlace& p_krPlace)
{
    auto pxWindow = std::make_unique<CEditorGdiWindowWin>();
    if (!pxWindow->Open(p_krPlace)) {
        ZEM::LogPrint("Zem.Client.Leveleditor", kiLogError, "GDI Window could not be created");
        return nullptr;
    }
    return pxWindow;
}

}  // namespace cln
