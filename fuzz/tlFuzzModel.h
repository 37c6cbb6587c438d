#pragma once
// The shared model's fixtures for its fuzz targets: an attribute key
// manager with keys of every type in two categories, and a player without
// slot or script object.
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemAttribs.h"
#include "zem/zemPlayerBase.h"

#include <cstdint>
#include <memory>

namespace tlfuzz {

// Keys of the type "PLYR" (its own and the global ones) of every value
// type; made once.
ZEM::CTypedFixKeyMgr& ModelKeyMgr();
uint32_t ModelAttribType();

class CFuzzPlayer final : public ZEM::CPlayerBase
{
public:
    void BuildTechTree(Vesk::CTechTree&) override {}
    ZEM::CPlayerSlot* GetPlayerSlot() override { return nullptr; }
    void InitAttribs() override
    {
        auto pxAttribs = std::make_unique<ZEM::CAttribs>();
        pxAttribs->SetKeyMgr(&ModelKeyMgr(), ModelAttribType());
        SetAttribs(std::move(pxAttribs));
    }
};

}  // namespace tlfuzz
