/*
 * Tests the naming check for script members, parameters and locals, and the shared table of
 * built-in type references. A case goes through Check, which picks the checker for the kind of
 * variable; a rejected name returns false and leaves a line of text that Violations reads back.
 * The mask, the switch and the collected violations live outside the fixture, so SetUp and
 * TearDown both reset them. The table test needs the holder count to be zero when it starts.
 */
#include "testing/tlLogCapture.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zslcChecks.h"
#include "zslcMessages.h"
#include "zslcPrefixCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class EKind
{
    Member,
    StaticMember,
    Param,
    Local
};

// The array part is a plain value and the element at index 0 carries the qualifier, which is why
// an array of pointers is spelled with a before p, as in m_apx.
CTypePart ArrayOf(int32_t p_iElementId, int32_t p_iElementQualifier)
{
    CTypePart xType(kiTypeArray, kiQualValue);
    xType.SetElementPart(0, CTypePart(p_iElementId, p_iElementQualifier));
    return xType;
}

class PrefixCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPrefixCheckMask(kiPrefixCheckAll);
        SetPrefixChecksEnabled(true);
        ZslcClearPrefixViolations();
        // The name table below refers to this type by the literal 300, so id and prefix have to
        // change together with its rows.
        m_iWidget = m_xProcess.GetTypeMgr().RegisterWrapperType("CWidget", 300);
        m_xProcess.GetTypeMgr().SetTypePrefix(m_iWidget, "wdg");
    }
    // Runs after a failed test too, so a narrowed mask or a disabled switch does not leak into the
    // next one.
    void TearDown() override
    {
        SetPrefixCheckMask(kiPrefixCheckAll);
        SetPrefixChecksEnabled(true);
        ZslcClearPrefixViolations();
    }
    // Returns the checker's own verdict. The line defaults to 41, which is why the expected texts
    // start with a.zsl(41).
    bool Check(EKind p_eKind, const char* p_pkName, const CTypePart& p_krType, int32_t p_iLine = 41)
    {
        const CTypeMgr* pkTypes = &m_xProcess.GetTypeMgr();
        switch (p_eKind) {
        case EKind::Member:
            return CheckMemberPrefix(pkTypes, p_pkName, false, p_krType, "a.zsl", p_iLine);
        case EKind::StaticMember:
            return CheckMemberPrefix(pkTypes, p_pkName, true, p_krType, "a.zsl", p_iLine);
        case EKind::Param:
            return CheckParamPrefix(pkTypes, p_pkName, p_krType, "a.zsl", p_iLine);
        default:
            return CheckLocalPrefix(pkTypes, p_pkName, p_krType, "a.zsl", p_iLine);
        }
    }
    static std::string Violations()
    {
        YStr sText;
        GetCompilerErrorText(sText);
        return sText.c_str();
    }

    CZSLProcess m_xProcess;
    int32_t m_iWidget = -1;
};

TEST_F(PrefixCheckTest, NamesPassOrGetTheirViolationLine)
{
    const int32_t kiScriptType = 9000;  // no registered prefix
    struct SCase
    {
        EKind m_eKind;
        const char* m_pkName;
        CTypePart m_xType;
        const char* m_pkViolation;  // null: passes
    };
    // The expected prefix reads from left to right: scope, a for an array, p or r for the
    // qualifier, then the type letters, so a member pointer to a string gives m_ + p + s. A
    // reference parameter may start with p_r or po_r, a value parameter only with p_, so po_bDone
    // fails. Locals drop the r of a reference, which is why rx has to become x.
    const SCase kaxCases[] = {
        {EKind::Member, "m_iCount", CTypePart(kiTypeInt, kiQualValue), nullptr},
        {EKind::StaticMember, "ms_iCount", CTypePart(kiTypeInt, kiQualValue), nullptr},
        {EKind::StaticMember, "m_iCount", CTypePart(kiTypeInt, kiQualValue),
         "a.zsl(41) : invalid prefix of member variable m_iCount. must be ms_i\n"},
        {EKind::Member, "m_psName", CTypePart(kiTypeString, kiQualPointer), nullptr},
        {EKind::Member, "m_sName", CTypePart(kiTypeString, kiQualPointer),
         "a.zsl(41) : invalid prefix of member variable m_sName. must be m_ps\n"},
        {EKind::Member, "m_apxItems", ArrayOf(kiScriptType, kiQualPointer), nullptr},
        {EKind::Member, "m_axItems", ArrayOf(kiScriptType, kiQualPointer),
         "a.zsl(41) : invalid prefix of member variable m_axItems. must be m_apx\n"},
        {EKind::Member, "m_dwFlags", CTypePart(kiTypeBitset, kiQualValue), nullptr},
        {EKind::Member, "m_vPos", CTypePart(kiTypeVec3, kiQualValue), nullptr},
        {EKind::Member, "m_mRot", CTypePart(kiTypeMat4, kiQualValue), nullptr},
        {EKind::Member, "m_rfScale", CTypePart(kiTypeReal, kiQualReference), nullptr},
        {EKind::Member, "m_pwdgMain", CTypePart(300, kiQualPointer), nullptr},
        {EKind::Member, "m_pxMain", CTypePart(300, kiQualPointer),
         "a.zsl(41) : invalid prefix of member variable m_pxMain. must be m_pwdg\n"},
        {EKind::Param, "p_cKey", CTypePart(kiTypeChar, kiQualValue), nullptr},
        {EKind::Param, "p_riCount", CTypePart(kiTypeInt, kiQualReference), nullptr},
        {EKind::Param, "po_riCount", CTypePart(kiTypeInt, kiQualReference), nullptr},
        {EKind::Param, "p_iCount", CTypePart(kiTypeInt, kiQualReference),
         "a.zsl(41) : invalid prefix of parameter variable p_iCount. must be po_ri or p_ri\n"},
        {EKind::Param, "po_bDone", CTypePart(kiTypeBool, kiQualValue),
         "a.zsl(41) : invalid prefix of parameter variable po_bDone. must be p_b\n"},
        {EKind::Param, "p_", CTypePart(kiTypeBool, kiQualValue),
         "a.zsl(41) : invalid prefix of parameter variable p_. must be p_b\n"},
        {EKind::Local, "k", CTypePart(kiTypeInt, kiQualValue), nullptr},
        {EKind::Local, "nC", CTypePart(kiTypeInt, kiQualValue), nullptr},
        {EKind::Local, "iCount", CTypePart(kiTypeInt, kiQualValue), nullptr},
        {EKind::Local, "q", CTypePart(kiTypeInt, kiQualValue),
         "a.zsl(41) : invalid prefix of local variable q. must be i\n"},
        // The counter names are for plain ints only.
        {EKind::Local, "k", CTypePart(kiTypeInt, kiQualPointer),
         "a.zsl(41) : invalid prefix of local variable k. must be pi\n"},
        {EKind::Local, "k", ArrayOf(kiTypeInt, kiQualValue),
         "a.zsl(41) : invalid prefix of local variable k. must be ai\n"},
        {EKind::Local, "rx", CTypePart(kiScriptType, kiQualReference),
         "a.zsl(41) : invalid prefix of local variable rx. must be x\n"},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        // Violations pile up across calls, so without this the text of a rejected row would stand
        // in front of the next one.
        ZslcClearPrefixViolations();
        // Verdict and text are checked apart, so a name rejected silently or accepted with a
        // message fails its row.
        EXPECT_EQ(Check(krCase.m_eKind, krCase.m_pkName, krCase.m_xType), krCase.m_pkViolation == nullptr);
        EXPECT_EQ(Violations(), krCase.m_pkViolation == nullptr ? "" : krCase.m_pkViolation);
    }
}

TEST_F(PrefixCheckTest, MaskAndSwitchSelectWhatIsChecked)
{
    const CTypePart xInt(kiTypeInt, kiQualValue);
    // Parameters are left out of the mask: the same bad name passes for them unrecorded, so three
    // calls give two violations.
    SetPrefixCheckMask(kiPrefixCheckMembers | kiPrefixCheckLocals);
    EXPECT_FALSE(Check(EKind::Member, "count", xInt));
    EXPECT_TRUE(Check(EKind::Param, "count", xInt));
    EXPECT_FALSE(Check(EKind::Local, "count", xInt));
    EXPECT_EQ(ZslcPrefixViolationCount(), 2);

    // The switch overrides the mask, which still includes members. Violations found earlier stay
    // counted.
    SetPrefixChecksEnabled(false);
    EXPECT_TRUE(Check(EKind::Member, "count", xInt));
    EXPECT_EQ(ZslcPrefixViolationCount(), 2);
}

TEST_F(PrefixCheckTest, ViolationsAccumulateWithTheParsersLineNumber)
{
    const CTypePart xInt(kiTypeInt, kiQualValue);
    Check(EKind::Member, "a", xInt, 0);
    Check(EKind::Local, "b", xInt, 7);
    EXPECT_EQ(Violations(), "a.zsl(0) : invalid prefix of member variable a. must be m_i\n"
                            "a.zsl(7) : invalid prefix of local variable b. must be i\n");
}

TEST_F(PrefixCheckTest, TypeLettersFallBackToRegisteredPrefixThenX)
{
    const CTypeMgr* pkTypes = &m_xProcess.GetTypeMgr();
    // Real and mat2 have letters of their own, the widget gets what SetUp registered, and rect has
    // neither and ends at x.
    EXPECT_STREQ(GetTypePrefix(pkTypes, kiTypeReal).c_str(), "f");
    EXPECT_STREQ(GetTypePrefix(pkTypes, kiTypeMat2).c_str(), "m");
    EXPECT_STREQ(GetTypePrefix(pkTypes, m_iWidget).c_str(), "wdg");
    EXPECT_STREQ(GetTypePrefix(pkTypes, kiTypeRect).c_str(), "x");
    // Without a type manager there is no registered prefix to look up, so even the widget becomes
    // x.
    EXPECT_STREQ(GetTypePrefix(nullptr, m_iWidget).c_str(), "x");
}

TEST(BuiltinTypeRefsTest, OneSharedTableWhileAnyCompilerHoldsIt)
{
    ASSERT_EQ(CVSignatureHash::NumHolders(), 0);
    EXPECT_EQ(CVSignatureHash::Get(0), nullptr);
    // Two holders are needed to show that the first release leaves the table alive and the second
    // drops it.
    CVSignatureHash::Acquire();
    CVSignatureHash::Acquire();
    const CTypeRef* pkFirst = CVSignatureHash::Get(CVSignatureHash::kiIntReference);
    ASSERT_NE(pkFirst, nullptr);
    // Filling again while it exists keeps the table the holders point into
    // and warns on the script channel.
    {
        const tltest::CLogCapture xLog;
        CVSignatureHash::InitData();
        EXPECT_EQ(xLog.Lines(), (std::vector<std::string>{
                                    "Zsl WARN :CVSignatureHash: Performance Warning: InitData() was called twice!\n"}));
    }
    // The address has to be the same, not just the content, because pointers handed out earlier
    // must survive the second fill.
    EXPECT_EQ(CVSignatureHash::Get(CVSignatureHash::kiIntReference), pkFirst);
    struct SCase
    {
        int32_t m_iIndex;
        int32_t m_iTypeId;
        int32_t m_iQualifier;
    };
    // Entries are addressed by index, so the rows pin positions: an entry inserted in the middle
    // would move the real pointer away from 5.
    const SCase kaxCases[] = {{0, kiTypeVoid, kiQualValue},    {3, kiTypeInt, kiQualReference},
                              {5, kiTypeReal, kiQualPointer},  {13, kiTypeString, kiQualPointer},
                              {17, kiTypeVec3, kiQualPointer}, {25, kiTypeMat4, kiQualPointer},
                              {30, kiTypeColor, kiQualValue},  {32, kiTypeProcRef, kiQualValue}};
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_iIndex);
        const CTypeRef* pkEntry = CVSignatureHash::Get(krCase.m_iIndex);
        ASSERT_NE(pkEntry, nullptr);
        EXPECT_EQ(pkEntry->m_iTypeId, krCase.m_iTypeId);
        EXPECT_EQ(pkEntry->m_iQualifier, krCase.m_iQualifier);
    }
    EXPECT_EQ(CVSignatureHash::Get(CVSignatureHash::kiNumEntries), nullptr);
    CVSignatureHash::Release();
    EXPECT_NE(CVSignatureHash::Get(0), nullptr);
    CVSignatureHash::Release();
    EXPECT_EQ(CVSignatureHash::Get(0), nullptr);
    CVSignatureHash::Release();  // an extra release is harmless
    // Three releases for two acquires leave 0 and not -1, so a later Acquire counts from zero
    // again.
    EXPECT_EQ(CVSignatureHash::NumHolders(), 0);
}

}  // namespace
