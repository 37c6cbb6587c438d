/*
 * Does the user profile's file work through the Windows API and reads the account name. Profile
 * code reaches the file operations through the IUserProfileFiles object that GetUserProfileFiles
 * returns.
 */
#include "clnApp/clnUserProfile.h"
#include "yem/yPathFuncs.h"

#include <windows.h>

namespace cln {

namespace {

class CUserProfileMachineFiles final : public IUserProfileFiles
{
public:
    bool MakeFolder(const YStr& p_krFolder) override { return MakeDirPath(p_krFolder.c_str()); }

    int32_t RemoveFile(const YStr& p_krFile) override
    {
        // A failed attribute query counts as missing, which keeps it apart from a file that exists
        // but cannot be deleted.
        if (GetFileAttributesA(p_krFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
            return kiMissing;
        }
        return DeleteFileA(p_krFile.c_str()) ? kiDeleted : kiNotDeleted;
    }

    void ListFiles(const YStr& p_krFolder, const char* p_pkPattern, DynArray<YStr>& po_rasNames) override
    {
        po_rasNames.Clear();
        WIN32_FIND_DATAA xFound;
        const YStr sSpec = p_krFolder + p_pkPattern;
        HANDLE hFind = FindFirstFileA(sSpec.c_str(), &xFound);
        // The failure value is INVALID_HANDLE_VALUE, not null. No match also ends here, with the
        // list already emptied.
        if (hFind == INVALID_HANDLE_VALUE) {
            return;
        }
        do {
            if ((xFound.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                // Only the bare name is stored, so callers must put the folder in front again.
                po_rasNames.AddEntry(YStr(xFound.cFileName));
            }
        } while (FindNextFileA(hFind, &xFound));
        FindClose(hFind);
    }
};

}  // namespace

IUserProfileFiles& GetUserProfileFiles()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static CUserProfileMachineFiles s_xFiles;
    return s_xFiles;
}

YStr GetSystemUserName()
{
    // Room for the longest account name the system gives; 128 units are
    // taken.
    wchar_t awcName[257] = {};
    // In: the buffer's size. Out: the characters written including the closing zero, so "Anna"
    // gives 5.
    DWORD iSize = 257;
    if (!GetUserNameW(awcName, &iSize)) {
        return YStr();
    }
    uint16_t aiUnits[257] = {};
    for (DWORD i = 0; i < iSize && i < 257; ++i) {
        aiUnits[i] = static_cast<uint16_t>(awcName[i]);
    }
    return ProfileNameFromUtf16(aiUnits, static_cast<int32_t>(iSize));
}

}  // namespace cln
