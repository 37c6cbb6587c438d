// Wall components: the tables from the wall class names, the refresh of a
// wall object's shown components, and the shared map's tile hooks.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnWallMapCln.h"
#include "yem/yCrc32.h"
#include "zem/zemClassNode.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"
#include "zem/zemObjClassMgrBase.h"

#include <cmath>
#include <cstring>

namespace cln {

namespace {

constexpr const char* kpkWallClnChannel = "Zem.Client.WallMap";
// clang-format off
constexpr const char* const kapkWallPrefixes[] = {"x0", "x1", "x2", "x03", "x05", "x14", "x16", "x25", "x27", "x36",
                                                  "x47"};
// clang-format on
constexpr int32_t kiWallPrefixes = 11;
constexpr int32_t kiWallTables = ZEM::CWallMap::kiRaces * CWallMapCln::kiWallLevels * ZEM::CWallMap::kiParts;

// Tables lie by race, then level, then part, with kiComponents entries each. Nothing is range
// checked here, so callers must pass values inside the limits: a level too high would land in the
// next race's tables.
int32_t WallTableBase(int32_t p_iRace, int32_t p_iLevel, int32_t p_iPart)
{
    return ((p_iRace * CWallMapCln::kiWallLevels + p_iLevel) * ZEM::CWallMap::kiParts + p_iPart) *
           CWallMapCln::kiComponents;
}

// The low four bits are a signed owner: 7 stays 7, 8 becomes -8 and 15 becomes -1.
int32_t WallTileOwner(uint16_t p_iWord)
{
    const int32_t iOwner = p_iWord & 15;
    return iOwner >= 8 ? iOwner - 16 : iOwner;
}

// The description of a class's graphic; null when any step is missing.
const IObjDesc* WallClassDesc(CObjMgr& p_rxMgr, const YStr& p_krsClass)
{
    IObjServices& rxServices = p_rxMgr.GetServices();
    ZEM::CObjClassMgrBase* pxClasses = rxServices.GetClassMgr();
    ZEM::CGfxMgrBase* pxGfx = rxServices.GetGfxMgr();
    const IObjDescSource* pkDescs = rxServices.GetObjDescs();
    const ZEM::CClassNode* pkNode = pxClasses != nullptr ? pxClasses->FindClassNode(p_krsClass) : nullptr;
    const ZEM::CObjClassData* pkData = pkNode != nullptr ? pkNode->GetClassData() : nullptr;
    int32_t iSet = -1;
    int32_t iEntry = -1;
    // The order of the tests matters: FindGraphicSetEntry needs pkData and pxGfx, so it comes
    // after their null tests, and it fills iSet and iEntry for the lookup below.
    if (pkData == nullptr || pxGfx == nullptr || pkDescs == nullptr ||
        !pxGfx->FindGraphicSetEntry(pkData->m_sGfx, iSet, iEntry)) {
        return nullptr;
    }
    const ZEM::CGfxSetEntry* pkEntry = pkDescs->GetEntry(iSet, iEntry);
    return pkEntry != nullptr ? pkDescs->GetDesc(pkDescs->GetEntryGfxID(*pkEntry)) : nullptr;
}

}  // namespace

// All entries start at -1, so GetComponent finds nothing until BuildComponentTables has run.
CWallMapCln::CWallMapCln(CObjMgr& p_rxMgr)
    : m_rxMgr(p_rxMgr), m_viComponents(static_cast<size_t>(kiWallTables * kiComponents), -1)
{
}

// Two name forms share one index range. Digit, letter and capital give 0..1023: 3cF is 3 * 128 + 2
// * 16 + 5 = 421. A listed prefix and a capital give 1024..1199: x14C is 1024 + 5 * 16 + 2 = 1106.
// Trailing spaces are dropped first, so the padded names from ComponentName map back.
int32_t CWallMapCln::ComponentIndex(const char* p_pkName)
{
    size_t iLen = p_pkName != nullptr ? std::strlen(p_pkName) : 0;
    while (iLen > 0 && p_pkName[iLen - 1] == ' ') {
        --iLen;
    }
    if (iLen < 3 || iLen > 4) {
        return -1;
    }
    const char cCapital = p_pkName[iLen - 1];
    if (cCapital < 'A' || cCapital > 'P') {
        return -1;
    }
    if (iLen == 3 && p_pkName[0] >= '0' && p_pkName[0] <= '7' && p_pkName[1] >= 'a' && p_pkName[1] <= 'h') {
        return (p_pkName[0] - '0') * 128 + (p_pkName[1] - 'a') * 16 + (cCapital - 'A');
    }
    for (int32_t j = 0; j < kiWallPrefixes; ++j) {
        const size_t iPrefix = std::strlen(kapkWallPrefixes[j]);
        // The lengths must match too, or x25A would be taken by the prefix x2.
        if (iPrefix == iLen - 1 && std::strncmp(p_pkName, kapkWallPrefixes[j], iPrefix) == 0) {
            return 1024 + j * 16 + (cCapital - 'A');
        }
    }
    return -1;
}

YStr CWallMapCln::ComponentName(int32_t p_iIndex)
{
    char acName[5] = {' ', ' ', ' ', ' ', 0};
    if (p_iIndex < 0 || p_iIndex >= kiComponents) {
        return YStr();
    }
    if (p_iIndex < 1024) {
        acName[0] = static_cast<char>('0' + p_iIndex / 128);
        acName[1] = static_cast<char>('a' + (p_iIndex / 16) % 8);
        acName[2] = static_cast<char>('A' + p_iIndex % 16);
        return YStr(acName);
    }
    const char* pkPrefix = kapkWallPrefixes[(p_iIndex - 1024) / 16];
    const size_t iPrefix = std::strlen(pkPrefix);
    std::memcpy(acName, pkPrefix, iPrefix);
    acName[iPrefix] = static_cast<char>('A' + p_iIndex % 16);
    return YStr(acName);
}

void CWallMapCln::BuildComponentTables()
{
    // The checksums depend only on the index, so they are made once and used for every class. They
    // cover all four characters, so the padding spaces are part of the key.
    uint32_t adwCrcs[kiComponents];
    for (int32_t i = 0; i < kiComponents; ++i) {
        const YStr sName = ComponentName(i);
        adwCrcs[i] = YCrc32(sName.c_str(), 4);
    }
    for (int32_t iRace = 0; iRace < kiRaces; ++iRace) {
        for (int32_t iLevel = 0; iLevel < kiWallLevels; ++iLevel) {
            for (int32_t iPart = 0; iPart < kiParts; ++iPart) {
                const YStr sClass = GetWallClassName(iRace, iLevel, iPart);
                // An empty name or **** counts as no class; its table is then filled with -1, so a
                // rebuild leaves no old entries.
                const IObjDesc* pkDesc =
                    sClass.IsEmpty() || sClass == "****" ? nullptr : WallClassDesc(m_rxMgr, sClass);
                int16_t* piTable = &m_viComponents[static_cast<size_t>(WallTableBase(iRace, iLevel, iPart))];
                for (int32_t i = 0; i < kiComponents; ++i) {
                    piTable[i] = static_cast<int16_t>(pkDesc != nullptr ? pkDesc->FindPartByCrc(adwCrcs[i]) : -1);
                }
            }
        }
    }
}

int32_t CWallMapCln::GetComponent(int32_t p_iRace, int32_t p_iLevel, int32_t p_iPart, int32_t p_iIndex) const
{
    if (p_iRace < 0 || p_iRace >= kiRaces || p_iLevel < 0 || p_iLevel >= kiWallLevels || p_iPart < 0 ||
        p_iPart >= kiParts || p_iIndex < 0 || p_iIndex >= kiComponents) {
        return -1;
    }
    return m_viComponents[static_cast<size_t>(WallTableBase(p_iRace, p_iLevel, p_iPart) + p_iIndex)];
}

void CWallMapCln::RefreshComponents(int32_t p_iCol, int32_t p_iRow, CObj& p_rxObj)
{
    // Bits 0..3 hold the owner, 4..6 the race and 7..8 the level: 0x01A3 is owner 3, race 2, level
    // 3.
    const uint16_t iWord = GetWord(p_iCol, p_iRow);
    const int32_t iRace = (iWord >> 4) & 7;
    const int32_t iLevel = (iWord >> 7) & 3;
    // Races 4..7 have no tables.
    if (iRace >= kiRaces) {
        return;
    }
    const YStr sList = GetCornerName(p_iCol, p_iRow, WallTileOwner(iWord), iRace);
    // An empty list returns before the part mask is touched, so the object stays as it was.
    if (sList.IsEmpty()) {
        return;
    }
    ZEM::LogPrint(kpkWallClnChannel, kiLogInfo, "Component %d %d -> %s", p_iCol, p_iRow, sList.c_str());
    p_rxObj.EnsurePartMask();
    const char* pkAt = sList.c_str();
    // The list is pieces joined by dots. Each piece is tried with the capitals A to P, and every
    // component found gets its bit set. A piece of more than three characters is skipped, as
    // acName would have no room for both the capital and the end mark.
    while (*pkAt != 0) {
        const char* pkEnd = std::strchr(pkAt, '.');
        const size_t iLen = pkEnd != nullptr ? static_cast<size_t>(pkEnd - pkAt) : std::strlen(pkAt);
        for (char cCapital = 'A'; iLen <= 3 && cCapital <= 'P'; ++cCapital) {
            char acName[5] = {' ', ' ', ' ', ' ', 0};
            std::memcpy(acName, pkAt, iLen);
            acName[iLen] = cCapital;
            const int32_t iPart = GetComponent(iRace, iLevel, Wall, ComponentIndex(acName));
            if (iPart != -1) {
                p_rxObj.SetPartBit(iPart);
            }
        }
        // Steps over the dot only if there was one; after the last piece pkAt lands on the end
        // mark and the loop stops.
        pkAt += iLen + (pkEnd != nullptr ? 1 : 0);
    }
}

}  // namespace cln
