#pragma once
// Which frame of a face image animation shows which mouth shape (phoneme)
// and which expression, which small random movements may appear, and how
// expression changes are timed. Read from an actor's "LipSyncSetup" node.
#include "yem/DynArray.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

class LipSyncDesc
{
public:
    static constexpr int32_t kiNumPhonemes = 40;
    static constexpr int32_t kiNumExpressions = 9;
    // No expression ("Norm"); its bit in the allowed masks is 31.
    static constexpr int32_t kiExprNorm = -1;

    struct SFrame
    {
        int32_t m_iFrame = -1;
        float m_fWeight = 1.0f;  // a phoneme's weight, an expression's strength
    };

    struct STiming
    {
        float m_fBlendRangeMin = 0.2f;
        float m_fBlendRangeNorm = 0.35f;
        float m_fStep = 0.1f;
    };

    class CRandomDesc
    {
    public:
        YStr m_sName;
        int32_t m_iFrame = -1;
        float m_fBlendStr = 1.0f;
        uint32_t m_iAllowedExpr = 0;  // bit (e & 31) for expression e
        float m_fBlendIn = 0.0f;
        float m_fBlendOut = 0.0f;
        float m_fDistMin = 0.0f;
        float m_fDistMax = 0.0f;

        bool IsValid() const;
        bool IsAllowed(int32_t p_iExpr) const { return (m_iAllowedExpr & ExprBit(p_iExpr)) != 0; }
    };

    // 1..39 for the names of the table (case matters), 0 for any other.
    static int32_t PhonemeIndex(const char* p_pkName);
    // 0..8, kiExprNorm for "Norm", -2 for any other name.
    static int32_t ExpressionIndex(const char* p_pkName);
    static uint32_t ExprBit(int32_t p_iExpr) { return 1u << (static_cast<uint32_t>(p_iExpr) & 31u); }

    // Starts from the defaults; unknown entries are logged and skipped.
    void ReadPropDB(const CPropDB::CNode& p_krSetup);

    // All three timing values at least 0.01.
    bool HasValidTiming() const;

    SFrame m_axPhonemes[kiNumPhonemes];
    SFrame m_axExpressions[kiNumExpressions];
    STiming m_xTiming;
    DynArray<CRandomDesc> m_vxRandoms;

private:
    void ReadPhonemes(const CPropDB::CNode& p_krNode);
    void ReadExpressions(const CPropDB::CNode& p_krNode);
    void ReadTiming(const CPropDB::CNode& p_krNode);
    void ReadRandoms(const CPropDB::CNode& p_krNode);
    static void ReadRandom(const CPropDB::CNode& p_krNode, CRandomDesc& po_rxRandom);
    static void ReadAllowedExpr(const YStr& p_krList, CRandomDesc& po_rxRandom);
};

}  // namespace Vesk
