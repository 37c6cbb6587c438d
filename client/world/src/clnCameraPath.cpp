/*
 * Builds and searches the position, rotation and scalar key tracks of a camera path. Callers pass
 * absolute seconds, but keys store 16-bit tick offsets from the start time, so the start time has
 * to be set before keys are added. Find selects the key whose interval holds a time and notes that
 * interval in the track's cursor; Fraction then reads the cursor, so it must follow a successful
 * Find for the same track and time. Adding or inserting keys clears the cursors but leaves the end
 * time to UpdateEndTime.
 */
#include "clnWorld/clnCameraPath.h"

#include "clnWorldLog.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cstring>

namespace cln {

namespace {

// The position in this table is the kind number that CamInterpName and CamInterpParse exchange, so
// the order must follow the kind constants.
const char* const kapkCamInterpNames[] = {"None",      "Linear", "Cosine", "Cubic",    "SplineCR",
                                          "SplineCar", "Slerp",  "Squad",  "SplineBez"};
constexpr int32_t kiCamInterpNames = 9;

}  // namespace

// Tab-separated choices for each track. A place in a menu is not a kind number: SplineBez is at 6
// here but at 8 in the name table, so a choice has to be translated by its name.
const char* const kpkCamPosKindMenu = "None\tLinear\tCosine\tCubic\tSplineCR\tSplineCar\tSplineBez";
const char* const kpkCamRotKindMenu = "None\tLinear\tSlerp\tSquad\tSplineCR\tSplineCar";
const char* const kpkCamValueKindMenu = "None\tLinear\tCosine\tCubic\tSplineCR\tSplineCar";

const char* CamInterpName(int32_t p_iKind)
{
    return p_iKind >= 0 && p_iKind < kiCamInterpNames ? kapkCamInterpNames[p_iKind] : "<unknown>";
}

// The match is exact, including case. Null and unknown names give keCamInterpKeep, which AddKey
// takes as leaving the key's default kind.
int32_t CamInterpParse(const char* p_pkName)
{
    for (int32_t i = 0; p_pkName != nullptr && i < kiCamInterpNames; ++i) {
        if (std::strcmp(p_pkName, kapkCamInterpNames[i]) == 0) {
            return i;
        }
    }
    return keCamInterpKeep;
}

// Carries the spline scales over where both kinds use them. SplineCar with scale 0.8 becomes
// SplineBez with 0.8 on both sides, while SplineCR starts again at 0.5, the scale it is evaluated
// with. Changing to a kind that is no spline leaves m_fA and m_fB alone.
void SCamKeyHead::ChangeKind(int32_t p_iKind)
{
    const int32_t iOld = m_iKind;
    if (p_iKind == keCamInterpSplineBez) {
        if (iOld == keCamInterpSplineCar) {
            m_fB = m_fA;
        } else {
            m_fA = m_fB = 0.5f;
        }
    } else if ((p_iKind == keCamInterpSplineCR || p_iKind == keCamInterpSplineCar) && iOld != keCamInterpSplineCR &&
               iOld != keCamInterpSplineCar && iOld != keCamInterpSplineBez) {
        m_fA = m_fB = 0.5f;
    }
    m_fC = 0.0f;
    m_fD = 1.0f;
    m_fE = 1.0f;
    m_iKind = p_iKind;
}

void CCameraPath::Reset()
{
    m_dStartTime = -1.0;
    m_dEndTime = -1.0;
    m_vxPos.clear();
    m_vxRot.clear();
    m_vxValues.clear();
    ResetCursors();
}

void CCameraPath::ResetCursors()
{
    for (SCursor& rxCursor : m_axCursors) {
        rxCursor = SCursor();
    }
}

void CCameraPath::SetStartTime(double p_dTime, bool p_bReset)
{
    // Reset sets the start time to -1, so it has to run before the new time is stored. Without a
    // reset the keys keep their offsets and the whole path moves with the start.
    if (p_bReset) {
        Reset();
    }
    m_dStartTime = p_dTime;
}

uint16_t CCameraPath::TicksOf(double p_dSeconds)
{
    // Adding 0.5 before the cast rounds to the nearest tick: 12.4 gives 12 and 12.6 gives 13. It
    // also lets -0.3 count as 0 without a warning.
    const double dTicks = p_dSeconds * kdTicksPerSecond + 0.5;
    // Wrapping would reorder the keys.
    if (!(dTicks >= 0.0) || dTicks >= 65536.0) {
        // NaN fails the comparison with 0 and therefore ends up here as tick 0.
        const uint16_t iClamped = dTicks >= 65536.0 ? uint16_t{65535} : uint16_t{0};
        YLogHook::Log(kpkCameraChannel, kiLogWarn, "camera key time %g s outside 0..65535 ticks: %u taken", p_dSeconds,
                      static_cast<uint32_t>(iClamped));
        return iClamped;
    }
    return static_cast<uint16_t>(dTicks);
}

// Appends without sorting. Callers must add keys in time order, because Find walks the intervals
// in sequence and UpdateEndTime looks only at the last key of each track.
template <class K>
void CCameraPath::AddKey(std::vector<K>& p_rvKeys, K p_xKey, double p_dTime, int32_t p_iKind)
{
    p_xKey.m_iTime = TicksOf(p_dTime - m_dStartTime);
    if (p_iKind != keCamInterpKeep) {
        p_xKey.m_iKind = p_iKind;
    }
    p_rvKeys.push_back(p_xKey);
    ResetCursors();
}

// An index equal to the key count appends; a negative or larger one changes nothing and returns
// false. The index has to suit the key's time, since nothing is sorted here.
template <class K>
bool CCameraPath::InsertKey(std::vector<K>& p_rvKeys, int32_t p_iIndex, K p_xKey, double p_dTime)
{
    if (p_iIndex < 0 || static_cast<size_t>(p_iIndex) > p_rvKeys.size()) {
        return false;
    }
    p_xKey.m_iTime = TicksOf(p_dTime - m_dStartTime);
    p_rvKeys.insert(p_rvKeys.begin() + p_iIndex, p_xKey);
    ResetCursors();
    return true;
}

void CCameraPath::AddPosKey(const Vec3& p_krvPos, double p_dTime, int32_t p_iKind)
{
    SCamPosKey xKey;
    xKey.m_vValue = p_krvPos;
    AddKey(m_vxPos, xKey, p_dTime, p_iKind);
}

void CCameraPath::AddRotKey(const Quat& p_krxRot, double p_dTime, int32_t p_iKind)
{
    SCamRotKey xKey;
    xKey.m_xValue = p_krxRot;
    AddKey(m_vxRot, xKey, p_dTime, p_iKind);
}

void CCameraPath::AddValueKey(float p_fValue, double p_dTime, int32_t p_iKind)
{
    SCamValueKey xKey;
    xKey.m_fValue = p_fValue;
    AddKey(m_vxValues, xKey, p_dTime, p_iKind);
}

bool CCameraPath::InsertPosKey(int32_t p_iIndex, const Vec3& p_krvPos, double p_dTime)
{
    SCamPosKey xKey;
    xKey.m_vValue = p_krvPos;
    return InsertKey(m_vxPos, p_iIndex, xKey, p_dTime);
}

bool CCameraPath::InsertRotKey(int32_t p_iIndex, const Quat& p_krxRot, double p_dTime)
{
    SCamRotKey xKey;
    xKey.m_xValue = p_krxRot;
    return InsertKey(m_vxRot, p_iIndex, xKey, p_dTime);
}

bool CCameraPath::InsertValueKey(int32_t p_iIndex, float p_fValue, double p_dTime)
{
    SCamValueKey xKey;
    xKey.m_fValue = p_fValue;
    return InsertKey(m_vxValues, p_iIndex, xKey, p_dTime);
}

// Takes the latest of the last keys: with last ticks 40 and 100 and an empty third track, the path
// ends 100 ticks after its start. With no keys at all the end equals the start.
void CCameraPath::UpdateEndTime()
{
    uint16_t iLast = 0;
    iLast = m_vxPos.empty() ? iLast : std::max(iLast, m_vxPos.back().m_iTime);
    iLast = m_vxRot.empty() ? iLast : std::max(iLast, m_vxRot.back().m_iTime);
    iLast = m_vxValues.empty() ? iLast : std::max(iLast, m_vxValues.back().m_iTime);
    m_dEndTime = m_dStartTime + static_cast<double>(iLast) / kdTicksPerSecond;
}

// An empty track returns false and leaves the output untouched; the rotation and value versions do
// the same.
bool CCameraPath::GetLastPos(Vec3& po_rvPos) const
{
    if (m_vxPos.empty()) {
        return false;
    }
    po_rvPos = m_vxPos.back().m_vValue;
    return true;
}

bool CCameraPath::GetLastRot(Quat& po_rxRot) const
{
    if (m_vxRot.empty()) {
        return false;
    }
    po_rxRot = m_vxRot.back().m_xValue;
    return true;
}

bool CCameraPath::GetLastValue(float& po_rfValue) const
{
    if (m_vxValues.empty()) {
        return false;
    }
    po_rfValue = m_vxValues.back().m_fValue;
    return true;
}

// Key i covers the time after key i-1 up to and including its own, so the result is the key a
// blend runs towards. With keys at ticks 0, 10 and 20, tick 15 gives index 2 and the interval 10
// to 20. p_iTrack must belong to the keys passed: 0 for positions, 1 for rotations, 2 for values.
template <class K>
int32_t CCameraPath::Find(const std::vector<K>& p_krvKeys, int32_t p_iTrack, double p_dTime)
{
    SCursor& rxCursor = m_axCursors[p_iTrack];
    if (p_krvKeys.empty() || p_dTime < m_dStartTime) {
        return -1;
    }
    // The intervals exclude their lower end, so without this case the start time itself would
    // match no key.
    if (p_dTime == m_dStartTime) {
        rxCursor.m_iIndex = 0;
        rxCursor.m_dStart = rxCursor.m_dEnd = m_dStartTime;
        return 0;
    }
    double dPrev = m_dStartTime;
    for (size_t i = 0; i < p_krvKeys.size(); ++i) {
        const double dEnd = m_dStartTime + static_cast<double>(p_krvKeys[i].m_iTime) / kdTicksPerSecond;
        // A key at the same tick as its predecessor covers no time but still starts the next
        // blend. For ticks 0, 10, 10, 20, tick 10 finds index 1 and tick 15 finds index 3, which
        // blends from index 2.
        if (p_dTime > dPrev && p_dTime <= dEnd) {
            rxCursor.m_iIndex = static_cast<int32_t>(i);
            rxCursor.m_dStart = dPrev;
            rxCursor.m_dEnd = dEnd;
            return rxCursor.m_iIndex;
        }
        dPrev = dEnd;
    }
    // Past the last key the cursor still holds an earlier interval, so Fraction means nothing
    // after -1.
    return -1;
}

// The template body is in this source file, so the three key types are instantiated here for
// callers in other source files.
template int32_t CCameraPath::Find(const std::vector<SCamPosKey>&, int32_t, double);
template int32_t CCameraPath::Find(const std::vector<SCamRotKey>&, int32_t, double);
template int32_t CCameraPath::Find(const std::vector<SCamValueKey>&, int32_t, double);

// Tick 15 in the interval 10 to 20 gives 0.5, and the end of an interval gives 1.
double CCameraPath::Fraction(int32_t p_iTrack, double p_dTime) const
{
    const SCursor& rkCursor = m_axCursors[p_iTrack];
    const double dLength = rkCursor.m_dEnd - rkCursor.m_dStart;
    // An interval of length 0 evaluates to the key itself.
    return dLength > 0.0 ? (p_dTime - rkCursor.m_dStart) / dLength : 1.0;
}

}  // namespace cln
