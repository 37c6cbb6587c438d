#pragma once
// The scene's debris renderer as the object manager's overlays use it. The
// application implements it over its debris renderer; tests record.
#include "yem/yVec.h"

namespace cln {

class IObjDebris
{
public:
    virtual ~IObjDebris() = default;

    // One simple shadow on the ground: the four corners in the order of an
    // oriented box's bottom corners 0..3.
    virtual void AddShadowQuad(const Vec3 (&p_kravCorners)[4]) = 0;
    // Draws the queued shadow quads and empties the batch.
    virtual void FlushShadowQuads() = 0;
};

}  // namespace cln
