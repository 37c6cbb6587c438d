/*
 * Runs the class pass of a build, from parsing to declared classes, on sources given as strings,
 * and checks names, base order, method slots, constants and error texts. A small wrapper performs
 * one pass: it parses, then has the class table resolve, declare and check the classes, stopping
 * at the first step that fails. The results are read from the parsed class tree and from the
 * descriptors bound to its nodes. The process outlives a pass, so several passes over one process
 * act as successive builds.
 */
#include "zsl/zslCompileError.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslc/zslcParseDecl.h"
#include "zslcClassTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// One build's class pass over one source file.
class CClassBuild
{
public:
    // The table reports into m_xError, so that member has to stay declared before m_xTable to be
    // constructed first.
    explicit CClassBuild(CZSLProcess& p_rxProcess) : m_xTable(p_rxProcess, m_xError) {}

    bool Run(const char* p_pkSource)
    {
        // The name that the expected messages carry in front of the line number.
        m_xParser.SetFileName("c.zsl");
        CClassList* pxClasses = m_pxClasses.get();
        if (!m_xParser.ParseSource(pxClasses, p_pkSource)) {
            // The parser keeps an error of its own. Copying its message lets Error() answer for a
            // failed parse as well as for a failed class step.
            m_xError.SetMessage(m_xParser.GetError().GetMessage());
            return false;
        }
        // The order matters: bases are resolved before slots are laid out on top of them, and
        // constructors of members are checked once the classes are declared. The first failure
        // skips the rest, so its message is the one that stays.
        return m_xTable.ResolveClasses(*m_pxClasses) && m_xTable.DeclareClasses() && m_xTable.CheckMemberConstructors();
    }

    std::string Error() const { return m_xError.GetMessage().c_str(); }

    // The node of a dotted name, searched through the nesting.
    CClassDecl* Find(const char* p_pkName) const { return Find(*m_pxClasses, p_pkName); }
    // Only for names that exist after a successful Run, as neither the node nor its descriptor is
    // checked for null.
    CScriptClassDesc& Desc(const char* p_pkName) const { return *Find(p_pkName)->m_pxDesc; }

    std::unique_ptr<CClassList> m_pxClasses = std::make_unique<CClassList>();
    CCompileError m_xError;
    CScriptParser m_xParser;
    CClassTable m_xTable;

private:
    // Nodes carry their full dotted name, so the name is compared whole on each level and never
    // split: A.B.D is found by descending through A and A.B. Gives null if no level has it.
    static CClassDecl* Find(const CClassList& p_krList, const char* p_pkName)
    {
        for (CClassDecl* pxClass : p_krList) {
            if (std::strcmp(pxClass->m_sName.c_str(), p_pkName) == 0) {
                return pxClass;
            }
            if (CClassDecl* pxNested = Find(pxClass->m_xClasses, p_pkName)) {
                return pxNested;
            }
        }
        return nullptr;
    }
};

class ClassTableTest : public ::testing::Test
{
protected:
    int32_t IdOf(const char* p_pkName) const { return m_xProcess.GetTypeMgr().FindTypeByName(p_pkName); }

    CZSLProcess m_xProcess;
};

// Each name is followed by a blank, also the last one, which is why the expected texts end in a
// blank.
std::string Names(const CClassList& p_krList)
{
    std::string sNames;
    for (const CClassDecl* pkClass : p_krList) {
        sNames += std::string(pkClass->m_sName.c_str()) + " ";
    }
    return sNames;
}

TEST_F(ClassTableTest, NestedClassesGetDottedNamesAndBasesResolveFromTheInnermostScope)
{
    CClassBuild xBuild(m_xProcess);
    ASSERT_TRUE(xBuild.Run("class C endclass\n"
                           "class A\n"
                           "  class C endclass\n"
                           "  class B inherit C\n"
                           "    class C endclass\n"
                           "    class D inherit C endclass\n"
                           "  endclass\n"
                           "endclass\n"
                           "class X\n"
                           "  class Y inherit C endclass\n"
                           "endclass\n"))
        << xBuild.Error();
    // The nested class C inside A.B and the two other classes C must be separate entries, each
    // registered under its dotted name.
    for (const char* pkName : {"C", "A", "A.C", "A.B", "A.B.C", "A.B.D", "X", "X.Y"}) {
        ASSERT_NE(xBuild.Find(pkName), nullptr) << pkName;
        EXPECT_EQ(IdOf(pkName), xBuild.Desc(pkName).m_iTypeId) << pkName;
    }
    // A.B looks for C from the scope around it and finds A.C before the outermost C. The C nested
    // in A.B itself is no candidate for A.B's own base, but it is the nearest one for A.B.D. X has
    // no C, so X.Y falls back to the outermost.
    EXPECT_EQ(IdOf("A.C"), xBuild.Desc("A.B").m_iBaseTypeId);
    // The base name "C" from the source has been replaced by the dotted name of the class it
    // resolved to.
    EXPECT_EQ(std::string("A.C"), xBuild.Find("A.B")->m_sBaseName.c_str());
    EXPECT_EQ(IdOf("A.B.C"), xBuild.Desc("A.B.D").m_iBaseTypeId);
    EXPECT_EQ(IdOf("C"), xBuild.Desc("X.Y").m_iBaseTypeId);
    EXPECT_EQ(kiTypeNone, xBuild.Desc("A").m_iBaseTypeId);
}

TEST_F(ClassTableTest, BasesAreOrderedBeforeTheClassesDerivingFromThem)
{
    CClassBuild xBuild(m_xProcess);
    ASSERT_TRUE(xBuild.Run("class Z inherit Y endclass\n"
                           "class Y inherit W.Inner endclass\n"
                           "class W\n"
                           "  class Late inherit Early endclass\n"
                           "  class Early endclass\n"
                           "  class Inner inherit W endclass\n"
                           "endclass\n"))
        << xBuild.Error();
    // The source order is Z, Y, W. Y derives from a class nested in W, so the whole of W has to
    // come before Y, and Y before Z.
    EXPECT_EQ("W Y Z ", Names(*xBuild.m_pxClasses));
    // Nested lists are ordered too: Late moves behind Early. Inner may derive from W, the class
    // around it, whereas the reverse is one of the failing cases below.
    EXPECT_EQ("W.Early W.Inner W.Late ", Names(xBuild.Find("W")->m_xClasses));
    // The base's slots exist when the derived class is declared.
    EXPECT_EQ(3, xBuild.Desc("Z").m_xMethods.GetSlotCount());
}

TEST_F(ClassTableTest, InheritanceCycleFailsWithTheCircularDependencyText)
{
    CClassBuild xBuild(m_xProcess);
    ASSERT_FALSE(xBuild.Run("class X inherit Y endclass\n"
                            "class Y inherit X endclass\n"));
    // The cycle is reported at X, the first class of the source, with its line.
    EXPECT_EQ("(Backend) c.zsl: 1: super inherits child ('X'). Comment: (a circular dependecy in the inheritance "
              "hierarchy was found!)",
              xBuild.Error());
    EXPECT_EQ(std::string("c.zsl"), xBuild.m_xError.GetFileName().c_str());
}

TEST_F(ClassTableTest, ClassWithoutStructorsGetsGeneratedSlotsZeroToTwo)
{
    CClassBuild xBuild(m_xProcess);
    ASSERT_TRUE(xBuild.Run("class A var int m_iA; endclass\n"
                           "class B var A m_xA; constructor(int p_iA) endconstructor endclass\n"))
        << xBuild.Error();
    const CMethodTable& rkA = xBuild.Desc("A").m_xMethods;
    ASSERT_EQ(3, rkA.GetSlotCount());
    // A has no base and only an int member, so the two generated structors have nothing to do and
    // share the empty body id instead of code of their own.
    EXPECT_EQ(kiProcEmptyBody, rkA.GetOwnEntry(0)->m_iProcId);
    EXPECT_EQ(kiProcEmptyBody, rkA.GetOwnEntry(1)->m_iProcId);
    EXPECT_TRUE(rkA.IsExported(0) && rkA.IsExported(1) && rkA.IsExported(2));
    // The generated assignment takes a reference to A and returns A, the same shape that a
    // hand-written one must have.
    const CMethodEntry* pkAssign = rkA.GetOwnEntry(2);
    ASSERT_NE(pkAssign, nullptr);
    EXPECT_EQ(std::string("op_Assign"), pkAssign->m_xSignature.m_sName.c_str());
    ASSERT_EQ(1, pkAssign->m_xSignature.m_vxParams.NumEntries());
    EXPECT_EQ(IdOf("A"), pkAssign->m_xSignature.m_vxParams[0].m_iTypeId);
    EXPECT_EQ(kiQualReference, pkAssign->m_xSignature.m_vxParams[0].m_iQualifier);
    EXPECT_EQ(IdOf("A"), pkAssign->m_xReturnType.m_iTypeId);
    // A constructor with parameters does not take slot 0.
    const CMethodTable& rkB = xBuild.Desc("B").m_xMethods;
    // Slots 0 to 2 stay reserved, so the first free slot is 3. As B declares a constructor, no
    // parameterless one is generated and slot 0 has no entry of its own.
    EXPECT_EQ(3, xBuild.Find("B")->m_xConstructors.Get(0)->m_iMethodSlot);
    EXPECT_EQ(nullptr, rkB.GetOwnEntry(0));
}

TEST_F(ClassTableTest, OverrideKeepsItsSlotAndOverloadAppendsAndHidesTheInheritedOne)
{
    CClassBuild xBuild(m_xProcess);
    ASSERT_TRUE(xBuild.Run("class CBase\n"
                           "  export proc void Run(int p_iA) endproc\n"
                           "  export proc void Stop() endproc\n"
                           "endclass\n"
                           "class CDerived inherit CBase\n"
                           "  export proc void Go() endproc\n"
                           "  export proc void Stop() endproc\n"
                           "  export proc void Run(real p_fA) endproc\n"
                           "endclass\n"
                           "class CThird inherit CDerived endclass\n"))
        << xBuild.Error();
    const CClassDecl* pkDerived = xBuild.Find("CDerived");
    // CBase has the generated slots 0 to 2, Run(int) in 3 and Stop in 4. In CDerived, Go is new
    // and gets 5, Stop matches the inherited signature and keeps 4, and Run(real) has other
    // parameters and gets 6. Get() counts in source order.
    EXPECT_EQ(5, pkDerived->m_xProcs.Get(0)->m_iMethodSlot);
    EXPECT_EQ(4, pkDerived->m_xProcs.Get(1)->m_iMethodSlot);
    EXPECT_EQ(6, pkDerived->m_xProcs.Get(2)->m_iMethodSlot);
    const CMethodTable& rkDerived = xBuild.Desc("CDerived").m_xMethods;
    EXPECT_EQ(7, rkDerived.GetSlotCount());
    // The overload hides Run(int) by name, but the slot stays in the table, so the numbers behind
    // it do not move.
    EXPECT_EQ(kiSlotHidden, rkDerived.GetSlotKind(3));
    const CMethodTable& rkThird = xBuild.Desc("CThird").m_xMethods;
    ASSERT_EQ(7, rkThird.GetSlotCount());
    // Hidden is not passed on: slot 3 is hidden in CDerived but plainly inherited in CThird, which
    // declares no Run itself.
    for (int32_t iSlot = 3; iSlot < 7; ++iSlot) {
        EXPECT_EQ(kiSlotInherited, rkThird.GetSlotKind(iSlot)) << iSlot;
    }
    EXPECT_EQ(std::string("Stop"), rkThird.GetSignature(4).m_sName.c_str());
}

TEST_F(ClassTableTest, ConstantsStoreImmediatesAndPoolIndices)
{
    CClassBuild xBuild(m_xProcess);
    ASSERT_TRUE(xBuild.Run("class K\n"
                           "  const int I = -7;\n"
                           "  const real R = 1.5;\n"
                           "  const string S = \"hi\";\n"
                           "  const point P = {3, 4};\n"
                           "  const string T = \"hi\";\n"
                           "endclass\n"))
        << xBuild.Error();
    const CClassConstList& rkConsts = xBuild.Desc("K").m_vxConsts;
    ASSERT_EQ(5, rkConsts.NumEntries());
    EXPECT_EQ(-7, rkConsts[0].m_iValue);
    float fReal = 0.0f;
    // A real is stored as its bit pattern in the integer field, so the bytes are copied back; a
    // conversion would give another number.
    std::memcpy(&fReal, &rkConsts[1].m_iValue, sizeof(fReal));
    EXPECT_EQ(1.5f, fReal);
    // Strings and points hold a pool index instead of a value. "hi" gets 0, the point gets 1 from
    // the same numbering, and the second "hi" reuses 0.
    EXPECT_EQ(0, rkConsts[2].m_iValue);
    EXPECT_EQ(1, rkConsts[3].m_iValue);
    EXPECT_EQ(0, rkConsts[4].m_iValue);
    EXPECT_EQ(kiTypePoint, rkConsts[3].m_iTypeId);
}

TEST_F(ClassTableTest, FaultyClassesFailWithTheirMessage)
{
    const struct
    {
        const char* m_pkSource;
        const char* m_pkMessage;
    } kaxCases[] = {
        {"class A\n var int m_iCount;\n var int m_icount;\nendclass\n",
         "c.zsl: 3: similar variable (not case sensivite) already defined: 'm_icount'"},
        {"class A var int m_iA; var real m_iA; endclass", "redefinition of variable 'm_iA'"},
        {"class A var Nope m_xA; endclass", "undeclared type 'Nope(Value)'"},
        {"class A\n const int K = 1.5;\nendclass\n", "c.zsl: 2: incompatible types 'int' and 'real'"},
        {"class A const int K = 1; const int K = 2; endclass", "redefinition of constant 'K'"},
        {"class A endclass\nclass A endclass\n", "c.zsl: 2: Redefinition of class 'A' not allowed"},
        {"class string endclass", "Redefinition of native or wrapper-class  'string' not allowed"},
        {"class A inherit Nope endclass", "invalid type 'A' inherits from unknown class:'Nope'"},
        {"class A inherit A endclass", "class inherits itself ('A')"},
        {"class A inherit A.B class B endclass endclass",
         "super inherits child ('A' inherits from nested class:'A.B')"},
        {"class A inherit int endclass", "(CodeGen) c.zsl: 1: can't inherit from native class 'int'"},
        {"class A proc void Run() endproc proc void run(int p_iA) endproc endclass",
         "similar method (run) (not case sensivite) already defined"},
        {"class A proc void Run() endproc proc int Run() endproc endclass", "compatible method (Run) already defined"},
        {"class A destructor() enddestructor destructor() enddestructor endclass",
         "compatible method (destructor) already defined"},
        {"class A proc int =(ref A p_rxOther) endproc endclass",
         "invalid op_Assign format, must be 'proc ref A op_Assign(ref A)'"},
        {"class B proc void Run(int p_iA) endproc endclass\n"
         "class D inherit B\n proc int Run(int p_iA) endproc\nendclass\n",
         "c.zsl: 3: overriding function return type differs: 'Run@int' expected: 'void'"},
        {"class B var int m_iA; endclass class D inherit B var int m_iA; endclass",
         "membervariable : 'm_iA' already defined in a superclass."},
        {"class M destructor() enddestructor endclass\n"
         "class H\n var int m_iA;\n var M m_xM;\nendclass\n",
         "c.zsl: 4: cannot call private constructor"},
    };
    for (const auto& rkCase : kaxCases) {
        // A fresh process for each case, since nearly all of them declare a class A or B and would
        // otherwise meet the one of an earlier case.
        CZSLProcess xProcess;
        CClassBuild xBuild(xProcess);
        EXPECT_FALSE(xBuild.Run(rkCase.m_pkSource)) << rkCase.m_pkSource;
        EXPECT_NE(std::string::npos, xBuild.Error().find(rkCase.m_pkMessage)) << xBuild.Error();
    }
}

TEST_F(ClassTableTest, UnchangedClassIsTakenOverAndMarkedClassIsRebuiltUnderItsId)
{
    const char kpkSource[] = "class A var int m_iA; endclass\n";
    CClassBuild xFirst(m_xProcess);
    ASSERT_TRUE(xFirst.Run(kpkSource)) << xFirst.Error();
    CScriptClassDesc* pxOld = &xFirst.Desc("A");
    const int32_t iId = pxOld->m_iTypeId;

    CClassBuild xSame(m_xProcess);
    // The same source in a second pass: the new tree is bound to the existing descriptor, and no
    // id is registered.
    ASSERT_TRUE(xSame.Run(kpkSource)) << xSame.Error();
    EXPECT_TRUE(xSame.Find("A")->m_bDescBound);
    EXPECT_EQ(pxOld, &xSame.Desc("A"));
    EXPECT_EQ(0, xSame.m_xTable.GetRegisteredIds().NumEntries());

    // The mark alone forces the rebuild, as the source is still the same. The class gets a new
    // descriptor with the next generation but keeps its type id, so ids stored elsewhere remain
    // valid.
    pxOld->MarkForRebuild();
    CClassBuild xRebuild(m_xProcess);
    ASSERT_TRUE(xRebuild.Run(kpkSource)) << xRebuild.Error();
    EXPECT_FALSE(xRebuild.Find("A")->m_bDescBound);
    EXPECT_EQ(iId, xRebuild.Desc("A").m_iTypeId);
    EXPECT_EQ(1, xRebuild.Desc("A").m_iGeneration);
    // The rebuilt class waits as a pending entry until it is committed; the class pass does not
    // commit it itself.
    EXPECT_EQ(1, m_xProcess.GetTypeMgr().NumPendingEntries());
    m_xProcess.GetTypeMgr().CommitPendingClasses();
}

}  // namespace
