/*
 * Natives that take and return C++ types instead of working on the script stack. Most act on the
 * CTypedObj passed as self. The constructor's object is on the heap, and nothing here deletes it.
 */
#include "BindTypedNatives.h"

#include "BindTyped.zslbind.h"

int32_t CTypedObj::ms_iDeleted = 0;

CTypedObj* ZslNative_CTyped_constructor(CClassInstance*)
{
    return new CTypedObj();
}
CTypedObj* ZslNative_CTyped_op_Assign(CTypedObj* p_pxSelf, const CTypedObj& p_kxrOther)
{
    *p_pxSelf = p_kxrOther;
    return p_pxSelf;
}
int32_t ZslNative_CTyped_Get(CTypedObj* p_pxSelf)
{
    return p_pxSelf->m_iValue;
}
// The copy has no child, and its destruction raises ms_iDeleted too.
CTypedObj ZslNative_CTyped_Copy(CTypedObj* p_pxSelf)
{
    return *p_pxSelf;
}
CTypedObj* ZslNative_CTyped_Child(CTypedObj* p_pxSelf)
{
    return p_pxSelf->m_pxChild;
}
YStr* ZslNative_CTyped_Name(CTypedObj* p_pxSelf)
{
    return &p_pxSelf->m_sName;
}
void ZslNative_CTyped_Rename(CTypedObj* p_pxSelf, YStr* po_rsName)
{
    // Self's name goes out to the target and self stays unchanged; a null target skips the write.
    if (po_rsName != nullptr) {
        *po_rsName = p_pxSelf->m_sName;
    }
}
int32_t ZslNative_CTyped_Peek(CTypedObj*, CTypedObj* p_pxOther)
{
    return p_pxOther != nullptr ? p_pxOther->m_iValue : -1;
}
int32_t ZslNative_CTyped_Twice(int32_t p_iValue)
{
    return 2 * p_iValue;
}
YStr ZslNative_CTyped_Title(CTypedObj* p_pxSelf)
{
    // Script text is data, never a format.
    return p_pxSelf->m_sName;
}
YStr ZslValueText_CTyped(const CTypedObj& p_krValue)
{
    YStr sText;
    sText.Format("value %i", p_krValue.m_iValue);
    return sText;
}
