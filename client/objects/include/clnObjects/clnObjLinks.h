#pragma once
// The link state of a client object: graphics attached at its description's
// link points (at most 16, matched by link id), and the link table that
// maps link point indices below 16 to pose slots for attached graphics and
// linked child objects.
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjShading.h"
#include "veskLogic/veskAnimCtrl.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace cln {

struct TObjAttachedGfx
{
    static constexpr int32_t kiAtOrigin = 255;

    uint32_t m_dwLinkId = 0;
    int32_t m_iGfxID = -1;
    int32_t m_iLinkIndex = kiAtOrigin;
    int32_t m_iAnimIndex = -1;
};

// The animation an attached graphic plays: its animation of that index,
// not started yet.
struct TObjLinkAnimState
{
    uint32_t m_dwLinkId = 0;
    int32_t m_iGfxID = -1;
    int32_t m_iAnimIndex = -1;
    double m_fStart = -1.0;
    int32_t m_iFrames = 0;
};

struct CObjLinkTable
{
    static constexpr int32_t kiLinkPoints = 16;
    static constexpr uint8_t kbyNoSlot = 255;

    void Clear();
    // The pose slot of the link point, made when missing.
    uint8_t SlotFor(int32_t p_iLinkIndex);

    uint8_t m_abyMap[kiLinkPoints] = {};
    // The link point index of each pose slot.
    std::vector<int32_t> m_viPoseSlots;
    // One per attached graphic with an animation; kept across rebuilds.
    std::vector<TObjLinkAnimState> m_vxAnims;
    // The ride springs of linked riders: the renderer steps each, the
    // rider leans by its sway.
    std::vector<Vesk::CRideSim> m_vxRides;
    // The ride spring of each pose slot; -1 for none.
    std::vector<int32_t> m_viSlotSprings;
};

// One blend track of the instance's animation controller with the part
// binding at its index: the animation and the three binding values.
struct TObjBlendPart
{
    int32_t m_iTrackId = 0;
    int32_t m_iAnimIndex = -1;
    int32_t m_iBindA = 0;
    int32_t m_iBindFlags = 0;
    float m_fBindC = 0.0f;
    float m_fWeight = 0.0f;
    bool m_bActive = false;
};

// One element of a build-stage blend: from the part masks of one
// construction level to those of the next, with three mask constants.
struct TObjBuildBlendElem
{
    std::vector<uint32_t> m_vdwFrom;
    std::vector<uint32_t> m_vdwTo;
    uint32_t m_adwMasks[3] = {};
    bool m_bOn = false;
    float m_fProgress = 0.0f;
    float m_fWeight = 0.0f;
};

// What the renderer draws of a bound object and how it moves: the
// animation controller with its blend tracks and their part bindings, a
// controller waiting for its start, and the build-stage blend.
struct CObjGfxInstance
{
    int32_t m_iGfxID = -1;
    bool m_bBuildBlend = false;
    std::vector<int32_t> m_viBuildParts;
    std::vector<TObjBuildBlendElem> m_vxBuildElems;
    double m_fBuildStart = -1.0;
    // The renderer's two mask words: of the build-stage blend, and of the
    // object's current construction state.
    uint32_t m_adwBlendMasks[2] = {};
    uint32_t m_adwStateMasks[2] = {};
    std::vector<TObjBlendPart> m_vxBlendParts;
    // The travel length of the first base animation (rolling towed objects).
    float m_fTravelLength = 0.0f;
    // The animation skinning starts from; -1 until first needed.
    int32_t m_iBaseAnim = -1;
    Vesk::CAnimCtrl m_xCtrl;
    double m_fLastStep = -1.0;
    int32_t m_iFrame = -1;
    int32_t m_iBaseIndex = -1;
    // A server controller that starts later, installed at its time.
    double m_fPendingTime = -1.0;
    Vesk::CAnimCtrl m_xPending;
    bool m_bPending = false;
    // What the object renderer keeps for the object between frames.
    Vesk::CGfxInstance m_xGfx;
};

// The four-character code as text, first character in the low byte.
void ObjLinkIdText(uint32_t p_dwId, char (&po_racText)[5]);

}  // namespace cln
