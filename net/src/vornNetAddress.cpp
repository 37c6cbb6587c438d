/*
 * Converts address texts and socket error codes for the network code: it splits "host:port",
 * shortens reverse-lookup names and names Winsock errors. The three functions are independent of
 * each other and share no changing state.
 */
#include "net/vornNetAddress.h"

#include <cstdlib>
#include <cstring>

namespace {

struct CErrorName
{
    int32_t m_iCode;
    const char* m_pkName;
};

// Sorted by code for the reader only; the lookup scans from the front and does not rely on the
// order.
const CErrorName kaxErrorNames[] = {
    {10004, "WSAEINTR"},           {10009, "WSAEBADF"},        {10013, "WSAEACCES"},
    {10014, "WSAEFAULT"},          {10022, "WSAEINVAL"},       {10024, "WSAEMFILE"},
    {10035, "WSAEWOULDBLOCK"},     {10036, "WSAEINPROGRESS"},  {10037, "WSAEALREADY"},
    {10038, "WSAENOTSOCK"},        {10039, "WSAEDESTADDRREQ"}, {10040, "WSAEMSGSIZE"},
    {10041, "WSAEPROTOTYPE"},      {10042, "WSAENOPROTOOPT"},  {10043, "WSAEPROTONOSUPPORT"},
    {10044, "WSAESOCKTNOSUPPORT"}, {10045, "WSAEOPNOTSUPP"},   {10046, "WSAEPFNOSUPPORT"},
    {10047, "WSAEAFNOSUPPORT"},    {10048, "WSAEADDRINUSE"},   {10049, "WSAEADDRNOTAVAIL"},
    {10050, "WSAENETDOWN"},        {10051, "WSAENETUNREACH"},  {10052, "WSAENETRESET"},
    {10053, "WSAECONNABORTED"},    {10054, "WSAECONNRESET"},   {10055, "WSAENOBUFS"},
    {10056, "WSAEISCONN"},         {10057, "WSAENOTCONN"},     {10058, "WSAESHUTDOWN"},
    {10059, "WSAETOOMANYREFS"},    {10060, "WSAETIMEDOUT"},    {10061, "WSAECONNREFUSED"},
    {10062, "WSAELOOP"},           {10063, "WSAENAMETOOLONG"}, {10064, "WSAEHOSTDOWN"},
    {10065, "WSAEHOSTUNREACH"},    {10066, "WSAENOTEMPTY"},    {10067, "WSAEPROCLIM"},
    {10068, "WSAEUSERS"},          {10069, "WSAEDQUOT"},       {10070, "WSAESTALE"},
    {10071, "WSAEREMOTE"},         {10091, "WSASYSNOTREADY"},  {10092, "WSAVERNOTSUPPORTED"},
    {10093, "WSANOTINITIALISED"},  {10101, "WSAEDISCON"},      {11001, "WSAHOST_NOT_FOUND"},
    {11002, "WSATRY_AGAIN"},       {11003, "WSANO_RECOVERY"},  {11004, "WSANO_DATA"},
};

}  // namespace

void SplitAddressText(const char* p_pkText, YStr& po_rsHost, int32_t& po_riPort)
{
    const char* pkText = p_pkText != nullptr ? p_pkText : "";
    const char* pkColon = std::strchr(pkText, ':');
    if (pkColon == nullptr) {
        po_rsHost = pkText;
        po_riPort = -1;
        return;
    }
    po_rsHost = YStr::Create("%.*s", static_cast<int>(pkColon - pkText), pkText);
    // The port is not range-checked, and text without leading digits gives 0, so "host:" yields 0
    // and not the -1 of a missing colon.
    po_riPort = std::atoi(pkColon + 1);
}

// Cuts the reverse-lookup ending made of the first three address bytes in reverse order. For the
// bytes 192, 168, 1, 20 the suffix is ".1.168.192.in-addr.arpa", 23 characters, so
// "20.1.168.192.in-addr.arpa" with 25 keeps its first 2, "20". Any other name comes back
// unchanged; the comparison is case-sensitive.
YStr TrimArpaSuffix(const YStr& p_krName, const CNetAddress& p_krAddress)
{
    const YStr sSuffix = YStr::Create(".%d.%d.%d.in-addr.arpa", p_krAddress.m_viAddr[2], p_krAddress.m_viAddr[1],
                                      p_krAddress.m_viAddr[0]);
    const int32_t iName = p_krName.GetLength();
    const int32_t iSuffix = sSuffix.GetLength();
    // The length test must come first, or the offset into the name could be negative.
    if (iName < iSuffix || std::strcmp(p_krName.c_str() + (iName - iSuffix), sSuffix.c_str()) != 0) {
        return p_krName;
    }
    return YStr::Create("%.*s", static_cast<int>(iName - iSuffix), p_krName.c_str());
}

// The result is never null and needs no freeing; an unlisted code, 0 included, gets the general
// text.
const char* GetSocketErrorName(int32_t p_iCode)
{
    for (const CErrorName& krEntry : kaxErrorNames) {
        if (krEntry.m_iCode == p_iCode) {
            return krEntry.m_pkName;
        }
    }
    return "unknown socket error";
}
