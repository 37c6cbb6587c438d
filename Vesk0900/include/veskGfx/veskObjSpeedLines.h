#pragma once
// What the object renderer uses of the debris renderer: the points of the
// speed lines it owns in its graphic instances.
#include <cstdint>

namespace Vesk {

class CSpeedLine;

class IObjSpeedLines
{
public:
    virtual ~IObjSpeedLines() = default;
    virtual void AddSpeedLinePoint(CSpeedLine* p_pxLine, const float* p_pkfPos) = 0;
};

}  // namespace Vesk
