// The base library's module (flag 0x10) seen from native code: records and
// ids, static dispatch, assignment through wrappers, archiving an event id,
// and the script-path routine.
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"
#include "yem/yMsgBlock.h"
#include "yem/yPropDB.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zslBaseLib.zslbind.h"
#include "zslLibModule.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Starts the id at -1 and drops FindClass's own result, so a name the system does not know reads
// as -1 in the checks below.
int32_t BaseLibTypeId(const CZSLSystem& p_krSystem, const char* p_pkName)
{
    int32_t iTypeId = -1;
    p_krSystem.FindClass(p_pkName, iTypeId);
    return iTypeId;
}

TEST(BaseLibBinding, RegistersTheClassesByOffsetOnlyWithItsFlag)
{
    CZSLSystem xSystem;
    ASSERT_TRUE(xSystem.CreateProcess(0));
    EXPECT_EQ(BaseLibTypeId(xSystem, "CEvtSink"), -1);
    ASSERT_TRUE(xSystem.CreateProcess(ZslLibFlags::kiBaseLibrary));
    struct CCase
    {
        const char* m_pkName;
        int32_t m_iTypeId;
    };
    // A class id is the module's first id plus the class's fixed offset. With only this library
    // loaded the module starts at 256, so CPropDB at 257 has offset 1 and CHashIntString at 294
    // has offset 38.
    const CCase kaxCases[] = {{"CPropDB.CNode", 256},  {"CPropDB", 257},         {"CEvtClass", 261},
                              {"TStateClassID", 267},  {"CStringArray", 279},    {"CHashIntString.CIterator", 293},
                              {"CHashIntString", 294}, {"YOggVorbisPlayer", 282}};
    for (const CCase& rkCase : kaxCases) {
        EXPECT_EQ(BaseLibTypeId(xSystem, rkCase.m_pkName), rkCase.m_iTypeId) << rkCase.m_pkName;
    }
    // The slots cover the ids 256 to 294, and 294 - 256 + 1 = 39.
    EXPECT_EQ(xSystem.GetProcess()->GetTypeMgr().NumWrapperSlots(), 39);
    const CRegModuleTables& rkTables = kxZslModule_zslBaseLib.m_xTables;
    ASSERT_EQ(rkTables.m_iNameCount, 467);
    EXPECT_STREQ(rkTables.m_ppkNames[0], "");
    ASSERT_EQ(rkTables.m_iIntegerCount, 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rkTables.m_piIntegers[i], i - 1);
    }

    // TStateClassID: CEvtClass's table with its own assignments and no
    // constructor from a string.
    CTypeMgr& rxTypes = xSystem.GetProcess()->GetTypeMgr();
    const CClassDesc* pkEvt = rxTypes.GetClassDesc(261);
    const CClassDesc* pkState = rxTypes.GetClassDesc(267);
    ASSERT_NE(pkEvt, nullptr);
    ASSERT_NE(pkState, nullptr);
    // The receiver is null, so the dispatcher has to turn slot 3, the missing string constructor,
    // down by its number alone.
    EXPECT_FALSE(ZslDispatch_TStateClassID(3, nullptr, &xSystem.GetProcess()->GetDefCtx()));
    // The slot owner tells whose code a slot runs: 2 and 8 are the class's own assignments, while
    // 5 comes unchanged from class 261.
    EXPECT_EQ(pkState->GetSlotOwner(2), pkState);
    EXPECT_EQ(pkState->GetSlotOwner(8), pkState);
    EXPECT_EQ(pkState->GetSlotOwner(5), pkEvt);
    EXPECT_TRUE(rxTypes.IsHandledByReference(BaseLibTypeId(xSystem, "CEvtSink")));
    EXPECT_FALSE(rxTypes.IsHandledByReference(261));
}

// Both systems live at once and share ZslGwid_CEvtQueue. The second registration has to keep the
// id it finds there, or lookups through it in the first process could stop matching.
TEST(BaseLibBinding, ASecondProcessReusesTheGlobalIds)
{
    CZSLSystem xFirst;
    ASSERT_TRUE(xFirst.CreateProcess(ZslLibFlags::kiBaseLibrary));
    const int32_t iGwid = ZslGwid_CEvtQueue;
    EXPECT_GE(iGwid, 0);
    CZSLSystem xSecond;
    ASSERT_TRUE(xSecond.CreateProcess(ZslLibFlags::kiBaseLibrary | ZslLibFlags::kiMath));
    EXPECT_EQ(ZslGwid_CEvtQueue, iGwid);
    EXPECT_EQ(xSecond.GetProcess()->GetTypeMgr().GetTypeFromGlobalTypeID(iGwid), 264);
}

TEST(BaseLibBinding, CallStaticReachesOnlyStaticSlots)
{
    CZSLSystem xSystem;
    ASSERT_TRUE(xSystem.CreateProcess(ZslLibFlags::kiBaseLibrary));
    CVMContext& rxContext = xSystem.GetProcess()->GetDefCtx();
    CClassDesc* pxPointer = xSystem.GetProcess()->GetTypeMgr().GetClassDesc(262);
    ASSERT_NE(pxPointer, nullptr);
    // GetInt (10) on a null receiver must not run.
    const int32_t iTop = rxContext.m_xStack.GetTop();
    // Lays out the cells as for a real call: the result cell first, at index iTop, then the
    // argument above it. The zero lets the check below show that neither refused call wrote a
    // result.
    rxContext.m_xStack.PushDW(0);
    rxContext.m_xStack.PushDW(CellFromInt(1));
    EXPECT_FALSE(pxPointer->CallStatic(10, &rxContext));
    EXPECT_FALSE(pxPointer->CallStatic(0, &rxContext));
    EXPECT_EQ(rxContext.m_xStack.GetAt(iTop), 0u);
    rxContext.m_xStack.Drop(2);
}

// One slot serves both directions: method 4 is called twice with the same arguments, and the mode
// in which the archive was opened decides whether the id is written or read.
TEST(BaseLibBinding, EventIdArchivesItsEightBytesThroughAnArcReference)
{
    CZSLSystem xSystem;
    ASSERT_TRUE(xSystem.CreateProcess(ZslLibFlags::kiBaseLibrary));
    CClassInstance* pxId = xSystem.CreateInstanceByID(261, {});
    ASSERT_NE(pxId, nullptr);
    CEvtClass* pxNative = static_cast<CEvtClass*>(pxId->GetNativePtr());
    ASSERT_NE(pxNative, nullptr);
    *pxNative = CEvtClass("AbcdEfgh");

    tltest::ByteStream xStream;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(&xStream));
    CClassInstance* pxArcRef = xSystem.GetProcess()->GetTypeMgr().GetClassDesc(258)->NewInstance();
    ASSERT_NE(pxArcRef, nullptr);
    // The wrapper only points at the archive in this stack frame and must not be used after xArc
    // is gone. Reopening the same object for reading keeps the pointer good, so vxArgs can be used
    // again.
    pxArcRef->SetBorrowedPtr(&xArc);
    CScriptValue xResult;
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(pxArcRef));
    ASSERT_TRUE(xSystem.CallMethod(pxId, 4, vxArgs, xResult));
    xArc.Close();
    ASSERT_EQ(xStream.m_viBytes.size(), 8u);
    // The stream holds the eight characters alone, with no length and no terminating null, so they
    // are compared as bytes.
    EXPECT_EQ(std::memcmp(xStream.m_viBytes.data(), "AbcdEfgh", 8), 0);

    *pxNative = CEvtClass();
    ASSERT_TRUE(xArc.OpenRead(&xStream));
    ASSERT_TRUE(xSystem.CallMethod(pxId, 4, vxArgs, xResult));
    EXPECT_EQ(*pxNative, CEvtClass("AbcdEfgh"));
    // Deleting the borrowing wrapper leaves the archive alone.
    delete pxArcRef;
    EXPECT_TRUE(xSystem.DeleteInstance(pxId));
}

TEST(BaseLibScriptPath, ConfinesNamesToTheRoots)
{
    // The roots are static and outlast the test, hence the call with nulls at the end. In the
    // cases below, names under the first root can be read but not written.
    CZslScriptPaths::SetRoots("/data/game", "/users/me/product", "/users/me/docs", "/tmp/t");
    struct CCase
    {
        const char* m_pkName;
        bool m_bWrite;
        const char* m_pkResult;  // null: refused
    };
    // Dots and separators are folded before the name is compared with the roots:
    // /data/game/x/../b.txt becomes /data/game/b.txt and is accepted, while /users/me/docs/../../x
    // becomes /users/x and lies outside. The match stops at a directory boundary, so /data/gameX
    // does not count as /data/game. A relative name is taken from the first root, which makes it
    // unwritable.
    const CCase kaxCases[] = {
        {"scripts/a.txt", false, "/data/game/scripts/a.txt"},
        {"scripts/a.txt", true, nullptr},
        {"/data/game/x/../b.txt", false, "/data/game/b.txt"},
        {"/users/me/docs/save.txt", true, "/users/me/docs/save.txt"},
        {"/tmp/t/sub\\f.txt", true, "/tmp/t/sub/f.txt"},
        {"/data/game/b.txt", true, nullptr},
        {"../outside.txt", false, nullptr},
        {"/data/gameX/a.txt", false, nullptr},
        {"/users/me/docs/../../x", true, nullptr},
        {"C:", false, nullptr},
        {"\\\\server\\share\\a", false, nullptr},
        {"//?/C:/a", false, nullptr},
        {"NUL", false, nullptr},
        {"a.txt:stream", false, nullptr},
        {"", false, nullptr},
    };
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        // A new capture for each case keeps the counts apart: a refusal logs exactly one line, an
        // accepted name none.
        tltest::CLogCapture xLog;
        YStr sPath;
        const bool bOk = CZslScriptPaths::ResolveFile(rkCase.m_pkName, rkCase.m_bWrite, sPath);
        EXPECT_EQ(bOk, rkCase.m_pkResult != nullptr);
        EXPECT_STREQ(sPath.c_str(), rkCase.m_pkResult != nullptr ? rkCase.m_pkResult : "");
        EXPECT_EQ(xLog.Texts("Zsl.SystemLib").size(), bOk ? 0u : 1u);
    }
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

TEST(BaseLibScriptPath, RegistryTreesStayBelowTheProductKey)
{
    struct CCase
    {
        const char* m_pkName;
        bool m_bWrite;
        bool m_bAllowed;
    };
    // Separators may be slashes or backslashes, and one may follow the colon. The current-user
    // tree can be read and written, the machine tree only read. A name has to reach something
    // below the product key, so a trailing slash with nothing after it is refused, as is a path
    // that climbs out with dots.
    const CCase kaxCases[] = {
        {"HKCU:Software/Quillmarsh/Game", true, true},
        {"HKCU:\\Software\\Quillmarsh\\Game", false, true},
        {"HKLM:Software/Quillmarsh/Game", false, true},
        {"HKLM:Software/Quillmarsh/Game", true, false},
        {"HKCU:Software/Other", false, false},
        {"HKCU:Software/Quillmarsh/../Other", false, false},
        {"HKCU:Software/Quillmarsh/", false, false},
        {"HKCR:Software/Quillmarsh/Game", false, false},
        // The database opens only these exact spellings as registry trees.
        {"HKcU:Software/Quillmarsh/x", true, false},
        {"hklm:Software/Quillmarsh/Game", false, false},
    };
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        tltest::CLogCapture xLog;
        EXPECT_EQ(CZslScriptPaths::CheckRegistryTree(rkCase.m_pkName, rkCase.m_bWrite), rkCase.m_bAllowed);
        // The path routine and the database must agree on what a registry name is. If they
        // differed, a name could be checked by one set of rules and opened by another.
        EXPECT_EQ(CZslScriptPaths::IsRegistryTree(rkCase.m_pkName), CPropDB::IsRegistryName(rkCase.m_pkName));
        EXPECT_EQ(xLog.Texts("Zsl.SystemLib").size(), rkCase.m_bAllowed ? 0u : 1u);
    }
}

}  // namespace

namespace {

TEST(BaseLibBinding, EventPointerWrappersReleaseTheirMessageOnce)
{
    CZSLSystem xSystem;
    ASSERT_TRUE(xSystem.CreateProcess(ZslLibFlags::kiBaseLibrary));
    CZSLProcess* pxProcess = xSystem.GetProcess();
    CEvtPointer xEvent;
    xEvent = AllocMessage(CEvtClass("Once"), CMsgBlock::kiMinBytes, 0);
    ASSERT_EQ(xEvent->m_iRefCount, 1);

    // Owning: its own reference, dropped by the destructor slot or the
    // deletion, whichever comes first, and only once.
    CClassInstance* pxOwning = ZslNewOwningWrapper(pxProcess, 262, xEvent);
    ASSERT_NE(pxOwning, nullptr);
    // The owning wrapper holds its own copy of the pointer, which raises the count from 1 to 2.
    // The destructor slot brings it back to 1, and the later Delete must not lower it to 0 while
    // xEvent still holds the message.
    EXPECT_EQ(xEvent->m_iRefCount, 2);
    EXPECT_TRUE(pxOwning->CallMethod(1, &pxProcess->GetDefCtx()));
    EXPECT_EQ(xEvent->m_iRefCount, 1);
    pxOwning->Delete(&pxProcess->GetDefCtx());
    EXPECT_EQ(xEvent->m_iRefCount, 1);

    // Reference mode and borrowing never release what they show.
    CClassInstance* pxRef = ZslNewReferenceWrapper(pxProcess, 262, &xEvent);
    // Both wrappers get the address of xEvent itself, so they show the local pointer and take no
    // reference of their own.
    CClassInstance* pxBorrow = ZslNewBorrowingWrapper(pxProcess, 262, &xEvent);
    ASSERT_NE(pxRef, nullptr);
    ASSERT_NE(pxBorrow, nullptr);
    EXPECT_EQ(pxRef->m_iFlags, kiInstBorrowed | kiInstNotReferenceable);
    EXPECT_EQ(pxBorrow->m_iFlags, kiInstBorrowed);
    pxRef->Delete(&pxProcess->GetDefCtx());
    pxBorrow->Delete(&pxProcess->GetDefCtx());
    EXPECT_EQ(xEvent->m_iRefCount, 1);
    // No wrapper of a type the process does not have.
    EXPECT_EQ(ZslNewReferenceWrapper(pxProcess, kiTypeString, &xEvent), nullptr);
    EXPECT_EQ(ZslNewReferenceWrapper(pxProcess, 400, &xEvent), nullptr);
}

}  // namespace
