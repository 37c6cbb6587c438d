#pragma once
// One key as the sequence ruler shows and edits it; sequence cameras and
// the keyed items fill arrays of them.
#include "yem/yStr.h"

#include <cstdint>

class CPropCtrl;

struct SeqKeyEntry
{
    static constexpr uint32_t kdwNewColour = 0xFF000000;

    // The key's track: 0 position, 1 rotation, 2 field of view.
    int32_t m_iKind = 0;
    // Relative to the start of the keyed item.
    int32_t m_iFrame = 0;
    // The key's value as text.
    YStr m_sText;
    // Edits the key; not owned.
    CPropCtrl* m_pxPropCtrl = nullptr;
    // Left, top, right, bottom; set by the ruler's layout.
    int32_t m_aiMarker[4] = {};
    uint32_t m_dwColour = kdwNewColour;
};
