// The client object handle and the handle list as scripts hold them.
#include "bndClient.zslbind.h"

CClntHndl* ZslNative_CClntHndl_constructor(CClassInstance*)
{
    return new CClntHndl();
}

CClntHndl* ZslNative_CClntHndl_op_Assign(CClntHndl* p_pxSelf, const CClntHndl& p_krxOther)
{
    *p_pxSelf = p_krxOther;
    return p_pxSelf;
}

int32_t ZslNative_CClntHndl_AsInt(CClntHndl* p_pxSelf)
{
    return p_pxSelf->AsInt();
}

void ZslNative_CClntHndl_Invalidate(CClntHndl* p_pxSelf)
{
    p_pxSelf->Invalidate();
}

bool ZslNative_CClntHndl_IsValid(CClntHndl* p_pxSelf)
{
    return p_pxSelf->IsValid();
}

bool ZslNative_CClntHndl_op_NotEqual(CClntHndl* p_pxSelf, const CClntHndl& p_krxObjHndl)
{
    return *p_pxSelf != p_krxObjHndl;
}

CClntHndl* ZslNative_CClntHndl_op_Assign_2(CClntHndl* p_pxSelf, int32_t p_iData)
{
    *p_pxSelf = p_iData;
    return p_pxSelf;
}

bool ZslNative_CClntHndl_op_Equal(CClntHndl* p_pxSelf, const CClntHndl& p_krxObjHndl)
{
    return *p_pxSelf == p_krxObjHndl;
}

CObjList* ZslNative_CObjList_constructor(CClassInstance*)
{
    return new CObjList();
}

CObjList* ZslNative_CObjList_op_Assign(CObjList* p_pxSelf, const CObjList& p_kxrOther)
{
    *p_pxSelf = p_kxrOther;
    return p_pxSelf;
}

int32_t ZslNative_CObjList_AddEntry(CObjList* p_pxSelf, const CClntHndl& p_kxrObj)
{
    p_pxSelf->AddEntry(p_kxrObj);
    return p_pxSelf->NumEntries() - 1;
}

CObjList* ZslNative_CObjList_constructor_2(CClassInstance*, const CObjList& p_kxrOther)
{
    return new CObjList(p_kxrOther);
}

void ZslNative_CObjList_Clear(CObjList* p_pxSelf)
{
    p_pxSelf->Clear();
}

int32_t ZslNative_CObjList_FindEntry(CObjList* p_pxSelf, const CClntHndl& p_kxrObj)
{
    return p_pxSelf->FindEntry(p_kxrObj);
}

int32_t ZslNative_CObjList_NumEntries(CObjList* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}
