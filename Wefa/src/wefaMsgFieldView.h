#pragma once
// A field of a UI event as a script's int reference sees it. The event's
// halves are 16 bits wide and the modifier a byte, so the script reads and
// writes a 32-bit cell of the view's own; the view reads the field into it
// (16-bit halves signed) and writes a changed cell back, at the field's
// width, when the calling frame releases its temporaries. Writes are seen
// by later handlers; the neighbouring half stays as it was.
#include "wefa/wefaScriptLife.h"
#include "yem/yMsgBlock.h"
#include "zsl/zslInstNativPtr.h"

#include <cstdint>

namespace Weve {

class CMsgFieldView : public CInstNativPtr
{
public:
    // p_iBytes 1, 2 or 4 at byte p_iOffset of the payload, which the caller
    // has checked to hold it.
    CMsgFieldView(CZSLProcess* p_pxProcess, const CEvtPointer& p_krEvent, int32_t p_iOffset, int32_t p_iBytes);
    ~CMsgFieldView() override;
    CMsgFieldView(const CMsgFieldView&) = delete;
    CMsgFieldView& operator=(const CMsgFieldView&) = delete;

    int32_t* GetCell() { return &m_iCell; }
    const CClassInstance::CLifePtr& GetLife() const { return m_xLife.Get(); }

private:
    CEvtPointer m_xEvent;
    int32_t m_iOffset;
    int32_t m_iBytes;
    int32_t m_iCell = 0;
    int32_t m_iRead = 0;
    CScriptLife m_xLife;
};

}  // namespace Weve
