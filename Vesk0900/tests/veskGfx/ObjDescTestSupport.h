#pragma once
// Reading writer-made payloads and files into a heap arena, as the
// description loader will; a stand-in for it in these tests only.
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"
#include "yem/yMat.h"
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

// A bank header with small tables in a heap arena, and files loaded into
// its first entries by the product's loader.
class CLoadBench
{
public:
    CLoadBench();
    bool LoadObject(const tltest::ObjBytes& p_krFile, const char* p_pkName = "test.god");
    bool LoadAnim(const tltest::ObjBytes& p_krFile);
    Vesk::CGeneralObject& Entry() { return *m_pxBank->m_xObjects.At<Vesk::CGeneralObject>(0); }
    Vesk::SAnimEntry& Anim() { return *m_pxBank->m_xAnims.At<Vesk::SAnimEntry>(0); }
    Vesk::SBankHeader& Bank() { return *m_pxBank; }
    Vesk::CObjArena& Arena() { return m_xArena.Get(); }
    std::vector<Vesk::CObjArena::SRange> Ranges() const { return m_xArena.Ranges(); }

private:
    CHeapArena m_xArena;
    Vesk::SBankHeader* m_pxBank;
};

// A bone's local matrix as the bind pose defines it: translation (x, 1, 0),
// a turn about z, mirrored when negative; and the product of a chain's
// locals from the root down.
struct SBoneSpec
{
    float m_fTx;
    float m_fMirror;
    float m_fAngle;
};
Mat4 BoneWorld(const std::vector<SBoneSpec>& p_krChain);
Mat4 MulRows(const Mat4& p_krA, const Mat4& p_krB);

// A skeleton animation in the arena: one root track of rotation keys, key
// k turning bone 0 by 20k degrees about z.
const Vesk::SSkeletonAnimRec* TurningAnim(Vesk::CObjArena& p_rxArena, uint32_t p_iFrames);
// A binding of 40 tracks in the arena; only the given component has one.
const Vesk::CGFXAnimBinding* AnimBinding(Vesk::CObjArena& p_rxArena, int32_t p_iComponent,
                                         const Vesk::SSkeletonAnimRec* p_pkAnim, int32_t p_iFrames);

}  // namespace objtest
