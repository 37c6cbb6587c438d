/*
 * Reads and writes the object's basic state in several forms: full, delta, command and versioned.
 * Each form is a fixed sequence of fields used for both directions, and none is marked in the
 * data, so both sides must agree on form, mask or version. Readers take a record whole or leave
 * the object unchanged: the archive readers fill a copy first, the direct byte reader checks the
 * size first. The command and versioned readers then clear flags that must not survive the
 * transfer.
 */
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemObjBase.h"
#include "zemObjBaseDelta.h"
#include "zemPackedIntArc.h"

namespace ZEM {

namespace {

// Bits 5 to 11. Objects of type FOOD get this mask when read from a version below 4, which stored
// none.
constexpr uint32_t kdwFoodRndInvMask = 0xFE0;

void DoVec(YArc& p_rxArc, Vec3& p_rvVec)
{
    DoYArc(p_rxArc, p_rvVec.x);
    DoYArc(p_rxArc, p_rvVec.y);
    DoYArc(p_rxArc, p_rvVec.z);
}

void DoQuat(YArc& p_rxArc, Quat& p_rxQuat)
{
    DoYArc(p_rxArc, p_rxQuat.x);
    DoYArc(p_rxArc, p_rxQuat.y);
    DoYArc(p_rxArc, p_rxQuat.z);
    DoYArc(p_rxArc, p_rxQuat.w);
}

void DoGuid(YArc& p_rxArc, CGuid& p_rxGuid)
{
    // The bytes pass through a local buffer, and the GUID is set only when all of them have
    // arrived, so a short read cannot leave a mixture of old and new.
    uint8_t viBytes[CGuid::kiBytes];
    for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
        viBytes[i] = p_rxGuid.GetBytes()[i];
    }
    if (p_rxArc.DoData(viBytes, CGuid::kiBytes) == CGuid::kiBytes && p_rxArc.Reading()) {
        p_rxGuid.SetBytes(viBytes);
    }
}

// The owner as its low byte; reading sign-extends, so 255 is -1 again.
void DoOwnerByte(YArc& p_rxArc, int32_t& p_riOwner)
{
    int8_t iByte = static_cast<int8_t>(p_riOwner);
    DoYArc(p_rxArc, iByte);
    if (p_rxArc.Reading()) {
        p_riOwner = iByte;
    }
}

// The owner takes one byte here and in the versioned form, but a whole integer in the command and
// delta forms. The random inventory mask and the group data are not included.
void DoFullForm(YArc& p_rxArc, CObjBaseState& p_rxState)
{
    DoYArc(p_rxArc, p_rxState.m_dwType);
    DoYArc(p_rxArc, p_rxState.m_dwFlags);
    DoOwnerByte(p_rxArc, p_rxState.m_iOwner);
    DoVec(p_rxArc, p_rxState.m_vPos);
    DoQuat(p_rxArc, p_rxState.m_qRot);
    DoYArc(p_rxArc, p_rxState.m_sName);
    DoGuid(p_rxArc, p_rxState.m_xGuid);
    DoYArc(p_rxArc, p_rxState.m_iAux144);
    DoYArc(p_rxArc, p_rxState.m_fFOWSize);
    DoYArc(p_rxArc, p_rxState.m_iClassID);
    DoYArc(p_rxArc, p_rxState.m_byVisibleMask);
}

// The fields the delta form carries: reading a delta fills a copy of these
// alone, not of the whole state, since update batches read many deltas.
struct CObjBaseDeltaFields
{
    int32_t m_iClassID;
    uint32_t m_dwType;
    uint32_t m_dwFlags;
    int32_t m_iOwner;
    Vec3 m_vPos;
    Quat m_qRot;
    Quat m_qAddRot;
    float m_fFOWSize;
    YStr m_sName;
    uint8_t m_byVisibleMask;
    uint32_t m_dwRndInvMask;
    Quat m_qAddRotDest;
    float m_fAddRotDur;
    int32_t m_iAux164;
};

// The archive's side of the delta form's field list.
class CObjBaseDeltaArc
{
public:
    explicit CObjBaseDeltaArc(YArc& p_rxArc) : m_rxArc(p_rxArc) {}

    template <class T>
    void operator()(T& p_rxValue)
    {
        DoYArc(m_rxArc, p_rxValue);
    }
    // These two overloads are preferred to the template for vectors and quaternions and send them
    // component by component.
    void operator()(Vec3& p_rvVec) { DoVec(m_rxArc, p_rvVec); }
    void operator()(Quat& p_rxQuat) { DoQuat(m_rxArc, p_rxQuat); }

private:
    YArc& m_rxArc;
};

// A template because writing walks the object's state while reading walks CObjBaseDeltaFields.
template <class STATE>
void DoDeltaForm(YArc& p_rxArc, STATE& p_rxState, uint32_t p_dwMask)
{
    CObjBaseDeltaArc xVisit(p_rxArc);
    VisitObjBaseDelta(xVisit, p_rxState, p_dwMask);
}

// Close to the full form but in another order, with the random inventory mask and the last
// position added; the two cannot read each other's data.
void DoCmdForm(YArc& p_rxArc, CObjBaseState& p_rxState)
{
    DoYArc(p_rxArc, p_rxState.m_dwType);
    DoYArc(p_rxArc, p_rxState.m_dwFlags);
    DoYArc(p_rxArc, p_rxState.m_iOwner);
    DoYArc(p_rxArc, p_rxState.m_dwRndInvMask);
    DoVec(p_rxArc, p_rxState.m_vPos);
    DoQuat(p_rxArc, p_rxState.m_qRot);
    DoYArc(p_rxArc, p_rxState.m_fFOWSize);
    DoVec(p_rxArc, p_rxState.m_vLastPos);
    DoYArc(p_rxArc, p_rxState.m_sName);
    DoGuid(p_rxArc, p_rxState.m_xGuid);
    DoYArc(p_rxArc, p_rxState.m_iClassID);
    DoYArc(p_rxArc, p_rxState.m_byVisibleMask);
}

void DoGroupForm(YArc& p_rxArc, CObjBaseState& p_rxState)
{
    // All slots are sent, used or not, so the group data has a fixed size and needs no count.
    for (CObjBaseState::TGroupedChild& rxChild : p_rxState.m_axGroupedChildren) {
        DoGuid(p_rxArc, rxChild.m_xGuid);
        DoYArc(p_rxArc, rxChild.m_byAux);
    }
    DoGuid(p_rxArc, p_rxState.m_xGroupedParent);
    DoYArc(p_rxArc, p_rxState.m_byGroupFlags);
}

// Version 2 saved no visible mask; it is derived from flag bit 4 then. The
// byte is left out in both directions so that such a form reads back.
void DoVersionedForm(YArc& p_rxArc, CObjBaseState& p_rxState, int32_t p_iVersion)
{
    DoYArc(p_rxArc, p_rxState.m_dwType);
    DoYArc(p_rxArc, p_rxState.m_dwFlags);
    DoOwnerByte(p_rxArc, p_rxState.m_iOwner);
    DoVec(p_rxArc, p_rxState.m_vPos);
    DoQuat(p_rxArc, p_rxState.m_qRot);
    DoYArc(p_rxArc, p_rxState.m_sName);
    DoGuid(p_rxArc, p_rxState.m_xGuid);
    DoYArc(p_rxArc, p_rxState.m_iAux144);
    if (p_iVersion != 2) {
        // The later steps depend on this order: type and flags have been read by now, and the
        // defaults for old versions are derived from them.
        DoYArc(p_rxArc, p_rxState.m_byVisibleMask);
    } else if (p_rxArc.Reading()) {
        p_rxState.m_byVisibleMask = (p_rxState.m_dwFlags & 0x10) != 0 ? 255 : 0;
    }
    if (p_iVersion >= 4) {
        DoYArc(p_rxArc, p_rxState.m_dwRndInvMask);
    } else if (p_rxArc.Reading() && p_rxState.m_dwType == CFourCC("FOOD").GetValue()) {
        p_rxState.m_dwRndInvMask = kdwFoodRndInvMask;
    }
    if (p_iVersion >= 5) {
        DoGroupForm(p_rxArc, p_rxState);
    }
}

}  // namespace

// Runs one form over the object. Writing works on the object directly. Reading works on a copy
// that starts from the present state, so fields the form lacks keep their values, and the copy
// replaces the state only if the archive is still open at the end.
template <class FORM>
bool CObjBase::Transfer(YArc& p_rxArc, const char* p_pkForm, FORM p_xForm)
{
    if (!p_rxArc.Reading()) {
        p_xForm(p_rxArc, static_cast<CObjBaseState&>(*this));
        return p_rxArc.IsOpen();
    }
    CObjBaseState xNew(static_cast<const CObjBaseState&>(*this));
    p_xForm(p_rxArc, xNew);
    if (!p_rxArc.IsOpen()) {
        LogPrint(kpkObjBaseChannel, kiLogWarn, "%s: object data '%s' cut short, dropped", p_pkForm, m_sName.c_str());
        return false;
    }
    static_cast<CObjBaseState&>(*this) = xNew;
    return true;
}

// Clears the bits of the mask that are set and reports UF_Flags once for each of them; bits
// already clear cause no report. The loop ends when the shift pushes the bit out of the word and
// leaves 0.
void CObjBase::ClearTransientFlags(uint32_t p_dwMask)
{
    for (uint32_t dwBit = 1; dwBit != 0; dwBit <<= 1) {
        if ((p_dwMask & dwBit) != 0 && (m_dwFlags & dwBit) != 0) {
            m_dwFlags &= ~dwBit;
            OnChanged(UF_Flags);
        }
    }
}

bool CObjBase::DoYArc(YArc& p_rxArc)
{
    return Transfer(p_rxArc, "DoYArc", &DoFullForm);
}

bool CObjBase::DoYArcDelta(YArc& p_rxArc, uint32_t p_dwMask)
{
    if (!p_rxArc.Reading()) {
        return Transfer(p_rxArc, "DoYArcDelta",
                        [p_dwMask](YArc& p_rxA, CObjBaseState& p_rxS) { DoDeltaForm(p_rxA, p_rxS, p_dwMask); });
    }
    // Starts from the object's present values, so fields the mask does not select are written back
    // unchanged below. The values must stand in the order in which the struct declares its
    // members.
    CObjBaseDeltaFields xNew{m_iClassID,     m_dwType,      m_dwFlags,    m_iOwner, m_vPos,
                             m_qRot,         m_qAddRot,     m_fFOWSize,   m_sName,  m_byVisibleMask,
                             m_dwRndInvMask, m_qAddRotDest, m_fAddRotDur, m_iAux164};
    DoDeltaForm(p_rxArc, xNew, p_dwMask);
    if (!p_rxArc.IsOpen()) {
        LogPrint(kpkObjBaseChannel, kiLogWarn, "%s: object data '%s' cut short, dropped", "DoYArcDelta",
                 m_sName.c_str());
        return false;
    }
    // Reached only with a complete record. A new delta field must be added to the struct, the
    // initializer above and this list, or its value would be read and then lost.
    m_iClassID = xNew.m_iClassID;
    m_dwType = xNew.m_dwType;
    m_dwFlags = xNew.m_dwFlags;
    m_iOwner = xNew.m_iOwner;
    m_vPos = xNew.m_vPos;
    m_qRot = xNew.m_qRot;
    m_qAddRot = xNew.m_qAddRot;
    m_fFOWSize = xNew.m_fFOWSize;
    m_sName = xNew.m_sName;
    m_byVisibleMask = xNew.m_byVisibleMask;
    m_dwRndInvMask = xNew.m_dwRndInvMask;
    m_qAddRotDest = xNew.m_qAddRotDest;
    m_fAddRotDur = xNew.m_fAddRotDur;
    m_iAux164 = xNew.m_iAux164;
    return true;
}

// The count includes the closing zero: "abc" has count 4 and takes 8 bytes with the count itself.
// The measuring pass has already refused counts below 1 and texts longer than the data, so nothing
// is checked here.
void CObjBaseDeltaLoad::operator()(YStr& p_rxStr)
{
    int32_t iCount = 0;
    (*this)(iCount);
    if (iCount == 1) {
        p_rxStr.Empty();
    } else {
        char* pcText = p_rxStr.GetBuffer(iCount);
        std::memcpy(pcText, m_pkAt, static_cast<size_t>(iCount));
        pcText[iCount] = 0;
    }
    // Also needed for the empty string, whose single byte must be skipped to reach the next field.
    m_pkAt += iCount;
}

namespace {

// The bytes of a record whose mask selects no name, summed from the bytes of
// each field group alone, which the field list gives once.
uint32_t ObjBaseDeltaFixedBytes(uint32_t p_dwMask)
{
    struct SGroupBytes
    {
        uint8_t m_abyBytes[32] = {};
    };
    // Built on the first call by walking the field list with one bit at a time. Adding up the
    // groups is valid because the list tests each bit independently of the others. A group's size
    // must fit in one byte; position and rotations take 12 + 16 + 16 = 44.
    static const SGroupBytes s_kxGroups = [] {
        SGroupBytes xGroups;
        CObjBaseState xState;
        for (uint32_t iBit = 0; iBit < 32; ++iBit) {
            CObjBaseDeltaFixedSize xSize;
            VisitObjBaseDelta(xSize, xState, 1u << iBit);
            xGroups.m_abyBytes[iBit] = static_cast<uint8_t>(xSize.GetBytes());
        }
        return xGroups;
    }();
    uint32_t iBytes = 0;
    // Takes the lowest set bit each time and clears it, so the loop runs once per selected group
    // and the bit search never gets 0, for which it is undefined. Owner with position and rotation
    // gives 4 + 44 = 48 bytes.
    for (uint32_t dwLeft = p_dwMask & UF_ObjBaseDelta; dwLeft != 0; dwLeft &= dwLeft - 1) {
        iBytes += s_kxGroups.m_abyBytes[__builtin_ctz(dwLeft)];
    }
    return iBytes;
}

// Most records carry one field group: loaded with the group known here, the
// walk folds down to its fields.
template <uint32_t... GROUPS>
bool ObjBaseDeltaLoadOneGroup(CObjBaseDeltaLoad& p_rxLoad, CObjBaseState& p_rxState, uint32_t p_dwGroups)
{
    // Compares the mask with the listed groups in turn and stops at the first match. The result is
    // false, with nothing loaded, when the mask selects several groups, none, or one that is not
    // listed.
    return ((p_dwGroups == GROUPS ? (VisitObjBaseDelta(p_rxLoad, p_rxState, GROUPS), true) : false) || ...);
}

void ObjBaseDeltaLoadFields(CObjBaseDeltaLoad& p_rxLoad, CObjBaseState& p_rxState, uint32_t p_dwMask)
{
    // Names are not listed here and take the general walk, as do masks with several groups. Both
    // ways load the same fields in the same order; the short one only saves the tests.
    if (!ObjBaseDeltaLoadOneGroup<UF_PosRot, UF_Owner, UF_Flags, UF_ClassID, UF_Type, UF_FOW, UF_VisibleMask,
                                  UF_RndInvMask, UF_AddRot, UF_Aux164>(p_rxLoad, p_rxState,
                                                                       p_dwMask & UF_ObjBaseDelta)) {
        VisitObjBaseDelta(p_rxLoad, p_rxState, p_dwMask);
    }
}

}  // namespace

// Only a name has a size of its own; every other record is checked with one
// comparison, as change batches carry many of them.
bool CObjBase::ReadDelta(const uint8_t* p_pkBytes, uint32_t p_iBytes, uint32_t p_dwMask, uint32_t& po_riUsed)
{
    uint32_t iUsed = 0;
    bool bWhole = false;
    if ((p_dwMask & UF_Name) == 0) {
        iUsed = ObjBaseDeltaFixedBytes(p_dwMask);
        bWhole = iUsed <= p_iBytes;
    } else {
        // A name's length is known only from the data, so the fields are walked once without
        // storing to find the size.
        CObjBaseDeltaMeasure xMeasure(p_pkBytes, p_iBytes);
        VisitObjBaseDelta(xMeasure, static_cast<CObjBaseState&>(*this), p_dwMask);
        iUsed = xMeasure.GetUsed();
        bWhole = xMeasure.IsWhole();
    }
    if (!bWhole) {
        LogPrint(kpkObjBaseChannel, kiLogWarn, "%s: object data '%s' cut short, dropped", "DoYArcDelta",
                 m_sName.c_str());
        return false;
    }
    CObjBaseDeltaLoad xLoad(p_pkBytes);
    ObjBaseDeltaLoadFields(xLoad, static_cast<CObjBaseState&>(*this), p_dwMask);
    po_riUsed = iUsed;
    return true;
}

bool CObjBase::DoYArcCmd(YArc& p_rxArc)
{
    if (!Transfer(p_rxArc, "DoYArcCmd", &DoCmdForm)) {
        return false;
    }
    // Only after reading: a writer must not lose its own flag by sending the object.
    if (p_rxArc.Reading()) {
        ClearTransientFlags(kdwPFBlocker);
    }
    return true;
}

bool CObjBase::DoYArcVersioned(YArc& p_rxArc, int32_t p_iVersion)
{
    if (!Transfer(p_rxArc, "DoYArcVersioned",
                  [p_iVersion](YArc& p_rxA, CObjBaseState& p_rxS) { DoVersionedForm(p_rxA, p_rxS, p_iVersion); })) {
        return false;
    }
    if (!p_rxArc.Reading()) {
        return true;
    }
    // Reports the mask when it was read or when the FOOD default was put in. The type tested is
    // the one just read, as Transfer has already replaced the state.
    if (p_iVersion >= 4 || m_dwType == CFourCC("FOOD").GetValue()) {
        OnChanged(UF_RndInvMask);
    }
    if (p_iVersion >= 5) {
        OnChanged(UF_Group);
    }
    // These states are not carried over from stored data; an object that had one of them set
    // reports changed flags.
    ClearTransientFlags(kdwPFBlocker | kdwIced | kdwPoisoned);
    return true;
}

}  // namespace ZEM
