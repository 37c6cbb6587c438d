/*
 * Checks type references and method signatures: when two are equal, when a call fits a
 * declaration, and how both are written to and read from an archive. References carry an id, a
 * name, a qualifier and optional parts for element types or procedure signatures, which copies
 * share by reference count. Call matching builds on a small class hierarchy set up by a fixture
 * and looks at derivation, while plain equality does not. Damaged archive data and a looping base
 * chain are fed in as well, and both must end in an orderly answer. The last tests cover type
 * names and the text of compile errors.
 */
#include "testing/tlByteStream.h"
#include "yem/yArc.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslMethodSig.h"
#include "zsl/zslProcess.h"
#include "zsl/zslType.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sets the name apart from the id, so that rows can combine a name with a wrong or unresolved id.
CTypeRef Named(const char* p_pkName, int32_t p_iTypeId, int32_t p_iQualifier = kiQualValue)
{
    CTypeRef xRef(p_iTypeId, p_iQualifier);
    xRef.m_sName = p_pkName;
    return xRef;
}

// A procref type returning void and taking a string.
CTypeRef ProcRefVoidString()
{
    CTypeRef xRef(kiTypeProcRef, kiQualValue);
    DynArray<CTypePart> vxEntries;
    // Entry 0 is the return type; the parameters come after it.
    vxEntries.AddEntry(CTypePart(kiTypeVoid, kiQualValue));
    vxEntries.AddEntry(CTypePart(kiTypeString, kiQualValue));
    xRef.SetSignaturePart(vxEntries);
    return xRef;
}

struct CCompareCase
{
    const char* m_pkWhat;
    CTypeRef m_xA;
    CTypeRef m_xB;
    bool m_bEqual;
};

TEST(TypeRef, ComparesByNameIdPointernessAndParts)
{
    CTypeRef xArrayOfInt(kiTypeArray, kiQualValue);
    xArrayOfInt.SetElementPart(4, CTypePart(kiTypeInt, kiQualValue));
    CTypeRef xArrayOfReal(kiTypeArray, kiQualValue);
    xArrayOfReal.SetElementPart(4, CTypePart(kiTypeReal, kiQualValue));
    // Has the same contents as xArrayOfInt but its own part, so equality has to compare what the
    // parts hold and not their addresses.
    CTypeRef xArrayOfIntOther(kiTypeArray, kiQualValue);
    xArrayOfIntOther.SetElementPart(4, CTypePart(kiTypeInt, kiQualValue));

    // Names and ids must both agree, but either may be left open: an empty name fits any name and
    // id -1 fits any id. Thus CFoo with -1 equals CFoo with 8193, while CFoo with 8192 does not.
    // Of the qualifiers only pointer or not counts, so a reference equals a value. A part present
    // on one side alone makes the two differ.
    const std::vector<CCompareCase> kvxCases = {
        {"same id, different names", Named("CFoo", 8192), Named("CBar", 8192), false},
        {"same id, one name empty", Named("CFoo", 8192), Named("", 8192), true},
        {"different ids, same name", Named("CFoo", 8192), Named("CFoo", 8193), false},
        {"one id unresolved", Named("CFoo", -1), Named("CFoo", 8193), true},
        {"reference and value", CTypeRef(8192, kiQualReference), CTypeRef(8192, kiQualValue), true},
        {"pointer and value", CTypeRef(8192, kiQualPointer), CTypeRef(8192, kiQualValue), false},
        {"pointer and reference", CTypeRef(8192, kiQualPointer), CTypeRef(8192, kiQualReference), false},
        {"element part on one side", xArrayOfInt, CTypeRef(kiTypeArray, kiQualValue), false},
        {"different element types", xArrayOfInt, xArrayOfReal, false},
        {"equal element parts", xArrayOfInt, xArrayOfIntOther, true},
        {"equal signature parts", ProcRefVoidString(), ProcRefVoidString(), true},
        {"signature part on one side", ProcRefVoidString(), CTypeRef(kiTypeProcRef, kiQualValue), false},
    };
    for (const CCompareCase& rkCase : kvxCases) {
        EXPECT_EQ(rkCase.m_xA == rkCase.m_xB, rkCase.m_bEqual) << rkCase.m_pkWhat;
        // Swaps the sides and uses the other operator, so a comparison that depends on the order
        // of its operands is caught.
        EXPECT_EQ(rkCase.m_xB != rkCase.m_xA, !rkCase.m_bEqual) << rkCase.m_pkWhat;
    }
}

TEST(TypeRef, CopiesShareElementPartAndLastReleaseFreesIt)
{
    CTypeRef* pxFirst = new CTypeRef(kiTypeArray, kiQualValue);
    pxFirst->SetElementPart(2, CTypePart(kiTypeInt, kiQualValue));
    // A borrowed pointer that is not counted. It may be used only while at least one of the
    // references still holds the part.
    const CTypeRefExt* pkPart = pxFirst->GetElementPart();
    CTypeRef xCopy(*pxFirst);
    CTypeRef xAssigned;
    xAssigned = xCopy;
    EXPECT_EQ(xCopy.GetElementPart(), pkPart);
    // One count each for pxFirst, xCopy and xAssigned.
    EXPECT_EQ(pkPart->GetRefCount(), 3);
    delete pxFirst;
    EXPECT_EQ(pkPart->GetRefCount(), 2);
    const CTypeRef& krSelf = xAssigned;
    // Self-assignment through a const reference. Releasing the part before taking it again could
    // free it, so the count must still be 2 afterwards.
    xAssigned = krSelf;
    EXPECT_EQ(pkPart->GetRefCount(), 2);
    // Changes the type id only; the part remains shared with xAssigned.
    xCopy.SetVoid();
    EXPECT_EQ(xCopy.m_iTypeId, kiTypeVoid);
    EXPECT_EQ(xCopy.GetElementPart(), pkPart) << "SetVoid keeps the parts";
}

// Writes a reference and reads it into a fresh one, to fix which fields the archive carries.
TEST(TypeRef, LongFormRoundTripKeepsPartsAndDeclaredNameButNotExtraOrFlag)
{
    CTypeRef xOut = ProcRefVoidString();
    xOut.m_sName = "procref";
    xOut.m_sIdent = "p_xrOnDone";
    xOut.m_iExtra = 12;
    xOut.m_iFlag = 3;
    tltest::ByteStream xStream;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(&xStream));
    EXPECT_TRUE(xOut.DoArc(xArc));
    // Closed before the same archive object is opened again for reading the stream.
    xArc.Close();

    ASSERT_TRUE(xArc.OpenRead(&xStream));
    CTypeRef xIn;
    EXPECT_TRUE(xIn.DoArc(xArc));
    // True although m_iExtra and m_iFlag differ, so equality leaves these two out.
    EXPECT_TRUE(xIn == xOut);
    EXPECT_EQ(xIn.m_sIdent, YStr("p_xrOnDone"));
    // 12 and 3 were set before writing. The values found here are those of a reference that never
    // had them set.
    EXPECT_EQ(xIn.m_iExtra, -1);
    EXPECT_EQ(xIn.m_iFlag, 0);
    ASSERT_NE(xIn.GetSignaturePart(), nullptr);
    EXPECT_EQ(xIn.GetSignaturePart()->m_vxEntries.NumEntries(), 2);
}

// Bytes of a short-form type part: name "", id, qualifier, no element part,
// a signature part with p_iCount entries that follow in p_rviTail.
std::vector<uint8_t> SignatureBytes(int32_t p_iCount)
{
    // The count goes out lowest byte first: 0x7FFFFFFF becomes FF FF FF 7F, and -1 becomes four
    // bytes of FF. The last shift works on an unsigned value so that the sign bit is not dragged
    // along.
    return {1,
            0,
            0,
            0,
            0,
            17,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            1,
            static_cast<uint8_t>(p_iCount & 0xFF),
            static_cast<uint8_t>((p_iCount >> 8) & 0xFF),
            static_cast<uint8_t>((p_iCount >> 16) & 0xFF),
            static_cast<uint8_t>((static_cast<uint32_t>(p_iCount) >> 24) & 0xFF)};
}

TEST(TypeRef, DamagedShortFormIsRefused)
{
    struct CCase
    {
        const char* m_pkWhat;
        std::vector<uint8_t> m_viBytes;
    };
    std::vector<uint8_t> viNested;
    // Runs from 0 to kiMaxArcDepth + 1 inclusive, which makes kiMaxArcDepth + 2 levels and so goes
    // past the limit. Each head announces another element part inside it.
    for (int32_t i = 0; i <= CTypePart::kiMaxArcDepth + 1; ++i) {
        const std::vector<uint8_t> viHead = {1, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0};
        viNested.insert(viNested.end(), viHead.begin(), viHead.end());
    }
    // The reader must not trust a count from the stream. A negative one is invalid, and 0x7FFFFFFF
    // with nothing behind it has to fail without room being made for two billion entries.
    const std::vector<CCase> kvxCases = {
        {"negative signature count", SignatureBytes(-1)},
        {"huge signature count, no entries", SignatureBytes(0x7FFFFFFF)},
        {"element parts nested too deep", viNested},
        {"cut inside the type id", {1, 0, 0, 0, 0, 17, 0}},
    };
    for (const CCase& rkCase : kvxCases) {
        tltest::ByteStream xStream(rkCase.m_viBytes);
        YArc xArc;
        ASSERT_TRUE(xArc.OpenRead(&xStream));
        CTypeRef xIn;
        // False is the only sign of damage checked; the contents of xIn after a failed read are
        // not defined here.
        EXPECT_FALSE(xIn.DoArcShort(xArc)) << rkCase.m_pkWhat;
    }
}

// A process with class A, B derived from A, D derived from B and an
// unrelated class U.
class MethodSignatureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Bases come first, because each class needs the id of the one it derives from. The chain
        // is D to B to A, with U standing alone.
        m_iA = AddClass("A", kiTypeNone);
        m_iB = AddClass("B", m_iA);
        m_iD = AddClass("D", m_iB);
        m_iU = AddClass("U", kiTypeNone);
    }

    int32_t AddClass(const char* p_pkName, int32_t p_iBase)
    {
        CClassDesc* pxDesc = new CClassDesc(&m_xProcess);
        pxDesc->m_sName = p_pkName;
        pxDesc->m_iBaseTypeId = p_iBase;
        pxDesc->m_iTypeId = m_xProcess.GetTypeMgr().AddScriptType(YStr(p_pkName), pxDesc);
        return pxDesc->m_iTypeId;
    }

    // Both signatures have the same name and a single parameter, so the answer depends on the two
    // types alone.
    bool Callable(const CTypeRef& p_krDeclared, const CTypeRef& p_krArgument) const
    {
        const CMethodSignature xMethod(YStr("Take"), p_krDeclared);
        return xMethod.IsCallableWith(m_xProcess.GetTypeMgr(), CMethodSignature(YStr("Take"), p_krArgument));
    }

    CZSLProcess m_xProcess;
    int32_t m_iA = 0;
    int32_t m_iB = 0;
    int32_t m_iD = 0;
    int32_t m_iU = 0;
};

TEST_F(MethodSignatureTest, CallCompatibilityFollowsPointernessNullAndDerivation)
{
    struct CCase
    {
        const char* m_pkWhat;
        CTypeRef m_xDeclared;
        CTypeRef m_xArgument;
        bool m_bCallable;
    };
    // A pointer parameter takes a pointer to the same class or a derived one, but no plain value.
    // For other class parameters D fits B because it derives from it, while its base A and the
    // unrelated U do not. Null fits a class value. Simple types must match exactly: int and real
    // are not converted into each other in either direction, and vec2 does not widen to vec3.
    const std::vector<CCase> kvxCases = {
        {"^B takes B", CTypeRef(m_iB, kiQualPointer), CTypeRef(m_iB, kiQualValue), false},
        {"^B takes ^B", CTypeRef(m_iB, kiQualPointer), CTypeRef(m_iB, kiQualPointer), true},
        {"^B takes ^D", CTypeRef(m_iB, kiQualPointer), CTypeRef(m_iD, kiQualPointer), true},
        {"ref B takes B", CTypeRef(m_iB, kiQualReference), CTypeRef(m_iB, kiQualValue), true},
        {"ref B takes D", CTypeRef(m_iB, kiQualReference), CTypeRef(m_iD, kiQualValue), true},
        {"ref B takes A", CTypeRef(m_iB, kiQualReference), CTypeRef(m_iA, kiQualValue), false},
        {"ref B takes U", CTypeRef(m_iB, kiQualReference), CTypeRef(m_iU, kiQualValue), false},
        {"B takes null", CTypeRef(m_iB, kiQualValue), CTypeRef(kiTypeNull, kiQualValue), true},
        {"int takes int", CTypeRef(kiTypeInt, kiQualValue), CTypeRef(kiTypeInt, kiQualValue), true},
        {"int takes real", CTypeRef(kiTypeInt, kiQualValue), CTypeRef(kiTypeReal, kiQualValue), false},
        {"real takes int", CTypeRef(kiTypeReal, kiQualValue), CTypeRef(kiTypeInt, kiQualValue), false},
        {"vec3 takes vec2", CTypeRef(kiTypeVec3, kiQualValue), CTypeRef(kiTypeVec2, kiQualValue), false},
    };
    for (const CCase& rkCase : kvxCases) {
        EXPECT_EQ(Callable(rkCase.m_xDeclared, rkCase.m_xArgument), rkCase.m_bCallable) << rkCase.m_pkWhat;
    }
}

TEST_F(MethodSignatureTest, NamesAndParameterCountsMustMatch)
{
    const CTypeMgr& rkTypes = m_xProcess.GetTypeMgr();
    const CMethodSignature xMethod(YStr("Take"), CTypeRef(kiTypeInt, kiQualValue));
    // Names are case-sensitive, so "take" is another method even with the same parameter.
    EXPECT_FALSE(xMethod.IsCallableWith(rkTypes, CMethodSignature(YStr("take"), CTypeRef(kiTypeInt, 0))));
    EXPECT_FALSE(xMethod.IsCallableWith(rkTypes, CMethodSignature(YStr("Take"))));
    // Equality treats a reference and a value parameter alike, just as the comparison of single
    // types does.
    EXPECT_TRUE(xMethod == CMethodSignature(YStr("Take"), CTypeRef(kiTypeInt, kiQualReference)));
    EXPECT_FALSE(xMethod == CMethodSignature(YStr("Take"), CTypeRef(kiTypeInt, 0), CTypeRef(kiTypeInt, 0)));
}

TEST_F(MethodSignatureTest, SignatureTextJoinsParameterTypesWithAtSigns)
{
    const CTypeMgr& rkTypes = m_xProcess.GetTypeMgr();
    EXPECT_EQ(CMethodSignature(YStr("ToString"), CTypeRef(kiTypeInt, 0)).GetSignatureText(rkTypes, false),
              YStr("ToString@int"));
    EXPECT_EQ(CMethodSignature(YStr("Clear")).GetSignatureText(rkTypes, false), YStr("Clear"));
    // A pointer shows in the text as "^", but a reference leaves no mark: "vec3" stands for both
    // ways of passing it. Two overloads that differ only in that would get the same text.
    EXPECT_EQ(CMethodSignature(YStr("Set"), CTypeRef(m_iB, kiQualPointer), CTypeRef(kiTypeVec3, kiQualReference))
                  .GetSignatureText(rkTypes, false),
              YStr("Set@^B@vec3"));
    const CMethodSignature xOnDone(YStr("OnDone"), ProcRefVoidString());
    // The flag decides whether a procedure type is spelled out with its own signature or shortened
    // to "procref".
    EXPECT_EQ(xOnDone.GetSignatureText(rkTypes, true), YStr("OnDone@procref<void@string>"));
    EXPECT_EQ(xOnDone.GetSignatureText(rkTypes, false), YStr("OnDone@procref"));
}

TEST_F(MethodSignatureTest, ArchiveRoundTripAndRefusesNegativeCount)
{
    CMethodSignature xOut(YStr("Set"), Named("B", m_iB, kiQualPointer), ProcRefVoidString());
    tltest::ByteStream xStream;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(&xStream));
    EXPECT_TRUE(xOut.DoArc(xArc));
    xArc.Close();
    ASSERT_TRUE(xArc.OpenRead(&xStream));
    // Starts out with another name and more parameters than the archive holds. Reading must
    // replace them, or the comparison below would fail on the count.
    CMethodSignature xIn(YStr("Old"), CTypeRef(kiTypeInt, 0), CTypeRef(kiTypeInt, 0));
    xIn.m_vxParams.NewEntries(3);
    EXPECT_TRUE(xIn.DoArc(xArc));
    EXPECT_TRUE(xIn == xOut);

    // The four bytes of 0xFF at the end form a parameter count of -1.
    tltest::ByteStream xBad(std::vector<uint8_t>{2, 0, 0, 0, 'F', 0, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(xArc.OpenRead(&xBad));
    EXPECT_FALSE(xIn.DoArc(xArc));
}

// A walk up the bases from A goes to D, B and back to A without reaching a root, so it needs its
// own way to stop.
TEST_F(MethodSignatureTest, BaseChainLoopEndsTheWalk)
{
    // A damaged program: A's base is D, which derives from A.
    CClassDesc* pxA = const_cast<CClassDesc*>(m_xProcess.GetTypeMgr().GetClassDesc(m_iA));
    pxA->m_iBaseTypeId = m_iD;
    const CClassDesc* pkU = m_xProcess.GetTypeMgr().GetClassDesc(m_iU);
    // U is nowhere on the loop, so the walk finds no match and still has to return.
    EXPECT_FALSE(pkU->IsBaseOf(pxA));
    // A class counts as derived from itself, which answers the question before the loop matters.
    EXPECT_TRUE(IsDerivedFrom(pxA, pxA));
}

TEST(TypeMgr, NamesTypesAndRefusesWrapperIdsOutsideTheirRange)
{
    CZSLProcess xProcess;
    CTypeMgr& rxTypes = xProcess.GetTypeMgr();
    EXPECT_EQ(rxTypes.GetTypeName(kiTypeVec2), YStr("vec2"));
    EXPECT_EQ(rxTypes.GetTypeName(-1), YStr("<unknown type>"));
    EXPECT_EQ(rxTypes.GetTypeName(kiTypeNull), YStr("null"));
    EXPECT_EQ(rxTypes.GetTypeName(kiTypeUnknownWrapper), YStr("<unknown wrapper type>"));
    EXPECT_EQ(rxTypes.FindTypeByName(YStr("void")), kiTypeVoid);
    EXPECT_EQ(rxTypes.FindTypeByName(YStr("Void")), kiTypeNone);

    EXPECT_FALSE(xProcess.GetLastError().HasError());
    // 8192 is the first id above the wrapper range. The refusal leaves both an error and no trace
    // of the name.
    EXPECT_EQ(rxTypes.RegisterWrapperType(YStr("CTooHigh"), 8192), kiTypeNone);
    EXPECT_EQ(xProcess.GetLastError().GetMessage(),
              YStr("(Wrapper) <unknown file>: 0: internal error: TypeID exceeds TO_Wrapper boundaries !"));
    EXPECT_EQ(rxTypes.FindTypeByName(YStr("CTooHigh")), kiTypeNone);
    EXPECT_EQ(rxTypes.RegisterWrapperType(YStr("CFine"), 300), 300);
    EXPECT_TRUE(rxTypes.RemoveType(300));
    EXPECT_FALSE(rxTypes.IsTypeIDValid(300));
    // Removing the same id twice is harmless, and the second call just answers false.
    EXPECT_FALSE(rxTypes.RemoveType(300));
}

TEST(CompileError, FormatsTheCodeWithFileLineAndStage)
{
    CCompileError xError;
    EXPECT_EQ(xError.GetMessage(), YStr("no error"));
    xError.SetFileName(YStr("Game.zsl"));
    // The line is passed counting from 0 and printed counting from 1, so 4 appears as 5.
    xError.Set(CCompileError::kiStageSystem, CCompileError::kiCodeStaticCallOfMethod, "Tick", "CGame", 4);
    EXPECT_EQ(
        xError.GetMessage(),
        YStr("(System) Game.zsl: 5: Attempt to do a static call of a non-static method (method Tick in class CGame)"));
    // The file name set earlier stays in force for later errors. This code prints its text without
    // a class, so the class name may be null.
    xError.Set(CCompileError::kiStageBackend, CCompileError::kiCodeInternal, "bad", nullptr, 9);
    EXPECT_EQ(xError.GetMessage(), YStr("(Backend) Game.zsl: 10: internal error: bad"));
    // Clearing takes the error away, after which HasError answers false.
    xError.Clear();
    EXPECT_FALSE(xError.HasError());
}

}  // namespace
