/*
 * Moves the shared command records through an archive, with one routine per record for both
 * reading and writing. The order of the calls is therefore the payload layout, and a changed order
 * changes both directions at once. Fixed arrays go element by element without a count, so their
 * lengths are part of the layout too.
 */
#include "zemCmdRecords.h"

#include "zem/zemCmdLayout.h"
#include "zem/zemCmdFields.h"

namespace ZEM {

// m_iLocalFlags is left out, so reading a point leaves it as it was.
void CWallPoint::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_iX);
    ::DoYArc(p_rxArc, m_iY);
    ::DoYArc(p_rxArc, m_iFlags);
}

void CWallDesc::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_iValue);
    ::DoYArc(p_rxArc, m_vxPoints);
}

void CNewsTickerRecord::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_iKind);
    ::DoYArc(p_rxArc, m_iPlayer);
    ::DoYArc(p_rxArc, m_sText);
    for (int32_t& riValue : m_viValue) {
        ::DoYArc(p_rxArc, riValue);
    }
    ::DoYArc(p_rxArc, m_sExtra);
}

void CPointBuyEntry::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_sName);
    ::DoYArc(p_rxArc, m_viValue[0]);
    ::DoYArc(p_rxArc, m_viValue[1]);
}

void CNamedValue::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_sName);
    ::DoYArc(p_rxArc, m_iValue);
}

void CWallPieceKind::DoYArc(YArc& p_rxArc)
{
    // All names go first and then all flags, not in pairs.
    for (YStr& rsName : m_vsName) {
        ::DoYArc(p_rxArc, rsName);
    }
    for (uint8_t& riFlag : m_viFlag) {
        ::DoYArc(p_rxArc, riFlag);
    }
}

void CWallStyle::DoYArc(YArc& p_rxArc)
{
    for (CWallPieceKind& rxKind : m_vxKind) {
        rxKind.DoYArc(p_rxArc);
    }
    for (int32_t& riValue : m_viValue) {
        ::DoYArc(p_rxArc, riValue);
    }
}

// Adds up to 4 styles of 6 kinds with 4 names each: 96 texts and 96 flag bytes, plus 4 numbers per
// style.
void CWallPieceTable::DoYArc(YArc& p_rxArc)
{
    for (CWallStyle& rxStyle : m_vxStyle) {
        rxStyle.DoYArc(p_rxArc);
    }
}

void CStatEntry::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_sName);
    ::DoYArc(p_rxArc, m_iValue);
    ::DoYArc(p_rxArc, m_viFlag[0]);
    ::DoYArc(p_rxArc, m_viFlag[1]);
    // Reading an older archive leaves the third flag untouched, which is 0 in a fresh record.
    // Version 0 also takes this short form, although CStatBlock treats it like the later versions.
    if (p_rxArc.GetVersion() > 2) {
        ::DoYArc(p_rxArc, m_viFlag[2]);
    }
}

void CStatValue::DoYArc(YArc& p_rxArc)
{
    ::DoYArc(p_rxArc, m_iEntry);
    ::DoYArc(p_rxArc, m_iPlayer);
    ::DoYArc(p_rxArc, m_iSlot);
    ::DoYArc(p_rxArc, m_iValue);
}

void CStatBlock::DoYArc(YArc& p_rxArc)
{
    const int32_t iVersion = p_rxArc.GetVersion();
    // Reading version 1 leaves m_vxEntries as it was.
    if (iVersion == 0 || iVersion > 1) {
        ::DoYArc(p_rxArc, m_vxEntries);
    }
    ::DoYArc(p_rxArc, m_vxValues);
    if (iVersion == 1) {
        // Writing sends these 8 bytes as zeros; reading fills them and drops them.
        uint8_t viTrailer[8] = {};
        p_rxArc.DoData(viTrailer, sizeof viTrailer);
    }
}

uint64_t MeasureCmdGuidArray(const DynArray<CGuid>& p_kvGuids)
{
    // A writing archive only reads the array.
    return MeasureCmdPayload([&](YArc& p_rxArc) { DoCmdGuidArray(p_rxArc, const_cast<DynArray<CGuid>&>(p_kvGuids)); });
}

}  // namespace ZEM
