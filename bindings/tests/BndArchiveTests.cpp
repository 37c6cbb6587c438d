// Hostile arguments the way a damaged "Game.zbc" passes them: assembled
// procedures saved to an archive, loaded by a second process (the loader's
// verifier checks cell kinds only) and run there.
#include "BndScriptRig.h"
#include "BndShapes.zslbind.h"
#include "BndShapesNatives.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yLog.h"
#include "zsl/zslArchive.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zsltest/ZslAsm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

int32_t TypeOf(CZSLProcess& p_rxProcess, const char* p_pkName)
{
    return p_rxProcess.GetTypeMgr().FindTypeByName(YStr(p_pkName));
}

// "{Byte}", "{Value}" and "{Mgr}" become the classes' type ids.
std::string WithTypes(CZSLProcess& p_rxProcess, std::string p_sCode)
{
    for (const char* pkName : {"Byte", "Value", "Mgr"}) {
        const std::string sKey = std::string("{") + pkName + "}";
        const std::string sId = std::to_string(TypeOf(p_rxProcess, (std::string("Bnd") + pkName).c_str()));
        for (size_t iAt = p_sCode.find(sKey); iAt != std::string::npos; iAt = p_sCode.find(sKey)) {
            p_sCode.replace(iAt, sKey.size(), sId);
        }
    }
    return p_sCode;
}

// The manager on top: BndMgr.Get() into a cell of its own.
constexpr const char* kpkGetMgr = "PUSH 0; CALLSTATIC {Mgr}, 3; ";

TEST(BndArchive, HostileArgumentsFromAnArchiveReachNoNative)
{
    struct SCase
    {
        const char* m_pkWhat;
        const char* m_pkArgument;
        int32_t m_iSlot;  // 7 Take (by value), 8 TakePtr (pointer)
        int32_t m_iCount;
        int32_t m_iError;
    };
    // clang-format off
    const SCase axCases[] = {
        // A null pointer is the native's to handle: it counts 1000.
        {"null pointer", "PUSH 0", 8, 1000, kiVMErrNone},
        {"null by value", "PUSH 0", 7, 0, kiVMErrInvalidPointer},
        {"another class by value", "PUSH 0; NEW {Byte}, 0", 7, 0, kiVMErrInvalidPointer},
        {"another class as pointer", "PUSH 0; NEW {Byte}, 0", 8, 0, kiVMErrInvalidPointer},
        {"an invalidated object", "LDPARAM 0", 8, 0, kiVMErrInvalidPointer},
    };
    // clang-format on
    const tltest::CLogCapture xLog;
    tltest::CTempDir xDir("bnd_archive_");
    const std::string sFile = (xDir / "Game.zbc").string();
    {
        CZSLProcess xWriter;
        ASSERT_TRUE(ZslRegister_BndShapes(&xWriter));
        zsltest::CAsmClass xMain(xWriter, "CMain");
        int32_t iSlot = 3;
        for (const SCase& rkCase : axCases) {
            // The argument is deleted after the call: a fresh object is the
            // script's own, a parameter the host's.
            const bool bOwn = std::string(rkCase.m_pkArgument).find("NEW") != std::string::npos;
            const std::string sCode = std::string(rkCase.m_pkArgument) + "; " + kpkGetMgr + "CALL " +
                                      std::to_string(rkCase.m_iSlot) + "; " + (bOwn ? "DEL" : "POP") +
                                      "; CLTMPRES; RET";
            ASSERT_TRUE(xMain.AddMethod(iSlot, WithTypes(xWriter, sCode))) << rkCase.m_pkWhat;
            // Each takes a BndValue pointer, which the host hands in.
            xMain.GetDesc()->m_xMethods.GetOwnEntry(iSlot++)->m_xSignature.m_vxParams.AddEntry(
                CTypeRef(TypeOf(xWriter, "BndValue"), kiQualPointer));
        }
        ASSERT_TRUE(ZslArchive::Save(xWriter, sFile.c_str(), CArchiveComponentList()));
    }

    CBndKeepRunning xKeep;
    CZSLProcess xProcess;
    ASSERT_TRUE(ZslRegister_BndShapes(&xProcess));
    ASSERT_TRUE(ZslArchive::Load(xProcess, sFile.c_str(), CArchiveComponentList()))
        << tltest::CLogCapture::Joined(kiLogWarn);
    CVMMonitor& rxMonitor = xProcess.GetMonitor();
    // The run goes on after a report, so every object made is deleted again.
    rxMonitor.m_bExceptionsDisabled = true;
    CClassDesc* pxMain = xProcess.GetTypeMgr().GetClassDesc(TypeOf(xProcess, "CMain"));
    ASSERT_NE(pxMain, nullptr);
    CClassDesc* pxValueClass = xProcess.GetTypeMgr().GetClassDesc(TypeOf(xProcess, "BndValue"));
    std::unique_ptr<CClassInstance> pxDead(pxValueClass->NewInstance());
    ASSERT_TRUE(pxDead->CallMethod(0, &xProcess.GetDefCtx()));
    static_cast<CBndValue*>(pxDead->GetNativePtr())->m_iInt = 5;
    pxDead->m_iFlags |= kiInstInvalidated;
    int32_t iSlot = 3;
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkWhat);
        BndTheMgr() = CBndMgr();
        rxMonitor.m_iLastVMError = kiVMErrNone;
        CVMStack& rxStack = xProcess.GetDefCtx().m_xStack;
        rxStack.Clear();
        rxStack.PushDW(CellFromPointer(pxDead.get()));
        EXPECT_TRUE(xProcess.GetDefCtx().CallStaticByIndex(pxMain, iSlot++));
        EXPECT_EQ(BndTheMgr().m_iCount, rkCase.m_iCount);
        EXPECT_EQ(rxMonitor.m_iLastVMError, rkCase.m_iError);
    }
    pxDead->m_iFlags &= ~kiInstInvalidated;
}

}  // namespace
