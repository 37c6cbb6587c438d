#pragma once
// The progress bar: a value between 0 and a range shown as a filled and an
// empty part, each a colour or a bitmap. Changes reach the script's
// OnChange only; no UI message is posted.
#include "wefa/wefaBitmap.h"
#include "wefa/wefaWindow.h"

#include <cstdint>

namespace Weve {

// The slot of OnChange in the script classes of the slider and the
// progress bar; both bind their m_xOnChange to it on attach.
constexpr int32_t kiSlotValueOnChange = 134;
void BindValueOnChange(CCallbackMember& po_rxMember, CWindowScriptObject* p_pxObject);

class CProgressBar : public CWindow
{
public:
    static constexpr uint32_t kiDisabledBar = 0xFF808080u;

    CProgressBar() = default;
    explicit CProgressBar(bool p_bVertical) : m_bVertical(p_bVertical) {}
    ~CProgressBar() override = default;

    void AttachScriptObject(CWindowScriptObject* p_pxObject) override;
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    void Paint(CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CProgressBar"; }
    virtual bool OnChange() { return true; }
    virtual bool FireOnChange();

    // A negative range is taken as 0; the progress keeps its value.
    float SetRange(float p_fRange);
    // Clamped to 0 .. range; a repeated value out of range fires again.
    float SetProgress(float p_fProgress);
    void SetBitmaps(const CBitmapPtr& p_krBackground, const CBitmapPtr& p_krForeground);
    void SetBarColor(const YColor& p_krColor);
    void SetBarBackgroundColor(const YColor& p_krColor);
    void SetVertical(bool p_bVertical);
    float GetRange() const { return m_fRange; }
    float GetProgress() const { return m_fProgress; }
    bool GetVertical() const { return m_bVertical; }
    YColor GetBarColor() const { return m_xBarColor; }
    YColor GetBarBackgroundColor() const { return m_xBackColor; }

    CCallbackMember m_xOnChange;

private:
    // The filled extent along the bar, never beyond its length; 0 for range 0.
    int32_t FilledLength(int32_t p_iLength) const;
    void PaintPart(CPaintContext& p_rxContext, const YRct& p_krPart, const CBitmapPtr& p_krBitmap,
                   const YColor& p_krColor) const;

    float m_fRange = 100.0f;
    float m_fProgress = 0.0f;
    bool m_bVertical = false;
    YColor m_xBarColor{0xFFFF00FFu};
    YColor m_xBackColor{0xFFFFFFFFu};
    CBitmapPtr m_xBackBitmap;
    CBitmapPtr m_xForeBitmap;
};

}  // namespace Weve
