// The tooltip cache file: read from memory so every count can be held
// against the bytes that are really there.
#include "clnGui/clnTooltipTable.h"
#include "clnGui/clnCacheFileBytes.h"
#include "qor/qorMemChannel.h"
#include "yem/yArc.h"

namespace cln {

namespace {

// Far beyond the texts of every help document together.
constexpr size_t kiMaxTooltipCacheBytes = size_t{64} << 20;
// Four strings of at least a count and a zero byte each.
constexpr int64_t kiSmallestTooltipRecord = 4 * 5;

// Reads the cache from one block of memory. Head has to come before Records, because both go on
// from where the archive stands. Failure is told by Ok() alone, so it is asked before a value just
// read is relied on.
class CTooltipCacheReader
{
public:
    CTooltipCacheReader(const uint8_t* p_pkData, size_t p_iSize)
    {
        // The size fits an int32_t because both callers have already refused blocks above
        // kiMaxTooltipCacheBytes.
        m_xChannel.SetData(static_cast<int32_t>(p_iSize), p_pkData);
        m_xArc.OpenRead(&m_xChannel);
    }

    YArc& Arc() { return m_xArc; }
    bool Ok() const { return m_xArc.Reading(); }
    int64_t Left() const { return static_cast<int64_t>(m_xChannel.GetSize()) - m_xChannel.Tell(); }

    // The version comes first and decides whether the rest is read at all. The output is filled
    // only after everything was read, so a failure leaves it untouched.
    bool Head(STooltipCacheHead& po_rxHead)
    {
        uint32_t iVersion = 0;
        DoYArc(m_xArc, iVersion);
        if (!Ok() || iVersion != CTooltipTable::kiCacheVersion) {
            return false;
        }
        uint64_t iTime = 0;
        YStr sLanguage;
        DoYArc(m_xArc, iTime);
        DoYArc(m_xArc, sLanguage);
        if (!Ok()) {
            return false;
        }
        po_rxHead.m_iTime = iTime;
        po_rxHead.m_sLanguage = sLanguage;
        return true;
    }

    bool Records(std::vector<STooltipRecord>& po_rxRecords)
    {
        uint32_t iCount = 0;
        DoYArc(m_xArc, iCount);
        // Checked before the resize, so a damaged count cannot ask for far more memory than the
        // file justifies: 1000 records need at least 20000 bytes still unread. The product is made
        // in 64 bits, where even the largest count fits.
        if (!Ok() || static_cast<int64_t>(iCount) * kiSmallestTooltipRecord > Left()) {
            return false;
        }
        po_rxRecords.resize(iCount);
        for (STooltipRecord& rxRecord : po_rxRecords) {
            DoYArc(m_xArc, rxRecord.m_sId);
            DoYArc(m_xArc, rxRecord.m_sTitle);
            DoYArc(m_xArc, rxRecord.m_sShort);
            DoYArc(m_xArc, rxRecord.m_sLong);
            if (!Ok()) {
                // The records read so far, and the empty ones after them, stay in the output; the
                // caller must not use it after a failure.
                return false;
            }
        }
        return true;
    }

private:
    CMemChannel m_xChannel;
    YArc m_xArc;
};

}  // namespace

// Reads the head alone, which is enough for LoadHelp to see whether the cache still matches before
// it reads the records.
bool ReadTooltipCacheHead(const uint8_t* p_pkData, size_t p_iSize, STooltipCacheHead& po_rxHead)
{
    if (p_iSize > kiMaxTooltipCacheBytes) {
        return false;
    }
    CTooltipCacheReader xIn(p_pkData, p_iSize);
    return xIn.Head(po_rxHead);
}

bool ReadTooltipCache(const uint8_t* p_pkData, size_t p_iSize, STooltipCacheHead& po_rxHead,
                      std::vector<STooltipRecord>& po_rxRecords)
{
    if (p_iSize > kiMaxTooltipCacheBytes) {
        return false;
    }
    CTooltipCacheReader xIn(p_pkData, p_iSize);
    // The head is read again from the start since the records follow it; the && keeps that order
    // and skips the records when the head fails.
    return xIn.Head(po_rxHead) && xIn.Records(po_rxRecords);
}

// Writes in the order the reader expects: version, time, language, count, then four strings per
// record. A change to this order has to be made in CTooltipCacheReader as well, and kiCacheVersion
// must change with it so that existing caches are refused.
bool WriteTooltipCacheFile(const YStr& p_krFile, const STooltipCacheHead& p_krHead,
                           const std::vector<STooltipRecord>& p_krRecords)
{
    YArc xArc;
    if (!xArc.OpenWrite(p_krFile, 2)) {
        return false;
    }
    uint32_t iValue = CTooltipTable::kiCacheVersion;
    DoYArc(xArc, iValue);
    uint64_t iTime = p_krHead.m_iTime;
    DoYArc(xArc, iTime);
    YStr sText = p_krHead.m_sLanguage;
    DoYArc(xArc, sText);
    iValue = static_cast<uint32_t>(p_krRecords.size());
    DoYArc(xArc, iValue);
    for (const STooltipRecord& krRecord : p_krRecords) {
        for (const YStr* pkField : {&krRecord.m_sId, &krRecord.m_sTitle, &krRecord.m_sShort, &krRecord.m_sLong}) {
            sText = *pkField;
            DoYArc(xArc, sText);
        }
    }
    // Asked before Close, since the archive does not stay open after it. Success needs both: still
    // open after the last write, and closed without an error.
    const bool bWritten = xArc.IsOpen();
    return xArc.Close() >= 0 && bWritten;
}

bool ReadTooltipCacheBytes(const YStr& p_krFile, std::vector<uint8_t>& po_rxBytes)
{
    return ReadCacheFileBytes(p_krFile, kiMaxTooltipCacheBytes, po_rxBytes);
}

}  // namespace cln
