#pragma once
// The class tree's nodes: the root, groups named after included class files,
// and classes with their class record.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

class YArc;

namespace ZEM {

class CObjAttribExtra
{
public:
    YStr m_sKey;
    YStr m_sValue;
};

// One object attribute of a class: name, default, type and free pairs.
class CObjAttribDef
{
public:
    static constexpr int32_t kiTypeInt = 0;
    static constexpr int32_t kiTypeFloat = 1;
    static constexpr int32_t kiTypePos = 2;
    static constexpr int32_t kiTypeNone = 3;

    YStr m_sName;
    YStr m_sDef;
    int32_t m_iType = kiTypeNone;
    DynArray<CObjAttribExtra> m_axExtra;
};

class CObjClassData
{
public:
    int32_t m_iFlags = 0;
    int32_t m_iClassID = -1;
    YStr m_sClassName;
    YStr m_sGfx;         // lower-cased
    YStr m_sLeveledGfx;  // lower-cased
    YStr m_sDefAnim;
    DynArray<CObjAttribDef> m_axObjAttribs;
};

class CClassNode
{
public:
    static constexpr int32_t kiGroup = 0;
    static constexpr int32_t kiClass = 1;
    // Deepest tree that is read or sent; the root is level 0.
    static constexpr int32_t kiMaxDepth = 64;

    CClassNode(int32_t p_iType, const YStr& p_krName);
    // Deletes the subtree.
    ~CClassNode();
    CClassNode(const CClassNode&) = delete;
    CClassNode& operator=(const CClassNode&) = delete;

    int32_t GetType() const { return m_iType; }
    const YStr& GetName() const { return m_sName; }
    CObjClassData* GetClassData() const { return m_pxClass.get(); }
    CClassNode* GetParent() const { return m_pxParent; }
    int32_t NumSubs() const { return m_axSubs.NumEntries(); }
    // Null outside 0..NumSubs() - 1.
    CClassNode* GetSub(int32_t p_iIndex) const;
    // First direct child of exactly that name, null when none.
    CClassNode* FindChild(const YStr& p_krName) const;
    int32_t IndexOfSub(const CClassNode* p_pkSub) const;
    // Takes ownership and sets the parent; returns the child.
    CClassNode* AddSub(CClassNode* p_pxSub);
    // Gives the node a class record; returns it.
    CObjClassData* MakeClassData();
    // The fields as scripts use them, in place.
    int32_t& ScriptType() { return m_iType; }
    YStr& ScriptName() { return m_sName; }
    DynArray<CClassNode*>& ScriptSubs() { return m_axSubs; }

    // Bytes of the subtree's archive form, computed without writing.
    int32_t GetArchiveSize() const;
    // The subtree depth first: type, name, the class record of a class,
    // child count, children.
    void Write(YArc& p_rxArc);
    // A subtree from the archive, null (archive dropped) when it is damaged
    // or deeper than kiMaxDepth below p_iDepth.
    static std::unique_ptr<CClassNode> Read(YArc& p_rxArc, int32_t p_iDepth);

private:
    int32_t m_iType;
    YStr m_sName;
    std::unique_ptr<CObjClassData> m_pxClass;
    CClassNode* m_pxParent = nullptr;
    DynArray<CClassNode*> m_axSubs;
};

}  // namespace ZEM
