/*
 * Checks how the type manager swaps class descriptors during a rebuild and how it decides which
 * source files need compiling again. The first fixture sets a live descriptor aside, installs a
 * successor and then either commits or rolls back, watching which descriptor and which procedures
 * survive. The second works on real files in a temporary directory and compares their write times
 * with the stored records. In both, the order matters: the old state must be recorded before the
 * new one replaces it.
 */
#include "testing/tlTempDir.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsltest/ZslAsm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

class TypeMgrRebuildTest : public ::testing::Test
{
protected:
    CTypeMgr& Types() { return m_xProcess.GetTypeMgr(); }

    // What the compiler does for a class marked for rebuild: the previous
    // descriptor goes aside, a new one of the next generation goes live.
    CScriptClassDesc* Rebuild(int32_t p_iTypeId, bool p_bSameMembers)
    {
        // Stays readable after the swap below, since the pending entry keeps it until commit or
        // rollback.
        const CClassDesc* pkOld = Types().GetClassDesc(p_iTypeId);
        auto* pxNew = new CScriptClassDesc(&m_xProcess);
        pxNew->m_sName = pkOld->m_sName;
        pxNew->m_iTypeId = p_iTypeId;
        pxNew->m_iGeneration = pkOld->m_iGeneration + 1;
        pxNew->m_vxMembers = pkOld->m_vxMembers;
        // One extra member is enough to make the new member list differ from the old one, which
        // validation has to notice.
        if (!p_bSameMembers) {
            CClassMember xMember;
            xMember.m_sName = "m_iAdded";
            xMember.m_xType = CTypePart(kiTypeInt, kiQualValue);
            pxNew->m_vxMembers.AddEntry(xMember);
        }
        // Four slots make index 3, used just below, a valid one.
        pxNew->m_xMethods.SetSlotCount(4);
        auto* pxProc = new CProcCode(pxNew, YStr("new"));
        // The descriptor stores only the id of the procedure; the code itself sits in the
        // process's table. That is why the tests look ids up there to see what was dropped.
        pxNew->m_xMethods.NewEntry(3)->m_iProcId = m_xProcess.GetProcTable().Add(pxProc);
        // Must come before SetClassDesc, because it sets aside whatever is live at that moment.
        // The other way round the new descriptor would be saved and the old one lost.
        EXPECT_TRUE(Types().AddPendingType(p_iTypeId));
        EXPECT_TRUE(Types().SetClassDesc(p_iTypeId, pxNew));
        return pxNew;
    }

    CZSLProcess m_xProcess;
};

TEST_F(TypeMgrRebuildTest, RollbackRestoresThePreviousDescriptorAndKeepsNewClasses)
{
    zsltest::CAsmClass xKept(m_xProcess, "CKept");
    xKept.AddMember("m_iValue", kiTypeInt);
    ASSERT_TRUE(xKept.AddMethod(3, "RET"));
    const int32_t iOldProc = xKept.GetDesc()->m_xMethods.GetProcID(3);
    CScriptClassDesc* pxNew = Rebuild(xKept.GetTypeId(), false);
    // Both ids are read before the rollback, since the new descriptor must not be used after it.
    const int32_t iNewProc = pxNew->m_xMethods.GetProcID(3);
    // Added while the rebuild is pending. It has no previous descriptor to go back to and has to
    // survive the rollback.
    zsltest::CAsmClass xAdded(m_xProcess, "CAdded");

    EXPECT_TRUE(Types().HasPendingEntry(xKept.GetTypeId()));
    EXPECT_EQ(Types().GetPendingEntry(xKept.GetTypeId())->m_pxDesc, xKept.GetDesc());
    Types().RollbackPendingClasses();

    EXPECT_EQ(Types().GetClassDesc(xKept.GetTypeId()), xKept.GetDesc());
    // The rebuilt descriptor had generation 1, so 0 shows that the first one is live again.
    EXPECT_EQ(Types().GetClassDesc(xKept.GetTypeId())->m_iGeneration, 0);
    EXPECT_NE(m_xProcess.GetProcTable().Get(iOldProc), nullptr);
    EXPECT_EQ(m_xProcess.GetProcTable().Get(iNewProc), nullptr);
    EXPECT_EQ(Types().FindTypeByName(YStr("CAdded")), xAdded.GetTypeId());
    EXPECT_FALSE(Types().HasPendingEntry(xKept.GetTypeId()));
    EXPECT_EQ(Types().NumPendingEntries(), 0);
}

TEST_F(TypeMgrRebuildTest, CommitDropsThePreviousDescriptorsWithTheirProcedures)
{
    zsltest::CAsmClass xA(m_xProcess, "CA");
    ASSERT_TRUE(xA.AddMethod(3, "RET"));
    zsltest::CAsmClass xB(m_xProcess, "CB");
    // Read before the commit, which drops the old descriptor that xA.GetDesc() points to.
    const int32_t iOldProc = xA.GetDesc()->m_xMethods.GetProcID(3);
    CScriptClassDesc* pxNewA = Rebuild(xA.GetTypeId(), true);
    Rebuild(xB.GetTypeId(), true);

    // A second request would set the new descriptor aside in place of the original, so it is
    // refused.
    EXPECT_FALSE(Types().AddPendingType(xA.GetTypeId())) << "an id is set aside once";
    Types().CommitPendingClasses();

    EXPECT_EQ(Types().GetClassDesc(xA.GetTypeId()), pxNewA);
    EXPECT_EQ(m_xProcess.GetProcTable().Get(iOldProc), nullptr);
    EXPECT_NE(m_xProcess.GetProcTable().Get(pxNewA->m_xMethods.GetProcID(3)), nullptr);
    // After the commit no entry is left, and 9999, which was never registered, is answered in the
    // same way.
    for (int32_t iTypeId : {xA.GetTypeId(), xB.GetTypeId(), 9999}) {
        EXPECT_FALSE(Types().HasPendingEntry(iTypeId));
    }
}

// Existing instances fit the new descriptor only if the members are the same, so a rebuild that
// adds one must fail validation.
TEST_F(TypeMgrRebuildTest, ValidationRequiresUnchangedMemberLists)
{
    zsltest::CAsmClass xSame(m_xProcess, "CSame");
    xSame.AddMember("m_iValue", kiTypeInt);
    zsltest::CAsmClass xGrown(m_xProcess, "CGrown");
    Rebuild(xSame.GetTypeId(), true);
    CClassDesc* pxOffending = nullptr;
    EXPECT_TRUE(Types().ValidatePendingClasses(&pxOffending));

    CScriptClassDesc* pxGrown = Rebuild(xGrown.GetTypeId(), false);
    EXPECT_FALSE(Types().ValidatePendingClasses(&pxOffending));
    // Names the new descriptor, not the one set aside. CGrown went from no member to one, while
    // CSame kept its single member.
    EXPECT_EQ(pxOffending, pxGrown);
    Types().RollbackPendingClasses();
}

TEST_F(TypeMgrRebuildTest, PendingRequestsForUnknownIdsAreRefused)
{
    // 8192 is where script ids start, but no class has been added to this process yet.
    EXPECT_FALSE(Types().AddPendingType(8192));
    EXPECT_FALSE(Types().AddPendingType(-5));
    EXPECT_EQ(Types().GetPendingEntry(-5), nullptr);
}

class SourceRecordTest : public ::testing::Test
{
protected:
    YStr Path(const char* p_pkName) const { return YStr((m_xDir / p_pkName).string().c_str()); }
    void Touch(const char* p_pkName, int p_iSecondsAgo)
    {
        ASSERT_TRUE(m_xDir.Write(p_pkName, "class C {}"));
        // Sets the write time explicitly. Two calls with 100 and 10 seconds lie 90 seconds apart,
        // so a change is seen however coarse the file system's clock is.
        std::filesystem::last_write_time(m_xDir / p_pkName, std::filesystem::file_time_type::clock::now() -
                                                                std::chrono::seconds(p_iSecondsAgo));
    }
    DynArray<YStr> List(std::initializer_list<YStr> p_xNames)
    {
        DynArray<YStr> vsNames;
        for (const YStr& rkName : p_xNames) {
            vsNames.AddEntry(rkName);
        }
        return vsNames;
    }

    CZSLProcess m_xProcess;
    // Bound to the member above it, so the declaration order of the two must stay.
    CTypeMgr& m_rxTypes = m_xProcess.GetTypeMgr();
    tltest::CTempDir m_xDir{"zslsrc"};
};

TEST_F(SourceRecordTest, FilesCountAsChangedUntilTheirTimeIsStoredAndAfterTheyChange)
{
    Touch("a.zsl", 100);
    const YStr sA = Path("a.zsl");
    EXPECT_FALSE(m_rxTypes.IsSourceFileUnchanged(sA)) << "no record";
    // Creates the record but stores no time, so the file still counts as changed until
    // UpdateSourceTimes has run.
    EXPECT_EQ(m_rxTypes.GetClassRecordIndex(sA), 0);
    EXPECT_FALSE(m_rxTypes.IsSourceFileUnchanged(sA)) << "time reset by the compile";

    EXPECT_EQ(m_rxTypes.UpdateSourceTimes(List({sA})), 1);
    EXPECT_NE(m_rxTypes.GetSourceRecord(0).m_iTime, 0u);
    EXPECT_TRUE(m_rxTypes.IsSourceFileUnchanged(sA));

    Touch("a.zsl", 10);
    EXPECT_FALSE(m_rxTypes.IsSourceFileUnchanged(sA));
    EXPECT_EQ(m_rxTypes.GetClassRecordIndex(sA), 0) << "the same name keeps its record";
}

TEST_F(SourceRecordTest, DeletedFileCountsAsChangedAndStoresTimeZero)
{
    Touch("gone.zsl", 100);
    const YStr sGone = Path("gone.zsl");
    m_rxTypes.GetClassRecordIndex(sGone);
    m_rxTypes.UpdateSourceTimes(List({sGone}));
    ASSERT_TRUE(m_rxTypes.IsSourceFileUnchanged(sGone));

    std::filesystem::remove(m_xDir / "gone.zsl");
    EXPECT_FALSE(m_rxTypes.IsSourceFileUnchanged(sGone));
    // The record itself stays; only its time falls back to zero.
    m_rxTypes.UpdateSourceTimes(List({sGone}));
    EXPECT_EQ(m_rxTypes.GetSourceRecord(0).m_iTime, 0u);
}

TEST_F(SourceRecordTest, ChangedFilesAreMergedIntoTheSortedList)
{
    for (const char* pkName : {"b.zsl", "c.zsl", "d.zsl", "e.zsl"}) {
        Touch(pkName, 100);
        m_rxTypes.GetClassRecordIndex(Path(pkName));
    }
    // From here all four files count as unchanged, until two of them are altered below.
    m_rxTypes.UpdateSourceTimes(List({Path("b.zsl"), Path("c.zsl"), Path("d.zsl"), Path("e.zsl")}));
    Touch("c.zsl", 10);
    std::filesystem::remove(m_xDir / "e.zsl");

    // "D.ZSL" is d.zsl ignoring case: not added twice.
    const YStr sUpperD = YStr((m_xDir / "D.ZSL").string().c_str());
    // Given unsorted on purpose; a.zsl and z.zsl have no record and stay because the caller listed
    // them.
    DynArray<YStr> vsFiles = List({Path("z.zsl"), sUpperD, Path("a.zsl")});
    m_rxTypes.AddChangedSourceFiles(vsFiles);

    // Three listed names plus c.zsl, which is newer, and e.zsl, which is gone. b.zsl is unchanged
    // and not added.
    ASSERT_EQ(vsFiles.NumEntries(), 5);
    EXPECT_EQ(vsFiles[0], Path("a.zsl"));
    EXPECT_EQ(vsFiles[1], Path("c.zsl"));
    // The order ignores case: by byte value 'D' (68) would come before 'a' (97). The caller's
    // spelling is kept.
    EXPECT_EQ(vsFiles[2], sUpperD);
    EXPECT_EQ(vsFiles[3], Path("e.zsl"));
    EXPECT_EQ(vsFiles[4], Path("z.zsl"));
}

}  // namespace
