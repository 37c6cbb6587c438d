/*
 * Turns assembler text into VM words in two passes and builds script classes whose methods are
 * such programs. The first pass splits the source into statements, gives each label the current
 * word address and moves the address on by the statement's length. The second encodes the
 * statements when all labels are known, so a jump may go forward. This holds only while
 * StatementLength and Encode agree on the size of a statement. CAsmClass registers its class with
 * the process first; its other methods then fill the slots and members.
 */
#include "zsltest/ZslAsm.h"

#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace zsltest {

namespace {

struct CStatement
{
    // Counted from 1 and kept for the error texts of the second pass.
    int32_t m_iLine = 0;
    std::string m_sMnemonic;
    std::vector<std::string> m_vsArgs;
};

std::string Trim(const std::string& p_krText)
{
    size_t iBegin = 0;
    size_t iEnd = p_krText.size();
    while (iBegin < iEnd && std::isspace(static_cast<unsigned char>(p_krText[iBegin]))) {
        ++iBegin;
    }
    while (iEnd > iBegin && std::isspace(static_cast<unsigned char>(p_krText[iEnd - 1]))) {
        --iEnd;
    }
    return p_krText.substr(iBegin, iEnd - iBegin);
}

// Empty parts are kept, so "A,,B" gives "A", "" and "B", and an empty text gives one empty part.
// ParseStatement relies on this to notice a missing argument.
std::vector<std::string> Split(const std::string& p_krText, char p_cSeparator)
{
    std::vector<std::string> vsParts;
    size_t iStart = 0;
    // Runs one step past the last character so that the final part, which no separator ends, is
    // added too.
    for (size_t i = 0; i <= p_krText.size(); ++i) {
        if (i == p_krText.size() || p_krText[i] == p_cSeparator) {
            vsParts.push_back(Trim(p_krText.substr(iStart, i - iStart)));
            iStart = i + 1;
        }
    }
    return vsParts;
}

// Labels of the statement are taken off and recorded with p_iAddress.
bool TakeLabels(std::string& p_rsText, int32_t p_iAddress, std::map<std::string, int32_t>& p_rxLabels,
                std::string& po_rsError)
{
    size_t iColon = 0;
    // Loops because a statement may carry several labels: "a: b: IADD" at address 5 records 5 for
    // both. emplace never replaces an entry, which is how a doubled label shows.
    while ((iColon = p_rsText.find(':')) != std::string::npos) {
        const std::string sLabel = Trim(p_rsText.substr(0, iColon));
        if (sLabel.empty() || !p_rxLabels.emplace(sLabel, p_iAddress).second) {
            po_rsError = "bad or doubled label '" + sLabel + "'";
            return false;
        }
        p_rsText = Trim(p_rsText.substr(iColon + 1));
    }
    return true;
}

// Expects trimmed text that is not empty, as Assemble passes it. It fails only for an empty
// argument, such as the one after a trailing comma; mnemonic and argument count are left to
// Encode.
bool ParseStatement(const std::string& p_krText, int32_t p_iLine, CStatement& po_rxStatement)
{
    po_rxStatement.m_iLine = p_iLine;
    const size_t iSpace = p_krText.find_first_of(" \t");
    po_rxStatement.m_sMnemonic = p_krText.substr(0, iSpace);
    if (iSpace != std::string::npos) {
        po_rxStatement.m_vsArgs = Split(p_krText.substr(iSpace + 1), ',');
    }
    for (const std::string& krArg : po_rxStatement.m_vsArgs) {
        if (krArg.empty()) {
            return false;
        }
    }
    return true;
}

// A mnemonic missing from the table counts as one word. That is what .word emits, and for an
// unknown one the length does not matter because Encode rejects the program.
int32_t StatementLength(const CStatement& p_krStatement)
{
    const int32_t iOpcode = FindOpcode(p_krStatement.m_sMnemonic.c_str());
    return iOpcode < 0 ? 1 : GetInstructionLength(static_cast<uint32_t>(iOpcode));
}

// Labels are looked up first, so a label spelled like a number hides that number.
bool ParseNumber(const std::string& p_krText, const std::map<std::string, int32_t>& p_krLabels, uint32_t& po_riValue)
{
    const auto xLabel = p_krLabels.find(p_krText);
    if (xLabel != p_krLabels.end()) {
        po_riValue = static_cast<uint32_t>(xLabel->second);
        return true;
    }
    const char* pkText = p_krText.c_str();
    char* pkEnd = nullptr;
    // The point alone marks a float: "1.5" is stored as 0x3FC00000, while "1" stays the integer 1.
    if (p_krText.find('.') != std::string::npos) {
        const float fValue = std::strtof(pkText, &pkEnd);
        std::memcpy(&po_riValue, &fValue, sizeof po_riValue);
        return *pkEnd == '\0' || std::strcmp(pkEnd, "f") == 0;
    }
    // Base 0 accepts the 0x prefix and also reads a leading 0 as octal, so "010" is 8.
    const long long iValue = std::strtoll(pkText, &pkEnd, 0);
    po_riValue = static_cast<uint32_t>(iValue);
    // The range covers signed and unsigned 32-bit values, so -1 and 0xFFFFFFFF are both accepted
    // and give the same word.
    return pkEnd != pkText && *pkEnd == '\0' && iValue >= INT32_MIN && iValue <= UINT32_MAX;
}

bool Encode(const CStatement& p_krStatement, const std::map<std::string, int32_t>& p_krLabels,
            std::vector<uint32_t>& po_rviWords, std::string& po_rsError)
{
    std::vector<uint32_t> viArgs;
    for (const std::string& krArg : p_krStatement.m_vsArgs) {
        uint32_t iValue = 0;
        if (!ParseNumber(krArg, p_krLabels, iValue)) {
            po_rsError = "bad number or unknown label '" + krArg + "'";
            return false;
        }
        viArgs.push_back(iValue);
    }
    // Handled before the opcode lookup because a raw word is no instruction and may use all 32
    // bits.
    if (p_krStatement.m_sMnemonic == ".word") {
        if (viArgs.size() != 1) {
            po_rsError = ".word takes one number";
            return false;
        }
        po_rviWords.push_back(viArgs[0]);
        return true;
    }
    const int32_t iOpcode = FindOpcode(p_krStatement.m_sMnemonic.c_str());
    const SOpcodeInfo* pkInfo = iOpcode >= 0 ? GetOpcodeInfo(static_cast<uint32_t>(iOpcode)) : nullptr;
    if (pkInfo == nullptr) {
        po_rsError = "unknown mnemonic '" + p_krStatement.m_sMnemonic + "'";
        return false;
    }
    const size_t iWanted = static_cast<size_t>(pkInfo->m_iHasOperand + pkInfo->m_iExtraWords);
    if (viArgs.size() != iWanted) {
        po_rsError = p_krStatement.m_sMnemonic + " takes " + std::to_string(iWanted) + " argument(s)";
        return false;
    }
    const uint32_t iOperand = pkInfo->m_iHasOperand != 0 ? viArgs[0] : 0;
    // Negative operands end here too, since -1 has become 0xFFFFFFFF. Extra words are not limited
    // this way.
    if (iOperand > kiOpMaxOperand) {
        po_rsError = "operand beyond 16 bits";
        return false;
    }
    po_rviWords.push_back(MakeInstruction(static_cast<uint32_t>(iOpcode), iOperand));
    // The operand is already packed into the instruction word, so only the arguments after it
    // follow as full words. An opcode with an operand and one extra word thus emits two words.
    po_rviWords.insert(po_rviWords.end(), viArgs.begin() + pkInfo->m_iHasOperand, viArgs.end());
    return true;
}

}  // namespace

// On failure po_rviWords is left empty and the error starts with the line number, counted from 1.
bool Assemble(const std::string& p_krSource, std::vector<uint32_t>& po_rviWords, std::string& po_rsError)
{
    po_rviWords.clear();
    std::map<std::string, int32_t> xLabels;
    std::vector<CStatement> vxStatements;
    int32_t iAddress = 0;
    const std::vector<std::string> vsLines = Split(p_krSource, '\n');
    for (size_t iLine = 0; iLine < vsLines.size(); ++iLine) {
        // The comment is cut off before the split at ';', so a semicolon inside a comment starts
        // no statement.
        const std::string sCode = vsLines[iLine].substr(0, vsLines[iLine].find('#'));
        for (std::string sText : Split(sCode, ';')) {
            const std::string sWhere = "line " + std::to_string(iLine + 1) + ": ";
            if (!TakeLabels(sText, iAddress, xLabels, po_rsError)) {
                po_rsError = sWhere + po_rsError;
                return false;
            }
            // A label standing alone adds no words, so it names the address of the next statement.
            if (sText.empty()) {
                continue;
            }
            CStatement xStatement;
            if (!ParseStatement(sText, static_cast<int32_t>(iLine + 1), xStatement)) {
                po_rsError = sWhere + "empty argument";
                return false;
            }
            // Must come after TakeLabels, as a label means the start of its statement. If the
            // first statement is two words long, its label is 0 and a label on the second is 2.
            iAddress += StatementLength(xStatement);
            vxStatements.push_back(xStatement);
        }
    }
    for (const CStatement& krStatement : vxStatements) {
        if (!Encode(krStatement, xLabels, po_rviWords, po_rsError)) {
            po_rsError = "line " + std::to_string(krStatement.m_iLine) + ": " + po_rsError;
            po_rviWords.clear();
            return false;
        }
    }
    return true;
}

std::vector<uint32_t> Asm(const std::string& p_krSource)
{
    std::vector<uint32_t> viWords;
    std::string sError;
    if (!Assemble(p_krSource, viWords, sError)) {
        std::fprintf(stderr, "assembler: %s\n", sError.c_str());
    }
    return viWords;
}

// The base's member count is read once here, so give the base its members before deriving from it.
CAsmClass::CAsmClass(CZSLProcess& p_rxProcess, const char* p_pkName, const CAsmClass* p_pkBase)
    : m_rxProcess(p_rxProcess), m_pxDesc(new CScriptClassDesc(&p_rxProcess))
{
    m_pxDesc->m_sName = p_pkName;
    m_iTypeId = p_rxProcess.GetTypeMgr().AddScriptType(m_pxDesc->m_sName, m_pxDesc);
    // The id exists only once the type manager has registered the class, so it is written back
    // afterwards.
    m_pxDesc->m_iTypeId = m_iTypeId;
    if (p_pkBase != nullptr) {
        m_pxDesc->m_iBaseTypeId = p_pkBase->m_iTypeId;
        m_pxDesc->m_iInheritedMembers = p_pkBase->m_pxDesc->GetMemberCount();
        m_pxDesc->m_xMethods.InheritLayout(p_pkBase->m_pxDesc->m_xMethods);
    }
}

void CAsmClass::AddEmptyMethod(int32_t p_iSlot)
{
    // Grows the table only when the slot lies beyond it: slot 5 in a table of 3 asks for 6 slots.
    if (m_pxDesc->m_xMethods.GetSlotCount() <= p_iSlot) {
        m_pxDesc->m_xMethods.SetSlotCount(p_iSlot + 1);
    }
    m_pxDesc->m_xMethods.NewEntry(p_iSlot)->m_iProcId = kiProcEmptyBody;
}

void CAsmClass::AddMember(const char* p_pkName, int32_t p_iTypeId, int32_t p_iQualifier, bool p_bStatic)
{
    CClassMember xMember;
    xMember.m_sName = p_pkName;
    xMember.m_xType = CTypePart(p_iTypeId, p_iQualifier);
    xMember.m_iStatic = p_bStatic ? 1 : 0;
    m_pxDesc->m_vxMembers.AddEntry(xMember);
    // These slots belong to the list without the new member, so they are dropped before the new
    // layout.
    m_pxDesc->m_viMemberSlots.Clear();
    m_pxDesc->LayoutMembers();
}

// The source is assembled before anything is changed, so an error leaves the class as it was.
bool CAsmClass::AddMethod(int32_t p_iSlot, const std::string& p_krSource, bool p_bStatic)
{
    std::vector<uint32_t> viWords;
    std::string sError;
    if (!Assemble(p_krSource, viWords, sError)) {
        std::fprintf(stderr, "assembler: %s\n", sError.c_str());
        return false;
    }
    CProcCode* pxProc = new CProcCode(m_pxDesc, YStr::Create("Method%d", p_iSlot));
    for (uint32_t iWord : viWords) {
        pxProc->m_viCode.AddEntry(iWord);
    }
    if (m_pxDesc->m_xMethods.GetSlotCount() <= p_iSlot) {
        m_pxDesc->m_xMethods.SetSlotCount(p_iSlot + 1);
    }
    CMethodEntry* pxEntry = m_pxDesc->m_xMethods.NewEntry(p_iSlot);
    pxEntry->m_iFlags = p_bStatic ? kiMethodStatic : 0;
    // The method entry refers to the code by its id in the process's procedure table, not by
    // pointer.
    pxEntry->m_iProcId = m_rxProcess.GetProcTable().Add(pxProc);
    return true;
}

}  // namespace zsltest
