/*
 * Holds the bookkeeping for GameSpy links: a table of connections with their unread data, a list
 * of partner addresses without duplicates, and helpers for log text and cookies. Received bytes
 * enter an entry through AppendData and leave in the same order through Read. Entries can be found
 * by index, key, link or address. Pointers and references into the table must not be kept while
 * entries are added or removed.
 */
#include "vornGaeSpyLinks.h"

#include "vornGaeSpyLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

CGaeSpyConnEntry& CGaeSpyConnTable::AppendEmpty()
{
    m_vxEntries.emplace_back();
    return m_vxEntries.back();
}

// An address already in the table is refused and uses up no serial number.
bool CGaeSpyConnTable::AddAccepted(CGT2Link* p_pxLink, uint32_t p_iIp, uint16_t p_iPort, const CGuid& p_krKey)
{
    if (IndexOfAddress(p_iIp, p_iPort) >= 0) {
        return false;
    }
    CGaeSpyConnEntry& rxEntry = AppendEmpty();
    rxEntry.m_xKey = p_krKey;
    rxEntry.m_pxLink = p_pxLink;
    rxEntry.m_iNew = 1;
    rxEntry.m_iSerial = m_iNextSerial++;
    rxEntry.m_sName = RandomName(8);
    rxEntry.m_iIp = p_iIp;
    rxEntry.m_iPort = p_iPort;
    return true;
}

CGaeSpyConnEntry* CGaeSpyConnTable::At(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < Count() ? &m_vxEntries[static_cast<size_t>(p_iIndex)] : nullptr;
}

CGaeSpyConnEntry* CGaeSpyConnTable::FindKey(const CGuid& p_krKey)
{
    for (CGaeSpyConnEntry& rxEntry : m_vxEntries) {
        // An entry without a link is not found by its key.
        if (rxEntry.m_pxLink != nullptr && rxEntry.m_xKey == p_krKey) {
            return &rxEntry;
        }
    }
    return nullptr;
}

CGaeSpyConnEntry* CGaeSpyConnTable::FindLink(const CGT2Link* p_pxLink)
{
    for (CGaeSpyConnEntry& rxEntry : m_vxEntries) {
        // A null link matches nothing; without this test it would find an entry that has no link.
        if (p_pxLink != nullptr && rxEntry.m_pxLink == p_pxLink) {
            return &rxEntry;
        }
    }
    return nullptr;
}

int32_t CGaeSpyConnTable::IndexOfAddress(uint32_t p_iIp, uint16_t p_iPort) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const CGaeSpyConnEntry& krEntry = m_vxEntries[static_cast<size_t>(i)];
        // Entries with port 0 never match, even when port 0 is asked for.
        if (krEntry.m_iPort != 0 && krEntry.m_iIp == p_iIp && krEntry.m_iPort == p_iPort) {
            return i;
        }
    }
    return -1;
}

void CGaeSpyConnTable::RemoveAt(int32_t p_iIndex)
{
    if (p_iIndex >= 0 && p_iIndex < Count()) {
        m_vxEntries.erase(m_vxEntries.begin() + p_iIndex);
    }
}

// Copies the data, so the caller's buffer need not last. If the total would pass kiMaxQueued,
// nothing is stored and the result is false. Empty input counts as success.
bool CGaeSpyConnTable::AppendData(CGaeSpyConnEntry& p_rxEntry, const uint8_t* p_pkData, int32_t p_iLength)
{
    if (p_pkData == nullptr || p_iLength <= 0) {
        return true;
    }
    if (p_rxEntry.m_iQueued + p_iLength > kiMaxQueued) {
        return false;
    }
    p_rxEntry.m_xChunks.push_back(CGaeSpyChunk{std::vector<uint8_t>(p_pkData, p_pkData + p_iLength), 0});
    p_rxEntry.m_iQueued += p_iLength;
    return true;
}

// A null buffer asks for the number of queued bytes. Otherwise the chunks are drained in order:
// with chunks of 5 and 10 bytes, a request for 8 takes 5, drops that chunk, takes 3 more and
// leaves 7 queued. The result is smaller than the request when the queue runs out.
int32_t CGaeSpyConnTable::Read(CGaeSpyConnEntry& p_rxEntry, uint8_t* po_pBuffer, int32_t p_iCount)
{
    if (po_pBuffer == nullptr) {
        return static_cast<int32_t>(p_rxEntry.m_iQueued);
    }
    int32_t iCopied = 0;
    while (iCopied < p_iCount && !p_rxEntry.m_xChunks.empty()) {
        CGaeSpyChunk& rxChunk = p_rxEntry.m_xChunks.front();
        const int32_t iLeft = static_cast<int32_t>(rxChunk.m_viData.size()) - rxChunk.m_iRead;
        const int32_t iTake = std::min(iLeft, p_iCount - iCopied);
        std::memcpy(po_pBuffer + iCopied, rxChunk.m_viData.data() + rxChunk.m_iRead, static_cast<size_t>(iTake));
        iCopied += iTake;
        rxChunk.m_iRead += iTake;
        if (rxChunk.m_iRead == static_cast<int32_t>(rxChunk.m_viData.size())) {
            p_rxEntry.m_xChunks.pop_front();
        }
    }
    // Keeps m_iQueued equal to the unread bytes of all chunks, the figure AppendData holds against
    // its limit.
    p_rxEntry.m_iQueued -= iCopied;
    return iCopied;
}

// At most 32 letters, which leaves a terminating zero in the 33-byte buffer. The names come from
// std::rand and can repeat.
YStr CGaeSpyConnTable::RandomName(int32_t p_iLength)
{
    char vcName[33] = {};
    const int32_t iLength = std::clamp(p_iLength, 0, 32);
    for (int32_t i = 0; i < iLength; ++i) {
        vcName[i] = static_cast<char>('a' + std::rand() % 26);
    }
    return YStr(vcName);
}

CGaeSpyPartner CGaeSpyPartner::Make(uint32_t p_iIp, uint16_t p_iPort)
{
    CGaeSpyPartner xPartner;
    xPartner.m_iIp = p_iIp;
    // The high byte goes first whatever the host's byte order: port 5000 is 0x1388 and is stored
    // as 0x13, 0x88. GetPort reverses this.
    const uint8_t viPort[2] = {static_cast<uint8_t>(p_iPort >> 8), static_cast<uint8_t>(p_iPort & 0xFF)};
    std::memcpy(&xPartner.m_iPortNet, viPort, sizeof viPort);
    return xPartner;
}

uint16_t CGaeSpyPartner::GetPort() const
{
    uint8_t viPort[2];
    std::memcpy(viPort, &m_iPortNet, sizeof viPort);
    return static_cast<uint16_t>(viPort[0] << 8 | viPort[1]);
}

YStr CGaeSpyPartner::ToText() const
{
    YStr sText;
    sText.Format("%s:%d", GaeSpyIpText(m_iIp).c_str(), GetPort());
    return sText;
}

bool CGaeSpyPartners::Add(const CGaeSpyPartner& p_krAddress)
{
    GaeSpyLog(kiLogInfo, "AddPartnerAddress");
    // Refusing duplicates lets Delete remove one entry and be sure that no equal one is left.
    if (Find(p_krAddress) >= 0) {
        GaeSpyLog(kiLogInfo, "Address already known, nothing added");
        return false;
    }
    m_vxList.push_back(p_krAddress);
    Print();
    return true;
}

bool CGaeSpyPartners::Delete(const CGaeSpyPartner& p_krAddress)
{
    GaeSpyLog(kiLogInfo, "DeletePartnerAddress %s:%d", GaeSpyIpText(p_krAddress.m_iIp).c_str(), p_krAddress.GetPort());
    const int32_t iIndex = Find(p_krAddress);
    if (iIndex < 0) {
        GaeSpyLog(kiLogInfo, "Address not known, nothing deleted");
        return false;
    }
    m_vxList.erase(m_vxList.begin() + iIndex);
    Print();
    return true;
}

int32_t CGaeSpyPartners::Find(const CGaeSpyPartner& p_krAddress) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const CGaeSpyPartner& krEntry = At(i);
        if (krEntry.m_iIp == p_krAddress.m_iIp && krEntry.m_iFamily == p_krAddress.m_iFamily &&
            krEntry.m_iPortNet == p_krAddress.m_iPortNet) {
            return i;
        }
    }
    return -1;
}

void CGaeSpyPartners::Print() const
{
    GaeSpyLog(kiLogInfo, "PrintAllPartnerAddresses:");
    for (int32_t i = 0; i < Count(); ++i) {
        GaeSpyLog(kiLogInfo, "%d %s:%d", i, GaeSpyIpText(At(i).m_iIp).c_str(), At(i).GetPort());
    }
}

// Prints the bytes in memory order, so the value must be in network order.
YStr GaeSpyIpText(uint32_t p_iIp)
{
    uint8_t viByte[4];
    std::memcpy(viByte, &p_iIp, sizeof viByte);
    YStr sText;
    sText.Format("%u.%u.%u.%u", viByte[0], viByte[1], viByte[2], viByte[3]);
    return sText;
}

// A backslash is escaped like an unprintable byte, so escapes cannot be confused with data: a line
// feed shows as \x0A, a backslash as \x5C. At most 64 bytes are shown. Dots mark a cut, and they
// are all that a null pointer with a positive length yields.
YStr GaeSpyDatagramText(const uint8_t* p_pkData, int32_t p_iLength)
{
    constexpr int32_t kiShown = 64;
    static const char kvcHex[] = "0123456789ABCDEF";
    std::string sText;
    const int32_t iShown = p_pkData != nullptr ? std::clamp(p_iLength, 0, kiShown) : 0;
    for (int32_t i = 0; i < iShown; ++i) {
        const uint8_t iByte = p_pkData[i];
        if (iByte >= 0x20 && iByte < 0x7F && iByte != '\\') {
            sText += static_cast<char>(iByte);
        } else {
            sText += {'\\', 'x', kvcHex[iByte >> 4], kvcHex[iByte & 15]};
        }
    }
    if (iShown < p_iLength) {
        sText += "...";
    }
    return YStr(sText.c_str());
}

int32_t GaeSpyCookieFrom(uint32_t p_iRandom)
{
    constexpr uint32_t kiLowest = 12300;
    constexpr uint32_t kiValues = 272298 - kiLowest + 1;
    // The result runs from 12300 to 272298, both included: 0 gives 12300, 259998 gives 272298, and
    // 259999 wraps back to 12300.
    return static_cast<int32_t>(kiLowest + p_iRandom % kiValues);
}
