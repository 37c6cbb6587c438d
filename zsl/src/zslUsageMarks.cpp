// The used mark of the usage report. Set from the code alone, so compiling
// and loading the same program mark the same methods: static calls, calls
// on the own object and calls of the base's method. Calls on other objects
// do not name their receiver's class in the code and mark nothing.
#include "zsl/zslClassDesc.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslTypeMgr.h"

namespace {

void UsageMarkSlot(CTypeMgr& p_rxTypes, const CClassDesc* p_pkClass, int32_t p_iSlot)
{
    const CClassDesc* pkOwner = p_pkClass != nullptr ? p_pkClass->GetSlotOwner(p_iSlot) : nullptr;
    CClassDesc* pxOwner = pkOwner != nullptr ? p_rxTypes.GetClassDesc(pkOwner->m_iTypeId) : nullptr;
    CMethodEntry* pxEntry = pxOwner != nullptr ? pxOwner->m_xMethods.GetOwnEntry(p_iSlot) : nullptr;
    if (pxEntry != nullptr) {
        pxEntry->m_iFlags |= kiMethodUsed;
    }
}

}  // namespace

void MarkCalledMethodsUsed(CTypeMgr& p_rxTypes, const CProcCode& p_krProc)
{
    const int32_t iWords = p_krProc.m_viCode.NumEntries();
    for (int32_t iPos = 0; iPos < iWords;) {
        const uint32_t iOpcode = GetOpcode(p_krProc.m_viCode[iPos]);
        const int32_t iLength = GetInstructionLength(iOpcode);
        if (iPos + iLength > iWords) {
            return;
        }
        const int32_t iOperand = static_cast<int32_t>(GetOperand(p_krProc.m_viCode[iPos]));
        if (iOpcode == OP_CALLSTATIC) {
            UsageMarkSlot(p_rxTypes, p_rxTypes.GetClassDesc(iOperand),
                          static_cast<int32_t>(p_krProc.m_viCode[iPos + 1]));
        } else if (iOpcode == OP_CALLTHIS) {
            UsageMarkSlot(p_rxTypes, p_krProc.m_pkClass, iOperand);
        } else if (iOpcode == OP_CALLBASE && p_krProc.m_pkClass != nullptr) {
            UsageMarkSlot(p_rxTypes, p_krProc.m_pkClass->GetBaseClass(1), iOperand);
        }
        iPos += iLength;
    }
}
