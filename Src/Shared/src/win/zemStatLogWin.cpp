/*
 * Provides the process-wide statistics log, its session ids and the description of the host.
 * CStatLog::Get builds the log once, with the global config and StatLogHostInfo as its source of
 * host data. That function copies the system facts first and then asks Winsock for the name and
 * addresses.
 */
#include "zem/zemStatLog.h"

#include "yem/yConfig.h"
#include "yem/yGuid.h"
#include "yem/yPathFuncs.h"
#include "yem/ySysInfo.h"

#include <winsock2.h>

namespace ZEM {

namespace {

void StatLogHostNames(SStatHostInfo& po_rxInfo)
{
    WSADATA xData;
    // Without Winsock the name and addresses stay as the caller passed them.
    if (WSAStartup(MAKEWORD(2, 2), &xData) != 0) {
        return;
    }
    char acName[256] = {};
    // One byte less than the buffer is offered, so the last zero remains as terminator even for a
    // cut name.
    if (gethostname(acName, sizeof(acName) - 1) == 0) {
        po_rxInfo.m_sHostName = acName;
        const hostent* pkHost = gethostbyname(acName);
        // Only IPv4 entries fit the four-byte addresses copied below.
        if (pkHost != nullptr && pkHost->h_addrtype == AF_INET && pkHost->h_length == 4) {
            for (char** ppcAddress = pkHost->h_addr_list; *ppcAddress != nullptr; ++ppcAddress) {
                std::array<uint8_t, 4> viAddress;
                for (int32_t i = 0; i < 4; ++i) {
                    viAddress[i] = static_cast<uint8_t>((*ppcAddress)[i]);
                }
                po_rxInfo.m_vxAddresses.push_back(viAddress);
            }
        }
    }
    // The first address listed stands for the local one.
    if (!po_rxInfo.m_vxAddresses.empty()) {
        po_rxInfo.m_viLocalAddress = po_rxInfo.m_vxAddresses.front();
    }
    // Balances WSAStartup, and comes last because the host entry belongs to Winsock.
    WSACleanup();
}

void StatLogHostInfo(SStatHostInfo& po_rxInfo)
{
    const YSysInfo& krSys = YSysInfo::Get();
    YOsVersion xVersion;
    GetOsVersionInfo(xVersion);
    po_rxInfo.m_sOsText = krSys.m_acOsText;
    po_rxInfo.m_viOsVersion = {xVersion.m_iMajor, xVersion.m_iMinor, xVersion.m_iPlatform, xVersion.m_iBuild};
    po_rxInfo.m_sCpuText = krSys.m_acCpuText;
    po_rxInfo.m_iTotalMem = krSys.m_iTotalPhysMem;
    po_rxInfo.m_iAvailMem = krSys.m_iAvailPhysMem;
    po_rxInfo.m_sNicAddress = krSys.m_acNetCardAddr;
    StatLogHostNames(po_rxInfo);
}

}  // namespace

CStatLog& CStatLog::Get()
{
    static CStatLog s_xLog(CEnv{&YConfig::GetGlobal(), nullptr, &MakeDirPath, &StatLogHostInfo});
    return s_xLog;
}

YStr CStatLog::MakeSessionId()
{
    CGuid xGuid;
    if (!xGuid.Generate()) {
        return YStr();
    }
    return xGuid.ToHexString(4, '-');
}

}  // namespace ZEM
