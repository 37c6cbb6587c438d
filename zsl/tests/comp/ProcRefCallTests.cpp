// Native code fires a script callback through the procref that stores it.
#include "testing/tlLogCapture.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "zsl/zslVMContext.h"
#include "ZslcCompileRig.h"

#include <gtest/gtest.h>

namespace {

// Add returns the running total, which starts at 100 in the constructor, so one result shows both
// that the constructor ran and that the call reached this very object.
const char* const kpkCounterSource = "class CCounter\n"
                                     "var int m_iTotal;\n"
                                     "export constructor() m_iTotal = 100; endconstructor\n"
                                     "export destructor() enddestructor\n"
                                     "export proc int Add(int p_iBy) m_iTotal += p_iBy; return m_iTotal; endproc\n"
                                     "endclass\n";

TEST(ProcRefCall, NativeCallRunsTheScriptMethodAndReturnsItsResult)
{
    CCompileRig xRig;
    ASSERT_TRUE(xRig.Compile(kpkCounterSource)) << xRig.Error();
    CZSLSystem& rxSystem = xRig.System();
    int32_t iType = -1;
    ASSERT_TRUE(rxSystem.FindClass("CCounter", iType));
    CClassInstance* pxObject = rxSystem.CreateInstanceByID(iType, DynArray<CScriptValue>());
    ASSERT_NE(pxObject, nullptr);
    DynArray<CTypeRef> vxParams;
    vxParams.AddEntry(CTypeRef(kiTypeInt, kiQualValue));
    // Class, name and parameter types together pick the method. Ensure has to succeed before
    // GetSlot is used, for the procref and for the expected log text.
    CScriptMethod xAdd(rxSystem, "CCounter", "Add", vxParams);
    ASSERT_TRUE(xAdd.Ensure());

    CInstProcRef xRef(&xRig.Process());
    ASSERT_TRUE(xRef.SetTarget(pxObject, xAdd.GetSlot()));
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(int32_t(5)));
    CScriptValue xResult;
    // 100 + 5 gives 105 here. The same arguments give 110 next time, because the total stays in
    // the instance between calls.
    ASSERT_TRUE(xRef.GetValue()->Call(rxSystem, vxArgs, xResult));
    EXPECT_EQ(xResult.GetType().m_iTypeId, kiTypeInt);
    EXPECT_EQ(xResult.GetInt(), 105);
    ASSERT_TRUE(xRef.GetValue()->Call(rxSystem, vxArgs, xResult));
    EXPECT_EQ(xResult.GetInt(), 110);
    // Neither arguments nor results of the two calls may be left on the operand stack.
    EXPECT_EQ(xRig.Process().GetDefCtx().m_xStack.GetTop(), 0);

    // Once the object is gone the call fails with a log line instead of
    // reaching freed memory.
    ASSERT_TRUE(rxSystem.DeleteInstance(pxObject));
    tltest::CLogCapture xLog;
    EXPECT_FALSE(xRef.GetValue()->Call(rxSystem, vxArgs, xResult));
    // xResult still held 110 from the last good call, so the 0 shows that a failed call resets it.
    EXPECT_EQ(xResult.GetInt(), 0);
    EXPECT_TRUE(xLog.Has("procref call of method " + std::to_string(xAdd.GetSlot()) + " without a live target"));
    // A procref that never got a target fails in the same way.
    CProcRef xUnset;
    EXPECT_FALSE(xUnset.Call(rxSystem, vxArgs, xResult));
}

}  // namespace
