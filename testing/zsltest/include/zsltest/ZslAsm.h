#pragma once
// A small assembler for VM test programs, driven by the interpreter's own
// opcode table.
//
//   # comment                  loop:            (a label: its word index)
//   PUSH 7                     IADD ; ISUB      (';' separates statements)
//   LDVAR 2                    JG loop          (labels stand for numbers)
//   CALLSTATIC 8192, 3         .word 0x7E0000   (a raw word)
//
// The operand (when the opcode has one) comes first, then the extra words,
// comma separated. Numbers are decimal or 0x hex, may be negative, and
// floats written with a point ("1.5", "-2.7f") become their bit pattern.
#include <cstdint>
#include <string>
#include <vector>

class CScriptClassDesc;
class CZSLProcess;

namespace zsltest {

// False, with po_rsError naming the line, for an unknown mnemonic, a wrong
// operand count, an operand beyond 16 bits, an unknown or doubled label.
bool Assemble(const std::string& p_krSource, std::vector<uint32_t>& po_rviWords, std::string& po_rsError);

// Assemble that writes the error to standard error and gives an empty
// program on failure.
std::vector<uint32_t> Asm(const std::string& p_krSource);

// A script class of a process whose methods are assembled procedures. The
// first one made in a process gets type id 8192. A derived class inherits
// its base's method slots and counts its members after the base's.
class CAsmClass
{
public:
    explicit CAsmClass(CZSLProcess& p_rxProcess, const char* p_pkName = "CAsm", const CAsmClass* p_pkBase = nullptr);

    // Assembles the source into a procedure serving method p_iSlot (slots
    // 0-2 are the special methods), static unless p_bStatic is false;
    // false on an assembler error.
    bool AddMethod(int32_t p_iSlot, const std::string& p_krSource, bool p_bStatic = true);
    // A method that succeeds without running code (procedure -2).
    void AddEmptyMethod(int32_t p_iSlot);
    // Appends a member field and lays the members out anew.
    void AddMember(const char* p_pkName, int32_t p_iTypeId, int32_t p_iQualifier = 0, bool p_bStatic = false);

    CScriptClassDesc* GetDesc() const { return m_pxDesc; }
    int32_t GetTypeId() const { return m_iTypeId; }

private:
    CZSLProcess& m_rxProcess;
    CScriptClassDesc* m_pxDesc;
    int32_t m_iTypeId;
};

}  // namespace zsltest
