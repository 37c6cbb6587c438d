/*
 * Checks statement parsing by turning a parsed procedure body back into one compact line of text
 * and comparing it with the expected line. CBody wraps the statements in a class and a procedure,
 * parses them and keeps the resulting tree. Its Result() gives either the dumped body or the
 * parser's message, so correct and malformed input go through the same table check. The dump
 * functions call each other to follow nested statements. Where the text cannot show enough, tests
 * go into the nodes themselves and compare jump targets, parents and lines.
 */
#include "zslc/zslcParseDecl.h"
#include "zslcParseExpr.h"
#include "zslcParseStmt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Declared ahead because the recursion is mutual: DumpList calls Dump, and Dump comes back to
// DumpList for each nested body.
std::string Dump(const CParseNode* p_pkNode);

std::string DumpList(const CNodeList& p_krList)
{
    std::string sOut = "{";
    for (const CParseNode* pkNode : p_krList) {
        // The opening brace already counts as one character, so a size above 1 means that
        // something was written before and a separator is due.
        sOut += (sOut.size() > 1 ? ";" : "") + Dump(pkNode);
    }
    return sOut + "}";
}

// Serves expression statements as well as conditions, selectors and return values, since all of
// them sit in a CExprStmt. An empty holder adds no text, which is how "for () cond () iter ()"
// comes out as "for(;;)".
std::string DumpExpr(const CExprStmt& p_krHolder)
{
    return DumpExpression(p_krHolder.GetExpression()).c_str();
}

// The else part is printed even when the source has none, so "if (a) then f(); endif" must be
// expected with a trailing "else{}". Text still being empty marks the first branch; later ones
// become "elseif".
std::string DumpIf(const CIfStmt& p_krIf)
{
    std::string sOut;
    for (const CIfBranch* pkBranch : p_krIf.m_xBranches) {
        sOut +=
            (sOut.empty() ? "if(" : "elseif(") + DumpExpr(pkBranch->m_xCondition) + ")" + DumpList(pkBranch->m_xBody);
    }
    return sOut + "else" + DumpList(p_krIf.m_xElseBody);
}

// The default body is printed last wherever it stood in the source. With case (1), default and
// case (-1) in that order, the dump shows both cases and then the default.
std::string DumpSwitch(const CSwitchStmt& p_krSwitch)
{
    std::string sOut = "switch(" + DumpExpr(p_krSwitch.m_xSelector) + ")";
    for (const CCaseClause* pkCase : p_krSwitch.m_xCases) {
        sOut += "case(" + DumpExpr(pkCase->m_xValue) + ")" + DumpList(pkCase->m_xBody);
    }
    return sOut + "default" + DumpList(p_krSwitch.m_xDefaultBody);
}

// Shows the type name, the variable name and the constructor arguments. An initial value is not
// part of the declaration here: the parser makes it a separate assignment after it, so "var int iB
// = 3" gives "var int iB;op_Assign(iB,int'3')". A pointer mark is not printed either.
std::string DumpVar(const CVarDecl& p_krVar)
{
    std::string sOut = std::string("var ") + p_krVar.m_xType.m_sName.c_str() + " " + p_krVar.m_sName.c_str();
    // Empty parentheses leave no trace: "xB()" dumps just like "xB".
    if (p_krVar.m_xCtorArgs.Count() > 0) {
        for (const CExprStmt* pkArg : p_krVar.m_xCtorArgs) {
            // The first argument is recognised by its address and opens the parenthesis; the
            // others get a comma.
            sOut += (pkArg == p_krVar.m_xCtorArgs.Get(0) ? "(" : ",") + DumpExpr(*pkArg);
        }
        sOut += ")";
    }
    return sOut;
}

std::string Dump(const CParseNode* p_pkNode)
{
    // The casts below are unchecked and rely on m_iKind matching the real class of the node. A new
    // statement kind needs its own case here, or it falls through to "?".
    switch (p_pkNode->m_iKind) {
    case NK_Expr:
        return DumpExpr(*static_cast<const CExprStmt*>(p_pkNode));
    case NK_VarDecl:
        return DumpVar(*static_cast<const CVarDecl*>(p_pkNode));
    case NK_If:
        return DumpIf(*static_cast<const CIfStmt*>(p_pkNode));
    case NK_Switch:
        return DumpSwitch(*static_cast<const CSwitchStmt*>(p_pkNode));
    case NK_While: {
        const auto* pkWhile = static_cast<const CWhileStmt*>(p_pkNode);
        return "while(" + DumpExpr(pkWhile->m_xCondition) + ")" + DumpList(pkWhile->m_xBody);
    }
    case NK_For: {
        const auto* pkFor = static_cast<const CForStmt*>(p_pkNode);
        return "for(" + DumpExpr(pkFor->m_xInit) + ";" + DumpExpr(pkFor->m_xCondition) + ";" +
               DumpExpr(pkFor->m_xIteration) + ")" + DumpList(pkFor->m_xBody);
    }
    case NK_Repeat: {
        const auto* pkRepeat = static_cast<const CRepeatStmt*>(p_pkNode);
        // The condition comes after the body, in the order of the source.
        return "repeat" + DumpList(pkRepeat->m_xBody) + "until(" + DumpExpr(pkRepeat->m_xCondition) + ")";
    }
    case NK_IterLoop: {
        const auto* pkLoop = static_cast<const CIterLoopStmt*>(p_pkNode);
        return "iterloop(" + DumpExpr(pkLoop->m_xCollection) + "," + pkLoop->m_sVarName.c_str() + ")" +
               DumpList(pkLoop->m_xBody);
    }
    case NK_Block: {
        const auto* pkBlock = static_cast<const CBlockStmt*>(p_pkNode);
        return std::string("begin ") + pkBlock->m_sName.c_str() + DumpList(pkBlock->m_xBody);
    }
    case NK_Return:
        return "return(" + DumpExpr(static_cast<const CReturnStmt*>(p_pkNode)->m_xValue) + ")";
    // Break and continue print only their keyword; the scope they jump to is checked in a separate
    // test.
    case NK_Break:
        return "break";
    case NK_Continue:
        return "continue";
    default:
        return "?";
    }
}

// The statements wrapped into a procedure of a class, as the script shell
// does; the body of that procedure.
class CBody
{
public:
    explicit CBody(const std::string& p_krStatements)
    {
        // Must be set before parsing, as the expected messages begin with this name.
        m_xParser.SetFileName("s.zsl");
        // The line break after the header puts the first statement on the second line. Messages
        // count from one and say "s.zsl: 2", while m_iLine counts from zero and says 1 for the
        // same place.
        const std::string sText = "class CTmp proc void main()\n" + p_krStatements + "\nendproc; endclass;";
        CClassList* pxClasses = nullptr;
        m_bOk = m_xParser.ParseSource(pxClasses, sText.c_str());
        m_pxClasses.reset(pxClasses);
    }

    // The dumped body, or "error: " and the message.
    std::string Result() const
    {
        // A failed parse must be caught here, because Body() reaches into the class list without
        // any check.
        if (!m_bOk) {
            return std::string("error: ") + m_xParser.GetError().GetMessage().c_str();
        }
        return DumpList(Body());
    }
    // Use only after a successful parse. The wrapper text holds exactly one class with one
    // procedure, hence the two Get(0). The list belongs to this object, so the reference must not
    // outlive it.
    CNodeList& Body() const { return m_pxClasses->Get(0)->m_xProcs.Get(0)->m_xBody; }
    CProcDecl* Proc() const { return m_pxClasses->Get(0)->m_xProcs.Get(0); }

private:
    // Kept as a member because Result() asks it for the error after the constructor has finished.
    CScriptParser m_xParser;
    std::unique_ptr<CClassList> m_pxClasses;
    bool m_bOk = false;
};

// One table row: the statements, and either their dump or the whole "error: " text.
struct CStmtCase
{
    const char* m_pkSource;
    const char* m_pkExpected;
};

void CheckStmtTable(const CStmtCase* p_pkCases, size_t p_iCount)
{
    for (size_t i = 0; i < p_iCount; ++i) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the source
        // is added to tell which row failed.
        EXPECT_EQ(CBody(p_pkCases[i].m_pkSource).Result(), p_pkCases[i].m_pkExpected) << p_pkCases[i].m_pkSource;
    }
}

// Needs a real array; with a pointer the division would give a wrong count.
#define CHECK_STMT_TABLE(table) CheckStmtTable(table, sizeof(table) / sizeof(table[0]))

TEST(ParseStatements, ReadsEveryStatementForm)
{
    // Constants appear as type'text'. A plain call gets "own" as its first argument, so f(xItem)
    // becomes f(own,xItem). A lone semicolon adds no statement, as in "return;;". Parentheses
    // around a return value stay as a group, giving "return((a))", but empty ones count as no
    // value. Case values are already folded: -1 is one constant, and {1, 2} becomes point'1 2 '
    // with a blank at its end.
    const CStmtCase kaxCases[] = {
        {"if (a) then x = 1; elseif (b) then x = 2; elseif (c) then ; else x = 4; endif",
         "{if(a){op_Assign(x,int'1')}elseif(b){op_Assign(x,int'2')}elseif(c){}else{op_Assign(x,int'4')}}"},
        {"if (a) then f(); endif", "{if(a){f(own)}else{}}"},
        {"while (i < 3) do i++; endwhile", "{while(op_Less(i,int'3')){op_PostIncr(i)}}"},
        {"for (i = 0) cond (i < n) iter (i++) do ; endfor", "{for(op_Assign(i,int'0');op_Less(i,n);op_PostIncr(i)){}}"},
        {"for () cond () iter () do endfor", "{for(;;){}}"},
        {"repeat i--; until (i == 0) endrepeat", "{repeat{op_PostDecr(i)}until(op_Equal(i,int'0'))}"},
        {"iterloop (m_aList, xItem) do f(xItem); enditerloop", "{iterloop(m_aList,xItem){f(own,xItem)}}"},
        {"begin outer; x = 1; end outer;", "{begin outer{op_Assign(x,int'1')}}"},
        {"begin; end;", "{begin {}}"},
        {"return;;", "{return()}"},
        {"return ( );", "{return()}"},
        {"return (a);", "{return((a))}"},
        {"return a + 1;", "{return(op_Add(a,int'1'))}"},
        {"var int iA, iB = 3;", "{var int iA;var int iB;op_Assign(iB,int'3')}"},
        {"var int iA = 1, iB;", "{var int iA;op_Assign(iA,int'1');var int iB}"},
        {"var CFoo xA(1, b), xB();", "{var CFoo xA(int'1',b);var CFoo xB}"},
        {"var ^CFoo pA = null;", "{var CFoo pA;op_Assign(pA,null)}"},
        {"switch (x) case (1) do a(); endcase; case default do endcase case (-1) do endcase endswitch",
         "{switch(x)case(int'1'){a(own)}case(int'-1'){}default{}}"},
        {"switch (x) case ({1, 2}) do endcase case default do endcase endswitch",
         "{switch(x)case(point'1 2 '){}default{}}"},
    };
    CHECK_STMT_TABLE(kaxCases);
}

TEST(ParseStatements, ReportsMalformedStatements)
{
    // Messages are compared character by character, including spelling, double blanks and blanks
    // at the end. Where a row breaks several rules, the text shows which check comes first: "case
    // 1 do" without any default reports the missing parenthesis.
    const CStmtCase kaxCases[] = {
        {"switch (x) case (1) do endcase endswitch", "error: (Parser) s.zsl: 2: case default '' expected"},
        {"switch (x) case default do endcase case default do endcase endswitch",
         "error: (Parser) s.zsl: 2: case default redefinition of ''"},
        {"switch (x) case (\"a\") do endcase case default do endcase endswitch",
         "error: (Parser) s.zsl: 2: invalid constant 'a' "},
        {"switch (x) case (y) do endcase case default do endcase endswitch",
         "error: (Parser) s.zsl: 2: invalid constant 'y' "},
        {"switch (x) case 1 do endcase endswitch",
         "error: (Parser) s.zsl: 2: unexpected '1': should be 'look like this: case ( expression ) do'"},
        {"switch (x) case default do endcase x", "error: (Parser) s.zsl: 2: case '' expected"},
        {"if a then endif", "error: (Parser) s.zsl: 2: ( '' expected"},
        {"if (a) x = 1; endif", "error: (Parser) s.zsl: 2: unexpected 'x': should be 'then'"},
        {"while (a) x = 1; endwhile", "error: (Parser) s.zsl: 2: unexpected 'x': should be 'do'"},
        {"for (;;) do endfor", "error: (Parser) s.zsl: 2: unexpected ';': should be ')'"},
        {"repeat until a endrepeat", "error: (Parser) s.zsl: 2: ( '' expected"},
        {"iterloop (f(), x) do enditerloop", "error: (Parser) s.zsl: 2:  'Variable' expected"},
        {"begin a; end b;", "error: (Parser) s.zsl: 2: end 'a' expected"},
        {"begin a; end;", "error: (Parser) s.zsl: 2: end 'a' expected"},
        {"begin a b; end;", "error: (Parser) s.zsl: 2: begin ';' expected"},
        {"return ( ; x", "error: (Parser) s.zsl: 2: unexpected symbol 'x' . Check weether parenthesis around "
                         "return-expression are set correctly."},
        {"break;", "error: (Parser) s.zsl: 2: illegal 'break'"},
        {"switch (x) case default do continue; endcase endswitch", "error: (Parser) s.zsl: 2: illegal 'continue'"},
        {"a = 1, b = 2;", "error: (Parser) s.zsl: 2: unexpected symbol ',' "},
        {"f());", "error: (Parser) s.zsl: 2: unexpected symbol ')' "},
        {"do x;", "error: (Parser) s.zsl: 2: unexpected keyword 'do' error occured during parsing an expression. "
                  "Possible error: missing ';', endif, endfor, ..."},
        {"static int x;", "error: (Parser) s.zsl: 2: unexpected symbol 'static' "},
        {"var static int x;",
         "error: (Parser) s.zsl: 2: 'static' must stand before: 'var', not 'var' before 'static'."},
        {"var int iA = = 1;", "error: (Parser) s.zsl: 2: unexpected '==': should be ''=''"},
        {"var array int aX = 1;", "error: (Parser) s.zsl: 2: initialisation of array '' not allowed"},
        {"var ^CFoo pX(1);", "error: (Parser) s.zsl: 2: call of constructor from pointer '' not allowed"},
        {"var int iA iB;", "error: (Parser) s.zsl: 2: unexpected 'iB': should be ''=' or '(''"},
        {"var int iA = 1 iB;", "error: (Parser) s.zsl: 2:  missing: keyword 'var in proc body"},
        {"var in^t x;", "error: (Parser) s.zsl: 2: unexpected symbol '^' "},
    };
    CHECK_STMT_TABLE(kaxCases);
}

TEST(ParseStatements, JumpTargetsAreTheEnclosingLoopOrSwitch)
{
    CBody xBody("while (a) do switch (x) case default do break; continue; endcase endswitch endwhile");
    // Stops the test on any other shape, since the casts below depend on this exact nesting.
    ASSERT_EQ(xBody.Result(), "{while(a){switch(x)default{break;continue}}}");
    auto* pxWhile = static_cast<CWhileStmt*>(xBody.Body().Get(0));
    auto* pxSwitch = static_cast<CSwitchStmt*>(pxWhile->m_xBody.Get(0));
    // From the same place the two jumps go to different scopes: break takes the switch, continue
    // passes over it to the loop.
    EXPECT_EQ(static_cast<CJumpStmt*>(pxSwitch->m_xDefaultBody.Get(0))->m_pxTarget, pxSwitch);
    EXPECT_EQ(static_cast<CJumpStmt*>(pxSwitch->m_xDefaultBody.Get(1))->m_pxTarget, pxWhile);
}

TEST(ParseStatements, NodesKnowTheirParentAndLine)
{
    CBody xBody("if (a) then\n  x = 1;\nelse\n  var int iA;\nendif");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    ASSERT_TRUE(xBody.Result().rfind("{if", 0) == 0) << xBody.Result();
    auto* pxIf = static_cast<CIfStmt*>(xBody.Body().Get(0));
    EXPECT_EQ(pxIf->m_pxParent, xBody.Proc());
    EXPECT_EQ(pxIf->m_iLine, 1);
    CIfBranch* pxBranch = pxIf->m_xBranches.Get(0);
    // A statement in a branch has the CIfBranch as parent, whereas one in the else body has the
    // CIfStmt itself.
    EXPECT_EQ(pxBranch->m_xBody.Get(0)->m_pxParent, pxBranch);
    EXPECT_EQ(pxBranch->m_xBody.Get(0)->m_iLine, 2);
    EXPECT_EQ(pxIf->m_xElseBody.Get(0)->m_pxParent, pxIf);
    EXPECT_EQ(pxIf->m_xElseBody.Get(0)->m_iLine, 4);
    // One branch body plus the else body.
    EXPECT_EQ(pxIf->GetChildListCount(), 2);
}

TEST(ParseStatements, RefusesNestingBeyondTheLimit)
{
    // 200 levels must be refused and 20 accepted; the exact limit between them is not pinned down
    // here.
    std::string sDeep;
    for (int i = 0; i < 200; ++i) {
        sDeep += "if (a) then ";
    }
    for (int i = 0; i < 200; ++i) {
        sDeep += "endif ";
    }
    EXPECT_EQ(CBody(sDeep).Result(), "error: (Parser) s.zsl: 2: too many nesting levels");
    std::string sFits;
    for (int i = 0; i < 20; ++i) {
        sFits += "while (a) do ";
    }
    for (int i = 0; i < 20; ++i) {
        sFits += "endwhile ";
    }
    // The 18 characters are the first two levels, enough to tell a dump from an "error: " text.
    EXPECT_EQ(CBody(sFits).Result().substr(0, 18), "{while(a){while(a)");
}

}  // namespace
