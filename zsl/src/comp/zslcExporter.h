#pragma once
// The script exporter: writes script classes out as a header and a source
// file per script source. This file pair holds the text tables shared by
// the declaration and implementation writers: literals, string constants,
// operator and type names, and the guarded file writer.
#include "yem/yStr.h"
#include "zslc/zslcExportSettings.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CClassConst;
class CClassDecl;
class CClassDesc;
class CExportScope;
class CExprStmt;
class CExprToken;
class CIfStmt;
class CParseNode;
class CProcBase;
class CSwitchStmt;
class CTypeSigPart;
template <class T>
class CNodeListOf;
class CVarDecl;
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
    // Each "." of a dotted name replaced.
    static YStr ReplaceDots(const YStr& p_krName, const char* p_pkWith);
    // Tabs for any depth.
    static YStr Indent(int32_t p_iDepth);
    // Flags of the method name (0 for a plain method) and its symbol.
    static uint32_t OperatorName(const YStr& p_krMethod, YStr& po_rsSymbol);

    // The C++ name of a type; an array names its element type and pointer
    // flag. False (message stored) for a type without a name.
    bool TypeName(int32_t p_iTypeId, YStr& po_rsName, int32_t p_iElemTypeId = -1, bool p_bElemPointer = false);

    using SSettings = SScriptExportSettings;
    void SetSettings(const SSettings& p_krSettings) { m_xSettings = p_krSettings; }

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
    // With an output folder: the folder, "/ZSLCPP_" and the file part.
    static YStr OutputPathIn(const YStr& p_krDir, const YStr& p_krSource, const char* p_pkExt);
    static YStr IncludeGuard(const YStr& p_krSource);

    // An export run: the build driver hands over each compiled top-level
    // class, then ExportAll writes every file. The class list and the file
    // groups are emptied by ExportAll whatever its result.
    void ExportClass(CClassDecl& p_rxClass);
    bool ExportAll();

    // Expression translation (the class being written must be set). The
    // caller sets the mode to 0 and the type id to -1; they come back
    // describing the result.
    void SetCurrentClass(const CClassDecl* p_pkClass);
    bool TranslateExpression(const CExprToken& p_krToken, CExportScope& p_rxScope, YStr& po_rsOut, int32_t& po_riMode,
                             int32_t& po_riTypeId);
    // The statements of a list at the scope's depth.
    bool TranslateStatements(const CNodeListOf<CParseNode>& p_krList, CExportScope& p_rxScope, YStr& po_rsOut);
    // The type of a name as seen from the class being written; -1.
    int32_t ResolveTypeName(const YStr& p_krName) const;
    // A signature entry of a procref call function.
    struct SSigEntry
    {
        int32_t m_iTypeId;
        bool m_bPointer;
    };
    // Makes the call function of the signature (return entry first) when
    // new; false (message stored) for a type without a name.
    bool WriteProcRefCallFunction(const std::vector<SSigEntry>& p_krSignature, YStr& po_rsName);
    const std::vector<std::pair<YStr, YStr>>& GetCallFunctions() const { return m_vxCallFuncs; }

private:
    // A member found by LookupClassMember.
    struct SMemberHit
    {
        int32_t m_iFlags = -1;  // -1: not found
        int32_t m_iTypeId = -1;
        const CClassDesc* m_pkOwner = nullptr;
        int32_t m_iSlot = -1;  // a method's slot; -1 for variables and constants
    };
    // One translated argument of a call.
    struct SArgument
    {
        YStr m_sText;
        int32_t m_iMode;
        int32_t m_iTypeId;
    };

    struct SFileGroup
    {
        YStr m_sFile;
        std::vector<CClassDecl*> m_vpxClasses;
    };

    bool Fail(const YStr& p_krText);
    // Puts each file after the files whose classes it needs by value.
    bool OrderGroups(std::vector<SFileGroup>& p_rvxGroups);
    // Puts each class of a file after the file's classes it needs by value.
    bool OrderClasses(SFileGroup& p_rxGroup);
    bool ExportFile(const SFileGroup& p_krGroup);
    bool PartTypeName(const CTypePart& p_krType, YStr& po_rsName);
    bool WriteDeclaration(const CClassDecl& p_krClass, int32_t p_iLevel, YStr& po_rsOut);
    bool WriteMemberPass(const CClassDecl& p_krClass, bool p_bExported, const YStr& p_krIndent, YStr& po_rsOut);
    bool WriteSignature(const CScriptClassDesc& p_krDesc, const CProcBase& p_krProc, const YStr& p_krClassName,
                        YStr& po_rsOut);
    bool WriteImplementation(const CClassDecl& p_krClass, YStr& po_rsOut);
    // The source-file value of a real or pool constant; empty for the kinds
    // the header defines or that have no C++ form.
    bool ConstantValueText(const CScriptClassDesc& p_krDesc, const CClassConst& p_krConst, YStr& po_rsValue);
    bool WriteBody(const CProcBase& p_krProc, YStr& po_rsOut);
    bool WriteMethodDefinition(const CClassDecl& p_krClass, const CProcBase* p_pkProc, int32_t p_iSlot, YStr& po_rsOut);
    void CollectForwards(const CClassDecl& p_krClass, std::vector<int32_t>& po_rviTypes) const;

    bool FailAt(int32_t p_iLine, const char* p_pkWhat, const YStr& p_krName);
    YStr InstanceWrapperName(int32_t p_iTypeId) const;
    YStr ClassWrapperName(int32_t p_iTypeId) const;
    bool ProcRefTypeName(const CTypeSigPart* p_pkSig, YStr& po_rsName);
    bool TranslateLiteral(const CExprToken& p_krToken, YStr& po_rsOut, int32_t& po_riTypeId);
    bool TranslateMemberAccess(const CExprToken& p_krToken, CExportScope& p_rxScope, YStr& po_rsOut, int32_t& po_riMode,
                               int32_t& po_riTypeId);
    void NormaliseStatic(YStr& p_rsText, bool p_bMemberFound, int32_t& po_riTypeId) const;
    bool MethodReference(const SMemberHit& p_krHit, const YStr& p_krName, YStr& po_rsOut);
    SMemberHit LookupClassMember(const CClassDesc* p_pkDesc, const YStr& p_krName) const;
    bool TranslateCall(const CExprToken& p_krToken, CExportScope& p_rxScope, YStr& po_rsOut, int32_t& po_riMode,
                       int32_t& po_riTypeId);
    bool TranslateArguments(const CExprToken& p_krToken, CExportScope& p_rxScope, std::vector<SArgument>& po_rvxArgs);
    // The built-in form of a method of a value type; false (message
    // stored) only for an unsupported real format.
    bool ApplyBuiltin(const CExprToken& p_krToken, const std::vector<SArgument>& p_krArgs, YStr& p_rsOwner,
                      int32_t& p_riTypeId, YStr& p_rsName, bool& po_rbHandled, bool& po_rbSkipArgs);
    bool RealToString(const CExprToken& p_krToken, const std::vector<SArgument>& p_krArgs, YStr& p_rsOwner);
    void CallResultType(const YStr& p_krName, int32_t p_iOwnerMode, int32_t& p_riTypeId, int32_t& po_riMode,
                        bool& po_rbTakesContext) const;
    bool TranslateStatement(const CParseNode& p_krNode, CExportScope& p_rxScope, YStr& po_rsOut);
    bool ExpressionText(const CExprStmt& p_krHolder, CExportScope& p_rxScope, YStr& po_rsOut);
    bool TranslateVarDecl(const CVarDecl& p_krDecl, CExportScope& p_rxScope, YStr& po_rsOut);
    bool TranslateIf(const CIfStmt& p_krIf, CExportScope& p_rxScope, YStr& po_rsOut);
    bool TranslateSwitch(const CSwitchStmt& p_krSwitch, CExportScope& p_rxScope, YStr& po_rsOut);
    bool LoopBody(const CNodeListOf<CParseNode>& p_krBody, CExportScope& p_rxScope, YStr& po_rsOut);
    // The declared type of a local or parameter: its id (the element's for
    // an array), scope flags and C++ name.
    bool LocalType(const CTypePart& p_krType, int32_t p_iLine, int32_t& po_riTypeId, int32_t& po_riFlags,
                   YStr& po_rsName);

    const CTypeMgr* m_pkTypes;
    YStr m_sMessage;
    YStr m_sFile;  // the source file being exported, for messages
    std::vector<std::pair<YStr, YStr>> m_vxStringConsts;
    std::unordered_map<std::string, int32_t> m_xConstByText;
    std::unordered_set<std::string> m_xConstNames;
    int32_t m_iNameSeed = 0;
    std::vector<SFileGroup> m_vxGroups;
    std::vector<std::pair<YStr, YStr>> m_vxCallFuncs;
    SSettings m_xSettings;
    const CClassDecl* m_pkClass = nullptr;  // the class being written
    bool m_bReturnsReference = false;       // the method being written returns a reference
};
