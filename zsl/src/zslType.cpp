/*
 * Describes script types as a name, an id and a qualifier plus two optional parts, one for an
 * element type and one for a signature. The parts are reference-counted and shared between copies,
 * so copying a type only adds references, and each holder gives its reference back through
 * ReleasePart. Setting or reading a part therefore installs a new one instead of changing the old
 * one in place. One set of archive methods serves both reading and writing, so the order of its
 * calls is the stored format.
 */
#include "zsl/zslType.h"

#include "yem/yArc.h"

const char* GetQualifierName(int32_t p_iQualifier)
{
    switch (p_iQualifier) {
    case kiQualValue:
        return "Value";
    case kiQualPointer:
        return "Pointer";
    case kiQualReference:
        return "Reference";
    default:
        return "None";
    }
}

// The part deletes itself with its last reference, so a holder must not touch it after Release.
// ReleasePart clears the pointer for that reason.
void CSharedTypePart::Release()
{
    if (--m_iRefCount == 0) {
        delete this;
    }
}

namespace {

// Takes one more reference for a new holder; null stays null, so optional parts need no test at
// the call.
template <class T>
T* Share(T* p_pxPart)
{
    if (p_pxPart != nullptr) {
        p_pxPart->AddRef();
    }
    return p_pxPart;
}

template <class T>
void ReleasePart(T*& p_rpxPart)
{
    if (p_rpxPart != nullptr) {
        p_rpxPart->Release();
        p_rpxPart = nullptr;
    }
}

// Two absent parts match, an absent and a present one do not. The element is compared by count, id
// and exact qualifier; its name and its own nested parts play no role.
bool SameElementPart(const CTypeRefExt* p_pkA, const CTypeRefExt* p_pkB)
{
    if (p_pkA == nullptr || p_pkB == nullptr) {
        return p_pkA == p_pkB;
    }
    return p_pkA->m_iCount == p_pkB->m_iCount && p_pkA->m_xElement.m_iTypeId == p_pkB->m_xElement.m_iTypeId &&
           p_pkA->m_xElement.m_iQualifier == p_pkB->m_xElement.m_iQualifier;
}

bool SameSignaturePart(const CTypeSigPart* p_pkA, const CTypeSigPart* p_pkB)
{
    if (p_pkA == nullptr || p_pkB == nullptr) {
        return p_pkA == p_pkB;
    }
    const int32_t iCount = p_pkA->m_vxEntries.NumEntries();
    if (iCount != p_pkB->m_vxEntries.NumEntries()) {
        return false;
    }
    // Entries are compared by position, so the same types in another order make a different
    // signature.
    for (int32_t i = 0; i < iCount; ++i) {
        if (p_pkA->m_vxEntries[i].Differs(p_pkB->m_vxEntries[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

CTypePart::CTypePart(const CTypePart& p_krOther)
    : m_sName(p_krOther.m_sName),
      m_iTypeId(p_krOther.m_iTypeId),
      m_iQualifier(p_krOther.m_iQualifier),
      m_pxElement(Share(p_krOther.m_pxElement)),
      m_pxSignature(Share(p_krOther.m_pxSignature))
{
}

CTypePart& CTypePart::operator=(const CTypePart& p_krOther)
{
    if (this != &p_krOther) {
        // Share first: the other's parts may be held only through this one.
        CTypeRefExt* pxElement = Share(p_krOther.m_pxElement);
        CTypeSigPart* pxSignature = Share(p_krOther.m_pxSignature);
        ClearParts();
        m_sName = p_krOther.m_sName;
        m_iTypeId = p_krOther.m_iTypeId;
        m_iQualifier = p_krOther.m_iQualifier;
        // The references taken by Share above pass to the members as they are; another AddRef here
        // would leave the parts with a count that never reaches zero.
        m_pxElement = pxElement;
        m_pxSignature = pxSignature;
    }
    return *this;
}

CTypePart::~CTypePart()
{
    ClearParts();
}

void CTypePart::ClearParts()
{
    ReleasePart(m_pxElement);
    ReleasePart(m_pxSignature);
}

bool CTypePart::IsSameType(const CTypePart& p_krOther) const
{
    if (this == &p_krOther) {
        return true;
    }
    // An empty name or an id of kiTypeNone matches anything, so only values known on both sides
    // can differ. The relation is thus not transitive: an unnamed type can match two types that
    // differ from each other.
    if (!m_sName.IsEmpty() && !p_krOther.m_sName.IsEmpty() && m_sName != p_krOther.m_sName) {
        return false;
    }
    if (m_iTypeId != kiTypeNone && p_krOther.m_iTypeId != kiTypeNone && m_iTypeId != p_krOther.m_iTypeId) {
        return false;
    }
    // Only being a pointer counts at this level; the other qualifiers are not told apart.
    if (IsPointer() != p_krOther.IsPointer()) {
        return false;
    }
    return SameElementPart(m_pxElement, p_krOther.m_pxElement) &&
           SameSignaturePart(m_pxSignature, p_krOther.m_pxSignature);
}

void CTypePart::SetElementPart(int32_t p_iCount, const CTypePart& p_krElement)
{
    CTypeRefExt* pxElement = new CTypeRefExt;
    pxElement->m_iCount = p_iCount;
    // Copied before the old part is released, because p_krElement may live inside that part.
    pxElement->m_xElement = p_krElement;
    ReleasePart(m_pxElement);
    // Stored without AddRef: the new part's initial reference is the one this object later
    // releases.
    m_pxElement = pxElement;
}

void CTypePart::SetSignaturePart(const DynArray<CTypePart>& p_krEntries)
{
    CTypeSigPart* pxSignature = new CTypeSigPart;
    // The entries are copied before the release for the same reason as in SetElementPart.
    pxSignature->m_vxEntries = p_krEntries;
    ReleasePart(m_pxSignature);
    m_pxSignature = pxSignature;
}

bool CTypePart::DoArcShort(YArc& p_rxArc, int32_t p_iDepth)
{
    // Types nest through elements and signature entries, so the depth limit bounds the recursion,
    // also for damaged data.
    if (p_iDepth > kiMaxArcDepth) {
        p_rxArc.Drop();
        return false;
    }
    DoYArc(p_rxArc, m_sName);
    DoYArc(p_rxArc, m_iTypeId);
    DoYArc(p_rxArc, m_iQualifier);
    // The signature is not attempted once the element has failed.
    return DoArcElementPart(p_rxArc, p_iDepth) && DoArcSignaturePart(p_rxArc, p_iDepth);
}

bool CTypePart::DoArcElementPart(YArc& p_rxArc, int32_t p_iDepth)
{
    uint8_t iHas = m_pxElement != nullptr ? 1 : 0;
    // One byte says whether a part follows; on reading, any value but 0 counts as yes.
    DoYArc(p_rxArc, iHas);
    if (!p_rxArc.IsOpen() || iHas == 0) {
        if (p_rxArc.Reading()) {
            // Reading an absent part must also remove the one held before, or the old element
            // would survive.
            ReleasePart(m_pxElement);
        }
        return p_rxArc.IsOpen();
    }
    if (p_rxArc.Reading()) {
        ReleasePart(m_pxElement);
        // A fresh part is read into because the old one may be shared with other types, which
        // would change along with it.
        m_pxElement = new CTypeRefExt;
    }
    DoYArc(p_rxArc, m_pxElement->m_iCount);
    return m_pxElement->m_xElement.DoArcShort(p_rxArc, p_iDepth + 1);
}

bool CTypePart::DoArcSignaturePart(YArc& p_rxArc, int32_t p_iDepth)
{
    uint8_t iHas = m_pxSignature != nullptr ? 1 : 0;
    DoYArc(p_rxArc, iHas);
    if (!p_rxArc.IsOpen() || iHas == 0) {
        if (p_rxArc.Reading()) {
            ReleasePart(m_pxSignature);
        }
        return p_rxArc.IsOpen();
    }
    if (p_rxArc.Reading()) {
        ReleasePart(m_pxSignature);
        m_pxSignature = new CTypeSigPart;
    }
    DynArray<CTypePart>& rvxEntries = m_pxSignature->m_vxEntries;
    // When reading, the part is new, so this starts from its own entry count and DoYArc then
    // replaces it with the stored one.
    int32_t iCount = rvxEntries.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Reading() && iCount < 0) {
        p_rxArc.Drop();
    }
    // Entries are added one by one as they arrive, so a damaged count
    // claims no memory beyond the data really there.
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        if (p_rxArc.Reading()) {
            rvxEntries.NewEntry();
        }
        // The result is not needed here, as the loop condition checks the archive before the next
        // entry.
        rvxEntries[i].DoArcShort(p_rxArc, p_iDepth + 1);
    }
    return p_rxArc.IsOpen();
}

// Sets the id, qualifier, extra and flag; the name, the identifier and the parts keep their
// values.
void CTypeRef::SetVoid()
{
    m_iTypeId = kiTypeVoid;
    m_iQualifier = kiQualValue;
    m_iExtra = -1;
    m_iFlag = 0;
}

bool CTypeRef::DoArc(YArc& p_rxArc)
{
    DoArcShort(p_rxArc);
    // The identifier follows the short form in the stored order, so it must stay after DoArcShort
    // for reading and writing alike.
    DoYArc(p_rxArc, m_sIdent);
    return p_rxArc.IsOpen();
}
