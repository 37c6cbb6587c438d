/*
 * Carries object change records in batches, in both directions. On the sending side AddEntry
 * measures a record, writes it behind the entries already in the buffer and lets Flush turn the
 * buffer into one command for the CObjBatchSender. The last entries stay in the buffer until a
 * later AddEntry or a direct Flush sends them. On the receiving side ReadSGObjCmd13 walks the same
 * layout, a count and a time followed by entries of size, handle and body, and gives each entry to
 * CObjUpdateHandler::ReadEntry. Writer and reader must agree on that layout byte for byte.
 */
#include "zem/zemCmdObjBatch.h"

#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemLog.h"
#include "zemCmdStreams.h"

#include <cstring>
#include <vector>

namespace ZEM {

namespace {

// The 4-byte entry count and the 8-byte batch time.
constexpr uint32_t kiBatchHeadBytes = 12;

// Entry bodies vary in length, so a value can start at an odd address; copying the bytes avoids an
// unaligned read. The caller must have checked that sizeof(T) bytes are there.
template <class T>
T Load(const uint8_t* p_pkBytes)
{
    T xValue;
    std::memcpy(&xValue, p_pkBytes, sizeof xValue);
    return xValue;
}

// A record its object could not read: its entry is passed by its size, so
// the next entry still starts where the batch says.
void LogDamagedRecord(int32_t p_iEntry, uint32_t p_iHandle)
{
    LogPrint(kpkCmdChannel, kiLogError, "SGObjCmd 13: the change record of entry %d (handle %u) is damaged, skipped",
             p_iEntry, p_iHandle);
}

// Returns false so that a caller can log and leave in one statement. Entry -1 stands for the batch
// head. Entries before the refused one have already gone to the handler and are not undone.
bool Refuse(const char* p_pkWhat, int32_t p_iEntry, uint32_t p_iPayload)
{
    LogPrint(kpkCmdChannel, kiLogError, "SGObjCmd 13: %s at entry %d of a %u-byte batch, batch dropped", p_pkWhat,
             p_iEntry, p_iPayload);
    return false;
}

}  // namespace

// Skipped and Damaged are kept apart because only Damaged makes the batch result false.
// OnObjUpdated runs after the whole record has been read, with the mask the record filled in.
CObjUpdateHandler::EEntry CObjUpdateHandler::ReadEntry(uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody,
                                                       int64_t p_iBatchTime)
{
    if (!AcceptsUpdate(p_iHandle)) {
        return EEntry::Skipped;
    }
    uint32_t dwMask = 0;
    if (!ReadChangeBytes(p_iHandle, p_pkBody, p_iBody, p_iBatchTime, dwMask)) {
        return EEntry::Damaged;
    }
    OnObjUpdated(p_iHandle, dwMask);
    return EEntry::Read;
}

// The archive ends with the entry.
bool CObjUpdateHandler::ReadChangeBytes(uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody,
                                        int64_t p_iBatchTime, uint32_t& po_rdwMask)
{
    // The cursor covers this entry's body alone, so a record that asks for too much cannot read
    // into the next entry.
    CMsgPayloadCursor xCursor = CMsgPayloadCursor::ForReading(p_pkBody, p_iBody);
    YArc xArc;
    xArc.OpenRead(&xCursor);
    // IsOpen has to be asked before Close, as it is part of the verdict on the read. Body bytes
    // the record leaves unread are not checked here.
    const bool bRead = ReadChangeRecord(p_iHandle, xArc, p_iBatchTime, po_rdwMask) && xArc.IsOpen();
    xArc.Close();
    return bRead;
}

bool ReadSGObjCmd13(const CMsgBlock& p_krBlock, CObjUpdateHandler& p_rxHandler)
{
    const uint8_t* pkPayload = GetCmdPayload(p_krBlock);
    const uint32_t iPayload = GetCmdPayloadSize(p_krBlock);
    // Must come before the two loads below, which read the head without a check of their own.
    if (iPayload < kiBatchHeadBytes) {
        return Refuse("the header runs past the block", -1, iPayload);
    }
    const int32_t iCount = Load<int32_t>(pkPayload);
    const int64_t iBatchTime = Load<int64_t>(pkPayload + 4);
    if (iCount < 0) {
        return Refuse("a negative entry count", -1, iPayload);
    }
    uint32_t iAt = kiBatchHeadBytes;
    bool bIntact = true;
    for (int32_t i = 0; i < iCount; ++i) {
        // iAt never passes iPayload, so this unsigned difference cannot wrap. It also ends a batch
        // whose count promises more entries than the payload holds.
        if (iPayload - iAt < CObjUpdateBatch::kiEntryHeadBytes) {
            return Refuse("the entry head runs past the block", i, iPayload);
        }
        const uint16_t iSize = Load<uint16_t>(pkPayload + iAt);
        const uint32_t iHandle = Load<uint32_t>(pkPayload + iAt + 2);
        // The size counts the handle and the body but not its own two bytes: 10 means a 6-byte
        // body, 4 an empty one. Anything lower would wrap in the subtraction below.
        if (iSize < 4) {
            return Refuse("an entry size below its handle", i, iPayload);
        }
        const uint32_t iBody = iSize - 4u;
        iAt += CObjUpdateBatch::kiEntryHeadBytes;
        if (iPayload - iAt < iBody) {
            return Refuse("the entry runs past the block", i, iPayload);
        }
        // Damage stays within one entry: the walk goes on, and only the final result tells of it.
        if (p_rxHandler.ReadEntry(iHandle, pkPayload + iAt, iBody, iBatchTime) == CObjUpdateHandler::EEntry::Damaged) {
            LogDamagedRecord(i, iHandle);
            bIntact = false;
        }
        // Moves by the stated size, whatever the handler did with the body, so skipped entries are
        // passed in the same way.
        iAt += iBody;
    }
    return bIntact;
}

// Runs p_xRecord twice, first to measure and then to write, so it must produce the same bytes both
// times. A false return for a record that is too large or differs from its measure adds no entry.
bool CObjUpdateBatch::AddEntry(uint32_t p_iHandle, CCmdFields p_xRecord, int64_t p_iGameTime,
                               CObjBatchSender& p_rxSender)
{
    const uint64_t iBody = MeasureCmdPayload(p_xRecord);
    const uint64_t iEntry = kiEntryHeadBytes + iBody;
    // The 4 is the handle, which the entry's size field includes. The sum is made in 64 bits, so a
    // huge measure cannot wrap past the limit.
    if (iBody + 4 > kiMostEntrySize) {
        LogPrint(kpkCmdChannel, kiLogError, "SGObjCmd 13: a change record of %u bytes does not fit an entry",
                 static_cast<uint32_t>(iBody > UINT32_MAX ? UINT32_MAX : iBody));
        return false;
    }
    if (iEntry > kiBufferBytes) {
        return SendAlone(p_iHandle, p_xRecord, static_cast<uint32_t>(iBody), p_iGameTime, p_rxSender);
    }
    // Sends first when enough has gathered or when this entry would push the batch over its limit.
    // An empty buffer takes any entry up to kiBufferBytes. The write below needs kiMostBatchBytes
    // to be no larger than kiBufferBytes.
    if (m_iUsed >= kiSendAtBytes || (m_iUsed > 0 && m_iUsed + iEntry > kiMostBatchBytes)) {
        Flush(p_rxSender);
    }
    // The counters move only after a whole write, so the next entry overwrites the bytes of a
    // failed one.
    if (!WriteEntry(m_viBuffer + m_iUsed, p_iHandle, p_xRecord, static_cast<uint32_t>(iBody))) {
        return false;
    }
    // A batch has a single time, taken from its first entry.
    if (m_iCount == 0) {
        m_iBatchTime = p_iGameTime;
    }
    m_iUsed += static_cast<uint32_t>(iEntry);
    ++m_iCount;
    return true;
}

bool CObjUpdateBatch::WriteEntry(uint8_t* po_pEntry, uint32_t p_iHandle, CCmdFields p_xRecord, uint32_t p_iBody)
{
    CMsgPayloadCursor xCursor = CMsgPayloadCursor::ForWriting(po_pEntry + kiEntryHeadBytes, p_iBody);
    YArc xArc;
    xArc.OpenWrite(&xCursor);
    p_xRecord(xArc);
    // The record must fill its measured space exactly: one measured at 20 bytes that writes 18
    // leaves 2 over and is refused.
    const bool bWhole = xArc.IsOpen() && xCursor.GetRemaining() == 0;
    xArc.Close();
    if (!bWhole) {
        LogPrint(kpkCmdChannel, kiLogError, "SGObjCmd 13: the change record of handle %u differs from its measure",
                 p_iHandle);
        return false;
    }
    // The cast relies on the limit AddEntry has checked. The head is written last, once the body
    // is known to be whole.
    const uint16_t iSize = static_cast<uint16_t>(4 + p_iBody);
    std::memcpy(po_pEntry, &iSize, sizeof iSize);
    std::memcpy(po_pEntry + 2, &p_iHandle, sizeof p_iHandle);
    return true;
}

// A record larger than the buffer travels in a batch of its own, after the
// entries gathered so far, so the order of the changes holds.
bool CObjUpdateBatch::SendAlone(uint32_t p_iHandle, CCmdFields p_xRecord, uint32_t p_iBody, int64_t p_iGameTime,
                                CObjBatchSender& p_rxSender)
{
    Flush(p_rxSender);
    std::vector<uint8_t> viEntry(kiEntryHeadBytes + p_iBody);
    if (!WriteEntry(viEntry.data(), p_iHandle, p_xRecord, p_iBody)) {
        return false;
    }
    int32_t iCount = 1;
    CEvtPointer xBlock;
    // Same order as in Flush: count, time, then the entry bytes, which is what ReadSGObjCmd13
    // expects.
    const bool bBuilt = BuildCmd(xBlock, GetSGObjCmdTag(), kiSGObjUpdateBatch, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, iCount);
        DoYArc(p_rxArc, p_iGameTime);
        p_rxArc.DoData(viEntry.data(), static_cast<uint32_t>(viEntry.size()));
    });
    return bBuilt && p_rxSender.SendObjBatch(xBlock);
}

// An empty batch counts as success and sends nothing, so it may be called at any time.
bool CObjUpdateBatch::Flush(CObjBatchSender& p_rxSender)
{
    if (m_iCount == 0) {
        return true;
    }
    CEvtPointer xBlock;
    const bool bBuilt = BuildCmd(xBlock, GetSGObjCmdTag(), kiSGObjUpdateBatch, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, m_iCount);
        DoYArc(p_rxArc, m_iBatchTime);
        p_rxArc.DoData(m_viBuffer, m_iUsed);
    });
    // Cleared after the buffer has been built into the block and before the send, so an entry
    // added from within SendObjBatch starts a new batch. A failed build or send does not bring the
    // entries back.
    m_iUsed = 0;
    m_iCount = 0;
    return bBuilt && p_rxSender.SendObjBatch(xBlock);
}

}  // namespace ZEM
