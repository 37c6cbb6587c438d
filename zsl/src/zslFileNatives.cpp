// Filesystem.CFile: one binary stream. Values move as their in-memory
// image; lines come with their line end. A line length of 1 or less gives
// nothing, a huge one only grows the text as bytes arrive, up to the
// module's line cap.
#include "zslFilesystemLib.h"
#include "zslFilesystemLib.zslbind.h"
#include "zsl/zslScriptPath.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <string>

namespace {

// Gives scripts a binary file object: open, line and value reads and writes, position and size.
// The natives share one stream pointer in CZslFile, and most are thin wrappers around FileOpen,
// FileRead, FileWrite and FileGetLine. An open must succeed first; without a stream, reads and
// writes fail, positions and sizes are -1, and returned lines are empty. Values carry no tag or
// length in the file, so a reader has to ask for the same sizes in the order they were written.
constexpr int32_t kiFileLineBuffer = 8192;
// The reads and writes below pass these sizes as plain numbers, so a change of layout must stop
// the build here.
static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Vec4) == 16 && sizeof(Mat4) == 64,
              "values move as their in-memory image");

bool FileOpen(CZslFile& p_rxFile, const YStr& p_krPath, const char* p_pkMode, bool p_bWrite)
{
    // The old stream goes before any check, so a failed open leaves the object closed, not on its
    // former file.
    p_rxFile.Close();
    YStr sPath;
    if (!FsResolve(p_krPath, p_bWrite, true, false, sPath)) {
        return false;
    }
    // Already mapped and confined: opened as it stands, and logged.
    p_rxFile.m_pxFile = std::fopen(sPath.c_str(), p_pkMode);
    if (p_rxFile.m_pxFile == nullptr) {
        // Any failure of fopen is recorded as code 2, whatever its cause.
        FsSetLastError(2);
        return false;
    }
    // A link may have changed between the check and the open.
    if (!CZslScriptPaths::CheckOpenedFile(p_rxFile.m_pxFile, p_bWrite, p_krPath.c_str())) {
        p_rxFile.Close();
        FsSetLastError(kiFsErrRefused);
        return false;
    }
    FileLogOpened(sPath.c_str(), p_bWrite, p_rxFile.m_pxFile);
    return true;
}

// All or nothing in its result only: with 3 bytes left, a 4-byte read returns false, yet those 3
// bytes are already in the target and the position is at the end.
bool FileRead(CZslFile& p_rxFile, void* p_pTarget, size_t p_iSize)
{
    return p_rxFile.m_pxFile != nullptr && p_pTarget != nullptr &&
           std::fread(p_pTarget, 1, p_iSize, p_rxFile.m_pxFile) == p_iSize;
}

bool FileWrite(CZslFile& p_rxFile, const void* p_pkSource, size_t p_iSize)
{
    return p_rxFile.m_pxFile != nullptr && p_pkSource != nullptr &&
           std::fwrite(p_pkSource, 1, p_iSize, p_rxFile.m_pxFile) == p_iSize;
}

// Up to p_iMax characters, through the next line feed.
std::string FileReadLine(FILE* p_pxFile, int32_t p_iMax)
{
    std::string sLine;
    // A longer line is cut here without its line feed, and the next call carries on with the rest.
    while (static_cast<int32_t>(sLine.size()) < p_iMax) {
        // Kept as int so that a 0xFF byte stays distinct from EOF.
        const int iChar = std::fgetc(p_pxFile);
        if (iChar == EOF) {
            break;
        }
        sLine += static_cast<char>(iChar);
        if (iChar == '\n') {
            break;
        }
    }
    return sLine;
}

// Reads at most 8191 characters. For a file holding "a" and a line feed, the first call gives that
// line, the second meets the end and gives an empty line with true, and the third returns false.
// Without the line feed, the second call already fails.
bool FileGetLine(CZslFile& p_rxFile, YStr* po_psLine, bool p_bStrip)
{
    if (p_rxFile.m_pxFile == nullptr || std::feof(p_rxFile.m_pxFile) != 0) {
        return false;
    }
    // Nothing left to read sets the end-of-file flag, so the next call fails.
    std::string sLine = FileReadLine(p_rxFile.m_pxFile, kiFileLineBuffer - 1);
    // Takes off the whole run of line-end characters, so two carriage returns before the line feed
    // both go.
    while (p_bStrip && !sLine.empty() && (sLine.back() == '\r' || sLine.back() == '\n')) {
        sLine.pop_back();
    }
    if (po_psLine != nullptr) {
        *po_psLine = sLine.c_str();
    }
    // After a read error the line has already been stored, but the result is false.
    return std::ferror(p_rxFile.m_pxFile) == 0;
}

}  // namespace

// Can be called repeatedly: FileOpen, the destructor and scripts all come through here, and the
// null pointer stops a second close.
void CZslFile::Close()
{
    if (m_pxFile != nullptr) {
        yfclose(m_pxFile);
        m_pxFile = nullptr;
    }
}

CZslFile* ZslNative_Filesystem_CFile_constructor(CClassInstance*)
{
    return new CZslFile();
}
void ZslNative_Filesystem_CFile_Close(CZslFile* p_pxSelf)
{
    p_pxSelf->Close();
}
// The flag is set only by a read that ran into the end, so a freshly opened empty file still gives
// false, as does a closed one.
bool ZslNative_Filesystem_CFile_EndOfFile(CZslFile* p_pxSelf)
{
    return p_pxSelf->m_pxFile != nullptr && std::feof(p_pxSelf->m_pxFile) != 0;
}
bool ZslNative_Filesystem_CFile_Error(CZslFile* p_pxSelf)
{
    return p_pxSelf->m_pxFile != nullptr && std::ferror(p_pxSelf->m_pxFile) != 0;
}
bool ZslNative_Filesystem_CFile_GetLn(CZslFile* p_pxSelf, YStr* po_ksrLine)
{
    return FileGetLine(*p_pxSelf, po_ksrLine, false);
}
YStr ZslNative_Filesystem_CFile_GetLn_2(CZslFile* p_pxSelf, int32_t p_iMaxLineLength)
{
    // The length counts a terminator, so 1 leaves no room for text.
    if (p_iMaxLineLength <= 1) {
        YLogHook::Log("Zsl.SystemLib", kiLogWarn, "Filesystem.CFile.GetLn(%d): no room for a character",
                      static_cast<int>(p_iMaxLineLength));
        return YStr();
    }
    if (p_pxSelf->m_pxFile == nullptr) {
        return YStr();
    }
    // Lengths of 1 or less are gone by now, so the subtraction cannot overflow. 100 gives 99
    // characters; 20000000 gives the cap of 16777216.
    const int32_t iMax = p_iMaxLineLength - 1 < kiFsMaxLine ? p_iMaxLineLength - 1 : kiFsMaxLine;
    return YStr(FileReadLine(p_pxSelf->m_pxFile, iMax).c_str());
}
YStr ZslNative_Filesystem_CFile_GetLn_3(CZslFile* p_pxSelf)
{
    return ZslNative_Filesystem_CFile_GetLn_2(p_pxSelf, kiFileLineBuffer);
}
bool ZslNative_Filesystem_CFile_GetLnStripped(CZslFile* p_pxSelf, YStr* po_ksrLine)
{
    return FileGetLine(*p_pxSelf, po_ksrLine, true);
}
int32_t ZslNative_Filesystem_CFile_GetPos(CZslFile* p_pxSelf)
{
    return p_pxSelf->m_pxFile != nullptr ? static_cast<int32_t>(std::ftell(p_pxSelf->m_pxFile)) : -1;
}
// Measures by seeking to the end and back to the old position. A successful seek clears the
// end-of-file flag, so EndOfFile gives false after this call.
int32_t ZslNative_Filesystem_CFile_GetSize(CZslFile* p_pxSelf)
{
    FILE* pxFile = p_pxSelf->m_pxFile;
    if (pxFile == nullptr) {
        return -1;
    }
    const long iPos = std::ftell(pxFile);
    std::fseek(pxFile, 0, SEEK_END);
    const long iSize = std::ftell(pxFile);
    std::fseek(pxFile, iPos, SEEK_SET);
    return static_cast<int32_t>(iSize);
}
// In append mode each write goes to the end of the file, whatever SetPos has set.
bool ZslNative_Filesystem_CFile_OpenAppend(CZslFile* p_pxSelf, const YStr& p_ksrPath)
{
    return FileOpen(*p_pxSelf, p_ksrPath, "ab", true);
}
bool ZslNative_Filesystem_CFile_OpenRead(CZslFile* p_pxSelf, const YStr& p_ksrPath)
{
    return FileOpen(*p_pxSelf, p_ksrPath, "rb", false);
}
// This mode empties an existing file as it opens it.
bool ZslNative_Filesystem_CFile_OpenWrite(CZslFile* p_pxSelf, const YStr& p_ksrPath)
{
    return FileOpen(*p_pxSelf, p_ksrPath, "wb", true);
}
// Empty text succeeds without a write; it is tested first because FileWrite refuses a null
// pointer.
bool ZslNative_Filesystem_CFile_Print(CZslFile* p_pxSelf, const YStr& p_ksrText)
{
    return p_pxSelf->m_pxFile != nullptr &&
           (p_ksrText.IsEmpty() || FileWrite(*p_pxSelf, p_ksrText.c_str(), static_cast<size_t>(p_ksrText.GetLength())));
}
bool ZslNative_Filesystem_CFile_PrintLn(CZslFile* p_pxSelf, const YStr& p_ksrText)
{
    if (p_pxSelf->m_pxFile == nullptr) {
        return false;
    }
    ZslNative_Filesystem_CFile_Print(p_pxSelf, p_ksrText);
    // The stream is binary, so both bytes are written as they are on each platform; GetLnStripped
    // removes them again.
    return FileWrite(*p_pxSelf, "\r\n", 2);
}
bool ZslNative_Filesystem_CFile_Read(CZslFile* p_pxSelf, int32_t* po_irV)
{
    return FileRead(*p_pxSelf, po_irV, 4);
}
// The target must have room for the full count, as a void pointer carries no size. Overload
// numbers do not pair up between reads and writes: these 8 bytes match Write_8, while Write_2
// writes an int.
bool ZslNative_Filesystem_CFile_Read_2(CZslFile* p_pxSelf, void* p_vrV)
{
    return FileRead(*p_pxSelf, p_vrV, 8);
}
bool ZslNative_Filesystem_CFile_Read_3(CZslFile* p_pxSelf, void* p_vrV)
{
    return FileRead(*p_pxSelf, p_vrV, 64);
}
bool ZslNative_Filesystem_CFile_Read_4(CZslFile* p_pxSelf, float* po_frV)
{
    return FileRead(*p_pxSelf, po_frV, 4);
}
bool ZslNative_Filesystem_CFile_Read_5(CZslFile* p_pxSelf, void* p_vrV)
{
    return FileRead(*p_pxSelf, p_vrV, 12);
}
bool ZslNative_Filesystem_CFile_Read_6(CZslFile* p_pxSelf, void* p_vrV)
{
    return FileRead(*p_pxSelf, p_vrV, 36);
}
bool ZslNative_Filesystem_CFile_Read_7(CZslFile* p_pxSelf, char* po_crV)
{
    return FileRead(*p_pxSelf, po_crV, 1);
}
bool ZslNative_Filesystem_CFile_Read_8(CZslFile* p_pxSelf, void* p_vrV)
{
    return FileRead(*p_pxSelf, p_vrV, 16);
}
bool ZslNative_Filesystem_CFile_Read_9(CZslFile* p_pxSelf, void* p_vrV)
{
    return FileRead(*p_pxSelf, p_vrV, 16);
}
// Counts from the start of the file. A successful seek also clears the end-of-file flag, so
// reading can resume after the end was met.
bool ZslNative_Filesystem_CFile_SetPos(CZslFile* p_pxSelf, int32_t p_iNewPos)
{
    return p_pxSelf->m_pxFile != nullptr && std::fseek(p_pxSelf->m_pxFile, p_iNewPos, SEEK_SET) == 0;
}
// Written in the machine's own byte order, with no conversion.
bool ZslNative_Filesystem_CFile_Write(CZslFile* p_pxSelf, float p_fV)
{
    return FileWrite(*p_pxSelf, &p_fV, 4);
}
bool ZslNative_Filesystem_CFile_Write_2(CZslFile* p_pxSelf, int32_t p_iV)
{
    return FileWrite(*p_pxSelf, &p_iV, 4);
}
bool ZslNative_Filesystem_CFile_Write_3(CZslFile* p_pxSelf, const ZslMat2& p_vrV)
{
    return FileWrite(*p_pxSelf, p_vrV.m, sizeof(p_vrV.m));
}
bool ZslNative_Filesystem_CFile_Write_4(CZslFile* p_pxSelf, const Mat4& p_vrV)
{
    return FileWrite(*p_pxSelf, &p_vrV, 64);
}
bool ZslNative_Filesystem_CFile_Write_5(CZslFile* p_pxSelf, const Vec4& p_vrV)
{
    return FileWrite(*p_pxSelf, &p_vrV, 16);
}
bool ZslNative_Filesystem_CFile_Write_6(CZslFile* p_pxSelf, char p_cV)
{
    return FileWrite(*p_pxSelf, &p_cV, 1);
}
bool ZslNative_Filesystem_CFile_Write_7(CZslFile* p_pxSelf, const ZslMat3& p_vrV)
{
    return FileWrite(*p_pxSelf, p_vrV.m, sizeof(p_vrV.m));
}
bool ZslNative_Filesystem_CFile_Write_8(CZslFile* p_pxSelf, const Vec2& p_vrV)
{
    return FileWrite(*p_pxSelf, &p_vrV, 8);
}
// Takes exactly 12 bytes, the size checked at the top, and Read_5 reads them back.
bool ZslNative_Filesystem_CFile_Write_9(CZslFile* p_pxSelf, const Vec3& p_vrV)
{
    return FileWrite(*p_pxSelf, &p_vrV, 12);
}
