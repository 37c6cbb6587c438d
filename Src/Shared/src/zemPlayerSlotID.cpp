#include "zemPlayerSlotID.h"

#include "zemLog.h"

namespace ZEM {

void CPlayerSlotID::Dump() const
{
    DumpPrint("PlayerSlot: %d", m_iValue);
}

}  // namespace ZEM
