#pragma once
// The link state of a client object: graphics attached at its description's
// link points (at most 16, matched by link id), and the link table that
// maps link point indices below 16 to pose slots for attached graphics and
// linked child objects.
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
};

// What the renderer draws of a bound object, until the render back end
// holds more: the graphic and whether a build-stage blend runs.
struct CObjGfxInstance
{
    int32_t m_iGfxID = -1;
    bool m_bBuildBlend = false;
    std::vector<int32_t> m_viBuildParts;
};

// The four-character code as text, first character in the low byte.
void ObjLinkIdText(uint32_t p_dwId, char (&po_racText)[5]);

}  // namespace cln
