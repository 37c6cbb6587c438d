#pragma once
// Feedback frames: pulsing glow frames that scripts put around a screen
// rectangle, a game object or a world point, or that blink a button's
// bitmap. A frame's id is its index in the pool; freed ids are reused,
// the most recently freed first.
#include "yem/yColor.h"
#include "yem/yRect.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace cln {

enum EFeedbackKind : int32_t
{
    FK_Screen = 0,
    FK_Object = 1,
    FK_World = 2,
    FK_ButtonToggle = 3,
};

// The owner types scripts see as CUIMgr.TFeedbackFrame.
constexpr int32_t kiFeedbackOwnerInvalid = -1;
constexpr int32_t kiFeedbackOwnerWindow = 0;

struct SFeedbackFrame
{
    int32_t m_iKind = FK_Screen;
    // Screen frames: the rectangle; object frames (0, 0, add size); world
    // frames (0, 0, size).
    YRct m_xRect;
    Vec3 m_vPos;
    int32_t m_iSizeX = 0;
    int32_t m_iSizeY = 0;
    int32_t m_iObject = -1;
    YColor m_xColor1{0xFF000000u};
    YColor m_xColor2{0xFF000000u};
    int32_t m_iWidth = 0;
    int32_t m_iOwnerType = kiFeedbackOwnerInvalid;
    int32_t m_iOwnerData = 0;
};

class IFeedbackFrameView;

class CFeedbackFramePool
{
public:
    static constexpr int32_t kiGrowStep = 16;

    // A cleared record; grows the pool when no record is free.
    int32_t Add();
    // Ids not in use are ignored.
    void Free(int32_t p_iId);
    void Clear();
    bool IsInUse(int32_t p_iId) const;
    // Null for ids not in use.
    SFeedbackFrame* Get(int32_t p_iId);
    int32_t GetCapacity() const { return static_cast<int32_t>(m_axRecords.size()); }
    int32_t NumInUse() const { return m_iInUse; }

    // The script operations; each returns the new frame's id.
    int32_t AddScreen(const YRct& p_krFrame, int32_t p_iWidth, YColor p_xColor1, YColor p_xColor2);
    int32_t AddObject(int32_t p_iObject, const YPnt& p_krAddSize, int32_t p_iWidth, YColor p_xColor1, YColor p_xColor2);
    int32_t AddWorld(const Vec3& p_krvPos, const YPnt& p_krSize, int32_t p_iWidth, YColor p_xColor1, YColor p_xColor2);
    int32_t AddButtonToggle(int32_t p_iWindowHandle);
    void SetOwnerData(int32_t p_iId, int32_t p_iOwnerType, int32_t p_iOwnerData);
    // A toggle frame whose window still exists leaves its bitmap off.
    void Delete(int32_t p_iId, IFeedbackFrameView& p_rxView);

private:
    int32_t AddDrawn(int32_t p_iKind, int32_t p_iWidth, YColor p_xColor1, YColor p_xColor2);

    struct SRecord
    {
        SFeedbackFrame m_xFrame;
        int32_t m_iNextFree = -1;
        bool m_bInUse = false;
    };

    std::vector<SRecord> m_axRecords;
    int32_t m_iInUse = 0;
    int32_t m_iFreeHead = -1;
};

// What drawing the frames needs of the windows, the objects and the camera.
class IFeedbackFrameView
{
public:
    enum EWindowState
    {
        WS_Missing,
        WS_Hidden,
        WS_Shown,
    };

    virtual ~IFeedbackFrameView() = default;
    virtual EWindowState GetWindowState(int32_t p_iHandle) = 0;
    virtual void SetToggleBitmap(int32_t p_iHandle, bool p_bOn) = 0;
    enum EObjectBox
    {
        OB_Gone,
        OB_Culled,
        OB_Shown,
    };
    // The screen bounds of the object's projected box corners.
    virtual EObjectBox GetObjectScreenBox(int32_t p_iObject, float& po_rfLeft, float& po_rfTop, float& po_rfRight,
                                          float& po_rfBottom) = 0;
    // Screen x, y and depth of a world point.
    virtual void Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY, float& po_rfDepth) = 0;
};

// One ring to draw: the inner rectangle, the glow width and the inner colour.
struct SFeedbackRing
{
    YRct m_xRect;
    int32_t m_iWidth = 0;
    uint32_t m_iColor = 0;
};

// 0 rising to 255 and back within 1024 ms of the tick count.
int32_t FeedbackPulseWeight(uint64_t p_iTickMs);

// The rings of this frame in id order; object frames whose object is gone
// are freed, toggle frames switch their window's bitmap.
void CollectFeedbackRings(CFeedbackFramePool& p_rxPool, IFeedbackFrameView& p_rxView, uint64_t p_iTickMs,
                          std::vector<SFeedbackRing>& po_raxRings);

// A projected coordinate as a pixel: truncated toward zero, clamped to what
// a screen could hold (NaN gives 0).
int32_t FeedbackPixel(float p_fValue);

}  // namespace cln
