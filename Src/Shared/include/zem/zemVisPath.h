#pragma once
// The visualisation path of a moving object: timed position and rotation
// keys, or in the timed modes three parameter keys of a ballistic flight or
// a height arc. Key times are 16-bit ticks of 1/50 s after the start, so a
// path spans at most 65,535 ticks. Evaluation keeps a segment cache per key
// array, which makes queries at slowly rising times cost one comparison.
#include "yem/DynArray.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>

class YArc;

namespace ZEM {

class CFixPacker;

inline constexpr double kfInvalidGameTime = -1.0;

// clang-format off
inline constexpr uint32_t VPF_TURN_WITH_MOTION = 0x01;  // rotation follows the motion; rotation keys ignored
inline constexpr uint32_t VPF_FULL_ROTATION    = 0x02;  // with 0x01: heading and pitch
inline constexpr uint32_t VPF_BALLISTIC        = 0x04;  // timed: launch position, velocity, gravity
inline constexpr uint32_t VPF_ARC              = 0x08;  // timed: from, to, arc height
inline constexpr uint32_t VPF_ON_GROUND        = 0x10;  // heights from the ground; z not sent
inline constexpr uint32_t VPF_ABOVE_SEA        = 0x20;  // heights at least the sea level; z not sent
inline constexpr uint32_t VPF_EMPTY            = 0x40;  // no path
inline constexpr int32_t VPFNUMBITSUSED        = 7;
// clang-format on

// Ground height and sea level for the keys whose z is not sent; the terrain
// manager of the current mode gives them.
class IVisPathHeights
{
public:
    virtual ~IVisPathHeights() = default;
    virtual float GetGroundHeight(float p_fX, float p_fY) const = 0;
    virtual float GetSeaLevel() const = 0;
};

// Where DebugRender draws: the engine's debug helper.
class IVisPathLines
{
public:
    virtual ~IVisPathLines() = default;
    virtual void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor) = 0;
};

class CVisualisationPath
{
public:
    struct PosKey
    {
        uint16_t m_iTicks = 0;
        Vec3 m_vPos;
        double GetTime() const { return m_iTicks / 50.0; }
    };
    struct RotKey
    {
        uint16_t m_iTicks = 0;
        Quat m_xRot;
        double GetTime() const { return m_iTicks / 50.0; }
    };
    class CPartUpdate;

    static constexpr int32_t kiMaxNetKeys = 127;
    // Network and archive readers take no more keys than this.
    static constexpr int32_t kiMaxReadKeys = 65536;

    CVisualisationPath();

    // Seconds to ticks, low 16 bits kept; out-of-range and non-finite
    // products are clamped to int32 first.
    static uint16_t TimeToTicks(double p_fSeconds);

    // -- whole path
    void Clear();
    void Reset(double p_fStart, bool p_bClearKeys);
    void ClearPosKeys();
    void ClearRotKeys();
    void SetBallistic(double p_fStart, double p_fEnd, const Vec3& p_krvPos, const Vec3& p_krvVelocity, float p_fGravity,
                      float p_fExtra, bool p_bTurnWithMotion);
    void SetArc(double p_fStart, double p_fEnd, const Vec3& p_krvFrom, const Vec3& p_krvTo, float p_fHeight);

    uint32_t GetFlags() const { return m_dwFlags; }
    void SetFlags(uint32_t p_dwFlags) { m_dwFlags = p_dwFlags; }
    bool IsTimed() const { return (m_dwFlags & (VPF_BALLISTIC | VPF_ARC)) != 0; }
    double GetStartTime() const { return m_fStart; }
    double GetEndTime() const { return m_fEnd; }
    void SetEndTime(double p_fEnd) { m_fEnd = p_fEnd; }

    // -- keys
    int32_t NumPosKeys() const { return m_vxPosKeys.NumEntries(); }
    int32_t NumRotKeys() const { return m_vxRotKeys.NumEntries(); }
    const PosKey& GetPosKey(int32_t p_iIndex) const { return m_vxPosKeys[p_iIndex]; }
    const RotKey& GetRotKey(int32_t p_iIndex) const { return m_vxRotKeys[p_iIndex]; }
    double PosKeyTime(int32_t p_iIndex) const { return m_fStart + m_vxPosKeys[p_iIndex].GetTime(); }
    double RotKeyTime(int32_t p_iIndex) const { return m_fStart + m_vxRotKeys[p_iIndex].GetTime(); }
    void AddPosKey(const Vec3& p_krvPos, double p_fTime);
    void AddRotKey(const Quat& p_krxRot, double p_fTime);
    void InsertPosKey(int32_t p_iIndex, const Vec3& p_krvPos, double p_fTime);
    void InsertRotKey(int32_t p_iIndex, const Quat& p_krxRot, double p_fTime);
    void RepeatLastRotKey(double p_fTime);

    void CalcEndTime();

    // -- evaluation (false: no value)
    bool GetPos(double p_fTime, Vec3& po_rvPos);
    bool GetRot(double p_fTime, float p_fWindow, Quat& po_rxRot);
    bool GetDirection(double p_fTime, float p_fWindow, Vec3& po_rvDir);
    bool GetLastPos(Vec3& po_rvPos);
    bool GetLastRot(float p_fWindow, Quat& po_rxRot);
    float GetLength(int32_t p_iFirst, int32_t p_iLast) const;
    float GetRemainingLength(double p_fTime);
    float GetAverageSpeed() const;
    int32_t FindPosSegment(double p_fTime);
    int32_t FindRotSegment(double p_fTime);
    // Empties both segment caches and the moving-key indices.
    void InvalidateCaches();

    // -- forms
    void DoYArc(YArc& p_rxArc);
    // Reads a path (archive reading) or writes the whole path (writing; the
    // server sends CPartUpdate forms). Heights may be null.
    void DoYArcNetwork(YArc& p_rxArc, const IVisPathHeights* p_pkHeights, double p_fReference);
    static void SetSendReduction(float p_fValue);
    static float GetSendReduction();

    // -- diagnostics
    void Dump(bool p_bEnabled) const;
    void Print() const;
    void DebugRender(IVisPathLines& p_rxLines, uint32_t p_dwLineColor, uint32_t p_dwTickColor);

    // -- editing
    void RemovePosKeys(int32_t p_iIndex, int32_t p_iCount);
    void KeepLastPosKeys(int32_t p_iCount);
    void TruncateAfterPosKey(int32_t p_iIndex);
    void ShiftStart(double p_fSeconds);
    void ScaleTimes(float p_fFactor);
    void NormaliseStart();
    void Normalise();
    void CutBefore(double p_fTime);
    void CutAfter(double p_fTime);
    void Append(const CVisualisationPath& p_krLater);
    void MergeUpdate(double p_fNow, const CVisualisationPath& p_krReceived, bool& po_rbMerged);
    bool RetimeToArrive(double p_fFrom, double p_fArrival);
    static bool SolveBallistic(const Vec3& p_krvOffset, float p_fSpeed, float p_fGravity, Vec3& po_rvVelocity,
                               float& po_rfTime);
    // Keys inside x0 <= x <= x1 + 1, y0 <= y <= y1 + 1.
    void SnapToGround(const IVisPathHeights& p_krHeights, int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1);
    void RoundCorners();

private:
    struct SSegCache
    {
        int32_t m_iIndex = -1;
        double m_fEnd = 0.0;
        double m_fStart = 0.0;
    };

    template <class K>
    int32_t FindSegment(const DynArray<K>& p_krKeys, SSegCache& p_rxCache, double p_fTime) const;
    template <class K>
    float SegmentFraction(const DynArray<K>& p_krKeys, int32_t p_iIndex, double p_fTime) const;
    void ComputeMovingKeys();
    bool DirectionWindow(double p_fTime, float p_fWindow, double& po_rfA, double& po_rfB);
    bool RotFromDirection(double p_fTime, float p_fWindow, Quat& po_rxRot);
    uint16_t TicksAfter(uint16_t p_iPrevious, double p_fTime) const;
    // The bit block after the flags; gives whether rotation keys follow.
    bool DoNetBody(CFixPacker& p_rxPacker, bool p_bWriting, const IVisPathHeights* p_pkHeights, double p_fReference);
    void ApplyNetHeights(Vec3& p_rvPos, const IVisPathHeights* p_pkHeights) const;
    void DoNetRotKeys(YArc& p_rxArc, bool p_bWriting);
    void SplitLongSegments(int32_t p_iFirst, int32_t& p_riCount);
    template <class K>
    void PruneForMerge(DynArray<K>& p_rxKeys, double p_fNow, double p_fReceivedStart);
    bool MergeTurnInPlace(double p_fNow, const CVisualisationPath& p_krReceived);
    template <class K>
    void CutKeysBefore(DynArray<K>& p_rxKeys, double p_fTime, uint16_t p_iTicks);
    void RoundCornerAt(int32_t p_iIndex, const Vec3& p_krvIn, const Vec3& p_krvOut, float p_fTurn);

    uint32_t m_dwFlags = VPF_EMPTY;
    double m_fStart = kfInvalidGameTime;
    double m_fEnd = kfInvalidGameTime;
    DynArray<PosKey> m_vxPosKeys;
    DynArray<RotKey> m_vxRotKeys;
    SSegCache m_xPosCache;
    SSegCache m_xRotCache;
    int32_t m_iFirstMoving = -1;
    int32_t m_iLastMoving = -1;

    friend class CPartUpdate;
};

// The keys of a path that matter between two times, written by the server
// as a partial update. The writer inserts split keys into the path itself.
class CVisualisationPath::CPartUpdate
{
public:
    explicit CPartUpdate(CVisualisationPath& p_rxVP) : m_rxVP(p_rxVP) {}

    void Init(double p_fFrom, double p_fTo);
    void DoYArcNetwork(YArc& p_rxArc, double p_fReference);

    // Called when a selection has more than 127 keys (a debugger break
    // under the "Debug/VisPathMgr" setting on Windows); null: nothing.
    using TooManyKeysFunc = void (*)();
    static TooManyKeysFunc SetTooManyKeysHook(TooManyKeysFunc p_pfHook);

    CVisualisationPath& m_rxVP;
    double m_fStart = kfInvalidGameTime;
    double m_fEnd = kfInvalidGameTime;
    int32_t m_iFirstPosKey = 0;
    int32_t m_iFirstRotKey = 0;
    int32_t m_iNumPosKeys = 0;
    int32_t m_iNumRotKeys = 0;

private:
    void SelectPosKeys(double p_fFrom, double p_fTo);
    void SelectRotKeys(double p_fFrom, double p_fTo);
    void Widen(double p_fFirst, double p_fLast);
    void WriteKeys(CFixPacker& p_rxPacker, bool p_bThin, bool p_bDropSecondLast);
    void WriteRotKeys(YArc& p_rxArc);
};

// Paths that follow each other in time.
class CVisPathList : public DynArray<CVisualisationPath>
{
public:
    int32_t FindPathAt(double p_fTime) const;
    bool GetPos(double p_fTime, Vec3& po_rvPos);
    bool GetRot(double p_fTime, Quat& po_rxRot);
    bool GetLastPos(Vec3& po_rvPos);
    bool GetLastRot(Quat& po_rxRot);
    bool GetLastPosUpTo(const CVisualisationPath* p_pkPath, Vec3& po_rvPos);
    bool GetLastRotUpTo(const CVisualisationPath* p_pkPath, Quat& po_rxRot);
    double GetStartTime() const;
    double GetEndTime() const;
    void SnapToGround(const IVisPathHeights& p_krHeights, int32_t p_iX0, int32_t p_iY0, int32_t p_iX1, int32_t p_iY1);
};

}  // namespace ZEM
