/*
 * Supplies the key definitions that attribute sets look up by type code and index. CTypedFixKeyMgr
 * gets a fixed table from a definition tree, parsed by CDefParser, or from an archive, while
 * CDynKeyMgr holds one list that grows as names are looked up. A key is addressed by its index
 * within a type, and holders of values use that same index, so the order of keys matters. Category
 * names have to be in place before the keys are parsed, because key flags are turned into group
 * bits through them.
 */
#include "zem/zemAttribKeyMgr.h"

#include "yem/DynArrayArc.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "yem/yPropDB.h"
#include "zem/zemLog.h"

namespace ZEM {

const char* const kpkAttribsChannel = "Zem.Shared.Attribs";

namespace {

// Maps type numbers to the names used in definition files; TypeOf reads it one way and
// AttribTypeName the other.
struct CTypeName
{
    int32_t m_iType;
    const char* m_pkName;
};

const CTypeName kaxTypeNames[] = {
    {kiAttribFloat, "float"},   {kiAttribBool, "bool"},         {kiAttribInt, "int"},
    {kiAttribString, "string"}, {kiAttribGameTime, "gametime"},
};

// Parses the definition tree into the manager's types. Types live in one
// array that grows while sub-types are read, so they are held by index.
class CDefParser
{
public:
    CDefParser(const CTypedFixKeyMgr& p_krMgr, DynArray<CAttribType>& p_rxTypes)
        : m_krMgr(p_krMgr), m_rxTypes(p_rxTypes)
    {
    }

    // Fills the type at index p_iType from p_krNode, then recurses into the child nodes as
    // sub-types. Keys of the enclosing types come first, outermost first, so an inherited key has
    // the same index in a sub-type as in its parent. If the root has 2 keys and a sub-type adds 3,
    // the sub-type has 5, with the root's at 0 and 1.
    void ParseTypeNode(const CPropDB::CNode& p_krNode, int32_t p_iType);

private:
    void AddKey(int32_t p_iType, const CPropDB::CNode& p_krKey);
    static int32_t TypeOf(const CPropDB::CNode& p_krKey);
    uint32_t GroupsOf(const CPropDB::CNode& p_krKey) const;

    const CTypedFixKeyMgr& m_krMgr;
    DynArray<CAttribType>& m_rxTypes;
    // The "attribs" blocks of the enclosing types, outermost first.
    DynArray<const CPropDB::CNode*> m_vpkAttribs;
};

void CDefParser::ParseTypeNode(const CPropDB::CNode& p_krNode, int32_t p_iType)
{
    // Find may yield null for a node without the block. It is pushed all the same, so that the
    // removal at the end takes off exactly this level's entry.
    m_vpkAttribs.AddEntry(p_krNode.Find("attribs"));
    for (const CPropDB::CNode* pkAttribs : m_vpkAttribs) {
        for (int32_t i = 0; pkAttribs != nullptr && i < pkAttribs->NumChildren(); ++i) {
            AddKey(p_iType, *pkAttribs->GetChild(i));
        }
    }
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CPropDB::CNode& krChild = *p_krNode.GetChild(i);
        const YStr& krName = krChild.Name();
        // These two names are reserved for data of the node itself; other children define
        // sub-types.
        if (krName == "attribs" || krName == "categories") {
            continue;
        }
        // The length is only warned about; the type is still added under the code CFourCC makes of
        // the name.
        if (krName.GetLength() > 4) {
            LogPrint(kpkAttribsChannel, kiLogWarn, "type name '%s' should be maximal 4 character long", krName.c_str());
        }
        const int32_t iSub = m_rxTypes.NewEntry();
        // Indexed anew rather than through a saved reference, since the recursion below adds
        // entries to the same array.
        m_rxTypes[iSub].m_dwCode = CFourCC(krName).GetValue();
        ParseTypeNode(krChild, iSub);
    }
    m_vpkAttribs.RemoveLastEntries(1);
}

// A missing type and an unknown type name end the same way, as string with a warning.
int32_t CDefParser::TypeOf(const CPropDB::CNode& p_krKey)
{
    YStr sType;
    p_krKey.GetValue("type", sType);
    for (const CTypeName& krEntry : kaxTypeNames) {
        if (sType == krEntry.m_pkName) {
            return krEntry.m_iType;
        }
    }
    LogPrint(kpkAttribsChannel, kiLogWarn, "no type given for attrib '%s', set default to string",
             p_krKey.Name().c_str());
    return kiAttribString;
}

// Combines the bits of the listed flags on top of kdwAllDefinedKeys. An unknown flag is warned
// about and adds no bit, so the key itself is kept.
uint32_t CDefParser::GroupsOf(const CPropDB::CNode& p_krKey) const
{
    uint32_t dwGroups = kdwAllDefinedKeys;
    YStr sFlags;
    p_krKey.GetValue("flags", sFlags);
    DynArray<YStr> vsPieces;
    sFlags.Split(vsPieces, " ", true);
    for (const YStr& krPiece : vsPieces) {
        const uint32_t dwMask = m_krMgr.GetGroupMask(krPiece);
        if (dwMask == 0) {
            LogPrint(kpkAttribsChannel, kiLogWarn, "Invalid Group Flag: '%s' for attrib '%s'", krPiece.c_str(),
                     p_krKey.Name().c_str());
        }
        dwGroups |= dwMask;
    }
    return dwGroups;
}

// Appends without looking for an existing key of that name. If an outer and an inner type both
// define it, both entries stay and FindKey finds the outer one.
void CDefParser::AddKey(int32_t p_iType, const CPropDB::CNode& p_krKey)
{
    CAttribKeyDef xKey;
    xKey.m_sName = p_krKey.Name();
    xKey.m_iType = TypeOf(p_krKey);
    if (!p_krKey.GetValue("default", xKey.m_sDefault)) {
        // Number types default to "0", so their stored text can be parsed; strings and game times
        // default to empty text.
        const bool bNumber =
            xKey.m_iType == kiAttribFloat || xKey.m_iType == kiAttribInt || xKey.m_iType == kiAttribBool;
        xKey.m_sDefault = bNumber ? "0" : "";
    }
    xKey.m_dwGroups = GroupsOf(p_krKey);
    m_rxTypes[p_iType].m_axKeys.AddEntry(xKey);
}

// Handles reading and writing alike, so the order of these four calls is the format.
void DoYArcKeyDef(YArc& p_rxArc, CAttribKeyDef& p_rxKey)
{
    DoYArc(p_rxArc, p_rxKey.m_sName);
    DoYArc(p_rxArc, p_rxKey.m_sDefault);
    DoYArc(p_rxArc, p_rxKey.m_iType);
    DoYArc(p_rxArc, p_rxKey.m_dwGroups);
}

void DoYArcType(YArc& p_rxArc, CAttribType& p_rxType)
{
    DoYArc(p_rxArc, p_rxType.m_dwCode);
    int32_t iCount = p_rxType.m_axKeys.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (CAttribKeyDef& rxKey : p_rxType.m_axKeys) {
            DoYArcKeyDef(p_rxArc, rxKey);
        }
        return;
    }
    // A writer sends the size of an array, so a negative count means damaged data and the archive
    // is dropped.
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    // Entries are added as they arrive: a damaged count costs no memory.
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        CAttribKeyDef xKey;
        DoYArcKeyDef(p_rxArc, xKey);
        p_rxType.m_axKeys.AddEntry(xKey);
    }
}

}  // namespace

// Gives "unknown" for numbers outside the table.
const char* AttribTypeName(int32_t p_iType)
{
    for (const CTypeName& krEntry : kaxTypeNames) {
        if (krEntry.m_iType == p_iType) {
            return krEntry.m_pkName;
        }
    }
    return "unknown";
}

// ---- CTypedFixKeyMgr ----

const CAttribType* CTypedFixKeyMgr::FindType(uint32_t p_dwCode) const
{
    for (const CAttribType& krType : m_axTypes) {
        if (krType.m_dwCode == p_dwCode) {
            return &krType;
        }
    }
    return nullptr;
}

int32_t CTypedFixKeyMgr::NumKeys(uint32_t p_dwCode) const
{
    const CAttribType* pkType = FindType(p_dwCode);
    return pkType != nullptr ? pkType->m_axKeys.NumEntries() : 0;
}

// Returns null for an unknown type or an index out of range, so callers may pass on the -1 of a
// failed FindKey. The pointer refers into m_axTypes and must not be kept across a load.
const CAttribKeyDef* CTypedFixKeyMgr::GetKeyDef(uint32_t p_dwCode, int32_t p_iIndex) const
{
    const CAttribType* pkType = FindType(p_dwCode);
    if (pkType == nullptr || p_iIndex < 0 || p_iIndex >= pkType->m_axKeys.NumEntries()) {
        return nullptr;
    }
    return &pkType->m_axKeys[p_iIndex];
}

// The type is ignored here: a wrong type does not hide a key, and the caller compares types
// itself. Unlike CDynKeyMgr, a missing name gives -1 and adds nothing.
int32_t CTypedFixKeyMgr::FindKey(uint32_t p_dwCode, const YStr& p_krName, int32_t /*p_iType*/)
{
    const CAttribType* pkType = FindType(p_dwCode);
    if (pkType == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < pkType->m_axKeys.NumEntries(); ++i) {
        if (pkType->m_axKeys[i].m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

// Category i owns bit i, so naming the second and third categories gives 2 | 4 = 6. Unknown names
// add nothing, and "all" returns the full mask at once.
uint32_t CTypedFixKeyMgr::GetGroupMask(const YStr& p_krNames) const
{
    DynArray<YStr> vsPieces;
    p_krNames.Split(vsPieces, " ,", true);
    uint32_t dwMask = 0;
    for (const YStr& krPiece : vsPieces) {
        if (krPiece == "all") {
            return 0xFFFFFFFFu;
        }
        for (int32_t i = 0; i < kiMaxCategories; ++i) {
            if (m_asCategories[i] == krPiece) {
                dwMask |= 1u << i;
                break;
            }
        }
    }
    return dwMask;
}

// When the file cannot be loaded, the present definitions stay, because they are cleared only in
// LoadFromDB.
bool CTypedFixKeyMgr::Load(const char* p_pkPath)
{
    CPropDB xDB;
    if (xDB.Load(p_pkPath).IsFailed()) {
        return false;
    }
    LoadFromDB(xDB, p_pkPath);
    return true;
}

void CTypedFixKeyMgr::LoadFromDB(const CPropDB& p_krDB, const char* p_pkPath)
{
    m_axTypes.Clear();
    const CPropDB::CNode& krRoot = *p_krDB.GetRoot();
    YStr sCategories;
    if (!krRoot.GetValue("categories", sCategories)) {
        LogPrint(kpkAttribsChannel, kiLogWarn,
                 "no categories definition found in '%s', only default categories available", p_pkPath);
    } else {
        DynArray<YStr> vsNames;
        sCategories.Split(vsNames, " ", true);
        if (vsNames.NumEntries() > kiMaxCategories) {
            LogPrint(kpkAttribsChannel, kiLogWarn, "to much categories found in '%s', only first %d will be available",
                     p_pkPath, kiMaxCategories);
        }
        // Names past kiMaxCategories are dropped, since each one needs its own bit in the group
        // mask.
        for (int32_t i = 0; i < vsNames.NumEntries() && i < kiMaxCategories; ++i) {
            m_asCategories[i] = vsNames[i];
        }
    }
    // The root becomes type 0 and holds just the top-level keys. The parser starts after the
    // categories are stored because GroupsOf resolves flags through GetGroupMask.
    const int32_t iRoot = m_axTypes.NewEntry();
    CDefParser xParser(*this, m_axTypes);
    xParser.ParseTypeNode(krRoot, iRoot);
}

// The category names go without a count, so both ends have to agree on kiMaxCategories.
void CTypedFixKeyMgr::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        for (YStr& rsName : m_asCategories) {
            ::DoYArc(p_rxArc, rsName);
        }
        int32_t iCount = m_axTypes.NumEntries();
        ::DoYArc(p_rxArc, iCount);
        for (CAttribType& rxType : m_axTypes) {
            DoYArcType(p_rxArc, rxType);
        }
        return;
    }
    // Reading goes into local copies that replace the members at the end, so an archive that fails
    // midway leaves the manager as it was.
    YStr asCategories[kiMaxCategories];
    for (YStr& rsName : asCategories) {
        ::DoYArc(p_rxArc, rsName);
    }
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    if (iCount < 0) {
        p_rxArc.Drop();
    }
    DynArray<CAttribType> axTypes;
    for (int32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        DoYArcType(p_rxArc, axTypes[axTypes.NewEntry()]);
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    for (int32_t i = 0; i < kiMaxCategories; ++i) {
        m_asCategories[i] = asCategories[i];
    }
    m_axTypes = axTypes;
}

void CTypedFixKeyMgr::Dump() const
{
    YStr sText("CTypedFixKeyMgr::Dump()\n");
    sText += YStr::Create("Flags: %d\n", kiMaxCategories);
    for (int32_t i = 0; i < kiMaxCategories; ++i) {
        sText += YStr::Create("%d: %s\n", i, m_asCategories[i].c_str());
    }
    sText += YStr::Create("Types: %d\n", m_axTypes.NumEntries());
    for (int32_t i = 0; i < m_axTypes.NumEntries(); ++i) {
        const CAttribType& krType = m_axTypes[i];
        sText += YStr::Create("%d: %s\n", i, FourCCToYStr(CFourCC(krType.m_dwCode)).c_str());
        sText += YStr::Create("Keys: %d\n", krType.m_axKeys.NumEntries());
        for (int32_t j = 0; j < krType.m_axKeys.NumEntries(); ++j) {
            const CAttribKeyDef& krKey = krType.m_axKeys[j];
            // The group mask is printed as a signed number, so a key with all bits set shows -1.
            sText += YStr::Create("%d: %s %s %d", j, krKey.m_sName.c_str(), AttribTypeName(krKey.m_iType),
                                  static_cast<int32_t>(krKey.m_dwGroups));
        }
    }
    LogPrint(kpkAttribsChannel, kiLogWarn, "%s", sText.c_str());
}

// ---- CDynKeyMgr ----

int32_t CDynKeyMgr::NumKeys(uint32_t /*p_dwCode*/) const
{
    return m_axKeys.NumEntries();
}

const CAttribKeyDef* CDynKeyMgr::GetKeyDef(uint32_t /*p_dwCode*/, int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_axKeys.NumEntries() ? &m_axKeys[p_iIndex] : nullptr;
}

// A lookup of an unknown name adds it with the caller's type and all group bits, so the result is
// a valid index. The addition can move the array, so a pointer from GetKeyDef should not be held
// across this call.
int32_t CDynKeyMgr::FindKey(uint32_t /*p_dwCode*/, const YStr& p_krName, int32_t p_iType)
{
    for (int32_t i = 0; i < m_axKeys.NumEntries(); ++i) {
        if (m_axKeys[i].m_sName == p_krName) {
            return i;
        }
    }
    CAttribKeyDef xKey;
    xKey.m_sName = p_krName;
    xKey.m_iType = p_iType;
    xKey.m_dwGroups = 0xFFFFFFFFu;
    return m_axKeys.AddEntry(xKey);
}

uint32_t CDynKeyMgr::GetGroupMask(const YStr& /*p_krNames*/) const
{
    // There are no named categories here, so no name yields a group bit.
    return 0;
}

}  // namespace ZEM
