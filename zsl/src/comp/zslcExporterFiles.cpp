// The script exporter's output files: one header and one source per script
// source, with the class declarations and the class implementations.
#include "zslc/zslcTree.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslType.h"
#include "zsl/zslTypeMgr.h"
#include "zslcExportScope.h"
#include "zslcExporter.h"

#include <algorithm>
#include <unordered_map>
#include <cstring>
#include <string>

namespace {

// Type ids below this are not treated as script classes. ExpIsRoot sees a base below it as the end
// of the script inheritance chain, and CollectForwards does not forward-declare member types below
// it.
constexpr int32_t kiExpFirstScriptType = 8192;
// Slots 0 and 1 are special in WriteImplementation: if the class has its own entry there but no
// source node, a definition is still written, giving the implicit constructor and destructor.
constexpr int32_t kiExpSlotConstructor = 0;
constexpr int32_t kiExpSlotDestructor = 1;

// The push in this text is closed by the pop that ExportFile appends at the end of the header. If
// one is changed without the other, the disabled warnings leak into whatever includes the header.
const char* const gs_pkExpHeaderPragmas =
    "#pragma warning(push)\n#pragma warning(disable:4511) //C4511: 'X' : copy constructor could not be generated\n"
    "#pragma warning(disable:4512) //C4512: 'X' : assignment operator could not be generated\n\n";
// Same pairing as the header text: the pop stands at the end of the source text in ExportFile.
const char* const gs_pkExpSourcePragmas =
    "#pragma warning(push)\n#pragma warning(disable:4511) //C4511: 'X' : copy constructor could not be generated\n"
    "#pragma warning(disable:4189) //C4189: '' : local variable is initialized but not referenced\n"
    "#pragma warning(disable:4239) //C4239: nonstandard extension used : 'argument' : conversion from '' to '&'\n"
    "#pragma warning(disable:4355) //C4355: 'this' : used in base member initializer list\n\n";

// Flattens a dotted script name into one C++ identifier, so "A.B" becomes "A__B". A name without a
// dot comes back unchanged and an empty one stays empty.
YStr ExpCppClassName(const YStr& p_krDotted)
{
    YStr sOut;
    for (int32_t i = 0; i < p_krDotted.GetLength(); ++i) {
        const char cChar = p_krDotted.GetAt(i);
        if (cChar == '.') {
            sOut.Append("__");
        } else {
            sOut += cChar;
        }
    }
    return sOut;
}

// Replaces each dot by the join text, which carries the prefix for the next part. The caller adds
// the prefix of the first part itself: "A.B" with "::ZSL_INST_" gives "A::ZSL_INST_B", and the
// caller turns that into "ZSL_INST_A::ZSL_INST_B".
YStr ExpWrapperPath(const YStr& p_krDotted, const char* p_pkJoin)
{
    YStr sOut;
    for (int32_t i = 0; i < p_krDotted.GetLength(); ++i) {
        const char cChar = p_krDotted.GetAt(i);
        if (cChar == '.') {
            sOut.Append(p_pkJoin);
        } else {
            sOut += cChar;
        }
    }
    return sOut;
}

YStr ExpBaseName(const YStr& p_krFile)
{
    // Both separators are searched and the later one wins. For "scripts/ui/Menu.zs" the slash is
    // at 10, so sFile is "Menu.zs", its dot is at 4 and the result is "Menu". The dot is searched
    // after the directory is cut off, so a dot in a directory name cannot shorten the result.
    const int32_t iSlash = std::max(p_krFile.FindRev('/'), p_krFile.FindRev('\\'));
    const YStr sFile = p_krFile.Mid(iSlash + 1);
    const int32_t iDot = sFile.FindRev('.');
    return iDot >= 0 ? sFile.Left(iDot) : sFile;
}

const char* ExpQualifierMark(int32_t p_iQualifier)
{
    // A value type gives an empty string, so callers can put the mark in front of a name without
    // testing the qualifier.
    return p_iQualifier == kiQualPointer ? "*" : (p_iQualifier == kiQualReference ? "&" : "");
}

// A root class has no script class above it. It is the one that declares m_pxZSLInst and
// SetZSLInst and whose constructors initialize m_xSUIDummy explicitly; a class derived from a
// script class inherits the first two.
bool ExpIsRoot(const CScriptClassDesc& p_krDesc)
{
    return p_krDesc.m_iBaseTypeId < kiExpFirstScriptType;
}

// The nodes of the class's own procedures, constructors and destructors.
template <class VISIT>
void ExpForEachProc(const CClassDecl& p_krClass, VISIT p_fnVisit)
{
    // The visiting order, constructors, destructors, then procedures, is also the order of the
    // method declarations in the generated header.
    for (const CStructorDecl* pkCtor : p_krClass.m_xConstructors) {
        p_fnVisit(*pkCtor);
    }
    for (const CStructorDecl* pkDtor : p_krClass.m_xDestructors) {
        p_fnVisit(*pkDtor);
    }
    for (const CProcDecl* pkProc : p_krClass.m_xProcs) {
        p_fnVisit(*pkProc);
    }
}

}  // namespace

// Just queues the class under its source file; nothing is written until ExportAll. The pointer is
// stored, not a copy, so the declaration must stay alive until then.
void CScriptExporter::ExportClass(CClassDecl& p_rxClass)
{
    for (SFileGroup& rxGroup : m_vxGroups) {
        if (rxGroup.m_sFile == p_rxClass.m_sFileName) {
            rxGroup.m_vpxClasses.push_back(&p_rxClass);
            return;
        }
    }
    m_vxGroups.push_back(SFileGroup{p_rxClass.m_sFileName, {&p_rxClass}});
}

namespace {

// The script types the class (and its nested classes) needs declared in
// full before it: its base and the types of its by-value members.
void ExpCollectByValue(const CClassDecl& p_krClass, std::vector<int32_t>& po_rviTypes)
{
    const CScriptClassDesc& rkDesc = *p_krClass.m_pxDesc;
    // The base is added without checking that it is a script type. Callers look the ids up in a
    // map of the classes being exported, so an id that is not there imposes no order.
    po_rviTypes.push_back(rkDesc.m_iBaseTypeId);
    for (const CClassMember& rkMember : rkDesc.m_vxMembers) {
        const CTypePart* pkType = &rkMember.m_xType;
        // For an array the element type decides: an array of objects by value needs the full class
        // just as a plain value member does, while an array of pointers does not.
        if (pkType->m_iTypeId == kiTypeArray && pkType->GetElementPart() != nullptr) {
            pkType = &pkType->GetElementPart()->m_xElement;
        }
        if (pkType->m_iQualifier == kiQualValue) {
            po_rviTypes.push_back(pkType->m_iTypeId);
        }
    }
    // Nested classes are written inside the outer class, so whatever they need must also come
    // before the outer class.
    for (const CClassDecl* pkNested : p_krClass.m_xClasses) {
        ExpCollectByValue(*pkNested, po_rviTypes);
    }
}

// Maps the class and its nested classes to one index, so that needing a nested type means needing
// the whole unit around it. The index is a file index in OrderGroups and a class index in
// OrderClasses.
void ExpCollectOwnTypes(const CClassDecl& p_krClass, size_t p_uGroup, std::unordered_map<int32_t, size_t>& po_rxFileOf)
{
    po_rxFileOf[p_krClass.m_pxDesc->m_iTypeId] = p_uGroup;
    for (const CClassDecl* pkNested : p_krClass.m_xClasses) {
        ExpCollectOwnTypes(*pkNested, p_uGroup, po_rxFileOf);
    }
}

}  // namespace

// Sorts the files so that each one follows the files holding its bases and by-value member types.
// The sorted list replaces the input on success; if the needs form a cycle the input is left as it
// was and an error is reported.
bool CScriptExporter::OrderGroups(std::vector<SFileGroup>& p_rvxGroups)
{
    std::unordered_map<int32_t, size_t> xFileOf;
    for (size_t i = 0; i < p_rvxGroups.size(); ++i) {
        for (const CClassDecl* pkClass : p_rvxGroups[i].m_vpxClasses) {
            ExpCollectOwnTypes(*pkClass, i, xFileOf);
        }
    }
    std::vector<std::vector<size_t>> vvuNeeds(p_rvxGroups.size());
    for (size_t i = 0; i < p_rvxGroups.size(); ++i) {
        std::vector<int32_t> viTypes;
        for (const CClassDecl* pkClass : p_rvxGroups[i].m_vpxClasses) {
            ExpCollectByValue(*pkClass, viTypes);
        }
        for (int32_t iType : viTypes) {
            const auto xFound = xFileOf.find(iType);
            // Types outside the exported files, such as built-in ones, have no entry and create no
            // dependency.
            if (xFound != xFileOf.end()) {
                vvuNeeds[i].push_back(xFound->second);
            }
        }
    }
    // Repeatedly takes every file whose needs are all placed.
    std::vector<SFileGroup> vxOrdered;
    std::vector<bool> vbPlaced(p_rvxGroups.size(), false);
    bool bProgress = true;
    // Each pass that places something repeats the loop, so it ends after a pass without progress.
    // If file 0 needs file 1, pass one places 1, pass two places 0, pass three places nothing, and
    // the order is 1, 0.
    while (bProgress) {
        bProgress = false;
        for (size_t i = 0; i < p_rvxGroups.size(); ++i) {
            if (vbPlaced[i]) {
                continue;
            }
            bool bReady = true;
            for (size_t uNeed : vvuNeeds[i]) {
                // A file's need for its own types is ignored here, since OrderClasses settles the
                // order inside a file. Without the uNeed == i test such a file could never be
                // placed.
                bReady = bReady && (uNeed == i || vbPlaced[uNeed]);
            }
            if (bReady) {
                vbPlaced[i] = true;
                // Copied, not moved, so the input list stays whole until the swap and the error
                // text below can still read the file names.
                vxOrdered.push_back(p_rvxGroups[i]);
                bProgress = true;
            }
        }
    }
    // Fewer placed files than given means a cycle. The error lists the unplaced files, including
    // those that merely wait for the cycle: if A and B need each other and C needs A, all three
    // are named.
    if (vxOrdered.size() == p_rvxGroups.size()) {
        p_rvxGroups.swap(vxOrdered);
        return true;
    }
    YStr sText("circular dependecy:\n");
    for (size_t i = 0; i < p_rvxGroups.size(); ++i) {
        if (!vbPlaced[i]) {
            sText += p_rvxGroups[i].m_sFile;
            sText.Append("\n");
        }
    }
    return Fail(sText);
}

// Applies the same repeated-pass sort to the top-level classes of one file, because C++ needs a
// base or by-value member class to be complete before its use. The class list is changed only on
// success.
bool CScriptExporter::OrderClasses(SFileGroup& p_rxGroup)
{
    std::vector<CClassDecl*>& rvpxClasses = p_rxGroup.m_vpxClasses;
    std::unordered_map<int32_t, size_t> xClassOf;
    for (size_t i = 0; i < rvpxClasses.size(); ++i) {
        ExpCollectOwnTypes(*rvpxClasses[i], i, xClassOf);
    }
    std::vector<CClassDecl*> vpxOrdered;
    std::vector<bool> vbPlaced(rvpxClasses.size(), false);
    bool bProgress = true;
    while (bProgress) {
        bProgress = false;
        for (size_t i = 0; i < rvpxClasses.size(); ++i) {
            std::vector<int32_t> viTypes;
            ExpCollectByValue(*rvpxClasses[i], viTypes);
            // Starting from the placed flag keeps a class that is already in the list from being
            // added again in a later pass.
            bool bReady = !vbPlaced[i];
            for (int32_t iType : viTypes) {
                const auto xFound = xClassOf.find(iType);
                // The order of the tests matters: the iterator is read only after the check
                // against end(). A class may hold its own nested class by value, which maps to the
                // same index i and so does not block it.
                bReady = bReady && (xFound == xClassOf.end() || xFound->second == i || vbPlaced[xFound->second]);
            }
            if (bReady) {
                vbPlaced[i] = true;
                vpxOrdered.push_back(rvpxClasses[i]);
                bProgress = true;
            }
        }
    }
    if (vpxOrdered.size() != rvpxClasses.size()) {
        // Classes holding each other by value cannot be declared in C++.
        return Fail(YStr("circular dependecy:\n") + p_rxGroup.m_sFile + "\n");
    }
    rvpxClasses.swap(vpxOrdered);
    return true;
}

// Runs the export of the classes queued by ExportClass: files are ordered first, then the classes
// within each file, then each file is generated and written. The first failure stops the run.
bool CScriptExporter::ExportAll()
{
    std::vector<SFileGroup> vxGroups;
    // Swapping empties the member list at once, so a later export starts fresh even if this one
    // fails.
    vxGroups.swap(m_vxGroups);
    if (!OrderGroups(vxGroups)) {
        return false;
    }
    // All class orders are settled before the first file is written, so a circular dependency in a
    // late file does not leave the earlier files already exported. A failure inside ExportFile can
    // still leave earlier files written.
    for (SFileGroup& rxGroup : vxGroups) {
        if (!OrderClasses(rxGroup)) {
            return false;
        }
    }
    for (const SFileGroup& rkGroup : vxGroups) {
        if (!ExportFile(rkGroup)) {
            return false;
        }
    }
    return true;
}

// Gives the C++ type name without the pointer or reference mark, which callers add with
// ExpQualifierMark. Procedure references are named from their signature and arrays from their
// element type; an array without an element part falls through to the plain lookup by id.
bool CScriptExporter::PartTypeName(const CTypePart& p_krType, YStr& po_rsName)
{
    if (p_krType.m_iTypeId == kiTypeProcRef) {
        return ProcRefTypeName(p_krType.GetSignaturePart(), po_rsName);
    }
    if (p_krType.m_iTypeId == kiTypeArray && p_krType.GetElementPart() != nullptr) {
        const CTypePart& rkElem = p_krType.GetElementPart()->m_xElement;
        return TypeName(kiTypeArray, po_rsName, rkElem.m_iTypeId, rkElem.IsPointer());
    }
    return TypeName(p_krType.m_iTypeId, po_rsName);
}

// Gathers the classes to forward-declare in the header: the class itself, the script types it
// holds by pointer or reference, and the same for its nested classes. The list can contain
// duplicates, which ExportFile filters out.
void CScriptExporter::CollectForwards(const CClassDecl& p_krClass, std::vector<int32_t>& po_rviTypes) const
{
    po_rviTypes.push_back(p_krClass.m_pxDesc->m_iTypeId);
    for (const CClassMember& rkMember : p_krClass.m_pxDesc->m_vxMembers) {
        const CTypePart* pkType = &rkMember.m_xType;
        if (pkType->m_iTypeId == kiTypeArray && pkType->GetElementPart() != nullptr) {
            pkType = &pkType->GetElementPart()->m_xElement;
        }
        // By-value members are left out because a forward declaration is not enough for them; they
        // are handled by the ordering through ExpCollectByValue.
        if (pkType->m_iTypeId >= kiExpFirstScriptType && pkType->m_iQualifier != kiQualValue) {
            po_rviTypes.push_back(pkType->m_iTypeId);
        }
    }
    for (const CClassDecl* pkNested : p_krClass.m_xClasses) {
        CollectForwards(*pkNested, po_rviTypes);
    }
}

// Builds the header and the source in memory and writes them at the end, so a failure during
// generation leaves both output files of this group untouched.
bool CScriptExporter::ExportFile(const SFileGroup& p_krGroup)
{
    BeginFile();
    // Set before any class is written, because the error texts of the write methods name this
    // file.
    m_sFile = p_krGroup.m_sFile;
    const YStr sBase = ExpBaseName(p_krGroup.m_sFile);
    const YStr sGuard = IncludeGuard(p_krGroup.m_sFile);
    const YStr& rkSpace = m_xSettings.m_sNamespace;
    // With no namespace configured both the opening and the closing text are empty, so they can be
    // appended below without a test and always match.
    const YStr sOpen = rkSpace.IsEmpty() ? YStr() : YStr("namespace ") + rkSpace + "{\n\n";
    const YStr sClose = rkSpace.IsEmpty() ? YStr() : YStr("}; //") + rkSpace + "\n";
    YStr sHeader = YStr::Create("//%s.h\n#pragma once\n#ifndef %s\n#define %s\n\n#ifdef USE_ZSL_CPP\n\n%s",
                                sBase.c_str(), sGuard.c_str(), sGuard.c_str(), gs_pkExpHeaderPragmas);
    sHeader += sOpen;
    std::vector<int32_t> viForwards;
    for (const CClassDecl* pkClass : p_krGroup.m_vpxClasses) {
        CollectForwards(*pkClass, viForwards);
    }
    std::vector<int32_t> viSeen;
    for (int32_t iType : viForwards) {
        YStr sName;
        // Each type is declared once, at its first appearance. A type that TypeName cannot name is
        // skipped here and does not fail the export.
        if (std::find(viSeen.begin(), viSeen.end(), iType) != viSeen.end() || !TypeName(iType, sName)) {
            continue;
        }
        viSeen.push_back(iType);
        sHeader.Append(YStr::Create("class %s;\n", sName.c_str()).c_str());
    }
    sHeader.Append("\n");
    // Kept as std::string: a file of many methods or literals must not be
    // copied again for every piece appended.
    std::string sImpl;
    for (const CClassDecl* pkClass : p_krGroup.m_vpxClasses) {
        YStr sClassImpl;
        // Each class adds its declaration straight to the header, while its definitions collect in
        // sImpl, since the source text needs the constants and helper functions in front of them.
        if (!WriteDeclaration(*pkClass, 0, sHeader) || !WriteImplementation(*pkClass, sClassImpl)) {
            return false;
        }
        sImpl.append(sClassImpl.c_str(), static_cast<size_t>(sClassImpl.GetLength()));
    }
    sHeader += sClose;
    sHeader.Append(
        YStr::Create("\n#pragma warning(pop)\n#endif //USE_ZSL_CPP\n\n#endif //%s\n", sGuard.c_str()).c_str());

    std::string sSource = YStr::Create("//%s.cpp\n\n#ifdef USE_ZSL_CPP\n\n#include \"ZSLCPP_%s.h\"\n\n%s",
                                       sBase.c_str(), sBase.c_str(), gs_pkExpSourcePragmas)
                              .c_str();
    sSource += sOpen.c_str();
    sSource += "\n";
    // Read after all implementations have been generated, so entries added during that work are
    // included. They go before sImpl because C++ needs them declared before use, and into an
    // unnamed namespace so equal names in other generated sources do not clash at link time.
    if (!GetStringConstants().empty() || !m_vxCallFuncs.empty()) {
        sSource += "namespace {\n";
        for (const auto& rkConst : GetStringConstants()) {
            sSource.append("\tstatic const YStr ").append(rkConst.first.c_str()).append("(\"");
            // The text goes between the quotes unchanged, so it must already be in escaped C++
            // form.
            sSource.append(rkConst.second.c_str()).append("\");\n");
        }
        for (const auto& rkFunction : m_vxCallFuncs) {
            sSource.append(rkFunction.second.c_str()).append("\n");
        }
        sSource += "};\n\n";
    }
    sSource += sImpl;
    sSource += sClose.c_str();
    sSource += "\n\n#pragma warning(pop)\n#endif //USE_ZSL_CPP\n\n";
    const YStr sSourceText(sSource.c_str());
    // The source is written only if writing the header succeeded.
    return WriteIfChanged(OutputPathIn(m_xSettings.m_sHeaderDir, p_krGroup.m_sFile, ".h"), sHeader) &&
           WriteIfChanged(OutputPathIn(m_xSettings.m_sSourceDir, p_krGroup.m_sFile, ".cpp"), sSourceText);
}

// Writes name, parameter list and trailing const, but no return type, "virtual" or semicolon. The
// declaration and the definition both use it, which keeps the two matching. Parameter names come
// from the source node, their types from the class's method entry.
bool CScriptExporter::WriteSignature(const CScriptClassDesc& p_krDesc, const CProcBase& p_krProc,
                                     const YStr& p_krClassName, YStr& po_rsOut)
{
    // A negative slot is not looked up; it ends in the same error as a slot without an entry of
    // this class.
    const CMethodEntry* pkEntry =
        p_krProc.m_iMethodSlot >= 0 ? p_krDesc.m_xMethods.GetOwnEntry(p_krProc.m_iMethodSlot) : nullptr;
    if (pkEntry == nullptr) {
        return Fail(YStr::Create("%s (%i):method without a slot", m_sFile.c_str(), static_cast<int>(p_krProc.m_iLine)));
    }
    uint32_t uFlags = 0;
    if (p_krProc.m_iKind == NK_Constructor) {
        po_rsOut += p_krClassName;
    } else if (p_krProc.m_iKind == NK_Destructor) {
        po_rsOut.Append("~");
        po_rsOut += p_krClassName;
    } else {
        YStr sSymbol;
        // Nonzero flags mark an operator. With symbol "==", the kuOpConst bit and one reference
        // parameter p of type X, the result is "operator ==(const X &p) const". Constructors and
        // destructors keep flags of 0 and so never get a const.
        uFlags = OperatorName(pkEntry->m_xSignature.m_sName, sSymbol);
        po_rsOut.Append(uFlags != 0 ? "operator " : "");
        po_rsOut += sSymbol;
    }
    po_rsOut.Append("(");
    const DynArray<CTypeRef>& rkParams = pkEntry->m_xSignature.m_vxParams;
    int32_t iIndex = 0;
    for (const CProcParam* pkParam : p_krProc.m_xParams) {
        // The method entry sets the limit: nodes beyond its parameter list have no type to print.
        if (iIndex >= rkParams.NumEntries()) {
            break;
        }
        const CTypeRef& rkType = rkParams[iIndex];
        YStr sType;
        if (!PartTypeName(rkType, sType)) {
            return false;
        }
        po_rsOut.Append(iIndex > 0 ? "," : "");
        po_rsOut.Append((uFlags & kuOpConst) != 0 && rkType.m_iQualifier == kiQualReference ? "const " : "");
        po_rsOut.Append(
            YStr::Create("%s %s%s", sType.c_str(), ExpQualifierMark(rkType.m_iQualifier), pkParam->m_sName.c_str())
                .c_str());
        ++iIndex;
    }
    po_rsOut.Append((uFlags & kuOpConst) != 0 ? ") const" : ")");
    return true;
}

// Writes one class and, by recursion, its nested classes one indent level deeper. The short name
// serves the class head, constructors and destructor; the flattened full name is the template
// argument of the dummy member.
bool CScriptExporter::WriteDeclaration(const CClassDecl& p_krClass, int32_t p_iLevel, YStr& po_rsOut)
{
    const CScriptClassDesc& rkDesc = *p_krClass.m_pxDesc;
    const YStr sIndent = Indent(p_iLevel);
    const char* pkIndent = sIndent.c_str();
    const YStr sName = ExpCppClassName(rkDesc.m_sName);
    const YStr sShort = ExpCppClassName(p_krClass.m_sName);
    po_rsOut.Append(YStr::Create("%sclass %s", pkIndent, sShort.c_str()).c_str());
    // This test is not the root test: a base id of 5 still produces a base clause, yet the class
    // counts as a root because 5 is below 8192.
    if (rkDesc.m_iBaseTypeId > 0) {
        YStr sBase;
        if (!TypeName(rkDesc.m_iBaseTypeId, sBase)) {
            return false;
        }
        po_rsOut.Append(YStr::Create(" : public  %s", sBase.c_str()).c_str());
    }
    po_rsOut.Append(YStr::Create("%s\n%s{\n%s\tfriend class ZSL_INST_%s;\n%s\tfriend class ZSL_CLASS_%s;\n%spublic:\n",
                                 pkIndent, pkIndent, pkIndent, sShort.c_str(), pkIndent, sShort.c_str(), pkIndent)
                        .c_str());
    const bool bRoot = ExpIsRoot(rkDesc);
    // Declared in root classes alone. A second m_pxZSLInst in a derived class would hide the
    // inherited one, and SetZSLInst would fill a different field than the derived GetZSLInst
    // reads.
    if (bRoot) {
        po_rsOut.Append(YStr::Create("%s\tCClassInstance* m_pxZSLInst;\n", pkIndent).c_str());
    }
    po_rsOut.Append(YStr::Create("%s\tCSetZSLInstDummy<%s> m_xSUIDummy;\n", pkIndent, sName.c_str()).c_str());
    if (bRoot) {
        po_rsOut.Append(
            YStr::Create("%s\tvoid SetZSLInst(CClassInstance* p_pxZSLInst) {m_pxZSLInst=p_pxZSLInst;};\n", pkIndent)
                .c_str());
    }
    po_rsOut.Append(YStr::Create("%s\tvirtual CClassInstance* GetZSLInst();\n", pkIndent).c_str());
    // Nested classes come before the members, because a member may hold one of them by value.
    for (const CClassDecl* pkNested : p_krClass.m_xClasses) {
        if (!WriteDeclaration(*pkNested, p_iLevel + 1, po_rsOut)) {
            return false;
        }
    }
    if (p_krClass.m_xClasses.Count() > 0) {
        po_rsOut += sIndent;
        po_rsOut.Append("\n");
    }
    const YStr sInner = Indent(p_iLevel + 1);
    if (!WriteMemberPass(p_krClass, true, sInner, po_rsOut)) {
        return false;
    }
    // The label is written as a comment, so the members that are not exported stay public in C++;
    // the second pass merely lists them apart.
    po_rsOut.Append(YStr::Create("%s//protected:\n", pkIndent).c_str());
    if (!WriteMemberPass(p_krClass, false, sInner, po_rsOut)) {
        return false;
    }
    po_rsOut.Append(YStr::Create("%s};\n\n", pkIndent).c_str());
    return true;
}

// Writes the constants, data members and methods whose export flag equals p_bExported. Each kind
// is collected in sGroup and followed by a blank line if it is not empty. WriteDeclaration calls
// it once for each flag value, so a member appears exactly once.
bool CScriptExporter::WriteMemberPass(const CClassDecl& p_krClass, bool p_bExported, const YStr& p_krIndent,
                                      YStr& po_rsOut)
{
    const CScriptClassDesc& rkDesc = *p_krClass.m_pxDesc;
    const char* pkIndent = p_krIndent.c_str();
    YStr sGroup;
    for (const CConstDecl* pkConst : p_krClass.m_xConstants) {
        // The node supplies the export flag, the class description the type and value. A constant
        // without a description entry is left out.
        const int32_t iFound = rkDesc.m_vxConsts.FindByName(pkConst->m_sName);
        if (pkConst->m_bExport != p_bExported || iFound < 0) {
            continue;
        }
        const CClassConst& rkConst = rkDesc.m_vxConsts[iFound];
        YStr sType;
        if (!TypeName(rkConst.m_iTypeId, sType)) {
            return false;
        }
        YStr sValue;
        // These types can be initialized inside the class. A bitset of 255 gives "=0x000000FF" and
        // a nonzero bool "=true".
        switch (rkConst.m_iTypeId) {
        case kiTypeInt:
            sValue = YStr::Create("=%i", static_cast<int>(rkConst.m_iValue));
            break;
        case kiTypeBool:
            sValue = rkConst.m_iValue != 0 ? "=true" : "=false";
            break;
        case kiTypeChar:
            sValue = YStr("=") + CharLiteral(static_cast<uint8_t>(rkConst.m_iValue));
            break;
        case kiTypeBitset:
            sValue = YStr::Create("=0x%.8X", static_cast<unsigned>(rkConst.m_iValue));
            break;
        // Other types are declared without a value; WriteImplementation defines those for which
        // ConstantValueText returns text.
        default:
            break;
        }
        sGroup.Append(
            YStr::Create("%sstatic const %s %s%s;\n", pkIndent, sType.c_str(), rkConst.m_sName.c_str(), sValue.c_str())
                .c_str());
    }
    if (!sGroup.IsEmpty()) {
        po_rsOut += sGroup;
        po_rsOut.Append("\n");
        sGroup.Empty();
    }
    for (const CClassMember& rkMember : rkDesc.m_vxMembers) {
        if ((rkMember.m_iExported != 0) != p_bExported) {
            continue;
        }
        YStr sType;
        if (!PartTypeName(rkMember.m_xType, sType)) {
            return false;
        }
        sGroup.Append(YStr::Create("%s%s%s %s%s;\n", pkIndent, rkMember.m_iStatic != 0 ? "static " : "", sType.c_str(),
                                   ExpQualifierMark(rkMember.m_xType.m_iQualifier), rkMember.m_sName.c_str())
                          .c_str());
    }
    if (!sGroup.IsEmpty()) {
        po_rsOut += sGroup;
        po_rsOut.Append("\n");
        sGroup.Empty();
    }
    const YStr sClass = ExpCppClassName(p_krClass.m_sName);
    // The source defines the implicit constructor and destructor, so they
    // are declared too (with the exported members, as the class table
    // exports them).
    if (p_bExported && p_krClass.m_xConstructors.Count() == 0) {
        sGroup += p_krIndent + sClass + "();\n";
    }
    if (p_bExported && p_krClass.m_xDestructors.Count() == 0) {
        sGroup += p_krIndent + "virtual ~" + sClass + "();\n";
    }
    bool bOk = true;
    // The visitor cannot leave the loop early, so after a failure bOk turns the remaining visits
    // into no-ops and the method returns false afterwards.
    ExpForEachProc(p_krClass, [&](const CProcBase& p_krProc) {
        if (!bOk || p_krProc.m_bExport != p_bExported) {
            return;
        }
        sGroup += p_krIndent;
        if (p_krProc.m_iKind == NK_Proc) {
            const auto& rkProc = static_cast<const CProcDecl&>(p_krProc);
            // The clamp keeps the index valid for a negative slot. The entry found at slot 0 is
            // then not the right one, but WriteSignature rejects the negative slot and the text is
            // dropped.
            const CMethodEntry* pkEntry = rkDesc.m_xMethods.GetOwnEntry(std::max(p_krProc.m_iMethodSlot, 0));
            YStr sReturn;
            if (pkEntry == nullptr || !PartTypeName(pkEntry->m_xReturnType, sReturn)) {
                // A missing entry is reported here; if the type name failed instead, false is
                // passed on without a second message.
                bOk = pkEntry != nullptr ? false
                                         : Fail(YStr::Create("%s (%i):method without a slot", m_sFile.c_str(),
                                                             static_cast<int>(rkProc.m_iLine)));
                return;
            }
            // Every procedure that is not static becomes virtual, so a derived script class can
            // override it through the C++ class.
            sGroup.Append(YStr::Create("%s%s %s", rkProc.m_bStatic ? "static " : "virtual ", sReturn.c_str(),
                                       ExpQualifierMark(pkEntry->m_xReturnType.m_iQualifier))
                              .c_str());
        } else if (p_krProc.m_iKind == NK_Destructor) {
            // A constructor cannot be virtual in C++.
            sGroup.Append("virtual ");
        }
        // On failure sGroup may hold half a line, but the check after the loop returns before it
        // reaches the output.
        bOk = WriteSignature(rkDesc, p_krProc, sClass, sGroup);
        sGroup.Append(";\n");
    });
    if (!bOk) {
        return false;
    }
    if (!sGroup.IsEmpty()) {
        po_rsOut += sGroup;
        po_rsOut.Append("\n");
    }
    return true;
}

// Writes the definitions of nested classes first, then for the class itself GetZSLInst, the
// constants, the static members and the methods in slot order.
bool CScriptExporter::WriteImplementation(const CClassDecl& p_krClass, YStr& po_rsOut)
{
    for (const CClassDecl* pkNested : p_krClass.m_xClasses) {
        if (!WriteImplementation(*pkNested, po_rsOut)) {
            return false;
        }
    }
    const CScriptClassDesc& rkDesc = *p_krClass.m_pxDesc;
    const YStr sName = ExpCppClassName(rkDesc.m_sName);
    YStr sInst;
    YStr sClass;
    if (!TypeName(rkDesc.m_iTypeId, sInst)) {
        return false;
    }
    // For "A.B" these become "ZSL_CLASS_A::ZSL_CLASS_B" and "ZSL_INST_A::ZSL_INST_B", while the
    // C++ class itself uses the flattened "A__B".
    sClass = YStr("ZSL_CLASS_") + ExpWrapperPath(rkDesc.m_sName, "::ZSL_CLASS_");
    sInst = YStr("ZSL_INST_") + ExpWrapperPath(rkDesc.m_sName, "::ZSL_INST_");
    const char* pkC = sName.c_str();
    const char* pkW = sInst.c_str();
    // The generated getter returns the instance that was set from outside, else the one it created
    // earlier, else creates one and stores it in m_pxZSLInstDel. Storing it makes later calls
    // return the same instance and lets the generated destructor delete it.
    po_rsOut.Append(
        YStr::Create("CClassInstance*%s::GetZSLInst()\n{\n\tif(m_pxZSLInst!=NULL) {return m_pxZSLInst;};\n"
                     "\tif(m_xSUIDummy.m_pxZSLInstDel) {return m_xSUIDummy.m_pxZSLInstDel;};\n"
                     "\t%s* pxCI=new %s(CZSLProcess::ms_pxCurProcess,true,true);pxCI->Assign(this);\n"
                     "\tpxCI->SetType(CZSLProcess::ms_pxCurProcess->GetTypeFromGlobalTypeID(%s::ms_iGWrpCID));\n"
                     "\tm_xSUIDummy.m_pxZSLInstDel=pxCI;\n\treturn pxCI;\n};\n\n",
                     pkC, pkW, pkW, sClass.c_str())
            .c_str());
    // Must follow the recursion above, since each nested call makes its own class the current one.
    // The constants and bodies below belong to this class.
    SetCurrentClass(&p_krClass);
    bool bAny = false;
    for (int32_t i = 0; i < rkDesc.m_vxConsts.NumEntries(); ++i) {
        const CClassConst& rkConst = rkDesc.m_vxConsts[i];
        YStr sValue;
        if (!ConstantValueText(rkDesc, rkConst, sValue)) {
            return false;
        }
        // Empty text means there is no value to define out of class, so no line is written.
        if (sValue.IsEmpty()) {
            continue;
        }
        YStr sType;
        if (!TypeName(rkConst.m_iTypeId, sType)) {
            return false;
        }
        po_rsOut += YStr("const ") + sType + " " + pkC + "::" + rkConst.m_sName + "=" + sValue + ";\n";
        bAny = true;
    }
    po_rsOut.Append(bAny ? "\n" : "");
    bAny = false;
    for (const CClassMember& rkMember : rkDesc.m_vxMembers) {
        // C++ needs one definition outside the class for a static member; instance members are
        // initialized in the constructors instead.
        if (rkMember.m_iStatic == 0) {
            continue;
        }
        YStr sType;
        if (!PartTypeName(rkMember.m_xType, sType)) {
            return false;
        }
        po_rsOut.Append(
            YStr::Create("%s %s%s::%s%s;\n", sType.c_str(), ExpQualifierMark(rkMember.m_xType.m_iQualifier), pkC,
                         rkMember.m_sName.c_str(),
                         DefaultInitializer(rkMember.m_xType.m_iTypeId, rkMember.m_xType.IsPointer()).c_str())
                .c_str());
        bAny = true;
    }
    po_rsOut.Append(bAny ? "\n" : "");
    for (int32_t iSlot = 0; iSlot < rkDesc.m_xMethods.GetSlotCount(); ++iSlot) {
        // No own entry means this class does not define the slot itself, so there is nothing to
        // write.
        if (rkDesc.m_xMethods.GetOwnEntry(iSlot) == nullptr) {
            continue;
        }
        const CProcBase* pkNode = nullptr;
        ExpForEachProc(p_krClass, [&](const CProcBase& p_krProc) {
            if (pkNode == nullptr && p_krProc.m_iMethodSlot == iSlot) {
                pkNode = &p_krProc;
            }
        });
        // A slot above 1 without a source node is skipped. For slots 0 and 1 a null node is passed
        // on, which makes WriteMethodDefinition write the implicit constructor or destructor.
        if ((pkNode != nullptr || iSlot <= kiExpSlotDestructor) &&
            !WriteMethodDefinition(p_krClass, pkNode, iSlot, po_rsOut)) {
            return false;
        }
    }
    return true;
}

bool CScriptExporter::WriteMethodDefinition(const CClassDecl& p_krClass, const CProcBase* p_pkProc, int32_t p_iSlot,
                                            YStr& po_rsOut)
{
    const CScriptClassDesc& rkDesc = *p_krClass.m_pxDesc;
    const YStr sName = ExpCppClassName(rkDesc.m_sName);
    const YStr sShort = ExpCppClassName(p_krClass.m_sName);
    if (p_pkProc != nullptr && p_pkProc->m_iKind == NK_Proc) {
        // Used without a null test: WriteImplementation calls this method only for slots that have
        // an own entry.
        const CMethodEntry* pkEntry = rkDesc.m_xMethods.GetOwnEntry(p_iSlot);
        YStr sReturn;
        if (!PartTypeName(pkEntry->m_xReturnType, sReturn)) {
            return false;
        }
        po_rsOut.Append(
            YStr::Create("%s %s", sReturn.c_str(), ExpQualifierMark(pkEntry->m_xReturnType.m_iQualifier)).c_str());
    }
    po_rsOut += sName;
    po_rsOut.Append("::");
    if (p_pkProc != nullptr) {
        if (!WriteSignature(rkDesc, *p_pkProc, sShort, po_rsOut)) {
            return false;
        }
    } else {
        // The implicit constructor and destructor have no node for WriteSignature, so their empty
        // parameter list is written directly, matching the declarations from WriteMemberPass.
        po_rsOut.Append(p_iSlot == kiExpSlotDestructor ? "~" : "");
        po_rsOut += sShort;
        po_rsOut.Append("()");
    }
    // Every constructor, a further one in its own slot too, starts the same way.
    const bool bCtor = p_iSlot == kiExpSlotConstructor || (p_pkProc != nullptr && p_pkProc->m_iKind == NK_Constructor);
    if (bCtor && ExpIsRoot(rkDesc)) {
        po_rsOut.Append(":m_xSUIDummy(this,CZSLCPPCIInit(CZSLProcess::ms_pxCurSetZSLInstCI))");
    }
    po_rsOut.Append("\n{\n");
    if (bCtor) {
        // The defaults are written before the script body, so its statements already see
        // initialized members and can overwrite them. Arrays get no assignment, and static members
        // are skipped because each new object would reset them for all others.
        for (const CClassMember& rkMember : rkDesc.m_vxMembers) {
            const bool bArray = rkMember.m_xType.m_iTypeId == kiTypeArray;
            const YStr sInit =
                bArray ? YStr() : DefaultInitializer(rkMember.m_xType.m_iTypeId, rkMember.m_xType.IsPointer());
            if (rkMember.m_iStatic == 0 && !sInit.IsEmpty()) {
                // The initializer text follows the name directly, so it must bring its own
                // assignment sign. The same text also ends the static member definitions in
                // WriteImplementation.
                po_rsOut.Append(YStr::Create("\t%s%s;\n", rkMember.m_sName.c_str(), sInit.c_str()).c_str());
            }
        }
    }
    if (p_pkProc != nullptr && !WriteBody(*p_pkProc, po_rsOut)) {
        return false;
    }
    // Written after the body because the body may still use the instance that GetZSLInst created.
    // If none was created the pointer is null and delete does nothing.
    if (p_iSlot == kiExpSlotDestructor) {
        po_rsOut.Append("\tdelete(m_xSUIDummy.m_pxZSLInstDel);\n");
    }
    po_rsOut.Append("};\n\n");
    return true;
}

// Translates the script statements of one method. It reads the current class from m_pkClass, so
// the class must be set before; WriteImplementation does this ahead of its method loop.
bool CScriptExporter::WriteBody(const CProcBase& p_krProc, YStr& po_rsOut)
{
    CExportScope xRoot(m_pkClass->m_pxDesc);
    // Assigned for every body, so the value of the previous method does not carry over. The kind
    // is tested first because the cast is valid only for a procedure node; constructors and
    // destructors get false.
    m_bReturnsReference = p_krProc.m_iKind == NK_Proc &&
                          static_cast<const CProcDecl&>(p_krProc).m_xReturnType.m_iQualifier == kiQualReference;
    for (const CProcParam* pkParam : p_krProc.m_xParams) {
        int32_t iType = -1;
        int32_t iFlags = 0;
        YStr sType;
        if (!LocalType(pkParam->m_xType, pkParam->m_iLine, iType, iFlags, sType)) {
            return false;
        }
        // Parameters enter the root scope before the statements are translated, so names used in
        // the body can be resolved to them. One parameter whose type cannot be determined fails
        // the whole body.
        xRoot.AddVariable(pkParam->m_sName, iType, iFlags);
    }
    return TranslateStatements(p_krProc.m_xBody, xRoot, po_rsOut);
}
