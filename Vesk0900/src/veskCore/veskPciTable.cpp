/*
 * Resolves adapter ids to display names by a linear scan over a small constant table.
 * FindPciRecord does the work on whichever table it is given, scoring the vendor's records through
 * QualityOf, and FindPciName reduces the result to its name. GetPciRecord and GetPciName run the
 * same search on the built-in table, so their results point into static data and must not be
 * freed.
 */
#include "veskCore/veskPciTable.h"

namespace Vesk {

namespace {

// The makers of display adapters and some of their well-known products, from
// the public PCI id list. Unknown hardware falls back to its vendor's record
// or to "Unknown Vendor"; the names are for display only.
const CPciName kxPciNames[] = {
    {0x1002, 0x0000, 0x00000000, "ATI Technologies Inc"},
    {0x1002, 0x4E44, 0x00000000, "Radeon R300 ND [Radeon 9700 Pro]"},
    {0x1002, 0x9400, 0x00000000, "R600 [Radeon HD 2900 PRO/XT]"},
    {0x1013, 0x0000, 0x00000000, "Cirrus Logic"},
    {0x1023, 0x0000, 0x00000000, "Trident Microsystems"},
    {0x102B, 0x0000, 0x00000000, "Matrox Electronics Systems Ltd."},
    {0x102B, 0x0525, 0x00000000, "MGA G400/G450"},
    {0x1039, 0x0000, 0x00000000, "Silicon Integrated Systems [SiS]"},
    {0x10DE, 0x0000, 0x00000000, "NVIDIA Corporation"},
    {0x10DE, 0x0191, 0x00000000, "G80 [GeForce 8800 GTX]"},
    {0x10DE, 0x0402, 0x00000000, "G84 [GeForce 8600 GT]"},
    {0x1106, 0x0000, 0x00000000, "VIA Technologies, Inc."},
    {0x121A, 0x0000, 0x00000000, "3Dfx Interactive, Inc."},
    {0x1414, 0x0000, 0x00000000, "Microsoft Corporation"},
    {0x1414, 0x008C, 0x00000000, "Basic Render Driver"},
    {0x15AD, 0x0000, 0x00000000, "VMware"},
    {0x15AD, 0x0405, 0x00000000, "SVGA II Adapter"},
    {0x18CA, 0x0000, 0x00000000, "XGI Technology Inc."},
    {0x1AF4, 0x0000, 0x00000000, "Red Hat, Inc."},
    {0x1AF4, 0x1050, 0x00000000, "Virtio 1.0 GPU"},
    {0x5333, 0x0000, 0x00000000, "S3 Graphics Ltd."},
    {0x8086, 0x0000, 0x00000000, "Intel Corporation"},
    {0x8086, 0x2E32, 0x00000000, "4 Series Chipset Integrated Graphics Controller"},
    {0x80EE, 0x0000, 0x00000000, "InnoTek Systemberatung GmbH"},
    {0x80EE, 0xBEEF, 0x00000000, "VirtualBox Graphics Adapter"},
    {kiPciEndVendor, 0x0000, 0x00000000, nullptr},
};

// Includes the closing record, which the search recognises by its vendor id and does not compare.
constexpr int32_t kiPciNameCount = static_cast<int32_t>(sizeof(kxPciNames) / sizeof(kxPciNames[0]));

// Scores a record whose vendor already matches: 2 for device and subsystem, 1 for the device
// alone, 0 otherwise. A record of some other device also scores 0, just like the vendor's own
// record.
int32_t QualityOf(const CPciName& p_krRecord, uint32_t p_iDevice, uint32_t p_iSubsystem)
{
    if (p_krRecord.m_iDevice != p_iDevice) {
        return 0;
    }
    return p_krRecord.m_iSubsystem == p_iSubsystem ? 2 : 1;
}

}  // namespace

const CPciName* GetPciTable()
{
    return kxPciNames;
}

int32_t GetPciTableSize()
{
    return kiPciNameCount;
}

const CPciName* FindPciRecord(const CPciName* p_pkTable, int32_t p_iCount, uint32_t p_iVendor, uint32_t p_iDevice,
                              uint32_t p_iSubsystem)
{
    if (p_pkTable == nullptr) {
        return nullptr;
    }
    const CPciName* pkBest = nullptr;
    // Starts below the lowest score so that a record scoring 0 can still be taken as the fallback.
    int32_t iBestQuality = -1;
    // The count bounds the walk even when a table lacks its end record.
    for (int32_t i = 0; i < p_iCount && p_pkTable[i].m_iVendor != kiPciEndVendor; ++i) {
        const CPciName& krRecord = p_pkTable[i];
        if (krRecord.m_iVendor != p_iVendor) {
            continue;
        }
        const int32_t iQuality = QualityOf(krRecord, p_iDevice, p_iSubsystem);
        // Strictly greater keeps the first of equally good records. A vendor's own record must
        // therefore stand ahead of its products, or an unlisted device would get a product's name.
        // For vendor 0x10DE, device 0x0402 and a non-zero subsystem, the vendor record is taken at
        // 0, device 0x0191 also scores 0 and is passed over, and device 0x0402 replaces it at 1.
        if (iQuality > iBestQuality) {
            iBestQuality = iQuality;
            pkBest = &krRecord;
            // No score beats 2, so the rest of the table need not be read.
            if (iQuality == 2) {
                break;
            }
        }
    }
    return pkBest;
}

const char* FindPciName(const CPciName* p_pkTable, int32_t p_iCount, uint32_t p_iVendor, uint32_t p_iDevice,
                        uint32_t p_iSubsystem)
{
    const CPciName* pkRecord = FindPciRecord(p_pkTable, p_iCount, p_iVendor, p_iDevice, p_iSubsystem);
    return pkRecord != nullptr ? pkRecord->m_pkName : nullptr;
}

const CPciName* GetPciRecord(uint32_t p_iVendor, uint32_t p_iDevice, uint32_t p_iSubsystem)
{
    return FindPciRecord(kxPciNames, kiPciNameCount, p_iVendor, p_iDevice, p_iSubsystem);
}

const char* GetPciName(uint32_t p_iVendor, uint32_t p_iDevice, uint32_t p_iSubsystem)
{
    return FindPciName(kxPciNames, kiPciNameCount, p_iVendor, p_iDevice, p_iSubsystem);
}

}  // namespace Vesk
