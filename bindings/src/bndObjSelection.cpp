// The player's selection as scripts see it: the list operations that change
// what is selected go through the selection, so the marks, the box and the
// change flag follow.
#include "bndClient.zslbind.h"
#include "zsl/zslVMError.h"

// Passes script calls on a selection to the CObjSelection they were made on, keeping no state of
// its own. Where a native has a _2 twin, one form takes a single handle and the other a whole
// CObjList, and the argument type picks the matching C++ overload. Index errors are caught here
// before the selection is touched, so a script gets a VM error instead of a bad access. Releasing
// a selection empties it but does not delete the object.
void ZslNative_CObjSelection_Release(CObjSelection* p_pxSelf)
{
    p_pxSelf->Clear();
}

void ZslNative_CObjSelection_Assign(CObjSelection* p_pxSelf, const CObjList& p_kxrOther)
{
    p_pxSelf->Assign(p_kxrOther);
}

void ZslNative_CObjSelection_Clear(CObjSelection* p_pxSelf)
{
    p_pxSelf->Clear();
}

void ZslNative_CObjSelection_DeleteEntry(CObjSelection* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // Valid indexes run from 0 to NumEntries() - 1: with three entries, 2 is accepted while 3 and
    // -1 raise the error. An empty selection refuses every index.
    if (p_iIdx < 0 || p_iIdx >= p_pxSelf->NumEntries()) {
        p_rxCall.Raise(kiVMErrArrayBounds);
        // Raise is an ordinary call, so without this return the refused index would still reach
        // DeleteEntry.
        return;
    }
    p_pxSelf->DeleteEntry(p_iIdx);
}

void ZslNative_CObjSelection_Exclude_2(CObjSelection* p_pxSelf, const CObjList& p_kxrOther)
{
    p_pxSelf->Exclude(p_kxrOther);
}

bool ZslNative_CObjSelection_Exclude(CObjSelection* p_pxSelf, const CClntHndl& p_hObj)
{
    return p_pxSelf->Exclude(p_hObj);
}

int32_t ZslNative_CObjSelection_Include(CObjSelection* p_pxSelf, const CClntHndl& p_kxrObj)
{
    return p_pxSelf->Include(p_kxrObj);
}

void ZslNative_CObjSelection_Include_2(CObjSelection* p_pxSelf, const CObjList& p_kxrOther)
{
    p_pxSelf->Include(p_kxrOther);
}

bool ZslNative_CObjSelection_RemEntry(CObjSelection* p_pxSelf, const CClntHndl& p_kxrObj)
{
    return p_pxSelf->RemEntry(p_kxrObj);
}

Vec3 ZslNative_CObjSelection_GetExtents(CObjSelection* p_pxSelf)
{
    return p_pxSelf->GetExtents();
}

Vec3 ZslNative_CObjSelection_GetGroupCenter(CObjSelection* p_pxSelf)
{
    return p_pxSelf->GetGroupCenter();
}

Vec3 ZslNative_CObjSelection_GetPos(CObjSelection* p_pxSelf)
{
    return p_pxSelf->GetPos();
}

Quat ZslNative_CObjSelection_GetRot(CObjSelection* p_pxSelf)
{
    return p_pxSelf->GetRot();
}

void ZslNative_CObjSelection_Rotate(CObjSelection* p_pxSelf, const Vec3& p_kvrV)
{
    p_pxSelf->Rotate(p_kvrV);
}

void ZslNative_CObjSelection_Select(CObjSelection* p_pxSelf, const CClntHndl& p_hObj)
{
    p_pxSelf->Select(p_hObj);
}

void ZslNative_CObjSelection_SetPos(CObjSelection* p_pxSelf, const Vec3& p_krvPos)
{
    p_pxSelf->SetPos(p_krvPos);
}

void ZslNative_CObjSelection_Translate(CObjSelection* p_pxSelf, const Vec3& p_kvrV)
{
    p_pxSelf->Translate(p_kvrV);
}

void ZslNative_CObjSelection_UpdatePos(CObjSelection* p_pxSelf)
{
    p_pxSelf->UpdatePos();
}

void ZslNative_CObjSelection_UpdateRot(CObjSelection* p_pxSelf)
{
    p_pxSelf->UpdateRot();
}

// Handing back the left-hand selection lets a script use the assignment as a value. It is the same
// object, not a copy.
CObjSelection* ZslNative_CObjSelection_op_Assign(CObjSelection* p_pxSelf, const CObjList& p_kxrOther)
{
    p_pxSelf->Assign(p_kxrOther);
    return p_pxSelf;
}
