// The editor's keys of a sequence camera: setting them from the eye marker,
// removing, copying from text, the ruler's entries, sorting, and the
// property rows of the selected key.
#include "clnObjects/clnCameraInfo.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

double SeqCamFrameTime(int32_t p_iFrame)
{
    return static_cast<double>(static_cast<float>(p_iFrame) / 25.0f);
}

// Puts the value at the frame: an empty track first gets the start value at
// 0; a key on the frame takes the value and keeps kind and parameters.
template <class K, class V>
void SeqCamSetKey(std::vector<K>& p_rvKeys, const V& p_krValue, const V& p_krStart, int32_t p_iFrame, V K::*p_pValue)
{
    // The added key has frame 0, so a value set at frame 0 overwrites it in the loop below instead
    // of adding a second one.
    if (p_rvKeys.empty()) {
        K xFirst;
        xFirst.*p_pValue = p_krStart;
        p_rvKeys.push_back(xFirst);
    }
    const uint16_t iTicks = cln::CCameraPath::TicksOf(SeqCamFrameTime(p_iFrame));
    size_t iInsert = 0;
    for (size_t i = 0; i < p_rvKeys.size(); ++i) {
        // Compared as frames, not ticks, so a key lying between two frames counts for the one it
        // rounds to.
        const int32_t iFrame = CSeqCamera::KeyFrame(p_rvKeys[i].m_iTime);
        if (iFrame < p_iFrame) {
            iInsert = i + 1;
        } else if (iFrame == p_iFrame) {
            p_rvKeys[i].*p_pValue = p_krValue;
            // Snaps a key that was only rounded to this frame onto the frame's exact tick.
            p_rvKeys[i].m_iTime = iTicks;
            return;
        } else {
            // Stopping here relies on the track being sorted by time. With keys at 0, 10 and 20,
            // setting 15 leaves iInsert at 2, and the insertion keeps the order.
            break;
        }
    }
    K xKey;
    xKey.*p_pValue = p_krValue;
    xKey.m_iTime = iTicks;
    p_rvKeys.insert(p_rvKeys.begin() + static_cast<std::ptrdiff_t>(iInsert), xKey);
}

// Index of the first key on the frame in track order, or -1. Where several keys share a frame, the
// later ones are not seen.
template <class K>
int32_t SeqCamFindFrame(const std::vector<K>& p_krvKeys, int32_t p_iFrame)
{
    for (size_t i = 0; i < p_krvKeys.size(); ++i) {
        if (CSeqCamera::KeyFrame(p_krvKeys[i].m_iTime) == p_iFrame) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

template <class K>
void SeqCamEraseFrame(std::vector<K>& p_rvKeys, int32_t p_iFrame, bool p_bAll)
{
    // Searches afresh after each erase because the indices behind the erased key have moved.
    // Without p_bAll only the first match goes.
    for (int32_t i = SeqCamFindFrame(p_rvKeys, p_iFrame); i >= 0; i = SeqCamFindFrame(p_rvKeys, p_iFrame)) {
        p_rvKeys.erase(p_rvKeys.begin() + i);
        if (!p_bAll) {
            return;
        }
    }
}

// Sorts the inclusive range in place by m_iTime. Keys with equal times may change their order,
// since elements are swapped across the range.
template <class K>
void SeqCamPartitionSort(std::vector<K>& p_rvKeys, int32_t p_iFirst, int32_t p_iLast)
{
    // The smaller side recurses, the larger one loops: the depth stays
    // logarithmic whatever the order.
    while (p_iLast > p_iFirst) {
        if (p_iLast - p_iFirst == 1) {
            if (p_rvKeys[p_iLast].m_iTime < p_rvKeys[p_iFirst].m_iTime) {
                std::swap(p_rvKeys[p_iFirst], p_rvKeys[p_iLast]);
            }
            return;
        }
        // The middle key becomes the pivot, so a track already in order splits evenly instead of
        // one key at a time.
        std::swap(p_rvKeys[(p_iFirst + p_iLast) / 2], p_rvKeys[p_iLast]);
        const uint16_t iPivot = p_rvKeys[p_iLast].m_iTime;
        int32_t iStore = p_iFirst;
        for (int32_t i = p_iFirst; i < p_iLast; ++i) {
            // Throughout the loop, the keys from p_iFirst up to but not including iStore are no
            // later than the pivot.
            if (p_rvKeys[i].m_iTime <= iPivot) {
                std::swap(p_rvKeys[i], p_rvKeys[iStore]);
                ++iStore;
            }
        }
        // Puts the pivot in its final place, so neither side needs it again. Times 30, 10, 20
        // first become 30, 20, 10 with pivot 10; nothing is smaller, and this swap gives 10, 20,
        // 30.
        std::swap(p_rvKeys[iStore], p_rvKeys[p_iLast]);
        if (iStore - p_iFirst < p_iLast - iStore) {
            SeqCamPartitionSort(p_rvKeys, p_iFirst, iStore - 1);
            p_iFirst = iStore + 1;
        } else {
            SeqCamPartitionSort(p_rvKeys, iStore + 1, p_iLast);
            p_iLast = iStore - 1;
        }
    }
}

template <class K>
void SeqCamSortAll(std::vector<K>& p_rvKeys)
{
    // An empty track passes -1 as the last index, which sorts nothing.
    SortKeyTrack(p_rvKeys, 0, static_cast<int32_t>(p_rvKeys.size()) - 1);
}

template <class K>
bool SeqCamMoveFrame(std::vector<K>& p_rvKeys, int32_t p_iFrom, int32_t p_iTo)
{
    const int32_t iIndex = SeqCamFindFrame(p_rvKeys, p_iFrom);
    if (iIndex < 0) {
        return false;
    }
    // The new time may pass neighbouring keys, so the track is sorted again; SeqCamSetKey depends
    // on that order.
    p_rvKeys[static_cast<size_t>(iIndex)].m_iTime = cln::CCameraPath::TicksOf(SeqCamFrameTime(p_iTo));
    SeqCamSortAll(p_rvKeys);
    return true;
}

// Null when the camera belongs to no sequence, so callers must test the result.
cln::ISeqEditor* SeqCamEditor(const CSeqCamera& p_krCamera)
{
    const CSequence* pkSequence = p_krCamera.GetSequence();
    return pkSequence != nullptr ? pkSequence->GetEditor() : nullptr;
}

}  // namespace

// Both indices are inclusive. A range reaching outside the track is ignored as a whole, not
// trimmed to fit.
template <class K>
void SortKeyTrack(std::vector<K>& p_rvKeys, int32_t p_iFirst, int32_t p_iLast)
{
    if (p_iFirst < 0 || p_iLast >= static_cast<int32_t>(p_rvKeys.size())) {
        return;
    }
    SeqCamPartitionSort(p_rvKeys, p_iFirst, p_iLast);
}

// The template's body lives in this file, so the types used from elsewhere are instantiated here;
// another key type needs a line of its own.
template void SortKeyTrack(std::vector<cln::SCamPosKey>&, int32_t, int32_t);
template void SortKeyTrack(std::vector<cln::SCamRotKey>&, int32_t, int32_t);
template void SortKeyTrack(std::vector<cln::SCamValueKey>&, int32_t, int32_t);

// Ticks run at 50 a second and frames at 25, so a frame is two ticks. The added 0.5 rounds to the
// nearest frame: 20 ticks are 0.4 s, 10.5 before truncation, frame 10.
int32_t CSeqCamera::KeyFrame(uint16_t p_iTicks)
{
    const float fSeconds = static_cast<float>(static_cast<double>(p_iTicks) / 50.0);
    return static_cast<int32_t>(fSeconds * 25.0f + 0.5f);
}

// Keeps a frame within what the 16-bit key time can hold; frames from the editor pass through here
// before they become key times.
int32_t CSeqCamera::ClampFrame(int32_t p_iFrame)
{
    return p_iFrame < 0 ? 0 : (p_iFrame > kiMaxKeyFrame ? kiMaxKeyFrame : p_iFrame);
}

bool CSeqCamera::SetPosKey(const CCameraEyeObj& p_krEye, int32_t p_iFrame)
{
    const int32_t iFrame = ClampFrame(p_iFrame);
    // An imported path has no keys set one by one: the whole path moves so that its key at this
    // frame meets the eye. True is returned even if no such key was found.
    if (m_bImported) {
        (void)MoveImportedPath(p_krEye.GetPos(), iFrame);
        return true;
    }
    SeqCamSetKey(m_xPath.EditPosKeys(), p_krEye.GetPos(), m_vStartPos, iFrame, &cln::SCamPosKey::m_vValue);
    m_bChanged = true;
    return true;
}

bool CSeqCamera::SetRotKey(const CCameraEyeObj& p_krEye, int32_t p_iFrame)
{
    const int32_t iFrame = ClampFrame(p_iFrame);
    // Only the eye's heading counts here; the path is turned as a whole about its position at this
    // frame.
    if (m_bImported) {
        (void)TurnImportedPath(p_krEye.GetRot(), iFrame);
        return true;
    }
    SeqCamSetKey(m_xPath.EditRotKeys(), p_krEye.GetRot(), m_xStartRot, iFrame, &cln::SCamRotKey::m_xValue);
    m_bChanged = true;
    return true;
}

bool CSeqCamera::SetFOVKey(const CCameraEyeObj& p_krEye, int32_t p_iFrame)
{
    // The field of view of an imported path stays as the file gave it, and the call still reports
    // success.
    if (m_bImported) {
        return true;
    }
    SeqCamSetKey(m_xPath.EditValueKeys(), p_krEye.GetFOV(), m_fStartFov, ClampFrame(p_iFrame),
                 &cln::SCamValueKey::m_fValue);
    m_bChanged = true;
    return true;
}

// The entry names its key by track and frame, not by index. One key is removed per call, and the
// camera is marked changed even when none matched.
void CSeqCamera::RemoveKey(const SeqKeyEntry& p_krEntry)
{
    const int32_t iFrame = p_krEntry.m_iFrame;
    if (p_krEntry.m_iKind == kiTrackPos) {
        SeqCamEraseFrame(m_xPath.EditPosKeys(), iFrame, false);
    } else if (p_krEntry.m_iKind == kiTrackRot) {
        SeqCamEraseFrame(m_xPath.EditRotKeys(), iFrame, false);
    } else if (p_krEntry.m_iKind == kiTrackFov) {
        SeqCamEraseFrame(m_xPath.EditValueKeys(), iFrame, false);
    }
    m_bChanged = true;
}

int32_t CSeqCamera::AddKeyFromText(const SeqKeyEntry& p_krEntry, int32_t p_iFrame)
{
    const int32_t iFrame = ClampFrame(p_iFrame);
    const double dTime = SeqCamFrameTime(iFrame);
    const char* pkText = p_krEntry.m_sText.c_str();
    if (p_krEntry.m_iKind == kiTrackPos) {
        // Clears the frame first, so the pasted key is the only one there. Unlike SetPosKey, this
        // does not keep the old key's kind and parameters.
        SeqCamEraseFrame(m_xPath.EditPosKeys(), iFrame, true);
        Vec3 vPos;
        (void)vPos.FromYStr(p_krEntry.m_sText);
        m_xPath.AddPosKey(vPos, dTime);
        SeqCamSortAll(m_xPath.EditPosKeys());
    } else if (p_krEntry.m_iKind == kiTrackRot) {
        SeqCamEraseFrame(m_xPath.EditRotKeys(), iFrame, true);
        // sscanf fills the numbers in order and stops at the first that does not fit; the rest
        // keep these identity values. "[0.5" alone would change only x.
        Quat xRot(0.0f, 0.0f, 0.0f, 1.0f);
        (void)std::sscanf(pkText, "[%g %g %g %g]", &xRot.x, &xRot.y, &xRot.z, &xRot.w);
        m_xPath.AddRotKey(xRot, dTime);
        SeqCamSortAll(m_xPath.EditRotKeys());
    } else if (p_krEntry.m_iKind == kiTrackFov) {
        SeqCamEraseFrame(m_xPath.EditValueKeys(), iFrame, true);
        m_xPath.AddValueKey(static_cast<float>(cln::PropTextReal(p_krEntry.m_sText)), dTime);
        SeqCamSortAll(m_xPath.EditValueKeys());
    }
    m_xPath.UpdateEndTime();
    m_bChanged = true;
    return 0;
}

// Only the target frame is clamped. A source frame with no key, or an unknown track, returns false
// and leaves the path and its changed mark alone.
bool CSeqCamera::MoveKey(int32_t p_iTrack, int32_t p_iFrom, int32_t p_iTo)
{
    const int32_t iTo = ClampFrame(p_iTo);
    bool bMoved = false;
    if (p_iTrack == kiTrackPos) {
        bMoved = SeqCamMoveFrame(m_xPath.EditPosKeys(), p_iFrom, iTo);
    } else if (p_iTrack == kiTrackRot) {
        bMoved = SeqCamMoveFrame(m_xPath.EditRotKeys(), p_iFrom, iTo);
    } else if (p_iTrack == kiTrackFov) {
        bMoved = SeqCamMoveFrame(m_xPath.EditValueKeys(), p_iFrom, iTo);
    }
    if (bMoved) {
        m_xPath.UpdateEndTime();
        m_bChanged = true;
    }
    return bMoved;
}

void CSeqCamera::FillKeyEntries(std::vector<SeqKeyEntry>& po_rvEntries)
{
    // Entries carry the frame rather than an index, so RemoveKey and FindSelectedKey look the key
    // up again. They share one property control, which finds its key through the editor's
    // selection.
    auto fnAdd = [&](int32_t p_iTrack, uint16_t p_iTicks, const YStr& p_krText) {
        SeqKeyEntry xEntry;
        xEntry.m_iKind = p_iTrack;
        xEntry.m_iFrame = KeyFrame(p_iTicks);
        xEntry.m_sText = p_krText;
        xEntry.m_pxPropCtrl = &m_xKeyPropCtrl;
        po_rvEntries.push_back(xEntry);
    };
    for (const cln::SCamPosKey& krKey : m_xPath.GetPosKeys()) {
        fnAdd(kiTrackPos, krKey.m_iTime, krKey.m_vValue.ToYStr());
    }
    for (const cln::SCamRotKey& krKey : m_xPath.GetRotKeys()) {
        fnAdd(kiTrackRot, krKey.m_iTime, krKey.m_xValue.ToString());
    }
    for (const cln::SCamValueKey& krKey : m_xPath.GetValueKeys()) {
        // Two decimals only, so a key copied through this text loses the rest: 1.2345 comes back
        // from AddKeyFromText as 1.23.
        fnAdd(kiTrackFov, krKey.m_iTime, YStr::Create("%.2f", static_cast<double>(krKey.m_fValue)));
    }
}

// Returns a pointer into the track's vector, good only until keys are added, erased or sorted
// there. Null without an editor, a selection or a key on the entry's frame; the track number is
// set even in that last case.
cln::SCamKeyHead* CSeqCamera::FindSelectedKey(int32_t* po_piTrack)
{
    const cln::ISeqEditor* pkEditor = SeqCamEditor(*this);
    const SeqKeyEntry* pkEntry = pkEditor != nullptr ? pkEditor->GetSelectedKeyEntry() : nullptr;
    if (pkEntry == nullptr) {
        return nullptr;
    }
    if (po_piTrack != nullptr) {
        *po_piTrack = pkEntry->m_iKind;
    }
    int32_t iIndex = -1;
    switch (pkEntry->m_iKind) {
    case kiTrackPos:
        iIndex = SeqCamFindFrame(m_xPath.GetPosKeys(), pkEntry->m_iFrame);
        return iIndex >= 0 ? &m_xPath.EditPosKeys()[static_cast<size_t>(iIndex)] : nullptr;
    case kiTrackRot:
        iIndex = SeqCamFindFrame(m_xPath.GetRotKeys(), pkEntry->m_iFrame);
        return iIndex >= 0 ? &m_xPath.EditRotKeys()[static_cast<size_t>(iIndex)] : nullptr;
    case kiTrackFov:
        iIndex = SeqCamFindFrame(m_xPath.GetValueKeys(), pkEntry->m_iFrame);
        return iIndex >= 0 ? &m_xPath.EditValueKeys()[static_cast<size_t>(iIndex)] : nullptr;
    default:
        return nullptr;
    }
}

// ---- the selected key's rows ----

namespace {

constexpr int32_t kiSeqKeyRowFrame = 0;
constexpr int32_t kiSeqKeyRowDelete = 1;
// Rows from 3 on are the parameters of the kind, so their count depends on it.
constexpr int32_t kiSeqKeyRowKind = 2;

const char* SeqCamKindMenu(int32_t p_iTrack)
{
    return p_iTrack == CSeqCamera::kiTrackPos   ? cln::kpkCamPosKindMenu
           : p_iTrack == CSeqCamera::kiTrackRot ? cln::kpkCamRotKindMenu
                                                : cln::kpkCamValueKindMenu;
}

// Only position keys have the four Bezier parameters; the same kind on another track shows no
// parameter rows.
bool SeqCamIsBezier(const cln::SCamKeyHead& p_krKey, int32_t p_iTrack)
{
    return p_iTrack == CSeqCamera::kiTrackPos && p_krKey.m_iKind == cln::keCamInterpSplineBez;
}

PropRowDesc SeqCamParamRow(const char* p_pkLabel, float p_fValue)
{
    PropRowDesc xRow;
    xRow.m_iKind = kiPropReal;
    xRow.m_sLabel = p_pkLabel;
    // Same layout as the frame row's choices of 0, length and 1.
    xRow.m_sChoices = "0\t1\t0.1";
    xRow.m_sValue = YStr::Create("%f", static_cast<double>(p_fValue));
    return xRow;
}

}  // namespace

int32_t CSeqCameraKeyPropCtrl::GetNumProperties()
{
    int32_t iTrack = -1;
    const cln::SCamKeyHead* pkKey = m_rxCamera.FindSelectedKey(&iTrack);
    if (pkKey == nullptr) {
        // The single row shown without a key is blank, because GetProperty returns an empty
        // description then.
        return 1;
    }
    if (SeqCamIsBezier(*pkKey, iTrack)) {
        // Three common rows plus four parameters; the other spline kind below adds just one, its
        // strength.
        return 7;
    }
    return pkKey->m_iKind == cln::keCamInterpSplineCar ? 4 : 3;
}

PropRowDesc CSeqCameraKeyPropCtrl::GetProperty(int32_t p_iRow)
{
    int32_t iTrack = -1;
    const cln::SCamKeyHead* pkKey = m_rxCamera.FindSelectedKey(&iTrack);
    // The row limit also guards the parameter rows: only the kind with four of them gets past row
    // 3, so p_iRow - 3 stays within the two arrays below.
    if (pkKey == nullptr || p_iRow < 0 || p_iRow >= GetNumProperties()) {
        return PropRowDesc();
    }
    PropRowDesc xRow;
    if (p_iRow == kiSeqKeyRowFrame) {
        const CSequence* pkSequence = m_rxCamera.GetSequence();
        const double dLength = pkSequence != nullptr ? pkSequence->GetLength() : 0.0;
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = "frame:";
        // The highest frame comes from the sequence length, rounded: 2.0 s gives 50. Without a
        // sequence it is 0.
        xRow.m_sChoices = YStr::Create("%d\t%d\t%d", 0, static_cast<int32_t>(dLength * 25.0 + 0.5), 1);
        xRow.m_sValue = YStr::Create("%d", CSeqCamera::KeyFrame(pkKey->m_iTime));
    } else if (p_iRow == kiSeqKeyRowDelete) {
        xRow.m_iKind = kiPropButton;
        xRow.m_sLabel = "Delete Key";
    } else if (p_iRow == kiSeqKeyRowKind) {
        xRow.m_iKind = kiPropText;
        xRow.m_sLabel = "IPolMeth:";
        xRow.m_sChoices = YStr(SeqCamKindMenu(iTrack)) + "\t&nosort";
        xRow.m_sValue = cln::CamInterpName(pkKey->m_iKind);
    } else if (!SeqCamIsBezier(*pkKey, iTrack)) {
        xRow = SeqCamParamRow("Strength:", pkKey->m_fA);
    } else {
        static const char* const kapkLabels[] = {"S In:", "S Out:", "T In:", "T Out:"};
        // The order must match rows 3 to 6 in SetProperty. m_fA serves twice, as the strength of
        // one kind and as the first parameter of the other.
        const float afValues[] = {pkKey->m_fA, pkKey->m_fB, pkKey->m_fD, pkKey->m_fE};
        xRow = SeqCamParamRow(kapkLabels[p_iRow - 3], afValues[p_iRow - 3]);
    }
    return xRow;
}

// Returns true only after a change of kind, which decides how many rows GetNumProperties reports;
// all other edits and refusals return false.
bool CSeqCameraKeyPropCtrl::SetProperty(int32_t p_iRow, const YStr& p_krText)
{
    int32_t iTrack = -1;
    cln::SCamKeyHead* pxKey = m_rxCamera.FindSelectedKey(&iTrack);
    CSequence* pxSequence = m_rxCamera.GetSequence();
    cln::ISeqEditor* pxEditor = pxSequence != nullptr ? pxSequence->GetEditor() : nullptr;
    if (pxKey == nullptr || pxEditor == nullptr) {
        return false;
    }
    const float fValue = static_cast<float>(cln::PropTextReal(p_krText));
    // The text is read as a number for each row, but only parameter rows use the result, so a kind
    // name is not refused here.
    if (p_iRow >= 3 && !std::isfinite(fValue)) {
        return false;
    }
    switch (p_iRow) {
    case kiSeqKeyRowFrame:
        // The move goes through the editor, which holds the selection. It may reorder the track,
        // so pxKey is not used afterwards.
        pxEditor->MoveSelectedKey(CSeqCamera::ClampFrame(cln::PropTextInt(p_krText)));
        return false;
    case kiSeqKeyRowDelete:
        // The entry cannot be null here, because FindSelectedKey found a key through it. The erase
        // leaves pxKey dangling, so this case returns without touching it, and the ruler is
        // refreshed only after the key is gone.
        m_rxCamera.RemoveKey(*pxEditor->GetSelectedKeyEntry());
        pxEditor->RefreshRulerKeys();
        return false;
    case kiSeqKeyRowKind: {
        // A name outside the menu would leave the key with no evaluation.
        const int32_t iKind = cln::CamInterpParse(p_krText.c_str());
        if (iKind == cln::keCamInterpKeep) {
            return false;
        }
        pxKey->ChangeKind(iKind);
        m_rxCamera.MarkChanged();
        return true;
    }
    case 3:
        pxKey->m_fA = fValue;
        break;
    case 4:
    case 5:
    case 6:
        // Other tracks have at most one parameter, on row 3, so these rows are refused for them.
        if (iTrack != CSeqCamera::kiTrackPos) {
            return false;
        }
        (p_iRow == 4 ? pxKey->m_fB : (p_iRow == 5 ? pxKey->m_fD : pxKey->m_fE)) = fValue;
        break;
    default:
        return false;
    }
    // Reached only by the parameter rows, which wrote straight into the track's key.
    m_rxCamera.MarkChanged();
    return false;
}
