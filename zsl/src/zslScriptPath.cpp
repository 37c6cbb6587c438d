/*
 * Decides which files, folders and registry trees a script may reach. A file name is first checked
 * as text against the data root and three writable roots, then the path the system really resolves
 * is checked against the same roots, so a link cannot lead out of them. CheckOpenedFile repeats
 * the second check on a file already open. The roots and the switch for writing below the data
 * root are shared state that SetRoots and SetDataWritable change. A refusal is logged as a warning
 * and returned as false.
 */
#include "zsl/zslScriptPath.h"
#include "zslScriptPathHost.h"

#include "yem/DynArray.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "yem/yPropDB.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kpkScriptPathChannel = "Zsl.SystemLib";
// Kept in the form ScriptPathNormalise produces, with a final "/", so that a key whose name merely
// begins the same way does not match.
constexpr const char* kpkScriptRegistryBase = "software/quillmarsh/";

// Each root is either empty, which matches nothing, or normalised with a final "/". The prefix
// checks depend on that form.
struct CScriptPathRoots
{
    YStr m_sData;
    YStr m_asWritable[3];
    // Separates a data root that was never given, which falls back to the current folder, from one
    // that was given but could not be normalised, which stays empty.
    bool m_bDataSet = false;
    bool m_bDataWritable = false;
};

CScriptPathRoots& ScriptPathRoots()
{
    static CScriptPathRoots s_xRoots;
    return s_xRoots;
}

// "/" separators, "." and ".." resolved, a final "/" for a folder. False
// when ".." climbs above the root.
bool ScriptPathNormalise(const char* p_pkPath, bool p_bFolder, YStr& po_rsResult)
{
    // The root part is copied apart from the other parts, so ".." can never remove it.
    const int32_t iRoot = YPathRootLength(p_pkPath);
    std::string sOut(p_pkPath, static_cast<size_t>(iRoot));
    for (char& rcChar : sOut) {
        rcChar = rcChar == '\\' ? '/' : rcChar;
    }
    DynArray<std::string> vsParts;
    std::string sPart;
    // The closing zero is handled as one more separator, so the last part is stored too. Empty
    // parts from doubled separators are dropped: "a\.\\b\..\c" becomes "a/c", or "a/c/" for a
    // folder.
    for (const char* pkChar = p_pkPath + iRoot;; ++pkChar) {
        if (*pkChar != '/' && *pkChar != '\\' && *pkChar != '\0') {
            sPart += *pkChar;
            continue;
        }
        if (sPart == "..") {
            // In "a/../../b" the first ".." removes "a" and the second finds nothing left, so the
            // whole path fails instead of being cut off at the root.
            if (vsParts.NumEntries() == 0) {
                return false;
            }
            vsParts.DeleteEntry(vsParts.NumEntries() - 1);
        } else if (!sPart.empty() && sPart != ".") {
            vsParts.AddEntry(sPart);
        }
        sPart.clear();
        if (*pkChar == '\0') {
            break;
        }
    }
    for (int32_t i = 0; i < vsParts.NumEntries(); ++i) {
        sOut += vsParts[i];
        if (i + 1 < vsParts.NumEntries() || p_bFolder) {
            sOut += '/';
        }
    }
    po_rsResult = sOut.c_str();
    return true;
}

// Ignores case. A text shorter than the prefix fails at its closing zero, so nothing is read past
// it. The prefix should end in "/" to match whole folder names: "/data/" does not match
// "/database/x".
bool ScriptPathHasPrefix(const char* p_pkText, const char* p_pkPrefix)
{
    for (; *p_pkPrefix != '\0'; ++p_pkText, ++p_pkPrefix) {
        if (std::tolower(static_cast<unsigned char>(*p_pkText)) !=
            std::tolower(static_cast<unsigned char>(*p_pkPrefix))) {
            return false;
        }
    }
    return true;
}

// A missing path, or one that climbs above its root, empties the root and so closes it.
void ScriptPathSetRoot(YStr& po_rsRoot, const char* p_pkPath)
{
    YStr sNormal;
    if (p_pkPath == nullptr || *p_pkPath == '\0' || !ScriptPathNormalise(p_pkPath, true, sNormal)) {
        po_rsRoot.Empty();
        return;
    }
    po_rsRoot = sNormal;
}

const YStr& ScriptPathDataRoot()
{
    CScriptPathRoots& rxRoots = ScriptPathRoots();
    // The current folder is read once and then kept, so a later change of working directory does
    // not move the root. If it cannot be read, the path is empty and so is the root.
    if (!rxRoots.m_bDataSet) {
        std::error_code xError;
        ScriptPathSetRoot(rxRoots.m_sData, std::filesystem::current_path(xError).string().c_str());
        rxRoots.m_bDataSet = true;
    }
    return rxRoots.m_sData;
}

// Always false, so a caller can log and fail in one return statement. A null name is logged as
// empty text.
bool ScriptPathRefuse(const char* p_pkWhat, const char* p_pkName)
{
    YLogHook::Log(kpkScriptPathChannel, kiLogWarn, "%s refused: %s", p_pkWhat, p_pkName != nullptr ? p_pkName : "");
    return false;
}

// UNC, "\\?\" and device-namespace names start with two separators.
bool ScriptPathIsUnc(const char* p_pkName)
{
    return (p_pkName[0] == '/' || p_pkName[0] == '\\') && (p_pkName[1] == '/' || p_pkName[1] == '\\');
}

// The confined path of p_pkName below one root, or false.
bool ScriptPathUnder(const YStr& p_krRoot, const YStr& p_krNormal, YStr& po_rsPath)
{
    // An empty root would be a prefix of every path, so it has to be ruled out first. What follows
    // the root is then confined as a relative name: "/data/x/y" below "/data/" passes on "x/y".
    if (p_krRoot.IsEmpty() || !ScriptPathHasPrefix(p_krNormal.c_str(), p_krRoot.c_str())) {
        return false;
    }
    return YConfinePath(p_krRoot.c_str(), p_krNormal.c_str() + p_krRoot.GetLength(), po_rsPath);
}

// Whether the final path p_krFinal is p_krRoot or lies below it, the root
// taken in its own final form (it may lie behind a link itself).
bool ScriptPathFinalUnder(const YStr& p_krFinal, const YStr& p_krRoot)
{
    YStr sRoot;
    if (p_krRoot.IsEmpty() || !ScriptPathHostFinal(p_krRoot.c_str(), sRoot)) {
        return false;
    }
    if (!sRoot.IsEmpty() && sRoot.c_str()[sRoot.GetLength() - 1] != '/') {
        sRoot += '/';
    }
    YStr sFinal = p_krFinal;
    // Both sides get a final "/", so the root itself passes ("/data" becomes "/data/") while
    // "/database" does not.
    if (!sFinal.IsEmpty() && sFinal.c_str()[sFinal.GetLength() - 1] != '/') {
        sFinal += '/';
    }
    return ScriptPathHasPrefix(sFinal.c_str(), sRoot.c_str());
}

// Reading below the data root, or writing while the level editor allows it.
bool ScriptPathDataAllowed(bool p_bWrite)
{
    return !p_bWrite || ScriptPathRoots().m_bDataWritable;
}

// The textual check passed; the system may still resolve a link on the way
// to somewhere else.
bool ScriptPathFinalAllowed(const YStr& p_krFinal, bool p_bWrite)
{
    if (ScriptPathDataAllowed(p_bWrite) && ScriptPathFinalUnder(p_krFinal, ScriptPathDataRoot())) {
        return true;
    }
    // These roots allow reading and writing alike, so p_bWrite is not asked here.
    for (const YStr& rkRoot : ScriptPathRoots().m_asWritable) {
        if (ScriptPathFinalUnder(p_krFinal, rkRoot)) {
            return true;
        }
    }
    return false;
}

// Judges the resolved path; p_pkName serves only the log. A file still to be created is judged by
// its nearest existing folder, as ScriptPathHostFinal provides.
bool ScriptPathCheckLinks(const YStr& p_krPath, bool p_bWrite, const char* p_pkName)
{
    YStr sFinal;
    if (!ScriptPathHostFinal(p_krPath.c_str(), sFinal) || !ScriptPathFinalAllowed(sFinal, p_bWrite)) {
        return ScriptPathRefuse("File name", p_pkName);
    }
    return true;
}

}  // namespace

void CZslScriptPaths::SetRoots(const char* p_pkData, const char* p_pkUserProduct, const char* p_pkDocuments,
                               const char* p_pkTemp)
{
    CScriptPathRoots& rxRoots = ScriptPathRoots();
    // An empty data path leaves the flag false, so the next use takes the current folder. The
    // other three roots have no such fallback and stay closed when empty.
    rxRoots.m_bDataSet = p_pkData != nullptr && *p_pkData != '\0';
    ScriptPathSetRoot(rxRoots.m_sData, p_pkData);
    ScriptPathSetRoot(rxRoots.m_asWritable[0], p_pkUserProduct);
    ScriptPathSetRoot(rxRoots.m_asWritable[1], p_pkDocuments);
    ScriptPathSetRoot(rxRoots.m_asWritable[2], p_pkTemp);
}

// On success po_rsPath holds the confined path, on failure it is empty. The link check sees the
// state at this moment only, which is why CheckOpenedFile exists for the file once opened.
bool CZslScriptPaths::ResolveFile(const char* p_pkName, bool p_bWrite, YStr& po_rsPath)
{
    po_rsPath.Empty();
    if (p_pkName == nullptr || *p_pkName == '\0' || ScriptPathIsUnc(p_pkName)) {
        return ScriptPathRefuse("File name", p_pkName);
    }
    const CScriptPathRoots& rkRoots = ScriptPathRoots();
    // A relative name is tried against the data root alone, never against the writable roots, so a
    // relative write fails unless data writing is on.
    if (YPathRootLength(p_pkName) == 0) {
        // Relative names belong to the data root, read-only but in the editor.
        if (ScriptPathDataAllowed(p_bWrite) && YConfinePath(ScriptPathDataRoot().c_str(), p_pkName, po_rsPath)) {
            if (ScriptPathCheckLinks(po_rsPath, p_bWrite, p_pkName)) {
                return true;
            }
            po_rsPath.Empty();
            return false;
        }
        return ScriptPathRefuse("File name", p_pkName);
    }
    YStr sNormal;
    if (ScriptPathNormalise(p_pkName, false, sNormal)) {
        bool bUnder = ScriptPathDataAllowed(p_bWrite) && ScriptPathUnder(ScriptPathDataRoot(), sNormal, po_rsPath);
        for (const YStr& rkRoot : rkRoots.m_asWritable) {
            // Once a root has matched, the short circuit skips the remaining ones, so po_rsPath
            // keeps the path from the first match, the data root being tried first.
            bUnder = bUnder || ScriptPathUnder(rkRoot, sNormal, po_rsPath);
        }
        if (bUnder) {
            if (ScriptPathCheckLinks(po_rsPath, p_bWrite, p_pkName)) {
                return true;
            }
            // Emptied again, so a caller that overlooks the result is not left with a path that
            // failed the link check.
            po_rsPath.Empty();
            return false;
        }
    }
    po_rsPath.Empty();
    return ScriptPathRefuse("File name", p_pkName);
}

YStr CZslScriptPaths::DataRoot()
{
    return ScriptPathDataRoot();
}

void CZslScriptPaths::SetDataWritable(bool p_bOn)
{
    ScriptPathRoots().m_bDataWritable = p_bOn;
}

bool CZslScriptPaths::IsDataWritable()
{
    return ScriptPathRoots().m_bDataWritable;
}

// Accepts a name that is one of the roots itself, with or without a final separator; everything
// else is treated as a file name to be read.
bool CZslScriptPaths::ResolveFolder(const char* p_pkName, YStr& po_rsPath)
{
    YStr sNormal;
    if (p_pkName != nullptr && YPathRootLength(p_pkName) > 0 && !ScriptPathIsUnc(p_pkName) &&
        ScriptPathNormalise(p_pkName, true, sNormal)) {
        const CScriptPathRoots& rkRoots = ScriptPathRoots();
        const YStr* apkRoots[] = {&ScriptPathDataRoot(), &rkRoots.m_asWritable[0], &rkRoots.m_asWritable[1],
                                  &rkRoots.m_asWritable[2]};
        for (const YStr* pkRoot : apkRoots) {
            // Equal length and a matching prefix together mean equality without regard to case.
            // For root "/data/" the name "/DATA" is normalised to "/DATA/", also six characters,
            // and the root's own spelling is returned.
            if (!pkRoot->IsEmpty() && pkRoot->GetLength() == sNormal.GetLength() &&
                ScriptPathHasPrefix(sNormal.c_str(), pkRoot->c_str())) {
                po_rsPath = *pkRoot;
                return ScriptPathCheckLinks(po_rsPath, false, p_pkName);
            }
        }
    }
    return ResolveFile(p_pkName, false, po_rsPath);
}

// Judges the file that was actually opened, so a name redirected between ResolveFile and the open
// is still caught. It does not close the file; that stays with the caller, also after a refusal.
bool CZslScriptPaths::CheckOpenedFile(std::FILE* p_pxFile, bool p_bWrite, const char* p_pkName)
{
    YStr sFinal;
    if (p_pxFile == nullptr || !ScriptPathHostFinalOfFile(p_pxFile, sFinal) ||
        !ScriptPathFinalAllowed(sFinal, p_bWrite)) {
        return ScriptPathRefuse("File name", p_pkName);
    }
    return true;
}

// The property database's own rule: any other spelling is a file name, and
// a check that took more names would pass trees the database opens as files.
bool CZslScriptPaths::IsRegistryTree(const char* p_pkName)
{
    return CPropDB::IsRegistryName(p_pkName);
}

bool CZslScriptPaths::CheckRegistryTree(const char* p_pkName, bool p_bWrite)
{
    if (!IsRegistryTree(p_pkName)) {
        return ScriptPathRefuse("Registry tree", p_pkName);
    }
    // Trees under this prefix can be read but not written.
    if (p_bWrite && std::strncmp(p_pkName, "HKLM:", 5) == 0) {
        return ScriptPathRefuse("Registry write", p_pkName);
    }
    // Steps over a five-character prefix such as "HKLM:" and the separators after it, so the rest
    // can be normalised as a relative path.
    const char* pkTree = p_pkName + 5;
    while (*pkTree == '/' || *pkTree == '\\') {
        ++pkTree;
    }
    YStr sNormal;
    // Normalising comes before the prefix test, so a tree that leaves the allowed base through
    // ".." no longer matches. The length test refuses the base itself: at least one key below it
    // must be named.
    if (std::strchr(pkTree, ':') != nullptr || !ScriptPathNormalise(pkTree, true, sNormal) ||
        !ScriptPathHasPrefix(sNormal.c_str(), kpkScriptRegistryBase) ||
        sNormal.GetLength() <= static_cast<int32_t>(std::strlen(kpkScriptRegistryBase))) {
        return ScriptPathRefuse("Registry tree", p_pkName);
    }
    return true;
}
