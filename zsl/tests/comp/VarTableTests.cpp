/*
 * Tests CVarTable, which turns a procedure's parameters and locals and its class's members and
 * constants into entries, and emits the code that loads, stores and destroys them. Each test fills
 * the fixture's procedure and some class descriptors by hand, builds the table, then compares
 * entries, instruction words or error texts with fixed expectations. Build has to run before
 * anything else is asked of the table, since it creates the code buffer and emitter that the later
 * Emit calls write to. Tests of a single step note the emitter position after Build and look only
 * at the words behind it.
 */
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"
#include "zslcPrefixCheck.h"
#include "zslcProcCodeEmitter.h"
#include "zslcVarTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class VarTableTest : public ::testing::Test
{
public:
    // The violation count sits behind free functions and outlives a fixture, so it is cleared on
    // both sides; a leftover would spoil the exact count that a test below expects.
    void SetUp() override { ZslcClearPrefixViolations(); }
    void TearDown() override { ZslcClearPrefixViolations(); }

    // Registers the class with the fixture's type manager, which hands out the type id. Parameters
    // and derived classes refer to a class by that id, so a base or item class must be added
    // before its users.
    CScriptClassDesc* AddClass(const char* p_pkName, int32_t p_iBase = kiTypeNone)
    {
        auto* pxDesc = new CScriptClassDesc(&m_xProcess);
        pxDesc->m_sName = p_pkName;
        pxDesc->m_iBaseTypeId = p_iBase;
        pxDesc->m_iTypeId = m_xProcess.GetTypeMgr().AddScriptType(YStr(p_pkName), pxDesc);
        return pxDesc;
    }
    static void AddMember(CClassDesc* p_pxDesc, const char* p_pkName, int32_t p_iTypeId, bool p_bStatic = false)
    {
        // NewEntry yields the index of the added entry, so the reference is taken only after the
        // array has grown.
        CClassMember& rxMember = p_pxDesc->m_vxMembers[p_pxDesc->m_vxMembers.NewEntry()];
        rxMember.m_sName = p_pkName;
        rxMember.m_xType = CTypePart(p_iTypeId, kiQualValue);
        rxMember.m_iStatic = p_bStatic ? 1 : 0;
    }
    // The caller picks the slot, and the table grows only when the slot lies beyond its end: slot
    // 2 needs a count of 3. A lower slot leaves the count alone, so existing entries are not cut
    // off.
    static void AddMethod(CClassDesc* p_pxDesc, int32_t p_iSlot, const char* p_pkName, int32_t p_iFlags)
    {
        if (p_pxDesc->m_xMethods.GetSlotCount() <= p_iSlot) {
            p_pxDesc->m_xMethods.SetSlotCount(p_iSlot + 1);
        }
        CMethodEntry* pxEntry = p_pxDesc->m_xMethods.NewEntry(p_iSlot);
        pxEntry->m_xSignature = CMethodSignature(YStr(p_pkName));
        pxEntry->m_iFlags = p_iFlags;
    }
    // Parameters are numbered from 0 in the order of these calls, and the expected operands below
    // depend on it. The returned node belongs to the list, whose DeleteAll ends its life.
    CProcParam* AddParam(const char* p_pkName, int32_t p_iTypeId, int32_t p_iQualifier = kiQualValue)
    {
        auto* pxParam = new CProcParam;
        pxParam->m_sName = p_pkName;
        pxParam->m_xType = CTypePart(p_iTypeId, p_iQualifier);
        pxParam->SetPosition(&m_xProc, 3);
        m_xProc.m_xParams.Append(pxParam);
        return pxParam;
    }
    // The list and the scope must name the same place: the body list holds the declaration, while
    // the scope is what Find later walks through. For a block, pass its own m_xBody together with
    // the block itself.
    static CVarDecl* AddLocal(CNodeList& p_rxList, CParseNode* p_pxScope, const char* p_pkName, int32_t p_iTypeId)
    {
        auto* pxDecl = new CVarDecl;
        pxDecl->m_sName = p_pkName;
        pxDecl->m_xType = CTypePart(p_iTypeId, kiQualValue);
        pxDecl->SetPosition(p_pxScope, 5);
        p_rxList.Append(pxDecl);
        return pxDecl;
    }
    // Starts with fresh code on each call, so positions count from 0 again. The code must exist
    // before the emitter that refers to it. Returns the table's own verdict; on false the reason
    // is in m_xErrors.
    bool Build(const CClassDesc* p_pkClass)
    {
        m_pxCode = std::make_unique<CProcCode>(p_pkClass, "Run");
        m_pxEmitter = std::make_unique<CProcCodeEmitter>(*m_pxCode, &m_xErrors);
        return m_xTable.Build(p_pkClass, &m_xProc.m_xBody, m_xProc.m_xParams, *m_pxEmitter, 2, m_iFrameSizePos,
                              m_xErrors);
    }
    // The code as "MNEMONIC operand" per instruction word, raw words as
    // numbers (lines -1).
    std::vector<std::string> Code() const
    {
        std::vector<std::string> vsOut;
        for (int32_t i = 0; i < m_pxCode->m_viCode.NumEntries(); ++i) {
            const uint32_t iWord = m_pxCode->m_viCode[i];
            // A raw word is data for the instruction before it or a word emitted without a line.
            // Its negative line is the sole mark; decoding it as an instruction could index the
            // opcode table with a meaningless number.
            if (m_pxCode->m_viLines[i] < 0) {
                vsOut.push_back(std::to_string(iWord));
            } else {
                vsOut.push_back(std::string(kaxOpcodeInfo[GetOpcode(iWord)].m_pkMnemonic) + " " +
                                std::to_string(GetOperand(iWord)));
            }
        }
        return vsOut;
    }
    std::string Message() const { return m_xErrors.GetMessage().c_str(); }

    // Declared first and therefore destroyed last, after the table and code that were built from
    // its classes.
    CZSLProcess m_xProcess;
    CProcDecl m_xProc;
    CVarTable m_xTable;
    CCompileError m_xErrors;
    // Stands before the emitter so that the emitter, which refers to this code, is destroyed
    // first.
    std::unique_ptr<CProcCode> m_pxCode;
    std::unique_ptr<CProcCodeEmitter> m_pxEmitter;
    // Filled in by Build with the position of the PUSHN word that allocates the frame; -1 means no
    // Build has set it.
    int32_t m_iFrameSizePos = -1;
};

using Words = std::vector<std::string>;

// A plain int stays in its parameter place, so PUSHN allocates 0 slots at position 0. The NOP at
// position 1 is the parameter's placeholder, and the entry remembers where it is.
TEST_F(VarTableTest, IntParameterGetsFrameAllocationAndOnePlaceholder)
{
    CScriptClassDesc* pxClass = AddClass("CA");
    AddParam("p_iCount", kiTypeInt);
    ASSERT_TRUE(Build(pxClass)) << Message();
    EXPECT_EQ(Code(), (Words{"PUSHN 0", "NOP 0"}));
    EXPECT_EQ(m_iFrameSizePos, 0);
    const CVarEntry& krEntry = m_xTable.GetEntry(m_xTable.Find("p_iCount", nullptr));
    EXPECT_EQ(krEntry.m_iKind, kiVarParam);
    EXPECT_EQ(krEntry.m_iPlaceholderPos, 1);
}

TEST_F(VarTableTest, ObjectParametersAreCopiedIntoTheFrame)
{
    CScriptClassDesc* pxItem = AddClass("CItem");
    // p_xItem is passed by value, and Build accepts that only if its class has an exported
    // op_Assign.
    AddMethod(pxItem, 2, "op_Assign", kiMethodExported);
    CScriptClassDesc* pxClass = AddClass("CA");
    AddParam("p_iA", kiTypeInt);
    AddParam("p_xItem", pxItem->m_iTypeId);
    AddParam("p_pxItem", pxItem->m_iTypeId, kiQualPointer);
    AddParam("p_sName", kiTypeString);
    AddLocal(m_xProc.m_xBody, &m_xProc, "iLocal", kiTypeInt);
    ASSERT_TRUE(Build(pxClass)) << Message();
    const std::string sItem = std::to_string(pxItem->m_iTypeId);
    // This word is emitted without a line, so Code() shows it as a bare number and the expectation
    // has to be computed the same way.
    const std::string sPtrCopy = std::to_string(MakeInstruction(OP_PTRCOPY, 2));
    // The copied parameters are numbers 1, 2 and 3, seen as DUPI 1, the operand 2 of the pointer
    // copy, and DUPI 3. Number 0, the int, is not copied. PUSHN 1 allocates just iLocal, because
    // the copies have already put their three slots on the frame.
    EXPECT_EQ(Code(), (Words{"DUPI 1", "INPCOPY " + sItem, "0", sPtrCopy, sItem, "DUPI 3", "INPCOPY 12", "0", "PUSHN 1",
                             "NOP 0", "NOP 0"}));
    // Copies take frame slots 0..2, the local follows them.
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("p_xItem", nullptr)).m_iSlot, 0);
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("p_sName", nullptr)).m_iSlot, 2);
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("iLocal", &m_xProc)).m_iSlot, 3);
    // Copies of parameters take frame slots but are not counted as locals.
    EXPECT_EQ(m_xTable.GetLocalSlotCount(), 1);
}

// Each case adds one conflict to an otherwise empty procedure and class, so the reported text can
// be traced to that conflict alone.
TEST_F(VarTableTest, BuildRefusalsReportTheirMessage)
{
    struct SCase
    {
        const char* m_pkWhat;
        // A plain function pointer, to which the lambdas convert because they capture nothing; the
        // fixture and the fresh class therefore arrive as arguments.
        void (*m_pfSetUp)(VarTableTest&, CScriptClassDesc*);
        const char* m_pkText;
    };
    const SCase kaxCases[] = {
        {"value parameter of a class without op_Assign",
         [](VarTableTest& t, CScriptClassDesc*) { t.AddParam("p_xItem", t.AddClass("CItem")->m_iTypeId); },
         "missing or not exported assignment op for: 'CItem'"},
        {"op_Assign not exported",
         [](VarTableTest& t, CScriptClassDesc*) {
             CScriptClassDesc* pxItem = t.AddClass("CItem");
             // Flags of 0 leave the method present but not exported, which is refused with the
             // same text as a missing one.
             AddMethod(pxItem, 2, "op_Assign", 0);
             t.AddParam("p_xItem", pxItem->m_iTypeId);
         },
         "missing or not exported assignment op for: 'CItem'"},
        {"member named like a method",
         [](VarTableTest&, CScriptClassDesc* c) {
             // The clash lies within the class, so Build refuses even though the procedure has no
             // parameters or locals.
             AddMember(c, "Run", kiTypeInt);
             AddMethod(c, 3, "Run", 0);
         },
         "member variable masks function name: Run"},
        {"parameter named like a member",
         [](VarTableTest& t, CScriptClassDesc* c) {
             AddMember(c, "m_iA", kiTypeInt);
             t.AddParam("m_iA", kiTypeInt);
         },
         "parameter masks member variable: m_iA"},
        {"two parameters of one name",
         [](VarTableTest& t, CScriptClassDesc*) {
             t.AddParam("p_iA", kiTypeInt);
             t.AddParam("p_iA", kiTypeInt);
         },
         "redefinition of variable"},
        {"procref parameter without signature",
         [](VarTableTest& t, CScriptClassDesc*) { t.AddParam("p_xFn", kiTypeProcRef); },
         "missing template parameters 'p_xFn'"},
        {"local named like a member",
         [](VarTableTest& t, CScriptClassDesc* c) {
             AddMember(c, "m_iA", kiTypeInt);
             AddLocal(t.m_xProc.m_xBody, &t.m_xProc, "m_iA", kiTypeInt);
         },
         "local variable masks member variable: m_iA"},
        {"local named like a parameter",
         [](VarTableTest& t, CScriptClassDesc*) {
             t.AddParam("p_iA", kiTypeInt);
             AddLocal(t.m_xProc.m_xBody, &t.m_xProc, "p_iA", kiTypeInt);
         },
         "local variable masks parameter: p_iA"},
        {"two locals in one block",
         [](VarTableTest& t, CScriptClassDesc*) {
             AddLocal(t.m_xProc.m_xBody, &t.m_xProc, "iA", kiTypeInt);
             AddLocal(t.m_xProc.m_xBody, &t.m_xProc, "iA", kiTypeInt);
         },
         "redefinition of variable"},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        // The fixture is shared by all cases. Declarations left from the previous one could cause
        // a refusal of their own, and an old message could satisfy the text check.
        m_xProc.m_xParams.DeleteAll();
        m_xProc.m_xBody.DeleteAll();
        m_xErrors.Clear();
        // The type manager keeps the classes of earlier cases, so the index in the array makes
        // each name unique: CT0, CT1 and so on.
        CScriptClassDesc* pxClass = AddClass(("CT" + std::to_string(&krCase - kaxCases)).c_str());
        krCase.m_pfSetUp(*this, pxClass);
        EXPECT_FALSE(Build(pxClass));
        // A false result alone would also fit a refusal for another reason; the text shows which
        // rule applied.
        EXPECT_NE(Message().find(krCase.m_pkText), std::string::npos) << Message();
    }
}

TEST_F(VarTableTest, MissingAssignMessageNamesTheClass)
{
    // The message must name CItem, the class that lacks the operator, and not CA, whose procedure
    // is being built.
    AddParam("p_xItem", AddClass("CItem")->m_iTypeId);
    EXPECT_FALSE(Build(AddClass("CA")));
    EXPECT_NE(Message().find("missing or not exported assignment op for: 'CItem'"), std::string::npos) << Message();
}

TEST_F(VarTableTest, StoresPerKindAndStaticProcedureRule)
{
    CScriptClassDesc* pxClass = AddClass("CA");
    AddMember(pxClass, "m_iA", kiTypeInt);
    AddMember(pxClass, "ms_iB", kiTypeInt, true);
    AddMember(pxClass, "m_iC", kiTypeInt);
    pxClass->m_vxConsts.Add(CClassConst("LIMIT", kiTypeInt), 0);
    AddParam("p_iP", kiTypeInt);
    AddParam("p_riR", kiTypeInt, kiQualReference);
    AddLocal(m_xProc.m_xBody, &m_xProc, "iL", kiTypeInt);
    ASSERT_TRUE(Build(pxClass)) << Message();
    // Marks the end of what Build emitted, so that a refused store can be shown to add nothing.
    const int32_t iStart = m_pxEmitter->GetPos();

    // The third argument says that the procedure is static. It has no object, so an instance
    // member cannot be stored to, while the static ms_iB below can.
    EXPECT_FALSE(m_xTable.EmitStore(m_xTable.Find("m_iC", nullptr), 9, true, m_xErrors));
    EXPECT_NE(Message().find("static proc (member variable 'm_iC')"), std::string::npos) << Message();
    EXPECT_EQ(m_pxEmitter->GetPos(), iStart);

    // A constant's slot would name frame slot 0, the copy of nothing: refused.
    EXPECT_FALSE(m_xTable.EmitStore(m_xTable.Find("LIMIT", nullptr), 9, false, m_xErrors));
    EXPECT_NE(Message().find("lvalue"), std::string::npos) << Message();
    EXPECT_EQ(m_pxEmitter->GetPos(), iStart);

    EXPECT_TRUE(m_xTable.EmitStore(m_xTable.Find("ms_iB", nullptr), 9, true, m_xErrors));
    EXPECT_TRUE(m_xTable.EmitStore(m_xTable.Find("m_iC", nullptr), 9, false, m_xErrors));
    EXPECT_TRUE(m_xTable.EmitStore(m_xTable.Find("p_iP", nullptr), 9, false, m_xErrors));
    EXPECT_TRUE(m_xTable.EmitStore(m_xTable.Find("p_riR", nullptr), 9, false, m_xErrors));
    // A store to a local is accepted without SetDeclared, unlike a load, which is refused until
    // then.
    EXPECT_TRUE(m_xTable.EmitStore(m_xTable.Find("iL", &m_xProc), 9, false, m_xErrors));
    const Words vsAll = Code();
    const Words vsStores(vsAll.begin() + iStart, vsAll.end());
    // Static and instance members are numbered separately: m_iA is 0, ms_iB is static 0, and m_iC
    // is 1 although it was added third. Members go through an address, so they need PSTVAL and a
    // POP. Parameters and locals are stored directly, with a separate instruction for the
    // reference parameter p_riR.
    EXPECT_EQ(vsStores, (Words{"LDSTCMEMBER 0", "PSTVAL 0", "POP 0", "LDMEMBER 1", "PSTVAL 0", "POP 0", "STPARAM 0",
                               "STPARAMP 1", "0", "STVAR 0"}));
    EXPECT_EQ(m_xTable.GetReferencedTypes().NumEntries(), 1);
}

TEST_F(VarTableTest, LookupGoesLocalsOutwardThenParametersMembersConstants)
{
    CScriptClassDesc* pxBase = AddClass("CBase");
    AddMember(pxBase, "m_iBase", kiTypeInt);
    AddMember(pxBase, "ms_iShared", kiTypeInt, true);
    pxBase->m_vxConsts.Add(CClassConst("BASECONST", kiTypeInt), 0);
    CScriptClassDesc* pxClass = AddClass("CA", pxBase->m_iTypeId);
    AddMember(pxClass, "m_iOwn", kiTypeInt);
    pxClass->m_vxConsts.Add(CClassConst("OWNCONST", kiTypeInt), 0);
    AddParam("p_iP", kiTypeInt);
    auto* pxBlock = new CBlockStmt;
    pxBlock->SetPosition(&m_xProc, 4);
    // The block enters the body before iOuter does, which makes iInner the first local in tree
    // order; its load below uses slot 0.
    m_xProc.m_xBody.Append(pxBlock);
    AddLocal(m_xProc.m_xBody, &m_xProc, "iOuter", kiTypeInt);
    AddLocal(pxBlock->m_xBody, pxBlock, "iInner", kiTypeInt);
    // Reusing an enclosing block's name is allowed.
    AddLocal(pxBlock->m_xBody, pxBlock, "iOuter", kiTypeInt);
    ASSERT_TRUE(Build(pxClass)) << Message();

    const int32_t iInnerOuter = m_xTable.Find("iOuter", pxBlock);
    EXPECT_EQ(m_xTable.GetEntry(iInnerOuter).m_pkScope, pxBlock);
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("iOuter", &m_xProc)).m_pkScope, &m_xProc);
    // Lookup moves only outward, so a name inside the block is unknown to the procedure's own
    // scope.
    EXPECT_EQ(m_xTable.Find("iInner", &m_xProc), -1);
    // Find ignores whether the declaration has been reached; it is EmitLoad that refuses such an
    // entry, as the first Load below shows.
    EXPECT_GE(m_xTable.Find("iInner", pxBlock), 0);
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("p_iP", pxBlock)).m_iKind, kiVarParam);
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("m_iOwn", pxBlock)).m_iBaseDepth, 0);
    // The depth counts steps up the base chain: 0 for CA itself, 1 for CBase.
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("m_iBase", pxBlock)).m_iBaseDepth, 1);
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("OWNCONST", pxBlock)).m_iKind, kiVarConst);
    EXPECT_EQ(m_xTable.Find("nothing", pxBlock), -1);

    const int32_t iStart = m_pxEmitter->GetPos();
    CTypePart xType;
    // Looks the name up from inside the block; the flag says whether the loading procedure is
    // static.
    const auto Load = [&](const char* p_pkName, bool p_bStatic) {
        return m_xTable.EmitLoad(m_xTable.Find(p_pkName, pxBlock), 9, p_bStatic, false, false, xType, m_xErrors);
    };
    EXPECT_FALSE(Load("iInner", false));  // not reached yet
    EXPECT_NE(Message().find("undeclared variable 'iInner'"), std::string::npos) << Message();
    m_xTable.SetDeclared(m_xTable.Find("iInner", pxBlock), true);
    EXPECT_TRUE(Load("iInner", false));
    EXPECT_TRUE(Load("p_iP", false));
    EXPECT_TRUE(Load("m_iOwn", false));
    // A member load yields a reference to the member, even though the member was declared as an
    // int value.
    EXPECT_EQ(xType.m_iQualifier, kiQualReference);
    EXPECT_TRUE(Load("m_iBase", false));
    EXPECT_TRUE(Load("ms_iShared", true));
    // Inherited instance members follow the same rule as own ones: a static procedure cannot reach
    // them.
    EXPECT_FALSE(Load("m_iBase", true));
    EXPECT_FALSE(Load("OWNCONST", false));  // constants load through the code generator
    const std::string sBase = std::to_string(pxBase->m_iTypeId);
    const Words vsAll = Code();
    // Each class numbers its members from 0, so m_iOwn and m_iBase are both 0. The own one needs a
    // single LDMEMBER, the inherited one PUSHTHIS and LDRMEMBER, and the inherited static is
    // followed by the type id of CBase. The three refused loads leave no words.
    EXPECT_EQ(Words(vsAll.begin() + iStart, vsAll.end()),
              (Words{"LDVAR 0", "LDPARAM 0", "LDMEMBER 0", "PUSHTHIS 0", "LDRMEMBER 0", "LDRSMEMBERPTRB 0", sBase}));
}

TEST_F(VarTableTest, LookupOfAShadowedNameTakesTheNearestEnclosingEntry)
{
    CScriptClassDesc* pxClass = AddClass("CA");
    // Declared first, so the outer entry comes before the inner ones.
    AddLocal(m_xProc.m_xBody, &m_xProc, "iX", kiTypeInt);
    auto* pxBlock = new CBlockStmt;
    pxBlock->SetPosition(&m_xProc, 4);
    m_xProc.m_xBody.Append(pxBlock);
    auto* pxOther = new CBlockStmt;
    pxOther->SetPosition(&m_xProc, 6);
    m_xProc.m_xBody.Append(pxOther);
    auto* pxInner = new CBlockStmt;
    // This gives the chain pxInner, pxOther, procedure. pxBlock is a sibling of pxOther and not
    // part of it, hence the -1 for iY below.
    pxInner->SetPosition(pxOther, 7);
    pxOther->m_xBody.Append(pxInner);
    AddLocal(pxBlock->m_xBody, pxBlock, "iY", kiTypeInt);
    AddLocal(pxOther->m_xBody, pxOther, "iX", kiTypeInt);
    ASSERT_TRUE(Build(pxClass)) << Message();

    EXPECT_EQ(m_xTable.Find("iY", pxInner), -1);
    // The nearest enclosing scope wins, whatever the order of declaration;
    // a block that does not enclose the place is not looked into.
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("iX", pxInner)).m_pkScope, pxOther);
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("iX", pxBlock)).m_pkScope, &m_xProc);
    // Without a scope no locals are searched; that is why other tests can pass nullptr to find
    // parameters and members.
    EXPECT_EQ(m_xTable.Find("iX", nullptr), -1);
}

TEST_F(VarTableTest, ByReferenceLoadOfPlainValueLeavesPlaceholderToFix)
{
    AddParam("p_iP", kiTypeInt);
    ASSERT_TRUE(Build(AddClass("CA"))) << Message();
    const int32_t iEntry = m_xTable.Find("p_iP", nullptr);
    const int32_t iPos = m_pxEmitter->GetPos();
    CTypePart xType;
    ASSERT_TRUE(m_xTable.EmitLoad(iEntry, 9, false, true, false, xType, m_xErrors));
    // The second load shows that positions are collected and not overwritten: the list holds iPos
    // and iPos + 1, one word per load.
    ASSERT_TRUE(m_xTable.EmitLoad(iEntry, 9, false, true, false, xType, m_xErrors));
    // The parameter has no frame slot after Build, so the load cannot name one yet and carries the
    // placeholder as its operand.
    EXPECT_EQ(m_pxEmitter->GetWord(iPos), MakeInstruction(OP_LDVAR, kiRefLoadPlaceholder));
    const CVarEntry& krEntry = m_xTable.GetEntry(iEntry);
    ASSERT_EQ(krEntry.m_viRefLoads.NumEntries(), 2);
    EXPECT_EQ(krEntry.m_viRefLoads[1], iPos + 1);
}

TEST_F(VarTableTest, ScopeDestructorsAndTemporaries)
{
    CScriptClassDesc* pxItem = AddClass("CItem");
    AddLocal(m_xProc.m_xBody, &m_xProc, "iCount", kiTypeInt);
    AddLocal(m_xProc.m_xBody, &m_xProc, "sName", kiTypeString);
    AddLocal(m_xProc.m_xBody, &m_xProc, "xItem", pxItem->m_iTypeId);
    // A pointer needs a destructor even when it points to a plain int, so slot 3 appears below
    // while iCount in slot 0 does not.
    AddLocal(m_xProc.m_xBody, &m_xProc, "pi", kiTypeInt)->m_xType.m_iQualifier = kiQualPointer;
    ASSERT_TRUE(Build(AddClass("CA"))) << Message();
    const int32_t iStart = m_pxEmitter->GetPos();
    // With true the call only answers whether the scope has something to destroy and emits
    // nothing; with false it emits the code.
    EXPECT_TRUE(m_xTable.EmitScopeDestructors(&m_xProc, true, 9));
    EXPECT_EQ(m_pxEmitter->GetPos(), iStart);
    EXPECT_TRUE(m_xTable.EmitScopeDestructors(&m_xProc, false, 9));
    m_xTable.SetPendingTemporary(m_xTable.Find("xItem", &m_xProc));
    m_xTable.FlushTemporaries();
    // The first flush forgets the pending slot. If it did not, this one would add a second
    // DESTROYVAR 2 and the object would be destroyed twice.
    m_xTable.FlushTemporaries();
    const Words vsAll = Code();
    EXPECT_EQ(Words(vsAll.begin() + iStart, vsAll.end()),
              (Words{"DESTROYVARSIMPLE 1", "DESTROYVAR 2", "DESTROYVARSIMPLE 3",
                     std::to_string(MakeInstruction(OP_DESTROYVAR, 2))}));

    // No scope means no locals, so the answer is that nothing needs destroying.
    EXPECT_FALSE(m_xTable.EmitScopeDestructors(nullptr, true, 9));
}

TEST_F(VarTableTest, LocalsAreResolvedAndPrefixViolationsDoNotStopTheBuild)
{
    CScriptClassDesc* pxClass = AddClass("CA");
    CVarDecl* pxDecl = AddLocal(m_xProc.m_xBody, &m_xProc, "wrong", kiTypeNone);
    // The local carries just a type name and no id; Build has to resolve the name and write the id
    // into the entry.
    pxDecl->m_xType.m_sName = "string";
    AddParam("bad", kiTypeInt);
    ASSERT_TRUE(Build(pxClass)) << Message();
    EXPECT_EQ(m_xTable.GetEntry(m_xTable.Find("wrong", &m_xProc)).m_xType.m_iTypeId, kiTypeString);
    // One violation each for "wrong" and "bad". They are counted apart from errors, which is why
    // Build still succeeded.
    EXPECT_EQ(ZslcPrefixViolationCount(), 2);

    m_xProc.m_xBody.DeleteAll();
    // Unlike a badly prefixed name, a type name that cannot be resolved stops the build.
    AddLocal(m_xProc.m_xBody, &m_xProc, "xThing", kiTypeNone)->m_xType.m_sName = "CNoSuchType";
    EXPECT_FALSE(Build(pxClass));
    EXPECT_NE(Message().find("CNoSuchType"), std::string::npos) << Message();
}

}  // namespace
