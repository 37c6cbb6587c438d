// The player's steps: waits, the statements by kind, object lists, groups
// and key bindings.
#include "macro/clnMakroPlayer.h"

#include "zem/zemCmdObj.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace cln {

namespace {

constexpr int32_t kiMakroWaitTime = 1;
constexpr int32_t kiMakroWaitUnits = 3;
constexpr int32_t kiMakroWaitLevel = 4;
// Added to the number after the F: F1 gives 0x70, its virtual key in Windows.
constexpr int32_t kiMakroFunctionKeyBase = 0x6F;

float MakroDistance(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const float fX = p_krvA.x - p_krvB.x;
    const float fY = p_krvA.y - p_krvB.y;
    const float fZ = p_krvA.z - p_krvB.z;
    return std::sqrt(fX * fX + fY * fY + fZ * fZ);
}

// Keeps the order of first appearance, which matters to ExecuteCommand as it takes the first
// object.
void AddMakroGuid(std::vector<CGuid>& p_rvxObjects, const CGuid& p_krGuid)
{
    if (std::find(p_rvxObjects.begin(), p_rvxObjects.end(), p_krGuid) == p_rvxObjects.end()) {
        p_rvxObjects.push_back(p_krGuid);
    }
}

// Step -1 marks the sequence as ended. The object itself stays in the list, which lets
// ExecuteBreak call this while it walks over that list.
void EndMakroSequence(CMakroSequence& p_rxSeq)
{
    p_rxSeq.m_iStep = -1;
    p_rxSeq.m_iFollowMode = 0;
}

// The virtual key of a binding's key text: a letter or digit, or Fn.
int32_t MakroBindingKey(const YStr& p_krText)
{
    const char cFirst = static_cast<char>(std::toupper(static_cast<unsigned char>(p_krText.GetAt(0))));
    // A lone "F" is the letter; with more text up to two digits are read, so "F5" gives 0x6F + 5 =
    // 0x74 and "F12" gives 0x7B.
    if (cFirst == 'F' && p_krText.GetLength() > 1) {
        return kiMakroFunctionKeyBase + std::atoi(p_krText.Mid(1, 2).c_str());
    }
    return static_cast<unsigned char>(cFirst);
}

// The four characters of a type text, the first in the lowest byte.
uint32_t MakroTypeCode(const YStr& p_krText)
{
    uint32_t iCode = 0;
    for (int32_t i = 0; i < 4 && i < p_krText.GetLength(); ++i) {
        // "ABCD" gives 0x44434241; a shorter text leaves the upper bytes zero.
        iCode |= static_cast<uint32_t>(static_cast<unsigned char>(p_krText.GetAt(i))) << (8 * i);
    }
    return iCode;
}

}  // namespace

// Counts only objects the host still finds, so those that vanish during the wait neither help nor
// block it; when none is left the wait is over.
bool CMakroPlayer::UnitsWaitEnded(const CMakroSequence& p_krSeq)
{
    int32_t iExisting = 0;
    int32_t iInRange = 0;
    for (const CGuid& krGuid : p_krSeq.m_vxWaitObjects) {
        SMakroObj xObj;
        if (!m_rxHost.FindObj(krGuid, xObj)) {
            continue;
        }
        ++iExisting;
        if (MakroDistance(xObj.m_vPos, p_krSeq.m_vWaitPos) < p_krSeq.m_fWaitRange) {
            ++iInRange;
        }
    }
    if (iExisting == 0) {
        return true;
    }
    if (p_krSeq.m_fWaitFraction <= 0.0f) {
        return iInRange > 0;
    }
    // Cut off, not rounded: 5 objects at 0.5 need 2. The minimum of 1 covers small products such
    // as 3 * 0.3, which would otherwise need none and end the wait at once.
    const int32_t iNeeded = static_cast<int32_t>(static_cast<float>(iExisting) * p_krSeq.m_fWaitFraction);
    return iInRange >= std::max(1, iNeeded);
}

// State 0 and an unknown state count as ended. The state is cleared here, so a wait that is over
// is not tested again.
bool CMakroPlayer::WaitEnded(CMakroSequence& p_rxSeq)
{
    bool bEnded = true;
    if (p_rxSeq.m_iWaitState == kiMakroWaitTime) {
        bEnded = !(m_fNow < p_rxSeq.m_fWaitUntil);
    } else if (p_rxSeq.m_iWaitState == kiMakroWaitLevel) {
        bEnded = m_bLevelLoaded;
    } else if (p_rxSeq.m_iWaitState == kiMakroWaitUnits) {
        bEnded = UnitsWaitEnded(p_rxSeq);
    }
    if (bEnded) {
        p_rxSeq.m_iWaitState = 0;
    }
    return bEnded;
}

// Runs at most one statement a call. True asks for another call; false means that the sequence has
// ended or its step lies outside the script. An open wait returns before the step is read.
bool CMakroPlayer::ExecuteStep(CMakroSequence& p_rxSeq)
{
    // Ahead of the wait, so that the camera keeps following while the sequence waits.
    if (p_rxSeq.m_iFollowMode != 0) {
        FollowObjects(p_rxSeq);
    }
    if (!WaitEnded(p_rxSeq)) {
        return true;
    }
    if (p_rxSeq.m_iStep < 0 || p_rxSeq.m_iStep >= static_cast<int32_t>(m_vxSteps.size())) {
        return false;
    }
    // A copy: "loadscript" and the parser may replace the steps.
    const CMakroStep xStep = m_vxSteps[static_cast<size_t>(p_rxSeq.m_iStep)];
    // Advanced before the statement runs: afterwards it would turn the -1 of EndMakroSequence into
    // 0, and the sequence would go on with the first step.
    ++p_rxSeq.m_iStep;
    if (m_iDebugLevel >= 1) {
        Log(xStep.m_sLine);
    }
    if (xStep.m_iKind == keMakroEnd) {
        EndMakroSequence(p_rxSeq);
        return false;
    }
    ExecuteKind(p_rxSeq, xStep);
    return true;
}

void CMakroPlayer::ExecuteKind(CMakroSequence& p_rxSeq, const CMakroStep& p_krStep)
{
    switch (p_krStep.m_iKind) {
    case keMakroStart:
        // A start hands over: the sequence that runs it ends, so its later statements are not
        // reached.
        StartSequence(p_krStep.m_sTextA);
        EndMakroSequence(p_rxSeq);
        break;
    case keMakroBreak:
        ExecuteBreak(p_rxSeq, p_krStep.m_sTextA);
        break;
    case keMakroCameraMove:
        ExecuteCameraMove(p_rxSeq, p_krStep);
        break;
    case keMakroCameraFollow:
        ExecuteCameraFollow(p_rxSeq, p_krStep);
        break;
    case keMakroShowUI:
        if (m_rxHost.HasMode()) {
            m_rxHost.SetUIHidden(!(p_krStep.m_fNumberA > 0.0f));
        }
        m_bUIHidden = p_krStep.m_fNumberA == 0.0f;
        break;
    case keMakroCommand:
        ExecuteCommand(p_krStep);
        break;
    case keMakroGroup:
        ExecuteGroup(p_krStep);
        break;
    case keMakroGroupClear:
        ExecuteGroupClear(p_krStep.m_sTextA);
        break;
    case keMakroBindKey:
        ExecuteBindKey(p_krStep);
        break;
    case keMakroWaitTime:
    case keMakroWaitCamera:
        p_rxSeq.m_iWaitState = kiMakroWaitTime;
        // At m_fNow 12 a time of 2.5 ends the wait at the first call with m_fNow at 14.5 or later.
        p_rxSeq.m_fWaitUntil = m_fNow + (p_krStep.m_iKind == keMakroWaitTime ? p_krStep.m_fNumberA : 0.0f);
        break;
    case keMakroWaitUnits:
        // ResolveObjects only adds, so the objects of an earlier wait have to go first. The ids
        // are fixed here: a group changed later does not alter the wait.
        p_rxSeq.m_vxWaitObjects.clear();
        ResolveObjects(p_krStep.m_sObjects, p_rxSeq.m_vxWaitObjects);
        p_rxSeq.m_vWaitPos = p_krStep.m_vPos;
        p_rxSeq.m_fWaitRange = p_krStep.m_fNumberA;
        p_rxSeq.m_fWaitFraction = p_krStep.m_fNumberB;
        p_rxSeq.m_iWaitState = kiMakroWaitUnits;
        break;
    case keMakroWaitLevel:
        p_rxSeq.m_iWaitState = kiMakroWaitLevel;
        break;
    case keMakroDebug:
        m_iDebugLevel = static_cast<int32_t>(p_krStep.m_fNumberA);
        break;
    case keMakroLoadLevel:
        ExecuteLoadLevel(p_krStep);
        break;
    case keMakroQuitExe:
        m_rxHost.Quit();
        break;
    default:
        ExecuteText(p_krStep);
        break;
    }
}

// The statements whose text A is a text or a file name.
void CMakroPlayer::ExecuteText(const CMakroStep& p_krStep)
{
    switch (p_krStep.m_iKind) {
    case keMakroEcho:
        ShowText(ExpandPlaceholders(p_krStep.m_sTextA), p_krStep.m_fNumberA);
        break;
    case keMakroLoadScript:
        // Only the name is noted; the steps are not replaced within this call.
        m_sPendingScript = ExpandPlaceholders(p_krStep.m_sTextA);
        break;
    case keMakroLogFile:
        ExecuteLogFile(p_krStep.m_sTextA);
        break;
    case keMakroScreenshot:
        ExecuteScreenshot(p_krStep.m_sTextA);
        break;
    case keMakroLog:
        ExecuteLog(p_krStep.m_sTextA);
        break;
    default:
        break;
    }
}

void CMakroPlayer::ExecuteBreak(const CMakroSequence& p_krSeq, const YStr& p_krName)
{
    const bool bAll = p_krName.CompareNoCase("all") == 0;
    for (auto& rpxSeq : m_vpxSequences) {
        // "all" spares the sequence that runs the break, while a name ends every sequence of that
        // action, the caller included.
        if (bAll ? rpxSeq.get() != &p_krSeq : rpxSeq->m_sAction.CompareNoCase(p_krName.c_str()) == 0) {
            EndMakroSequence(*rpxSeq);
        }
    }
}

void CMakroPlayer::ExecuteCommand(const CMakroStep& p_krStep)
{
    std::vector<CGuid> vxObjects;
    std::vector<CGuid> vxSubjects;
    ResolveObjects(p_krStep.m_sObjects, vxObjects);
    ResolveObjects(p_krStep.m_sSubjects, vxSubjects);
    ZEM::CObjCommand xCommand;
    for (const CGuid& krGuid : vxSubjects) {
        xCommand.m_vxSubjects.AddEntry(krGuid);
    }
    xCommand.m_sCommand = p_krStep.m_sTextA;
    xCommand.m_vPos = p_krStep.m_vPos;
    // A command has one object but a list of subjects: of several resolved objects the first is
    // sent, of none a default CGuid.
    xCommand.m_xObject = vxObjects.empty() ? CGuid() : vxObjects.front();
    xCommand.m_sParams = p_krStep.m_sTextB;
    CEvtPointer xMsg;
    if (ZEM::BuildSGObjCmd17_2(xMsg, xCommand)) {
        m_rxHost.SendToServer(xMsg);
    }
}

// The pointer goes into m_vxGroups and is good only until that vector changes.
CMakroGroup* CMakroPlayer::FindGroup(const YStr& p_krName)
{
    for (CMakroGroup& rxGroup : m_vxGroups) {
        if (rxGroup.m_sName.CompareNoCase(p_krName.c_str()) == 0) {
            return &rxGroup;
        }
    }
    return nullptr;
}

// Turns a comma-separated list into ids, added to what p_rvxObjects already holds and without
// duplicates. A piece that matches a group's name, ignoring case, stands for the group's objects;
// other pieces are read as the text of a CGuid. With a group g of a and b, "g, b, c" gives a, b,
// c.
void CMakroPlayer::ResolveObjects(const YStr& p_krText, std::vector<CGuid>& p_rvxObjects) const
{
    DynArray<YStr> asPieces;
    p_krText.Split(asPieces, ",", true);
    for (int32_t i = 0; i < asPieces.NumEntries(); ++i) {
        YStr sPiece = asPieces[i];
        sPiece.TrimLeft();
        sPiece.TrimRight();
        if (sPiece.IsEmpty()) {
            continue;
        }
        const auto xGroup = std::find_if(m_vxGroups.begin(), m_vxGroups.end(), [&sPiece](const CMakroGroup& p_krG) {
            return p_krG.m_sName.CompareNoCase(sPiece.c_str()) == 0;
        });
        if (xGroup != m_vxGroups.end()) {
            for (const CGuid& krGuid : xGroup->m_vxObjects) {
                AddMakroGuid(p_rvxObjects, krGuid);
            }
        } else {
            AddMakroGuid(p_rvxObjects, CGuid(sPiece.c_str()));
        }
    }
}

void CMakroPlayer::ExecuteGroup(const CMakroStep& p_krStep)
{
    std::vector<CGuid> vxObjects;
    ResolveObjects(p_krStep.m_sObjects, vxObjects);
    const Vec3& krvPos = p_krStep.m_vPos;
    // An all-zero position means no area search: the group then holds just the listed objects.
    if (std::fabs(krvPos.x) + std::fabs(krvPos.y) + std::fabs(krvPos.z) > 0.0f) {
        const uint32_t iType = MakroTypeCode(p_krStep.m_sTextB);
        const int32_t iOwner = static_cast<int32_t>(p_krStep.m_fNumberB);
        m_rxHost.ForEachObj([&](const SMakroObj& p_krObj) {
            const bool bType = p_krStep.m_sTextB.IsEmpty() || p_krObj.m_iType == iType;
            // An owner of -2 or below matches every owner, as an empty type text matches every
            // type.
            const bool bOwner = iOwner <= -2 || iOwner == p_krObj.m_iOwner;
            if (!bType || !bOwner || MakroDistance(p_krObj.m_vPos, krvPos) > p_krStep.m_fNumberA ||
                std::find(vxObjects.begin(), vxObjects.end(), p_krObj.m_xGuid) != vxObjects.end()) {
                return;
            }
            vxObjects.push_back(p_krObj.m_xGuid);
            if (m_iDebugLevel >= 1) {
                Log("Included " + p_krObj.m_sName);
            }
        });
    }
    CMakroGroup* pxGroup = FindGroup(p_krStep.m_sTextA);
    if (pxGroup == nullptr) {
        m_vxGroups.push_back({p_krStep.m_sTextA, {}});
        pxGroup = &m_vxGroups.back();
    }
    // Replaced only now, after the list was resolved, so a statement may name its own group to
    // extend it: setting g to "g, c" keeps the old objects and adds c.
    pxGroup->m_vxObjects = std::move(vxObjects);
}

void CMakroPlayer::ExecuteGroupClear(const YStr& p_krName)
{
    if (p_krName == "ALL") {
        m_vxGroups.clear();
        return;
    }
    m_vxGroups.erase(std::remove_if(m_vxGroups.begin(), m_vxGroups.end(),
                                    [&p_krName](const CMakroGroup& p_krGroup) {
                                        return p_krGroup.m_sName.CompareNoCase(p_krName.c_str()) == 0;
                                    }),
                     m_vxGroups.end());
}

// The key also leaves m_viKeys, except for F9 and F10, which stay there with or without a binding.
void CMakroPlayer::RemoveBindings(int32_t p_iKey)
{
    m_vxBindings.erase(
        std::remove_if(m_vxBindings.begin(), m_vxBindings.end(),
                       [p_iKey](const std::pair<int32_t, YStr>& p_krBinding) { return p_krBinding.first == p_iKey; }),
        m_vxBindings.end());
    if (p_iKey != kiKeyF9 && p_iKey != kiKeyF10) {
        m_viKeys.erase(std::remove(m_viKeys.begin(), m_viKeys.end(), p_iKey), m_viKeys.end());
    }
}

void CMakroPlayer::ClearBindings()
{
    while (!m_vxBindings.empty()) {
        // The key has to go by value, as it comes from the entry that the call erases. Each round
        // removes at least that entry, so the loop ends.
        RemoveBindings(m_vxBindings.front().first);
    }
}

void CMakroPlayer::ExecuteBindKey(const CMakroStep& p_krStep)
{
    if (p_krStep.m_sTextA.CompareNoCase("clear") == 0) {
        ClearBindings();
        return;
    }
    const int32_t iKey = MakroBindingKey(p_krStep.m_sTextA);
    if (p_krStep.m_sTextB.CompareNoCase("clear") == 0) {
        RemoveBindings(iKey);
        return;
    }
    int32_t iIndex = 0;
    // Tested before the old binding goes: an unknown action leaves the key as it was.
    if (!HasActionStep(p_krStep.m_sTextB, iIndex)) {
        ReportError("Undefined Action " + p_krStep.m_sTextB, -1);
        return;
    }
    // A key holds one binding, so the old one goes first, and this has to come before AcquireKey
    // because it also takes the key out of m_viKeys.
    RemoveBindings(iKey);
    m_vxBindings.emplace_back(iKey, p_krStep.m_sTextB);
    AcquireKey(iKey);
}

}  // namespace cln
