#pragma once
// Macro scripts: one statement per line, a keyword and name-value pairs.
// Each statement becomes a CMakroStep; ParseMakroScript turns a whole text
// into steps and reports each missing argument with its line.
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace cln {

// Statement kinds; 0 is any keyword the player does not know.
enum EMakroKind : int32_t
{
    keMakroUnknown = 0,
    keMakroEnd = 1,
    keMakroStart = 2,
    keMakroBreak = 3,
    keMakroCameraMove = 4,
    keMakroCameraFollow = 5,
    keMakroShowUI = 6,
    keMakroCommand = 7,
    keMakroGroup = 8,
    keMakroGroupClear = 9,
    keMakroBindKey = 10,
    keMakroAction = 11,
    keMakroWaitTime = 12,
    keMakroWaitUnits = 13,
    keMakroWaitCamera = 14,
    keMakroWaitLevel = 16,
    keMakroEcho = 17,
    keMakroDebug = 18,
    keMakroLoadScript = 19,
    keMakroLoadLevel = 20,
    keMakroLogFile = 21,
    keMakroScreenshot = 22,
    keMakroLog = 23,
    keMakroQuitExe = 24,
};

struct CMakroStep
{
    int32_t m_iKind = keMakroUnknown;
    YStr m_sObjects;
    YStr m_sSubjects;
    Vec3 m_vPos;
    Vec3 m_vLookAt;
    float m_fNumberA = 0.0f;
    float m_fNumberB = 0.0f;
    YStr m_sTextA;
    YStr m_sTextB;
    YStr m_sLine;
};

// Longest piece of a line read at once; longer lines go on as new lines.
constexpr int32_t kiMakroLinePiece = 4095;

// A report of the parser: the message and its line number.
using MakroReportFunc = std::function<void(const YStr& p_krText, int32_t p_iLine)>;

// The tokens of one stripped line.
std::vector<YStr> SplitMakroTokens(const char* p_pkLine);

// atof of a value; what is not a finite number reads as 0.
float ReadMakroNumber(const char* p_pkText);
// The four vector forms; components that cannot be read or are not finite
// stay 0.
Vec3 ReadMakroVector(const char* p_pkText);

// Steps of the text, appended to po_rvSteps; false (and no steps) when a
// line misses a required argument.
bool ParseMakroScript(const char* p_pkText, size_t p_iSize, std::vector<CMakroStep>& po_rvSteps,
                      const MakroReportFunc& p_krReport);

}  // namespace cln
