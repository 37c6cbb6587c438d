/*
 * Keeps one player's settings tree together with its file and user name, and holds the rules for
 * names. The user name lives twice, in the tree and in a cached member: reading fills the cache
 * from the tree, setting writes both, and saving writes the cache back into the tree. Whoever
 * replaces the tree must therefore put the name right again. The modified mark links changes to
 * saving and is cleared only by a save that succeeded.
 */
#include "clnApp/clnUserProfile.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "yem/yMsgBlock.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace cln {

namespace {

constexpr const char* kpkProfileUserKey = "UserInfo/UserName";
constexpr int32_t kiProfileMaxSystemUnits = 128;

// Finds the names Windows reserves for devices, whatever their case or extension: "con .txt" is
// cut to "con" and matches. COM and LPT count only with one digit from 1 to 9, so "COM10" is an
// ordinary name.
bool ProfileIsDeviceName(const YStr& p_krName)
{
    static const char* const kapkDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    // The part before the first dot counts, blanks at its end ignored.
    YStr sStem = p_krName.SpanExcluding(".");
    while (sStem.GetLength() > 0 && sStem.GetAt(sStem.GetLength() - 1) == ' ') {
        sStem = sStem.Left(sStem.GetLength() - 1);
    }
    for (const char* pkDevice : kapkDevices) {
        if (sStem.CompareNoCase(pkDevice) == 0) {
            return true;
        }
    }
    if (sStem.GetLength() == 4 && sStem.GetAt(3) >= '1' && sStem.GetAt(3) <= '9') {
        const YStr sHead = sStem.Left(3);
        return sHead.CompareNoCase("COM") == 0 || sHead.CompareNoCase("LPT") == 0;
    }
    return false;
}

// Appends one code point as one to four bytes: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
// Surrogates are not tested here; ProfileNameFromUtf16 has joined or replaced them before.
void ProfileAppendUtf8(std::string& po_rsText, uint32_t p_iCode)
{
    if (p_iCode < 0x80) {
        po_rsText += static_cast<char>(p_iCode);
    } else if (p_iCode < 0x800) {
        po_rsText += static_cast<char>(0xC0 | (p_iCode >> 6));
        po_rsText += static_cast<char>(0x80 | (p_iCode & 0x3F));
    } else if (p_iCode < 0x10000) {
        po_rsText += static_cast<char>(0xE0 | (p_iCode >> 12));
        po_rsText += static_cast<char>(0x80 | ((p_iCode >> 6) & 0x3F));
        po_rsText += static_cast<char>(0x80 | (p_iCode & 0x3F));
    } else {
        po_rsText += static_cast<char>(0xF0 | (p_iCode >> 18));
        po_rsText += static_cast<char>(0x80 | ((p_iCode >> 12) & 0x3F));
        po_rsText += static_cast<char>(0x80 | ((p_iCode >> 6) & 0x3F));
        po_rsText += static_cast<char>(0x80 | (p_iCode & 0x3F));
    }
}

}  // namespace

bool IsValidProfileName(const YStr& p_krName)
{
    // Every character the profile's file name refuses, so a name accepted
    // here always has a file.
    if (p_krName.IsEmpty() || p_krName.FindOneOf("?/\\*%:<>\"|") >= 0 || ProfileIsDeviceName(p_krName)) {
        return false;
    }
    for (const char* pkChar = p_krName.c_str(); *pkChar != 0; ++pkChar) {
        // Taken as unsigned, so the bytes of UTF-8 text from 0x80 up are not mistaken for control
        // characters.
        const auto iByte = static_cast<uint8_t>(*pkChar);
        if (iByte < 0x20 || iByte == 0x7F) {
            return false;
        }
    }
    return true;
}

// Keeps ASCII letters, digits, "_" and "." and drops the rest: "My Game 1" becomes "MyGame1".
// bOnlyDots starts as true, so a name of which nothing is kept gives "default" as well.
YStr FilterProfileFileName(const YStr& p_krName)
{
    YStr sKept;
    bool bOnlyDots = true;
    for (const char* pkChar = p_krName.c_str(); *pkChar != 0; ++pkChar) {
        const char cChar = *pkChar;
        const bool bKeep = (cChar >= 'a' && cChar <= 'z') || (cChar >= 'A' && cChar <= 'Z') ||
                           (cChar >= '0' && cChar <= '9') || cChar == '_' || cChar == '.';
        if (bKeep) {
            sKept += cChar;
            bOnlyDots = bOnlyDots && cChar == '.';
        }
    }
    // ".." would climb out of the save-game folder.
    return bOnlyDots ? YStr("default") : sKept;
}

// Reads up to a zero unit, the given count or 128 units, whichever comes first, and returns UTF-8.
// The result may still be empty or a device name, so it does not replace the test by
// IsValidProfileName.
YStr ProfileNameFromUtf16(const uint16_t* p_pkUnits, int32_t p_iCount)
{
    std::string sText;
    const int32_t iCount = p_iCount < kiProfileMaxSystemUnits ? p_iCount : kiProfileMaxSystemUnits;
    for (int32_t i = 0; i < iCount && p_pkUnits[i] != 0; ++i) {
        uint32_t iCode = p_pkUnits[i];
        if (iCode >= 0xD800 && iCode < 0xDC00 && i + 1 < iCount && p_pkUnits[i + 1] >= 0xDC00 &&
            p_pkUnits[i + 1] < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The second unit is then skipped. A half without its partner, also one cut off by the
            // limit, becomes U+FFFD below.
            iCode = 0x10000 + ((iCode - 0xD800) << 10) + (p_pkUnits[i + 1] - 0xDC00u);
            ++i;
        } else if (iCode >= 0xD800 && iCode < 0xE000) {
            iCode = 0xFFFD;
        }
        // strchr would also find the closing zero of its list, but the loop has already stopped at
        // a zero unit.
        if (iCode < 0x80 && std::strchr(":/\\?*\"%&", static_cast<int>(iCode)) != nullptr) {
            iCode = ' ';
        }
        ProfileAppendUtf8(sText, iCode);
    }
    return YStr(sText.c_str());
}

const YStr& CUserProfile::GetUserName()
{
    // An empty cache means "not read yet". Once it is filled, a name written straight into the
    // tree is not seen here.
    if (m_sUserName.IsEmpty()) {
        m_sUserName = m_xSettings.DB().GetValueS(kpkProfileUserKey, YStr());
    }
    return m_sUserName;
}

void CUserProfile::SetUserName(const YStr& p_krName)
{
    if (p_krName == m_sUserName) {
        return;
    }
    m_sUserName = p_krName;
    m_xSettings.DB().SetValueS(kpkProfileUserKey, p_krName);
    m_xSettings.DB().SetModified();
}

// Reads into a tree of its own first, so a file that fails to load leaves settings, file and name
// as they were.
bool CUserProfile::Load(const YStr& p_krFile)
{
    CPropDB xLoaded;
    if (xLoaded.Load(p_krFile.c_str()).IsFailed()) {
        return false;
    }
    m_xSettings.ReplaceTree(xLoaded);
    m_sFile = p_krFile;
    // GetUserName reads the tree only when the cache is empty; without this the previous name
    // would stay.
    m_sUserName.Empty();
    GetUserName();
    return true;
}

bool CUserProfile::Save()
{
    if (m_sFile.IsEmpty()) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile %s: no file to save to", m_sUserName.c_str());
        return false;
    }
    m_xSettings.DB().SetValueS(kpkProfileUserKey, m_sUserName);
    // The application-data folder may not exist yet on a new account.
    const int32_t iSlash = std::max(m_sFile.FindRev('/'), m_sFile.FindRev('\\'));
    // The later of the two separators ends the folder: "a/b\c.cfg" gives "a/b". A folder that
    // cannot be made is only logged, as the save below decides the result.
    if (m_pxFiles != nullptr && iSlash > 0 && !m_pxFiles->MakeFolder(m_sFile.Left(iSlash))) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile folder for %s not made", m_sFile.c_str());
    }
    if (m_xSettings.DB().Save(m_sFile.c_str()).IsFailed()) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "Profile %s not saved", m_sFile.c_str());
        return false;
    }
    // Cleared only after the write, so SaveIfModified tries again after a failure.
    m_xSettings.DB().SetModified(false);
    return true;
}

// True also when there was nothing to save.
bool CUserProfile::SaveIfModified()
{
    return !m_xSettings.DB().IsModified() || Save();
}

void CUserProfile::ReplaceSettings(const CPropDB& p_krFrom)
{
    // A tree is not replaced by itself. The cached user name is not touched, so callers write the
    // right name into the new tree.
    if (&p_krFrom != &m_xSettings.DB()) {
        m_xSettings.ReplaceTree(p_krFrom);
        m_xSettings.DB().SetModified();
    }
}

void CUserProfile::NotifyChanges()
{
    Broadcast(CEvtPointer(AllocMessage(CEvtClass::MakeChannelTag("PROF_CHG"), CMsgBlock::kiMinBytes, 0)));
}

}  // namespace cln
