#pragma once
// What ApplyUpdate gathers while it reads a change record, for the
// reactions after the last section and for the change subscriptions.
#include "veskLogic/veskTechTreeDef.h"

#include <cstdint>

namespace cln {

class IObjServices;

struct TObjUpdateNotes
{
    // Change-set bits of the subscriptions.
    static constexpr uint32_t kdwObjBase = 0x1;
    static constexpr uint32_t kdwInventory = 0x2;
    static constexpr uint32_t kdwAttribs = 0x4;
    static constexpr uint32_t kdwTechTree = 0x20;
    static constexpr uint32_t kdwOwner = 0x100;

    double m_fTimeBase = 0.0;
    uint32_t m_dwMask = 0;
    uint32_t m_dwChanges = 0;
    uint32_t m_dwAttribGroups = 0;
    Vesk::CTechTreeDef m_xFilterChanges;
    bool m_bFilterChanges = false;
};

// The object manager's neighbours; all absent for an object outside one.
IObjServices& ObjUpdateServices();

}  // namespace cln
