/*
 * Backs the object description tests with an arena on heap memory and several routes for filling
 * it from writer-made bytes. ReadPayload runs one bare component payload through the object or
 * animation reader. LoadObjFile and LoadAnimFile walk a file's chunks themselves and append the
 * results to an entry, while CLoadBench passes the opened file to the loader together with a bank.
 * The file routes all open the bytes through SObjFile and read the head before any chunk, because
 * kind and frame count come from it. Separate helpers compute bone matrices and build animation
 * records directly in an arena.
 */
#include "ObjDescTestSupport.h"

#include "veskGfx/veskObjLoader.h"

#include "qor/qorMemChannel.h"
#include "qor/qorUOFReader.h"
#include "testing/tlByteStream.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"

#include <cmath>
#include <cstring>

using namespace Vesk;

namespace objtest {

// The block starts as 0xCD bytes, not zeros, so a field nobody wrote is unlikely to pass for a
// valid zero. The arena works inside the vector's buffer, so the vector must not be resized after
// Init.
CHeapArena::CHeapArena(uint32_t p_iBytes) : m_viBlock(p_iBytes, 0xCD)
{
    m_xArena.Init(m_viBlock.data(), m_viBlock.size());
}

SObjReadResult ReadPayload(CObjArena& p_rxArena, const tltest::ObjBytes& p_krPayload, int32_t p_iVersion,
                           int32_t p_iFrames)
{
    tltest::ByteStream xStream(p_krPayload);
    YArc xArc;
    xArc.OpenRead(&xStream);
    // A bare payload has no chunk header, so its size and version are supplied here. The size is
    // what the reader can check counts against.
    CObjPayload xIn(xArc, static_cast<uint32_t>(p_krPayload.size()), p_iVersion);
    if (p_iFrames < 0) {
        return ReadObjComponent(p_rxArena, xIn);
    }
    return ReadAnimComponent(p_rxArena, xIn, static_cast<uint32_t>(p_iFrames));
}

// Self-relative fields must lie in the arena, so the new array is filled
// in place and then named by the old field.
bool AddComponent(CObjArena& p_rxArena, SRelArray& p_rxComponents, const uint8_t* p_pkRecord)
{
    // The count is used only when the array has a first element. With two references present, 4 *
    // 3 = 12 bytes are allocated, slots 0 and 1 are refilled and slot 2 takes the new record. If
    // the allocation fails, the old array is left as it was.
    const int32_t iOld = p_rxComponents.m_xFirst.IsNone() ? 0 : p_rxComponents.m_iCount;
    auto* pxNew = reinterpret_cast<SRelRef*>(p_rxArena.Alloc(4ull * static_cast<uint64_t>(iOld + 1)));
    if (pxNew == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < iOld; ++i) {
        // A self-relative reference depends on its own address, so each target is resolved and set
        // again; copying the raw bytes would make it point elsewhere.
        pxNew[i].Set(SelfRelPtr::GetItem4(p_rxComponents, i)->Get());
    }
    pxNew[iOld].Set(p_pkRecord);
    // The old block may go only now, after its references have been read.
    p_rxArena.FreeArray(p_rxComponents, 4);
    p_rxComponents.m_xFirst.Set(pxNew);
    p_rxComponents.m_iCount = iOld + 1;
    return true;
}

namespace {

// Keeps the channel beside the reader opened on its address. The channel is declared first, so it
// is destroyed after the reader.
struct SObjFile
{
    CMemChannel m_xChannel;
    CUOFFileReader m_xReader;

    bool Open(const tltest::ObjBytes& p_krFile)
    {
        m_xChannel.SetData(static_cast<int32_t>(p_krFile.size()), p_krFile.data());
        return m_xReader.Open(&m_xChannel, CUOFFileReader::kiFull, true);
    }
};

bool ObjAddMarker(CObjArena& p_rxArena, SRelArray& p_rxMarkers, const SMarker& p_krMarker)
{
    const int32_t iOld = p_rxMarkers.m_xFirst.IsNone() ? 0 : p_rxMarkers.m_iCount;
    uint8_t* pNew = p_rxArena.Alloc(sizeof(SMarker) * static_cast<uint64_t>(iOld + 1));
    if (pNew == nullptr) {
        return false;
    }
    if (iOld > 0) {
        // Markers are moved as plain bytes, unlike the component references, which have to be set
        // one by one.
        std::memcpy(pNew, p_rxMarkers.m_xFirst.Get(), static_cast<size_t>(iOld) * sizeof(SMarker));
    }
    std::memcpy(pNew + iOld * sizeof(SMarker), &p_krMarker, sizeof(SMarker));
    p_rxArena.FreeArray(p_rxMarkers, sizeof(SMarker));
    p_rxMarkers.m_xFirst.Set(pNew);
    p_rxMarkers.m_iCount = iOld + 1;
    return true;
}

}  // namespace

bool LoadObjFile(CObjArena& p_rxArena, const tltest::ObjBytes& p_krFile, CGeneralObject& p_rxEntry)
{
    SObjFile xFile;
    if (!xFile.Open(p_krFile)) {
        return false;
    }
    CUOFReadChunk* pxRoot = xFile.m_xReader.GetRoot();
    CObjPayload xHeadIn = CObjPayload::ForChunk(xFile.m_xReader, *pxRoot);
    SObjFileHead xHead;
    if (!ReadObjFileHead(xHeadIn, xHead, nullptr, nullptr)) {
        return false;
    }
    p_rxEntry.m_iKind = xHead.m_iKind;
    bool bAll = true;
    for (int32_t i = 0; i < pxRoot->NumSubChunks(); ++i) {
        CUOFReadChunk* pxChunk = pxRoot->GetSubChunk(i);
        CObjPayload xIn = CObjPayload::ForChunk(xFile.m_xReader, *pxChunk);
        if (pxChunk->GetTag() == CFourCC("GOwp")) {
            // The read stands left of && so that it still runs after an earlier chunk has failed;
            // one failure keeps bAll false to the end.
            bAll = ReadPointBlock(p_rxArena, xIn, p_rxEntry.m_xPoints) && bAll;
        } else if (pxChunk->GetTag() == CFourCC("GObb")) {
            bAll = ReadBoundingBox(xIn, p_rxEntry.m_vBoxOrigin, p_rxEntry.m_vBoxSize) && bAll;
        } else if (pxChunk->GetTag() == CFourCC("GOco")) {
            SObjReadResult xResult = ReadObjComponent(p_rxArena, xIn);
            if (xResult.m_eResult == EObjRead::kRecord) {
                bAll = AddComponent(p_rxArena, p_rxEntry.m_xComponents, xResult.m_pRecord) && bAll;
            } else if (xResult.m_eResult == EObjRead::kMarker) {
                bAll = ObjAddMarker(p_rxArena, p_rxEntry.m_xMarkers, xResult.m_xMarker) && bAll;
            } else {
                // A skipped component does not count as a failure. Chunks with other tags are
                // passed over and leave the result unchanged.
                bAll = xResult.m_eResult == EObjRead::kSkipped && bAll;
            }
        }
    }
    return bAll;
}

bool LoadAnimFile(CObjArena& p_rxArena, const tltest::ObjBytes& p_krFile, SAnimEntry& p_rxEntry)
{
    SObjFile xFile;
    if (!xFile.Open(p_krFile)) {
        return false;
    }
    CUOFReadChunk* pxRoot = xFile.m_xReader.GetRoot();
    CObjPayload xHeadIn = CObjPayload::ForChunk(xFile.m_xReader, *pxRoot);
    SObjFileHead xHead;
    if (!ReadObjFileHead(xHeadIn, xHead, &p_rxArena, &p_rxEntry.m_xName)) {
        return false;
    }
    p_rxEntry.m_iKind = xHead.m_iKind;
    p_rxEntry.m_iFrameCount = xHead.m_iFrames;
    bool bAll = true;
    for (int32_t i = 0; i < pxRoot->NumSubChunks(); ++i) {
        CObjPayload xIn = CObjPayload::ForChunk(xFile.m_xReader, *pxRoot->GetSubChunk(i));
        SObjReadResult xResult = ReadAnimComponent(p_rxArena, xIn, xHead.m_iFrames);
        // Stricter than the object route: every sub-chunk is read as an animation component
        // whatever its tag, and a skipped one makes the result false. Later chunks are still read
        // and appended.
        bAll = xResult.m_eResult == EObjRead::kRecord &&
               AddComponent(p_rxArena, p_rxEntry.m_xComponents, xResult.m_pRecord) && bAll;
    }
    return bAll;
}

CLoadBench::CLoadBench()
{
    // The bank header lies in the arena like its tables, so Ranges() taken on a new bench already
    // includes them.
    m_pxBank = new (m_xArena.Get().Alloc(sizeof(SBankHeader))) SBankHeader();
    CreateBankTables(m_xArena.Get(), *m_pxBank, 4, 4);
}

bool CLoadBench::LoadObject(const tltest::ObjBytes& p_krFile, const char* p_pkName)
{
    SObjFile xFile;
    if (!xFile.Open(p_krFile)) {
        return false;
    }
    CUOFReadChunk* pxRoot = xFile.m_xReader.GetRoot();
    CObjPayload xHeadIn = CObjPayload::ForChunk(xFile.m_xReader, *pxRoot);
    SObjFileHead xHead;
    // The loader needs the kind from the head, so a head that cannot be read ends the load before
    // the entry is touched.
    return ReadObjFileHead(xHeadIn, xHead, nullptr, nullptr) &&
           LoadObjectEntry(Arena(), Entry(), xHead.m_iKind, {xFile.m_xReader, *pxRoot, p_pkName}, *m_pxBank);
}

bool CLoadBench::LoadAnim(const tltest::ObjBytes& p_krFile)
{
    SObjFile xFile;
    if (!xFile.Open(p_krFile)) {
        return false;
    }
    CUOFReadChunk* pxRoot = xFile.m_xReader.GetRoot();
    CObjPayload xHeadIn = CObjPayload::ForChunk(xFile.m_xReader, *pxRoot);
    SObjFileHead xHead;
    if (!ReadObjFileHead(xHeadIn, xHead, nullptr, nullptr)) {
        return false;
    }
    return LoadAnimEntry(Arena(), Anim(), xHead.m_iKind, xHead.m_sName.c_str(), xHead.m_iFrames,
                         {xFile.m_xReader, *pxRoot, "test.goa"}, *m_pxBank);
}

Mat4 MulRows(const Mat4& p_krA, const Mat4& p_krB)
{
    Mat4 xOut;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            for (int32_t k = 0; k < 4; ++k) {
                // Sums build on the default-constructed matrix, which therefore has to start as
                // zeros; BoneWorld relies on the same for the elements it leaves unset.
                xOut.At(r, c) += p_krA.At(r, k) * p_krB.At(k, c);
            }
        }
    }
    return xOut;
}

Mat4 BoneWorld(const std::vector<SBoneSpec>& p_krChain)
{
    Mat4 xWorld;
    xWorld.SetIdentity();
    for (const SBoneSpec& krBone : p_krChain) {
        const float fCos = std::cos(krBone.m_fAngle), fSin = std::sin(krBone.m_fAngle);
        // The sign scales the first three columns, translation included, and leaves the last
        // column alone. For x = 2 and a negative mirror, the bottom row becomes (-2, -1, 0, 1).
        const float fSign = krBone.m_fMirror < 0.0f ? -1.0f : 1.0f;
        Mat4 xLocal;
        xLocal.At(0, 0) = fCos * fSign;
        xLocal.At(0, 1) = -fSin * fSign;
        xLocal.At(1, 0) = fSin * fSign;
        xLocal.At(1, 1) = fCos * fSign;
        xLocal.At(2, 2) = fSign;
        xLocal.At(3, 0) = krBone.m_fTx * fSign;
        xLocal.At(3, 1) = fSign;
        xLocal.At(3, 3) = 1.0f;
        // Translation sits in the bottom row, so vectors are rows and the child's local goes on
        // the left: root then child gives child * root.
        xWorld = MulRows(xLocal, xWorld);
    }
    return xWorld;
}

const SSkeletonAnimRec* TurningAnim(CObjArena& p_rxArena, uint32_t p_iFrames)
{
    auto* pxAnim = reinterpret_cast<SSkeletonAnimRec*>(p_rxArena.Alloc(sizeof(SSkeletonAnimRec)));
    // Arena memory is not assumed to be zero, so the whole record is cleared before single fields
    // are set.
    std::memset(static_cast<void*>(pxAnim), 0, sizeof(SSkeletonAnimRec));
    pxAnim->m_xHead.m_iType = ObjType::kSkeletonAnim;
    pxAnim->m_xRoot.m_iKeyKind = 2;
    pxAnim->m_xRoot.m_xChildren.SetEmpty();
    pxAnim->m_iFrameCount = p_iFrames;
    uint8_t* pcKeys = p_rxArena.Alloc(16u * p_iFrames);
    for (uint32_t k = 0; k < p_iFrames; ++k) {
        // A quaternion holds half the turn: key 1 turns by 20 degrees, so its z and w are sin 10°
        // = 0.174 and cos 10° = 0.985.
        const float fHalf = 0.5f * 20.0f * float(k) * 3.14159265f / 180.0f;
        const float afKey[4] = {0.0f, 0.0f, std::sin(fHalf), std::cos(fHalf)};
        std::memcpy(pcKeys + 16 * k, afKey, sizeof afKey);
    }
    pxAnim->m_xRoot.m_xKeys.Set(pcKeys);
    return pxAnim;
}

const CGFXAnimBinding* AnimBinding(CObjArena& p_rxArena, int32_t p_iComponent, const SSkeletonAnimRec* p_pkAnim,
                                   int32_t p_iFrames)
{
    auto* pxBinding = reinterpret_cast<CGFXAnimBinding*>(p_rxArena.Alloc(sizeof(CGFXAnimBinding)));
    pxBinding->m_xOwner.SetNone();
    if (!p_rxArena.AllocArray(pxBinding->m_xTracks, 40, int32_t(sizeof(STrackRef)))) {
        return nullptr;
    }
    // Every track is set to none first, so that only the chosen one names an animation.
    // p_iComponent must lie in 0..39.
    for (int32_t i = 0; i < 40; ++i) {
        STrackRef* pxTrack = pxBinding->m_xTracks.At<STrackRef>(i);
        pxTrack->m_xAnim.SetNone();
        pxTrack->m_iFrames = 0;
    }
    pxBinding->m_xTracks.At<STrackRef>(p_iComponent)->m_xAnim.Set(p_pkAnim);
    pxBinding->m_xTracks.At<STrackRef>(p_iComponent)->m_iFrames = p_iFrames;
    return pxBinding;
}

}  // namespace objtest
