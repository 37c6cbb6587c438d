// Data paths through the enabled add-ons' rules.
#include "zem/zemAddOnMgr.h"

#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

#include <cctype>

namespace ZEM {

namespace {

using CLock = std::lock_guard<std::recursive_mutex>;

bool HasDriveLetter(const char* p_pkPath)
{
    // An empty path stops at the first test, so the second character is not read past its end.
    return std::isalpha(static_cast<unsigned char>(p_pkPath[0])) != 0 && p_pkPath[1] == ':';
}

bool EndsWithSlash(const YStr& p_krPath)
{
    return !p_krPath.IsEmpty() && p_krPath.GetAt(p_krPath.GetLength() - 1) == '/';
}

}  // namespace

// Nothing is mapped until Init has read the add-ons, so the files it opens itself are reached
// under their own names. Paths without a drive letter are left alone too.
bool CAddOnMgr::Mapping(const char* p_pkPath) const
{
    return m_bReady && !m_bIniting && HasDriveLetter(p_pkPath);
}

bool CAddOnMgr::UnderDataRoot(const YStr& p_krPath, YStr* po_psConfined) const
{
    // Textually below the root is not enough: ".." may climb out of it.
    const YStr sRoot = AddOnPathForm(m_sDataRoot.c_str());
    YStr sConfined;
    // The path must already be in AddOnPathForm, because the root is lowered and the comparison
    // minds case. With root "d:/zem/", the path "d:/zem/data/a.txt" leaves "data/a.txt" for
    // YConfinePath to check. A root of just "/", which is what an empty setting becomes, accepts
    // nothing.
    const bool bUnder = sRoot.GetLength() > 1 && p_krPath.Compare(sRoot.c_str(), sRoot.GetLength()) == 0 &&
                        YConfinePath(sRoot.c_str(), p_krPath.Mid(sRoot.GetLength()).c_str(), sConfined);
    if (po_psConfined != nullptr) {
        *po_psConfined = sConfined;
    }
    return bUnder;
}

bool CAddOnMgr::Replaced(const CAddOnRule& p_krRule, const YStr& p_krPath, YStr& po_rsResult) const
{
    YStr sTarget = p_krPath;
    sTarget.Replace(p_krRule.m_sFind.c_str(), p_krRule.m_sReplaceLang.c_str());
    // The rule's target must stay inside the data root.
    if (!UnderDataRoot(sTarget, &po_rsResult)) {
        return false;
    }
    // Gives a folder its closing slash back if the confined form has lost it, since later patterns
    // and replacements may contain it.
    if (EndsWithSlash(sTarget) && !EndsWithSlash(po_rsResult)) {
        po_rsResult += '/';
    }
    return true;
}

// Tries the pattern on the path first asked for, then on the path as earlier rules left it, and
// reports which one matched. A match on the first form starts over from there, so the rule
// overrides earlier results instead of building on them.
bool CAddOnMgr::MatchedForm(const CAddOnRule& p_krRule, const YStr& p_krFirst, const YStr& p_krCurrent,
                            YStr& po_rsForm) const
{
    if (MatchAddOnPattern(p_krRule.m_sPattern.c_str(), p_krFirst.c_str())) {
        po_rsForm = p_krFirst;
        return true;
    }
    po_rsForm = p_krCurrent;
    return MatchAddOnPattern(p_krRule.m_sPattern.c_str(), p_krCurrent.c_str());
}

void CAddOnMgr::ApplyFileRule(const CAddOnInfo& p_krAddOn, const CAddOnRule& p_krRule, const YStr& p_krFirst,
                              YStr& p_rsCurrent) const
{
    const bool bForce = p_krRule.m_iMode == CAddOnRule::kiForceFileReplace;
    YStr sForm;
    if (!MatchedForm(p_krRule, p_krFirst, p_rsCurrent, sForm)) {
        return;
    }
    if (m_bLogVerbose) {
        DumpPrint("%s '%s' '%s' (%s)\n", bForce ? "MatchF" : "Match", sForm.c_str(), p_krRule.m_sPattern.c_str(),
                  p_krAddOn.m_sID.c_str());
    }
    YStr sCandidate;
    // A "try" rule needs its target to exist, while a "force" rule skips that check. In both cases
    // a target outside the data root is dropped, and the current path stays as it was.
    if (!Replaced(p_krRule, sForm, sCandidate) || (!bForce && !Env().FileExists(sCandidate.c_str()))) {
        return;
    }
    if (m_bLogVerbose) {
        DumpPrint("Replace '%s' '%s' (%s)\n", sForm.c_str(), sCandidate.c_str(), p_krAddOn.m_sID.c_str());
    }
    p_rsCurrent = sCandidate;
}

void CAddOnMgr::ApplyScanRule(const CAddOnInfo& p_krAddOn, const CAddOnRule& p_krRule, const YStr& p_krFirst,
                              const YStr& p_krCurrent, DynArray<YStr>& p_rxFolders) const
{
    YStr sForm;
    YStr sFolder;
    if (!MatchedForm(p_krRule, p_krFirst, p_krCurrent, sForm) || !Replaced(p_krRule, sForm, sFolder)) {
        return;
    }
    // A replacing rule clears the whole list, including the folder asked for and whatever earlier
    // rules added; a joining rule only appends.
    if (p_krRule.m_iMode == CAddOnRule::kiReplaceDirScan) {
        p_rxFolders.SetArraySize(0);
    }
    p_rxFolders.AddEntry(sFolder);
    if (m_bLogVerbose) {
        DumpPrint("Scan '%s' '%s' (%s)\n", sForm.c_str(), sFolder.c_str(), p_krAddOn.m_sID.c_str());
    }
}

YStr CAddOnMgr::MapFileName(const char* p_pkPath) const
{
    if (p_pkPath == nullptr) {
        return YStr();
    }
    const CLock kxLock(m_xLock);
    // Here the path comes back exactly as given, whereas beyond this point even an unreplaced path
    // is returned in lower case with forward slashes.
    if (!Mapping(p_pkPath)) {
        return YStr(p_pkPath);
    }
    const YStr sFirst = AddOnPathForm(p_pkPath);
    YStr sCurrent = sFirst;
    if (!UnderDataRoot(sFirst)) {
        return sFirst;
    }
    // Runs from the highest priority to the lowest. If two rules both match the path asked for and
    // both targets are accepted, the later one replaces the earlier result, so the lower priority
    // wins.
    for (const int32_t iIndex : m_aiOrder) {
        const CAddOnInfo& krAddOn = m_axAddOns[iIndex];
        for (const CAddOnRule& krRule : krAddOn.m_axRules) {
            // Folder scan rules have higher mode numbers and play no part in file names.
            if (krAddOn.IsEnabled() && krRule.m_iMode <= CAddOnRule::kiForceFileReplace) {
                ApplyFileRule(krAddOn, krRule, sFirst, sCurrent);
            }
        }
    }
    if (m_bLog && sCurrent != sFirst) {
        DumpPrint(">'%s'\n='%s'\n", sFirst.c_str(), sCurrent.c_str());
    }
    return sCurrent;
}

void CAddOnMgr::MapDirScan(const char* p_pkFolder, DynArray<YStr>& po_rxFolders) const
{
    po_rxFolders.SetArraySize(0);
    if (p_pkFolder == nullptr) {
        return;
    }
    const CLock kxLock(m_xLock);
    if (!Mapping(p_pkFolder)) {
        po_rxFolders.AddEntry(YStr(p_pkFolder));
        return;
    }
    const YStr sFirst = AddOnPathForm(p_pkFolder);
    YStr sCurrent = sFirst;
    // The folder itself heads the list unless a replacing rule removes it.
    po_rxFolders.AddEntry(sFirst);
    if (!UnderDataRoot(sFirst)) {
        return;
    }
    for (const int32_t iIndex : m_aiOrder) {
        const CAddOnInfo& krAddOn = m_axAddOns[iIndex];
        for (const CAddOnRule& krRule : krAddOn.m_axRules) {
            if (!krAddOn.IsEnabled()) {
                continue;
            }
            if (krRule.m_iMode <= CAddOnRule::kiForceFileReplace) {
                // A file rule adds no folder, but it moves sCurrent, which later scan rules may
                // match.
                ApplyFileRule(krAddOn, krRule, sFirst, sCurrent);
            } else {
                ApplyScanRule(krAddOn, krRule, sFirst, sCurrent, po_rxFolders);
            }
        }
    }
}

YStr CAddOnMgr::GetDataPath(const char* p_pkRelative) const
{
    YStr sRelative(p_pkRelative);
    sRelative.Replace('\\', '/');
    // Leading slashes would make the name look absolute, so "/data/x" is treated as "data/x".
    sRelative.TrimLeft('/');
    const CLock kxLock(m_xLock);
    YStr sPath;
    // Callers pass names from scripts and files: they must not leave the root.
    if (!YConfinePath(m_sDataRoot.c_str(), sRelative.c_str(), sPath)) {
        LogPrint(kpkAddOnChannel, kiLogError, "Refused data path %s", sRelative.c_str());
        return YStr();
    }
    const YStr sBase = m_sDataRoot + "data/base/";
    // Only paths below data/base/ go through the rules. Case is ignored because m_sDataRoot keeps
    // the letters it was set with.
    if (sPath.CompareNoCase(sBase.c_str(), sBase.GetLength()) == 0) {
        // MapFileName takes the lock again, which works because the mutex is recursive.
        return MapFileName(sPath.c_str());
    }
    return sPath;
}

}  // namespace ZEM
