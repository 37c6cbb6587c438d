#pragma once
// The link state of a client object: graphics attached at its description's
// link points (at most 16, matched by link id), and the link table that
// maps link point indices below 16 to pose slots for attached graphics and
// linked child objects.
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
    // Displacements of the ride springs of linked riders.
    std::vector<Vec3> m_vvRideSprings;
};

// What the renderer draws of a bound object, until the render back end
// holds more: the graphic and whether a build-stage blend runs.
// One blend track of the instance's animation controller with the part
// binding at its index.
struct TObjBlendPart
{
    int32_t m_iTrackId = 0;
    float m_fWeight = 0.0f;
    bool m_bActive = false;
};

struct CObjGfxInstance
{
    int32_t m_iGfxID = -1;
    bool m_bBuildBlend = false;
    std::vector<int32_t> m_viBuildParts;
    // The renderer's two mask words: of the build-stage blend, and of the
    // object's current construction state.
    uint32_t m_adwBlendMasks[2] = {};
    uint32_t m_adwStateMasks[2] = {};
    std::vector<TObjBlendPart> m_vxBlendParts;
    // Base animations queued (the first one's start frame is moved by a
    // rolling towed object) and the travel length of the first.
    int32_t m_iBaseAnims = 0;
    int32_t m_iFirstStartFrame = 0;
    float m_fTravelLength = 0.0f;
};

// The four-character code as text, first character in the low byte.
void ObjLinkIdText(uint32_t p_dwId, char (&po_racText)[5]);

}  // namespace cln
