#pragma once
// Reading writer-made payloads and files into a heap arena, as the
// description loader will; a stand-in for it in these tests only.
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjReaders.h"

#include "testing/tlObjDescWriter.h"

#include <cstdint>
#include <vector>

namespace objtest {

class CHeapArena
{
public:
    explicit CHeapArena(uint32_t p_iBytes = 1u << 21);
    Vesk::CObjArena& Get() { return m_xArena; }
    std::vector<Vesk::CObjArena::SRange> Ranges() const { return m_xArena.Ranges(); }

private:
    std::vector<uint8_t> m_viBlock;
    Vesk::CObjArena m_xArena;
};

// One payload read as an object (p_iFrames < 0) or animation component.
Vesk::SObjReadResult ReadPayload(Vesk::CObjArena& p_rxArena, const tltest::ObjBytes& p_krPayload, int32_t p_iVersion,
                                 int32_t p_iFrames = -1);

// A whole file into the entry: components in chunk order, point block, box,
// markers. False when a chunk failed (what was read stays in the entry).
bool LoadObjFile(Vesk::CObjArena& p_rxArena, const tltest::ObjBytes& p_krFile, Vesk::CGeneralObject& p_rxEntry);
bool LoadAnimFile(Vesk::CObjArena& p_rxArena, const tltest::ObjBytes& p_krFile, Vesk::SAnimEntry& p_rxEntry);

// Appends a component reference to a new, larger component array.
bool AddComponent(Vesk::CObjArena& p_rxArena, Vesk::SRelArray& p_rxComponents, const uint8_t* p_pkRecord);

}  // namespace objtest
