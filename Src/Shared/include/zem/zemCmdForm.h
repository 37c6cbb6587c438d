#pragma once
// A command's payload described once, as a list of field kinds, for both
// its builder and its reader:
//
//   using CHelloForm = CCmdForm<CCmdGuidField, CCmdShortTextField, CCmdShortTextField>;
//   CHelloForm::Build(po_rxOut, xTag, kiSConnectHello, xGuid, sPassword, sVersions);
//   CHelloForm::Read(krBlock, xGuid, sPassword, sVersions);
//
// Each kind names the value it carries, the fewest bytes it takes and its
// routine from zemCmdFields.h. Payloads with counts, checks or records of
// their own keep a routine of their own.
#include "yem/yArc.h"
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdFields.h"

#include <cstdint>

namespace ZEM {

template <YArcPlainValue T>
struct CCmdPlainField
{
    using Value = T;
    static constexpr uint32_t kiMinBytes = sizeof(T);
    static void Do(YArc& p_rxArc, T& p_rxValue) { DoYArc(p_rxArc, p_rxValue); }
};

struct CCmdShortTextField
{
    using Value = YStr;
    static constexpr uint32_t kiMinBytes = 2;
    static void Do(YArc& p_rxArc, YStr& p_rsText) { DoCmdShortText(p_rxArc, p_rsText); }
};

struct CCmdLongTextField
{
    using Value = YStr;
    static constexpr uint32_t kiMinBytes = 5;
    static void Do(YArc& p_rxArc, YStr& p_rsText) { DoCmdLongText(p_rxArc, p_rsText); }
};

struct CCmdGuidField
{
    using Value = CGuid;
    static constexpr uint32_t kiMinBytes = CGuid::kiBytes;
    static void Do(YArc& p_rxArc, CGuid& p_rxGuid) { DoCmdGuid(p_rxArc, p_rxGuid); }
};

struct CCmdVec3Field
{
    using Value = Vec3;
    static constexpr uint32_t kiMinBytes = 12;
    static void Do(YArc& p_rxArc, Vec3& p_rvValue) { DoCmdVec3(p_rxArc, p_rvValue); }
};

template <class... FIELD>
struct CCmdForm
{
    static constexpr uint32_t kiMinPayload = (0u + ... + FIELD::kiMinBytes);

    static bool Build(CEvtPointer& po_rxOut, CEvtClass p_xTag, int16_t p_iCmd,
                      const typename FIELD::Value&... p_kxValues)
    {
        return BuildCmd(po_rxOut, p_xTag, p_iCmd,
                        [&](YArc& p_rxArc) { (FIELD::Do(p_rxArc, CmdField(p_kxValues)), ...); });
    }

    static bool Read(const CMsgBlock& p_krBlock, typename FIELD::Value&... po_rxValues)
    {
        return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { (FIELD::Do(p_rxArc, po_rxValues), ...); });
    }
};

// ---- forms shared by several channels ----

// A payload of plain numbers in order.
template <YArcPlainValue... T>
bool BuildCmdValues(CEvtPointer& po_rxOut, CEvtClass p_xTag, int16_t p_iCmd, T... p_xValues)
{
    return CCmdForm<CCmdPlainField<T>...>::Build(po_rxOut, p_xTag, p_iCmd, p_xValues...);
}

template <YArcPlainValue... T>
bool ReadCmdValues(const CMsgBlock& p_krBlock, T&... po_rxValues)
{
    return CCmdForm<CCmdPlainField<T>...>::Read(p_krBlock, po_rxValues...);
}

// A command whose whole payload is one short text (cut at 255 characters).
inline bool BuildCmdShortText(CEvtPointer& po_rxOut, CEvtClass p_xTag, int16_t p_iCmd, const YStr& p_ksText)
{
    return CCmdForm<CCmdShortTextField>::Build(po_rxOut, p_xTag, p_iCmd, p_ksText);
}

inline bool ReadCmdShortText(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    return CCmdForm<CCmdShortTextField>::Read(p_krBlock, po_rsText);
}

// An int32 at payload offset 0.
inline bool ReadCmdInt32(const CMsgBlock& p_krBlock, int32_t& po_riValue)
{
    return ReadCmdValues(p_krBlock, po_riValue);
}

}  // namespace ZEM
