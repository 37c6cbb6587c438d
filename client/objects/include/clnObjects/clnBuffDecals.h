#pragma once
// The buff decal definitions ("buffdecals.txt"): which ground decal tile an
// attribute name shows under an object, and to whom.
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class CPropDB;

namespace cln {

constexpr const char* kpkBuffDecalFile = "/Data/Base/Scripts/Server/init/buffdecals.txt";

struct TBuffDecal
{
    // 0 the owner only, 1 everybody, 2 enemies (relation 0), 3 relation 2.
    static constexpr int32_t kiMaxVisibility = 3;

    YStr m_sAttrib;
    int32_t m_iTile = 0;
    int32_t m_iVisibility = 0;
};

// One definition per child of the tree's top node that has "attrib" and an
// integer "tile"; others are skipped. A visibility outside 0..3 becomes 0.
void ReadBuffDecals(const CPropDB& p_krTree, std::vector<TBuffDecal>& po_rvDecals);
// The list emptied, then filled from the file; false (logged "Can't load
// decal definitions") when it cannot be read.
bool LoadBuffDecals(const YStr& p_krPath, std::vector<TBuffDecal>& po_rvDecals);

}  // namespace cln
