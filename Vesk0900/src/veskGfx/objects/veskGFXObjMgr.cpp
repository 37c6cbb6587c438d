/*
 * Loads object and animation files into memory banks and hands out numbers that resolve to their
 * records. One address window holds an arena at its base, followed by room for bank images read
 * from disk. CreateArena or AddImage must supply a bank first; LoadObject and RegisterAnim then
 * take entries from the last one, and GetObject and GetAnim turn a number back into an address.
 * Two name tables map keys to numbers, so a key loaded again keeps its number. Release hooks run
 * before an object record is refilled or the arena is reset, because caches elsewhere depend on
 * record addresses.
 */
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskObjImageCheck.h"
#include "veskGfx/objects/veskObjWindow.h"
#include "veskGfx/veskObjLoader.h"
#include "veskGfx/veskObjMaterials.h"
#include "veskGfx/veskObjReaders.h"

#include "qor/qorMemChannel.h"
#include "qor/qorUOFReader.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

namespace Vesk {

namespace {

// Room for images after the arena; less on 32-bit address spaces.
constexpr uint64_t kiImageRoom = sizeof(void*) == 8 ? (1ull << 30) : (256ull << 20);

// Rounds up to whole pages, the unit in which the window is committed. With 4096-byte pages 5000
// becomes 8192, while 0 stays 0, which CreateArena relies on to refuse an empty arena.
uint64_t RoundUp(uint64_t p_iBytes)
{
    const uint64_t iPage = CObjWindow::PageBytes();
    return (p_iBytes + iPage - 1) / iPage * iPage;
}

bool ReadWholeFile(const char* p_pkPath, std::vector<uint8_t>& po_rviBytes)
{
    FILE* pxFile = yfopen(p_pkPath, "rb");
    if (pxFile == nullptr) {
        return false;
    }
    po_rviBytes.clear();
    uint8_t aiChunk[65536];
    size_t iRead = 0;
    // The size is tested before a chunk is appended, so the result stays below 1 GiB plus one
    // chunk. That keeps the callers' cast of the size to int32_t in range.
    while ((iRead = std::fread(aiChunk, 1, sizeof aiChunk, pxFile)) > 0 && po_rviBytes.size() < (1u << 30)) {
        po_rviBytes.insert(po_rviBytes.end(), aiChunk, aiChunk + iRead);
    }
    yfclose(pxFile);
    return true;
}

// An open object or animation file: its bytes, reader and root header.
struct SOpenFile
{
    // Members are destroyed in reverse order, so the bytes outlive the channel and the reader set
    // up on them.
    std::vector<uint8_t> m_viBytes;
    CMemChannel m_xChannel;
    CUOFFileReader m_xReader;
    SObjFileHead m_xHead;
};

}  // namespace

// The window object exists from construction on, so the methods use the pointer unchecked and test
// only its base address.
CGFXObjMgr::CGFXObjMgr() : m_pxWindow(std::make_unique<CObjWindow>()) {}

CGFXObjMgr::~CGFXObjMgr()
{
    // The bank pointers refer into the window and own nothing; clearing them frees no records.
    m_vxImages.clear();
    m_vpxBanks.clear();
    m_xObjectNames.Clear();
    m_xAnimNames.Clear();
}

void CGFXObjMgr::OnInit(CModuleParam* p_pxParam)
{
    const auto* pkParam = dynamic_cast<const CGfxObjMgrParam*>(p_pxParam);
    // Stands in when the parameter is null or of another type; the owner is kept if there is one.
    const CGfxObjMgrParam xDefault(p_pxParam != nullptr ? p_pxParam->m_pxOwner : nullptr, 0, kiDefaultArenaKB, "");
    if (pkParam == nullptr) {
        pkParam = &xDefault;
    }
    // The result is not tested: the module starts even without a bank, and later loads then fail
    // in LastBank.
    AddBank(pkParam->m_iArenaKB, pkParam->m_sImage.c_str(), 0, kiObjects, kiAnims);
    SetState(kiStarted);
}

uint8_t* CGFXObjMgr::WindowBase() const
{
    return m_pxWindow->GetBase();
}

// An image name decides the case: the image is appended as a further bank and the size and table
// counts are ignored. Without a name a new arena replaces the banks there are.
bool CGFXObjMgr::AddBank(uint32_t p_iKB, const char* p_pkImage, uint32_t p_iOffset, int32_t p_iObjects,
                         int32_t p_iAnims)
{
    if (p_pkImage != nullptr && p_pkImage[0] != 0) {
        return AddImage(p_pkImage, p_iOffset);
    }
    return CreateArena(p_iKB, p_iObjects, p_iAnims);
}

bool CGFXObjMgr::CreateArena(uint32_t p_iKB, int32_t p_iObjects, int32_t p_iAnims)
{
    // Reset comes first, while the old window still stands, so that hooks can drop their
    // references and image pages are given back.
    Reset();
    m_vxImages.clear();
    m_vpxBanks.clear();
    // Widened before the multiplication, since a 32-bit product would wrap from 4194304 KB on.
    const uint64_t iBytes = RoundUp(static_cast<uint64_t>(p_iKB) * 1024u);
    // Arena and image room together must stay within INT32_MAX. An arena of 65536 KB on a 64-bit
    // build makes a window of 67108864 + 1073741824 = 1140850688 bytes.
    if (iBytes == 0 || iBytes + kiImageRoom > static_cast<uint64_t>(INT32_MAX)) {
        YLogHook::Log(kpkChannel, kiLogError, "arena of %u KB refused", p_iKB);
        return false;
    }
    m_vpxBanks.push_back(nullptr);
    const uint64_t iWindow = iBytes + kiImageRoom;
    // The whole window is reserved but only the arena part is committed. Marking the rest as used
    // keeps the arena from handing out addresses in the image room, which has no memory behind it
    // yet.
    if (!m_pxWindow->Reserve(iWindow) || !m_pxWindow->Commit(0, iBytes) ||
        !m_xArena.Init(m_pxWindow->GetBase(), iWindow) || !m_xArena.MarkUsed(iBytes, iWindow - iBytes)) {
        YLogHook::Log(kpkChannel, kiLogError, "arena window of %llu bytes not reserved",
                      static_cast<unsigned long long>(iWindow));
        m_pxWindow->Release();
        m_xArena.Init(nullptr, 0);
        return false;
    }
    m_iArenaBytes = iBytes;
    m_iImageEnd = iBytes;
    return InitLastBank(p_iObjects, p_iAnims);
}

// The header sits at the arena's base.
bool CGFXObjMgr::InitLastBank(int32_t p_iObjects, int32_t p_iAnims)
{
    // Works only on an arena with nothing allocated: the first block has to land on the base, and
    // any other address is refused.
    uint8_t* pHeader = m_xArena.Alloc(sizeof(SBankHeader));
    if (pHeader == nullptr || pHeader != m_xArena.GetBase() || m_vpxBanks.empty()) {
        return false;
    }
    auto* pxBank = new (pHeader) SBankHeader();
    // The index is the bank's position in m_vpxBanks; LoadObject puts it into the upper part of
    // the ids.
    pxBank->m_iBankIndex = static_cast<uint32_t>(m_vpxBanks.size() - 1);
    m_vpxBanks.back() = pxBank;
    return CreateBankTables(m_xArena, *pxBank, p_iObjects, p_iAnims);
}

bool CGFXObjMgr::AddImage(const char* p_pkImage, uint32_t p_iOffset)
{
    // The slot is taken before the file is opened, so bank numbers follow the order of the calls
    // even when an image fails. GetBank returns null for a failed one.
    m_vpxBanks.push_back(nullptr);
    const int32_t iIndex = NumBanks() - 1;
    FILE* pxFile = yfopen(p_pkImage, "rb");
    if (pxFile == nullptr || m_pxWindow->GetBase() == nullptr) {
        YLogHook::Log(kpkChannel, kiLogError, "can't open image: %s", p_pkImage);
        yfclose(pxFile);
        return false;
    }
    const uint64_t iRoom = m_pxWindow->GetSize() - m_iImageEnd;
    uint8_t* pAt = m_pxWindow->GetBase() + m_iImageEnd;
    uint64_t iBytes = 0;
    bool bFits = std::fseek(pxFile, static_cast<long>(p_iOffset), SEEK_SET) == 0;
    // Commit a page at a time, so that a large image stops at the window's end.
    while (bFits) {
        const uint64_t iPage = CObjWindow::PageBytes();
        if (iBytes + iPage > iRoom || !m_pxWindow->Commit(m_iImageEnd + iBytes, iPage)) {
            // No further page is available, so the image fits only if the file ends exactly here.
            bFits = std::fgetc(pxFile) == EOF;
            break;
        }
        const size_t iRead = std::fread(pAt + iBytes, 1, static_cast<size_t>(iPage), pxFile);
        iBytes += iRead;
        if (iRead < iPage) {
            break;
        }
    }
    yfclose(pxFile);
    uint64_t iBad = 0;
    // The bank is used in place, so the bytes must pass the check before they are treated as a
    // header.
    if (!bFits || iBytes < sizeof(SBankHeader) || !CheckBankImage(pAt, iBytes, iBad)) {
        YLogHook::Log(kpkChannel, kiLogError, bFits ? "image %s refused at offset %llu" : "image %s does not fit",
                      p_pkImage, static_cast<unsigned long long>(iBad));
        // The + 1 covers a page committed just before a read that returned nothing. With 4096-byte
        // pages, 8192 bytes read leave three pages committed, and RoundUp(8193) gives 12288.
        m_pxWindow->Decommit(m_iImageEnd, RoundUp(iBytes + 1));
        return false;
    }
    m_vxImages.push_back({m_iImageEnd, RoundUp(iBytes)});
    m_iImageEnd += RoundUp(iBytes);
    auto* pxBank = reinterpret_cast<SBankHeader*>(pAt);
    // The index from the file is replaced by the slot taken here, as new ids are built from it.
    pxBank->m_iBankIndex = static_cast<uint32_t>(iIndex);
    m_vpxBanks.back() = pxBank;
    return true;
}

// True announces that the records go away as a whole, false that one object entry is about to be
// refilled.
void CGFXObjMgr::NotifyRelease(bool p_bReset)
{
    for (const ReleaseHook& krHook : m_vfReleaseHooks) {
        krHook(p_bReset);
    }
}

// Ends in one of two states. If images were loaded, no bank remains and one must be added before
// the next load; otherwise the arena bank is rebuilt empty. Ids and record pointers from before
// are stale in both cases.
void CGFXObjMgr::Reset()
{
    // The object renderer's hook empties the resolved materials and the
    // caches keyed by record addresses; without one they stay.
    if (m_vfReleaseHooks.empty()) {
        YLogHook::Log(kpkChannel, kiLogInfo, "Reset: no object renderer, resolved materials are kept");
    }
    NotifyRelease(true);
    m_xObjectNames.Clear();
    m_xAnimNames.Clear();
    if (m_pxWindow->GetBase() == nullptr) {
        return;
    }
    m_xArena.Init(m_pxWindow->GetBase(), m_pxWindow->GetSize());
    // Init forgets the earlier reservation, so the image room has to be withheld from the arena
    // again.
    m_xArena.MarkUsed(m_iArenaBytes, m_pxWindow->GetSize() - m_iArenaBytes);
    if (!m_vxImages.empty()) {
        for (const SImage& rkImage : m_vxImages) {
            m_pxWindow->Decommit(rkImage.m_iOffset, rkImage.m_iBytes);
        }
        m_vxImages.clear();
        m_vpxBanks.clear();
        m_iImageEnd = m_iArenaBytes;
        return;
    }
    if (m_vpxBanks.empty()) {
        m_vpxBanks.push_back(nullptr);
    }
    // Slots past the first come from images that failed, since a loaded one would have taken the
    // branch above.
    m_vpxBanks.resize(1);
    m_iImageEnd = m_iArenaBytes;
    InitLastBank(kiObjects, kiAnims);
}

SBankHeader* CGFXObjMgr::GetBank(int32_t p_iBank) const
{
    return p_iBank >= 0 && p_iBank < NumBanks() ? m_vpxBanks[static_cast<size_t>(p_iBank)] : nullptr;
}

// The low 16 bits of an id select the entry, the bits from kiBankShift up the bank. Negative ids,
// such as the -1 of a failed load, give null.
CGeneralObject* CGFXObjMgr::GetObject(int32_t p_iId) const
{
    const SBankHeader* pkBank = p_iId < 0 ? nullptr : GetBank(p_iId >> kiBankShift);
    const int32_t iEntry = p_iId & 0xFFFF;
    if (pkBank == nullptr || pkBank->m_xObjects.IsEmpty() || iEntry >= pkBank->m_xObjects.m_iCount) {
        return nullptr;
    }
    return pkBank->m_xObjects.At<CGeneralObject>(iEntry);
}

// An animation index carries no bank number: it refers to whichever bank is last at the time of
// the call.
SAnimEntry* CGFXObjMgr::GetAnim(int32_t p_iIndex) const
{
    const SBankHeader* pkBank = NumBanks() > 0 ? GetBank(NumBanks() - 1) : nullptr;
    if (pkBank == nullptr || p_iIndex < 0 || pkBank->m_xAnims.IsEmpty() || p_iIndex >= pkBank->m_xAnims.m_iCount) {
        return nullptr;
    }
    return pkBank->m_xAnims.At<SAnimEntry>(p_iIndex);
}

SBankHeader* CGFXObjMgr::LastBank(const char* p_pkWhat) const
{
    SBankHeader* pxBank = NumBanks() > 0 ? GetBank(NumBanks() - 1) : nullptr;
    if (pxBank == nullptr) {
        YLogHook::Log(kpkChannel, kiLogError, "no bank to load %s into", p_pkWhat);
    }
    return pxBank;
}

bool CGFXObjMgr::FullPath(const char* p_pkFile, YStr& po_rsPath) const
{
    if (!YConfinePath(m_sBasePath.c_str(), p_pkFile, po_rsPath)) {
        // A null name can arrive here, hence the substitute text for the log.
        YLogHook::Log(kpkChannel, kiLogError, "file name refused: %s", p_pkFile != nullptr ? p_pkFile : "(null)");
        return false;
    }
    return true;
}

// Gives the key an id, or finds its old one, and loads the file into that entry. Loading a known
// key again refills the same record, so ids already handed out show the new content. The id is
// returned even if the file itself can't be loaded; -1 means that no entry was available or the
// name was refused.
int32_t CGFXObjMgr::LoadObject(const char* p_pkKey, const char* p_pkFile)
{
    YStr sPath;
    // The name is checked before the table is touched, so a refused one uses up no entry.
    if (p_pkKey == nullptr || !FullPath(p_pkFile, sPath)) {
        return -1;
    }
    int32_t iId = -1;
    if (!m_xObjectNames.Find(p_pkKey, iId) || iId == -1) {
        SBankHeader* pxBank = LastBank(p_pkFile);
        if (pxBank == nullptr) {
            return -1;
        }
        if (pxBank->m_xObjects.IsEmpty() ||
            pxBank->m_iNextObject >= static_cast<uint32_t>(pxBank->m_xObjects.m_iCount)) {
            YLogHook::Log(kpkChannel, kiLogError, "object table full, %s not loaded", p_pkFile);
            return -1;
        }
        // In bank 0 with m_iNextObject at 5 this gives id 5 and leaves the counter at 6.
        iId = static_cast<int32_t>((pxBank->m_iBankIndex << kiBankShift) | pxBank->m_iNextObject++);
        m_xObjectNames.Set(p_pkKey, iId);
    }
    if (GetObject(iId) == nullptr) {
        YLogHook::Log(kpkChannel, kiLogError, "object id 0x%08x names no entry", static_cast<uint32_t>(iId));
        return -1;
    }
    OpenFile(iId, p_pkFile);
    return iId;
}

// The file's bytes and reader live only for this call, so LoadObjectFile has to finish with them
// before it returns.
bool CGFXObjMgr::OpenFile(int32_t p_iId, const char* p_pkFile)
{
    YStr sPath;
    if (!FullPath(p_pkFile, sPath)) {
        return false;
    }
    SOpenFile xFile;
    if (!ReadWholeFile(sPath.c_str(), xFile.m_viBytes)) {
        YLogHook::Log(kpkChannel, kiLogError, "can't open file: %s", sPath.c_str());
        return false;
    }
    xFile.m_xChannel.SetData(static_cast<int32_t>(xFile.m_viBytes.size()), xFile.m_viBytes.data());
    if (!xFile.m_xReader.Open(&xFile.m_xChannel, CUOFFileReader::kiFull, true) ||
        xFile.m_xReader.GetRoot() == nullptr) {
        YLogHook::Log(kpkChannel, kiLogError, "damaged file: %s", sPath.c_str());
        return false;
    }
    return LoadObjectFile(p_iId, xFile.m_xReader, p_pkFile);
}

bool CGFXObjMgr::LoadObjectFile(int32_t p_iId, CUOFFileReader& p_rxReader, const char* p_pkFile)
{
    CGeneralObject* pxEntry = GetObject(p_iId);
    SBankHeader* pxBank = GetBank(p_iId >> kiBankShift);
    CUOFReadChunk* pxRoot = p_rxReader.GetRoot();
    if (pxEntry == nullptr || pxBank == nullptr || pxRoot == nullptr) {
        return false;
    }
    CObjPayload xIn = CObjPayload::ForChunk(p_rxReader, *pxRoot);
    SObjFileHead xHead;
    if (!ReadObjFileHead(xIn, xHead, nullptr, nullptr)) {
        YLogHook::Log(kpkChannel, kiLogError, "damaged file: %s", p_pkFile);
        return false;
    }
    if (xHead.m_iFrames != 0) {
        // Only logged; loading goes on with the kind from the header.
        YLogHook::Log(kpkChannel, kiLogError, "Tried to load Anim as Object! (%s)\n", p_pkFile);
    }
    // Placed after the checks, so a damaged file leaves the caches alone, and before the load,
    // which changes the record they were built from.
    NotifyRelease(false);
    return LoadObjectEntry(m_xArena, *pxEntry, xHead.m_iKind, {p_rxReader, *pxRoot, p_pkFile}, *pxBank);
}

// Reads the file and its header before it looks up the key, so a missing or damaged file takes no
// table entry. A known key loads into its old index.
int32_t CGFXObjMgr::RegisterAnim(const char* p_pkKey, const char* p_pkFile)
{
    YStr sPath;
    if (p_pkKey == nullptr || !FullPath(p_pkFile, sPath)) {
        return -1;
    }
    SOpenFile xFile;
    if (!ReadWholeFile(sPath.c_str(), xFile.m_viBytes)) {
        YLogHook::Log(kpkChannel, kiLogError, "CGFXObjMgr::RegisterAnim(): File: '%s' not found", p_pkFile);
        return -1;
    }
    xFile.m_xChannel.SetData(static_cast<int32_t>(xFile.m_viBytes.size()), xFile.m_viBytes.data());
    CUOFReadChunk* pxRoot = nullptr;
    if (xFile.m_xReader.Open(&xFile.m_xChannel, CUOFFileReader::kiFull, true)) {
        pxRoot = xFile.m_xReader.GetRoot();
    }
    SBankHeader* pxBank = LastBank(p_pkFile);
    if (pxRoot == nullptr || pxBank == nullptr) {
        return -1;
    }
    CObjPayload xIn = CObjPayload::ForChunk(xFile.m_xReader, *pxRoot);
    if (!ReadObjFileHead(xIn, xFile.m_xHead, nullptr, nullptr)) {
        YLogHook::Log(kpkChannel, kiLogError, "damaged file: %s", p_pkFile);
        return -1;
    }
    int32_t iIndex = -1;
    if (!m_xAnimNames.Find(p_pkKey, iIndex)) {
        if (pxBank->m_xAnims.IsEmpty() || pxBank->m_iNextAnim >= static_cast<uint32_t>(pxBank->m_xAnims.m_iCount)) {
            YLogHook::Log(kpkChannel, kiLogError, "animation table full, %s not loaded", p_pkFile);
            return -1;
        }
        iIndex = static_cast<int32_t>(pxBank->m_iNextAnim++);
        m_xAnimNames.Set(p_pkKey, iIndex);
    }
    SAnimEntry* pxEntry = GetAnim(iIndex);
    if (pxEntry == nullptr) {
        return -1;
    }
    // The result is not passed on: the caller gets the index whether or not the entry could be
    // filled.
    LoadAnimEntry(m_xArena, *pxEntry, xFile.m_xHead.m_iKind, xFile.m_xHead.m_sName.c_str(), xFile.m_xHead.m_iFrames,
                  {xFile.m_xReader, *pxRoot, p_pkFile}, *pxBank);
    return iIndex;
}

}  // namespace Vesk
