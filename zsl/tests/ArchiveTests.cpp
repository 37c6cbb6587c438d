/*
 * Writes script programs to archive files, reads them back into other processes, and checks what
 * survives and what is refused. Helpers build one small two-class program next to a native class,
 * and the fixture saves it to a temporary directory from a process that is gone before loading
 * starts. A loading process must have its native class registered first, because the archive is
 * checked against the native bindings. Damage is applied either to the process before saving or to
 * the decompressed bytes afterwards. The refusal tests mostly look at the process afterwards,
 * which should hold no script classes and no procedures.
 */
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zsl/zslArchive.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsltest/ZslAsm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The error lines, as the program's log shows them by default.
std::string ArcLog()
{
    // Refusal tests need this text to be non-empty, and successful loads stream it into the
    // assertion so that a failure shows the loader's own reason.
    return tltest::CLogCapture::Joined(kiLogError);
}

// Registers the native class every test process has; p_bExtraMethod gives
// it one method more, as a changed binding would.
void RegisterNatives(CZSLProcess& p_rxProcess, bool p_bExtraMethod)
{
    CTypeMgr& rxTypes = p_rxProcess.GetTypeMgr();
    rxTypes.RegisterWrapperType(YStr("CNative"), kiFirstWrapperType);
    auto* pxDesc = new CClassDesc(&p_rxProcess);
    pxDesc->m_sName = "CNative";
    pxDesc->m_iTypeId = kiFirstWrapperType;
    // Slot numbers start at 0, so a count of 4 makes slot 3 the last one for Ping, and Pong in
    // slot 4 needs a count of 5. The differing count and method are what make two processes'
    // bindings unequal.
    pxDesc->m_xMethods.SetSlotCount(p_bExtraMethod ? 5 : 4);
    pxDesc->m_xMethods.NewEntry(3)->m_xSignature.m_sName = "Ping";
    if (p_bExtraMethod) {
        pxDesc->m_xMethods.NewEntry(4)->m_xSignature.m_sName = "Pong";
    }
    // The descriptor is handed over under the same id that was registered above, and nothing here
    // deletes it.
    rxTypes.SetClassDesc(kiFirstWrapperType, pxDesc);
}

// Two classes, CBase (8192) and CDerived (8193) deriving from it, with a
// constant pool, an inherited, a hidden and an own slot, a removed procedure
// number and a source record.
void BuildProgram(CZSLProcess& p_rxProcess)
{
    // Classes are numbered in the order they are created, so CBase has to come before CDerived.
    // The tests below use 8192 and 8193 as literals.
    zsltest::CAsmClass xBase(p_rxProcess, "CBase");
    xBase.AddMember("m_iCount", kiTypeInt);
    xBase.GetDesc()->m_xConstPool.AddString(YStr("hello"), true);
    // The jump skips the NOP and lands on the RET, which gives the loader a valid jump target to
    // accept, and LDCONST 0 refers to the single pool entry added above.
    ASSERT_TRUE(xBase.AddMethod(3, "LDCONST 0\nPOP\nJMP end\nNOP\nend: RET"));
    ASSERT_TRUE(xBase.AddMethod(4, "PUSH 1\nPOP\nRET"));
    // A procedure number that was given and freed again.
    auto* pxGone = new CProcCode(nullptr, YStr("gone"));
    p_rxProcess.GetProcTable().Remove(p_rxProcess.GetProcTable().Add(pxGone));
    // This is the one source record of the program, so the round trip expects exactly one record
    // and index 0 in CBase.
    xBase.GetDesc()->m_iSourceRecord = p_rxProcess.GetTypeMgr().GetClassRecordIndex(YStr("scripts/base.zsl"));

    zsltest::CAsmClass xDerived(p_rxProcess, "CDerived", &xBase);
    // CDerived covers the slot 4 of its base with a marker and leaves slot 3 alone, so after
    // loading slot 3 must read as inherited and slot 4 as hidden.
    xDerived.GetDesc()->m_xMethods.SetMarker(4, kiSlotHidden);
    // The operand is a type id stored in the code itself, so this call stays right after loading
    // if CBase comes back under 8192.
    ASSERT_TRUE(xDerived.AddMethod(5, "CALLSTATIC 8192, 3\nRET"));
    xDerived.GetDesc()->m_viReferencedTypes.AddEntry(xBase.GetTypeId());
}

CArchiveComponentList NoComponents()
{
    return CArchiveComponentList();
}

std::vector<uint8_t> ReadDecompressed(const std::string& p_krFile)
{
    // The archive object unpacks gzip by itself, so the result is the logical content without the
    // compression. A file that can't be opened gives an empty vector, which the callers' size
    // checks catch.
    YArc xArc;
    std::vector<uint8_t> viBytes;
    if (!xArc.OpenRead(p_krFile.c_str())) {
        return viBytes;
    }
    uint8_t iByte = 0;
    // Going byte by byte needs no length in advance. A byte is kept when the read delivered it and
    // the archive is still open afterwards, so a failing read adds nothing.
    while (xArc.DoData(&iByte, 1) == 1 && xArc.IsOpen()) {
        viBytes.push_back(iByte);
    }
    return viBytes;
}

std::vector<uint8_t> ReadRaw(const std::string& p_krFile)
{
    // Gives the bytes as they lie on disk, still compressed. A file that can't be opened yields an
    // empty vector, the same as an empty file.
    std::vector<uint8_t> viBytes;
    if (FILE* pxFile = std::fopen(p_krFile.c_str(), "rb")) {
        // An int is needed because fgetc returns EOF outside the byte range; in a byte variable
        // 0xFF could not be told from the end.
        int iByte = 0;
        while ((iByte = std::fgetc(pxFile)) != EOF) {
            viBytes.push_back(static_cast<uint8_t>(iByte));
        }
        std::fclose(pxFile);
    }
    return viBytes;
}

void WriteRaw(const std::string& p_krFile, const std::vector<uint8_t>& p_krBytes)
{
    FILE* pxFile = std::fopen(p_krFile.c_str(), "wb");
    // A failed ASSERT leaves this helper but not the test that called it, so the test would go on
    // with whatever file is there.
    ASSERT_NE(pxFile, nullptr);
    // An empty vector may have a null data pointer. Skipping the write still leaves a file of
    // length zero, which the "empty file" case needs.
    if (!p_krBytes.empty()) {
        std::fwrite(p_krBytes.data(), 1, p_krBytes.size(), pxFile);
    }
    std::fclose(pxFile);
}

uint32_t WordAt(const std::vector<uint8_t>& p_krBytes, size_t p_iPos)
{
    // Puts four bytes together with the lowest first, so 09 00 00 00 gives 9. The cast comes
    // before the shift because a byte promotes to signed int, where a high byte shifted by 24
    // could overflow. The caller must make sure that p_iPos + 3 is inside the vector.
    return static_cast<uint32_t>(p_krBytes[p_iPos]) | (static_cast<uint32_t>(p_krBytes[p_iPos + 1]) << 8) |
           (static_cast<uint32_t>(p_krBytes[p_iPos + 2]) << 16) | (static_cast<uint32_t>(p_krBytes[p_iPos + 3]) << 24);
}

class ArchiveTest : public ::testing::Test
{
protected:
    ArchiveTest() = default;

    std::string File(const char* p_pkName) const { return (m_xDir / p_pkName).string(); }

    // Saves a program built by p_fBuild (the default program when empty).
    std::string SaveProgram(const std::function<void(CZSLProcess&)>& p_fBuild = {})
    {
        // The saving process is local and dies on return, so a test that loads the file can't pass
        // by sharing objects with it.
        CZSLProcess xProcess;
        RegisterNatives(xProcess, false);
        BuildProgram(xProcess);
        // The callback runs after the default program exists, so it can change classes 8192 and
        // 8193 or procedures that are already in place.
        if (p_fBuild) {
            p_fBuild(xProcess);
        }
        // The name is fixed, so a second call in one test overwrites the first file.
        // DamagedFilesAreRefused also opens this file by name.
        const std::string sFile = File("Game.zbc");
        // EXPECT is used because ASSERT needs a function returning void.
        EXPECT_TRUE(ZslArchive::Save(xProcess, sFile.c_str(), NoComponents()));
        return sFile;
    }

    tltest::CLogCapture m_xLog;
    tltest::CTempDir m_xDir{"zslarc"};
};

// Checks the container from the outside in: the gzip signature on disk, then the leading words of
// the unpacked data, and last the compression level, by packing the same data again and comparing
// files.
TEST_F(ArchiveTest, FileIsGzipAtLevelTwoWithVersionAndComponentsInFront)
{
    CZSLProcess xProcess;
    RegisterNatives(xProcess, false);
    BuildProgram(xProcess);
    // Enough code that compression levels give different files.
    zsltest::CAsmClass xBulk(xProcess, "CBulk");
    std::string sCode;
    for (int i = 0; i < 3000; ++i) {
        // The operands jump about between 0 and 612 (0, 563, 513, ...) and repeat after 613
        // rounds, so the data is neither trivial nor random.
        sCode += "PUSH " + std::to_string((i * 7919) % 613) + "\nPOP\n";
    }
    ASSERT_TRUE(xBulk.AddMethod(3, sCode + "RET"));
    DynArray<YStr> vsSources;
    vsSources.AddEntry(YStr("a.zsl"));
    CSourceListComponent xSources(vsSources);
    CArchiveComponentList vpxComponents;
    // The list takes the component's address, so xSources has to live until Save has returned.
    vpxComponents.AddEntry(&xSources);
    const std::string sFile = File("Game.zbc");
    ASSERT_TRUE(ZslArchive::Save(xProcess, sFile.c_str(), vpxComponents));

    const std::vector<uint8_t> viRaw = ReadRaw(sFile);
    ASSERT_GT(viRaw.size(), 2u);
    EXPECT_EQ(viRaw[0], 0x1F);
    EXPECT_EQ(viRaw[1], 0x8B);
    const std::vector<uint8_t> viData = ReadDecompressed(sFile);
    ASSERT_GT(viData.size(), 16u);
    // Bytes 0 to 3 are the archive version and 4 to 7 the number of components; the component's
    // own data starts at byte 8 with its four-letter tag.
    EXPECT_EQ(WordAt(viData, 0), 9u);
    EXPECT_EQ(WordAt(viData, 4), 1u);
    EXPECT_EQ(std::string(viData.begin() + 8, viData.begin() + 12), "ScFL");
    EXPECT_EQ(WordAt(viData, 12), 1u);

    // The same bytes through the archive's own level 2 give the same file;
    // level 9 would not.
    for (int32_t iLevel : {2, 9}) {
        const std::string sCopy = File("copy.zbc");
        YArc xArc;
        ASSERT_TRUE(xArc.OpenWrite(sCopy.c_str(), iLevel));
        // DoData takes a writable pointer because the same call serves reading and writing, and
        // viData is const.
        std::vector<uint8_t> viCopy = viData;
        xArc.DoData(viCopy.data(), static_cast<uint32_t>(viCopy.size()));
        xArc.Close();
        // The two sides compare as booleans: at level 2 the files must be equal, at level 9 they
        // must differ. The second half shows that the data is able to tell levels apart.
        EXPECT_EQ(ReadRaw(sCopy) == viRaw, iLevel == 2) << "level " << iLevel;
    }
}

TEST_F(ArchiveTest, RoundTripKeepsIdsSlotsProceduresAndFreeNumbers)
{
    const std::string sFile = SaveProgram();
    CZSLProcess xProcess;
    RegisterNatives(xProcess, false);
    ASSERT_TRUE(ZslArchive::Load(xProcess, sFile.c_str(), NoComponents())) << ArcLog();

    CTypeMgr& rxTypes = xProcess.GetTypeMgr();
    EXPECT_EQ(rxTypes.FindTypeByName(YStr("CBase")), 8192);
    EXPECT_EQ(rxTypes.FindTypeByName(YStr("CDerived")), 8193);
    // The cast gives null unless the loader made script class descriptors for these ids.
    auto* pxBase = dynamic_cast<CScriptClassDesc*>(rxTypes.GetClassDesc(8192));
    auto* pxDerived = dynamic_cast<CScriptClassDesc*>(rxTypes.GetClassDesc(8193));
    ASSERT_NE(pxBase, nullptr);
    ASSERT_NE(pxDerived, nullptr);
    EXPECT_EQ(pxDerived->m_iBaseTypeId, 8192);
    EXPECT_EQ(pxDerived->m_xMethods.GetSlotKind(3), kiSlotInherited);
    EXPECT_EQ(pxDerived->m_xMethods.GetSlotKind(4), kiSlotHidden);
    EXPECT_EQ(pxBase->m_xConstPool.NumEntries(), 1);
    EXPECT_EQ(pxBase->m_vxMembers.NumEntries(), 1);

    CProcTable& rxProcs = xProcess.GetProcTable();
    // Procedure numbers are taken from the method slots, so the checks below also show that slots
    // and procedure table still fit together.
    const int32_t iBaseProc = pxBase->m_xMethods.GetProcID(3);
    const int32_t iDerivedProc = pxDerived->m_xMethods.GetProcID(5);
    ASSERT_NE(rxProcs.Get(iBaseProc), nullptr);
    ASSERT_NE(rxProcs.Get(iDerivedProc), nullptr);
    // Owner pointers can't be stored as such. They have to point at the descriptors of the loading
    // process.
    EXPECT_EQ(rxProcs.Get(iBaseProc)->m_pkClass, pxBase);
    EXPECT_EQ(rxProcs.Get(iDerivedProc)->m_pkClass, pxDerived);
    EXPECT_EQ(rxProcs.Get(iBaseProc)->m_sName, "Method3");

    ASSERT_EQ(rxTypes.NumSourceRecords(), 1);
    EXPECT_EQ(rxTypes.GetSourceRecord(0).m_sFile, "scripts/base.zsl");
    EXPECT_EQ(pxBase->m_iSourceRecord, 0);
}

// A freed procedure number must travel through the file as a hole, otherwise later procedures
// would move to other numbers than the ones the method slots name.
TEST_F(ArchiveTest, RemovedProcedureSlotComesBackEmptyAndIsReusedFirst)
{
    int32_t iRemoved = -1;
    int32_t iSlots = 0;
    const std::string sFile = SaveProgram([&](CZSLProcess& p_rxProcess) {
        CProcTable& rxProcs = p_rxProcess.GetProcTable();
        // Fill the freed number, then free a number in the middle.
        iRemoved = rxProcs.Add(new CProcCode(nullptr, YStr("filler")));
        // With another procedure behind it, the freed number lies inside the table and can't
        // simply be dropped from its end.
        rxProcs.Add(new CProcCode(nullptr, YStr("last")));
        rxProcs.Remove(iRemoved);
        iSlots = rxProcs.GetSlotCount();
    });
    CZSLProcess xProcess;
    RegisterNatives(xProcess, false);
    ASSERT_TRUE(ZslArchive::Load(xProcess, sFile.c_str(), NoComponents())) << ArcLog();

    CProcTable& rxProcs = xProcess.GetProcTable();
    EXPECT_EQ(rxProcs.GetSlotCount(), iSlots);
    EXPECT_EQ(rxProcs.Get(iRemoved), nullptr);
    // The next procedure gets the hole rather than a number at the end, so loading also restores
    // which numbers are free.
    EXPECT_EQ(rxProcs.Add(new CProcCode(nullptr, YStr("new"))), iRemoved);
}

TEST_F(ArchiveTest, UncompressedFileIsReadToo)
{
    const std::string sFile = SaveProgram();
    const std::string sPlain = File("plain.zbc");
    WriteRaw(sPlain, ReadDecompressed(sFile));
    // Makes sure the file really lacks the gzip signature: its first byte is the low byte of the
    // version, 9.
    ASSERT_NE(ReadRaw(sPlain)[0], 0x1F);

    CZSLProcess xProcess;
    RegisterNatives(xProcess, false);
    EXPECT_TRUE(ZslArchive::Load(xProcess, sPlain.c_str(), NoComponents())) << ArcLog();
    EXPECT_EQ(xProcess.GetTypeMgr().FindTypeByName(YStr("CDerived")), 8193);
}

TEST_F(ArchiveTest, LineTableEntriesAreStoredAsPrefixVarintsOfLinePlusOne)
{
    CProcCode xProc(nullptr, YStr("p"));
    for (int32_t iLine : {-1, 0, 127}) {
        xProc.m_viLines.AddEntry(iLine);
    }
    tltest::ByteStream xStream;
    YArc xArc;
    // The stream is examined below while this archive is still open, so the test relies on written
    // bytes reaching it at once.
    ASSERT_TRUE(xArc.OpenWrite(&xStream));
    ASSERT_TRUE(xProc.DoArc(xArc));
    // int32 1, name "p" (4 + 2 bytes), zero words (4), three lines (4).
    const std::vector<uint8_t> viTail(xStream.m_viBytes.end() - 4, xStream.m_viBytes.end());
    EXPECT_EQ(viTail, (std::vector<uint8_t>{0x00, 0x02, 0x01, 0x02}));
    EXPECT_EQ(WordAt(xStream.m_viBytes, xStream.m_viBytes.size() - 8), 3u);

    CProcCode xRead(nullptr, YStr());
    YArc xIn;
    ASSERT_TRUE(xIn.OpenRead(&xStream));
    ASSERT_TRUE(xRead.DoArc(xIn));
    ASSERT_EQ(xRead.m_viLines.NumEntries(), 3);
    EXPECT_EQ(xRead.m_viLines[0], -1);
    EXPECT_EQ(xRead.m_viLines[2], 127);
}

TEST_F(ArchiveTest, ChangedNativeBindingsRefuseTheArchiveAndEmptyTheProcess)
{
    const std::string sFile = SaveProgram();
    CZSLProcess xProcess;
    RegisterNatives(xProcess, true);
    // A class already in the process shows that a refused load also clears what was there before,
    // not just what it had begun to read.
    zsltest::CAsmClass xOld(xProcess, "COld");

    EXPECT_FALSE(ZslArchive::Load(xProcess, sFile.c_str(), NoComponents()));
    EXPECT_EQ(xProcess.GetLastError().GetMessage(),
              "Wrapper Version differs from Binary archive Version, full rebuild is needed!");
    EXPECT_EQ(xProcess.GetTypeMgr().NumScriptSlots(), 0);
    EXPECT_EQ(xProcess.GetTypeMgr().FindTypeByName(YStr("CBase")), -1);
    // Native types belong to the host and stay registered when the script side is emptied.
    EXPECT_EQ(xProcess.GetTypeMgr().FindTypeByName(YStr("CNative")), kiFirstWrapperType);
}

TEST_F(ArchiveTest, MethodNamingAMissingProcedureIsLoggedAndRefused)
{
    const std::string sFile = SaveProgram([](CZSLProcess& p_rxProcess) {
        CClassDesc* pxBase = p_rxProcess.GetTypeMgr().GetClassDesc(8192);
        // The entry is CBase's own slot 4. Its new name and int parameter make the logged text
        // predictable as class, method and parameter types: CBase.Tick@int.
        CMethodEntry* pxEntry = pxBase->m_xMethods.GetOwnEntry(4);
        pxEntry->m_xSignature.m_vxParams.AddEntry(CTypeRef(kiTypeInt, kiQualValue));
        pxEntry->m_xSignature.m_sName = "Tick";
        // The program has only a handful of procedures, so 999 lies far outside the table. Saving
        // accepts it; the check takes place on loading.
        pxEntry->m_iProcId = 999;
    });
    CZSLProcess xProcess;
    RegisterNatives(xProcess, false);

    EXPECT_FALSE(ZslArchive::Load(xProcess, sFile.c_str(), NoComponents()));
    EXPECT_NE(ArcLog().find("internal BC validate Error on: CBase.Tick@int"), std::string::npos) << ArcLog();
    // The process keeps a general message, while the log names the method at fault.
    EXPECT_EQ(xProcess.GetLastError().GetMessage(), "internal (CZSLProcess_BCValidate_failure)");
    EXPECT_EQ(xProcess.GetTypeMgr().NumScriptSlots(), 0);
}

TEST_F(ArchiveTest, SourceListMustMatchTheHostsList)
{
    DynArray<YStr> vsTwo;
    vsTwo.AddEntry(YStr("a.zsl"));
    vsTwo.AddEntry(YStr("b.zsl"));
    DynArray<YStr> vsOne;
    vsOne.AddEntry(YStr("a.zsl"));
    DynArray<YStr> vsRenamed;
    vsRenamed.AddEntry(YStr("a.zsl"));
    // Differs from the stored b.zsl in case alone, which must count as another file.
    vsRenamed.AddEntry(YStr("B.zsl"));

    CZSLProcess xWriter;
    RegisterNatives(xWriter, false);
    BuildProgram(xWriter);
    CSourceListComponent xStored(vsTwo);
    CArchiveComponentList vpxStored;
    vpxStored.AddEntry(&xStored);
    const std::string sFile = File("Game.zbc");
    ASSERT_TRUE(ZslArchive::Save(xWriter, sFile.c_str(), vpxStored));

    struct SCase
    {
        const DynArray<YStr>* m_pkHostList;
        bool m_bAccepted;
    };
    for (const SCase& rkCase : {SCase{&vsTwo, true}, SCase{&vsOne, false}, SCase{&vsRenamed, false}}) {
        CZSLProcess xProcess;
        RegisterNatives(xProcess, false);
        CSourceListComponent xHost(*rkCase.m_pkHostList);
        CArchiveComponentList vpxHost;
        vpxHost.AddEntry(&xHost);
        // With the stored list a.zsl, b.zsl, the equal list is accepted, the shorter one and the
        // one with B.zsl are refused.
        EXPECT_EQ(ZslArchive::Load(xProcess, sFile.c_str(), vpxHost), rkCase.m_bAccepted)
            << rkCase.m_pkHostList->NumEntries();
    }
    // No components on the host side: the count differs.
    CZSLProcess xProcess;
    RegisterNatives(xProcess, false);
    EXPECT_FALSE(ZslArchive::Load(xProcess, sFile.c_str(), NoComponents()));
}

// Damaged programs, each made by one change to the saved process.
TEST_F(ArchiveTest, DamagedProgramsAreRefusedWithoutRunningAnything)
{
    struct SCase
    {
        const char* m_pkWhat;
        std::function<void(CZSLProcess&)> m_fDamage;
    };
    // Builds a damage function that replaces the code of procedure 0 by raw words. The pointer is
    // captured by value, which is fine for the string literals used below since they outlive the
    // lambda.
    const auto AddCode = [](const char* p_pkCode) {
        return [p_pkCode](CZSLProcess& p_rxProcess) {
            // The cases assume that this is the first method of CBase: its pool holds one
            // constant, so LDCONST 5 is out of range, as is LDRCONST 1 into the pool of 8192.
            auto* pxProc = p_rxProcess.GetProcTable().Get(0);
            pxProc->m_viCode.Clear();
            for (uint32_t iWord : zsltest::Asm(p_pkCode)) {
                pxProc->m_viCode.AddEntry(iWord);
            }
        };
    };
    const std::vector<SCase> vxCases = {
        {"jump past the end", AddCode("JMP 100\nRET")},
        {"jump into an extra word", AddCode("JMP 1\nRET")},
        {"local call outside", AddCode("LCALL 0, 77\nRET")},
        {"unknown opcode", AddCode(".word 0x7E0000\nRET")},
        {"missing extra word", AddCode("NOP\n.word 0x3C0000")},
        {"unknown type id", AddCode("CALLSTATIC 9000, 3\nRET")},
        {"constant index outside own pool", AddCode("LDCONST 5\nRET")},
        {"constant index outside other pool", AddCode("LDRCONST 1, 8192\nRET")},
        {"base chain loop",
         [](CZSLProcess& p_rxProcess) { p_rxProcess.GetTypeMgr().GetClassDesc(8192)->m_iBaseTypeId = 8193; }},
        {"base that does not exist",
         [](CZSLProcess& p_rxProcess) { p_rxProcess.GetTypeMgr().GetClassDesc(8193)->m_iBaseTypeId = 300; }},
        {"type id out of order",
         [](CZSLProcess& p_rxProcess) { p_rxProcess.GetTypeMgr().GetClassDesc(8193)->m_iTypeId = 8200; }},
        {"inherited member count off",
         [](CZSLProcess& p_rxProcess) { p_rxProcess.GetTypeMgr().GetClassDesc(8193)->m_iInheritedMembers = 0; }},
        {"member of unknown type",
         [](CZSLProcess& p_rxProcess) {
             p_rxProcess.GetTypeMgr().GetClassDesc(8192)->m_vxMembers[0].m_xType.m_iTypeId = 5000;
         }},
    };
    for (const SCase& rkCase : vxCases) {
        // Without this the log of an earlier case would satisfy the check for a non-empty log
        // below.
        tltest::CLogCapture::Clear();
        // Saving is expected to succeed even for a damaged program, so that the refusal comes from
        // Load.
        const std::string sFile = SaveProgram(rkCase.m_fDamage);
        CZSLProcess xProcess;
        RegisterNatives(xProcess, false);
        EXPECT_FALSE(ZslArchive::Load(xProcess, sFile.c_str(), NoComponents())) << rkCase.m_pkWhat;
        EXPECT_FALSE(ArcLog().empty()) << rkCase.m_pkWhat;
        EXPECT_TRUE(xProcess.GetLastError().HasError()) << rkCase.m_pkWhat;
        EXPECT_EQ(xProcess.GetTypeMgr().NumScriptSlots(), 0) << rkCase.m_pkWhat;
        EXPECT_EQ(xProcess.GetProcTable().GetSlotCount(), 0) << rkCase.m_pkWhat;
    }
}

// Damaged files, each made from the bytes of a good one.
TEST_F(ArchiveTest, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> viGood = ReadDecompressed(SaveProgram());
    ASSERT_GT(viGood.size(), 40u);
    // Returns a copy of the good file with one 32-bit word replaced, lowest byte first. The size
    // check above covers the highest offset used, 24 + 3.
    const auto Patched = [&](size_t p_iPos, uint32_t p_iValue) {
        std::vector<uint8_t> viBytes = viGood;
        for (int i = 0; i < 4; ++i) {
            viBytes[p_iPos + i] = static_cast<uint8_t>(p_iValue >> (8 * i));
        }
        return viBytes;
    };
    // version, components, digest, then the class count.
    const size_t iClassCount = 4 + 4 + 16;
    std::vector<uint8_t> viBadGzip = ReadRaw(File("Game.zbc"));
    // Leaves the gzip header and the 8 trailing bytes as they are, so the file is still taken for
    // gzip and the damage shows up while unpacking. XOR with a non-zero value changes each byte it
    // touches.
    for (size_t i = 12; i < viBadGzip.size() - 8; ++i) {
        viBadGzip[i] = static_cast<uint8_t>(viBadGzip[i] ^ 0x5A);
    }
    struct SCase
    {
        const char* m_pkWhat;
        std::vector<uint8_t> m_viBytes;
    };
    const std::vector<SCase> vxCases = {
        {"empty file", {}},
        {"other version", Patched(0, 8)},
        {"class count past the end", Patched(iClassCount, 1000)},
        {"class count beyond any program", Patched(iClassCount, 0x7FFFFFFF)},
        {"negative class count", Patched(iClassCount, 0xFFFFFFFF)},
        {"truncated in the classes", std::vector<uint8_t>(viGood.begin(), viGood.begin() + 60)},
        {"truncated in the procedures", std::vector<uint8_t>(viGood.begin(), viGood.end() - 6)},
        {"damaged gzip body", viBadGzip},
    };
    for (const SCase& rkCase : vxCases) {
        // One name serves for all cases, since WriteRaw truncates the file when it opens it.
        const std::string sFile = File("damaged.zbc");
        WriteRaw(sFile, rkCase.m_viBytes);
        CZSLProcess xProcess;
        RegisterNatives(xProcess, false);
        EXPECT_FALSE(ZslArchive::Load(xProcess, sFile.c_str(), NoComponents())) << rkCase.m_pkWhat;
        EXPECT_EQ(xProcess.GetTypeMgr().NumScriptSlots(), 0) << rkCase.m_pkWhat;
        EXPECT_EQ(xProcess.GetProcTable().GetSlotCount(), 0) << rkCase.m_pkWhat;
    }
}

TEST_F(ArchiveTest, MissingFileOrUnwritablePathFails)
{
    CZSLProcess xProcess;
    RegisterNatives(xProcess, false);
    EXPECT_FALSE(ZslArchive::Load(xProcess, File("none.zbc").c_str(), NoComponents()));
    // The directories in this path don't exist, so the file can't be created.
    EXPECT_FALSE(ZslArchive::Save(xProcess, File("no/such/dir/Game.zbc").c_str(), NoComponents()));
}

TEST_F(ArchiveTest, LoadingOverAProgramReplacesIt)
{
    const std::string sFile = SaveProgram();
    CZSLProcess xProcess;
    RegisterNatives(xProcess, false);
    // COld is the first script class here and so occupies the id that the archive gives to CBase.
    // Loading has to drop it before 8192 can be CBase.
    zsltest::CAsmClass xOld(xProcess, "COld");
    ASSERT_TRUE(xOld.AddMethod(3, "RET"));

    ASSERT_TRUE(ZslArchive::Load(xProcess, sFile.c_str(), NoComponents())) << ArcLog();
    EXPECT_EQ(xProcess.GetTypeMgr().FindTypeByName(YStr("COld")), -1);
    EXPECT_EQ(xProcess.GetTypeMgr().FindTypeByName(YStr("CBase")), 8192);
}

}  // namespace
