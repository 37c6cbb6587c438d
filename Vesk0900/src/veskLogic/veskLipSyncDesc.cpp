/*
 * Reads the lip-sync description from a property tree into fixed tables of phoneme and expression
 * frames, the blend timing and a list of random movements. ReadPropDB clears the old contents and
 * hands each section to its own reader, which turns names into table indices and text into
 * numbers. Unknown nodes are logged and skipped, so a partly wrong description still loads.
 * Whether timing and random entries are usable is a separate question, answered by HasValidTiming
 * and IsValid.
 */
#include "veskLogic/veskLipSyncDesc.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace Vesk {

namespace {

constexpr const char* kpkLipSyncChannel = "VeskLogic.AudioTiming";

// clang-format off
const char* const kapkLipSyncPhonemes[LipSyncDesc::kiNumPhonemes] = {
    "",   "IY", "IH", "EH", "AE", "AH", "UW", "UH", "AA", "AO",
    "EY", "AY", "OY", "AW", "OW", "l",  "r",  "y",  "w",  "ER",
    "m",  "n",  "NG", "CH", "j",  "DH", "b",  "d",  "g",  "p",
    "t",  "k",  "z",  "ZH", "v",  "f",  "TH", "s",  "SH", "h",
};
const char* const kapkLipSyncExpressions[LipSyncDesc::kiNumExpressions] = {
    "Happy", "Sad", "Angry", "Amazed", "FaceExpr1", "FaceExpr2", "FaceExpr3", "FaceExpr4", "FaceExpr5",
};
// clang-format on

std::string_view LipSyncTrim(std::string_view p_xText, const char* p_pkSet)
{
    const size_t iFirst = p_xText.find_first_not_of(p_pkSet);
    if (iFirst == std::string_view::npos) {
        return {};
    }
    // At least one character outside the set exists here, so find_last_not_of cannot fail.
    return p_xText.substr(iFirst, p_xText.find_last_not_of(p_pkSet) - iFirst + 1);
}

// Calls p_fnToken for every comma-separated token, empty ones included.
template <class TFunc>
void LipSyncSplit(std::string_view p_xList, TFunc&& p_fnToken)
{
    // Text without a comma is a single token, so p_fnToken runs at least once, even for an empty
    // list.
    size_t iStart = 0;
    for (;;) {
        const size_t iComma = p_xList.find(',', iStart);
        p_fnToken(p_xList.substr(iStart, iComma == std::string_view::npos ? std::string_view::npos : iComma - iStart));
        if (iComma == std::string_view::npos) {
            return;
        }
        iStart = iComma + 1;
    }
}

// atof's reading; a value that is not finite is logged and reads as 0, so
// no timing or blend below is ever NaN or infinite.
float LipSyncReal(std::string_view p_xText)
{
    // atof needs a terminated string, which a view into a longer text does not give.
    const std::string sText(p_xText);
    const double fValue = std::atof(sText.c_str());
    // The test comes after narrowing to float: 1e39 is finite as a double but infinite as a float.
    if (!std::isfinite(static_cast<float>(fValue))) {
        YLogHook::Log(kpkLipSyncChannel, kiLogWarn, "Invalid number in LipSyncDesc: '%s'", sText.c_str());
        return 0.0f;
    }
    return static_cast<float>(fValue);
}

int32_t LipSyncInt(std::string_view p_xText)
{
    return YTextToInt32(std::string(p_xText).c_str());
}

}  // namespace

// The distance floor of 0.1 makes a walk that advances by these distances end. One blend may be
// shorter than 0.01 if the other is not, but both must be above zero. An entry with no allowed
// expression is invalid, since it could not be used at all.
bool LipSyncDesc::CRandomDesc::IsValid() const
{
    return m_iFrame >= 0 && m_fBlendStr >= 0.01f && (m_fBlendIn >= 0.01f || m_fBlendOut >= 0.01f) &&
           m_fBlendIn > 0.0f && m_fBlendOut > 0.0f && m_fDistMin >= 0.1f && m_fDistMax >= 0.1f &&
           m_fDistMin <= m_fDistMax && m_iAllowedExpr != 0;
}

// Slot 0 is left out of the search because it stands for names not found. Case counts: "l" is in
// the table, "L" is not.
int32_t LipSyncDesc::PhonemeIndex(const char* p_pkName)
{
    for (int32_t i = 1; i < kiNumPhonemes; ++i) {
        if (std::strcmp(p_pkName, kapkLipSyncPhonemes[i]) == 0) {
            return i;
        }
    }
    return 0;
}

int32_t LipSyncDesc::ExpressionIndex(const char* p_pkName)
{
    for (int32_t i = 0; i < kiNumExpressions; ++i) {
        if (std::strcmp(p_pkName, kapkLipSyncExpressions[i]) == 0) {
            return i;
        }
    }
    // "Norm" has no table entry but is a valid name in AllowedExpr lists, so it gets a result of
    // its own, apart from the -2 for unknown names.
    return std::strcmp(p_pkName, "Norm") == 0 ? kiExprNorm : -2;
}

// Sample times are the sample count times the step, so a step of zero would never reach the end of
// a line.
bool LipSyncDesc::HasValidTiming() const
{
    return m_xTiming.m_fBlendRangeMin >= 0.01f && m_xTiming.m_fBlendRangeNorm >= 0.01f && m_xTiming.m_fStep >= 0.01f;
}

// Everything is reset first, so a second read keeps nothing of the first. Within one read, a
// repeated "Randoms" section replaces the earlier one, while repeated "Phonems" or "Expressions"
// sections overwrite entry by entry.
void LipSyncDesc::ReadPropDB(const CPropDB::CNode& p_krSetup)
{
    for (SFrame& rxPhoneme : m_axPhonemes) {
        rxPhoneme = SFrame();
    }
    for (SFrame& rxExpr : m_axExpressions) {
        rxExpr = SFrame();
    }
    m_xTiming = STiming();
    m_vxRandoms.Clear();
    for (int32_t i = 0; i < p_krSetup.NumChildren(); ++i) {
        const CPropDB::CNode& krChild = *p_krSetup.GetChild(i);
        if (krChild.Name() == "Phonems") {
            ReadPhonemes(krChild);
        } else if (krChild.Name() == "Expressions") {
            ReadExpressions(krChild);
        } else if (krChild.Name() == "Randoms") {
            ReadRandoms(krChild);
        } else {
            YLogHook::Log(kpkLipSyncChannel, kiLogWarn, "Unknown PropDB Node in LipSyncDesc: '%s'",
                          krChild.Name().c_str());
        }
    }
}

// The child's name is the frame and its value lists the phonemes that use it: "12" with "m,b,p"
// gives those three frame 12 at full weight. Names must match exactly, spaces included. If a
// phoneme is listed twice, the later frame wins.
void LipSyncDesc::ReadPhonemes(const CPropDB::CNode& p_krNode)
{
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CPropDB::CNode& krChild = *p_krNode.GetChild(i);
        if (krChild.Name().IsEmpty()) {
            continue;
        }
        const int32_t iFrame = YTextToInt32(krChild.Name().c_str());
        LipSyncSplit(krChild.Value().c_str(), [&](std::string_view p_xName) {
            // An empty token names no phoneme at all.
            if (!p_xName.empty()) {
                m_axPhonemes[PhonemeIndex(std::string(p_xName).c_str())] = {iFrame, 1.0f};
            }
        });
    }
}

void LipSyncDesc::ReadExpressions(const CPropDB::CNode& p_krNode)
{
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CPropDB::CNode& krChild = *p_krNode.GetChild(i);
        // The timing block sits among the expressions, so it is taken out before the name is
        // looked up as one.
        if (krChild.Name() == "Timing") {
            ReadTiming(krChild);
            continue;
        }
        const int32_t iExpr = ExpressionIndex(krChild.Name().c_str());
        if (iExpr < 0) {
            YLogHook::Log(kpkLipSyncChannel, kiLogWarn, "Unknown Expression Type in LipSyncDesc: '%s'",
                          krChild.Name().c_str());
            continue;
        }
        // The value is a frame with an optional strength. "'14, 0.6'" loses its quotes and gives
        // frame 14 and weight 0.6; "14" alone gives weight 1.
        const std::string_view xValue = LipSyncTrim(krChild.Value().c_str(), "'\" \t");
        const size_t iComma = xValue.find(',');
        SFrame& rxExpr = m_axExpressions[iExpr];
        // Without a comma iComma is npos, and substr then takes the whole value.
        rxExpr.m_iFrame = LipSyncInt(xValue.substr(0, iComma));
        // An empty strength after the comma is the default too.
        const std::string_view xStrength =
            iComma == std::string_view::npos ? std::string_view() : LipSyncTrim(xValue.substr(iComma + 1), " \t");
        rxExpr.m_fWeight = xStrength.empty() ? 1.0f : LipSyncReal(xStrength);
    }
}

void LipSyncDesc::ReadTiming(const CPropDB::CNode& p_krNode)
{
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CPropDB::CNode& krChild = *p_krNode.GetChild(i);
        // Text that is not a number reads as 0, which is stored and later makes HasValidTiming
        // fail.
        const float fValue = LipSyncReal(krChild.Value().c_str());
        if (krChild.Name() == "BlendRangeMin") {
            m_xTiming.m_fBlendRangeMin = fValue;
        } else if (krChild.Name() == "BlendRangeNorm") {
            m_xTiming.m_fBlendRangeNorm = fValue;
        } else if (krChild.Name() == "Step") {
            m_xTiming.m_fStep = fValue;
        } else {
            YLogHook::Log(kpkLipSyncChannel, kiLogWarn, "Unknown Timing Node in LipSyncDesc: '%s'",
                          krChild.Name().c_str());
        }
    }
}

// Each child gets an entry, and invalid ones are logged but kept. Users of the list must therefore
// check IsValid, as BuildRandoms does.
void LipSyncDesc::ReadRandoms(const CPropDB::CNode& p_krNode)
{
    m_vxRandoms.SetArraySize(p_krNode.NumChildren());
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CPropDB::CNode& krChild = *p_krNode.GetChild(i);
        CRandomDesc& rxRandom = m_vxRandoms[i];
        // Starts from the defaults, so keys missing from the node do not keep values from an
        // earlier read.
        rxRandom = CRandomDesc();
        rxRandom.m_sName = krChild.Name();
        ReadRandom(krChild, rxRandom);
        if (!rxRandom.IsValid()) {
            YLogHook::Log(kpkLipSyncChannel, kiLogWarn, "Invalid Random Value Desc in LipSyncDesc: '%s'",
                          rxRandom.m_sName.c_str());
        }
    }
}

void LipSyncDesc::ReadRandom(const CPropDB::CNode& p_krNode, CRandomDesc& po_rxRandom)
{
    // Ties a key name to the float member it fills. A new real-valued key needs only another row
    // in kaxKeys.
    struct SRealKey
    {
        const char* m_pkName;
        float CRandomDesc::*m_pfField;
    };
    static const SRealKey kaxKeys[] = {
        {"BlendStr", &CRandomDesc::m_fBlendStr}, {"BlendIn", &CRandomDesc::m_fBlendIn},
        {"BlendOut", &CRandomDesc::m_fBlendOut}, {"DistMin", &CRandomDesc::m_fDistMin},
        {"DistMax", &CRandomDesc::m_fDistMax},
    };
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CPropDB::CNode& krKey = *p_krNode.GetChild(i);
        if (krKey.Name() == "Frame") {
            po_rxRandom.m_iFrame = krKey.ValueI();
            continue;
        }
        if (krKey.Name() == "AllowedExpr") {
            ReadAllowedExpr(krKey.Value(), po_rxRandom);
            continue;
        }
        bool bKnown = false;
        for (const SRealKey& krReal : kaxKeys) {
            if (krKey.Name() == krReal.m_pkName) {
                po_rxRandom.*krReal.m_pfField = LipSyncReal(krKey.Value().c_str());
                bKnown = true;
            }
        }
        if (!bKnown) {
            YLogHook::Log(kpkLipSyncChannel, kiLogWarn, "Unknown Random ValueType in LipSyncDesc: '%s' '%s'",
                          po_rxRandom.m_sName.c_str(), krKey.Name().c_str());
        }
    }
}

void LipSyncDesc::ReadAllowedExpr(const YStr& p_krList, CRandomDesc& po_rxRandom)
{
    LipSyncSplit(p_krList.c_str(), [&](std::string_view p_xToken) {
        const std::string sName(LipSyncTrim(p_xToken, " \t"));
        if (sName.empty()) {
            return;
        }
        const int32_t iExpr = ExpressionIndex(sName.c_str());
        if (iExpr < kiExprNorm) {
            YLogHook::Log(kpkLipSyncChannel, kiLogWarn, "Unknown Expression '%s' in Random Desc '%s' in LipSyncDesc",
                          sName.c_str(), po_rxRandom.m_sName.c_str());
            return;
        }
        // Bits are only added, so a name given twice does no harm and several AllowedExpr keys
        // combine.
        po_rxRandom.m_iAllowedExpr |= ExprBit(iExpr);
    });
}

}  // namespace Vesk
