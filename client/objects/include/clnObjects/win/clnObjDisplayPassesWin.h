#pragma once
// The object manager's display-state passes on the engine's module
// "DSPLYSTT", found through the manager's face as each frame render begins.
#include "clnObjects/clnObjRenderIf.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDisplayStateMgr.h"

namespace cln {

class CObjDisplayPassesWin : public IObjDisplayPasses
{
public:
    void Bind(Vesk::CModule& p_rxFace) override;
    void BeginPass(int32_t p_iPass, const char* p_pkName) override;
    void EndPass() override;

    Vesk::CDisplayStateMgr* GetModule() const { return m_xDisplayStates.Get(); }

private:
    Vesk::CModuleRef<Vesk::CDisplayStateMgr> m_xDisplayStates;
    bool m_bAbsentLogged = false;
};

}  // namespace cln
