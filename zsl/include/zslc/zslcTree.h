#pragma once
// The parse tree of one script source: statement and declaration nodes
// (CParseNode and its subclasses) and expression tokens (CExprToken). Every
// node owns its lists and the nodes in them; deleting a node deletes its
// subtree. The only links that own nothing are the parent link of every node
// and the target of break and continue.
//
// The type part of a declaration is the runtime's CTypePart (zslType.h):
// name as written (or "array"), id -1 until resolved, qualifier, shared
// element part (CTypeRefExt) and signature part (CTypeSigPart). A class
// table's member record is the runtime's CClassMember (zslClassDesc.h).
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslType.h"

#include <cstdint>
#include <vector>

class CScriptClassDesc;

using CScriptTypeDesc = CTypePart;
using CProcRefSignature = CTypeSigPart;

// Node kinds: one bit each.
constexpr int32_t NK_None = 1;
constexpr int32_t NK_Class = 2;
constexpr int32_t NK_Proc = 4;
constexpr int32_t NK_VarDecl = 8;
constexpr int32_t NK_IfBranch = 16;
constexpr int32_t NK_If = 32;
constexpr int32_t NK_For = 64;
constexpr int32_t NK_While = 128;
constexpr int32_t NK_Repeat = 256;
constexpr int32_t NK_Switch = 512;
constexpr int32_t NK_Param = 0x1000;
constexpr int32_t NK_Constructor = 0x2000;
constexpr int32_t NK_Destructor = 0x4000;
constexpr int32_t NK_Expr = 0x8000;
constexpr int32_t NK_Return = 0x10000;
constexpr int32_t NK_Case = 0x20000;
constexpr int32_t NK_Break = 0x40000;
constexpr int32_t NK_Continue = 0x80000;
constexpr int32_t NK_Block = 0x200000;
constexpr int32_t NK_Const = 0x400000;
constexpr int32_t NK_IterLoop = 0x800000;

constexpr int32_t kiProcKindMask = NK_Proc | NK_Constructor | NK_Destructor;
constexpr int32_t kiLoopKindMask = NK_For | NK_While | NK_Repeat | NK_IterLoop;  // 0x8001C0
constexpr int32_t kiBreakKindMask = kiLoopKindMask | NK_Switch;                  // 0x8003C0

// Expression token types. Literal types have the top bit set.
enum EExprTokenType : uint32_t
{
    TT_None = 0,
    TT_Ident = 1,
    TT_Function = 2,
    TT_Op = 3,
    TT_PreDecr = 4,
    TT_PostDecr = 5,
    TT_PreIncr = 6,
    TT_PostIncr = 7,
    TT_Var = 8,
    TT_Own = 9,
    TT_This = 10,
    TT_Super = 11,
    TT_New = 12,
    TT_Delete = 13,
    TT_True = 14,
    TT_False = 15,
    TT_Null = 16,
    TT_ParOpen = 17,
    TT_ParClose = 18,
    TT_BrackOpen = 19,
    TT_BrackClose = 20,
    TT_Sub = 21,
    TT_Index = 22,
    TT_Comma = 23,
    TT_BraceOpen = 24,
    TT_BraceClose = 25,
    TT_Semicolon = 26,
    TT_Dot = 27,
    TT_Whitespace = 28,
    TT_Template = 29,
    TT_ZslValue = 0x80000000u,
    TT_String = 0x80000001u,
    TT_Int = 0x80000002u,
    TT_Real = 0x80000003u,
    TT_Bitset = 0x80000004u,
    TT_Vec2 = 0x80000005u,
    TT_Vec3 = 0x80000006u,
    TT_Vec4 = 0x80000007u,
    TT_Mat2 = 0x80000008u,
    TT_Mat3 = 0x80000009u,
    TT_Mat4 = 0x8000000Au,
    TT_Char = 0x8000000Bu,
    TT_Rect = 0x8000000Cu,
    TT_Point = 0x8000000Du,
    TT_Color = 0x8000000Eu,
};

inline bool IsLiteralType(uint32_t p_iType)
{
    return (p_iType & 0x80000000u) != 0;
}

// "TT_Sub", "TT_Int" ...; "<unknown>" for any other value.
const char* ExprTokenTypeName(uint32_t p_iType);
// "string", "int", "real", "bitset", "vec2" ... "mat4", "char", "rect",
// "point", "color"; "<unknown>" otherwise.
const char* LiteralTypeName(uint32_t p_iType);

// Caret marks of a token.
constexpr int32_t kiCaretNone = 0;
constexpr int32_t kiCaretRef = 1;    // "^" written before the operand
constexpr int32_t kiCaretDeref = 2;  // "^" written after it

class CExprToken;

// The children of an expression token. Most tokens have one or two: those
// live inside the token, with no block of their own; more move to the heap
// in doubling steps.
class CExprChildList
{
public:
    CExprChildList() = default;
    ~CExprChildList() { Clear(); }
    CExprChildList(const CExprChildList&) = delete;
    CExprChildList& operator=(const CExprChildList&) = delete;

    int32_t Count() const { return m_iCount; }
    CExprToken*& operator[](int32_t p_iIndex) { return Items()[p_iIndex]; }
    CExprToken* operator[](int32_t p_iIndex) const { return Items()[p_iIndex]; }
    void Add(CExprToken* p_pxToken) { Insert(m_iCount, p_pxToken); }
    // p_iIndex in 0..Count().
    void Insert(int32_t p_iIndex, CExprToken* p_pxToken);
    // p_iIndex in 0..Count()-1; the others keep their order.
    void Erase(int32_t p_iIndex);
    // Forgets every child (deletes none) and gives back the heap block.
    void Clear();

    CExprToken* const* begin() const { return Items(); }
    CExprToken* const* end() const { return Items() + m_iCount; }

private:
    static constexpr int32_t kiInline = 2;

    CExprToken** Items() { return m_iCapacity > kiInline ? m_ppxHeap : m_apxInline; }
    CExprToken* const* Items() const { return m_iCapacity > kiInline ? m_ppxHeap : m_apxInline; }

    union
    {
        CExprToken* m_apxInline[kiInline] = {};
        CExprToken** m_ppxHeap;
    };
    int32_t m_iCount = 0;
    int32_t m_iCapacity = kiInline;
};

// One expression token; owns its children and its template group.
class CExprToken
{
public:
    // A TT_Sub with nothing in it.
    CExprToken() = default;
    // A TT_String drops the first and the last character (the quotes).
    CExprToken(uint32_t p_iType, const YStr& p_krText, int32_t p_iLine, int32_t p_iFlags);
    // A fixed text: the one shared string of the text (ZslcSharedText).
    CExprToken(uint32_t p_iType, const char* p_pkText, int32_t p_iLine, int32_t p_iFlags);
    ~CExprToken();
    CExprToken(const CExprToken&) = delete;
    CExprToken& operator=(const CExprToken&) = delete;

    // Tokens made with new live in the thread's token pool.
    static void* operator new(size_t p_iSize);
    static void operator delete(void* p_pToken);

    // A deep copy: fields, cloned template, cloned children.
    CExprToken* Clone() const;

    int32_t GetChildCount() const { return m_vpxChildren.Count(); }
    // Null outside the list.
    CExprToken* GetChild(int32_t p_iIndex) const;
    // Appends; null is ignored. The new child count.
    int32_t AppendChild(CExprToken* p_pxToken);
    // Opens a place at the index (clamped to the list) for the token; null is
    // ignored.
    void InsertChild(int32_t p_iIndex, CExprToken* p_pxToken);
    // Removes the children from p_iLast down to p_iFirst (clamped to the
    // list), deleting them when p_bDestroy is set; then inserts the
    // replacement, if any, at p_iFirst.
    void RemoveChildren(int32_t p_iFirst, int32_t p_iLast, CExprToken* p_pxReplacement, bool p_bDestroy);
    // Takes a child out of the list; the caller owns it. Null outside.
    CExprToken* DetachChild(int32_t p_iIndex);
    // Puts p_pxToken in the child's place and hands the old child to the
    // caller; null (and nothing changed) outside the list or for a null token.
    CExprToken* ReplaceChild(int32_t p_iIndex, CExprToken* p_pxToken);

    CExprToken* GetTemplate() const { return m_pxTemplate; }
    // Deletes the current group.
    void SetTemplate(CExprToken* p_pxTemplate);
    CExprToken* DetachTemplate();

    // Deletes children and template, empties the string list, releases both
    // texts.
    void Clear();

    uint32_t m_iType = TT_Sub;
    YStr m_sText;
    YStr m_sText2;
    int32_t m_iLine = 0;
    int32_t m_iFlags = kiCaretNone;
    DynArray<YStr> m_vsStrings;

private:
    // Deletes children and template.
    void ClearSubtree();
    // Hands children and template over to the list, leaving this token bare.
    void MoveSubtreeTo(std::vector<CExprToken*>& p_rvpxPending);

    CExprChildList m_vpxChildren;
    CExprToken* m_pxTemplate = nullptr;
};

class CParseNode;

// An owning list of nodes (a statement list, the branches of an if, the
// members of a class). Deleting the list deletes its nodes.
template <class T>
class CNodeListOf
{
public:
    CNodeListOf() = default;
    ~CNodeListOf() { DeleteAll(); }
    CNodeListOf(const CNodeListOf&) = delete;
    CNodeListOf& operator=(const CNodeListOf&) = delete;

    int32_t Count() const { return m_vpxNodes.NumEntries(); }
    // Null outside the list.
    T* Get(int32_t p_iIndex) const { return p_iIndex >= 0 && p_iIndex < Count() ? m_vpxNodes[p_iIndex] : nullptr; }
    // Takes ownership; null is ignored. The new count.
    int32_t Append(T* p_pxNode)
    {
        if (p_pxNode != nullptr) {
            m_vpxNodes.AddEntry(p_pxNode);
        }
        return Count();
    }
    // Takes the last node out; the caller owns it. Null when empty.
    T* DetachLast()
    {
        if (Count() == 0) {
            return nullptr;
        }
        T* pxNode = m_vpxNodes[Count() - 1];
        m_vpxNodes.RemoveLastEntries(1);
        return pxNode;
    }
    // Deletes the node at the index; the others keep their order.
    void DeleteAt(int32_t p_iIndex)
    {
        if (p_iIndex >= 0 && p_iIndex < Count()) {
            delete m_vpxNodes[p_iIndex];
            m_vpxNodes.DeleteEntry(p_iIndex);
        }
    }
    void DeleteAll()
    {
        // Last first, like the nodes were built.
        for (int32_t i = Count() - 1; i >= 0; --i) {
            delete m_vpxNodes[i];
        }
        m_vpxNodes.Clear();
    }

    T* const* begin() const { return m_vpxNodes.begin(); }
    T* const* end() const { return m_vpxNodes.end(); }

private:
    DynArray<T*> m_vpxNodes;
};

using CNodeList = CNodeListOf<CParseNode>;

// Base of all statement and declaration nodes.
class CParseNode
{
public:
    virtual ~CParseNode() = default;
    CParseNode(const CParseNode&) = delete;
    CParseNode& operator=(const CParseNode&) = delete;

    virtual int32_t GetChildListCount() const { return 0; }
    // Null for an index the node does not have.
    virtual CNodeList* GetChildList(int32_t) { return nullptr; }
    // The constructs a break or continue leaves.
    virtual bool IsJumpScope() const { return false; }

    void SetPosition(CParseNode* p_pxParent, int32_t p_iLine)
    {
        m_pxParent = p_pxParent;
        m_iLine = p_iLine;
    }
    bool IsKind(int32_t p_iMask) const { return (m_iKind & p_iMask) != 0; }
    // The nearest enclosing node (this one excluded) whose kind is in the
    // mask; the search stops at the enclosing procedure boundary. Null when
    // there is none.
    CParseNode* FindEnclosing(int32_t p_iMask) const;

    CParseNode* m_pxParent = nullptr;
    int32_t m_iLine = 0;
    const int32_t m_iKind;

protected:
    explicit CParseNode(int32_t p_iKind) : m_iKind(p_iKind) {}
};

// An expression held by a statement; its root is a TT_Sub whose one child
// (if any) is the expression.
class CExprStmt : public CParseNode
{
public:
    CExprStmt() : CParseNode(NK_Expr) {}
    // An embedded holder whose parent is its owner.
    explicit CExprStmt(CParseNode* p_pxOwner) : CParseNode(NK_Expr) { m_pxParent = p_pxOwner; }

    // The expression, or null when empty.
    CExprToken* GetExpression() const { return m_xRoot.GetChild(0); }

    CExprToken m_xRoot;
};

class CProcParam : public CParseNode
{
public:
    CProcParam() : CParseNode(NK_Param) {}

    CTypePart m_xType;
    YStr m_sName;
};

class CVarDecl : public CParseNode
{
public:
    CVarDecl() : CParseNode(NK_VarDecl) {}

    CTypePart m_xType;
    YStr m_sName;
    bool m_bExport = false;
    bool m_bStatic = false;
    // One holder per argument written in parentheses after the name.
    CNodeListOf<CExprStmt> m_xCtorArgs;
};

// Base of procedures, constructors and destructors.
class CProcBase : public CParseNode
{
public:
    int32_t GetChildListCount() const override { return 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override { return p_iIndex == 0 ? &m_xBody : nullptr; }

    bool m_bExport = false;
    CNodeList m_xBody;
    int32_t m_iMethodSlot = -1;  // the slot in the class's method table
    CNodeListOf<CProcParam> m_xParams;

protected:
    explicit CProcBase(int32_t p_iKind) : CParseNode(p_iKind) {}
};

class CProcDecl : public CProcBase
{
public:
    CProcDecl() : CProcBase(NK_Proc) {}

    CTypePart m_xReturnType;
    bool m_bStatic = false;
    YStr m_sName;  // the identifier, or the operator method name ("op_Add")
};

// A constructor (NK_Constructor) or destructor (NK_Destructor).
class CStructorDecl : public CProcBase
{
public:
    explicit CStructorDecl(bool p_bDestructor) : CProcBase(p_bDestructor ? NK_Destructor : NK_Constructor) {}

    bool IsDestructor() const { return m_iKind == NK_Destructor; }
};

class CIfBranch : public CParseNode
{
public:
    CIfBranch() : CParseNode(NK_IfBranch), m_xCondition(this) {}
    int32_t GetChildListCount() const override { return 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override { return p_iIndex == 0 ? &m_xBody : nullptr; }

    CExprStmt m_xCondition;
    CNodeList m_xBody;
};

class CIfStmt : public CParseNode
{
public:
    CIfStmt() : CParseNode(NK_If) {}
    // Each branch's body, then the else body.
    int32_t GetChildListCount() const override { return m_xBranches.Count() + 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override;

    CNodeListOf<CIfBranch> m_xBranches;
    CNodeList m_xElseBody;
};

class CForStmt : public CParseNode
{
public:
    CForStmt() : CParseNode(NK_For), m_xInit(this), m_xCondition(this), m_xIteration(this) {}
    int32_t GetChildListCount() const override { return 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override { return p_iIndex == 0 ? &m_xBody : nullptr; }
    bool IsJumpScope() const override { return true; }

    CExprStmt m_xInit;
    CExprStmt m_xCondition;
    CExprStmt m_xIteration;
    CNodeList m_xBody;
};

class CWhileStmt : public CParseNode
{
public:
    CWhileStmt() : CParseNode(NK_While), m_xCondition(this) {}
    int32_t GetChildListCount() const override { return 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override { return p_iIndex == 0 ? &m_xBody : nullptr; }
    bool IsJumpScope() const override { return true; }

    CExprStmt m_xCondition;
    CNodeList m_xBody;
};

class CRepeatStmt : public CParseNode
{
public:
    CRepeatStmt() : CParseNode(NK_Repeat), m_xCondition(this) {}
    int32_t GetChildListCount() const override { return 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override { return p_iIndex == 0 ? &m_xBody : nullptr; }
    bool IsJumpScope() const override { return true; }

    CNodeList m_xBody;
    CExprStmt m_xCondition;
};

class CCaseClause : public CParseNode
{
public:
    CCaseClause() : CParseNode(NK_Case), m_xValue(this) {}
    int32_t GetChildListCount() const override { return 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override { return p_iIndex == 0 ? &m_xBody : nullptr; }
    bool IsJumpScope() const override { return true; }

    CExprStmt m_xValue;
    CNodeList m_xBody;
};

class CSwitchStmt : public CParseNode
{
public:
    CSwitchStmt() : CParseNode(NK_Switch), m_xSelector(this) {}
    // Each case's body, then the default body.
    int32_t GetChildListCount() const override { return m_xCases.Count() + 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override;
    bool IsJumpScope() const override { return true; }

    CExprStmt m_xSelector;
    CNodeListOf<CCaseClause> m_xCases;
    CNodeList m_xDefaultBody;
};

class CReturnStmt : public CParseNode
{
public:
    CReturnStmt() : CParseNode(NK_Return), m_xValue(this) {}

    CExprStmt m_xValue;  // its root has no child when nothing is returned
};

// break (NK_Break) or continue (NK_Continue).
class CJumpStmt : public CParseNode
{
public:
    explicit CJumpStmt(bool p_bContinue) : CParseNode(p_bContinue ? NK_Continue : NK_Break) {}

    CParseNode* m_pxTarget = nullptr;  // the loop or switch left; not owned
};

class CBlockStmt : public CParseNode
{
public:
    CBlockStmt() : CParseNode(NK_Block) {}
    int32_t GetChildListCount() const override { return 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override { return p_iIndex == 0 ? &m_xBody : nullptr; }

    YStr m_sName;
    CNodeList m_xBody;
};

class CConstDecl : public CParseNode
{
public:
    CConstDecl() : CParseNode(NK_Const), m_xValue(this) {}

    bool m_bExport = false;
    YStr m_sName;
    YStr m_sTypeName;
    CExprStmt m_xValue;  // the assignment of the literal to the name
};

class CIterLoopStmt : public CParseNode
{
public:
    CIterLoopStmt() : CParseNode(NK_IterLoop), m_xCollection(this) {}
    int32_t GetChildListCount() const override { return 1; }
    CNodeList* GetChildList(int32_t p_iIndex) override { return p_iIndex == 0 ? &m_xBody : nullptr; }
    bool IsJumpScope() const override { return true; }

    CExprStmt m_xCollection;
    YStr m_sVarName;
    CNodeList m_xBody;
};

class CClassDecl : public CParseNode
{
public:
    CClassDecl() : CParseNode(NK_Class) {}

    bool m_bExport = false;
    YStr m_sName;
    YStr m_sBaseName;  // dotted; empty without "inherit"
    YStr m_sFileName;
    CNodeListOf<CStructorDecl> m_xConstructors;
    CNodeListOf<CStructorDecl> m_xDestructors;
    CNodeListOf<CProcDecl> m_xProcs;
    CNodeListOf<CVarDecl> m_xMembers;
    CNodeListOf<CClassDecl> m_xClasses;
    CNodeListOf<CConstDecl> m_xConstants;
    CScriptClassDesc* m_pxDesc = nullptr;  // set by the build driver; not owned
    bool m_bDescBound = false;
};

// The classes of one source file, in source order.
using CClassList = CNodeListOf<CClassDecl>;
