// CGameClient's members: CClient's two, then the game mode's building
// handle, each a wrapper borrowing the field of the mode.
#include "bndClient.zslbind.h"
#include "bndGameMode.zslbind.h"
#include "clnApp/clnGameInst.h"
#include "zsl/zslPtrMember.h"

CClassInstance* ZslMemberHolder_CGameClient(CZSLProcess* p_pxProcess, CClient* p_pxSelf, int32_t p_iIndex)
{
    if (p_iIndex != 2) {
        return ZslMemberHolder_CClient(p_pxProcess, p_pxSelf, p_iIndex);
    }
    // The wrapper stands only for a game mode; another mode has no such field.
    CGameInst* pxMode = dynamic_cast<CGameInst*>(p_pxSelf);
    if (pxMode == nullptr) {
        return nullptr;
    }
    return ZslNewBorrowingWrapper(p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_CClntHndl),
                                  &pxMode->GetCurUntileBldg());
}
