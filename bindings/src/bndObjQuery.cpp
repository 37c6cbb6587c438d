// The natives of "CObjQueryCln": one per script overload, each calling the
// query's operation with the arguments the script gave; a short form
// without the append flag replaces.
#include "bndClient.zslbind.h"

// The query is allocated here and returned as a raw pointer; none of these natives deletes it, so
// it belongs to the caller. The instance argument is unused.
CObjQueryCln* ZslNative_CObjQueryCln_constructor(CClassInstance*)
{
    return new CObjQueryCln();
}

// Clears through the query's general operation, while the natives that follow each address one
// kind of condition.
void ZslNative_CObjQueryCln_Clear(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->Clear();
}

// Neg and Pos conditions are set and cleared through separate operations, so a script that wants
// both gone needs this call and ClearAttribsPos, or Clear.
void ZslNative_CObjQueryCln_ClearAttribsNeg(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearAttribsNeg();
}

void ZslNative_CObjQueryCln_ClearAttribsPos(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearAttribsPos();
}

void ZslNative_CObjQueryCln_ClearClasses(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearClasses();
}

void ZslNative_CObjQueryCln_ClearExcludes(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearExcludes();
}

void ZslNative_CObjQueryCln_ClearFlagsNeg(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearFlagsNeg();
}

void ZslNative_CObjQueryCln_ClearFlagsPos(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearFlagsPos();
}

void ZslNative_CObjQueryCln_ClearOwners(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearOwners();
}

void ZslNative_CObjQueryCln_ClearRegion(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearRegion();
}

void ZslNative_CObjQueryCln_ClearTypes(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearTypes();
}

void ZslNative_CObjQueryCln_ClearVisibility(CObjQueryCln* p_pxSelf)
{
    p_pxSelf->ClearVisibility();
}

// The number at the end of an overload's name says nothing about its form. For Exclude the list
// versions are this one and _4, the handle versions _2 and _3, so go by the parameters when
// changing one.
void ZslNative_CObjQueryCln_Exclude(CObjQueryCln* p_pxSelf, const CObjList& p_kxrList)
{
    p_pxSelf->Exclude(p_kxrList, false);
}

// With the flag set, the handle joins what is already excluded: excluding A and then B with true
// leaves out both. The short form _3 called for B would leave only B excluded.
void ZslNative_CObjQueryCln_Exclude_2(CObjQueryCln* p_pxSelf, const CClntHndl& p_khrObj, bool p_bAppend)
{
    p_pxSelf->Exclude(p_khrObj, p_bAppend);
}

void ZslNative_CObjQueryCln_Exclude_3(CObjQueryCln* p_pxSelf, const CClntHndl& p_khrObj)
{
    p_pxSelf->Exclude(p_khrObj, false);
}

void ZslNative_CObjQueryCln_Exclude_4(CObjQueryCln* p_pxSelf, const CObjList& p_kxrList, bool p_bAppend)
{
    p_pxSelf->Exclude(p_kxrList, p_bAppend);
}

// The matches go into the script's own list through the reference; the bool is Execute's separate
// answer, passed on as it is.
bool ZslNative_CObjQueryCln_Execute(CObjQueryCln* p_pxSelf, CObjList& po_xrResult)
{
    return p_pxSelf->Execute(po_xrResult);
}

void ZslNative_CObjQueryCln_RegionCircle(CObjQueryCln* p_pxSelf, const Vec3& p_kvrCenter, float p_fRadius)
{
    p_pxSelf->RegionCircle(p_kvrCenter, p_fRadius);
}

// Same arguments as RegionCircle but a different operation of the query. Each region shape here
// has such an Aux twin, so a change to the arguments of one usually concerns both.
void ZslNative_CObjQueryCln_RegionCircleAux(CObjQueryCln* p_pxSelf, const Vec3& p_kvrCenter, float p_fRadius)
{
    p_pxSelf->RegionCircleAux(p_kvrCenter, p_fRadius);
}

void ZslNative_CObjQueryCln_RegionCone(CObjQueryCln* p_pxSelf, const Vec3& p_kvrCenter, float p_fRadius,
                                       float p_fFallOff)
{
    p_pxSelf->RegionCone(p_kvrCenter, p_fRadius, p_fFallOff);
}

void ZslNative_CObjQueryCln_RegionConeAux(CObjQueryCln* p_pxSelf, const Vec3& p_kvrCenter, float p_fRadius,
                                          float p_fFallOff)
{
    p_pxSelf->RegionConeAux(p_kvrCenter, p_fRadius, p_fFallOff);
}

void ZslNative_CObjQueryCln_RegionOval(CObjQueryCln* p_pxSelf, const Vec3& p_kvrCenter, float p_fXRadius,
                                       float p_fYRadius)
{
    p_pxSelf->RegionOval(p_kvrCenter, p_fXRadius, p_fYRadius);
}

void ZslNative_CObjQueryCln_RegionOvalAux(CObjQueryCln* p_pxSelf, const Vec3& p_kvrCenter, float p_fXRadius,
                                          float p_fYRadius)
{
    p_pxSelf->RegionOvalAux(p_kvrCenter, p_fXRadius, p_fYRadius);
}

// The sizes are halves measured from the centre: around 100 with a half width of 20, the rectangle
// runs from 80 to 120, not from 90 to 110.
void ZslNative_CObjQueryCln_RegionRect(CObjQueryCln* p_pxSelf, const Vec3& p_kvrCenter, float p_fHalfWidth,
                                       float p_fHalfHeight)
{
    p_pxSelf->RegionRect(p_kvrCenter, p_fHalfWidth, p_fHalfHeight);
}

// The corner form of the same operation; the argument types pick the overload. A span given as
// centre 100 and half width 20 is written here as 80 in the minimum and 120 in the maximum.
void ZslNative_CObjQueryCln_RegionRect_2(CObjQueryCln* p_pxSelf, const Vec3& p_kvrMin, const Vec3& p_kvrMax)
{
    p_pxSelf->RegionRect(p_kvrMin, p_kvrMax);
}

// The numbering is the reverse of RegionRect: here the name without a number takes the corners,
// and _2 takes centre and half sizes.
void ZslNative_CObjQueryCln_RegionRectAux(CObjQueryCln* p_pxSelf, const Vec3& p_kvrMin, const Vec3& p_kvrMax)
{
    p_pxSelf->RegionRectAux(p_kvrMin, p_kvrMax);
}

void ZslNative_CObjQueryCln_RegionRectAux_2(CObjQueryCln* p_pxSelf, const Vec3& p_kvrCenter, float p_fHalfWidth,
                                            float p_fHalfHeight)
{
    p_pxSelf->RegionRectAux(p_kvrCenter, p_fHalfWidth, p_fHalfHeight);
}

// The four SetAttribsNeg natives differ only in the value's type, and that type selects the
// query's overload. A parameter type must not be changed casually, or the value goes to another
// overload without any compile error.
void ZslNative_CObjQueryCln_SetAttribsNeg(CObjQueryCln* p_pxSelf, const YStr& p_ksrKey, int32_t p_iValue)
{
    p_pxSelf->SetAttribsNeg(p_ksrKey, p_iValue);
}

void ZslNative_CObjQueryCln_SetAttribsNeg_2(CObjQueryCln* p_pxSelf, const YStr& p_ksrKey, float p_fValue)
{
    p_pxSelf->SetAttribsNeg(p_ksrKey, p_fValue);
}

void ZslNative_CObjQueryCln_SetAttribsNeg_3(CObjQueryCln* p_pxSelf, const YStr& p_ksrKey, const YStr& p_ksrValue)
{
    p_pxSelf->SetAttribsNeg(p_ksrKey, p_ksrValue);
}

// Keeping the value a bool matters: declared as an integer, the call would resolve to the overload
// that takes whole numbers.
void ZslNative_CObjQueryCln_SetAttribsNeg_4(CObjQueryCln* p_pxSelf, const YStr& p_ksrKey, bool p_bValue)
{
    p_pxSelf->SetAttribsNeg(p_ksrKey, p_bValue);
}

void ZslNative_CObjQueryCln_SetAttribsPos(CObjQueryCln* p_pxSelf, const YStr& p_ksrKey, int32_t p_iValue)
{
    p_pxSelf->SetAttribsPos(p_ksrKey, p_iValue);
}

// The suffixes do not line up with SetAttribsNeg: there _2 takes a float and _3 a string, here _2
// takes a string, _3 a bool and _4 the float.
void ZslNative_CObjQueryCln_SetAttribsPos_2(CObjQueryCln* p_pxSelf, const YStr& p_ksrKey, const YStr& p_ksrValue)
{
    p_pxSelf->SetAttribsPos(p_ksrKey, p_ksrValue);
}

void ZslNative_CObjQueryCln_SetAttribsPos_3(CObjQueryCln* p_pxSelf, const YStr& p_ksrKey, bool p_bValue)
{
    p_pxSelf->SetAttribsPos(p_ksrKey, p_bValue);
}

void ZslNative_CObjQueryCln_SetAttribsPos_4(CObjQueryCln* p_pxSelf, const YStr& p_ksrKey, float p_fValue)
{
    p_pxSelf->SetAttribsPos(p_ksrKey, p_fValue);
}

// A class can be given by number or by name, each with a short and a long form. The short ones
// pass false for the append flag, so setting class 4 and then class 7 this way leaves only 7.
void ZslNative_CObjQueryCln_SetClass(CObjQueryCln* p_pxSelf, int32_t p_iClassID)
{
    p_pxSelf->SetClass(p_iClassID, false);
}

void ZslNative_CObjQueryCln_SetClass_2(CObjQueryCln* p_pxSelf, const YStr& p_ksrClass)
{
    p_pxSelf->SetClass(p_ksrClass, false);
}

// With p_bAppend true the class is added to those already set, which is how a script asks for
// several classes in one query.
void ZslNative_CObjQueryCln_SetClass_3(CObjQueryCln* p_pxSelf, int32_t p_iClassID, bool p_bAppend)
{
    p_pxSelf->SetClass(p_iClassID, p_bAppend);
}

void ZslNative_CObjQueryCln_SetClass_4(CObjQueryCln* p_pxSelf, const YStr& p_ksrClass, bool p_bAppend)
{
    p_pxSelf->SetClass(p_ksrClass, p_bAppend);
}

// The short form replaces the flags set by an earlier SetFlagsNeg; to build them up over several
// calls a script needs _2 with the append flag. SetFlagsPos works alike.
void ZslNative_CObjQueryCln_SetFlagsNeg(CObjQueryCln* p_pxSelf, uint32_t p_dwFlags)
{
    p_pxSelf->SetFlagsNeg(p_dwFlags, false);
}

void ZslNative_CObjQueryCln_SetFlagsNeg_2(CObjQueryCln* p_pxSelf, uint32_t p_dwFlags, bool p_bAppend)
{
    p_pxSelf->SetFlagsNeg(p_dwFlags, p_bAppend);
}

void ZslNative_CObjQueryCln_SetFlagsPos(CObjQueryCln* p_pxSelf, uint32_t p_dwFlags)
{
    p_pxSelf->SetFlagsPos(p_dwFlags, false);
}

void ZslNative_CObjQueryCln_SetFlagsPos_2(CObjQueryCln* p_pxSelf, uint32_t p_dwFlags, bool p_bAppend)
{
    p_pxSelf->SetFlagsPos(p_dwFlags, p_bAppend);
}

// Here the unnumbered name is the long form and _2 the short one, the other way round from
// SetFlagsNeg and SetFlagsPos.
void ZslNative_CObjQueryCln_SetOwner(CObjQueryCln* p_pxSelf, int32_t p_iOwner, bool p_bAppend)
{
    p_pxSelf->SetOwner(p_iOwner, p_bAppend);
}

void ZslNative_CObjQueryCln_SetOwner_2(CObjQueryCln* p_pxSelf, int32_t p_iOwner)
{
    p_pxSelf->SetOwner(p_iOwner, false);
}

// A region given by name has no append form, unlike classes, types and owners.
void ZslNative_CObjQueryCln_SetRegion(CObjQueryCln* p_pxSelf, const YStr& p_ksrRegion)
{
    p_pxSelf->SetRegion(p_ksrRegion);
}

// A string goes to the query as it is, without being turned into a CFourCC first; the query has an
// overload for it.
void ZslNative_CObjQueryCln_SetType(CObjQueryCln* p_pxSelf, const YStr& p_ksrType)
{
    p_pxSelf->SetType(p_ksrType, false);
}

// The CFourCC is unpacked to its integer value, which selects the query's integer overload instead
// of the string one.
void ZslNative_CObjQueryCln_SetType_2(CObjQueryCln* p_pxSelf, const CFourCC& p_kxrType, bool p_bAppend)
{
    p_pxSelf->SetType(p_kxrType.GetValue(), p_bAppend);
}

void ZslNative_CObjQueryCln_SetType_3(CObjQueryCln* p_pxSelf, const YStr& p_ksrType, bool p_bAppend)
{
    p_pxSelf->SetType(p_ksrType, p_bAppend);
}

void ZslNative_CObjQueryCln_SetType_4(CObjQueryCln* p_pxSelf, const CFourCC& p_kxrType)
{
    p_pxSelf->SetType(p_kxrType.GetValue(), false);
}

void ZslNative_CObjQueryCln_SetVisibility(CObjQueryCln* p_pxSelf, int32_t p_iOwner, bool p_bVisible)
{
    // Two bools stand side by side: the first is the wanted visibility, the second the append
    // flag. SetVisibility(3, true) from a script arrives as (3, true, false), replacing what was
    // set before.
    p_pxSelf->SetVisibility(p_iOwner, p_bVisible, false);
}

// Lets a script combine conditions for several owners: the first call sets one, and later calls
// with p_bAppend true add to it.
void ZslNative_CObjQueryCln_SetVisibility_2(CObjQueryCln* p_pxSelf, int32_t p_iOwner, bool p_bVisible, bool p_bAppend)
{
    p_pxSelf->SetVisibility(p_iOwner, p_bVisible, p_bAppend);
}
