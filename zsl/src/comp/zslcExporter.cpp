// Text tables of the script exporter and its guarded file writer.
#include "zslcExporter.h"

#include "yem/yFileOpen.h"
#include "zsl/zslType.h"
#include "zsl/zslTypeMgr.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Supplies the text pieces from which the exported C++ is built and puts finished text on disk.
// Literals, operators, indentation, paths and guards depend on fixed tables and arguments alone,
// while TypeName also asks the type manager. BeginFile has to start each file, because string
// constants pile up in lists that later GetStringConstantName calls search. WriteIfChanged takes
// the complete text and replaces a target only when its content differs. A failing TypeName or
// WriteIfChanged returns false and leaves the reason in m_sMessage.
struct SExpOperatorRow
{
    const char* m_pkMethod;
    const char* m_pkSymbol;
    uint32_t m_uFlags;
};

// The flags combine the kuOp bits of the header: 0x21 is operator plus const, 0x03 operator plus
// unary, 0x0B operator, unary and new. Symbols may repeat, as "-" does for op_Sub and op_Negation,
// so the method name is the key and the unary bit tells the two apart.
const SExpOperatorRow gs_axExpOperators[] = {
    {"op_Add", "+", 0x01},
    {"op_Sub", "-", 0x01},
    {"op_Mul", "*", 0x01},
    {"op_Div", "/", 0x01},
    {"op_Mod", "%", 0x01},
    {"op_Assign", "=", 0x01},
    {"op_Equal", "==", 0x21},
    {"op_NotEqual", "!=", 0x21},
    {"op_Less", "<", 0x21},
    {"op_Greater", ">", 0x21},
    {"op_LessEqual", "<=", 0x21},
    {"op_GreaterEqual", ">=", 0x21},
    {"op_LogicalOr", "||", 0x21},
    {"op_LogicalAnd", "&&", 0x01},
    {"op_BitAnd", "&", 0x01},
    {"op_BitExclOr", "^", 0x01},
    {"op_BitInclOr", "|", 0x01},
    {"op_ShiftLeft", "<<", 0x01},
    {"op_ShiftRight", ">>", 0x01},
    {"op_MulAssign", "*=", 0x01},
    {"op_DivAssign", "/=", 0x01},
    {"op_ModAssign", "%=", 0x01},
    {"op_AddAssign", "+=", 0x01},
    {"op_SubAssign", "-=", 0x01},
    {"op_LeftShiftAssign", "<<=", 0x01},
    {"op_RightShiftAssign", ">>=", 0x01},
    {"op_BitAndAssign", "&=", 0x01},
    {"op_BitExclOrAssign", "^=", 0x01},
    {"op_BitInclOrAssign", "|=", 0x01},
    {"op_PostIncr", "++", 0x01},
    {"op_PostDecr", "--", 0x01},
    {"op_LogicalNot", "!", 0x03},
    {"op_Complement", "~", 0x03},
    {"op_Negation", "-", 0x03},
    {"op_PreIncr", "++", 0x03},
    {"op_PreDecr", "--", 0x03},
    {"op_Index", "[]", 0x05},
    {"op_New", "new ", 0x0B},
    {"op_Delete", "delete ", 0x13},
};

// Indexed directly by type id up to kiTypeColor, so the order must follow the ids.
const char* const gs_apkExpValueTypeNames[] = {"void", "int",  "bool", "float", "char", "dword", "Vec2", "Vec3",
                                               "Vec4", "Mat2", "Mat3", "Mat4",  "YStr", "YRct",  "YPnt", "YColor"};

bool ExpIsNameByte(char p_cChar)
{
    // ASCII only: bytes above 127 never count as letters, whatever the locale.
    return (p_cChar >= 'a' && p_cChar <= 'z') || (p_cChar >= 'A' && p_cChar <= 'Z') ||
           (p_cChar >= '0' && p_cChar <= '9') || p_cChar == '_';
}

// Appends to the text without clearing it, so the caller passes an empty string. Binary mode keeps
// the bytes comparable with what WriteIfChanged writes.
bool ExpReadWhole(const char* p_pkPath, std::string& po_rsText)
{
    FILE* pxFile = yfopen(p_pkPath, "rb");
    if (pxFile == nullptr) {
        return false;
    }
    char acBuf[16384];
    size_t uRead = 0;
    while ((uRead = std::fread(acBuf, 1, sizeof acBuf, pxFile)) > 0) {
        po_rsText.append(acBuf, uRead);
    }
    // fread returns 0 both at the end and on an error; only ferror tells a complete read from a
    // broken one.
    const bool bOk = std::ferror(pxFile) == 0;
    yfclose(pxFile);
    return bOk;
}

}  // namespace

CScriptExporter::CScriptExporter(const CTypeMgr* p_pkTypes) : m_pkTypes(p_pkTypes) {}

// Returns false so that callers can store a message and leave in one statement. Later successes
// don't clear the message.
bool CScriptExporter::Fail(const YStr& p_krText)
{
    m_sMessage = p_krText;
    return false;
}

YStr CScriptExporter::CharLiteral(uint8_t p_uChar)
{
    static const char* const s_apkEscapes[] = {"'\\a'", "'\\b'", "'\\t'", "'\\n'", "'\\v'", "'\\f'", "'\\r'"};
    if (p_uChar == 0) {
        return YStr("0");
    }
    // Codes 7 to 13 are consecutive, so the code minus 7 picks the escape: 10 gives entry 3, '\n'.
    if (p_uChar >= 7 && p_uChar <= 13) {
        return YStr(s_apkEscapes[p_uChar - 7]);
    }
    // The quote (39) and the backslash (92) would break a plain literal, so they take the hex form
    // below, '\x27' and '\x5C', as do codes above 'z'.
    if (p_uChar >= 32 && p_uChar <= 122 && p_uChar != 39 && p_uChar != 92) {
        return YStr::Create("'%c'", static_cast<char>(p_uChar));
    }
    return YStr::Create("'\\x%.2X'", static_cast<unsigned>(p_uChar));
}

// Walks by length and copies bytes without a listed escape unchanged, including those above 127.
YStr CScriptExporter::EscapeString(const YStr& p_krText)
{
    YStr sOut;
    for (int32_t i = 0; i < p_krText.GetLength(); ++i) {
        const char cChar = p_krText.GetAt(i);
        const char* pkEscape = nullptr;
        switch (cChar) {
        case '\\':
            pkEscape = "\\\\";
            break;
        case '\n':
            pkEscape = "\\n";
            break;
        case '\t':
            pkEscape = "\\t";
            break;
        case '\v':
            pkEscape = "\\v";
            break;
        case '\b':
            pkEscape = "\\b";
            break;
        case '\r':
            pkEscape = "\\r";
            break;
        case '\f':
            pkEscape = "\\f";
            break;
        case '\a':
            pkEscape = "\\a";
            break;
        case '"':
            pkEscape = "\\\"";
            break;
        default:
            break;
        }
        if (pkEscape != nullptr) {
            sOut.Append(pkEscape);
        } else {
            sOut += cChar;
        }
    }
    return sOut;
}

YStr CScriptExporter::DefaultInitializer(int32_t p_iTypeId, bool p_bPointer)
{
    // Tested before the type id, so a pointer to any type gets NULL.
    if (p_bPointer) {
        return YStr("=NULL");
    }
    if (p_iTypeId == kiTypeInt || p_iTypeId == kiTypeReal || p_iTypeId == kiTypeBitset) {
        return YStr("=0");
    }
    if (p_iTypeId == kiTypeBool) {
        return YStr("=false");
    }
    // Other types get no initializer text at all.
    return YStr();
}

YStr CScriptExporter::Indent(int32_t p_iDepth)
{
    YStr sOut;
    for (int32_t i = 0; i < p_iDepth; ++i) {
        sOut += '\t';
    }
    return sOut;
}

uint32_t CScriptExporter::OperatorName(const YStr& p_krMethod, YStr& po_rsSymbol)
{
    for (const SExpOperatorRow& rkRow : gs_axExpOperators) {
        if (p_krMethod == rkRow.m_pkMethod) {
            po_rsSymbol = rkRow.m_pkSymbol;
            return rkRow.m_uFlags;
        }
    }
    // A plain method keeps its own name as the symbol, so the output is usable whatever the flags.
    po_rsSymbol = p_krMethod;
    return 0;
}

// Leaves the output name untouched on failure. Ids outside the value types, the array type and
// those the manager can name end in the final Fail.
bool CScriptExporter::TypeName(int32_t p_iTypeId, YStr& po_rsName, int32_t p_iElemTypeId, bool p_bElemPointer)
{
    if (p_iTypeId >= 0 && p_iTypeId <= kiTypeColor) {
        po_rsName = gs_apkExpValueTypeNames[p_iTypeId];
        return true;
    }
    if (p_iTypeId == kiTypeArray) {
        YStr sElem;
        // Nested arrays are refused before the recursion. The default element id of -1 fails
        // inside it, so an array needs its element type passed.
        if (p_iElemTypeId == kiTypeArray || !TypeName(p_iElemTypeId, sElem)) {
            return Fail(YStr::Create("%s: Unknown Type: %i\n", m_sFile.c_str(), static_cast<int>(p_iElemTypeId)));
        }
        if (p_bElemPointer) {
            po_rsName = YStr::Create("DynArray<%s*>", sElem.c_str());
        } else if (p_iElemTypeId < kiTypeVec2) {
            // The space in "> >" keeps compilers before C++11 from reading a shift operator.
            po_rsName = YStr::Create("DynArray<YInitType0<%s> >", sElem.c_str());
        } else {
            po_rsName = YStr::Create("DynArray<%s>", sElem.c_str());
        }
        return true;
    }
    if (p_iTypeId >= 256 && m_pkTypes != nullptr) {
        const YStr sName = m_pkTypes->GetTypeName(p_iTypeId);
        if (!sName.IsEmpty()) {
            // A dotted name "a.B" becomes "a::B" for ids 256 to 8191 and "a__B" from 8192 on.
            po_rsName = ReplaceDots(sName, p_iTypeId < 8192 ? "::" : "__");
            return true;
        }
    }
    return Fail(YStr::Create("%s: Unknown Type: %i\n", m_sFile.c_str(), static_cast<int>(p_iTypeId)));
}

void CScriptExporter::BeginFile()
{
    // The text map holds indices into this list, so both must be emptied together.
    m_vxStringConsts.clear();
    m_xConstByText.clear();
    m_xConstNames.clear();
    m_vxCallFuncs.clear();
}

// Equal text returns the same constant. Otherwise the name is built from the text, with each run
// of other bytes shortened to one underscore: "a, b" gives gs_sa_b. Empty text gives gs_s.
YStr CScriptExporter::GetStringConstantName(const YStr& p_krEscaped)
{
    const std::string sKey(p_krEscaped.c_str());
    const auto xFound = m_xConstByText.find(sKey);
    if (xFound != m_xConstByText.end()) {
        return m_vxStringConsts[static_cast<size_t>(xFound->second)].first;
    }
    std::string sName = "gs_s";
    for (int32_t i = 0; i < p_krEscaped.GetLength(); ++i) {
        const char cChar = p_krEscaped.GetAt(i);
        if (ExpIsNameByte(cChar)) {
            sName += cChar;
        } else if (sName.back() != '_') {
            sName += '_';
        }
    }
    // Different texts can reduce to one name, so digits are added until it is free. With the seed
    // still 0, "a-b" after "a, b" steps it to 2531011; shifted right by 16 that is 38, and modulo
    // 10 it adds 8: gs_sa_b8.
    while (m_xConstNames.count(sName) != 0) {
        if (sName.back() == '_') {
            sName += '_';
        }
        // Unsigned arithmetic lets the product wrap, where signed overflow would be undefined.
        m_iNameSeed = static_cast<int32_t>(static_cast<uint32_t>(m_iNameSeed) * 214013u + 2531011u);
        sName += static_cast<char>('0' + ((static_cast<uint32_t>(m_iNameSeed) >> 16) & 0x7FFFu) % 10u);
    }
    m_xConstNames.insert(sName);
    // The index is taken before the append, so it points at the entry added next. An index
    // survives the vector's reallocation; a pointer would not.
    m_xConstByText.emplace(sKey, static_cast<int32_t>(m_vxStringConsts.size()));
    m_vxStringConsts.emplace_back(YStr(sName.c_str()), p_krEscaped);
    return m_vxStringConsts.back().first;
}

bool CScriptExporter::WriteIfChanged(const YStr& p_krPath, const YStr& p_krText)
{
    const char* pkPath = p_krPath.c_str();
    const std::string sNew(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength()));
    std::string sOld;
    std::error_code xErr;
    const bool bExists = std::filesystem::exists(pkPath, xErr);
    if (bExists) {
        if (!ExpReadWhole(pkPath, sOld)) {
            return Fail(YStr::Create("can't write: '%s'\n", pkPath));
        }
        // Compared before the marker check, so an identical file succeeds even without the marker.
        if (sOld == sNew) {
            std::printf("creating '%s' ... skipping (no relevant changes detected)\n", pkPath);
            return true;
        }
        // A hand-written file of the same name is never ours to replace.
        if (sOld.find("#ifdef USE_ZSL_CPP") == std::string::npos) {
            return Fail(YStr::Create("can't write: '%s'\n", pkPath));
        }
        // A read-only target stays, even for a user whom the system lets write.
        const auto xPerms = std::filesystem::status(pkPath, xErr).permissions();
        // "r+b" tests write access without truncating. The test is needed because a rename can
        // replace a read-only file where only the folder's permissions count.
        FILE* pxProbe = (xPerms & std::filesystem::perms::owner_write) == std::filesystem::perms::none
                            ? nullptr
                            : yfopen(pkPath, "r+b");
        if (pxProbe == nullptr) {
            return Fail(YStr::Create("can't write: '%s'\n", pkPath));
        }
        yfclose(pxProbe);
    }
    // Staying in the target's folder keeps the rename within one file system.
    const YStr sTemp = YStr::Create("%s.new", pkPath);
    FILE* pxFile = yfopen(sTemp.c_str(), "wb");
    if (pxFile == nullptr) {
        return Fail(YStr::Create("can't write: '%s'\n", pkPath));
    }
    const bool bWritten = std::fwrite(sNew.data(), 1, sNew.size(), pxFile) == sNew.size();
    // Closed even after a short write, and its result counts because buffered data may fail only
    // when flushed here.
    const bool bClosed = yfclose(pxFile) == 0;
    if (!bWritten || !bClosed) {
        std::filesystem::remove(sTemp.c_str(), xErr);
        return Fail(YStr::Create("can't write: '%s'\n", pkPath));
    }
    std::filesystem::rename(sTemp.c_str(), pkPath, xErr);
    if (xErr) {
        std::filesystem::remove(sTemp.c_str(), xErr);
        return Fail(YStr::Create("can't write: '%s'\n", pkPath));
    }
    std::printf("creating '%s'\n", pkPath);
    return true;
}

YStr CScriptExporter::OutputPath(const YStr& p_krSource, const char* p_pkExt)
{
    const int32_t iDot = p_krSource.FindRev('.');
    // A dot before the last slash belongs to a folder: "foo.d/bar" has its dot at 3 and slash at
    // 5, so nothing is cut and ".h" gives "foo.d/bar.h".
    const int32_t iSlash = std::max(p_krSource.FindRev('/'), p_krSource.FindRev('\\'));
    YStr sOut = iDot > iSlash ? p_krSource.Left(iDot) : p_krSource;
    sOut.Append(p_pkExt);
    return sOut;
}

YStr CScriptExporter::OutputPathIn(const YStr& p_krDir, const YStr& p_krSource, const char* p_pkExt)
{
    if (p_krDir.IsEmpty()) {
        return OutputPath(p_krSource, p_pkExt);
    }
    YStr sPath = OutputPath(p_krSource, p_pkExt);
    sPath.Replace('\\', '/');
    // With folder "out", "foo/bar.zsl" and ".h" give "out/ZSLCPP_bar.h". Without a slash,
    // FindRev's -1 plus 1 keeps the whole name.
    return p_krDir + "/ZSLCPP_" + sPath.Mid(sPath.FindRev('/') + 1);
}

YStr CScriptExporter::IncludeGuard(const YStr& p_krSource)
{
    const int32_t iSlash = std::max(p_krSource.FindRev('/'), p_krSource.FindRev('\\'));
    // The folder goes first, so its dots can't be taken for the extension.
    const YStr sFile = p_krSource.Mid(iSlash + 1);
    const int32_t iDot = sFile.FindRev('.');
    const YStr sBase = iDot >= 0 ? sFile.Left(iDot) : sFile;
    YStr sOut("ZSLCPP_");
    for (int32_t i = 0; i < sBase.GetLength(); ++i) {
        const char cChar = sBase.GetAt(i);
        // Only the last dot ended the base name, so inner ones become underscores: "my.bar.zsl"
        // gives ZSLCPP_MY_BAR_H_INCLUDED. Subtracting 32 turns ASCII lower case into upper case,
        // independent of the locale.
        sOut += cChar == '.' ? '_' : (cChar >= 'a' && cChar <= 'z' ? static_cast<char>(cChar - 32) : cChar);
    }
    sOut.Append("_H_INCLUDED");
    return sOut;
}
