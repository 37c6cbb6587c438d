/*
 * Prints the slot id's number to the dump output.
 */
#include "zem/zemPlayerSlotID.h"

#include "zem/zemLog.h"

namespace ZEM {

void CPlayerSlotID::Dump() const
{
    DumpPrint("PlayerSlot: %d", m_iValue);
}

}  // namespace ZEM
