/*
 * Holds the names and track masks of the sequence kinds, the conversions between seconds and
 * frames, and the checks that edits pass before a value is stored. Conversions end in SeqSaturate,
 * so extreme input still gives a defined integer, while refused values are logged and reported as
 * false.
 */
#include "clnSeq/clnSeqKinds.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Rows are looked up by the SeqItemKind value, so their order has to follow that enum. Items whose
// masks share a bit block each other: RotAct (3) collides with both Anim (1) and VisPath (2),
// which do not collide with one another.
struct SeqKindRow
{
    const char* m_pkName;
    uint32_t m_dwMask;
};

// clang-format off
constexpr SeqKindRow kaxSeqItemKinds[] = {
    {"Anim", 1}, {"VisPath", 2}, {"AnimAct", 1}, {"RotAct", 3}, {"WalkAct", 3}, {"LipSync", 4},
    {"Link", 8}, {"Attr", 8}, {"Flags", 8}, {"FaceExpr", 8}, {"ResetCloth", 8}, {"Beam", 2},
};
// Indexed by the SeqGlobalKind value, so a new name belongs at the position of its enumerator.
constexpr const char* kapkSeqGlobalKinds[] = {
    "Camera", "DayTime", "Cut", "OldText", "Bmp", "CameraEffect", "Particle",
    "Fading", "TimeFactor", "WideScreen", "Light", "Bink", "Text", "Sound",
};
// clang-format on

static_assert(std::size(kaxSeqItemKinds) == static_cast<size_t>(SeqItemKind::Count));
// The asserts compare only the number of entries; swapped rows would still compile.
static_assert(std::size(kapkSeqGlobalKinds) == static_cast<size_t>(SeqGlobalKind::Count));

// Casting a double outside the int32_t range is undefined, so the limits are handled first. NaN
// needs its own test because it fails both comparisons and would reach the cast.
int32_t SeqSaturate(double p_fValue)
{
    if (std::isnan(p_fValue)) {
        return 0;
    }
    if (p_fValue >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (p_fValue <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(p_fValue);
}

// The constant false lets the checks below use it as the right side of an "or": it runs, and logs,
// only for a bad value.
bool SeqRefuse(double p_fValue, const char* p_pkWhat)
{
    YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "%s: %g refused", p_pkWhat, p_fValue);
    return false;
}

}  // namespace

namespace cln {

// An unknown kind gets mask 0, which shares no bit with another item and so never blocks one.
uint32_t SeqItemTrackMask(int32_t p_iKind)
{
    return p_iKind >= 0 && p_iKind < static_cast<int32_t>(SeqItemKind::Count) ? kaxSeqItemKinds[p_iKind].m_dwMask : 0;
}

const char* SeqItemKindName(int32_t p_iKind)
{
    return p_iKind >= 0 && p_iKind < static_cast<int32_t>(SeqItemKind::Count) ? kaxSeqItemKinds[p_iKind].m_pkName
                                                                              : nullptr;
}

const char* SeqGlobalKindName(int32_t p_iKind)
{
    return p_iKind >= 0 && p_iKind < static_cast<int32_t>(SeqGlobalKind::Count) ? kapkSeqGlobalKinds[p_iKind] : nullptr;
}

// Rounds to the nearest frame by adding a half and cutting: a product of 12.4 gives 12, 12.5 gives
// 13. Cutting goes towards zero, so -2.4 gives -1. The product is formed in float, so it can
// differ from SeqFrameD close to a half.
int32_t SeqFrameF(float p_fSeconds)
{
    const float fProduct = p_fSeconds * static_cast<float>(kiSeqFramesPerSecond) + 0.5f;
    return SeqSaturate(std::trunc(static_cast<double>(fProduct)));
}

int32_t SeqFrameD(double p_fSeconds)
{
    return SeqSaturate(std::trunc(p_fSeconds * kiSeqFramesPerSecond + 0.5));
}

int32_t SeqTrunc(double p_fValue)
{
    return SeqSaturate(std::trunc(p_fValue));
}

float SeqFrameTime(int32_t p_iFrame)
{
    return static_cast<float>(p_iFrame) / static_cast<float>(kiSeqFramesPerSecond);
}

// There is no lower limit here, so negative starts pass; SeqLengthOk does refuse negative lengths
// but accepts zero.
bool SeqStartOk(double p_fSeconds, const char* p_pkWhat)
{
    return (std::isfinite(p_fSeconds) && p_fSeconds <= kfSeqMaxSeconds) || SeqRefuse(p_fSeconds, p_pkWhat);
}

bool SeqLengthOk(double p_fSeconds, const char* p_pkWhat)
{
    return (std::isfinite(p_fSeconds) && p_fSeconds >= 0.0 && p_fSeconds <= kfSeqMaxSeconds) ||
           SeqRefuse(p_fSeconds, p_pkWhat);
}

bool SeqFiniteOk(double p_fValue, const char* p_pkWhat)
{
    return std::isfinite(p_fValue) || SeqRefuse(p_fValue, p_pkWhat);
}

bool SeqFiniteOk(const Vec3& p_krvValue, const char* p_pkWhat)
{
    // Stops at the first bad component, so one vector logs at most one warning.
    return SeqFiniteOk(p_krvValue.x, p_pkWhat) && SeqFiniteOk(p_krvValue.y, p_pkWhat) &&
           SeqFiniteOk(p_krvValue.z, p_pkWhat);
}

bool SeqFiniteOk(const Quat& p_krxValue, const char* p_pkWhat)
{
    return SeqFiniteOk(p_krxValue.x, p_pkWhat) && SeqFiniteOk(p_krxValue.y, p_pkWhat) &&
           SeqFiniteOk(p_krxValue.z, p_pkWhat) && SeqFiniteOk(p_krxValue.w, p_pkWhat);
}

}  // namespace cln
