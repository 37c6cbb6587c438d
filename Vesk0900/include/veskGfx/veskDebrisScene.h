#pragma once
// What the application's object manager and terrain pings use of the scene
// pass's debris renderer, without its header.
#include <cstdint>

namespace Vesk {

class IDebrisScene
{
public:
    virtual ~IDebrisScene() = default;

    // The billboard texture's slot; slots count up from 0.
    virtual int32_t AddBillboardTexture(const char* p_pkName) = 0;
    virtual void RenderBillboards() = 0;
    // A ground mark for this frame (position: three floats).
    virtual void QueueGroundMark(const float* p_pkfPos, float p_fSize, float p_fInner, float p_fOuter,
                                 uint32_t p_iColourA, uint32_t p_iColourB) = 0;
};

}  // namespace Vesk
