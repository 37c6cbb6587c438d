#pragma once
// What an object load keeps while it walks the file's chunks.
#include "veskGfx/veskObjLoader.h"

#include <cstdint>
#include <vector>

namespace Vesk {

struct SObjLoadState
{
    SObjLoadState(CGeneralObject& p_rxEntry, CObjArena& p_rxArena, const char* p_pkFile)
        : m_rxEntry(p_rxEntry), m_rxArena(p_rxArena), m_pkFile(p_pkFile)
    {
    }

    CGeneralObject& m_rxEntry;
    CObjArena& m_rxArena;
    const char* m_pkFile;
    std::vector<uint8_t*> m_vpComponents;
    std::vector<SMarker> m_vxMarkers;
    std::vector<int32_t> m_viSkeletons;   // component indices
    std::vector<int32_t> m_viPoseCloths;  // component indices
    int32_t m_iFirstColl = -1;
    int32_t m_iColls = 0;
    int32_t m_iCloths = 0;
    int32_t m_iFirstParticle = -1;
    int32_t m_iParticles = 0;
    int32_t m_iFirstLink = -1;
    int32_t m_iLinks = 0;
    int32_t m_iFirstVolume = -1;
    int32_t m_iVolumes = 0;
    int32_t m_iSpeedLines = 0;
    int32_t m_iSkeletonSlots = 0;
    bool m_bHasBox = false;

    // Logs on the loader's channel; always false.
    bool Refuse(const char* p_pkFormat, ...);
};

// The extra steps of one read component; false refuses the file.
bool ObjLoadComponent(SObjLoadState& p_rxState, uint8_t* p_pRecord, int32_t p_iVersion);
// Counts, ranges and volume flags into the entry.
bool ObjLoadFinish(SObjLoadState& p_rxState);
// The stored-pose positions and vertex normals of a pose-driving cloth;
// false when its triangles are refused or the arena is full.
bool BuildPoseClothData(CObjArena& p_rxArena, SClothTail& p_rxTail, int32_t p_iRecordBytes);

}  // namespace Vesk
