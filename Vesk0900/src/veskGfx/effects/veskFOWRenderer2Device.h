#pragma once
// The fog-of-war renderer 2's side on the device: its module links to the
// device and the material modules, the puff stream and the drawing. Only
// the Windows build has a device; elsewhere the links are reported missing
// and nothing is drawn.
#include "veskGfx/effects/veskFOWPuffs.h"

#include <cstdint>
#include <memory>

namespace Vesk {

class CModule;

class CFOWRenderer2Device
{
public:
    // The released game's texts, kept as they were.
    static constexpr const char* kpkNeedsMaterialRenderer = "Vesk::CFOWRenderer needs2 Vesk::CMaterialRenderer";
    static constexpr const char* kpkNeedsMaterialMgr = "Vesk::CFOWRenderer needs2 Vesk::CMaterialMgr";

    static std::unique_ptr<CFOWRenderer2Device> Create();
    virtual ~CFOWRenderer2Device() = default;

    // Binds "DEVICE", "MATMGR", "MATRND" (and "DBGHELP" when there) from
    // the global list and the owner's pass group.
    virtual void Bind(CModule* p_pxOwner, int32_t p_iRow) = 0;
    virtual void Unbind() = 0;
    virtual void CreateStream() = 0;
    virtual void ReleaseStream() = 0;
    virtual int32_t FogMaterial(int32_t p_iTexture) = 0;
    // The camera; false without a device.
    virtual bool GetCamera(SFOWCamera& po_rxCamera) const = 0;
    // Draws the field's puffs in "Scape.FogOfWar" with distance fog on.
    virtual void Draw(const CFOWPuffField& p_krField, const SFOWCamera& p_krCamera, int32_t p_iMaterial,
                      uint32_t p_iColor) = 0;
};

}  // namespace Vesk
