/*
 * Finds an opcode by comparing mnemonics row by row; the index in kaxOpcodeInfo is the opcode.
 */
#include "zsl/zslOpcodes.h"

#include <cstring>

int32_t FindOpcode(const char* p_pkMnemonic)
{
    if (p_pkMnemonic == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < OP_COUNT; ++i) {
        if (std::strcmp(kaxOpcodeInfo[i].m_pkMnemonic, p_pkMnemonic) == 0) {
            return i;
        }
    }
    return -1;
}
