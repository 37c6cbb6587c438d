#pragma once
// The texture manager's path forms: names from file names, folder forms,
// setting-folder candidates and the comparison behind "Texture
// redefinition".
#include "yem/yStr.h"

namespace Vesk {

// The file's base name: after the last "/" or "\", without the part from
// the last ".". "Scape\WaterNormalMap.tga" gives WaterNormalMap.
YStr TextureNameOfPath(const char* p_pkPath);

// Backslashes become "/", and a "/" ends a folder that is not empty.
YStr TextureFolderForm(const char* p_pkFolder);

// Splits after the last "/" or "\": the folder keeps its separator.
void SplitTexturePath(const YStr& p_krPath, YStr& po_rsFolder, YStr& po_rsFile);

// The variant of the path inside the setting folder: the setting folder
// goes between the path's folder and its file name.
YStr TextureSettingCandidate(const YStr& p_krPath, const YStr& p_krSettingFolder);

// Whether two paths name different files, case ignored and each without a
// four-character extension (so ".tga" and ".dds" count as the same file).
bool TexturePathsDiffer(const YStr& p_krA, const YStr& p_krB);

}  // namespace Vesk
