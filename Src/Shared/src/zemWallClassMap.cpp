/*
 * Keeps one table for the whole program, indexed by race, class and part, with a name and a
 * walkable value per entry and the highest class per race and part. It is filled entry by entry,
 * from a property file, or whole from a decoded message block. Lookups go by index or, through
 * FindWallClass, back from a name to its indices. Indices outside the table are harmless: setters
 * ignore them and getters answer with an empty name, 0 or -1.
 */
#include "yem/yLog.h"
#include "yem/yPropDB.h"
#include "zem/zemLog.h"
#include "zemCmdGameRecords.h"
#include "zemWallMap.h"

#include <algorithm>

namespace ZEM {

namespace {

struct CWallClassTable
{
    YStr m_asName[CWallMap::kiRaces][CWallMap::kiClasses][CWallMap::kiParts];
    uint8_t m_aiWalkable[CWallMap::kiRaces][CWallMap::kiClasses][CWallMap::kiParts] = {};
    int32_t m_aiHighest[CWallMap::kiRaces][CWallMap::kiParts];

    // Class 0 is a valid index, so -1 has to stand for "no class"; zeroed memory would claim that
    // class 0 exists.
    CWallClassTable() { std::fill(&m_aiHighest[0][0], &m_aiHighest[0][0] + CWallMap::kiRaces * CWallMap::kiParts, -1); }
};

CWallClassTable& WallClassTable()
{
    // Built on first use, so code that runs during static initialisation finds the table ready.
    static CWallClassTable s_xTable;
    return s_xTable;
}

constexpr const char* kapkWallPartNames[CWallMap::kiParts] = {"Wall", "Gate", "Tower", "Trap"};

bool WallClassIndexOk(int32_t p_iRace, int32_t p_iClass, int32_t p_iPart)
{
    return p_iRace >= 0 && p_iRace < CWallMap::kiRaces && p_iClass >= 0 && p_iClass < CWallMap::kiClasses &&
           p_iPart >= 0 && p_iPart < CWallMap::kiParts;
}

}  // namespace

void CWallMap::SetWallClassName(int32_t p_iRace, int32_t p_iClass, int32_t p_iPart, const YStr& p_krsName,
                                uint8_t p_iWalkable)
{
    if (!WallClassIndexOk(p_iRace, p_iClass, p_iPart)) {
        return;
    }
    CWallClassTable& rxTable = WallClassTable();
    rxTable.m_asName[p_iRace][p_iClass][p_iPart] = p_krsName;
    rxTable.m_aiWalkable[p_iRace][p_iClass][p_iPart] = p_iWalkable;
    // Only ever raises the mark: setting class 1 after class 4 leaves it at 4.
    rxTable.m_aiHighest[p_iRace][p_iPart] = std::max(rxTable.m_aiHighest[p_iRace][p_iPart], p_iClass);
}

// For a trap the class argument is ignored: race 3 with part Trap reads entry [2][3][Trap], so the
// race argument is checked against the number of classes.
YStr CWallMap::GetWallClassName(int32_t p_iRace, int32_t p_iClass, int32_t p_iPart)
{
    if (p_iPart == Trap) {
        // Traps are shared: race 2's trap entries, the trap's class in the race field.
        return WallClassIndexOk(2, p_iRace, Trap) ? WallClassTable().m_asName[2][p_iRace][Trap] : YStr();
    }
    return WallClassIndexOk(p_iRace, p_iClass, p_iPart) ? WallClassTable().m_asName[p_iRace][p_iClass][p_iPart]
                                                        : YStr();
}

uint8_t CWallMap::IsWalkable(int32_t p_iRace, int32_t p_iClass, int32_t p_iPart)
{
    return WallClassIndexOk(p_iRace, p_iClass, p_iPart) ? WallClassTable().m_aiWalkable[p_iRace][p_iClass][p_iPart] : 0;
}

int32_t CWallMap::GetHighestClass(int32_t p_iRace, int32_t p_iPart)
{
    // Class 0 is passed only to satisfy the check, which leaves race and part to be tested.
    return WallClassIndexOk(p_iRace, 0, p_iPart) ? WallClassTable().m_aiHighest[p_iRace][p_iPart] : -1;
}

// The first match in race, class, part order wins. The outputs are written only on success, so
// after false they still hold what the caller put there.
bool CWallMap::FindWallClass(const YStr& p_krsName, int32_t& po_riRace, int32_t& po_riClass, int32_t& po_riPart)
{
    const CWallClassTable& krTable = WallClassTable();
    for (int32_t iRace = 0; iRace < kiRaces; ++iRace) {
        for (int32_t iClass = 0; iClass < kiClasses; ++iClass) {
            for (int32_t iPart = 0; iPart < kiParts; ++iPart) {
                // Skipping empty entries means that a search for an empty name finds nothing, and
                // not the first unused slot.
                if (iClass > krTable.m_aiHighest[iRace][iPart] || krTable.m_asName[iRace][iClass][iPart].IsEmpty() ||
                    krTable.m_asName[iRace][iClass][iPart] != p_krsName) {
                    continue;
                }
                // Hands a trap back in the form GetWallClassName expects: a hit at [2][3][Trap]
                // gives race 3, class 0.
                const bool bTrap = iPart == Trap;
                po_riRace = bTrap ? iClass : iRace;
                po_riClass = bTrap ? 0 : iClass;
                po_riPart = iPart;
                return true;
            }
        }
    }
    return false;
}

// Overwrites every entry, so names absent from the source become empty too, unlike
// LoadWallClassMap, which merges.
void CWallMap::TakeWallClassMap(const CWallPieceTable& p_krTable)
{
    CWallClassTable& rxTable = WallClassTable();
    for (int32_t iRace = 0; iRace < kiRaces; ++iRace) {
        const CWallStyle& krStyle = p_krTable.m_vxStyle[iRace];
        for (int32_t iClass = 0; iClass < kiClasses; ++iClass) {
            for (int32_t iPart = 0; iPart < kiParts; ++iPart) {
                rxTable.m_asName[iRace][iClass][iPart] = krStyle.m_vxKind[iClass].m_vsName[iPart];
                rxTable.m_aiWalkable[iRace][iClass][iPart] = krStyle.m_vxKind[iClass].m_viFlag[iPart];
            }
        }
        // The highest indices bound the class loops: a wire value outside
        // the table must not widen them.
        for (int32_t iPart = 0; iPart < kiParts; ++iPart) {
            rxTable.m_aiHighest[iRace][iPart] = std::clamp(krStyle.m_viValue[iPart], -1, kiClasses - 1);
        }
    }
}

bool CWallMap::ReadWallClassMap(const CMsgBlock& p_krBlock)
{
    // Decoded into a local first, so the shared table is touched only once the whole block has
    // been read.
    CWallPieceTable xTable;
    if (!ReadSGameCmd27(p_krBlock, xTable)) {
        LogPrint(kpkWallMapChannel, kiLogError, "damaged wall class map ignored");
        return false;
    }
    TakeWallClassMap(xTable);
    return true;
}

void CWallMap::ClearWallClassMap()
{
    // Assigning a fresh table also puts the highest classes back to -1.
    WallClassTable() = CWallClassTable();
}

bool CWallMap::LoadWallClassMap(const char* p_pkFile)
{
    CPropDB xDB;
    if (p_pkFile == nullptr || xDB.Load(p_pkFile).IsFailed()) {
        LogPrint(kpkWallMapChannel, kiLogError, "Can't read file '%s' for wall class map config",
                 p_pkFile != nullptr ? p_pkFile : "");
        return false;
    }
    CWallClassTable& rxTable = WallClassTable();
    for (int32_t iRace = 0; iRace < kiRaces; ++iRace) {
        for (int32_t iClass = 0; iClass < kiClasses; ++iClass) {
            for (int32_t iPart = 0; iPart < kiParts; ++iPart) {
                const YStr sKey = YStr::Create("Race_%d/Class_%d/%s", iRace, iClass, kapkWallPartNames[iPart]);
                // The default marks a missing key, for example "Race_2/Class_1/Gate", and leaves
                // that entry as it was. Call ClearWallClassMap first when old entries must not
                // survive a load.
                const YStr sName = xDB.GetValueS(sKey.c_str(), YStr("****"));
                if (sName == "****") {
                    continue;
                }
                rxTable.m_asName[iRace][iClass][iPart] = sName;
                // Classes are visited in ascending order, so the last one found in the file stays
                // as the highest.
                rxTable.m_aiHighest[iRace][iPart] = iClass;
                if (iPart == Wall || iPart == Tower) {
                    const YStr sWalk = sKey + "/Walkable";
                    // Gates and traps are not read here and keep the walkable value they had. The
                    // cast keeps the low 8 bits, so 256 would be stored as 0.
                    rxTable.m_aiWalkable[iRace][iClass][iPart] = static_cast<uint8_t>(xDB.GetValueI(sWalk.c_str(), 0));
                }
            }
        }
    }
    return true;
}

}  // namespace ZEM
