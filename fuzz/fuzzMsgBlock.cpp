// Received transport records turned into message blocks and back: an
// accepted record must come back byte for byte (blocks are at least 32
// bytes, so a shorter record comes back padded with zeros), and the string
// argument reader must stay inside the block.
#include "tlFuzzInput.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"

#include <algorithm>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    CEvtPointer xBlock(MsgBlockFromRecord(p_pkData, p_iSize, 0));
    if (!xBlock) {
        return 0;
    }
    // The pool hides reads past a block's end inside its chunk: the string
    // reader runs on a copy in heap memory of exactly the block's size, held
    // once more so that releasing it never hands it to the pool.
    std::unique_ptr<uint8_t[]> pExact(new uint8_t[xBlock->m_iSize]);
    std::memcpy(pExact.get(), xBlock.Get(), xBlock->m_iSize);
    CMsgBlock* pxExact = reinterpret_cast<CMsgBlock*>(pExact.get());
    pxExact->m_iRefCount = 1;
    {
        const CEvtPointer xExact(pxExact);
        YStr sText;
        GetMsgString(xExact, sText);
    }
    CMsgRecord* pxRecord = MsgRecordFromBlock(xBlock.Get());
    if (pxRecord == nullptr) {
        return 0;
    }
    const uint32_t iBack = std::max<uint32_t>(static_cast<uint32_t>(p_iSize), CMsgBlock::kiMinBytes - 12);
    const uint8_t* pkBack = reinterpret_cast<const uint8_t*>(pxRecord);
    if (pxRecord->m_iSize != iBack || std::memcmp(pkBack + 4, p_pkData + 4, p_iSize - 4) != 0 ||
        std::any_of(pkBack + p_iSize, pkBack + iBack, [](uint8_t p_iByte) { return p_iByte != 0; })) {
        __builtin_trap();
    }
    FreeMsgRecord(pxRecord);
    return 0;
}
