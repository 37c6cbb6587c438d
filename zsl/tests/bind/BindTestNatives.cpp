/*
 * Stub natives that let a caller see which function was reached. Each one appends a fixed label to
 * one shared list. The two GetHealth versions then also write a result to the script stack and
 * return whether that write worked. The instance argument is ignored throughout, so no native
 * object is needed.
 */
#include "BindTestNatives.h"

#include "BindBase.zslbind.h"
#include "BindSpirit.zslbind.h"
#include "zsl/zslVMContext.h"

// Hands out the list itself, so a caller can clear it; otherwise entries pile up from call to
// call.
std::vector<std::string>& BindTestCalls()
{
    static std::vector<std::string> s_vsCalls;
    return s_vsCalls;
}

namespace {

// The result is true every time, so a following && goes on to ReturnInt.
bool Called(const char* p_pkName)
{
    BindTestCalls().push_back(p_pkName);
    return true;
}

// Results go into the cell below the arguments.
bool ReturnInt(CVMContext* p_pxContext, int32_t p_iArgs, int32_t p_iValue)
{
    CVMStack& rxStack = p_pxContext->m_xStack;
    // GetTop() is the number of cells: with 3 cells and 1 argument the result goes to index 3 - 1
    // - 1 = 1.
    return rxStack.SetAt(rxStack.GetTop() - 1 - p_iArgs, CellFromInt(p_iValue));
}

}  // namespace

bool ZslNative_CObj_constructor(CClassInstance*, CVMContext*)
{
    return Called("CObj.constructor");
}
bool ZslNative_CObj_destructor(CClassInstance*, CVMContext*)
{
    return Called("CObj.destructor");
}
bool ZslNative_CObj_op_Assign(CClassInstance*, CVMContext*)
{
    return Called("CObj.op_Assign");
}
bool ZslNative_CObj_GetHealth(CClassInstance*, CVMContext* p_pxContext)
{
    return Called("CObj.GetHealth") && ReturnInt(p_pxContext, 0, 100);
}
bool ZslNative_CObj_Draw(CClassInstance*, CVMContext*)
{
    return Called("CObj.Draw");
}
bool ZslNative_CObj_Find(CClassInstance*, CVMContext*)
{
    return Called("CObj.Find");
}

bool ZslNative_CUnit_destructor(CClassInstance*, CVMContext*)
{
    return Called("CUnit.destructor");
}
bool ZslNative_CUnit_Draw(CClassInstance*, CVMContext*)
{
    return Called("CUnit.Draw");
}
bool ZslNative_CUnit_GetHealth(CClassInstance*, CVMContext* p_pxContext)
{
    // The 1 steps over this version's single argument; 7 against CObj's 100 shows which one ran.
    return Called("CUnit.GetHealth") && ReturnInt(p_pxContext, 1, 7);
}
bool ZslNative_CUnit_Draw_2(CClassInstance*, CVMContext*)
{
    return Called("CUnit.Draw_2");
}

bool ZslNative_CSpiritMgrClient_destructor(CClassInstance*, CVMContext*)
{
    return Called("Mgr.destructor");
}
bool ZslNative_CSpiritMgrClient_GetSpiritDescription(CClassInstance*, CVMContext*)
{
    return Called("Mgr.GetSpiritDescription");
}
bool ZslNative_CSpiritMgrClient_GetSpiritHandle(CClassInstance*, CVMContext*)
{
    return Called("Mgr.GetSpiritHandle");
}
bool ZslNative_CSpiritMgrClient_ShowSpirits(CClassInstance*, CVMContext*)
{
    return Called("Mgr.ShowSpirits");
}
bool ZslNative_CSpirit_Haunt(CClassInstance*, CVMContext*)
{
    return Called("CSpirit.Haunt");
}
