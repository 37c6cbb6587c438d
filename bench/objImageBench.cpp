// Validating a graphic-set image of small objects against copying its bytes;
// releasing many tiny arena blocks against allocating them.
#include "benchHarness.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjImageCheck.h"

#include <cstring>
#include <new>
#include <vector>

using namespace Vesk;

namespace {

// Fills a 64 MB byte vector with small objects through CObjArena, then times CheckBankImage over
// it against a memcpy of the same bytes. A second part, ReportTinyBlocks, cuts an arena into
// 16-byte blocks and compares freeing them with allocating them. The arenas work in memory owned
// by vectors, so a vector must outlive all use of the pointers into it.
constexpr uint64_t kiImageBytes = 64ull << 20;
// A byte budget for one object, which main divides into the image size to get the object count. It
// must not fall below what FillObject and the tables really take, or the arena runs out before the
// last object.
constexpr int32_t kiObjectBytes = sizeof(CGeneralObject) + 8 + sizeof(SLinkRec) + sizeof(SNamedRec) + 32;

template <class T>
T* NewIn(CObjArena& p_rxArena)
{
    // Alloc returns null once the arena is full, and this does not test for it, so callers must
    // leave enough room.
    return new (p_rxArena.Alloc(sizeof(T))) T();
}

// Each object: a link point and a named record with its text.
void FillObject(CObjArena& p_rxArena, CGeneralObject& p_rxEntry, int32_t p_iIndex)
{
    auto* pxLink = NewIn<SLinkRec>(p_rxArena);
    pxLink->m_xHead.m_iType = ObjType::kLink;
    pxLink->m_iKey = static_cast<uint32_t>(p_iIndex);
    auto* pxNamed = NewIn<SNamedRec>(p_rxArena);
    pxNamed->m_xHead.m_iType = ObjType::kNamed;
    SObjStr::Store(p_rxArena, pxNamed->m_xText, "Anchor", 6);
    p_rxArena.AllocArray(p_rxEntry.m_xComponents, 2, 4);
    SelfRelPtr::GetItem4(p_rxEntry.m_xComponents, 0)->Set(pxLink);
    SelfRelPtr::GetItem4(p_rxEntry.m_xComponents, 1)->Set(pxNamed);
    p_rxEntry.m_iLinkRange = 1u << 16;
    p_rxEntry.m_iEntryFlags = 1;
}

// A hostile file's worst case: a 4 MB arena cut into 16-byte blocks.
void ReportTinyBlocks()
{
    std::vector<uint8_t> viBlock(4u << 20);
    CObjArena xArena;
    std::vector<uint8_t*> vpBlocks;
    const auto fnAlloc = [&] {
        xArena.Init(viBlock.data(), viBlock.size());
        vpBlocks.clear();
        for (uint8_t* p = xArena.Alloc(16); p != nullptr; p = xArena.Alloc(16)) {
            vpBlocks.push_back(p);
        }
    };
    // Allocation has to run first, since it fills vpBlocks for the release below. Both are run
    // once: a second release would free the same blocks again.
    const double fAlloc = bench::BestSeconds(1, fnAlloc);
    const double fFree = bench::BestSeconds(1, [&] {
        // Every other block first: the list keeps all its entries longest.
        for (size_t iPass = 0; iPass < 2; ++iPass) {
            for (size_t i = iPass; i < vpBlocks.size(); i += 2) {
                xArena.Free(vpBlocks[i], 16);
            }
        }
    });
    std::printf("%zu blocks of 16 bytes\n", vpBlocks.size());
    bench::PrintRatio("release tiny blocks", "allocate", fFree, fAlloc);
}

}  // namespace

int main()
{
    std::vector<uint8_t> viImage(kiImageBytes, 0);
    CObjArena xArena;
    xArena.Init(viImage.data(), viImage.size());
    auto* pxBank = NewIn<SBankHeader>(xArena);
    // Sixteen objects fewer than would fit leave space for the bank header.
    const int32_t iObjects = static_cast<int32_t>(kiImageBytes / kiObjectBytes) - 16;
    CreateBankTables(xArena, *pxBank, iObjects, 0);
    for (int32_t i = 0; i < iObjects; ++i) {
        FillObject(xArena, *pxBank->m_xObjects.At<CGeneralObject>(i), i);
    }
    std::vector<uint8_t> viCopy(kiImageBytes);
    uint64_t iBad = 0;
    std::printf("%d objects in %llu MB, valid: %d\n", iObjects, static_cast<unsigned long long>(kiImageBytes >> 20),
                CheckBankImage(viImage.data(), viImage.size(), iBad) ? 1 : 0);
    bench::Report(
        "validate 64 MB image", "memcpy", 5,
        [&] { bench::Keep(CheckBankImage(viImage.data(), viImage.size(), iBad) ? 1 : 0); },
        [&] {
            std::memcpy(viCopy.data(), viImage.data(), viImage.size());
            // The remainder keeps the index inside the copy whatever iBad holds.
            bench::Keep(viCopy[static_cast<size_t>(iBad) % viCopy.size()]);
        });
    ReportTinyBlocks();
    return 0;
}
