#include "yem/yArc.h"

#include "yem/qorStream.h"
#include "yem/yFileMap.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Readers of counted data start with this much room and never grow by more
// than the larger step at once.
const int64_t kiFirstStepBytes = 4096;
const int64_t kiLargestStepBytes = 1 << 20;

// The gz level digit: -1 asks for the archive's default.
char LevelDigit(int32_t p_iLevel)
{
    const int32_t iLevel = p_iLevel == -1 ? 2 : std::clamp(p_iLevel, 0, 9);
    return static_cast<char>('0' + iLevel);
}

}  // namespace

YArc::~YArc()
{
    if (m_pxGzFile != nullptr) {
        gzclose(m_pxGzFile);
    }
}

bool YArc::OpenRead(CQorStream* p_pxStream)
{
    return OpenOn(p_pxStream, kiReading);
}

bool YArc::OpenWrite(CQorStream* p_pxStream)
{
    return OpenOn(p_pxStream, kiWriting);
}

bool YArc::OpenRead(const char* p_pkFileName)
{
    return OpenFile(p_pkFileName, "rb", kiReading);
}

bool YArc::OpenWrite(const char* p_pkFileName, int32_t p_iLevel)
{
    const char acMode[] = {'w', 'b', LevelDigit(p_iLevel), 0};
    return OpenFile(p_pkFileName, acMode, kiWriting);
}

bool YArc::OpenOn(CQorStream* p_pxStream, int32_t p_iMode)
{
    // Replacing the pointer would otherwise lose an own file for good.
    Close();
    if (p_pxStream == nullptr) {
        return false;
    }
    m_pxStream = p_pxStream;
    m_iMode = p_iMode;
    return true;
}

bool YArc::OpenFile(const char* p_pkFileName, const char* p_pkGzMode, int32_t p_iMode)
{
    Close();
    if (p_pkFileName == nullptr) {
        return false;
    }
    const bool bWrite = p_pkGzMode != nullptr && std::strpbrk(p_pkGzMode, "wa+") != nullptr;
    const YStr xPath = bWrite ? YMapWriteFileName(p_pkFileName) : YMapFileName(p_pkFileName);
    m_pxGzFile = gzopen(xPath.c_str(), p_pkGzMode);
    if (m_pxGzFile == nullptr) {
        return false;
    }
    m_iMode = p_iMode;
    return true;
}

int32_t YArc::DoData(void* p_pData, uint32_t p_iCount)
{
    // Wraps like the 32-bit counter it is.
    m_iByteCount = static_cast<int32_t>(static_cast<uint32_t>(m_iByteCount) + p_iCount);
    if (m_iMode == kiClosed) {
        return 0;
    }
    // The result could not report such a transfer; no caller makes one.
    if (p_iCount > static_cast<uint32_t>(INT32_MAX)) {
        m_iMode = kiClosed;
        return 0;
    }
    const int32_t iCount = static_cast<int32_t>(p_iCount);
    const int32_t iMoved = Transfer(p_pData, iCount);
    if (iMoved < iCount) {
        m_iMode = kiClosed;
    }
    return iMoved;
}

int32_t YArc::Transfer(void* p_pData, int32_t p_iCount)
{
    const unsigned iLen = static_cast<unsigned>(p_iCount);
    int32_t iMoved = 0;
    if (m_iMode == kiReading) {
        iMoved = m_pxStream != nullptr ? m_pxStream->Read(p_pData, p_iCount) : gzread(m_pxGzFile, p_pData, iLen);
    } else {
        iMoved = m_pxStream != nullptr ? m_pxStream->Write(p_pData, p_iCount) : gzwrite(m_pxGzFile, p_pData, iLen);
    }
    // Streams report failures as -1; none moves more than was asked.
    return std::clamp(iMoved, 0, p_iCount);
}

int32_t YArc::Close()
{
    const int32_t iPrevMode = m_iMode;
    int32_t iResult = iPrevMode;
    // An own file is closed even after a drop, else its handle would leak.
    if (m_pxGzFile != nullptr) {
        const int32_t iClosed = gzclose(m_pxGzFile);
        if (iPrevMode != kiClosed) {
            iResult = iClosed;
        }
    }
    m_pxGzFile = nullptr;
    m_pxStream = nullptr;
    m_iMode = kiClosed;
    m_iByteCount = 0;
    return iResult;
}

int32_t YArc::GrowStep(int32_t p_iDone, int32_t p_iTotal, size_t p_iUnitBytes)
{
    const int64_t iUnit = std::max<int64_t>(1, static_cast<int64_t>(p_iUnitBytes));
    const int64_t iFirst = std::max<int64_t>(1, kiFirstStepBytes / iUnit);
    const int64_t iLargest = std::max<int64_t>(1, kiLargestStepBytes / iUnit);
    const int64_t iStep = std::clamp<int64_t>(p_iDone, iFirst, iLargest);
    return static_cast<int32_t>(std::min<int64_t>(iStep, static_cast<int64_t>(p_iTotal) - p_iDone));
}
