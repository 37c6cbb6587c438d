#pragma once
// The one hover-help box: a short text in a tinted box that follows the
// mouse and closes itself once the mouse leaves a given rectangle.
#include "wefa/wefaStaticCtrl.h"

#include <cstdint>

namespace cln {

class CPopUpHelp : public Weve::CStaticCtrl
{
public:
    enum ETint : int32_t
    {
        COL_GOOD,
        COL_NEUTRAL,
        COL_BAD
    };
    static constexpr int32_t kiTimerMs = 100;
    static constexpr int32_t kiBelowMouse = 25;

    ~CPopUpHelp() override;

    // The popup help window, made on first use.
    static CPopUpHelp* Get();
    // The window while it lives, without making one.
    static CPopUpHelp* Find();
    static void ShutStatic();

    void Set(int32_t p_iTint, const YStr& p_krText, const YRct& p_krRect);
    void AutoSize(bool p_bExact) override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CPopUpHelp"; }

    int32_t GetTint() const { return m_iTint; }
    int32_t GetTimer() const { return m_iTimer; }
    const YRct& GetHoverRect() const { return m_xHoverRect; }
    static YColor TintColor(int32_t p_iTint);

private:
    CPopUpHelp();
    void StopTimer();

    int32_t m_iTint = COL_NEUTRAL;
    int32_t m_iTimer = -1;
    YRct m_xHoverRect{0, 0, 0, 0};

    static Weve::CWindowHandle ms_iInstance;
};

}  // namespace cln
