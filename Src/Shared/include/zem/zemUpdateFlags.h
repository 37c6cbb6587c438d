#pragma once
// Update flags: one bit per part of a game object that changed, or that an
// object update carries. The server sends the mask ahead of the parts it
// selects; the object base reads the bits it owns, the client's object class
// the others.
#include <cstdint>

namespace ZEM {

constexpr uint32_t UF_PosRot = 0x1;
constexpr uint32_t UF_Name = 0x2;
constexpr uint32_t UF_Type = 0x4;
constexpr uint32_t UF_Owner = 0x8;
constexpr uint32_t UF_Flags = 0x10;
constexpr uint32_t UF_Inventory = 0x20;
constexpr uint32_t UF_Gfx = 0x40;
constexpr uint32_t UF_Anim = 0x80;
constexpr uint32_t UF_New = 0x100;
constexpr uint32_t UF_Attribs = 0x200;
constexpr uint32_t UF_LinkInfo = 0x400;
constexpr uint32_t UF_FOW = 0x800;
constexpr uint32_t UF_VisPath = 0x1000;
constexpr uint32_t UF_VisibleMask = 0x2000;
constexpr uint32_t UF_Techtree = 0x4000;
constexpr uint32_t UF_ObjLink = 0x8000;
constexpr uint32_t UF_RndInvMask = 0x10000;
constexpr uint32_t UF_Group = 0x20000;
constexpr uint32_t UF_SCEvents = 0x40000;
constexpr uint32_t UF_LookAt = 0x80000;
constexpr uint32_t UF_AddRot = 0x100000;
constexpr uint32_t UF_Aux164 = 0x200000;
constexpr uint32_t UF_ClassID = 0x800000;
constexpr uint32_t UF_SrvPos = 0x1000000;

// What a fog-of-war change makes the client need again.
constexpr uint32_t UF_FOW_DEPENDANT = UF_PosRot | UF_Gfx | UF_Anim | UF_New | UF_Attribs | UF_LinkInfo;
// The parts of the object base that the statistics count as one group.
constexpr uint32_t UF_OBJBASE_ITEMS = UF_PosRot | UF_Name | UF_Type | UF_Owner | UF_Flags | UF_FOW;

static_assert(UF_FOW_DEPENDANT == 0x7C1 && UF_OBJBASE_ITEMS == 0x81F, "the groups travel as these numbers");

// The bits the object base's delta form carries itself.
constexpr uint32_t UF_ObjBaseDelta = UF_ClassID | UF_Type | UF_Flags | UF_Owner | UF_PosRot | UF_FOW | UF_Name |
                                     UF_VisibleMask | UF_RndInvMask | UF_AddRot | UF_Aux164;

}  // namespace ZEM
