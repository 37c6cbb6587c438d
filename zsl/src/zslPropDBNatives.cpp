// Natives of the script class CPropDB. Every file or registry name from a
// script passes the script paths first. Loading reads into a new tree that
// replaces the database's only once it loaded, so a failed load keeps what
// was there; the replaced nodes' wrappers die with them.
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "zslBaseLib.zslbind.h"
#include "zsl/zslPropDBLife.h"
#include "zsl/zslScriptPath.h"

namespace {

constexpr const char* kpkPropDBChannel = "Zsl.SystemLib";

// The name to open: a registry tree as it is, a file resolved.
bool PropDBResolve(const YStr& p_krsName, bool p_bWrite, YStr& po_rsOpen)
{
    // Registry names skip file resolution but still need their own check for the access wanted.
    // The output is set even when that check refuses, so callers may use it only after true.
    if (CZslScriptPaths::IsRegistryTree(p_krsName.c_str())) {
        po_rsOpen = p_krsName;
        return CZslScriptPaths::CheckRegistryTree(p_krsName.c_str(), p_bWrite);
    }
    return CZslScriptPaths::ResolveFile(p_krsName.c_str(), p_bWrite, po_rsOpen);
}

// The tree is replaced only after both the name check and the load succeeded. Until then the
// database, its name and its nodes' lives are untouched.
bool PropDBLoad(CZslPropDB& p_rxDB, const YStr& p_krsName)
{
    YStr sOpen;
    if (!PropDBResolve(p_krsName, false, sOpen)) {
        return false;
    }
    CPropDB xLoaded;
    if (xLoaded.Load(sOpen.c_str()).IsFailed()) {
        return false;
    }
    p_rxDB.ReplaceTree(xLoaded);
    // The name is kept as the script gave it, not as resolved. A later Save() without a name
    // resolves it again, this time for writing.
    p_rxDB.SetName(p_krsName);
    return true;
}

// An empty name is refused before it is resolved. The && keeps Save from running with a name that
// the script paths turned down.
bool PropDBSave(CZslPropDB& p_rxDB, const YStr& p_krsName)
{
    YStr sOpen;
    if (p_krsName.IsEmpty()) {
        YLogHook::Log(kpkPropDBChannel, kiLogWarn, "CPropDB: Save() without a name on a database that loaded none");
        return false;
    }
    return PropDBResolve(p_krsName, true, sOpen) && p_rxDB.DB().Save(sOpen.c_str()).IsOk();
}

// A name that a folder name must be on its own: one component, confined.
bool PropDBPlainName(const YStr& p_krsName)
{
    YStr sConfined;
    // The separator test comes first, so "a/b" fails without reaching YConfinePath. The base "x"
    // is only a placeholder: the confined path is thrown away and just the verdict counts.
    return p_krsName.FindOneOf("/\\") < 0 && YConfinePath("x", p_krsName.c_str(), sConfined);
}

// All three names must pass before a path is built; one bad name gives an empty string and a
// warning. The check runs on each platform, though only Windows goes on to build a path.
YStr PropDBAppDataName(const YStr& p_krsCompany, const YStr& p_krsApplication, const YStr& p_krsFile, bool p_bMakeDirs)
{
    if (!PropDBPlainName(p_krsCompany) || !PropDBPlainName(p_krsApplication) || !PropDBPlainName(p_krsFile)) {
        YLogHook::Log(kpkPropDBChannel, kiLogWarn, "CPropDB: application-data name refused");
        return YStr();
    }
#if defined(_WIN32)
    return CPropDB::BuildAppDataFilename(p_krsCompany.c_str(), p_krsApplication.c_str(), p_krsFile.c_str(),
                                         p_bMakeDirs);
#else
    (void)p_bMakeDirs;
    YLogHook::Log(kpkPropDBChannel, kiLogInfo, "CPropDB: no application-data folder on this platform");
    return YStr();
#endif
}

}  // namespace

CZslPropDB* ZslNative_CPropDB_constructor(CClassInstance*)
{
    return new CZslPropDB();
}
YStr ZslNative_CPropDB_BuildAppDataFilename(const YStr& p_krsCompany, const YStr& p_krsApplication,
                                            const YStr& p_krsDBFilename, bool p_bMakeDirs)
{
    return PropDBAppDataName(p_krsCompany, p_krsApplication, p_krsDBFilename, p_bMakeDirs);
}
// Without the flag, folder creation is requested.
YStr ZslNative_CPropDB_BuildAppDataFilename_2(const YStr& p_krsCompany, const YStr& p_krsApplication,
                                              const YStr& p_krsDBFilename)
{
    return PropDBAppDataName(p_krsCompany, p_krsApplication, p_krsDBFilename, true);
}
// The result of the load is dropped: after a failure the script still gets a database, in the
// state its constructor left it.
CZslPropDB* ZslNative_CPropDB_constructor_2(CClassInstance*, const YStr& p_krsFileName)
{
    CZslPropDB* pxDB = new CZslPropDB();
    PropDBLoad(*pxDB, p_krsFileName);
    return pxDB;
}
CPropDB::CNode* ZslNative_CPropDB_FindNode(CZslPropDB* p_pxSelf, const YStr& p_krsPath, bool p_bCreateIfMissing)
{
    return p_pxSelf->DB().FindNode(p_krsPath.c_str(), p_bCreateIfMissing);
}
// The text is parsed into a separate tree first, so text that fails to parse leaves the current
// nodes and their wrappers as they were.
bool ZslNative_CPropDB_FromString(CZslPropDB* p_pxSelf, const YStr& p_sString)
{
    CPropDB xParsed;
    if (xParsed.LoadFromString(p_sString.c_str()).IsFailed()) {
        return false;
    }
    p_pxSelf->ReplaceTree(xParsed);
    return true;
}
CPropDB::CNode* ZslNative_CPropDB_GetRoot(CZslPropDB* p_pxSelf)
{
    return p_pxSelf->DB().GetRoot();
}
void ZslNative_CPropDB_Join(CZslPropDB* p_pxSelf, const CZslPropDB& p_kxrOther)
{
    p_pxSelf->DB().Join(p_kxrOther.DB());
}
bool ZslNative_CPropDB_Load(CZslPropDB* p_pxSelf, const YStr& p_krsFileName)
{
    return PropDBLoad(*p_pxSelf, p_krsFileName);
}
// Going through ReplaceTree, rather than clearing the database directly, ends the lives of the
// nodes below the root before they go.
void ZslNative_CPropDB_Reset(CZslPropDB* p_pxSelf)
{
    p_pxSelf->ReplaceTree(CPropDB());
}
bool ZslNative_CPropDB_Save(CZslPropDB* p_pxSelf, const YStr& p_krsFileName)
{
    return PropDBSave(*p_pxSelf, p_krsFileName);
}
// Uses the name that the last successful load set. A database without one gets the warning in
// PropDBSave and false.
bool ZslNative_CPropDB_Save_2(CZslPropDB* p_pxSelf)
{
    return PropDBSave(*p_pxSelf, p_pxSelf->GetName());
}
YStr ZslNative_CPropDB_ToString(CZslPropDB* p_pxSelf)
{
    return p_pxSelf->DB().ToText();
}
// Indexing asks for missing nodes to be created, so even a lookup meant only for reading can add
// to the tree. FindNode with false is the way to look without adding.
CPropDB::CNode* ZslNative_CPropDB_op_Index(CZslPropDB* p_pxSelf, const YStr& p_krsPath)
{
    return p_pxSelf->DB().FindNode(p_krsPath.c_str(), true);
}
