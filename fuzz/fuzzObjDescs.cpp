// Object-description data. Choice bytes: mode (bit 0: animation; bits 1-2:
// a component payload, a whole object file, a whole animation file or a
// graphic-set image), chunk version, frame count; the rest is the input.
// Payloads and files are read into a small arena, walked by the accessors
// and released; the arena must then be exactly as before. Images that
// validate are walked by the accessors. Every particle-source component
// accepted becomes a source that runs 8 updates and one expansion; every
// mesh component of an entry is picked with a ray through its box; every
// cloth component of a loaded file or an accepted image is drawn twice (a
// restart, then two steps, driving its pose when it says so) on no device.
#include "qor/qorMemChannel.h"
#include "qor/qorUOFReader.h"
#include "tlFuzzInput.h"
#include "veskGfx/veskObjImageCheck.h"
#include "veskGfx/veskObjBounds.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjLoader.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjMaterials.h"
#include "veskGfx/veskObjReaders.h"
#include "veskGfx/objects/veskObjCloth.h"
#include "veskGfx/objects/veskObjPick.h"
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/objects/veskParticleSource.h"
#include "veskGfx/veskParticleMgr.h"
#include "veskGfx/veskParticleRenderer.h"
#include "yem/yRandom.h"

#include <algorithm>
#include <cstring>

#include <new>
#include <vector>

using namespace Vesk;

namespace {

// A job stream's limits: no more than 65535 vertices a job.
class CFuzzParticleJobs : public IParticleJobs
{
public:
    // Every job gets buffers of its own size with base 0, so its indices count from its first
    // vertex. The pointers handed out hold only until the next job, whose assign calls may move
    // the storage.
    bool BeginJob(int32_t, uint32_t p_iVerts, uint32_t p_iIndices, SParticleVertex*& po_rpVertices,
                  uint16_t*& po_rpiIndices, int32_t& po_riBase) override
    {
        // Indices are 16 bits wide; at this limit the highest one needed is 65534.
        if (p_iVerts > 65535u) {
            return false;
        }
        m_vxVertices.assign(p_iVerts, SParticleVertex{});
        m_viIndices.assign(p_iIndices, 0);
        po_rpVertices = m_vxVertices.data();
        po_rpiIndices = m_viIndices.data();
        po_riBase = 0;
        return true;
    }
    void Commit(uint32_t p_iUnusedVerts, uint32_t p_iUnusedIndices) override
    {
        // The unused counts must not exceed what the job was given, or the subtractions below
        // would wrap round to huge sizes.
        if (p_iUnusedVerts > m_vxVertices.size() || p_iUnusedIndices > m_viIndices.size()) {
            __builtin_trap();
        }
        // Unused vertices and indices are taken off the end. A job of 400 vertices with 100 unused
        // keeps 300, so index 299 passes and 300 traps.
        const size_t iVerts = m_vxVertices.size() - p_iUnusedVerts;
        for (size_t i = 0; i < m_viIndices.size() - p_iUnusedIndices; ++i) {
            if (m_viIndices[i] >= iVerts) {
                __builtin_trap();
            }
        }
    }

private:
    std::vector<SParticleVertex> m_vxVertices;
    std::vector<uint16_t> m_viIndices;
};

// Callers pass records of any kind; those that are not particle sources are left at once.
void FuzzParticles(const uint8_t* p_pkRecord)
{
    const uint32_t iType = reinterpret_cast<const SCompHead*>(p_pkRecord)->m_iType;
    if (iType != ObjType::kParticleSource && iType != ObjType::kParticleSourceSkinned) {
        return;
    }
    // The random generators and the frame record outlive this call, so they are reset for each
    // source; otherwise a run would depend on the inputs before it and a crash might not repeat.
    SeedParticleRandom(1, 2);
    g_xRandom.Seed(3);
    ParticleFrame() = SParticleFrame();
    CParticleMgr xMgr;
    Mat4 xWorld;
    xWorld.SetIdentity();
    const int32_t iHandle = xMgr.AllocHandle();
    if (!xMgr.AllocComponentSource(iHandle, p_pkRecord, 0, xWorld)) {
        return;
    }
    CParticleSource* pxSource = xMgr.GetSource(iHandle);
    for (int32_t i = 0; i < 8; ++i) {
        // Element 12 runs from 0 to 3.5 in steps of 0.5, so each update meets a changed transform.
        // The draw below uses the last one.
        xWorld.m[12] = 0.5f * static_cast<float>(i);
        xMgr.SetSourceTransform(iHandle, pxSource->m_vEmitter, xWorld);
        ParticleFrame().m_iLive = 0;
        // The result is stored back as the source's live count before the next update and the
        // expansion use it; it must lie between 0 and the source's particle count.
        pxSource->m_iAlive = pxSource->Update(0.1f);
        if (pxSource->m_iAlive < 0 || pxSource->m_iAlive > pxSource->NumParticles()) {
            __builtin_trap();
        }
    }
    SParticleDraw xDraw;
    xDraw.m_xWorld = xWorld;
    xDraw.m_fViewWidth = 640.0f;
    xDraw.m_fViewHeight = 480.0f;
    xDraw.m_xScreen.SetIdentity();
    xDraw.m_xScreen.m[11] = 0.01f;
    xDraw.m_fWaterLevel = 0.0f;
    CFuzzParticleJobs xJobs;
    RenderParticleSource(*pxSource, xDraw, xJobs);
}

// Takes over the record: both ways out release it, so the caller must not use it afterwards.
void FuzzWalk(CObjArena& p_rxArena, uint8_t* p_pRecord)
{
    FuzzParticles(p_pRecord);
    CAABox xBox;
    GetComponentBounds(p_pRecord, xBox);
    if (reinterpret_cast<SCompHead*>(p_pRecord)->m_iType == ObjType::kCameraTrack) {
        SCameraPose xCamera;
        // Times before the start, at it, inside and far past it. The last argument is true for the
        // first three and false for 100.
        for (float fTime : {-0.5f, 0.0f, 0.37f, 100.0f}) {
            EvalCameraAnim(p_pRecord, xCamera, Vec3(0.0f, 0.0f, 0.0f), fTime, fTime < 1.0f);
        }
    }
    // As the only component of an entry, a link point in its range.
    auto* pxEntry = reinterpret_cast<CGeneralObject*>(p_rxArena.Alloc(sizeof(CGeneralObject)));
    auto* pxSlot = reinterpret_cast<SRelRef*>(p_rxArena.Alloc(4));
    // If either allocation failed, whatever was taken goes back along with the record, so the
    // caller's comparison of arena ranges holds on this path too.
    if (pxEntry == nullptr || pxSlot == nullptr) {
        p_rxArena.Free(pxSlot, 4);
        p_rxArena.Free(pxEntry, sizeof(CGeneralObject));
        ReleaseComponent(p_rxArena, p_pRecord);
        return;
    }
    // The arena hands out raw memory, so the entry is constructed and emptied before its one-slot
    // component list is filled in.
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
    // This has to give back the slot and the record as well, since nothing else here does; the
    // entry's own memory is freed separately after it.
    ReleaseObjectEntry(p_rxArena, *pxEntry);
    p_rxArena.Free(pxEntry, sizeof(CGeneralObject));
}

// Both picking paths over a mesh component's sub-meshes, a skinned one in
// a pose of two bones.
void FuzzPick(const uint8_t* p_pkRecord)
{
    const float afWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SObjPickView xView;
    xView.m_vEye = Vec3(0.3f, 0.2f, 50.0f);
    // The ray starts at height 40 and runs down z with a slight slant: by z = 0 it has moved 0.4
    // in x and 0.8 in y, to (0.7, 1.0).
    xView.m_xRay = CRay(Vec3(0.3f, 0.2f, 40.0f), Vec3(0.01f, 0.02f, -1.0f));
    // The kind is not checked here, so records that are not meshes reach this call too.
    PickStaticMesh(p_pkRecord, afWorld, xView, true);
    if (reinterpret_cast<const SCompHead*>(p_pkRecord)->m_iType == ObjType::kMeshSkinned) {
        SObjPose xPose;
        xPose.m_iBones = 2;
        xPose.m_vfBones.assign(afWorld, afWorld + 16);
        PickSkinnedMesh(p_pkRecord, afWorld, xView, xPose);
    }
}

// Only reads the entry, so it serves both loaded entries and those lying inside an image. A slot
// may be without a record, and the lookups after the loop also run on an entry with no components.
void FuzzWalkEntry(const CGeneralObject& p_krEntry)
{
    for (int32_t i = 0; i < p_krEntry.NumComponents(); ++i) {
        if (const uint8_t* pkRecord = p_krEntry.Component(i)) {
            FuzzParticles(pkRecord);
            FuzzPick(pkRecord);
        }
    }
    CAABox xBox;
    p_krEntry.CalcBoundingBox(xBox, true);
    p_krEntry.FindComponent(0x4B4E494C);
    p_krEntry.GetComponent(0);
    p_krEntry.FindByKey(ObjType::kMesh, 0, 0);
}

void FuzzCloth(const CGeneralObject& p_krEntry)
{
    static CGFXObjRenderer s_xRenderer;
    // The pose list is shared state: it is sized to this entry's skeleton slots before drawing and
    // cleared at the end, so that no pose reaches the next entry.
    ObjPoses().assign(p_krEntry.m_iSkeletonSlots, SObjPose());
    CGfxInstance xInstance;
    // One flag per component, shared by all draws of this entry. A negative count is raised to 0,
    // as the cast would otherwise make it an enormous size.
    std::vector<bool> vbEvaluated(static_cast<size_t>(std::max(p_krEntry.NumComponents(), 0)));
    for (int32_t i = 0; i < p_krEntry.NumComponents(); ++i) {
        const uint8_t* pkRecord = p_krEntry.Component(i);
        if (pkRecord == nullptr ||
            ObjClothTail(pkRecord, reinterpret_cast<const SCompHead*>(pkRecord)->m_iType) == nullptr) {
            continue;
        }
        SClothCall xCall;
        xCall.m_pkObject = &p_krEntry;
        xCall.m_iComponent = i;
        xCall.m_pxInstance = &xInstance;
        const float afWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(xCall.m_afMatrix, afWorld, sizeof afWorld);
        xCall.m_pvbEvaluated = &vbEvaluated;
        // Both draws share the call record, instance and flags; only the time differs, by 80000,
        // so the second continues from the state the first left.
        s_xRenderer.RenderClothAt(xCall, false, 1000000);
        s_xRenderer.RenderClothAt(xCall, false, 1080000);
    }
    ObjPoses().clear();
}

// A whole file into a bank of a fresh arena; released afterwards.
void FuzzFile(const uint8_t* p_pkData, size_t p_iSize, bool p_bAnim)
{
    // The block is allocated once and reused by later inputs; only the arena laid over it is new
    // each time.
    static std::vector<uint8_t> s_viBlock(1u << 20);
    CObjArena xArena;
    xArena.Init(s_viBlock.data(), s_viBlock.size());
    auto* pxBank = new (xArena.Alloc(sizeof(SBankHeader))) SBankHeader();
    // One object and one animation slot in an empty 1 MiB arena must fit, so failure here cannot
    // be blamed on the input.
    if (!CreateBankTables(xArena, *pxBank, 1, 1)) {
        __builtin_trap();
    }
    // Taken after the bank and its tables are in place, since those stay until the end; only what
    // loading adds has to disappear again.
    const auto vxBefore = xArena.Ranges();
    CMemChannel xChannel;
    xChannel.SetData(static_cast<int32_t>(p_iSize), p_pkData);
    CUOFFileReader xReader;
    // Nothing has been taken from the arena since the snapshot, so this return and the next need
    // no comparison.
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
        // The result is ignored on purpose: the release follows either way, so a load that stops
        // halfway must leave an entry that can still be released.
        LoadAnimEntry(xArena, rxAnim, xHead.m_iKind, xHead.m_sName.c_str(), xHead.m_iFrames, xSource, *pxBank);
        ReleaseAnimEntry(xArena, rxAnim);
    } else {
        auto& rxEntry = *pxBank->m_xObjects.At<CGeneralObject>(0);
        // Only an entry that loaded is walked and drawn, but the release below also runs after a
        // failed load.
        if (LoadObjectEntry(xArena, rxEntry, xHead.m_iKind, xSource, *pxBank)) {
            FuzzWalkEntry(rxEntry);
            FuzzCloth(rxEntry);
        }
        ReleaseObjectEntry(xArena, rxEntry);
    }
    // Must come before the comparison, or materials still held by the bank would count as a leak.
    CMaterialDefTable::Release(xArena, *pxBank);
    if (xArena.Ranges() != vxBefore) {
        __builtin_trap();
    }
}

void FuzzImage(const uint8_t* p_pkData, size_t p_iSize)
{
    // The check gets a writable pointer, while libFuzzer forbids changing its input, hence the
    // copy. The entries are used in place, so it must outlive the walk.
    std::vector<uint8_t> viImage(p_pkData, p_pkData + p_iSize);
    uint64_t iBad = 0;
    if (!CheckBankImage(viImage.data(), viImage.size(), iBad)) {
        return;
    }
    const auto& krBank = *reinterpret_cast<const SBankHeader*>(viImage.data());
    // A count alone is not enough: a table with no first entry is skipped whatever its count says.
    for (int32_t i = 0; i < krBank.m_xObjects.m_iCount && !krBank.m_xObjects.m_xFirst.IsNone(); ++i) {
        FuzzWalkEntry(*krBank.m_xObjects.At<CGeneralObject>(i));
        FuzzCloth(*krBank.m_xObjects.At<CGeneralObject>(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iMode = xIn.Byte();
    const uint8_t iVersion = xIn.Byte();
    const uint8_t iFrames = xIn.Byte();
    // A mode byte of 2 gives an object file, 4 an animation file, 6 an image and 0 or 1 a
    // component. Bit 0 matters only for components, and the three choice bytes are consumed in
    // every mode.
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
    // The version is folded into 0 to 7; a byte of 13 gives 5.
    CObjPayload xPayload(xArc.Arc(), static_cast<uint32_t>(xIn.RestSize()), iVersion % 8);
    const SObjReadResult xResult =
        (iMode & 1) != 0 ? ReadAnimComponent(xArena, xPayload, iFrames) : ReadObjComponent(xArena, xPayload);
    // A record comes back only with this result; any other result carrying one is a fault, as
    // nobody would release it.
    if (xResult.m_eResult == EObjRead::kRecord) {
        FuzzWalk(xArena, xResult.m_pRecord);
    } else if (xResult.m_pRecord != nullptr) {
        __builtin_trap();
    }
    // Holds for refused payloads too: a reader that gives up must return everything it had
    // allocated.
    if (xArena.Ranges() != vxBefore) {
        __builtin_trap();
    }
    return 0;
}
