#pragma once
// A static control that takes mouse clicks only where its bitmap is not
// see-through, so irregular pictures over other windows let clicks pass
// through their transparent parts.
#include "wefa/wefaStaticCtrl.h"

#include <cstdint>

class YProfiler;

namespace ZEM {

// The alpha (0..255) of the bitmap's pixel; 0 outside the bitmap.
int32_t BitmapAlphaAt(const Weve::CBitmap& p_krBitmap, const YPnt& p_krPos);

class CAlphaMaskedStaticCtrl : public Weve::CStaticCtrl
{
public:
    // Pixels below this alpha let clicks through.
    static constexpr int32_t kiMinAlpha = 30;
    static constexpr int32_t kiProfileLine = 85;

    CAlphaMaskedStaticCtrl();
    ~CAlphaMaskedStaticCtrl() override;

    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    // Drops the bitmap first, so the text shows.
    void SetText(const YStr& p_krText) override;
    YStr GetClassDescription() const override { return "CAlphaMaskedStaticCtrl"; }

    bool GetMessageBlock() const { return m_bMessageBlock; }
    void SetMessageBlock(bool p_bEnable) { m_bMessageBlock = p_bEnable; }
    // The flag itself, for a script's member holder.
    bool& MessageBlockField() { return m_bMessageBlock; }
    // Whether a pixel of that alpha takes a click.
    static bool IsOpaque(int32_t p_iAlpha) { return p_iAlpha >= kiMinAlpha; }
    // The profiler that times the other messages; the program's on Windows,
    // none elsewhere.
    static void SetProfiler(YProfiler* p_pxProfiler) { ms_pxProfiler = p_pxProfiler; }

private:
    bool DispatchButton(const CEvtPointer& p_krMsg);
    bool DispatchProfiled(const CEvtPointer& p_krMsg);

    bool m_bMessageBlock = true;

    static YProfiler* ms_pxProfiler;
};

}  // namespace ZEM
