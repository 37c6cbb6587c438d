// Object-description data. Choice bytes: mode (bit 0: animation; bits 1-2:
// a component payload, a whole object file, a whole animation file or a
// graphic-set image), chunk version, frame count; the rest is the input.
// Payloads and files are read into a small arena, walked by the accessors
// and released; the arena must then be exactly as before. Images that
// validate are walked by the accessors.
#include "qor/qorMemChannel.h"
#include "qor/qorUOFReader.h"
#include "tlFuzzInput.h"
#include "veskGfx/veskObjImageCheck.h"
#include "veskGfx/veskObjBounds.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjLoader.h"
#include "veskGfx/veskObjMaterials.h"
#include "veskGfx/veskObjReaders.h"

#include <cstring>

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

void FuzzWalkEntry(const CGeneralObject& p_krEntry)
{
    CAABox xBox;
    p_krEntry.CalcBoundingBox(xBox, true);
    p_krEntry.FindComponent(0x4B4E494C);
    p_krEntry.GetComponent(0);
    p_krEntry.FindByKey(ObjType::kMesh, 0, 0);
}

// A whole file into a bank of a fresh arena; released afterwards.
void FuzzFile(const uint8_t* p_pkData, size_t p_iSize, bool p_bAnim)
{
    static std::vector<uint8_t> s_viBlock(1u << 20);
    CObjArena xArena;
    xArena.Init(s_viBlock.data(), s_viBlock.size());
    auto* pxBank = new (xArena.Alloc(sizeof(SBankHeader))) SBankHeader();
    if (!CreateBankTables(xArena, *pxBank, 1, 1)) {
        __builtin_trap();
    }
    const auto vxBefore = xArena.Ranges();
    CMemChannel xChannel;
    xChannel.SetData(static_cast<int32_t>(p_iSize), p_pkData);
    CUOFFileReader xReader;
    if (!xReader.Open(&xChannel, CUOFFileReader::kiFull, true) || xReader.GetRoot() == nullptr) {
        return;
    }
    CObjPayload xHeadIn = CObjPayload::ForChunk(xReader, *xReader.GetRoot());
    SObjFileHead xHead;
    if (!ReadObjFileHead(xHeadIn, xHead, nullptr, nullptr)) {
        return;
    }
    const SObjLoadSource xSource{xReader, *xReader.GetRoot(), "fuzz"};
    if (p_bAnim) {
        auto& rxAnim = *pxBank->m_xAnims.At<SAnimEntry>(0);
        LoadAnimEntry(xArena, rxAnim, xHead.m_iKind, xHead.m_sName.c_str(), xHead.m_iFrames, xSource, *pxBank);
        ReleaseAnimEntry(xArena, rxAnim);
    } else {
        auto& rxEntry = *pxBank->m_xObjects.At<CGeneralObject>(0);
        if (LoadObjectEntry(xArena, rxEntry, xHead.m_iKind, xSource, *pxBank)) {
            FuzzWalkEntry(rxEntry);
        }
        ReleaseObjectEntry(xArena, rxEntry);
    }
    CMaterialDefTable::Release(xArena, *pxBank);
    if (xArena.Ranges() != vxBefore) {
        __builtin_trap();
    }
}

void FuzzImage(const uint8_t* p_pkData, size_t p_iSize)
{
    std::vector<uint8_t> viImage(p_pkData, p_pkData + p_iSize);
    uint64_t iBad = 0;
    if (!CheckBankImage(viImage.data(), viImage.size(), iBad)) {
        return;
    }
    const auto& krBank = *reinterpret_cast<const SBankHeader*>(viImage.data());
    for (int32_t i = 0; i < krBank.m_xObjects.m_iCount && !krBank.m_xObjects.m_xFirst.IsNone(); ++i) {
        FuzzWalkEntry(*krBank.m_xObjects.At<CGeneralObject>(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iMode = xIn.Byte();
    const uint8_t iVersion = xIn.Byte();
    const uint8_t iFrames = xIn.Byte();
    switch ((iMode >> 1) & 3) {
    case 1:
    case 2:
        FuzzFile(xIn.Rest(), xIn.RestSize(), ((iMode >> 1) & 3) == 2);
        return 0;
    case 3:
        FuzzImage(xIn.Rest(), xIn.RestSize());
        return 0;
    default:
        break;
    }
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
