/*
 * Flattens a message block into a record to send it over a connection, and picks a block's
 * receiver from the first letter of its class name.
 */
#include "net/vornSend.h"

void SendMsgOnConnection(CConnectionPtr p_xConnection, const CMsgBlock* p_pkBlock)
{
    if (!p_xConnection || p_pkBlock == nullptr || p_xConnection->IsClosed()) {
        return;
    }
    CMsgRecord* pxRecord = MsgRecordFromBlock(p_pkBlock);
    p_xConnection->Send(pxRecord, static_cast<int32_t>(pxRecord->m_iSize));
    // The record was made for this call and is freed whatever Send returned.
    FreeMsgRecord(pxRecord);
}

int32_t GetMsgReceiverIndex(const CMsgBlock& p_krBlock)
{
    switch (p_krBlock.GetClass().GetChars()[0]) {
    case 'S':
        return kiReceiverServer;
    case 'P':
        return kiReceiverP;
    case 'L':
        return kiReceiverLauncher;
    default:
        return kiReceiverOther;
    }
}
