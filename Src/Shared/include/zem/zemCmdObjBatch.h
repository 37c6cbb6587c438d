#pragma once
// "SGObjCmd" 13, the object update batch, in both directions.
//
//   payload  0  i32 entry count
//            4  time64 batch time
//           12  entries: u16 size (4 + body) | u32 server handle | body
//
// The body is the object's change record. Reading skips an entry the
// manager does not take by its size, so one missing object does not upset
// the rest of the batch.
#include "yem/yMsgBlock.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"
#include "zem/zemCmdObjHandler.h"

#include <cstdint>

namespace ZEM {

// False, with a log line, for a batch whose header, entry or record runs
// past the block or is damaged; entries before it stay applied.
bool ReadSGObjCmd13(const CMsgBlock& p_krBlock, CObjUpdateHandler& p_rxHandler);

// One batch being filled by the object manager.
class CObjUpdateBatch
{
public:
    static constexpr uint32_t kiBufferBytes = 2048;
    // A batch this full is sent before the next entry.
    static constexpr uint32_t kiSendAtBytes = 256;
    // An entry that would take the batch past this starts the next one.
    static constexpr uint32_t kiMostBatchBytes = 512;
    static constexpr uint32_t kiEntryHeadBytes = 6;
    // An entry's size field (handle plus record) is 16 bits.
    static constexpr uint32_t kiMostEntrySize = 0xFFFF;

    // Appends the object's entry, its change record written by p_xRecord;
    // the first entry of a batch sets the batch time. Sends the batch first
    // when it is full enough. A record larger than the buffer is sent at
    // once in a batch of its own, after the entries gathered so far. False,
    // with a log line, for a record beyond the 16-bit size field (nothing is
    // appended or sent).
    bool AddEntry(uint32_t p_iHandle, CCmdFields p_xRecord, int64_t p_iGameTime, CObjBatchSender& p_rxSender);
    // Sends the batch when it holds entries and empties it.
    bool Flush(CObjBatchSender& p_rxSender);

    uint32_t GetBytesUsed() const { return m_iUsed; }
    int32_t GetEntryCount() const { return m_iCount; }

private:
    static bool WriteEntry(uint8_t* po_pEntry, uint32_t p_iHandle, CCmdFields p_xRecord, uint32_t p_iBody);
    bool SendAlone(uint32_t p_iHandle, CCmdFields p_xRecord, uint32_t p_iBody, int64_t p_iGameTime,
                   CObjBatchSender& p_rxSender);

    uint8_t m_viBuffer[kiBufferBytes] = {};
    uint32_t m_iUsed = 0;
    int32_t m_iCount = 0;
    int64_t m_iBatchTime = 0;
};

}  // namespace ZEM
