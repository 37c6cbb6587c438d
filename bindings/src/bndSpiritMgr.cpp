// The natives of the spirit manager: the spirits the server places, shown as
// rising ghosts while scripts want them.
#include "bndGameMode.zslbind.h"

#include "clnObjects/clnObj.h"

// The client batch's object class.
extern int32_t ZslGwid_CObj;

namespace {

// The ghost object the script names; null for null or another class's
// instance (the call has then failed with error 4).
const CObj* SpiritGhost(CBindCall& p_rxCall)
{
    const ZEM::CObjBase* pkBase = p_rxCall.Pointer<ZEM::CObjBase>(0, ZslGwid_CObj);
    return dynamic_cast<const CObj*>(pkBase);
}

}  // namespace

YStr ZslNative_CSpiritMgrClient_GetSpiritDescription(CSpiritMgrClient* p_pxSelf, CBindCall& p_rxCall, CClassInstance*)
{
    return p_pxSelf->GetSpiritDescription(SpiritGhost(p_rxCall));
}

int32_t ZslNative_CSpiritMgrClient_GetSpiritHandle(CSpiritMgrClient* p_pxSelf, CBindCall& p_rxCall, CClassInstance*)
{
    return p_pxSelf->GetSpiritHandle(SpiritGhost(p_rxCall));
}

// Hidden first, so no ghost stays in the world without its spirit.
void ZslNative_CSpiritMgrClient_destructor(CSpiritMgrClient* p_pxSelf)
{
    p_pxSelf->ShowSpirits(false);
    p_pxSelf->Clear();
}

void ZslNative_CSpiritMgrClient_ShowSpirits(CSpiritMgrClient* p_pxSelf, bool p_bShow)
{
    p_pxSelf->ShowSpirits(p_bShow);
}
