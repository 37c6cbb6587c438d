// Component payloads of object-description and animation files. Choice
// bytes: reader (bit 0: animation), chunk version, frame count; the rest is
// one payload, read into a small arena. What is accepted is walked by the
// accessors and released; the arena must then be exactly as before.
#include "tlFuzzInput.h"
#include "veskGfx/veskObjBounds.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjReaders.h"

#include <new>
#include <vector>

using namespace Vesk;

namespace {

void FuzzWalk(CObjArena& p_rxArena, uint8_t* p_pRecord)
{
    CAABox xBox;
    GetComponentBounds(p_pRecord, xBox);
    if (reinterpret_cast<SCompHead*>(p_pRecord)->m_iType == ObjType::kCameraTrack) {
        SCameraPose xCamera;
        for (float fTime : {-0.5f, 0.0f, 0.37f, 100.0f}) {
            EvalCameraAnim(p_pRecord, xCamera, Vec3(0.0f, 0.0f, 0.0f), fTime, fTime < 1.0f);
        }
    }
    // As the only component of an entry, a link point in its range.
    auto* pxEntry = reinterpret_cast<CGeneralObject*>(p_rxArena.Alloc(sizeof(CGeneralObject)));
    auto* pxSlot = reinterpret_cast<SRelRef*>(p_rxArena.Alloc(4));
    if (pxEntry == nullptr || pxSlot == nullptr) {
        p_rxArena.Free(pxSlot, 4);
        p_rxArena.Free(pxEntry, sizeof(CGeneralObject));
        ReleaseComponent(p_rxArena, p_pRecord);
        return;
    }
    new (pxEntry) CGeneralObject();
    pxEntry->SetEmpty();
    pxSlot->Set(p_pRecord);
    pxEntry->m_xComponents.m_xFirst.Set(pxSlot);
    pxEntry->m_xComponents.m_iCount = 1;
    pxEntry->m_iLinkRange = 1u << 16;
    pxEntry->CalcBoundingBox(xBox, true);
    pxEntry->FindComponent(0x4B4E494C);
    pxEntry->GetComponent(0);
    pxEntry->FindByKey(reinterpret_cast<SCompHead*>(p_pRecord)->m_iType, 1, 2);
    ReleaseObjectEntry(p_rxArena, *pxEntry);
    p_rxArena.Free(pxEntry, sizeof(CGeneralObject));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iMode = xIn.Byte();
    const uint8_t iVersion = xIn.Byte();
    const uint8_t iFrames = xIn.Byte();
    static std::vector<uint8_t> s_viBlock(1u << 18);
    CObjArena xArena;
    xArena.Init(s_viBlock.data(), s_viBlock.size());
    const auto vxBefore = xArena.Ranges();

    tlfuzz::CArcInput xArc(xIn.Rest(), xIn.RestSize());
    CObjPayload xPayload(xArc.Arc(), static_cast<uint32_t>(xIn.RestSize()), iVersion % 8);
    const SObjReadResult xResult =
        (iMode & 1) != 0 ? ReadAnimComponent(xArena, xPayload, iFrames) : ReadObjComponent(xArena, xPayload);
    if (xResult.m_eResult == EObjRead::kRecord) {
        FuzzWalk(xArena, xResult.m_pRecord);
    } else if (xResult.m_pRecord != nullptr) {
        __builtin_trap();
    }
    if (xArena.Ranges() != vxBefore) {
        __builtin_trap();
    }
    return 0;
}
