#pragma once
// The GameSpy wrapper's tables: its GT2 connections with the data received
// on each, and the partner addresses that NAT negotiation and accepted
// connections yield. Not locked here; the wrapper holds its lock around them.
#include "yem/yGuid.h"
#include "yem/yStr.h"

#include <cstdint>
#include <deque>
#include <vector>

class CGT2Link;

struct CGaeSpyChunk
{
    std::vector<uint8_t> m_viData;
    int32_t m_iRead = 0;
};

struct CGaeSpyConnEntry
{
    CGuid m_xKey;
    CGT2Link* m_pxLink = nullptr;
    uint8_t m_iNew = 0;
    int32_t m_iSerial = 0;
    YStr m_sName;
    // The remote end, network order; 0 until known.
    uint32_t m_iIp = 0;
    uint16_t m_iPort = 0;
    std::deque<CGaeSpyChunk> m_xChunks;
    int64_t m_iQueued = 0;
};

class CGaeSpyConnTable
{
public:
    // Data queued per connection beyond which it is closed.
    static constexpr int64_t kiMaxQueued = 1 << 20;

    // An outgoing connection's entry, without a link yet.
    CGaeSpyConnEntry& AppendEmpty();
    // An accepted connection's entry under a fresh key, marked new, with
    // the next serial and a random name; false when an entry has the same
    // address and port.
    bool AddAccepted(CGT2Link* p_pxLink, uint32_t p_iIp, uint16_t p_iPort, const CGuid& p_krKey);

    int32_t Count() const { return static_cast<int32_t>(m_vxEntries.size()); }
    CGaeSpyConnEntry* At(int32_t p_iIndex);
    CGaeSpyConnEntry* FindKey(const CGuid& p_krKey);
    CGaeSpyConnEntry* FindLink(const CGT2Link* p_pxLink);
    int32_t IndexOfAddress(uint32_t p_iIp, uint16_t p_iPort) const;
    void RemoveAt(int32_t p_iIndex);
    void Clear() { m_vxEntries.clear(); }

    // Appends a copy of the data; false when that passes kiMaxQueued.
    static bool AppendData(CGaeSpyConnEntry& p_rxEntry, const uint8_t* p_pkData, int32_t p_iLength);
    // Without a buffer the bytes queued, else up to p_iCount copied in
    // arrival order with read chunks removed.
    static int32_t Read(CGaeSpyConnEntry& p_rxEntry, uint8_t* po_pBuffer, int32_t p_iCount);

    // Letters 'a'..'z', at most 32 of them.
    static YStr RandomName(int32_t p_iLength);

private:
    std::deque<CGaeSpyConnEntry> m_vxEntries;
    int32_t m_iNextSerial = 1;
};

// A 16-byte address record: family 2, port and IPv4 address in network
// order, 8 zero bytes.
struct CGaeSpyPartner
{
    uint16_t m_iFamily = 2;
    uint16_t m_iPortNet = 0;
    uint32_t m_iIp = 0;
    uint8_t m_viZero[8] = {};

    static CGaeSpyPartner Make(uint32_t p_iIp, uint16_t p_iPort);
    uint16_t GetPort() const;
    // "a.b.c.d:port".
    YStr ToText() const;
};

static_assert(sizeof(CGaeSpyPartner) == 16, "an address record is 16 bytes");

class CGaeSpyPartners
{
public:
    bool Add(const CGaeSpyPartner& p_krAddress);
    bool Delete(const CGaeSpyPartner& p_krAddress);
    int32_t Find(const CGaeSpyPartner& p_krAddress) const;
    void Print() const;
    int32_t Count() const { return static_cast<int32_t>(m_vxList.size()); }
    const CGaeSpyPartner& At(int32_t p_iIndex) const { return m_vxList[static_cast<size_t>(p_iIndex)]; }
    void Clear() { m_vxList.clear(); }

private:
    std::vector<CGaeSpyPartner> m_vxList;
};

// "a.b.c.d" of a network-order address.
YStr GaeSpyIpText(uint32_t p_iIp);
// A datagram for a log line: its first 64 bytes, any but printable ASCII
// escaped as \xNN, "..." when cut.
YStr GaeSpyDatagramText(const uint8_t* p_pkData, int32_t p_iLength);
// A NAT cookie from 32 random bits: 12,300 to 272,298.
int32_t GaeSpyCookieFrom(uint32_t p_iRandom);
