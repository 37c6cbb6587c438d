#pragma once
// CCameraPath: a camera flight as three key tracks (positions, rotations,
// one scalar such as the field of view). The sequencer builds and stores
// one per sequence camera and evaluates it every frame; the object manager
// evaluates and draws paths for the sequence editor. Key times are ticks of
// 1/50 s after the path's start time, in 16 bits.
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

class YArc;

namespace cln {

// clang-format off
enum ECamInterp : int32_t
{
    keCamInterpNone      = 0,
    keCamInterpLinear    = 1,
    keCamInterpCosine    = 2,
    keCamInterpCubic     = 3,
    keCamInterpSplineCR  = 4,
    keCamInterpSplineCar = 5,
    keCamInterpSlerp     = 6,
    keCamInterpSquad     = 7,
    keCamInterpSplineBez = 8,
    // Passed when adding a key: keep the key's default kind.
    keCamInterpKeep      = 9,
};
// clang-format on

// The name of a kind; "<unknown>" outside 0..8.
const char* CamInterpName(int32_t p_iKind);
// The kind of a name; 9 for any other text.
int32_t CamInterpParse(const char* p_pkName);

// The editor's menus, tab-separated.
extern const char* const kpkCamPosKindMenu;
extern const char* const kpkCamRotKindMenu;
extern const char* const kpkCamValueKindMenu;

struct SCamKeyHead
{
    uint16_t m_iTime = 0;
    int32_t m_iKind = keCamInterpSplineCR;
    float m_fA = 0.5f;  // in-scale
    float m_fB = 0.5f;  // out-scale
    float m_fC = 0.0f;
    float m_fD = 0.0f;  // next-weight
    float m_fE = 0.0f;  // previous-weight
    float m_fReserved = 0.0f;

    // The editor's kind change: tangent parameters follow the new kind.
    void ChangeKind(int32_t p_iKind);
};

struct SCamPosKey : SCamKeyHead
{
    Vec3 m_vValue{0.0f, 0.0f, 0.0f};
};

struct SCamRotKey : SCamKeyHead
{
    Quat m_xValue;
};

struct SCamValueKey : SCamKeyHead
{
    SCamValueKey() { m_iKind = keCamInterpLinear; }
    float m_fValue = 0.0f;
};

// The debug line drawing the paths use.
class ICamPathLines
{
public:
    virtual ~ICamPathLines() = default;
    virtual void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iColour) = 0;
};

class CCameraPath
{
public:
    static constexpr double kdTicksPerSecond = 50.0;

    CCameraPath() { Reset(); }

    void Reset();
    void SetStartTime(double p_dTime, bool p_bReset = false);
    double GetStartTime() const { return m_dStartTime; }
    double GetEndTime() const { return m_dEndTime; }

    void AddPosKey(const Vec3& p_krvPos, double p_dTime, int32_t p_iKind = keCamInterpKeep);
    void AddRotKey(const Quat& p_krxRot, double p_dTime, int32_t p_iKind = keCamInterpKeep);
    void AddValueKey(float p_fValue, double p_dTime, int32_t p_iKind = keCamInterpKeep);
    // Index 0..count inserts a default key there; others are refused.
    bool InsertPosKey(int32_t p_iIndex, const Vec3& p_krvPos, double p_dTime);
    bool InsertRotKey(int32_t p_iIndex, const Quat& p_krxRot, double p_dTime);
    bool InsertValueKey(int32_t p_iIndex, float p_fValue, double p_dTime);
    void UpdateEndTime();

    bool GetLastPos(Vec3& po_rvPos) const;
    bool GetLastRot(Quat& po_rxRot) const;
    bool GetLastValue(float& po_rfValue) const;

    int32_t FindPosKey(double p_dTime) { return Find(m_vxPos, 0, p_dTime); }
    int32_t FindRotKey(double p_dTime) { return Find(m_vxRot, 1, p_dTime); }
    int32_t FindValueKey(double p_dTime) { return Find(m_vxValues, 2, p_dTime); }

    bool EvalPos(double p_dTime, Vec3& po_rvPos);
    bool EvalRot(double p_dTime, Quat& po_rxRot);
    bool EvalValue(double p_dTime, float& po_rfValue);

    void DrawDebug(ICamPathLines& p_rxLines, uint32_t p_iPathColour, uint32_t p_iKeyColour);

    // Refuses (false, the path reset) negative key counts and counts beyond
    // what the archive holds.
    bool DoYArc(YArc& p_rxArc);

    // The editor changes keys in place; every change resets the cursors.
    std::vector<SCamPosKey>& EditPosKeys()
    {
        ResetCursors();
        return m_vxPos;
    }
    std::vector<SCamRotKey>& EditRotKeys()
    {
        ResetCursors();
        return m_vxRot;
    }
    std::vector<SCamValueKey>& EditValueKeys()
    {
        ResetCursors();
        return m_vxValues;
    }
    const std::vector<SCamPosKey>& GetPosKeys() const { return m_vxPos; }
    const std::vector<SCamRotKey>& GetRotKeys() const { return m_vxRot; }
    const std::vector<SCamValueKey>& GetValueKeys() const { return m_vxValues; }

    // Seconds after the start as a tick count, clamped to 16 bits with a
    // warning.
    static uint16_t TicksOf(double p_dSeconds);

private:
    struct SCursor
    {
        int32_t m_iIndex = -1;
        double m_dEnd = 0.0;
        double m_dStart = 0.0;
    };

    template <class K>
    int32_t Find(const std::vector<K>& p_krvKeys, int32_t p_iTrack, double p_dTime);
    void ResetCursors();
    template <class K>
    void AddKey(std::vector<K>& p_rvKeys, K p_xKey, double p_dTime, int32_t p_iKind);
    template <class K>
    bool InsertKey(std::vector<K>& p_rvKeys, int32_t p_iIndex, K p_xKey, double p_dTime);
    // The interval fraction of key i (its cursor set by Find).
    double Fraction(int32_t p_iTrack, double p_dTime) const;

    SCursor m_axCursors[3];
    double m_dStartTime = -1.0;
    double m_dEndTime = -1.0;
    std::vector<SCamPosKey> m_vxPos;
    std::vector<SCamRotKey> m_vxRot;
    std::vector<SCamValueKey> m_vxValues;
};

}  // namespace cln
