/*
 * Fills the inventory from an archive holding the size, an item count and one guid per item;
 * writing is refused. Each guid is looked up in the object manager and kept as a handle, not as a
 * pointer.
 */
#include "clnObjects/clnClientInventory.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "yem/yArc.h"
#include "yem/yGuid.h"
#include "zem/zemCmdFields.h"
#include "zem/zemLog.h"

bool CClientInventory::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        ZEM::LogPrint(kpkChannel, kiLogError, "Inventory arc.write not implemented!");
        return false;
    }
    // The old items go before the first read, so a failed update leaves an empty list and not a
    // stale one.
    RemoveAll();
    int32_t iSize = 0;
    int32_t iCount = 0;
    ::DoYArc(p_rxArc, iSize);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    m_iSize = iSize;
    ::DoYArc(p_rxArc, iCount);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (iCount < 0) {
        ZEM::LogPrint(kpkChannel, kiLogWarn, "Inventory update with item count %d refused", iCount);
        p_rxArc.Drop();
        return false;
    }
    return ReadItems(p_rxArc, iCount);
}

bool CClientInventory::ReadItems(YArc& p_rxArc, int32_t p_iCount)
{
    const CObjMgr* pkMgr = CObjMgr::Get();
    // Nothing is reserved ahead: a count beyond the record ends at the
    // first short read.
    for (int32_t i = 0; i < p_iCount; ++i) {
        CGuid xGuid;
        ZEM::DoCmdGuid(p_rxArc, xGuid);
        if (!p_rxArc.IsOpen()) {
            ZEM::LogPrint(kpkChannel, kiLogWarn, "Inventory update cut after %d of %d items", i, p_iCount);
            RemoveAll();
            return false;
        }
        // Guids the manager does not know are passed over without an error, so five guids with two
        // unknown add only three entries, and Count() can be below the count sent.
        const CObj* pkItem = pkMgr != nullptr ? pkMgr->GetObj(xGuid) : nullptr;
        if (pkItem != nullptr) {
            m_xItems.AddEntry(pkItem->GetHandle());
        }
    }
    return true;
}

bool CClientInventory::Check(CFourCC p_xType) const
{
    return m_xItems.HaveObjOfType(p_xType.GetValue());
}

CClntHndl CClientInventory::GetItem(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < Count() ? m_xItems[p_iIndex] : CClntHndl();
}
