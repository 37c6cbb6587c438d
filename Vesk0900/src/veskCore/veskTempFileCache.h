#pragma once
// A cache of generated data (noise planes and the like) in temporary files,
// keyed by arbitrary bytes: one sub-folder per kind of data, one file per key.
#include "yem/yStr.h"

#include <cstdint>
#include <cstdio>

namespace Vesk {

class CTempFileCache
{
public:
    // Keys longer than this are replaced by their MD2 digest in the name.
    static constexpr int32_t kiMaxPlainKey = 16;

    // Creates the folder. An empty folder disables the cache: no paths, no
    // files.
    explicit CTempFileCache(const YStr& p_krFolder);

    // The process's cache in the configuration's temporary folder, created
    // on first use.
    static CTempFileCache& Get();

    // "CFTemp_" + two letters per key byte (high nibble first, 'a' + nibble)
    // + ".tmp"; keys over kiMaxPlainKey bytes give "@" and the letters of
    // their digest. Empty for a negative length or a missing key.
    static YStr FileNameOf(const void* p_pkKey, int32_t p_iKeyLength);

    // Folder + name + "/" + file name, the sub-folder created first. Empty
    // when the cache is disabled, the name would leave the folder or the
    // sub-folder cannot be made.
    YStr GetPath(const char* p_pkName, const void* p_pkKey, int32_t p_iKeyLength) const;

    // The file opened with yfopen ("rb" / "wb"), null when there is none or
    // it cannot be opened. The caller closes it with yfclose.
    FILE* OpenRead(const char* p_pkName, const void* p_pkKey, int32_t p_iKeyLength) const;
    FILE* OpenWrite(const char* p_pkName, const void* p_pkKey, int32_t p_iKeyLength) const;

    const YStr& GetFolder() const { return m_sFolder; }

private:
    FILE* Open(const char* p_pkName, const void* p_pkKey, int32_t p_iKeyLength, const char* p_pkMode) const;

    YStr m_sFolder;
};

// Whether a data file (or folder) exists under the name it is opened by,
// after the add-on file mapping.
bool DataFileExists(const char* p_pkPath);

}  // namespace Vesk
