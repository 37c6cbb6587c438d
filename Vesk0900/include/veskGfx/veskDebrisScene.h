#pragma once
// What the application uses of the debris renderer instances (the scene
// pass's and the after-scene pass's), without their header.
#include <cstdint>

namespace Vesk {

class CDragBox;
struct COBox;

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
    // A frame around the box's base rectangle: corner patches of C x C
    // cells, edges in segments of N cells.
    virtual void RenderRegionFrame(const COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit) = 0;
    // The drag box's outline in screen pixels, drawn at once when the box is
    // active or p_bForce is set.
    virtual void RenderDebrisPass(const CDragBox& p_krBox, uint32_t p_iColour, bool p_bForce) = 0;
};

}  // namespace Vesk
