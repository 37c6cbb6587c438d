#pragma once
// IPv4 addresses as the TCP transport uses them, with the parts that need
// no socket library: splitting "host:port", the host-name clean-up and the
// names of socket error codes.
#include "yem/yStr.h"

#include <cstdint>

struct CNetAddress
{
    uint8_t m_viAddr[4] = {127, 0, 0, 1};  // network order
    int32_t m_iPort = -1;                  // -1: none

    bool IsLoopback() const { return m_viAddr[0] == 127 && m_viAddr[1] == 0 && m_viAddr[2] == 0 && m_viAddr[3] == 1; }
};

// The host is the text before the first ":", the port atoi of the text
// after it; without a colon the whole text is the host and the port -1.
void SplitAddressText(const char* p_pkText, YStr& po_rsHost, int32_t& po_riPort);

// A reverse lookup may answer "d.c.b.a.in-addr.arpa"-style names; the
// ".c.b.a.in-addr.arpa" tail of the address's own bytes is cut off.
YStr TrimArpaSuffix(const YStr& p_krName, const CNetAddress& p_krAddress);

// The Winsock symbolic name of an error code, else "unknown socket error".
const char* GetSocketErrorName(int32_t p_iCode);
