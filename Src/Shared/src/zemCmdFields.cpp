/*
 * Moves single command fields through an archive, with one function for both directions that
 * follows the archive's state. Texts come with a one-byte or a four-byte length, and longer data
 * is read in steps, so memory grows with what arrives and not with the announced length. The
 * functions return only the archive, so callers learn of a failure from its state.
 */
#include "zem/zemCmdFields.h"

#include <algorithm>
#include <cstring>

namespace ZEM {

namespace {

// Beyond this a string buffer's size would not fit its 32-bit header.
constexpr uint32_t kiMostTextChars = 0x7FFFFF00;

void WriteTextBody(YArc& p_rxArc, const YStr& p_krsText, uint32_t p_iChars)
{
    // Writing only reads from the buffer; the zero follows the characters
    // kept, also when a short text is cut.
    p_rxArc.DoData(const_cast<char*>(p_krsText.c_str()), p_iChars);
    char cZero = 0;
    p_rxArc.DoData(&cZero, 1);
}

// p_iChars characters and their zero byte. The text ends at its first zero
// byte, and at p_iChars whatever the stream's terminator holds.
void ReadTextBody(YArc& p_rxArc, YStr& po_rsText, uint32_t p_iChars)
{
    // The limit also keeps the length plus its terminator within int32_t below.
    if (p_iChars > kiMostTextChars) {
        p_rxArc.Drop();
        return;
    }
    // The terminator of an empty text still has to be consumed, or the next field would start one
    // byte early.
    if (p_iChars == 0) {
        char cZero = 0;
        p_rxArc.DoData(&cZero, 1);
        po_rsText.Empty();
        return;
    }
    const int32_t iTotal = static_cast<int32_t>(p_iChars) + 1;
    int32_t iHave = 0;
    char* pcText = nullptr;
    do {
        const int32_t iRoom = iHave + YArc::GrowStep(iHave, iTotal, 1);
        // The buffer may move when it grows, so the pointer is fetched again in each round and
        // reading continues at iHave.
        pcText = po_rsText.GetBuffer(iRoom);
        iHave += p_rxArc.DoData(pcText + iHave, static_cast<uint32_t>(iRoom - iHave));
        if (iHave < iRoom) {
            break;
        }
    } while (iHave < iTotal);
    // With 5 characters announced and all 6 bytes read, the zero goes to index 5; if only 3
    // arrived, it goes to index 3.
    pcText[std::min(iHave, static_cast<int32_t>(p_iChars))] = 0;
}

}  // namespace

YArc& DoCmdShortText(YArc& p_rxArc, YStr& p_rsText)
{
    if (p_rxArc.Writing()) {
        // The length is limited before the cast; otherwise 256 characters would be announced as 0.
        uint8_t iLen = static_cast<uint8_t>(std::min(p_rsText.GetLength(), kiCmdShortTextMaxChars));
        DoYArc(p_rxArc, iLen);
        WriteTextBody(p_rxArc, p_rsText, iLen);
    } else if (p_rxArc.Reading()) {
        uint8_t iLen = 0;
        DoYArc(p_rxArc, iLen);
        if (p_rxArc.Reading()) {
            ReadTextBody(p_rxArc, p_rsText, iLen);
        }
    }
    return p_rxArc;
}

YArc& DoCmdNameBytes(YArc& p_rxArc, YStr& p_rsText)
{
    // No zero byte follows the characters here, so this form can't be read with DoCmdShortText or
    // the other way round.
    if (p_rxArc.Writing()) {
        uint8_t iLen = static_cast<uint8_t>(std::min(p_rsText.GetLength(), kiCmdShortTextMaxChars));
        DoYArc(p_rxArc, iLen);
        p_rxArc.DoData(const_cast<char*>(p_rsText.c_str()), iLen);
    } else if (p_rxArc.Reading()) {
        uint8_t iLen = 0;
        DoYArc(p_rxArc, iLen);
        // Zero-filled with one spare byte, so the text is terminated wherever it ends.
        char acText[kiCmdShortTextMaxChars + 1] = {};
        if (!p_rxArc.Reading()) {
            return p_rxArc;
        }
        // A short read leaves the caller's text unchanged.
        if (p_rxArc.DoData(acText, iLen) != iLen) {
            p_rxArc.Drop();
            return p_rxArc;
        }
        p_rsText = YStr(acText);
    }
    return p_rxArc;
}

YArc& DoCmdLongText(YArc& p_rxArc, YStr& p_rsText)
{
    if (p_rxArc.Writing()) {
        uint32_t iLen = static_cast<uint32_t>(p_rsText.GetLength());
        DoYArc(p_rxArc, iLen);
        WriteTextBody(p_rxArc, p_rsText, iLen);
    } else if (p_rxArc.Reading()) {
        uint32_t iLen = 0;
        DoYArc(p_rxArc, iLen);
        if (p_rxArc.Reading()) {
            ReadTextBody(p_rxArc, p_rsText, iLen);
        }
    }
    return p_rxArc;
}

YArc& DoCmdByteBlock(YArc& p_rxArc, DynArray<uint8_t>& p_rviBytes)
{
    uint32_t iLen = static_cast<uint32_t>(p_rviBytes.NumEntries());
    DoYArc(p_rxArc, iLen);
    if (p_rxArc.Writing()) {
        p_rxArc.DoData(p_rviBytes.GetData(), iLen);
        return p_rxArc;
    }
    if (!p_rxArc.Reading()) {
        return p_rxArc;
    }
    if (iLen > static_cast<uint32_t>(INT32_MAX)) {
        p_rxArc.Drop();
        return p_rxArc;
    }
    const int32_t iTotal = static_cast<int32_t>(iLen);
    p_rviBytes.SetArraySize(0);
    // If the archive fails midway, the array keeps the size of the last step, so its contents
    // count only while the archive is still reading.
    while (p_rviBytes.NumEntries() < iTotal && p_rxArc.Reading()) {
        const int32_t iHave = p_rviBytes.NumEntries();
        const int32_t iStep = YArc::GrowStep(iHave, iTotal, 1);
        p_rviBytes.SetArraySize(iHave + iStep);
        p_rxArc.DoData(p_rviBytes.GetData() + iHave, static_cast<uint32_t>(iStep));
    }
    return p_rxArc;
}

YArc& DoCmdGuid(YArc& p_rxArc, CGuid& p_rxGuid)
{
    // Reading goes into a copy, so the caller's value is replaced only if both halves arrive.
    uint8_t viBytes[CGuid::kiBytes];
    std::memcpy(viBytes, p_rxGuid.GetBytes(), sizeof viBytes);
    p_rxArc.DoData(viBytes, 8);
    p_rxArc.DoData(viBytes + 8, 8);
    if (p_rxArc.Reading()) {
        p_rxGuid.SetBytes(viBytes);
    }
    return p_rxArc;
}

YArc& DoCmdVec3(YArc& p_rxArc, Vec3& p_rvValue)
{
    // The innermost call runs first, which gives the order x, y, z.
    return DoYArc(DoYArc(DoYArc(p_rxArc, p_rvValue.x), p_rvValue.y), p_rvValue.z);
}

YArc& DoCmdGuidArray(YArc& p_rxArc, DynArray<CGuid>& p_rvGuids)
{
    return DoCmdArray(p_rxArc, p_rvGuids, [](YArc& p_rxElemArc, CGuid& p_rxGuid) { DoCmdGuid(p_rxElemArc, p_rxGuid); });
}

}  // namespace ZEM
