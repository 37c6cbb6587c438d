#pragma once
// CObjInfoOverlay: once per frame of the game mode, the selection and hover
// circles under objects and, above units, buildings and resources, a small
// hit-point bar in the owner's colour with a level icon. Holding or tapping
// the overlay key shows the bars of every visible unit; a bar that lost hit
// points flashes for five frames.
#include "clnObjects/clnObjList.h"
#include "veskCore/veskBox.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

class CObj;
class CObjMgr;

namespace cln {

// What the overlay asks of the application, the mode and the camera.
class IInfoOverlayHost
{
public:
    virtual ~IInfoOverlayHost() = default;
    virtual uint32_t GetTickCount() = 0;
    // The overlay key (virtual key 0x90) in the key sensor table.
    virtual bool IsOverlayKeyDown() = 0;
    // The client mode's object selection.
    virtual void GetSelection(CObjList& po_rxSelection) = 0;
    virtual bool HasScapeMgr() = 0;
    virtual bool IsSequencePlaying() = 0;
    virtual float GetTerrainHeight(float p_fX, float p_fY) = 0;
    virtual Vec3 GetCameraPos() = 0;
    // The camera's sphere test: above 0 in view within the distance.
    virtual float TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDist) = 0;
    // Screen x, y and depth of a world point.
    virtual bool Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY, float& po_rfDepth) = 0;
    virtual void GetBackBufferSize(int32_t& po_riWidth, int32_t& po_riHeight) = 0;
    virtual int32_t GetLocalPlayer() = 0;
    // The player's colour slot 0..7.
    virtual int32_t GetColorSlot(int32_t p_iPlayer) = 0;
};

// A screen rectangle of the "Selection" texture: each corner its texture
// point (top left, top right, bottom right, bottom left).
struct SOverlayQuad
{
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 0.0f;
    float m_fBottom = 0.0f;
    float m_fDepth = 0.0f;
    float m_afU[4] = {};
    float m_afV[4] = {};
    // The debris renderer's additive request.
    bool m_bAdditive = false;
};

// The debris renderer as the overlay draws through it.
class IInfoOverlayDraw
{
public:
    virtual ~IInfoOverlayDraw() = default;
    // The frame's queued ground marks, decals and effect icons.
    virtual void DrawQueuedMarks() = 0;
    // Circles on the ground around the entry's centre, radius its size.
    virtual void QueueSelectionCircle(const Vec3& p_krvCentre, float p_fSize, int32_t p_iColor) = 0;
    virtual void QueueHoverCircle(const Vec3& p_krvCentre, float p_fSize, int32_t p_iColor) = 0;
    virtual void DrawCircles() = 0;
    virtual void DrawQuad(const SOverlayQuad& p_krQuad) = 0;
    virtual void FlushJobs() = 0;
};

struct CObjInfoEntry
{
    static constexpr float kfItemFraction = -1000.0f;

    CObj* m_pxObj = nullptr;
    Vec3 m_vCentre;
    Vesk::COBox m_xBox;
    float m_fSize = 1.0f;
    int32_t m_iOwner = -1;
    int32_t m_iLevel = -1;
    float m_fFraction = 0.0f;
    float m_fPrevFraction = 0.0f;
    bool m_bHovered = false;
    bool m_bSelected = false;
    bool m_bFlashing = false;
    bool m_bResource = false;
    // Ownerless animals: -1 none, else 127, 0 or 255.
    int32_t m_iAggression = -1;
};

class CObjInfoOverlay
{
public:
    static constexpr int32_t kiKeyOff = 0;
    static constexpr int32_t kiKeyLatched = 1;
    static constexpr int32_t kiKeyHeld = 2;
    static constexpr uint32_t kiHoldMs = 250;
    static constexpr int32_t kiFlashFrames = 5;
    static constexpr float kfBarDistance = 200.0f;

    CObjInfoOverlay(CObjMgr& p_rxMgr, IInfoOverlayHost& p_rxHost) : m_rxMgr(p_rxMgr), m_rxHost(p_rxHost) {}

    // The entries of this frame.
    void Build();
    // Build, then circles and bars; nothing without a scape manager.
    void Draw(IInfoOverlayDraw& p_rxDraw);
    // The game mode or the level editor starts.
    void Reset();
    void SetAlternativeBars(bool p_bOn) { m_bAlternativeBars = p_bOn; }
    bool GetAlternativeBars() const { return m_bAlternativeBars; }
    void SetHidden(bool p_bOn) { m_bHidden = p_bOn; }

    const std::vector<CObjInfoEntry>& GetEntries() const { return m_vxEntries; }
    bool IsShowingAll() const { return m_bShowAll; }
    int32_t GetKeyMode() const { return m_iKeyMode; }

private:
    struct TDamage
    {
        // A handle: an object deleted and another made at its address in
        // one frame must not inherit the record.
        CClntHndl m_xObj;
        float m_fLast = 0.0f;
        bool m_bTouched = false;
        int32_t m_iCountdown = 0;
    };

    void ReadKey();
    void CollectCandidates(std::vector<CClntHndl>& po_rvxCandidates);
    bool MakeEntry(CObj& p_rxObj, CObjInfoEntry& po_rxEntry);
    void ReadAttributes(CObj& p_rxObj, CObjInfoEntry& p_rxEntry) const;
    void TrackDamage(CObjInfoEntry& p_rxEntry);
    bool HasEntry(const CObj* p_pkObj) const;

    // Drawing (clnObjInfoOverlayDraw.cpp).
    void DrawCircles(IInfoOverlayDraw& p_rxDraw) const;
    void DrawBar(IInfoOverlayDraw& p_rxDraw, const CObjInfoEntry& p_krEntry);
    bool BarAnchor(const CObjInfoEntry& p_krEntry, float& po_rfX, float& po_rfY, Vec3& po_rvPoint);
    void DrawStandardBar(IInfoOverlayDraw& p_rxDraw, const CObjInfoEntry& p_krEntry, const SOverlayQuad& p_krBar) const;
    void DrawAlternativeBar(IInfoOverlayDraw& p_rxDraw, const CObjInfoEntry& p_krEntry,
                            const SOverlayQuad& p_krBar) const;
    static void DrawLevelIcon(IInfoOverlayDraw& p_rxDraw, int32_t p_iLevel, const SOverlayQuad& p_krBar);
    int32_t ColorIndex(int32_t p_iOwner) const;

    CObjMgr& m_rxMgr;
    IInfoOverlayHost& m_rxHost;
    CObjList m_xSelected;
    CObjList m_xHovered;
    bool m_bShowAll = false;
    bool m_bAlternativeBars = false;
    bool m_bHidden = false;
    std::vector<CObjInfoEntry> m_vxEntries;
    std::vector<TDamage> m_vxDamage;
    std::vector<CClntHndl> m_vxCandidates;
    int64_t m_iKeyPressTime = -1;
    int32_t m_iKeyMode = kiKeyOff;
};

// Texture points of the "Selection" texture's swatches.
struct SOverlaySwatch
{
    float m_afU[4] = {};
    float m_afV[4] = {};
};
// Swatch 0 the dark rest, 3k+1 and 3k+2 points of column k, 3k+3 its
// gradient, 37 the damage flash; an index outside 0..37 gives swatch 0.
SOverlaySwatch OverlaySwatch(int32_t p_iIndex);

}  // namespace cln
