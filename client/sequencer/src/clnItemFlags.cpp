/*
 * Switches named parts of an actor's object on or off through its flag word, and can set its age
 * and its construction or destruction level. A table lists the parts of each object class with
 * their bits, and binding an actor copies the rows of its class into entries that each carry a
 * mode. Start turns the modes into flag changes and then applies the levels. The archive stores
 * the entries themselves, so loading has to choose between the stored list and the one made from
 * the actor's class.
 */
#include "clnSeq/clnItemFlags.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqActorObj.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"

#include <algorithm>
#include <iterator>

namespace {

// One part of one object class. m_dwOff is set when the part is disabled and m_dwOn when it is
// enabled, and each is cleared in the opposite case. Where m_dwOn is 0, enabling the part just
// clears its off bit.
struct SeqPartRow
{
    uint32_t m_dwClass;
    const char* m_pkName;
    uint32_t m_dwOff;
    uint32_t m_dwOn;
};

// Night uses a bit for each state, so switching it always sets one and clears the other. Bits have
// meaning only within a class: 0x100000 is the night bit for "Bldg" but the off bit of "arm_li"
// for "Anim".
constexpr uint32_t kdwSeqNightOff = 0x20000;
constexpr uint32_t kdwSeqNightOn = 0x100000;

// clang-format off
constexpr SeqPartRow kaxSeqParts[] = {
    {FourCCCode("Bldg"), "Night", kdwSeqNightOff, kdwSeqNightOn},
    {FourCCCode("Ress"), "res_1", 0x20, 0}, {FourCCCode("Ress"), "res_2", 0x40, 0}, {FourCCCode("Ress"), "res_3", 0x80, 0},
    {FourCCCode("Ress"), "res_4", 0x100, 0}, {FourCCCode("Ress"), "res_5", 0x200, 0}, {FourCCCode("Ress"), "res_6", 0x400, 0},
    {FourCCCode("Vehi"), "ram_low", 0x20, 0}, {FourCCCode("Vehi"), "ram_high", 0x40, 0},
    {FourCCCode("Misc"), "Misc_Step0", 0x20, 0}, {FourCCCode("Misc"), "Misc_Step1", 0x40, 0},
    {FourCCCode("Misc"), "Misc_Step2", 0x80, 0}, {FourCCCode("Misc"), "Night", kdwSeqNightOff, kdwSeqNightOn},
    {FourCCCode("Towe"), "Zinnen_1", 0x20, 0}, {FourCCCode("Towe"), "Zinnen_2", 0x40, 0}, {FourCCCode("Towe"), "Zinnen_3", 0x80, 0},
    {FourCCCode("Towe"), "Zinnen_4", 0x100, 0}, {FourCCCode("Towe"), "Zinnen_5", 0x200, 0},
    {FourCCCode("Towe"), "Zinnen_6", 0x400, 0}, {FourCCCode("Towe"), "Zinnen_7", 0x800, 0},
    {FourCCCode("Towe"), "Zinnen_8", 0x1000, 0}, {FourCCCode("Towe"), "Zinnen_9", 0x2000, 0},
    {FourCCCode("Deko"), "Night", kdwSeqNightOff, kdwSeqNightOn}, {FourCCCode("Deko"), "Sequence", 0x20, 0},
    {FourCCCode("Char"), "Head", 0x20, 0}, {FourCCCode("Char"), "Body", 0x40, 0}, {FourCCCode("Char"), "Legs", 0x80, 0},
    {FourCCCode("Anim"), "PartyCol", 0x20, 0}, {FourCCCode("Anim"), "Saddle", 0x40, 0}, {FourCCCode("Anim"), "Helmet", 0x80, 0},
    {FourCCCode("Anim"), "Armor", 0x100, 0}, {FourCCCode("Anim"), "Standarte", 0x200, 0},
    {FourCCCode("Anim"), "Armorsaddle", 0x400, 0}, {FourCCCode("Anim"), "Misc", 0x800, 0},
    {FourCCCode("Anim"), "arm_li", 0x100000, 0}, {FourCCCode("Anim"), "arm_re", 0x200000, 0},
    {FourCCCode("Anim"), "leg_li", 0x400000, 0}, {FourCCCode("Anim"), "leg_re", 0x800000, 0},
    {FourCCCode("Anim"), "bauch_li", 0x1000000, 0}, {FourCCCode("Anim"), "bauch_re", 0x2000000, 0},
    {FourCCCode("Anim"), "head", 0x4000000, 0}, {FourCCCode("Anim"), "tail", 0x8000000, 0},
    {FourCCCode("Ship"), "ram_low", 0x20, 0}, {FourCCCode("Ship"), "ram_high", 0x40, 0},
    {FourCCCode("Ship"), "Night", kdwSeqNightOff, kdwSeqNightOn},
};

constexpr SeqItemWindowDesc kxSeqFlagsWindow = {"Flags", "Flags", 0xff584839, 0xff6c9948, false, 17, 12, false};
// clang-format on

bool SeqHasLevels(uint32_t p_dwClass)
{
    return p_dwClass == FourCCCode("Towe") || p_dwClass == FourCCCode("Wall") || p_dwClass == FourCCCode("Ship") ||
           p_dwClass == FourCCCode("Bldg");
}

// The entry form: an unused version word, name, masks, mode.
void SeqDoYArcFlagEntry(YArc& p_rxArc, SeqFlagEntry& p_rxEntry)
{
    // Written as zero and ignored when read, but it is part of each entry's layout and has to
    // stay.
    uint32_t iUnused = 0;
    ::DoYArc(p_rxArc, iUnused);
    ::DoYArc(p_rxArc, p_rxEntry.m_sName);
    ::DoYArc(p_rxArc, p_rxEntry.m_dwOff);
    ::DoYArc(p_rxArc, p_rxEntry.m_dwOn);
    ::DoYArc(p_rxArc, p_rxEntry.m_iMode);
}

}  // namespace

// Entries keep the table's order and start as kiNoChange, so a freshly bound item alters no flags
// until a mode is set. A class without rows gives an empty list.
std::vector<SeqFlagEntry> CItemFlags::PartsOf(uint32_t p_dwClass)
{
    std::vector<SeqFlagEntry> vxParts;
    for (const SeqPartRow& krRow : kaxSeqParts) {
        if (krRow.m_dwClass == p_dwClass) {
            vxParts.push_back({YStr(krRow.m_pkName), krRow.m_dwOff, krRow.m_dwOn, SeqFlagEntry::kiNoChange});
        }
    }
    return vxParts;
}

const SeqItemWindowDesc& CItemFlags::WindowDesc()
{
    return kxSeqFlagsWindow;
}

const SeqItemWindowDesc& CItemFlags::GetWindowDesc() const
{
    return WindowDesc();
}

void CItemFlags::SetActor(CActor* p_pxActor, bool p_bAnnounce)
{
    CSeqItem::SetActor(p_pxActor, p_bAnnounce);
    // Unbinding stops here, so the class and entries of the last actor are kept.
    if (p_pxActor == nullptr) {
        return;
    }
    m_dwClass = cln::SeqActorObj().GetGfxClass(p_pxActor->GetObjHandle());
    // Replaces the whole list, so modes set before an actor is bound are lost; set them
    // afterwards.
    m_vxEntries = PartsOf(m_dwClass);
    if (!m_vxEntries.empty()) {
        m_bHasFlags = 1;
    }
}

// Changes the first entry with that name and returns false if the bound class has no such part.
bool CItemFlags::SetMode(const YStr& p_krName, int32_t p_iMode)
{
    for (SeqFlagEntry& rxEntry : m_vxEntries) {
        if (rxEntry.m_sName == p_krName) {
            rxEntry.m_iMode = p_iMode;
            return true;
        }
    }
    return false;
}

void CItemFlags::Start(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    CActor* pxActor = GetActor();
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    if (pxActor == nullptr || !rxObjs.Exists(pxActor->GetObjHandle())) {
        return;
    }
    const CClntHndl xObj = pxActor->GetObjHandle();
    for (const SeqFlagEntry& krEntry : m_vxEntries) {
        // Read again for each entry, so that every change builds on the flags written by the one
        // before.
        const uint32_t dwOld = rxObjs.GetFlags2(xObj);
        uint32_t dwNew = dwOld;
        // Disabling night on flags 0x100020 sets 0x20000 and clears 0x100000, which gives 0x20020.
        // Enabling it again gives back 0x100020. The bit 0x20 belongs to another part and survives
        // both.
        if (krEntry.m_iMode == SeqFlagEntry::kiDisabled) {
            dwNew = (dwOld | krEntry.m_dwOff) & ~krEntry.m_dwOn;
        } else if (krEntry.m_iMode == SeqFlagEntry::kiEnabled) {
            dwNew = (dwOld | krEntry.m_dwOn) & ~krEntry.m_dwOff;
        }
        rxObjs.SetFlags2(xObj, dwNew);
    }
    ApplyLevels(xObj);
}

void CItemFlags::ApplyLevels(CClntHndl p_xObj) const
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    // An age of -1 means the object's age is left alone, and only the "Bldg" class receives one at
    // all.
    if (m_dwClass == FourCCCode("Bldg") && m_iAge != -1) {
        rxObjs.SetAge(p_xObj, m_iAge);
    }
    // Levels outside 0 to 6 mean no change, and they are ignored for classes without levels.
    if (!SeqHasLevels(m_dwClass) || m_iConstruction < 0 || m_iConstruction > 6) {
        return;
    }
    rxObjs.ReleaseGfxParts(p_xObj);
    // One number covers two scales: 0 to 4 are construction levels, while 5 and 6 become
    // destruction levels 1 and 2.
    if (m_iConstruction <= 4) {
        rxObjs.SetConstructLevel(p_xObj, m_iConstruction);
    } else {
        rxObjs.SetDestructLevel(p_xObj, m_iConstruction - 4);
    }
}

void CItemFlags::DoYArc(YArc& p_rxArc)
{
    // Here the version word comes before the base record, because it decides whether that record
    // is present at all: version 0 has none.
    uint32_t iVersion = kiVersion;
    ::DoYArc(p_rxArc, iVersion);
    if (iVersion >= 1) {
        CSeqItem::DoYArc(p_rxArc);
    }
    uint32_t iSetVersion = kiSetVersion;
    ::DoYArc(p_rxArc, iSetVersion);
    const int32_t bHadFlags = m_bHasFlags;
    int32_t bHasFlags = m_bHasFlags;
    // A version 0 set has no such word, so bHasFlags keeps the current value. It then equals
    // bHadFlags, and the stored list is accepted below.
    if (iSetVersion >= 1) {
        ::DoYArc(p_rxArc, bHasFlags);
    }
    uint32_t iCount = static_cast<uint32_t>(m_vxEntries.size());
    ::DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading()) {
        for (SeqFlagEntry& rxEntry : m_vxEntries) {
            SeqDoYArcFlagEntry(p_rxArc, rxEntry);
        }
        ::DoYArc(p_rxArc, m_iAge);
        ::DoYArc(p_rxArc, m_iConstruction);
        return;
    }
    std::vector<SeqFlagEntry> vxRead;
    // The count comes from the archive, so the loop also ends as soon as reading stops, instead of
    // adding entries up to a damaged count.
    for (uint32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        vxRead.emplace_back();
        SeqDoYArcFlagEntry(p_rxArc, vxRead.back());
    }
    ::DoYArc(p_rxArc, m_iAge);
    ::DoYArc(p_rxArc, m_iConstruction);
    // If reading stopped on the way, the partial list is thrown away and the present entries
    // remain.
    if (!p_rxArc.Reading()) {
        return;
    }
    // A bound item whose stored list was made for another part list keeps
    // the list of its object's class.
    if (GetActor() == nullptr || bHasFlags == bHadFlags) {
        // For example, a bound item with m_bHasFlags 1 that reads 0 keeps its own list, while one
        // that reads 1 takes over the stored modes. Without an actor the stored list is always
        // taken.
        m_vxEntries = std::move(vxRead);
        m_bHasFlags = bHasFlags;
    }
}
