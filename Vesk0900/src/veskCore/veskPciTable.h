#pragma once
// Names of PCI hardware by vendor, device and subsystem id, for the adapter
// names the device module shows and logs.
#include <cstdint>

namespace Vesk {

struct CPciName
{
    uint32_t m_iVendor;
    // 0 in a vendor's own record.
    uint32_t m_iDevice;
    // As Direct3D reports it: subsystem device in the high half, subsystem
    // vendor in the low half; 0 in vendor and device records.
    uint32_t m_iSubsystem;
    const char* m_pkName;
};

// Vendor id of the record that closes a table.
constexpr uint32_t kiPciEndVendor = 0xFFFF;

// The engine's table, sorted by vendor, closed by the end record.
const CPciName* GetPciTable();
int32_t GetPciTableSize();

// The best record of the vendor in the first p_iCount records (or up to the
// end record): device and subsystem equal, else the first with the device
// equal, else the first of the vendor. Null when the vendor has none.
const CPciName* FindPciRecord(const CPciName* p_pkTable, int32_t p_iCount, uint32_t p_iVendor, uint32_t p_iDevice,
                              uint32_t p_iSubsystem);
// The name of that record.
const char* FindPciName(const CPciName* p_pkTable, int32_t p_iCount, uint32_t p_iVendor, uint32_t p_iDevice,
                        uint32_t p_iSubsystem);
// The same over the engine's table.
const CPciName* GetPciRecord(uint32_t p_iVendor, uint32_t p_iDevice, uint32_t p_iSubsystem);
const char* GetPciName(uint32_t p_iVendor, uint32_t p_iDevice, uint32_t p_iSubsystem);

}  // namespace Vesk
