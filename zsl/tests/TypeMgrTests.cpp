/*
 * Checks how the type manager hands out ids, resolves names and writes types as text. Wrapper
 * types bring their own id, which must lie in a fixed range, while script types get the next free
 * one above it. Each test starts with a fresh process, so the expected script ids can be stated
 * exactly. Several tests remove a type and look again, because ids and names follow different
 * rules after a removal.
 */
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

namespace {

class TypeMgrTest : public ::testing::Test
{
protected:
    int32_t AddClass(const char* p_pkName)
    {
        // The descriptor is made first and handed over with its name; the id that comes back is
        // then written into it. The tests never delete it themselves.
        auto* pxDesc = new CClassDesc(&m_xProcess);
        pxDesc->m_sName = p_pkName;
        pxDesc->m_iTypeId = Types().AddScriptType(YStr(p_pkName), pxDesc);
        return pxDesc->m_iTypeId;
    }
    CTypeMgr& Types() { return m_xProcess.GetTypeMgr(); }

    CZSLProcess m_xProcess;
};

TEST_F(TypeMgrTest, WrapperIdsOutsideTheirRangeAreRefusedWithTheInternalError)
{
    struct CCase
    {
        int32_t m_iTypeId;
        bool m_bAccepted;
    };
    // Both edges are tested from both sides: 256 and 8191 are the first and last accepted ids.
    const CCase kaxCases[] = {{255, false}, {256, true}, {8191, true}, {8192, false}, {-5, false}};
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_iTypeId);
        // An error left by a refused id would otherwise make the next accepted row fail.
        m_xProcess.GetLastError().Clear();
        const YStr sName = YStr::Create("CWrap%d", rkCase.m_iTypeId);
        const int32_t iResult = Types().RegisterWrapperType(sName, rkCase.m_iTypeId);
        if (rkCase.m_bAccepted) {
            EXPECT_EQ(iResult, rkCase.m_iTypeId);
            EXPECT_EQ(Types().FindTypeByName(sName), rkCase.m_iTypeId);
            EXPECT_FALSE(m_xProcess.GetLastError().HasError());
        } else {
            EXPECT_EQ(iResult, kiTypeNone);
            // A refused registration must not leave its name behind.
            EXPECT_EQ(Types().FindTypeByName(sName), kiTypeNone);
            EXPECT_EQ(m_xProcess.GetLastError().GetMessage(),
                      YStr("(Wrapper) <unknown file>: 0: internal error: TypeID exceeds TO_Wrapper boundaries !"));
        }
    }
}

TEST_F(TypeMgrTest, NameLookupIsCaseSensitive)
{
    ASSERT_EQ(Types().RegisterWrapperType(YStr("CWindow"), 300), 300);
    EXPECT_EQ(Types().FindTypeByName(YStr("void")), kiTypeVoid);
    EXPECT_EQ(Types().FindTypeByName(YStr("Void")), kiTypeNone);
    EXPECT_EQ(Types().FindTypeByName(YStr("VOID")), kiTypeNone);
    EXPECT_EQ(Types().FindTypeByName(YStr("CWindow")), 300);
    EXPECT_EQ(Types().FindTypeByName(YStr("cwindow")), kiTypeNone);
    EXPECT_EQ(Types().FindTypeByName(YStr()), kiTypeNone);
}

// For scope "A.B" and name "C" the order is "A.B.C", then "A.C", then "C". The classes are added
// from the outside in, so that each new one has to take over from the last.
TEST_F(TypeMgrTest, ScopedLookupTriesTheInnermostScopeFirstThenOutward)
{
    EXPECT_EQ(Types().FindTypeInScope(YStr("A.B"), YStr("C")), kiTypeNone);
    const int32_t iBare = AddClass("C");
    EXPECT_EQ(Types().FindTypeInScope(YStr("A.B"), YStr("C")), iBare);
    const int32_t iOuter = AddClass("A.C");
    EXPECT_EQ(Types().FindTypeInScope(YStr("A.B"), YStr("C")), iOuter);
    const int32_t iInner = AddClass("A.B.C");
    EXPECT_EQ(Types().FindTypeInScope(YStr("A.B"), YStr("C")), iInner);
    // With an empty scope just the bare name is tried, even though longer matches exist by now.
    EXPECT_EQ(Types().FindTypeInScope(YStr(), YStr("C")), iBare);
    // A scope whose only dot leads has nothing outside it but the bare name.
    EXPECT_EQ(Types().FindTypeInScope(YStr(".B"), YStr("C")), iBare);
    // A removed nested class is passed by.
    EXPECT_TRUE(Types().RemoveScriptType(iInner));
    EXPECT_EQ(Types().FindTypeInScope(YStr("A.B"), YStr("C")), iOuter);
}

// A stored id must not come to mean another class later, so a removed slot stays empty: CFirst had
// 8192 and CSecond gets 8193.
TEST_F(TypeMgrTest, RemovedScriptIdsAreNotHandedOutAgain)
{
    const int32_t iFirst = AddClass("CFirst");
    EXPECT_EQ(iFirst, kiFirstScriptType);
    // Built-in types cannot be removed this way.
    EXPECT_FALSE(Types().RemoveScriptType(kiTypeString));
    EXPECT_TRUE(Types().RemoveScriptType(iFirst));
    EXPECT_FALSE(Types().IsTypeIDValid(iFirst));
    EXPECT_EQ(Types().FindTypeByName(YStr("CFirst")), kiTypeNone);
    EXPECT_EQ(AddClass("CSecond"), iFirst + 1);
    EXPECT_FALSE(Types().RemoveScriptType(iFirst));
}

// The name now leads to the newer id. Removing the older type may drop the name only if it still
// points to that older id.
TEST_F(TypeMgrTest, RemovingATypeKeepsItsNameWhenALaterTypeTookIt)
{
    const int32_t iOld = AddClass("CTaken");
    const int32_t iNew = AddClass("CTaken");
    EXPECT_TRUE(Types().RemoveType(iOld));
    EXPECT_EQ(Types().FindTypeByName(YStr("CTaken")), iNew);
}

// Ids are set out of order and 400 is set twice; the later prefix "as" wins over "h". An id
// without a prefix answers an empty string.
TEST_F(TypeMgrTest, PrefixesStaySortedByIdWithTheNewestFirst)
{
    Types().SetTypePrefix(400, YStr("h"));
    Types().SetTypePrefix(300, YStr("q"));
    Types().SetTypePrefix(400, YStr("as"));
    EXPECT_EQ(Types().GetTypePrefix(400), YStr("as"));
    EXPECT_EQ(Types().GetTypePrefix(300), YStr("q"));
    EXPECT_TRUE(Types().GetTypePrefix(500).IsEmpty());
}

TEST_F(TypeMgrTest, TextFormsOfTypes)
{
    const int32_t iMap = AddClass("CMapInfoList");
    CTypeRef xParam(iMap, kiQualReference);
    xParam.m_sIdent = "po_xrMapInfoList";
    EXPECT_EQ(Types().FormatDeclaration(xParam), YStr("ref CMapInfoList po_xrMapInfoList"));
    EXPECT_EQ(Types().FormatTypeRef(CTypePart(iMap, kiQualPointer)), YStr("^CMapInfoList"));
    EXPECT_EQ(Types().FormatTypeRef(CTypePart(kiTypeInt, kiQualValue)), YStr("int"));
    // The fallback text has no angle brackets here, unlike the one from GetTypeName in the next
    // check.
    EXPECT_EQ(Types().FormatTypeRef(CTypePart(9999, kiQualValue)), YStr("unknown type"));
    EXPECT_EQ(Types().GetTypeName(-1), YStr("<unknown type>"));
    EXPECT_EQ(Types().GetTypeName(kiTypeNull), YStr("null"));

    CTypePart xProcRef(kiTypeProcRef, kiQualValue);
    DynArray<CTypePart> vxEntries;
    // The first entry of a signature is the return type and the parameters follow, hence
    // "void@string".
    vxEntries.AddEntry(CTypePart(kiTypeVoid, kiQualValue));
    vxEntries.AddEntry(CTypePart(kiTypeString, kiQualValue));
    xProcRef.SetSignaturePart(vxEntries);
    EXPECT_EQ(Types().GetSignatureTypeText(xProcRef, true), YStr("procref<void@string>"));
    EXPECT_EQ(Types().GetSignatureTypeText(xProcRef, false), YStr("procref"));
}

TEST_F(TypeMgrTest, GlobalWrapperIdMapAnswersMinusOneForUnknownIds)
{
    EXPECT_EQ(Types().GetTypeFromGlobalTypeID(0), kiTypeNone);
    EXPECT_TRUE(Types().MapGlobalTypeID(2500, 300));
    EXPECT_EQ(Types().GetTypeFromGlobalTypeID(2500), 300);
    // Mapping 2500 leaves the ids below it unmapped, and they must not read as a valid type.
    EXPECT_EQ(Types().GetTypeFromGlobalTypeID(2499), kiTypeNone);
    EXPECT_EQ(Types().GetTypeFromGlobalTypeID(-1), kiTypeNone);
    EXPECT_FALSE(Types().MapGlobalTypeID(-1, 300));
    // The limit itself is already out of range.
    EXPECT_FALSE(Types().MapGlobalTypeID(CTypeMgr::kiMaxGlobalId, 300));
}

TEST_F(TypeMgrTest, ReferenceHandlingBySimpleScriptAndNativeTypes)
{
    EXPECT_FALSE(Types().IsHandledByReference(kiTypeInt));
    EXPECT_TRUE(Types().IsHandledByReference(AddClass("CScripted")));
    EXPECT_FALSE(Types().IsHandledByReference(kiTypeString));
    // No type is registered under 500, and the answer is simply false.
    EXPECT_FALSE(Types().IsHandledByReference(500));
}

TEST_F(TypeMgrTest, BuiltinInstanceTypesHaveTheirDescriptorsFromTheStart)
{
    for (int32_t iTypeId = kiTypeVoid; iTypeId <= kiTypeProcRef; ++iTypeId) {
        const CClassDesc* pkDesc = Types().GetClassDesc(iTypeId);
        // Depends on the order of the type constants: those below kiTypeVec2 are simple types
        // without a descriptor, and from there up to kiTypeProcRef each has one.
        EXPECT_EQ(pkDesc != nullptr, iTypeId >= kiTypeVec2) << iTypeId;
        if (pkDesc != nullptr) {
            EXPECT_EQ(pkDesc->m_sName, Types().GetTypeName(iTypeId)) << iTypeId;
        }
    }
}

TEST_F(TypeMgrTest, ResetNumbersTheNextProgramFrom8192Again)
{
    AddClass("COld");
    AddClass("COlder");
    // Unlike removing single classes, a reset starts the numbering over. COld and COlder had 8192
    // and 8193, and CNew gets 8192 again.
    m_xProcess.Reset();
    EXPECT_EQ(Types().NumScriptSlots(), 0);
    EXPECT_EQ(AddClass("CNew"), kiFirstScriptType);
}

}  // namespace
