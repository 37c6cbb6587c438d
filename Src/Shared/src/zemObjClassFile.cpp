// Reading the class files into the class tree.
#include "zem/zemObjClassMgrBase.h"

#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "yem/yPropDB.h"
#include "zem/zemLog.h"

namespace ZEM {

namespace {

const char* const kpkClassFolder = "/Data/Base/Scripts/Server/classes/";
const char* const kpkTrimSet = " \t\r\n";

// The form in which two names of one file compare equal.
YStr PathKey(const YStr& p_krPath)
{
    YStr sKey = p_krPath;
    sKey.Replace('\\', '/');
    int32_t iReplaced = 0;
    // One pass can leave new pairs behind, as four slashes become two, so it repeats until nothing
    // is replaced.
    do {
        iReplaced = sKey.Replace("//", "/");
    } while (iReplaced > 0);
    return sKey;
}

YStr TrimmedName(const CPropDB::CNode& p_krNode)
{
    YStr sName = p_krNode.Name();
    sName.TrimLeft(kpkTrimSet);
    sName.TrimRight(kpkTrimSet);
    return sName;
}

YStr ChildValue(const CPropDB::CNode* p_pkNode, const char* p_pkName)
{
    YStr sValue;
    // A class without a classattribs block comes here with null and gets empty strings.
    if (p_pkNode != nullptr) {
        p_pkNode->GetValue(p_pkName, sValue);
    }
    return sValue;
}

int32_t AttribTypeOf(const YStr& p_krText)
{
    if (p_krText == "INT") {
        return CObjAttribDef::kiTypeInt;
    }
    if (p_krText == "FLOAT") {
        return CObjAttribDef::kiTypeFloat;
    }
    return p_krText == "POS" ? CObjAttribDef::kiTypePos : CObjAttribDef::kiTypeNone;
}

void ReadObjAttrib(const CPropDB::CNode& p_krNode, const YStr& p_krName, CObjAttribDef& po_rxAttrib)
{
    po_rxAttrib.m_sName = p_krName;
    // An attribute has two forms. A leaf's own value is the default and its type is left
    // untouched; otherwise the children named def and type are picked out.
    if (p_krNode.NumChildren() == 0) {
        po_rxAttrib.m_sDef = p_krNode.Value();
        return;
    }
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CPropDB::CNode& krChild = *p_krNode.GetChild(i);
        if (krChild.Name() == "def") {
            po_rxAttrib.m_sDef = krChild.Value();
        } else if (krChild.Name() == "type") {
            po_rxAttrib.m_iType = AttribTypeOf(krChild.Value());
        } else {
            // Children with other names are kept as key and value, each in an entry of its own, so
            // a repeated key does not overwrite the earlier one.
            CObjAttribExtra& rxExtra = po_rxAttrib.m_axExtra[po_rxAttrib.m_axExtra.NewEntry()];
            rxExtra.m_sKey = krChild.Name();
            rxExtra.m_sValue = krChild.Value();
        }
    }
}

}  // namespace

// Reads one class file and, through it, the files it includes: ReadFile, ReadEntries and
// ReadInclude call each other in turn, one tree level deeper per include. A false result from any
// of them ends the whole load, whereas a redefined class is just logged and skipped. One reader
// serves one load, because its file count is never reset.
class CObjClassMgrBase::CFileReader
{
public:
    explicit CFileReader(CObjClassMgrBase& p_rxMgr) : m_rxMgr(p_rxMgr) {}

    // The file's classes and includes into the parent, which lies p_iDepth
    // levels below the root.
    bool ReadFile(const YStr& p_krFolder, const YStr& p_krFile, CClassNode& p_rxParent, int32_t p_iDepth);

private:
    bool ReadEntries(const CPropDB& p_krDB, const YStr& p_krFolder, CClassNode& p_rxParent, int32_t p_iDepth);
    void ParseClass(const CPropDB::CNode& p_krEntry, const YStr& p_krName, CClassNode& p_rxParent);
    bool ReadInclude(const CPropDB::CNode& p_krEntry, const YStr& p_krName, const YStr& p_krFolder,
                     CClassNode& p_rxParent, int32_t p_iDepth);
    bool IsOpen(const YStr& p_krPath) const;

    CObjClassMgrBase& m_rxMgr;
    // The files being read, outermost first: an include of one of them loops.
    DynArray<YStr> m_vsOpen;
    // Counts over the whole load. Depth and loop checks alone would still let a few files include
    // each other's siblings a huge number of times.
    int32_t m_iFilesRead = 0;
};

bool CObjClassMgrBase::CFileReader::IsOpen(const YStr& p_krPath) const
{
    for (const YStr& krOpen : m_vsOpen) {
        // Ignores case, so two spellings of one file match. Both sides must have gone through
        // PathKey first.
        if (krOpen.CompareNoCase(p_krPath.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

bool CObjClassMgrBase::CFileReader::ReadFile(const YStr& p_krFolder, const YStr& p_krFile, CClassNode& p_rxParent,
                                             int32_t p_iDepth)
{
    const YStr sPath = p_krFolder + p_krFile;
    // Counted before loading, so a file that can't be opened uses up a place too.
    if (++m_iFilesRead > kiMaxClassFiles) {
        LogPrint(kpkObjClassChannel, kiLogError, "too many class files, stopped at: %s", sPath.c_str());
        return false;
    }
    CPropDB xDB;
    if (xDB.Load(sPath.c_str()).IsFailed()) {
        LogPrint(kpkObjClassChannel, kiLogError, "can't open file: %s\n", sPath.c_str());
        return false;
    }
    // Held just while the entries are read and removed whether or not they succeed. The same file
    // may therefore be included twice side by side, but not from within itself.
    m_vsOpen.AddEntry(PathKey(sPath));
    const bool bRead = ReadEntries(xDB, p_krFolder, p_rxParent, p_iDepth);
    m_vsOpen.RemoveLastEntries(1);
    return bRead;
}

bool CObjClassMgrBase::CFileReader::ReadEntries(const CPropDB& p_krDB, const YStr& p_krFolder, CClassNode& p_rxParent,
                                                int32_t p_iDepth)
{
    const CPropDB::CNode& krRoot = *p_krDB.GetRoot();
    for (int32_t i = 0; i < krRoot.NumChildren(); ++i) {
        const CPropDB::CNode& krEntry = *krRoot.GetChild(i);
        const YStr sName = TrimmedName(krEntry);
        if (sName.IsEmpty()) {
            continue;
        }
        // Having children is what tells a class from an include. An entry without children is
        // taken as an include and its value as the path.
        if (krEntry.NumChildren() > 0) {
            ParseClass(krEntry, sName, p_rxParent);
        } else if (!ReadInclude(krEntry, sName, p_krFolder, p_rxParent, p_iDepth)) {
            return false;
        }
    }
    return true;
}

void CObjClassMgrBase::CFileReader::ParseClass(const CPropDB::CNode& p_krEntry, const YStr& p_krName,
                                               CClassNode& p_rxParent)
{
    // Tested before a node is made, so a duplicate leaves no trace in the tree. The first
    // definition read wins, across all files of the load.
    if (m_rxMgr.FindClassID(p_krName) >= 0) {
        LogPrint(kpkObjClassChannel, kiLogError, "Class redefinition: %s", p_krName.c_str());
        return;
    }
    CClassNode* pxNode = p_rxParent.AddSub(new CClassNode(CClassNode::kiClass, p_krName));
    // The class data must exist before RegisterClass, which writes the new id into it and skips
    // nodes without data.
    CObjClassData& rxData = *pxNode->MakeClassData();
    m_rxMgr.RegisterClass(pxNode);
    const CPropDB::CNode* pkClassAttribs = p_krEntry.Find("classattribs");
    rxData.m_sClassName = ChildValue(pkClassAttribs, "classname");
    // Both gfx names are lowered here, while the class name and the default animation keep their
    // case.
    rxData.m_sGfx = ChildValue(pkClassAttribs, "gfx").ToLower();
    rxData.m_sLeveledGfx = ChildValue(pkClassAttribs, "leveledgfx").ToLower();
    rxData.m_sDefAnim = ChildValue(pkClassAttribs, "defanim");
    const CPropDB::CNode* pkObjAttribs = p_krEntry.Find("objectattribs");
    for (int32_t i = 0; pkObjAttribs != nullptr && i < pkObjAttribs->NumChildren(); ++i) {
        const CPropDB::CNode& krAttrib = *pkObjAttribs->GetChild(i);
        const YStr sName = TrimmedName(krAttrib);
        if (!sName.IsEmpty()) {
            // The entry is created after the name test, so unnamed attributes leave no blank
            // entries.
            ReadObjAttrib(krAttrib, sName, rxData.m_axObjAttribs[rxData.m_axObjAttribs.NewEntry()]);
        }
    }
}

bool CObjClassMgrBase::CFileReader::ReadInclude(const CPropDB::CNode& p_krEntry, const YStr& p_krName,
                                                const YStr& p_krFolder, CClassNode& p_rxParent, int32_t p_iDepth)
{
    YStr sRelative = p_krEntry.Value();
    // Done before the path is confined, so that check meets a single kind of separator.
    sRelative.Replace('\\', '/');
    YStr sPath;
    // The name comes from a data file: it may not leave the including folder.
    if (!YConfinePath(p_krFolder.c_str(), sRelative.c_str(), sPath)) {
        LogPrint(kpkObjClassChannel, kiLogError, "refused class file include '%s' in %s", sRelative.c_str(),
                 p_krFolder.c_str());
        return false;
    }
    // The group, and the classes in it, must fit below the deepest level.
    if (p_iDepth + 2 > CClassNode::kiMaxDepth) {
        LogPrint(kpkObjClassChannel, kiLogError, "class file includes nested too deep: %s", sPath.c_str());
        return false;
    }
    if (IsOpen(PathKey(sPath))) {
        LogPrint(kpkObjClassChannel, kiLogError, "class file includes itself: %s", sPath.c_str());
        return false;
    }
    const int32_t iSlash = sPath.FindRev('/');
    // Keeps the trailing slash, as ReadFile simply joins folder and file. This folder also becomes
    // the limit for the included file's own includes: one in a subfolder cannot reach back up to
    // its parent's folder.
    const YStr sFolder = sPath.Left(iSlash + 1);
    const YStr sFile = sPath.Mid(iSlash + 1);
    // Added before the file is read, so a failed include leaves an empty or partly filled group
    // behind.
    CClassNode* pxGroup = p_rxParent.AddSub(new CClassNode(CClassNode::kiGroup, p_krName));
    return ReadFile(sFolder, sFile, *pxGroup, p_iDepth + 1);
}

bool CObjClassMgrBase::Init(const char* p_pkRootPath)
{
    m_sRootPath = p_pkRootPath;
    const YStr sFolder = m_sRootPath + kpkClassFolder;
    // The old ids must go before the new files are read, or their classes would count as
    // redefinitions.
    DeleteTree();
    m_pxRoot = std::make_unique<CClassNode>(CClassNode::kiGroup, "Root");
    CFileReader xReader(*this);
    const bool bRead =
        xReader.ReadFile(sFolder, "classes.txt", *m_pxRoot, 0) && m_xKeyMgr.Load((sFolder + "attribs_def.txt").c_str());
    if (!bRead) {
        LogPrint(kpkObjClassChannel, kiLogError, "ObjClassMgr::Init() failed");
    }
    return bRead;
}

}  // namespace ZEM
