/*
 * Holds the object's basic state and reports changes through OnChanged with the bit of the field
 * group concerned. Age, construction and destruction levels have no members of their own: they are
 * packed into the flag word, so their setters report UF_Flags. Construction and destruction share
 * one three-bit field, and setting one replaces the other. Attributes and the tech tree part are
 * optional and owned by the object, with calls to create and to remove them.
 */
#include "zem/zemObjBase.h"

#include "yem/yFourCC.h"
#include "zem/zemAttribs.h"

namespace ZEM {

namespace {

// Bits 28-30 of the flag word.
constexpr int32_t kiBuildLevelShift = 28;
// The age is split: its two low bits start at bit 12, the rest at bit 22.
constexpr int32_t kiAgeLowShift = 12;
constexpr int32_t kiAgeHighShift = 22;

}  // namespace

// Registers itself as the definition's owner, so changes to the definition come back here and go
// on to the object. It keeps a reference to the object and must not outlive it.
CObjTechTreePart::CObjTechTreePart(CObjBase& p_rxObj) : m_rxObj(p_rxObj)
{
    m_xDef.SetOwner(this);
}

void CObjTechTreePart::OnTechTreeDefChanged()
{
    m_rxObj.OnChanged(UF_Techtree);
}

CObjBase::CObjBase() = default;

CObjBase::~CObjBase()
{
    m_vPos.Release();
}

void CObjBase::SetPos(float p_fX, float p_fY, float p_fZ)
{
    m_vPos.x = p_fX;
    m_vPos.y = p_fY;
    m_vPos.z = p_fZ;
}

// Calling this again replaces the attributes with a new, empty set and destroys the old one, so
// pointers to the old set must not be kept.
void CObjBase::InitAttribs()
{
    m_pxAttribs = std::make_unique<CAttribs>();
}

void CObjBase::Rotate(const Quat& p_krxQ)
{
    // The new rotation is the right-hand factor. Quaternion products depend on the order, so
    // swapping the two gives another result.
    const Quat xNew = m_qRot * p_krxQ;
    SetRot(xNew.x, xNew.y, xNew.z, xNew.w);
}

void CObjBase::Rotate(const Vec3& p_krvAngles)
{
    Quat xQ;
    xQ.FromEuler(p_krvAngles.x, p_krvAngles.y, p_krvAngles.z);
    Rotate(xQ);
}

void CObjBase::SetAdditionalRotDest(const Quat& p_krxRot, float p_fDuration)
{
    m_qAddRotDest = p_krxRot;
    m_fAddRotDur = p_fDuration;
}

void CObjBase::SetType(uint32_t p_dwType)
{
    m_dwType = p_dwType;
}

YStr CObjBase::GetInfoText() const
{
    return YStr::Create("Name: '%s'\nType: '%s'\nFlags: 0x%.8X\n,Owner: %i\nPos: %s\nGUID: %s\nVisibleMask: 0x%.2X",
                        m_sName.c_str(), FourCCToYStr(CFourCC(m_dwType)).c_str(), static_cast<unsigned>(m_dwFlags),
                        static_cast<int>(m_iOwner), m_vPos.ToYStr().c_str(), m_xGuid.ToString().c_str(),
                        static_cast<unsigned>(m_byVisibleMask));
}

// A mask of several bits counts as set only when all of them are: turning
// on Amphibian must still add CanSwim to an object that can only walk.
void CObjBase::SetFlag(uint32_t p_dwMask, bool p_bOn)
{
    const uint32_t dwNew = p_bOn ? (m_dwFlags | p_dwMask) : (m_dwFlags & ~p_dwMask);
    // Nothing is reported when the word stays the same, which spares needless updates.
    if (dwNew == m_dwFlags) {
        return;
    }
    m_dwFlags = dwNew;
    OnChanged(UF_Flags);
}

// Joins the two parts again: a low part of 2 and a high part of 1 give 2 + 1 * 4 = 6.
int32_t CObjBase::GetAge() const
{
    const uint32_t dwLow = (m_dwFlags & kdwAgeLow) >> kiAgeLowShift;
    const uint32_t dwHigh = (m_dwFlags & kdwAgeHigh) >> kiAgeHighShift;
    return static_cast<int32_t>(dwLow | (dwHigh << 2));
}

void CObjBase::SetAge(int32_t p_iAge)
{
    // Clamped to 0 up to kiMaxAge, so that the shifted age stays within its own bits of the flag
    // word.
    const uint32_t dwAge = static_cast<uint32_t>(p_iAge < 0 ? 0 : (p_iAge > kiMaxAge ? kiMaxAge : p_iAge));
    m_dwFlags &= ~(kdwAgeLow | kdwAgeHigh);
    m_dwFlags |= ((dwAge & 3) << kiAgeLowShift) | ((dwAge >> 2) << kiAgeHighShift);
    OnChanged(UF_Flags);
}

int32_t CObjBase::GetConstructLevel() const
{
    return DecodeConstructLevel(m_dwFlags);
}

// Stored values 1 to 4 mean levels 0 to 3. The values 0 and 5 to 7 count as finished, since an
// object being destroyed has been built. Static, so a flag word can be decoded without an object.
int32_t CObjBase::DecodeConstructLevel(uint32_t p_dwFlags)
{
    const int32_t iV = static_cast<int32_t>((p_dwFlags & kdwBuildLevel) >> kiBuildLevelShift);
    return (iV >= 1 && iV <= 4) ? iV - 1 : kiFinishedConstructLevel;
}

int32_t CObjBase::GetDestructLevel() const
{
    const int32_t iV = static_cast<int32_t>((m_dwFlags & kdwBuildLevel) >> kiBuildLevelShift);
    // Stored values 5 to 7 mean destruct levels 1 to 3; anything lower belongs to construction and
    // gives 0.
    return (iV >= 5 && iV <= 7) ? iV - 4 : 0;
}

void CObjBase::SetConstructLevel(int32_t p_iLevel)
{
    // The stored value is the level plus 1, because 0 is taken by the finished state: level 2 is
    // stored as 3. Negative levels count as level 0.
    uint32_t dwV = 0;
    if (p_iLevel < 0) {
        dwV = 1;
    } else if (p_iLevel < kiFinishedConstructLevel) {
        dwV = static_cast<uint32_t>(p_iLevel) + 1;
    }
    m_dwFlags = (m_dwFlags & ~kdwBuildLevel) | (dwV << kiBuildLevelShift);
    OnChanged(UF_Flags);
}

// Level 3 is stored as 6 (level 2), as the game server does.
void CObjBase::SetDestructLevel(int32_t p_iLevel)
{
    uint32_t dwV = 6;
    // Clearing to 0 also makes the construct level read as finished, even if the object was under
    // construction before.
    if (p_iLevel <= 0) {
        dwV = 0;
    } else if (p_iLevel <= 2) {
        dwV = static_cast<uint32_t>(p_iLevel) + 4;
    }
    m_dwFlags = (m_dwFlags & ~kdwBuildLevel) | (dwV << kiBuildLevelShift);
    OnChanged(UF_Flags);
}

void CObjBase::SetRndInvMask(uint32_t p_dwMask)
{
    if (m_dwRndInvMask == p_dwMask) {
        return;
    }
    m_dwRndInvMask = p_dwMask;
    OnChanged(UF_RndInvMask);
}

// The flag is inverted: a cleared bit reads as true. With a mask of 0 every bit from 0 to 31 gives
// true, and numbers outside that range give false.
bool CObjBase::GetRndInvMaskSingleFlagInv(int32_t p_iBit) const
{
    if (p_iBit < 0 || p_iBit > 31) {
        return false;
    }
    return (m_dwRndInvMask & (1u << p_iBit)) == 0;
}

void CObjBase::SetRndInvMaskSingleFlagInv(int32_t p_iBit, bool p_bSet)
{
    if (p_iBit < 0 || p_iBit > 31) {
        return;
    }
    const uint32_t dwBit = 1u << p_iBit;
    // Setting the flag clears the bit. With mask 0, switching bit 5 off gives 0x20. SetRndInvMask
    // then reports only a real change.
    SetRndInvMask(p_bSet ? (m_dwRndInvMask & ~dwBit) : (m_dwRndInvMask | dwBit));
}

void CObjBase::SetVisibleMask(uint8_t p_byMask)
{
    if (m_byVisibleMask == p_byMask) {
        return;
    }
    m_byVisibleMask = p_byMask;
    OnChanged(UF_VisibleMask);
}

void CObjBase::ShutAttribs()
{
    m_pxAttribs.reset();
}

// Creates the part on the first call; later calls return the same definition. The pointer is valid
// until ShutTechTreeDef or the end of the object.
Vesk::CTechTreeDef* CObjBase::InitTechTreeDef()
{
    if (m_pxTechTree == nullptr) {
        m_pxTechTree = std::make_unique<CObjTechTreePart>(*this);
    }
    return &m_pxTechTree->GetDef();
}

Vesk::CTechTreeDef* CObjBase::GetTechTreeDef() const
{
    return m_pxTechTree != nullptr ? &m_pxTechTree->GetDef() : nullptr;
}

void CObjBase::ShutTechTreeDef()
{
    m_pxTechTree.reset();
}

bool CObjBase::IsGroupedChildUsed(int32_t p_iSlot) const
{
    // A slot counts as used by its aux byte, not by its GUID.
    return p_iSlot >= 0 && p_iSlot < kiGroupSlots && m_axGroupedChildren[p_iSlot].m_byAux != 0;
}

CGuid CObjBase::GetGroupedChild(int32_t p_iSlot) const
{
    if (p_iSlot < 0 || p_iSlot >= kiGroupSlots) {
        return CGuid();
    }
    return m_axGroupedChildren[p_iSlot].m_xGuid;
}

// Copies the basic fields but not the GUID, so this object keeps its own identity. Grouped
// children, additional rotation, attributes and tech tree also stay as they are.
void CObjBase::CopyFrom(const CObjBase& p_krOther)
{
    m_iClassID = p_krOther.m_iClassID;
    m_dwType = p_krOther.m_dwType;
    m_dwFlags = p_krOther.m_dwFlags;
    SetOwner(p_krOther.m_iOwner);
    SetRndInvMask(p_krOther.m_dwRndInvMask);
    SetPos(p_krOther.m_vPos.x, p_krOther.m_vPos.y, p_krOther.m_vPos.z);
    SetRot(p_krOther.m_qRot.x, p_krOther.m_qRot.y, p_krOther.m_qRot.z, p_krOther.m_qRot.w);
    m_fFOWSize = p_krOther.m_fFOWSize;
    SetName(p_krOther.m_sName);
    SetVisibleMask(p_krOther.m_byVisibleMask);
}

}  // namespace ZEM
