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
bool Assemble(const std::string& p_rkSource, std::vector<uint32_t>& po_rviWords, std::string& po_rsError);

// Assemble that writes the error to standard error and gives an empty
// program on failure.
std::vector<uint32_t> Asm(const std::string& p_rkSource);

// A script class of a process whose static methods are assembled
// procedures; it is the process's first script type.
class CAsmClass
{
public:
    explicit CAsmClass(CZSLProcess& p_rxProcess);

    // Assembles the source into a procedure serving static method p_iSlot
    // (slots 0-2 are the special methods); false on an assembler error.
    bool AddMethod(int32_t p_iSlot, const std::string& p_rkSource);

    CScriptClassDesc* GetDesc() const { return m_pxDesc; }
    int32_t GetTypeId() const { return m_iTypeId; }

private:
    CZSLProcess& m_rxProcess;
    CScriptClassDesc* m_pxDesc;
    int32_t m_iTypeId;
};

}  // namespace zsltest
