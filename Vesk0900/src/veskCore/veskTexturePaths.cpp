/*
 * Turns texture paths into the forms used for naming, joining folders and comparing. The functions
 * share no state. TextureSettingCandidate builds on SplitTexturePath, which cuts where
 * TexturePathLastSeparator points.
 */
#include "veskCore/veskTexturePaths.h"

namespace Vesk {

namespace {

int32_t TexturePathLastSeparator(const YStr& p_krPath)
{
    const int32_t iSlash = p_krPath.FindRev('/');
    const int32_t iBackslash = p_krPath.FindRev('\\');
    return iSlash > iBackslash ? iSlash : iBackslash;
}

YStr TexturePathWithoutExtension(const YStr& p_krPath)
{
    YStr sPath = p_krPath.ToLower();
    const int32_t iLength = sPath.GetLength();
    // Only a dot exactly four characters from the end is cut: "a.tga" becomes "a", while "a.jpeg"
    // stays whole.
    if (iLength >= 4 && sPath.GetAt(iLength - 4) == '.') {
        sPath = sPath.Left(iLength - 4);
    }
    return sPath;
}

}  // namespace

YStr TextureNameOfPath(const char* p_pkPath)
{
    YStr sName(p_pkPath);
    sName.Replace('\\', '/');
    sName = sName.Mid(sName.FindRev('/') + 1);
    const int32_t iDot = sName.FindRev('.');
    return iDot >= 0 ? sName.Left(iDot) : sName;
}

YStr TextureFolderForm(const char* p_pkFolder)
{
    YStr sFolder(p_pkFolder);
    sFolder.Replace('\\', '/');
    if (!sFolder.IsEmpty() && sFolder.GetAt(sFolder.GetLength() - 1) != '/') {
        sFolder += '/';
    }
    return sFolder;
}

void SplitTexturePath(const YStr& p_krPath, YStr& po_rsFolder, YStr& po_rsFile)
{
    const int32_t iSeparator = TexturePathLastSeparator(p_krPath);
    // Without a separator the index is -1, so the folder is empty and the file is the whole path.
    po_rsFolder = p_krPath.Left(iSeparator + 1);
    po_rsFile = p_krPath.Mid(iSeparator + 1);
}

YStr TextureSettingCandidate(const YStr& p_krPath, const YStr& p_krSettingFolder)
{
    YStr sFolder;
    YStr sFile;
    SplitTexturePath(p_krPath, sFolder, sFile);
    // The setting folder must bring its own trailing slash, as TextureFolderForm gives it, since
    // none is added here.
    return sFolder + p_krSettingFolder + sFile;
}

bool TexturePathsDiffer(const YStr& p_krA, const YStr& p_krB)
{
    return TexturePathWithoutExtension(p_krA).CompareNoCase(TexturePathWithoutExtension(p_krB).c_str()) != 0;
}

}  // namespace Vesk
