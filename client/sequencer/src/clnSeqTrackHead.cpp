/*
 * Builds the label panels that stand beside an actor's tracks, in three forms: actor, action and
 * event. Each maker sets a size, hands over a box layout and then puts texts and icons into the
 * cells by name. The first text added becomes the caption, and its handle is what later reads,
 * renames and recolours go through. That handle is looked up in the window manager at each use, so
 * a caption window that is gone turns the setters into no-ops.
 */
#include "clnSeq/clnSeqTrackHead.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemCtrl.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaWindowMgr.h"

namespace {

constexpr int32_t kiTrackHeadVertical = 1;

YStr TrackHeadActorText(const CActor& p_krActor)
{
    // The name is read only from a valid actor. The leading space sets the text off from the
    // cell's edge.
    return p_krActor.IsValid() ? YStr(" ") + p_krActor.GetName() : YStr("invalid actor");
}

}  // namespace

CTrackHead* CTrackHead::NewActorHead(const CActor& p_krActor)
{
    // The caller gets a raw pointer and must pass the head on or delete it.
    auto* pxHead = new CTrackHead(HF_Actor);
    pxHead->SetSize(120, 15);
    auto* pxLayout = new Weve::CBoxLayout("main");
    pxLayout->AddBox("main", Weve::BT_Fill, 1.0f, "caption");
    pxHead->SetLayoutMgr(pxLayout);
    pxHead->AddText("caption", TrackHeadActorText(p_krActor));
    return pxHead;
}

CTrackHead* CTrackHead::NewActionHead(const CActor& p_krActor)
{
    auto* pxHead = new CTrackHead(HF_Action);
    pxHead->SetSize(110, 40);
    auto* pxLayout = new Weve::CBoxLayout("main", kiTrackHeadVertical);
    // Two fill boxes of equal weight share the height of 40, so each row gets 20.
    pxLayout->AddBox("main", Weve::BT_Fill, 1.0f, "top");
    pxLayout->AddBox("main", Weve::BT_Fill, 1.0f, "bottom");
    for (const char* pkRow : {"top", "bottom"}) {
        // These cells stay empty and are added before the others to indent the text. Of the 110
        // pixels, 5 go here and 25 to the icon, which leaves 80 for the text.
        pxLayout->AddBox(pkRow, Weve::BT_Fixed, 5.0f, YStr(pkRow) + "_empty");
    }
    pxLayout->AddBox("top", Weve::BT_Fill, 1.0f, "caption");
    pxLayout->AddBox("top", Weve::BT_Fixed, 25.0f, "anim_icon");
    pxLayout->AddBox("bottom", Weve::BT_Fill, 1.0f, "actor_name");
    pxLayout->AddBox("bottom", Weve::BT_Fixed, 25.0f, "vp_icon");
    pxHead->SetLayoutMgr(pxLayout);
    // Must come before "actor_name", because AddText takes the first text as the caption.
    pxHead->AddText("caption", "Action");
    pxHead->AddText("actor_name", TrackHeadActorText(p_krActor));
    pxHead->AddIcon("anim_icon", "seq_base_anim.tga");
    pxHead->AddIcon("vp_icon", "seq_vispathes.tga");
    return pxHead;
}

CTrackHead* CTrackHead::NewEventHead(bool p_bLipSync)
{
    auto* pxHead = new CTrackHead(HF_Event);
    pxHead->SetSize(110, 20);
    auto* pxLayout = new Weve::CBoxLayout("main");
    pxLayout->AddBox("main", Weve::BT_Fill, 1.0f, "free");
    pxLayout->AddBox("main", Weve::BT_Fixed, 25.0f, "icon");
    pxHead->SetLayoutMgr(pxLayout);
    pxHead->AddText("free", p_bLipSync ? "LipSync" : "EventTrack");
    return pxHead;
}

void CTrackHead::AddText(const char* p_pkCell, const YStr& p_krText)
{
    auto* pxText = new Weve::CStaticCtrl(YPnt(0, 0), p_krText, Weve::CStaticCtrl::TA_Left);
    AddChildWithLayout(pxText->GetHandle(), p_pkCell, p_pkCell);
    // A handle of 0 means that no caption is set yet; later texts leave it alone.
    if (m_iCaption == 0) {
        m_iCaption = pxText->GetHandle();
    }
}

void CTrackHead::AddIcon(const char* p_pkCell, const char* p_pkFile)
{
    const Weve::CBitmapPtr xBitmap = CItemCtrl::LoadEditorImage(p_pkFile);
    auto* pxIcon = new Weve::CStaticCtrl(YPnt(0, 0), xBitmap);
    AddChildWithLayout(pxIcon->GetHandle(), p_pkCell, p_pkCell);
}

YStr CTrackHead::GetCaption() const
{
    const Weve::CWindow* pkCaption = Weve::CWindowMgr::Get().GetWindow(m_iCaption);
    return pkCaption != nullptr ? pkCaption->GetText() : YStr();
}

void CTrackHead::Rename(const CActor& p_krActor)
{
    // Only the actor form has the actor's name as its caption; the others show a fixed word that
    // must stay.
    if (m_eForm != HF_Actor) {
        return;
    }
    if (Weve::CWindow* pxCaption = Weve::CWindowMgr::Get().GetWindow(m_iCaption); pxCaption != nullptr) {
        pxCaption->SetText(TrackHeadActorText(p_krActor));
    }
}

void CTrackHead::SetCaptionColor(uint32_t p_dwColor)
{
    // The text colour belongs to the static control, so the window found has to be cast; a failed
    // cast or a missing window changes nothing.
    auto* pxCaption = dynamic_cast<Weve::CStaticCtrl*>(Weve::CWindowMgr::Get().GetWindow(m_iCaption));
    if (pxCaption != nullptr) {
        pxCaption->SetTextColor(YColor(p_dwColor));
    }
}

uint32_t CTrackHead::GetCaptionColor() const
{
    const auto* pkCaption = dynamic_cast<const Weve::CStaticCtrl*>(Weve::CWindowMgr::Get().GetWindow(m_iCaption));
    // A result of 0 can mean a missing caption as well as a colour whose value is 0.
    return pkCaption != nullptr ? pkCaption->GetTextColor().GetARGB() : 0u;
}
