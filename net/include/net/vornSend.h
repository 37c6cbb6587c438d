#pragma once
// The seam between message blocks and connections: sending a block as a
// wire record, and the receiver a received block goes to.
#include "net/vornConnection.h"
#include "yem/yMsgBlock.h"

#include <cstdint>

// Receivers by the first letter of the channel tag.
const int32_t kiReceiverServer = 0;    // "S": the game server's channels
const int32_t kiReceiverP = 1;         // "P"
const int32_t kiReceiverLauncher = 2;  // "L": the local data server's channels
const int32_t kiReceiverOther = 3;

// Queues the block as a wire record on the connection; the bytes leave with
// the manager's next update. The reference passed in is dropped on return
// (deleting the connection when it was the last); a closed connection or a
// null block sends nothing. The block stays with the caller.
void SendMsgOnConnection(CConnectionPtr p_xConnection, const CMsgBlock* p_pkBlock);

int32_t GetMsgReceiverIndex(const CMsgBlock& p_krBlock);
