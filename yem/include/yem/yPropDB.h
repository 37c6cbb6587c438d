#pragma once
// The tree of named text values behind settings, tables and resource files,
// with its indented text form, its registry form and its archive form.
#include "yem/DynArray.h"
#include "yem/yOK.h"
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>
#include <string>

class YArc;
#if defined(_WIN32)
struct HKEY__;
#endif

class CPropDB
{
public:
    // Paths are split at "/" and "\"; longer paths and paths of more
    // segments are refused (null), never cut.
    static constexpr int32_t kiMaxPathChars = 1024;
    static constexpr int32_t kiMaxPathSegments = 64;
    // Nesting accepted from text, archives and the registry; deeper input is
    // refused so that no reader or later tree walk runs out of stack.
    static constexpr int32_t kiMaxDepth = 256;

private:
    class CTextReader;

public:
    class CNode
    {
    public:
        CNode() = default;
        explicit CNode(const YStr& p_krName, const YStr& p_krValue = YStr());
        // Deletes the subtree.
        ~CNode();
        CNode(const CNode&) = delete;
        CNode& operator=(const CNode&) = delete;

        const YStr& Name() const { return m_sName; }
        const YStr& Value() const { return m_sValue; }
        void SetName(const YStr& p_krName) { m_sName = p_krName; }
        CNode* GetParent() const { return m_pxParent; }
        int32_t NumChildren() const { return m_vpxChildren.NumEntries(); }

        // First child of that name (exact bytes; null equals empty).
        CNode* Find(const YStr& p_krName) const;
        int32_t FindChildIndex(const YStr& p_krName) const;
        // Null outside 0..NumChildren() - 1.
        CNode* GetChild(int32_t p_iIndex) const;

        // Empty name: the node's own value. False when the child is absent.
        // "FLT_NEG_MIN" and "FLT_POS_MAX" read as the float extremes.
        bool GetValue(const YStr& p_krName, YStr& po_rsValue) const;
        bool GetValue(const YStr& p_krName, double& po_rfValue) const;
        bool GetValue(const YStr& p_krName, int32_t& po_riValue) const;
        double ValueR() const;
        int32_t ValueI() const;

        // The child's value; a missing child is created with the default.
        YStr GetValueS(const YStr& p_krName);
        YStr GetValueS(const YStr& p_krName, const YStr& p_krDefault);
        double GetValueR(const YStr& p_krName, double p_fDefault);
        int32_t GetValueI(const YStr& p_krName, int32_t p_iDefault);

        // Appends a child without looking for one; empty name: sets the own
        // value and returns this node.
        CNode* AddValue(const YStr& p_krName, const YStr& p_krValue);
        CNode* AddValue(const YStr& p_krName, int32_t p_iValue);
        CNode* AddValue(const YStr& p_krName, double p_fValue);

        // Finds or appends the child (empty name: this node) and sets its
        // value; po_pbChanged tells whether the value differed.
        CNode* SetValueS(const YStr& p_krName, const YStr& p_krValue, bool* po_pbChanged = nullptr);
        CNode* SetValueR(const YStr& p_krName, double p_fValue, bool* po_pbChanged = nullptr);
        CNode* SetValueI(const YStr& p_krName, int32_t p_iValue, bool* po_pbChanged = nullptr);

        // The node at a path below this one; see kiMaxPathChars.
        CNode* FindPath(const char* p_pkPath, bool p_bCreate);

        // Takes ownership, detaching the node from a former parent. Refused
        // (false, nothing changes) for null, for this node or one of its
        // ancestors, and for a database's root.
        bool AddChild(CNode* p_pxNode);
        // Null when the index lies outside 0..NumChildren().
        CNode* InsertNode(int32_t p_iIndex);
        bool DeleteChild(int32_t p_iIndex);
        bool DeleteChild(const YStr& p_krName);
        void DeleteChildren();
        void SwapChildren(int32_t p_iA, int32_t p_iB);
        bool NameGreater(const CNode& p_krOther) const;

        // Deep copy of name, value and children; the other node may lie in
        // this subtree.
        void CopyFrom(const CNode& p_krOther);
        // Adds what the other subtree has and this one lacks; values already
        // here stay.
        void Join(const CNode& p_krOther);

        // Appends the text form, the node at p_iDepth tabs. False (logged)
        // for a name or value no form reads back exactly; the text is then
        // unusable.
        bool ToText(YStr& po_rsText, int32_t p_iDepth) const;

        // Reading replaces the children; more than kiMaxDepth levels, or a
        // negative count, drop the archive.
        void DoYArc(YArc& p_rxArc);

        // Marks the owning database modified when the top node is its root
        // named "Root" with an empty value.
        void SetModified();

#if defined(_WIN32)
        // The text form to the debugger output and the console.
        void Dump() const;
        // Sub-keys become children, named values leaf children.
        void LoadFromRegistry(HKEY__* p_pxKey);
        // Writes this node into the parent key; false when any part could
        // not be written (empty names and names holding "\" cannot be).
        bool SaveToRegistry(HKEY__* p_pxParentKey) const;
#endif

    private:
        friend class CPropDB;
        friend class CTextReader;

        bool ToText(std::string& po_rsText, int32_t p_iDepth) const;
        CNode* AppendChild(const YStr& p_krName, const YStr& p_krValue);
        CNode* FindSegment(const char* p_pkSegment, size_t p_iLength) const;
        // Creating refuses (logged, nothing made) a node deeper than
        // kiMaxDepth below the top.
        CNode* WalkPath(const char* p_pkPath, bool p_bCreate, bool& po_rbCreated);
        // Levels above the node.
        int32_t Depth() const;
        CNode* DetachChild(int32_t p_iIndex);
        static CNode* CloneOf(const CNode& p_krNode);
        void DoYArcAt(YArc& p_rxArc, int32_t p_iDepth);
        void JoinAt(const CNode& p_krOther, int32_t p_iDepth);
#if defined(_WIN32)
        void LoadFromRegistryAt(HKEY__* p_pxKey, int32_t p_iDepth);
#endif

        DynArray<CNode*> m_vpxChildren;
        YStr m_sName;
        YStr m_sValue;
        CNode* m_pxParent = nullptr;
        CPropDB* m_pxDB = nullptr;  // set in a database's root only
    };

    CPropDB();
    // Loads the path; the result is not kept and the tree is unmodified.
    explicit CPropDB(const char* p_pkPath);
    CPropDB(const CPropDB& p_krOther);
    CPropDB& operator=(const CPropDB& p_krOther);
    ~CPropDB();

    CNode* GetRoot() const
    {
        return m_pxRoot;
    }
    const YStr& GetPath() const
    {
        return m_sPath;
    }

    // An empty root "Root"; unmodified.
    void Clear();

    CNode* FindNode(const char* p_pkPath, bool p_bCreate, bool* po_pbCreated = nullptr);
    CNode* GetNode(const char* p_pkPath)
    {
        return FindNode(p_pkPath, true);
    }

    // The default when the node is absent; nothing is created.
    YStr GetValueS(const char* p_pkPath, const YStr& p_krDefault) const;
    float GetValueF(const char* p_pkPath, float p_fDefault) const;
    int32_t GetValueI(const char* p_pkPath, int32_t p_iDefault) const;
    bool GetValueB(const char* p_pkPath, bool p_bDefault) const;

    // A missing node is created holding the default.
    YStr GetSetValueS(const char* p_pkPath, const YStr& p_krDefault);
    int32_t GetSetValueI(const char* p_pkPath, int32_t p_iDefault);
    bool GetSetValueB(const char* p_pkPath, bool p_bDefault);

    void SetValueS(const char* p_pkPath, const YStr& p_krValue);
    void SetValueI(const char* p_pkPath, int32_t p_iValue);

    void SetModified(bool p_bModified = true)
    {
        m_bModified = p_bModified;
    }
    bool IsModified() const
    {
        return m_bModified;
    }

    // Names beginning "HKCU:" or "HKLM:" are registry keys, which the Windows
    // start-up (YStartUp) puts in place; without a registry loading them fails
    // without message and saving them with "can't set registry key". Other
    // names are text files.
    static bool IsRegistryName(const char* p_pkPath);

    YOK Load(const char* p_pkPath);
    YOK LoadFromFILE(FILE* p_pxFile);
    YOK LoadFromString(const char* p_pkText);
    // A null or empty path saves to the path last loaded. Saving leaves the
    // modified flag alone.
    YOK Save(const char* p_pkPath = nullptr, bool p_bXml = false);
    // Writing fails, and nothing is written, when a name or value has no
    // text form that reads back exactly; ToText then gives "".
    YOK SaveToFILE(FILE* p_pxFile, bool p_bXml = false) const;
    YStr ToText() const;

    // The root travels too; reading replaces the tree.
    void DoYArc(YArc& p_rxArc);
    void Join(const CPropDB& p_krOther);

#if defined(_WIN32)
    // The user's application-data folder, then company, application and
    // file name joined by "\"; p_bMakeFolders creates the folders.
    static YStr BuildAppDataFilename(const char* p_pkCompany, const char* p_pkApplication, const char* p_pkFileName,
                                     bool p_bMakeFolders);
    // Puts the registry in place for registry names.
    static bool UseRegistry();
    // Makes text saves go to a new file beside the target that replaces the
    // target only once it is completely written.
    static bool UseFileReplace();
#endif

private:
    using LoadRegistryFunc = YOK (CPropDB::*)(const char* p_pkPath);
    using SaveRegistryFunc = YOK (CPropDB::*)(const char* p_pkPath) const;
    // Writes the whole text as the named file; false when it could not.
    using WriteFileFunc = bool (*)(const char* p_pkPath, const std::string& p_krText);

    void ReplaceRoot(CNode* p_pxRoot);
    YOK ParseText(const char* p_pkText, size_t p_iLength);
#if defined(_WIN32)
    YOK LoadRegistry(const char* p_pkPath);
    YOK SaveRegistry(const char* p_pkPath) const;
    static bool WriteFileReplacing(const char* p_pkPath, const std::string& p_krText);
#endif
    static bool WriteText(FILE* p_pxFile, const std::string& p_krText);
    static bool WriteFileInPlace(const char* p_pkPath, const std::string& p_krText);

    // Registry names go through these; null while there is no registry.
    static LoadRegistryFunc ms_pfLoadRegistry;
    static SaveRegistryFunc ms_pfSaveRegistry;
    // Text saves go through this; while nothing safer is in place the
    // target is written over.
    static WriteFileFunc ms_pfWriteFile;

    CNode* m_pxRoot = nullptr;
    bool m_bModified = false;
    YStr m_sPath;
};
