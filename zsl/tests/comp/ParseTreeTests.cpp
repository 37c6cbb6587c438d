/*
 * Tests the building blocks of the parse tree without running the parser: expression tokens with
 * their children and template, and statement nodes with their child lists, parents and jump
 * targets. Tok makes small tokens and Shape turns a token tree into text, so a test can change a
 * tree and compare the result at a glance. Ownership matters throughout: what is put into a parent
 * is deleted with it, while a token or node taken out again must be deleted by the test.
 * BuildClass links a whole class by hand for the jump target test.
 */
#include "zslc/zslcTree.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// "text(child child ...)<template>" for a compact comparison.
std::string Shape(const CExprToken* p_pkToken)
{
    // A missing token becomes readable text, so a failed detach shows up as a mismatch instead of
    // a crash.
    if (p_pkToken == nullptr) {
        return "null";
    }
    std::string sOut = p_pkToken->m_sText.c_str();
    // Without children there are no parentheses, so a token with neither text, children nor
    // template gives an empty string.
    if (p_pkToken->GetChildCount() > 0) {
        sOut += "(";
        for (int32_t i = 0; i < p_pkToken->GetChildCount(); ++i) {
            sOut += (i > 0 ? " " : "") + Shape(p_pkToken->GetChild(i));
        }
        sOut += ")";
    }
    if (p_pkToken->GetTemplate() != nullptr) {
        // These brackets come on top of the template token's own text: a template "<>" with the
        // child "int" prints as "<<>(int)>".
        sOut += "<" + Shape(p_pkToken->GetTemplate()) + ">";
    }
    return sOut;
}

// The caller owns the result until it is handed to a parent. Type, line and flags are fixed, as
// the tests using it look at text and structure.
CExprToken* Tok(const char* p_pkText)
{
    return new CExprToken(TT_Var, YStr(p_pkText), 3, kiCaretNone);
}

TEST(ExprToken, ConstructionStripsStringQuotesOnly)
{
    const CExprToken xString(TT_String, YStr("\"a%nb\""), 4, kiCaretNone);
    EXPECT_EQ(xString.m_sText, YStr("a%nb"));
    EXPECT_EQ(xString.m_iLine, 4);
    // A lone quote is opening and closing mark at once; the result is an empty text.
    const CExprToken xShort(TT_String, YStr("\""), 0, kiCaretNone);
    EXPECT_EQ(xShort.m_sText, YStr(""));
    // The same quotes stay in place when the type is not TT_String.
    const CExprToken xVar(TT_Var, YStr("\"x\""), 0, kiCaretDeref);
    EXPECT_EQ(xVar.m_sText, YStr("\"x\""));
    const CExprToken xRoot{};
    EXPECT_EQ(xRoot.m_iType, static_cast<uint32_t>(TT_Sub));
    EXPECT_EQ(xRoot.GetChildCount(), 0);
    EXPECT_EQ(xRoot.GetTemplate(), nullptr);
}

TEST(ExprToken, ChildListOperationsKeepOwnershipStraight)
{
    CExprToken xRoot;
    // Returns the number of children afterwards; a null token is ignored, so the count stays at 1.
    EXPECT_EQ(xRoot.AppendChild(Tok("a")), 1);
    EXPECT_EQ(xRoot.AppendChild(nullptr), 1);
    xRoot.AppendChild(Tok("d"));
    // The new token takes the given place and pushes the rest back: "a d" becomes "a b d", then "a
    // b c d".
    xRoot.InsertChild(1, Tok("b"));
    xRoot.InsertChild(2, Tok("c"));
    xRoot.InsertChild(99, Tok("e"));  // clamped to the end
    EXPECT_EQ(Shape(&xRoot), "(a b c d e)");
    // b..d replaced by one token, the removed ones deleted.
    xRoot.RemoveChildren(1, 3, Tok("x"), true);
    // Both ends of the range are included: places 1 to 3 held b, c and d, and x now stands at
    // place 1.
    EXPECT_EQ(Shape(&xRoot), "(a x e)");
    // Removed without destroying: the caller keeps them.
    CExprToken* pxKept = xRoot.GetChild(2);
    xRoot.RemoveChildren(2, 2, nullptr, false);
    EXPECT_EQ(Shape(&xRoot), "(a x)");
    delete pxKept;
    // The replaced token comes back to the caller, who must delete it.
    CExprToken* pxOld = xRoot.ReplaceChild(0, Tok("y"));
    EXPECT_EQ(Shape(pxOld), "a");
    delete pxOld;
    // Outside the list the new token stays the caller's.
    CExprToken* pxUnused = Tok("z");
    EXPECT_EQ(xRoot.ReplaceChild(5, pxUnused), nullptr);
    delete pxUnused;
    CExprToken* pxDetached = xRoot.DetachChild(1);
    EXPECT_EQ(Shape(pxDetached), "x");
    delete pxDetached;
    EXPECT_EQ(xRoot.DetachChild(-1), nullptr);
    // Ranges outside the list are cut to it.
    xRoot.RemoveChildren(-3, 50, nullptr, true);
    // Only y is left at this point, so the range -3 to 50 shrinks to 0 to 0.
    EXPECT_EQ(xRoot.GetChildCount(), 0);
}

TEST(ExprToken, CloneCopiesChildrenAndTemplateDeeply)
{
    CExprToken* pxCall = new CExprToken(TT_Function, YStr("Make"), 2, kiCaretRef);
    pxCall->AppendChild(new CExprToken(TT_Own, YStr("own"), 2, kiCaretNone));
    CExprToken* pxTemplate = new CExprToken(TT_Template, YStr("<>"), 2, kiCaretNone);
    pxTemplate->AppendChild(Tok("int"));
    // The template now belongs to the call token and goes away with it, just like the children.
    pxCall->SetTemplate(pxTemplate);
    pxCall->m_vsStrings.AddEntry(YStr("note"));

    CExprToken* pxCopy = pxCall->Clone();
    delete pxCall;  // the copy must not share anything with it
    // Read after the original is gone, so a child or template shared with it would be a use of
    // freed memory.
    EXPECT_EQ(Shape(pxCopy), "Make(own)<<>(int)>");
    EXPECT_EQ(pxCopy->m_iType, static_cast<uint32_t>(TT_Function));
    EXPECT_EQ(pxCopy->m_iFlags, kiCaretRef);
    EXPECT_EQ(pxCopy->m_iLine, 2);
    ASSERT_EQ(pxCopy->m_vsStrings.NumEntries(), 1);
    EXPECT_EQ(pxCopy->m_vsStrings[0], YStr("note"));
    pxCopy->Clear();
    // Clear() drops text, children and template alike, but the token itself remains and still has
    // to be deleted.
    EXPECT_EQ(Shape(pxCopy), "");
    delete pxCopy;
}

TEST(ExprToken, PooledTokensSurviveReuseAcrossBlocksAndThreads)
{
    // More tokens than one pool block holds, every other one given back
    // and its slot taken again by a clone.
    CExprToken* pxRoot = Tok("root");
    for (int32_t i = 0; i < 1500; ++i) {
        pxRoot->AppendChild(Tok(std::to_string(i).c_str()));
    }
    // Removes the odd places from the back, so that a removal does not shift the places still to
    // come. Of 0 to 1499 the 750 even numbers remain.
    for (int32_t i = 1499; i >= 0; i -= 2) {
        pxRoot->RemoveChildren(i, i, nullptr, true);
    }
    CExprToken* pxCopy = pxRoot->Clone();
    delete pxRoot;
    // Must hold before the children are read. Child k carries the number 2k, so the last one, 749,
    // carries 1498.
    ASSERT_EQ(pxCopy->GetChildCount(), 750);
    EXPECT_EQ(pxCopy->GetChild(0)->m_sText, YStr("0"));
    EXPECT_EQ(pxCopy->GetChild(749)->m_sText, YStr("1498"));
    // Another thread's tokens come and go while this thread holds its own.
    std::string sOther;
    // The tree is built and deleted inside the same thread. Only a string leaves it, and that is
    // read after join(), so the two threads do not touch it at the same time.
    std::thread xOther([&sOther] {
        CExprToken* pxTree = Tok("t");
        for (int32_t i = 0; i < 1000; ++i) {
            pxTree->AppendChild(Tok("u"));
        }
        sOther = std::to_string(pxTree->GetChildCount());
        delete pxTree;
    });
    xOther.join();
    EXPECT_EQ(sOther, "1000");
    EXPECT_EQ(pxCopy->GetChild(1)->m_sText, YStr("2"));
    // The last token of the thread gives the pool back; the next starts anew.
    delete pxCopy;
    CExprToken* pxAgain = Tok("again");
    EXPECT_EQ(Shape(pxAgain), "again");
    delete pxAgain;
}

TEST(ExprToken, DeletingADeeplyNestedExpressionNeedsNoDeepStack)
{
    CExprToken* pxRoot = new CExprToken;
    CExprToken* pxInner = pxRoot;
    // Each round adds a leaf, a template and a further group, then moves into that group, giving
    // 200000 levels. Shape() would recurse through all of them and is not used here.
    for (int32_t i = 0; i < 200000; ++i) {
        CExprToken* pxGroup = new CExprToken;
        pxInner->AppendChild(Tok("x"));
        pxInner->SetTemplate(Tok("t"));
        pxInner->AppendChild(pxGroup);
        pxInner = pxGroup;
    }
    // There is nothing to compare: the test passes if this returns, which a delete recursing once
    // per level could hardly do with an ordinary stack.
    delete pxRoot;
}

TEST(ExprToken, TypeNames)
{
    EXPECT_STREQ(ExprTokenTypeName(TT_Sub), "TT_Sub");
    EXPECT_STREQ(ExprTokenTypeName(TT_Template), "TT_Template");
    EXPECT_STREQ(ExprTokenTypeName(TT_Color), "TT_Color");
    // A number without a name gives a fixed text, not null, so the result can be printed as it is.
    EXPECT_STREQ(ExprTokenTypeName(30), "<unknown>");
    EXPECT_STREQ(LiteralTypeName(TT_Mat3), "mat3");
    EXPECT_STREQ(LiteralTypeName(TT_Char), "char");
    // Being a token type is not enough: types without a literal name give the same text as unknown
    // numbers.
    EXPECT_STREQ(LiteralTypeName(TT_ZslValue), "<unknown>");
    EXPECT_STREQ(LiteralTypeName(TT_Var), "<unknown>");
    EXPECT_TRUE(IsLiteralType(TT_Int));
    EXPECT_FALSE(IsLiteralType(TT_Template));
}

TEST(ParseNode, ChildListsOfIfAndSwitchEndWithTheirElseAndDefault)
{
    CIfStmt xIf;
    xIf.m_xBranches.Append(new CIfBranch);
    // The count is the number of branches plus one, because the else body has its list even when
    // empty.
    EXPECT_EQ(xIf.GetChildListCount(), 2);
    EXPECT_EQ(xIf.GetChildList(0), &xIf.m_xBranches.Get(0)->m_xBody);
    EXPECT_EQ(xIf.GetChildList(1), &xIf.m_xElseBody);
    // An index outside the lists gives null at either end, so callers can test the result.
    EXPECT_EQ(xIf.GetChildList(2), nullptr);
    EXPECT_EQ(xIf.GetChildList(-1), nullptr);
    // An if is no jump scope; a break inside it belongs to something further out.
    EXPECT_FALSE(xIf.IsJumpScope());

    CSwitchStmt xSwitch;
    EXPECT_EQ(xSwitch.GetChildListCount(), 1);
    // The default list sits behind the cases, so its index moves: 0 here, 1 once a case is
    // appended.
    EXPECT_EQ(xSwitch.GetChildList(0), &xSwitch.m_xDefaultBody);
    xSwitch.m_xCases.Append(new CCaseClause);
    EXPECT_EQ(xSwitch.GetChildListCount(), 2);
    EXPECT_EQ(xSwitch.GetChildList(0), &xSwitch.m_xCases.Get(0)->m_xBody);
    EXPECT_TRUE(xSwitch.IsJumpScope());

    CReturnStmt xReturn;
    EXPECT_EQ(xReturn.GetChildListCount(), 0);
    EXPECT_EQ(xReturn.GetChildList(0), nullptr);
    // A return without a value still has its holder, linked to the statement from construction;
    // only the expression inside is null.
    EXPECT_EQ(xReturn.m_xValue.GetExpression(), nullptr);
    EXPECT_EQ(xReturn.m_xValue.m_pxParent, &xReturn);
}

TEST(ParseNode, KindsAndMasks)
{
    // The flag chooses the kind: true makes a destructor here and a continue below.
    const CStructorDecl xCtor(false);
    const CStructorDecl xDtor(true);
    const CJumpStmt xBreak(false);
    const CJumpStmt xContinue(true);
    EXPECT_EQ(xCtor.m_iKind, NK_Constructor);
    EXPECT_TRUE(xDtor.IsDestructor());
    EXPECT_EQ(xBreak.m_iKind, NK_Break);
    EXPECT_EQ(xContinue.m_iKind, NK_Continue);
    // The break mask is the loop mask plus one bit, 0x200, which lets a break stop at a switch
    // that a continue passes.
    EXPECT_EQ(kiLoopKindMask, 0x8001C0);
    EXPECT_EQ(kiBreakKindMask, 0x8003C0);
    const CProcDecl xProc;
    EXPECT_EQ(xProc.m_iMethodSlot, -1);
    EXPECT_EQ(xProc.m_xReturnType.m_iTypeId, kiTypeNone);
}

// A class holding one of everything; the sanitizer build proves that
// deleting it frees every node and token below.
CClassDecl* BuildClass(CJumpStmt** po_ppxBreak, CJumpStmt** po_ppxContinue, CWhileStmt** po_ppxLoop,
                       CSwitchStmt** po_ppxSwitch)
{
    CClassDecl* pxClass = new CClassDecl;
    CClassDecl* pxInner = new CClassDecl;
    // Linking takes two steps: SetPosition() names the parent, which FindEnclosing() climbs along,
    // and Append() hands over ownership.
    pxInner->SetPosition(pxClass, 1);
    pxClass->m_xClasses.Append(pxInner);
    CVarDecl* pxMember = new CVarDecl;
    pxMember->m_xType.m_sName = "array";
    pxMember->m_xType.SetElementPart(4, CTypePart());
    CExprStmt* pxArg = new CExprStmt(pxMember);
    pxArg->m_xRoot.AppendChild(Tok("1"));
    pxMember->m_xCtorArgs.Append(pxArg);
    pxClass->m_xMembers.Append(pxMember);
    CConstDecl* pxConst = new CConstDecl;
    pxConst->m_xValue.m_xRoot.AppendChild(Tok("MAX"));
    pxClass->m_xConstants.Append(pxConst);
    pxClass->m_xConstructors.Append(new CStructorDecl(false));

    CProcDecl* pxProc = new CProcDecl;
    pxProc->SetPosition(pxClass, 2);
    pxProc->m_xParams.Append(new CProcParam);
    pxClass->m_xProcs.Append(pxProc);
    CWhileStmt* pxLoop = new CWhileStmt;
    pxLoop->SetPosition(pxProc, 3);
    pxLoop->m_xCondition.m_xRoot.AppendChild(Tok("b"));
    pxProc->m_xBody.Append(pxLoop);
    CSwitchStmt* pxSwitch = new CSwitchStmt;
    pxSwitch->SetPosition(pxLoop, 4);
    pxLoop->m_xBody.Append(pxSwitch);
    CCaseClause* pxCase = new CCaseClause;
    pxCase->SetPosition(pxSwitch, 5);
    pxSwitch->m_xCases.Append(pxCase);
    // Both jumps sit in the same case clause, so any difference in their targets comes from the
    // mask alone.
    CJumpStmt* pxBreak = new CJumpStmt(false);
    pxBreak->SetPosition(pxCase, 6);
    pxCase->m_xBody.Append(pxBreak);
    CJumpStmt* pxContinue = new CJumpStmt(true);
    pxContinue->SetPosition(pxCase, 7);
    pxCase->m_xBody.Append(pxContinue);
    *po_ppxBreak = pxBreak;
    *po_ppxContinue = pxContinue;
    *po_ppxLoop = pxLoop;
    *po_ppxSwitch = pxSwitch;
    // The class owns everything built here. The four pointers handed out only look into it and
    // must not be used after it is deleted.
    return pxClass;
}

TEST(ParseNode, JumpTargetsAreTheNearestEnclosingScopeAndAreNotOwned)
{
    CJumpStmt* pxBreak = nullptr;
    CJumpStmt* pxContinue = nullptr;
    CWhileStmt* pxLoop = nullptr;
    CSwitchStmt* pxSwitch = nullptr;
    CClassDecl* pxClass = BuildClass(&pxBreak, &pxContinue, &pxLoop, &pxSwitch);
    // The way up is case clause, switch, loop, procedure. The break mask already matches the
    // switch, the loop mask only the while.
    pxBreak->m_pxTarget = pxBreak->FindEnclosing(kiBreakKindMask);
    pxContinue->m_pxTarget = pxContinue->FindEnclosing(kiLoopKindMask);
    EXPECT_EQ(pxBreak->m_pxTarget, pxSwitch);
    EXPECT_EQ(pxContinue->m_pxTarget, pxLoop);
    // The search ends at the procedure: nothing outside it is a target.
    EXPECT_EQ(pxLoop->FindEnclosing(kiLoopKindMask), nullptr);
    // The search begins at the parent, which is why the loop did not find itself above; its
    // parent, the procedure, matches this mask.
    EXPECT_EQ(pxLoop->FindEnclosing(kiProcKindMask), pxClass->m_xProcs.Get(0));
    // The jumps still point at the switch and the loop, which their own parents delete; a jump
    // deleting its target as well would free it twice.
    delete pxClass;
}

TEST(ParseNode, NodeListDeletesItsNodesLastFirst)
{
    CNodeList xList;
    xList.Append(new CBlockStmt);
    xList.Append(nullptr);
    xList.Append(new CExprStmt);
    // The null was not stored, so the expression statement is at place 1 and place 2 is already
    // past the end.
    EXPECT_EQ(xList.Count(), 2);
    EXPECT_EQ(xList.Get(2), nullptr);
    CParseNode* pxLast = xList.DetachLast();
    EXPECT_EQ(pxLast->m_iKind, NK_Expr);
    // Detaching passes ownership to the caller; the block still in the list is deleted with it.
    delete pxLast;
    EXPECT_EQ(xList.Count(), 1);
}

}  // namespace
