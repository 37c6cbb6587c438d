/*
 * Changes an actor's attributes and its visible, hitable and selectable states when the item
 * starts. The item keeps a list of key, value and type changes plus one three-way state per flag;
 * Start writes the changes to the object's attributes and then applies the flags. The editing rows
 * show the same data: the flags first, then a key row and a value row per change, then a selection
 * row while the object has more attributes than the item has changes. AttrRowCount, GetAttrRow and
 * SetAttrRow share this layout and must be changed together.
 */
#include "clnSeq/clnItemAttr.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnSeqActorObj.h"
#include "yem/yArc.h"
#include "zem/zemAttribs.h"

namespace {

// The order is that of m_aiFlags, whose entries StartFlags reads by fixed index.
constexpr const char* kapkAttrFlagNames[] = {"Visible", "Hitable", "Selectable"};
// GetAttrRow picks these by position and SetAttrRow compares against the first two words, so a
// changed word or order must be carried over to both.
constexpr const char* kapkAttrStates[] = {"enabled", "disabled", "nochange"};

// clang-format off
constexpr SeqItemWindowDesc kxAttrWindow = {"Attr", "Attr", 0xFF304839, 0xFF449948, false, 4, 12, false};
// clang-format on

void AttrDoYArcChange(YArc& p_rxArc, SeqAttrChange& p_rxChange)
{
    ::DoYArc(p_rxArc, p_rxChange.m_iType);
    ::DoYArc(p_rxArc, p_rxChange.m_sKey);
    ::DoYArc(p_rxArc, p_rxChange.m_sValue);
}

// What p_krRange means depends on the kind: limits and step for numbers, the state for a check
// box, and the text or list of choices for a text row.
PropRowDesc AttrRangeRow(int32_t p_iKind, const YStr& p_krRange, const YStr& p_krValue)
{
    PropRowDesc xRow;
    xRow.m_iKind = p_iKind;
    xRow.m_sChoices = p_krRange;
    xRow.m_sValue = p_krValue;
    return xRow;
}

}  // namespace

const SeqItemWindowDesc& CItemAttr::WindowDesc()
{
    return kxAttrWindow;
}

const SeqItemWindowDesc& CItemAttr::GetWindowDesc() const
{
    return WindowDesc();
}

const char* CItemAttr::FlagName(int32_t p_iFlag)
{
    return p_iFlag >= 0 && p_iFlag < kiNumFlags ? kapkAttrFlagNames[p_iFlag] : "invalid";
}

// The attributes are looked up on each call rather than kept, and callers must expect null when
// the actor is missing or not valid.
ZEM::CAttribs* CItemAttr::ObjAttribs() const
{
    CActor* pxActor = GetActor();
    if (pxActor == nullptr || !pxActor->IsValid()) {
        return nullptr;
    }
    return cln::SeqActorObj().GetAttribs(pxActor->GetObjHandle());
}

void CItemAttr::Start(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    // StartFlags uses the actor without a test of its own, so this check has to come first. An
    // object without attributes still gets its flags.
    if (GetActor() == nullptr || !GetActor()->IsValid()) {
        return;
    }
    if (ZEM::CAttribs* pxAttribs = ObjAttribs()) {
        for (const SeqAttrChange& krChange : m_vxChanges) {
            pxAttribs->SetValue(krChange.m_sKey, krChange.m_sValue, krChange.m_iType, true);
        }
    }
    StartFlags();
}

// Needs a valid actor. With the states disabled, nochange and enabled, the object is hidden, its
// hitable flag is left as it is, and its selectable flag is set.
void CItemAttr::StartFlags() const
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    const CClntHndl xObj = GetActor()->GetObjHandle();
    if (m_aiFlags[0] != kiNoChange) {
        rxObjs.SetVisible(xObj, m_aiFlags[0] == kiEnabled ? 255 : 0);
    }
    if (m_aiFlags[1] != kiNoChange) {
        rxObjs.SetFlag(xObj, kdwHitable, m_aiFlags[1] == kiEnabled);
    }
    if (m_aiFlags[2] != kiNoChange) {
        rxObjs.SetFlag(xObj, kdwSelectable, m_aiFlags[2] == kiEnabled);
    }
}

void CItemAttr::DoYArc(YArc& p_rxArc)
{
    uint32_t iVersion = kiVersion;
    ::DoYArc(p_rxArc, iVersion);
    // The version comes ahead of the base class data here, because a version 0 record holds no
    // such data and must skip this step.
    if (iVersion >= 1) {
        CSeqItem::DoYArc(p_rxArc);
    }
    // When reading, the stored count replaces this value; the current list size matters just for
    // writing.
    uint32_t iCount = static_cast<uint32_t>(m_vxChanges.size());
    ::DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading()) {
        for (SeqAttrChange& rxChange : m_vxChanges) {
            AttrDoYArcChange(p_rxArc, rxChange);
        }
        for (int32_t& riState : m_aiFlags) {
            ::DoYArc(p_rxArc, riState);
        }
        return;
    }
    // The count comes from the file: one change at a time while it lasts.
    std::vector<SeqAttrChange> vxRead;
    for (uint32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        vxRead.emplace_back();
        AttrDoYArcChange(p_rxArc, vxRead.back());
    }
    std::array<int32_t, kiNumFlags> aiFlags = m_aiFlags;
    for (int32_t& riState : aiFlags) {
        ::DoYArc(p_rxArc, riState);
    }
    // Changes and flags are read into temporaries and taken over together, provided the archive is
    // still reading. A record that breaks off leaves the item's own list and flags as they were.
    if (p_rxArc.Reading()) {
        m_vxChanges = std::move(vxRead);
        m_aiFlags = aiFlags;
    }
}

// With three flags, two changes and an object that has five attributes, this gives 3 + 4 + 1 = 8
// rows. Once there are as many changes as attributes, the selection row disappears.
int32_t CItemAttr::AttrRowCount() const
{
    const int32_t iChanges = static_cast<int32_t>(m_vxChanges.size());
    const ZEM::CAttribs* pkAttribs = ObjAttribs();
    const bool bSelect = pkAttribs != nullptr && iChanges < pkAttribs->NumEntries();
    return kiNumFlags + 2 * iChanges + (bSelect ? 1 : 0);
}

PropRowDesc CItemAttr::GetAttrRow(int32_t p_iRow) const
{
    PropRowDesc xRow;
    if (p_iRow < 0 || p_iRow >= AttrRowCount()) {
        return xRow;
    }
    if (p_iRow < kiNumFlags) {
        xRow.m_iKind = kiPropTriState;
        xRow.m_sLabel = FlagName(p_iRow);
        const int32_t iState = m_aiFlags[static_cast<size_t>(p_iRow)];
        // A state that is neither enabled nor disabled is shown as nochange.
        xRow.m_sChoices = kapkAttrStates[iState == kiEnabled ? 0 : iState == kiDisabled ? 1 : 2];
        return xRow;
    }
    // Halving the offset maps each pair of rows to one change. With three flags and two changes,
    // rows 3 and 4 give change 0, rows 5 and 6 give change 1, and row 7 gives 2, which is past the
    // end and so means the selection row.
    const size_t iChange = static_cast<size_t>(p_iRow - kiNumFlags) / 2;
    if (iChange >= m_vxChanges.size()) {
        // The pointer can't be null here, since AttrRowCount admits this row only if the object
        // has attributes.
        return SelectRow(*ObjAttribs());
    }
    const SeqAttrChange& krChange = m_vxChanges[iChange];
    if ((p_iRow - kiNumFlags) % 2 == 0) {
        // The key can't be edited; the row offers it beside "none", which SetAttrRow takes as the
        // request to remove the change.
        xRow.m_sChoices = krChange.m_sKey + "\tnone";
        xRow.m_sValue = krChange.m_sKey;
        return xRow;
    }
    return ValueRow(krChange);
}

PropRowDesc CItemAttr::ValueRow(const SeqAttrChange& p_krChange) const
{
    switch (p_krChange.m_iType) {
    case ZEM::kiAttribFloat:
        return AttrRangeRow(kiPropReal, YStr::Create("%.2f\t%.2f\t%.2f", 0.0, 9999.0, 0.05), p_krChange.m_sValue);
    case ZEM::kiAttribBool:
        // Booleans are stored as "1" or "0" but shown as "true" or "false"; SetAttrRow converts
        // them back.
        return AttrRangeRow(kiPropCheck, YStr(p_krChange.m_sValue == YStr("1") ? "true" : "false"), YStr());
    case ZEM::kiAttribInt:
        return AttrRangeRow(kiPropInt, YStr::Create("%d\t%d\t%d", 0, 9999, 1), p_krChange.m_sValue);
    case ZEM::kiAttribString:
        return AttrRangeRow(kiPropText, p_krChange.m_sValue, YStr());
    default:
        return PropRowDesc();
    }
}

// Keys that already have a change are left out, so one attribute is not offered twice. The leading
// "select" is a prompt and stands for no key.
PropRowDesc CItemAttr::SelectRow(const ZEM::CAttribs& p_krAttribs) const
{
    YStr sChoices("select");
    for (int32_t i = 0; i < p_krAttribs.NumEntries(); ++i) {
        YStr sKey;
        YStr sValue;
        if (!p_krAttribs.GetEntry(i, sKey, sValue)) {
            continue;
        }
        bool bUsed = false;
        for (const SeqAttrChange& krChange : m_vxChanges) {
            bUsed = bUsed || krChange.m_sKey == sKey;
        }
        if (!bUsed) {
            sChoices += '\t';
            sChoices += sKey;
        }
    }
    return AttrRangeRow(kiPropText, sChoices, YStr("select"));
}

// Returns true where the set of rows may have changed, after a removal or a selection, and false
// for an edit in place or a row out of range.
bool CItemAttr::SetAttrRow(int32_t p_iRow, const YStr& p_krText)
{
    if (p_iRow < 0 || p_iRow >= AttrRowCount()) {
        return false;
    }
    if (p_iRow < kiNumFlags) {
        m_aiFlags[static_cast<size_t>(p_iRow)] = p_krText == YStr("enabled")    ? kiEnabled
                                                 : p_krText == YStr("disabled") ? kiDisabled
                                                                                : kiNoChange;
        return false;
    }
    const size_t iChange = static_cast<size_t>(p_iRow - kiNumFlags) / 2;
    if (iChange >= m_vxChanges.size()) {
        return Select(p_krText);
    }
    SeqAttrChange& rxChange = m_vxChanges[iChange];
    if ((p_iRow - kiNumFlags) % 2 == 0) {
        if (p_krText != YStr("none")) {
            return false;
        }
        // After the erase rxChange no longer refers to the removed change, so the method must
        // return without touching it.
        m_vxChanges.erase(m_vxChanges.begin() + static_cast<std::ptrdiff_t>(iChange));
        return true;
    }
    if (rxChange.m_iType == ZEM::kiAttribBool) {
        rxChange.m_sValue = p_krText == YStr("true") ? "1" : "0";
    } else {
        rxChange.m_sValue = p_krText;
    }
    return false;
}

bool CItemAttr::Select(const YStr& p_krKey)
{
    ZEM::CAttribs* pxAttribs = ObjAttribs();
    // An object without attributes is treated like an unknown key: the index is -1 and nothing is
    // added.
    const int32_t iIndex = pxAttribs != nullptr ? pxAttribs->FindEntry(p_krKey) : -1;
    if (iIndex < 0) {
        return true;
    }
    SeqAttrChange xChange;
    const ZEM::CAttribKeyDef* pkDef = pxAttribs->GetKeyMgr() != nullptr
                                          ? pxAttribs->GetKeyMgr()->GetKeyDef(pxAttribs->GetTypeCode(), iIndex)
                                          : nullptr;
    // Without a key definition the attribute is treated as text, which ValueRow can show
    // unchanged.
    xChange.m_iType = pkDef != nullptr ? pkDef->m_iType : ZEM::kiAttribString;
    YStr sKey;
    // The object's present value becomes the starting value of the new change, so adding a key
    // alone does not alter it.
    pxAttribs->GetEntry(iIndex, sKey, xChange.m_sValue);
    xChange.m_sKey = p_krKey;
    m_vxChanges.push_back(xChange);
    return true;
}

std::unique_ptr<CItemPropCtrl> CItemAttr::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlAttr>(p_pxWindow, *this);
}
