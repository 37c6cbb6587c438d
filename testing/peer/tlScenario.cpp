/*
 * Turns scenario text into a list of checked steps, or stops at the first bad line with its number
 * and the reason. ParseScenario cuts the text into lines, ParseLine finds the verb's row in one
 * rule table, and the words are checked against that row and stored as text, not as numbers. The
 * helpers return an empty string for success and the reason otherwise, so a non-empty result goes
 * straight up. The open phase is the one value carried from line to line.
 */
#include "tlScenario.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tlpeer {

namespace {

// Kinds of positional argument, that is, words without "=". CheckArg holds the range for each
// kind, so a new kind needs a case there or its words are refused.
enum class EArg
{
    Ms,
    Tag,
    Cmd,
    Name,
    Phase,
    Slot,
    Process,
};

// One row of the verb table. The size of m_veArgs is the upper limit for positional words and
// m_iRequiredArgs the lower one: await lists three kinds and requires two, so its milliseconds may
// be left out.
struct SVerbRule
{
    const char* m_pkVerb;
    std::vector<EArg> m_veArgs;
    size_t m_iRequiredArgs;
    std::vector<const char*> m_vpkRequiredKeys;
    std::vector<const char*> m_vpkOptionalKeys;
    // Takes the rest of the line as raw text; ParseWords is then skipped, so the argument and key
    // lists of such a row have no effect.
    bool m_bText = false;
};

const std::vector<SVerbRule>& VerbRules()
{
    static const std::vector<SVerbRule> kvxRules = {
        {"phase", {EArg::Phase}, 1, {}, {}},
        {"wait", {EArg::Ms}, 1, {}, {}},
        {"await", {EArg::Tag, EArg::Cmd, EArg::Ms}, 2, {}, {}},
        {"shot", {EArg::Name}, 1, {}, {}},
        {"require-log", {}, 0, {}, {}, true},
        {"level-info", {}, 0, {"eye", "look-at"}, {"slots", "size"}},
        {"local-player", {EArg::Slot}, 1, {}, {}},
        {"process-begin", {EArg::Process}, 1, {}, {}},
        {"process-end", {EArg::Process}, 1, {}, {}},
        {"terrain", {}, 0, {"file", "name"}, {}},
        {"time-state", {}, 0, {"time"}, {"rate"}},
        {"game-start", {}, 0, {}, {}},
        {"demo-log", {}, 0, {}, {}},
        {"object", {}, 0, {"name", "owner", "at"}, {"class", "gfx", "type", "handle"}},
        {"object-anim", {}, 0, {"handle", "anim", "frames"}, {"speed"}},
        {"sound-event", {}, 0, {"name", "file"}, {}},
        {"forest-size", {}, 0, {"size"}, {}},
        {"forest-cell", {}, 0, {"cell"}, {}},
        {"sequence", {}, 0, {"name"}, {"restore-camera"}},
        {"sequence-fade-in", {}, 0, {}, {}},
        {"atmo", {}, 0, {"name"}, {}},
        {"server-event", {}, 0, {"name"}, {}},
        {"map-ping", {}, 0, {"player", "at"}, {}},
        {"scenery-size", {}, 0, {"size"}, {}},
        {"scenery", {}, 0, {"gfx", "at"}, {"count", "step"}},
        {"quit", {}, 0, {}, {}},
    };
    return kvxRules;
}

// Letters, digits, "-", "_" and "." (and "/" in a relative path); the
// player still confines paths to its data folder.
bool IsPlainName(const std::string& p_krText, size_t p_iMax, bool p_bPath = false)
{
    if (p_krText.empty() || p_krText.size() > p_iMax) {
        return false;
    }
    for (const char c : p_krText) {
        const bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || c == '.' || (p_bPath && c == '/');
        if (!bOk) {
            return false;
        }
    }
    return p_krText != "." && p_krText != "..";
}

// Gives the position in kapkScenarioPhases, or -1 for an unknown name. CheckPhase compares these
// positions, so the order of that array is the order a scenario must follow.
int32_t PhaseIndex(const std::string& p_krName)
{
    for (size_t i = 0; i < kapkScenarioPhases.size(); ++i) {
        if (p_krName == kapkScenarioPhases[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::string CheckArg(EArg p_eKind, const std::string& p_krText)
{
    int64_t iValue = 0;
    switch (p_eKind) {
    case EArg::Ms:
        return ScenarioInt(p_krText, 0, kiScenarioMaxWaitMs, iValue) ? "" : "milliseconds expected: " + p_krText;
    case EArg::Tag:
        return IsPlainName(p_krText, 8) ? "" : "channel tag expected: " + p_krText;
    case EArg::Cmd:
        return ScenarioInt(p_krText, 0, 65535, iValue) ? "" : "command number expected: " + p_krText;
    case EArg::Name:
        return IsPlainName(p_krText, 64) ? "" : "plain name expected: " + p_krText;
    case EArg::Phase:
        return PhaseIndex(p_krText) >= 0 ? "" : "unknown phase " + p_krText;
    case EArg::Slot:
        return ScenarioInt(p_krText, -1, 7, iValue) ? "" : "player slot -1..7 expected: " + p_krText;
    case EArg::Process:
        return ScenarioInt(p_krText, 0, 31, iValue) ? "" : "process type 0..31 expected: " + p_krText;
    }
    return "bad argument";
}

std::string CheckSlots(const std::string& p_krText)
{
    std::istringstream xList(p_krText);
    std::string sEntry;
    int32_t iCount = 0;
    while (std::getline(xList, sEntry, ',')) {
        const size_t iColon = sEntry.find(':');
        // The count goes up first, so a ninth entry fails whatever it holds. The test for a
        // missing colon must come before the substr calls: npos + 1 wraps to 0 and would take the
        // whole entry as the name.
        if (++iCount > 8 || iColon == std::string::npos || !IsPlainName(sEntry.substr(0, iColon), 32) ||
            !IsPlainName(sEntry.substr(iColon + 1), 32)) {
            return "slots: up to 8 type:name entries expected: " + p_krText;
        }
    }
    return "";
}

// Checks a value by its key alone, not by verb, so a key means the same wherever it is used: at is
// x,y,z for object, map-ping and scenery alike. A key without a branch of its own falls to the
// plain-name rule at the end, as name does.
std::string CheckKey(const std::string& p_krKey, const std::string& p_krValue)
{
    std::vector<double> vfValues;
    double fValue = 0.0;
    int64_t iValue = 0;
    if (p_krKey == "eye" || p_krKey == "look-at" || p_krKey == "at") {
        return ScenarioVec(p_krValue, 3, vfValues) ? "" : p_krKey + ": x,y,z expected: " + p_krValue;
    }
    if (p_krKey == "size") {
        return ScenarioVec(p_krValue, 2, vfValues) ? "" : "size: w,h expected: " + p_krValue;
    }
    if (p_krKey == "cell") {
        return ScenarioVec(p_krValue, 2, vfValues) ? "" : "cell: column,row expected: " + p_krValue;
    }
    if (p_krKey == "gfx") {
        // A graphic-set index and an entry index within it.
        const bool bOk = ScenarioVec(p_krValue, 2, vfValues) && vfValues[0] >= 0 && vfValues[0] <= 32766 &&
                         vfValues[1] >= 0 && vfValues[1] <= 65534 && vfValues[0] == static_cast<int32_t>(vfValues[0]) &&
                         vfValues[1] == static_cast<int32_t>(vfValues[1]);
        return bOk ? "" : "gfx: set,entry expected: " + p_krValue;
    }
    if (p_krKey == "time" || p_krKey == "rate") {
        return ScenarioFloat(p_krValue, fValue) ? "" : p_krKey + ": number expected: " + p_krValue;
    }
    if (p_krKey == "owner") {
        return ScenarioInt(p_krValue, -1, 7, iValue) ? "" : "owner: -1..7 expected: " + p_krValue;
    }
    if (p_krKey == "player") {
        return ScenarioInt(p_krValue, 0, 7, iValue) ? "" : "player: 0..7 expected: " + p_krValue;
    }
    if (p_krKey == "class") {
        return ScenarioInt(p_krValue, 0, kiScenarioMaxClassId, iValue)
                   ? ""
                   : "class: class id 0..4095 expected: " + p_krValue;
    }
    if (p_krKey == "type") {
        // A four-character type code such as BLDG.
        const bool bOk = p_krValue.size() == 4 && std::all_of(p_krValue.begin(), p_krValue.end(), [](char p_cChar) {
                             return (p_cChar >= 'A' && p_cChar <= 'Z') || (p_cChar >= '0' && p_cChar <= '9');
                         });
        return bOk ? "" : "type: four capitals expected: " + p_krValue;
    }
    if (p_krKey == "handle") {
        return ScenarioInt(p_krValue, 1, kiScenarioMaxHandle, iValue) ? "" : "handle: 1..65535 expected: " + p_krValue;
    }
    if (p_krKey == "anim") {
        return ScenarioInt(p_krValue, 0, 255, iValue) ? "" : "anim: 0..255 expected: " + p_krValue;
    }
    if (p_krKey == "frames") {
        return ScenarioInt(p_krValue, 1, 4096, iValue) ? "" : "frames: 1..4096 expected: " + p_krValue;
    }
    if (p_krKey == "speed") {
        // The record carries the speed in 16 bits of 0.01.
        const bool bOk = ScenarioFloat(p_krValue, fValue) && fValue > 0.0 && fValue <= 655.0;
        return bOk ? "" : "speed: frames per second above 0 up to 655 expected: " + p_krValue;
    }
    if (p_krKey == "count") {
        return ScenarioInt(p_krValue, 1, 64, iValue) ? "" : "count: 1..64 expected: " + p_krValue;
    }
    if (p_krKey == "step") {
        return ScenarioFloat(p_krValue, fValue) ? "" : "step: number expected: " + p_krValue;
    }
    if (p_krKey == "restore-camera") {
        return ScenarioInt(p_krValue, 0, 1, iValue) ? "" : "restore-camera: 0 or 1 expected: " + p_krValue;
    }
    if (p_krKey == "slots") {
        return CheckSlots(p_krValue);
    }
    if (p_krKey == "file") {
        return IsPlainName(p_krValue, 255, true) ? "" : "file: relative path expected: " + p_krValue;
    }
    return IsPlainName(p_krValue, 64) ? "" : p_krKey + ": plain name expected: " + p_krValue;
}

bool KnownKey(const SVerbRule& p_krRule, const std::string& p_krKey)
{
    for (const auto* pvpkKeys : {&p_krRule.m_vpkRequiredKeys, &p_krRule.m_vpkOptionalKeys}) {
        for (const char* pkKey : *pvpkKeys) {
            if (p_krKey == pkKey) {
                return true;
            }
        }
    }
    return false;
}

// Sorts words by whether they hold "=": with it a word is a key and its value, without it the next
// positional argument, so the two may be mixed in any order. The verb is already taken from the
// stream. On a refusal the step stays partly filled.
std::string ParseWords(const SVerbRule& p_krRule, std::istringstream& p_rxWords, SScenarioStep& p_rxStep)
{
    std::string sWord;
    while (p_rxWords >> sWord) {
        const size_t iEquals = sWord.find('=');
        if (iEquals == std::string::npos) {
            // Must come before the index into m_veArgs below, which would otherwise run past the
            // end. A verb with an empty list refuses its first such word here.
            if (p_rxStep.m_vsArgs.size() >= p_krRule.m_veArgs.size()) {
                return "too many arguments for " + p_rxStep.m_sVerb;
            }
            const std::string sWhy = CheckArg(p_krRule.m_veArgs[p_rxStep.m_vsArgs.size()], sWord);
            if (!sWhy.empty()) {
                return sWhy;
            }
            p_rxStep.m_vsArgs.push_back(sWord);
            continue;
        }
        const std::string sKey = sWord.substr(0, iEquals);
        const std::string sValue = sWord.substr(iEquals + 1);
        if (!KnownKey(p_krRule, sKey)) {
            return "unknown key " + sKey + " for " + p_rxStep.m_sVerb;
        }
        // emplace keeps the first value and reports false for a key already present.
        if (!p_rxStep.m_xKeys.emplace(sKey, sValue).second) {
            return "key " + sKey + " given twice";
        }
        const std::string sWhy = CheckKey(sKey, sValue);
        if (!sWhy.empty()) {
            return sWhy;
        }
    }
    // Missing parts can be told only now, since a required key may be the last word on the line.
    if (p_rxStep.m_vsArgs.size() < p_krRule.m_iRequiredArgs) {
        return "too few arguments for " + p_rxStep.m_sVerb;
    }
    for (const char* pkKey : p_krRule.m_vpkRequiredKeys) {
        if (p_rxStep.m_xKeys.count(pkKey) == 0) {
            return std::string("missing key ") + pkKey + " for " + p_rxStep.m_sVerb;
        }
    }
    return "";
}

const SVerbRule* FindRule(const std::string& p_krVerb)
{
    for (const SVerbRule& krRule : VerbRules()) {
        if (p_krVerb == krRule.m_pkVerb) {
            return &krRule;
        }
    }
    return nullptr;
}

// The step's phase rules; p_riPhase is the phase open before this line.
std::string CheckPhase(const SScenarioStep& p_krStep, int32_t& p_riPhase)
{
    if (p_krStep.m_sVerb == "phase") {
        // The argument exists because the phase row requires one and ParseWords has run. Positions
        // must rise but may skip: from map (0) to ui (2) is fine, while ui again or back to world
        // (1) is refused.
        const int32_t iNext = PhaseIndex(p_krStep.m_vsArgs[0]);
        if (iNext <= p_riPhase) {
            return "phase " + p_krStep.m_vsArgs[0] + " out of order (map, world, ui, cut-scene, macro, quit)";
        }
        p_riPhase = iNext;
        return "";
    }
    if (p_riPhase < 0) {
        return p_krStep.m_sVerb + " before the first phase";
    }
    // The last entry of the array is taken as the quit phase, so a phase added after it would move
    // the place where quit is allowed.
    const bool bQuitPhase = p_riPhase == static_cast<int32_t>(kapkScenarioPhases.size()) - 1;
    if (p_krStep.m_sVerb == "quit" && !bQuitPhase) {
        return "quit outside the quit phase";
    }
    return "";
}

// Words are checked before the phase, because CheckPhase reads the first argument and moves the
// open phase on.
std::string ParseLine(const std::string& p_krLine, SScenarioStep& po_rxStep, int32_t& p_riPhase)
{
    std::istringstream xWords(p_krLine);
    xWords >> po_rxStep.m_sVerb;
    const SVerbRule* pkRule = FindRule(po_rxStep.m_sVerb);
    if (pkRule == nullptr) {
        return "unknown step " + po_rxStep.m_sVerb;
    }
    if (pkRule->m_bText) {
        // Skips the blanks after the verb but keeps any at the end of the text. With nothing left
        // to read, m_sText stays empty and the line is refused.
        std::getline(xWords >> std::ws, po_rxStep.m_sText);
        if (po_rxStep.m_sText.empty()) {
            return po_rxStep.m_sVerb + " needs a text";
        }
    } else {
        const std::string sWhy = ParseWords(*pkRule, xWords, po_rxStep);
        if (!sWhy.empty()) {
            return sWhy;
        }
    }
    const std::string sWhy = CheckPhase(po_rxStep, p_riPhase);
    // Stored after CheckPhase, so a phase step carries the phase it opens, not the one before.
    po_rxStep.m_iPhase = p_riPhase;
    return sWhy;
}

}  // namespace

bool ScenarioInt(const std::string& p_krText, int64_t p_iMin, int64_t p_iMax, int64_t& po_riValue)
{
    if (p_krText.empty() || p_krText.size() > 12) {
        return false;
    }
    char* pkEnd = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old value would refuse a good
    // number. The end pointer must reach the terminator: "12x" stops at x and fails.
    errno = 0;
    const long long iValue = std::strtoll(p_krText.c_str(), &pkEnd, 10);
    if (errno != 0 || *pkEnd != '\0' || iValue < p_iMin || iValue > p_iMax) {
        return false;
    }
    po_riValue = iValue;
    return true;
}

bool ScenarioFloat(const std::string& p_krText, double& po_rfValue)
{
    if (p_krText.empty() || p_krText.size() > 24) {
        return false;
    }
    char* pkEnd = nullptr;
    const double fValue = std::strtod(p_krText.c_str(), &pkEnd);
    // Overflow shows up as infinity, so isfinite catches it without errno, and it also refuses the
    // words inf and nan that strtod accepts.
    if (*pkEnd != '\0' || !std::isfinite(fValue) || std::fabs(fValue) > 1.0e9) {
        return false;
    }
    po_rfValue = fValue;
    return true;
}

// Reads exactly p_iCount numbers separated by commas. On failure the vector holds what was read so
// far, {1} for "1,x", so callers must look at the result first.
bool ScenarioVec(const std::string& p_krText, int32_t p_iCount, std::vector<double>& po_rvfValues)
{
    std::istringstream xList(p_krText);
    std::string sPart;
    po_rvfValues.clear();
    while (std::getline(xList, sPart, ',')) {
        double fValue = 0.0;
        if (static_cast<int32_t>(po_rvfValues.size()) >= p_iCount || !ScenarioFloat(sPart, fValue)) {
            return false;
        }
        po_rvfValues.push_back(fValue);
    }
    // getline gives no empty part after a final comma, so "1,2," yields two numbers and the last
    // character has to be tested by itself. The empty test guards back().
    return static_cast<int32_t>(po_rvfValues.size()) == p_iCount && !p_krText.empty() && p_krText.back() != ',';
}

// On failure po_rxScenario still holds the steps before the bad line; use it after a true result.
bool ParseScenario(const std::string& p_krText, SScenario& po_rxScenario, std::string& po_rsError)
{
    po_rxScenario = SScenario();
    std::istringstream xLines(p_krText);
    std::string sLine;
    int32_t iLine = 0;
    int32_t iPhase = -1;
    while (std::getline(xLines, sLine)) {
        ++iLine;
        // getline removes just the line feed. A carriage return left from a CRLF file would make a
        // blank line look filled and would end up in a require-log text.
        if (!sLine.empty() && sLine.back() == '\r') {
            sLine.pop_back();
        }
        const size_t iStart = sLine.find_first_not_of(" \t");
        if (iStart == std::string::npos || sLine[iStart] == '#') {
            continue;
        }
        std::string sWhy;
        SScenarioStep xStep;
        xStep.m_iLine = iLine;
        // Comes after the skip, so comments and blank lines may be longer than the limit.
        if (static_cast<size_t>(iLine) > kiScenarioMaxLines || sLine.size() > kiScenarioMaxLineBytes) {
            sWhy = "line or file too long";
        } else {
            sWhy = ParseLine(sLine, xStep, iPhase);
        }
        if (!sWhy.empty()) {
            po_rsError = "line " + std::to_string(iLine) + ": " + sWhy;
            return false;
        }
        po_rxScenario.m_vxSteps.push_back(std::move(xStep));
    }
    const std::vector<SScenarioStep>& krSteps = po_rxScenario.m_vxSteps;
    if (krSteps.empty() || krSteps.back().m_sVerb != "quit") {
        po_rsError = "line " + std::to_string(iLine) + ": the scenario must end with quit in the quit phase";
        return false;
    }
    return true;
}

}  // namespace tlpeer
