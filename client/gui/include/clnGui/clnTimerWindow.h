#pragma once
// The HUD's timer of a game object: its icon, a bar in the owner's colour
// that shrinks as time passes, and the time left.
#include "clnObjects/clnClntHndl.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaWindow.h"

namespace cln {

class CTimerWindow : public Weve::CWindow
{
public:
    static constexpr int32_t kiWidth = 65;
    static constexpr int32_t kiHeight = 25;
    static constexpr int32_t kiTickMs = 200;
    static constexpr int32_t kiBarWidth = 39;
    static constexpr int32_t kiBarColorWord = 4;
    static constexpr double kfInvalidTime = -1.0;

    explicit CTimerWindow(CClntHndl p_xTimerObj);
    YStr GetClassDescription() const override { return "CTimerWindow"; }
    // Reads the timer; a vanished object deletes the window (delayed).
    bool OnTimer(int32_t p_iTimer) override;
    void Paint(Weve::CPaintContext& p_rxContext) override;

    CClntHndl GetTimerObj() const { return m_xTimerObj; }
    const YStr& GetTimeText() const { return m_sText; }
    float GetProgress() const { return m_fProgress; }
    bool IsPaused() const { return m_bPaused; }
    YColor GetBarColor() const { return m_xBarColor; }
    const Weve::CBitmapPtr& GetIcon() const { return m_xIcon; }
    const Weve::CBitmapPtr& GetBackground() const { return m_xBackground; }

    // "h:mm:ss" above an hour, else "mm:ss"; below zero "00:00".
    static YStr FormatSeconds(int32_t p_iSeconds);
    // The seconds shown for a remaining game time: divided by the factor when
    // it is above 0, truncated towards zero and held within int32.
    static int32_t ShownSeconds(double p_fRemaining, double p_fFactor);

private:
    void ReadTimer();

    CClntHndl m_xTimerObj;
    double m_fStartTime = kfInvalidTime;
    double m_fDuration = 0.0;
    bool m_bPaused = false;
    float m_fProgress = 0.0f;
    YStr m_sText;
    YColor m_xBarColor{0xFF000000u};
    Weve::CBitmapPtr m_xBackground;
    Weve::CBitmapPtr m_xIcon;
};

}  // namespace cln
