#pragma once
// The numbers the sequencer stores and the units it counts in: item kinds
// and their track masks, the 1/25 s editor frames, and the limits every
// time from a script or a file must keep.
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

inline constexpr const char* kpkSeqChannel = "Zem.Client.Sequence";
inline constexpr const char* kpkSeqActorChannel = "Zem.Client.Actor";

// Items and the editor step in frames of 1/25 s.
inline constexpr int32_t kiSeqFramesPerSecond = 25;
// A day: no start or length of a cut-scene lies beyond it.
inline constexpr double kfSeqMaxSeconds = 86400.0;

// The tracks of an actor, as bits of an item's track mask.
inline constexpr uint32_t kdwSeqTrackAnim = 1;
inline constexpr uint32_t kdwSeqTrackMove = 2;
inline constexpr uint32_t kdwSeqTrackLipSync = 4;
inline constexpr uint32_t kdwSeqTrackEvent = 8;

}  // namespace cln

// Written before every actor item in a sequence file.
enum class SeqItemKind : int32_t
{
    Anim = 0,
    VisPath,
    AnimAct,
    RotAct,
    WalkAct,
    LipSync,
    Link,
    Attr,
    Flags,
    FaceExpr,
    ResetCloth,
    Beam,
    Count
};

// Written before every item of the global list; Camera items sit on the
// camera track without a number, and 3 is an old text record.
enum class SeqGlobalKind : int32_t
{
    Camera = 0,
    DayTime,
    Cut,
    OldText,
    Bmp,
    CameraEffect,
    Particle,
    Fading,
    TimeFactor,
    WideScreen,
    Light,
    Bink,
    Text,
    Sound,
    Count
};

namespace cln {

// The tracks an actor item of the kind occupies; 0 outside the table.
uint32_t SeqItemTrackMask(int32_t p_iKind);
// The names the editor offers the kinds by; null outside the tables.
const char* SeqItemKindName(int32_t p_iKind);
const char* SeqGlobalKindName(int32_t p_iKind);

// trunc(t * 25 + 0.5), saturated to the 32-bit range; 0 for NaN. Element
// times multiply in single precision, so frame / 25 stored as f32 gives its
// frame back; sequence times in double.
int32_t SeqFrameF(float p_fSeconds);
int32_t SeqFrameD(double p_fSeconds);
float SeqFrameTime(int32_t p_iFrame);
// Truncated toward zero and saturated like the frames: pixels and frames
// from products of scales.
int32_t SeqTrunc(double p_fValue);

// A value from a script or a file: finite and at most a day (a start may
// be negative: it is stored as 0); otherwise a warning naming p_pkWhat.
bool SeqStartOk(double p_fSeconds, const char* p_pkWhat);
// Finite and within 0 .. one day.
bool SeqLengthOk(double p_fSeconds, const char* p_pkWhat);
bool SeqFiniteOk(double p_fValue, const char* p_pkWhat);
// Every component finite.
bool SeqFiniteOk(const Vec3& p_krvValue, const char* p_pkWhat);
bool SeqFiniteOk(const Quat& p_krxValue, const char* p_pkWhat);

// A four-character code from its text, first character in the low byte.
uint32_t SeqCodeOf(const char* p_pkCode);

}  // namespace cln
