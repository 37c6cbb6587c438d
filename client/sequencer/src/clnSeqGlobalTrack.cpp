/*
 * Decides which of a sequence's global items appear on a timeline track and which dragged kinds it
 * takes. A track's type is a four-letter code set through its type attribute, and the static
 * TypeShows and TypeAccepts derive all rules from it. Build applies them to the camera list and
 * the general item list, while MakeDropped creates an item, stamps it with the track's type and
 * puts it in the matching list. That stamp is what later brings the item back to the same track.
 */
#include "clnSeq/clnSeqGlobalTrack.h"

#include "clnSeq/clnItemCtrlKinds.h"
#include "clnSeq/clnSeqTracks.h"
#include "clnSeq/clnSequence.h"

#include <iterator>

namespace {

// The event tracks: kinds shown and taken by the "Evt" tracks.
constexpr SeqGlobalKind kaeGlobalTrackEvents[] = {SeqGlobalKind::DayTime,    SeqGlobalKind::Bmp,
                                                  SeqGlobalKind::Text,       SeqGlobalKind::Fading,
                                                  SeqGlobalKind::TimeFactor, SeqGlobalKind::WideScreen};

// Links an event track type to the single kind it also shows when an item carries no track id or
// an old one.
struct SGlobalTrackOld
{
    const char* m_pkType;
    SeqGlobalKind m_eKind;
    const char* m_pkOldId;
};

// Before track ids the items carried 0 or these ids: they show on these
// tracks and take their type.
constexpr SGlobalTrackOld kaxGlobalTrackOld[] = {
    {"Evt1", SeqGlobalKind::DayTime, "Evt"},
    {"Evt2", SeqGlobalKind::Bmp, "Bmp"},
    {"Evt3", SeqGlobalKind::Text, "Text"},
};

// Families of tracks that differ only in their fourth letter and share one kind.
struct SGlobalTrackPrefix
{
    const char* m_pkPrefix;
    SeqGlobalKind m_eKind;
};

constexpr SGlobalTrackPrefix kaxGlobalTrackPrefixes[] = {
    {"Prt", SeqGlobalKind::Particle},
    {"Lgt", SeqGlobalKind::Light},
    {"Snd", SeqGlobalKind::Sound},
};

// Types that must match in full. Their tracks show every item of the kind, whatever its track id.
struct SGlobalTrackWhole
{
    const char* m_pkType;
    SeqGlobalKind m_eKind;
};

constexpr SGlobalTrackWhole kaxGlobalTrackWhole[] = {
    {"Cut", SeqGlobalKind::Cut},
    {"CaFX", SeqGlobalKind::CameraEffect},
    {"Bink", SeqGlobalKind::Bink},
};

bool GlobalTrackIsCamera(uint32_t p_dwType)
{
    return p_dwType == cln::SeqCodeOf("Cam1") || p_dwType == cln::SeqCodeOf("Cam2") ||
           p_dwType == cln::SeqCodeOf("Cam3") || p_dwType == cln::SeqCodeOf("Cam4");
}

bool GlobalTrackIsEvent(uint32_t p_dwType)
{
    return p_dwType == cln::SeqCodeOf("Evt1") || p_dwType == cln::SeqCodeOf("Evt2") ||
           p_dwType == cln::SeqCodeOf("Evt3");
}

// The kind a type takes by its first three letters; Count when none.
SeqGlobalKind GlobalTrackPrefixKind(uint32_t p_dwType)
{
    for (const SGlobalTrackPrefix& krRow : kaxGlobalTrackPrefixes) {
        // The first letter sits in the lowest byte, so the mask removes the fourth: "Snd1" and
        // "Snd2" both compare equal to "Snd".
        if ((p_dwType & 0x00FFFFFFu) == cln::SeqCodeOf(krRow.m_pkPrefix)) {
            return krRow.m_eKind;
        }
    }
    for (const SGlobalTrackWhole& krRow : kaxGlobalTrackWhole) {
        if (p_dwType == cln::SeqCodeOf(krRow.m_pkType)) {
            return krRow.m_eKind;
        }
    }
    return SeqGlobalKind::Count;
}

bool GlobalTrackIsEventKind(SeqGlobalKind p_eKind)
{
    for (const SeqGlobalKind eKind : kaeGlobalTrackEvents) {
        if (eKind == p_eKind) {
            return true;
        }
    }
    return false;
}

}  // namespace

CGlobalTrack::CGlobalTrack(Weve::CTrackCtrl* p_pxCtrl) : IBaseTrack(p_pxCtrl, 0, nullptr) {}

bool CGlobalTrack::SetAttrib(const YStr& p_krKey, const YStr& p_krValue)
{
    if (p_krKey != kpkTypeKey) {
        return IBaseTrack::SetAttrib(p_krKey, p_krValue);
    }
    SetType(cln::SeqCodeOf(p_krValue.c_str()));
    return true;
}

// Unpacks the type code from its lowest byte upwards, giving back the letters SetAttrib was
// handed. The fifth array element ends the text, and a shorter code ends at its first zero byte.
bool CGlobalTrack::GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const
{
    if (p_krKey != kpkTypeKey) {
        return IBaseTrack::GetAttrib(p_krKey, po_rsValue);
    }
    char acText[5] = {};
    for (int32_t i = 0; i < 4; ++i) {
        acText[i] = static_cast<char>((GetType() >> (8 * i)) & 0xFFu);
    }
    po_rsValue = acText;
    return true;
}

// An item normally shows where its track id equals the track type. Exceptions are cameras without
// an id, which go to "Cam1", the old event ids in the table above, and the kinds matched by whole
// type, where the id is ignored.
bool CGlobalTrack::TypeShows(uint32_t p_dwType, SeqGlobalKind p_eKind, uint32_t p_dwTrackId)
{
    if (GlobalTrackIsCamera(p_dwType)) {
        return p_eKind == SeqGlobalKind::Camera &&
               (p_dwTrackId == p_dwType || (p_dwTrackId == 0 && p_dwType == cln::SeqCodeOf("Cam1")));
    }
    if (GlobalTrackIsEvent(p_dwType)) {
        if (!GlobalTrackIsEventKind(p_eKind)) {
            return false;
        }
        // With a matching id an event track shows any of the event kinds, so a Fading item stamped
        // "Evt2" appears there although the track's old kind is Bmp.
        if (p_dwTrackId == p_dwType) {
            return true;
        }
        for (const SGlobalTrackOld& krRow : kaxGlobalTrackOld) {
            // For example, a Text item with id 0 or "Text" shows on "Evt3" and on no other event
            // track.
            if (p_dwType == cln::SeqCodeOf(krRow.m_pkType) && p_eKind == krRow.m_eKind &&
                (p_dwTrackId == 0 || p_dwTrackId == cln::SeqCodeOf(krRow.m_pkOldId))) {
                return true;
            }
        }
        return false;
    }
    const SeqGlobalKind eKind = GlobalTrackPrefixKind(p_dwType);
    if (eKind == SeqGlobalKind::Cut || eKind == SeqGlobalKind::CameraEffect || eKind == SeqGlobalKind::Bink) {
        return p_eKind == eKind;
    }
    return eKind != SeqGlobalKind::Count && p_eKind == eKind && p_dwTrackId == p_dwType;
}

// Compares the drag kind by name. Unlike TypeShows it looks at no track id, so each event track
// takes all the event kinds and each camera track takes any camera.
bool CGlobalTrack::TypeAccepts(uint32_t p_dwType, const YStr& p_krDragKind)
{
    if (GlobalTrackIsCamera(p_dwType)) {
        return p_krDragKind == "Camera";
    }
    if (GlobalTrackIsEvent(p_dwType)) {
        for (const SeqGlobalKind eKind : kaeGlobalTrackEvents) {
            if (p_krDragKind == cln::SeqGlobalKindName(static_cast<int32_t>(eKind))) {
                return true;
            }
        }
        return false;
    }
    const SeqGlobalKind eKind = GlobalTrackPrefixKind(p_dwType);
    // Count means the type is unknown; such a track takes nothing.
    return eKind != SeqGlobalKind::Count && p_krDragKind == cln::SeqGlobalKindName(static_cast<int32_t>(eKind));
}

bool CGlobalTrack::Accepts(const YStr& p_krDragKind) const
{
    return GetSequence() != nullptr && TypeAccepts(GetType(), p_krDragKind);
}

// Elements that are not global items fail the cast and are never shown.
bool CGlobalTrack::Shows(const CSeqTrackElement& p_krElement) const
{
    const auto* pkItem = dynamic_cast<const CSeqGlobalItem*>(&p_krElement);
    return pkItem != nullptr && TypeShows(GetType(), pkItem->GetKind(), pkItem->GetTrackId());
}

// Cameras are kept in a list of their own, so both lists have to be walked. Empty slots are
// skipped.
void CGlobalTrack::Build()
{
    CSequence* pxSequence = GetSequence();
    if (pxSequence == nullptr) {
        return;
    }
    CSeqCameraTrack& rxCameras = pxSequence->GetCameraTrack();
    for (int32_t i = 0; i < rxCameras.NumItems(); ++i) {
        if (CSeqGlobalItem* pxItem = rxCameras.GetItem(i); pxItem != nullptr && Shows(*pxItem)) {
            ShowElement(*pxItem);
        }
    }
    CSeqGlobalItemList& rxList = pxSequence->GetGlobalItems();
    for (int32_t i = 0; i < rxList.NumItems(); ++i) {
        if (CSeqGlobalItem* pxItem = rxList.GetItem(i); pxItem != nullptr && Shows(*pxItem)) {
            ShowElement(*pxItem);
        }
    }
}

// Returns false when there is no sequence or the drag kind yields no item; otherwise the result is
// that of the insertion.
bool CGlobalTrack::MakeDropped(CItemCtrl& p_rxWindow)
{
    CSequence* pxSequence = GetSequence();
    std::unique_ptr<CSeqGlobalItem> pxItem =
        pxSequence != nullptr ? cln::NewSeqGlobalItemOfDragKind(p_rxWindow.GetDragKind()) : nullptr;
    if (pxItem == nullptr) {
        return false;
    }
    // Window and track id are set while the item is still held here, because the pointer is empty
    // after the move.
    pxItem->SetCtrl(&p_rxWindow);
    pxItem->SetTrackId(GetType());
    if (pxItem->GetKind() == SeqGlobalKind::Camera) {
        return pxSequence->GetCameraTrack().Insert(std::move(pxItem));
    }
    return pxSequence->GetGlobalItems().Insert(std::move(pxItem));
}
