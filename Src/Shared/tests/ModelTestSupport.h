#pragma once
// Helpers for the shared model's tests: captured log lines, a temporary
// folder for fixture files, and archives over memory.
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modeltest {

using CLogLine = tltest::CLogLine;

// The model's log lines and dump texts while it lives.
class CLogCapture : public tltest::CLogCapture
{
public:
    // The channel lines.
    static std::vector<CLogLine> Lines()
    {
        std::vector<CLogLine> vxLines;
        for (const CLogLine& krLine : Records()) {
            if (!krLine.IsPlain()) {
                vxLines.push_back(krLine);
            }
        }
        return vxLines;
    }
    static std::vector<std::string> Dumps() { return Texts(YLogHook::kpkDebugger); }
    int32_t Count(const std::string& p_krText) const
    {
        int32_t iCount = 0;
        for (const CLogLine& krLine : Lines()) {
            iCount += krLine.m_sText == p_krText ? 1 : 0;
        }
        return iCount;
    }
};

// A fresh folder for the test's fixture files.
class CTempDir : public tltest::CTempDir
{
public:
    CTempDir() : tltest::CTempDir("zemtest_") {}

    // Folders with forward slashes, as the data paths are written.
    std::string Path() const { return tltest::CTempDir::Path().generic_string(); }

    void Write(const std::string& p_krRelative, const std::string& p_krText) const
    {
        ASSERT_TRUE(tltest::CTempDir::Write(p_krRelative, p_krText)) << p_krRelative;
    }
};

// Writes through an archive into bytes.
template <class F>
std::vector<uint8_t> WriteBytes(F p_fWrite, int32_t p_iVersion = 0)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    xArc.SetVersion(p_iVersion);
    p_fWrite(xArc);
    xArc.Close();
    return xStream.m_viBytes;
}

// Reads bytes through an archive; true when the archive is still open at
// the end (nothing was short).
template <class F>
bool ReadBytes(const std::vector<uint8_t>& p_krBytes, F p_fRead, int32_t p_iVersion = 0)
{
    tltest::ByteStream xStream(p_krBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    xArc.SetVersion(p_iVersion);
    p_fRead(xArc);
    const bool bOpen = xArc.IsOpen();
    xArc.Close();
    return bOpen;
}

}  // namespace modeltest
