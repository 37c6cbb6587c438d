#pragma once
// The script exporter: writes script classes out as a header and a source
// file per script source. This file pair holds the text tables shared by
// the declaration and implementation writers: literals, string constants,
// operator and type names, and the guarded file writer.
#include "yem/yStr.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CClassDecl;
class CProcBase;
class CScriptClassDesc;
class CTypeMgr;
class CTypePart;

class CScriptExporter
{
public:
    // Flag bits of an operator method name.
    static constexpr uint32_t kuOpOperator = 0x01;
    static constexpr uint32_t kuOpUnary = 0x02;
    static constexpr uint32_t kuOpIndex = 0x04;
    static constexpr uint32_t kuOpNew = 0x08;
    static constexpr uint32_t kuOpDelete = 0x10;
    static constexpr uint32_t kuOpConst = 0x20;

    // The type manager names types; it belongs to the caller and may be null
    // for the tables that need no names.
    explicit CScriptExporter(const CTypeMgr* p_pkTypes);
    CScriptExporter(const CScriptExporter&) = delete;
    CScriptExporter& operator=(const CScriptExporter&) = delete;

    const YStr& GetMessage() const { return m_sMessage; }

    static YStr CharLiteral(uint8_t p_uChar);
    static YStr EscapeString(const YStr& p_krText);
    static YStr DefaultInitializer(int32_t p_iTypeId, bool p_bPointer);
    // Tabs for any depth.
    static YStr Indent(int32_t p_iDepth);
    // Flags of the method name (0 for a plain method) and its symbol.
    static uint32_t OperatorName(const YStr& p_krMethod, YStr& po_rsSymbol);

    // The C++ name of a type; an array names its element type and pointer
    // flag. False (message stored) for a type without a name.
    bool TypeName(int32_t p_iTypeId, YStr& po_rsName, int32_t p_iElemTypeId = -1, bool p_bElemPointer = false);

    // The name of the current file's constant holding the escaped text,
    // made when new. Look-up is hashed: a file of many literals stays linear.
    YStr GetStringConstantName(const YStr& p_krEscaped);
    // The constants in creation order: name, escaped text.
    const std::vector<std::pair<YStr, YStr>>& GetStringConstants() const { return m_vxStringConsts; }
    // Forgets the per-file lists; the name seed runs on.
    void BeginFile();

    // Writes the text to a sibling file and moves it over the target only
    // when all was written; an unchanged target is skipped, a target that
    // is not one of ours (no "#ifdef USE_ZSL_CPP" line) is never replaced.
    bool WriteIfChanged(const YStr& p_krPath, const YStr& p_krText);

    // "foo/bar.zsl" gives "foo/bar.h" / "foo/bar.cpp"; the guard uses the
    // base name.
    static YStr OutputPath(const YStr& p_krSource, const char* p_pkExt);
    static YStr IncludeGuard(const YStr& p_krSource);

    // An export run: the build driver hands over each compiled top-level
    // class, then ExportAll writes every file. The class list and the file
    // groups are emptied by ExportAll whatever its result.
    void ExportClass(CClassDecl& p_rxClass);
    bool ExportAll();

private:
    struct SFileGroup
    {
        YStr m_sFile;
        std::vector<CClassDecl*> m_vpxClasses;
    };

    bool Fail(const YStr& p_krText);
    // Puts each file after the files whose classes it needs by value.
    bool OrderGroups(std::vector<SFileGroup>& p_rvxGroups);
    bool ExportFile(const SFileGroup& p_krGroup);
    bool PartTypeName(const CTypePart& p_krType, YStr& po_rsName);
    bool WriteDeclaration(const CClassDecl& p_krClass, int32_t p_iLevel, YStr& po_rsOut);
    bool WriteMemberPass(const CClassDecl& p_krClass, bool p_bExported, const YStr& p_krIndent, YStr& po_rsOut);
    bool WriteSignature(const CScriptClassDesc& p_krDesc, const CProcBase& p_krProc, const YStr& p_krClassName,
                        YStr& po_rsOut);
    bool WriteImplementation(const CClassDecl& p_krClass, YStr& po_rsOut);
    bool WriteMethodDefinition(const CClassDecl& p_krClass, const CProcBase* p_pkProc, int32_t p_iSlot, YStr& po_rsOut);
    void CollectForwards(const CClassDecl& p_krClass, std::vector<int32_t>& po_rviTypes) const;

    const CTypeMgr* m_pkTypes;
    YStr m_sMessage;
    YStr m_sFile;  // the source file being exported, for messages
    std::vector<std::pair<YStr, YStr>> m_vxStringConsts;
    std::unordered_map<std::string, int32_t> m_xConstByText;
    std::unordered_set<std::string> m_xConstNames;
    int32_t m_iNameSeed = 0;
    std::vector<SFileGroup> m_vxGroups;
};
