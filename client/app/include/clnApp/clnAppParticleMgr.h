#pragma once
// The application's particle manager: the engine's, held by value for the
// whole run and registered at start-up.
#include "veskGfx/veskParticleMgr.h"

namespace cln {

class CAppParticleMgr : public Vesk::CParticleMgr
{
public:
    CAppParticleMgr() = default;
};

}  // namespace cln
