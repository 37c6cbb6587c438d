// The "ObjInfo" record of a player: an int32 chunk count, then per chunk an
// int32 type and its data: 1 id, 2 slot id, 16 team id (one int32 each);
// 4 the attribute set's packed form and 8 the tech-tree definition, each
// behind an int32 size (-1 for attributes: the player has no set).
#include "qor/qorMemChannel.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemObjUpdateStats.h"
#include "zem/zemPlayerBase.h"

#include <cstring>
#include <vector>

namespace ZEM {

namespace {

// Counts, types, ids and sizes each take one such word. They are copied with memcpy, so a word may
// start at any address, and in the machine's own byte order.
constexpr int32_t kiWordBytes = 4;
// The order in which the writer puts the chunks.
constexpr uint32_t kadwChunkOrder[] = {CPlayerBase::UF_ID, CPlayerBase::UF_SlotID, CPlayerBase::UF_TeamID,
                                       CPlayerBase::UF_Attribs, CPlayerBase::UF_TechTree};

// Compares whole values, not bits. An unknown type 3 would otherwise add the bits of 1 and 2 to
// the result of ReadObjInfo, as if id and slot id had arrived.
bool IsChunkType(uint32_t p_dwType)
{
    for (uint32_t dwChunk : kadwChunkOrder) {
        if (dwChunk == p_dwType) {
            return true;
        }
    }
    return false;
}

bool GetWord(const uint8_t* p_pkData, int32_t p_iLength, int32_t p_iAt, int32_t& po_riValue)
{
    // Subtracting avoids the overflow that p_iAt + 4 could have. With length 10, offset 6 leaves 4
    // bytes and passes, while offset 7 fails and leaves po_riValue as it was.
    if (p_iAt < 0 || p_iLength - p_iAt < kiWordBytes) {
        return false;
    }
    std::memcpy(&po_riValue, p_pkData + p_iAt, kiWordBytes);
    return true;
}

// Does no bounds check: WriteObjInfo compares the full size with the capacity before the first
// call.
void PutWord(uint8_t*& p_rpCursor, int32_t p_iValue)
{
    std::memcpy(p_rpCursor, &p_iValue, kiWordBytes);
    p_rpCursor += kiWordBytes;
}

// The size word stands in front of the definition, so the definition is written to memory first to
// learn its length.
std::vector<uint8_t> TechTreeDefBytes(Vesk::CTechTreeDef& p_rxDef)
{
    CMemChannel xMemory;
    YArc xArc;
    xArc.OpenWrite(&xMemory);
    p_rxDef.DoYArc(xArc);
    xArc.Close();
    return std::vector<uint8_t>(xMemory.GetData(), xMemory.GetData() + xMemory.GetSize());
}

}  // namespace

// Returns the mask of known chunk types that were read, or 0 without a usable count. When a chunk
// is cut short, the earlier ones stay applied and reported. With id and slot id, iAt goes from 4
// to 12 to 20, the end of a 20-byte message.
uint32_t CPlayerBase::ReadObjInfo(const uint8_t* p_pkData, int32_t p_iLength)
{
    int32_t iCount = 0;
    if (p_pkData == nullptr || !GetWord(p_pkData, p_iLength, 0, iCount) || iCount < 0) {
        LogPrint(kpkPlayerBaseChannel, kiLogWarn, "ObjInfo message without chunk count");
        return 0;
    }
    uint32_t dwMet = 0;
    int32_t iAt = kiWordBytes;
    for (int32_t i = 0; i < iCount; ++i) {
        int32_t iType = 0;
        int32_t iUsed = 0;
        // The type word is checked first, so the length handed to the chunk reader cannot be
        // negative.
        if (!GetWord(p_pkData, p_iLength, iAt, iType) ||
            !ReadObjInfoChunk(static_cast<uint32_t>(iType), p_pkData + iAt + kiWordBytes, p_iLength - iAt - kiWordBytes,
                              iUsed)) {
            LogPrint(kpkPlayerBaseChannel, kiLogWarn, "ObjInfo message ends inside chunk %d of %d", i, iCount);
            break;
        }
        // iUsed leaves out the type word, which is added here.
        iAt += kiWordBytes + iUsed;
        dwMet |= IsChunkType(static_cast<uint32_t>(iType)) ? static_cast<uint32_t>(iType) : 0u;
    }
    return dwMet;
}

// po_riUsed receives the bytes taken after the type word. False means that the data is too short
// and ends the whole message, since the start of the next chunk is then unknown.
bool CPlayerBase::ReadObjInfoChunk(uint32_t p_dwType, const uint8_t* p_pkData, int32_t p_iLength, int32_t& po_riUsed)
{
    po_riUsed = 0;
    int32_t iValue = 0;
    if (p_dwType == UF_ID || p_dwType == UF_SlotID || p_dwType == UF_TeamID) {
        if (!GetWord(p_pkData, p_iLength, 0, iValue)) {
            return false;
        }
        po_riUsed = kiWordBytes;
        CPlayerInfoStat::Get().AddSize(p_dwType, kiWordBytes);
        if (p_dwType == UF_ID) {
            m_iID = iValue;
        } else if (p_dwType == UF_SlotID) {
            m_xSlotID = CPlayerSlotID(iValue);
        } else {
            m_iTeamID = iValue;
        }
        return true;
    }
    if (p_dwType == UF_Attribs || p_dwType == UF_TechTree) {
        return ReadSizedChunk(p_dwType, p_pkData, p_iLength, po_riUsed);
    }
    // Only the type word is taken: the next word is read as the next type.
    LogPrint(kpkPlayerBaseChannel, kiLogWarn, "unknown chunk type in ObjInfo message: %x", p_dwType);
    return true;
}

bool CPlayerBase::ReadSizedChunk(uint32_t p_dwType, const uint8_t* p_pkData, int32_t p_iLength, int32_t& po_riUsed)
{
    int32_t iSize = 0;
    if (!GetWord(p_pkData, p_iLength, 0, iSize)) {
        return false;
    }
    po_riUsed = kiWordBytes;
    // This test must come before the check for negative sizes, which would take the marker for a
    // broken message. It holds for attributes alone; a tech-tree chunk with that size is refused.
    if (p_dwType == UF_Attribs && iSize == kiNoAttribs) {
        DoneAttribs();
        return true;
    }
    // GetWord has succeeded, so at least 4 bytes are there and the difference is not negative.
    // With 20 bytes left, a size of up to 16 is accepted.
    if (iSize < 0 || iSize > p_iLength - kiWordBytes) {
        return false;
    }
    // Counted before the contents are parsed, so a damaged attribute set is logged and stepped
    // over by its stated size, and the chunks behind it can still be read.
    po_riUsed += iSize;
    const uint8_t* pkChunk = p_pkData + kiWordBytes;
    CPlayerInfoStat::Get().AddSize(p_dwType, iSize);
    if (p_dwType == UF_Attribs) {
        if (m_pxAttribs == nullptr) {
            InitAttribs();
        }
        if (m_pxAttribs == nullptr || m_pxAttribs->ReadPacked(pkChunk, iSize) < 0) {
            LogPrint(kpkPlayerBaseChannel, kiLogWarn, "ObjInfo attributes of player %d are damaged", m_iID);
        }
        return true;
    }
    CMemChannel xMemory;
    xMemory.SetData(iSize, pkChunk);
    YArc xArc;
    xArc.OpenRead(&xMemory);
    m_xTechTreeDef.DoYArc(xArc);
    // The definition was read in directly, so the tree built from the old one must not be used
    // again.
    m_bTreeValid = false;
    return true;
}

// With a null buffer it returns the size needed and changes nothing; otherwise it returns the
// bytes written, or -1 when the capacity is too small. Id and slot id together need 4 + 8 + 8 = 20
// bytes.
int32_t CPlayerBase::WriteObjInfo(uint32_t p_dwFlags, uint8_t* po_pOut, int32_t p_iCapacity, bool p_bClearChanges)
{
    // Bits outside UF_All are dropped, so the chunk count covers only chunks that the loop below
    // can write.
    const uint32_t dwFlags = p_dwFlags & UF_All;
    const std::vector<uint8_t> vTechTree =
        (dwFlags & UF_TechTree) != 0 ? TechTreeDefBytes(m_xTechTreeDef) : std::vector<uint8_t>();
    const int32_t iAttribBytes = m_pxAttribs != nullptr ? m_pxAttribs->WritePacked(0xFFFFFFFFu, nullptr, 0) : 0;
    int32_t iSize = kiWordBytes;
    int32_t iCount = 0;
    for (uint32_t dwChunk : kadwChunkOrder) {
        if ((dwFlags & dwChunk) != 0) {
            ++iCount;
            // Two words for each chunk: the type, then either the value itself or the size of the
            // data that follows.
            iSize += 2 * kiWordBytes;
        }
    }
    iSize += (dwFlags & UF_Attribs) != 0 ? iAttribBytes : 0;
    iSize += static_cast<int32_t>(vTechTree.size());
    if (po_pOut == nullptr) {
        return iSize;
    }
    // Checked before the first word goes out, so a buffer that is too small stays untouched.
    if (p_iCapacity < iSize) {
        return -1;
    }
    uint8_t* pCursor = po_pOut;
    PutWord(pCursor, iCount);
    for (uint32_t dwChunk : kadwChunkOrder) {
        if ((dwFlags & dwChunk) == 0) {
            continue;
        }
        PutWord(pCursor, static_cast<int32_t>(dwChunk));
        if (dwChunk == UF_ID) {
            PutWord(pCursor, m_iID);
        } else if (dwChunk == UF_SlotID) {
            PutWord(pCursor, m_xSlotID.Get());
        } else if (dwChunk == UF_TeamID) {
            PutWord(pCursor, m_iTeamID);
        } else if (dwChunk == UF_Attribs) {
            // A missing set is sent as the marker and an empty one by its real size, so the reader
            // can tell them apart.
            PutWord(pCursor, m_pxAttribs != nullptr ? iAttribBytes : kiNoAttribs);
            if (m_pxAttribs != nullptr) {
                pCursor += m_pxAttribs->WritePacked(0xFFFFFFFFu, pCursor, iAttribBytes);
            }
        } else {
            PutWord(pCursor, static_cast<int32_t>(vTechTree.size()));
            if (!vTechTree.empty()) {
                std::memcpy(pCursor, vTechTree.data(), vTechTree.size());
                pCursor += vTechTree.size();
            }
            // The definition's bytes were taken at the top, so clearing cannot change what is
            // sent. A call that only asks for the size has returned by now and leaves the change
            // lists alone.
            if (p_bClearChanges) {
                m_xTechTreeDef.ClearChangeLists();
            }
        }
    }
    return iSize;
}

}  // namespace ZEM
