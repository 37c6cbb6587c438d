#pragma once
// What the application uses of the debris renderer instances (the scene
// pass's and the after-scene pass's), without their header.
#include "yem/yVec.h"

#include <cstdint>

namespace Vesk {

class CDragBox;
struct COBox;
struct SFloatIcon;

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

    // The job stream around a batch of glows; nothing before the first
    // pre-render.
    virtual void ResetJobStream() = 0;
    virtual void FlushJobStream() = 0;
    // One glow patch of the atlas cell (or the selection texture's default
    // quarter) as a job.
    virtual void RenderGroundGlow(int32_t p_iCell, const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour) = 0;
    virtual void RenderGroundGlowDefault(const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour) = 0;
    virtual void RenderColorGrid(const Vec3& p_krvOrigin, const uint32_t* p_pkiColours, int32_t p_iColumns,
                                 int32_t p_iRows, const Vec3& p_krvColumnStep, const Vec3& p_krvRowStep, float p_fWidth,
                                 float p_fHeight) = 0;

    // Queued ground marks of this frame, drawn and dropped.
    virtual void FlushGroundMarks() = 0;
    // Selection circles: the frame's queue of merged outlines, and single
    // rings drawn at once through the job stream (u, v of the inner and
    // outer edge in the selection texture).
    virtual void ClearCircleQueue() = 0;
    virtual void QueueCircle(const Vec3& p_krvPos, float p_fRadius, int32_t p_iColour) = 0;
    virtual void RenderSelectionSpans() = 0;
    virtual void RenderSelectionRing(const Vec3& p_krvCentre, float p_fRadius, float p_fWidth, float p_fInnerU,
                                     float p_fInnerV, float p_fOuterU, float p_fOuterV) = 0;
    // A screen quad of the selection texture, texture pairs in the order
    // (x0, y0), (x1, y0), (x0, y1), (x1, y1); additive only while the
    // renderer's switch for it is on.
    virtual void RenderSelectionCircles(float p_fX0, float p_fY0, float p_fX1, float p_fY1, float p_fZ,
                                        const float (&p_krafUV)[4][2], bool p_bAdditive) = 0;

    // Floating icon records: the list owns them; a pointer is only used
    // after IndexOf has found it.
    virtual SFloatIcon* AddFloatIcon(float p_fX, float p_fY, float p_fZ, float p_fTimeToLive) = 0;
    virtual SFloatIcon* IndexOf(const SFloatIcon* p_pkIcon) const = 0;
    virtual void RemoveEntry(const SFloatIcon* p_pkIcon) = 0;
    // Hidden icons neither move nor expire.
    virtual void SetIconsVisible(bool p_bVisible) = 0;
};

}  // namespace Vesk
