#pragma once
// A read-only, multi-line edit in the fixed font showing a whole text file,
// such as a script source.
#include "wefa/wefaEdit.h"

namespace Weve {

class CScriptView : public CEdit
{
public:
    // Larger files are refused, not read whole.
    static constexpr long kiMaxFileBytes = 4L << 20;

    CScriptView();
    // The path comes from scripts: it must lie where scripts may read.
    CScriptView(const YPnt& p_krPos, const YStr& p_krPath);
    YStr GetClassDescription() const override { return YStr("CScriptView Contents = ") + GetText(); }

private:
    void LoadFile(const YStr& p_krPath);
};

}  // namespace Weve
