#pragma once
// The head windows left of an actor's tracks: the actor's name, the action
// track's caption with its icons, and the event tracks' captions.
#include "wefa/wefaTrackTree.h"

class CActor;

class CTrackHead : public Weve::CTrackHead
{
public:
    enum EForm : int32_t
    {
        HF_Actor = 0,
        HF_Action,
        HF_Event
    };

    // A blank and the actor's name, or "invalid actor" without an object.
    static CTrackHead* NewActorHead(const CActor& p_krActor);
    static CTrackHead* NewActionHead(const CActor& p_krActor);
    // "EventTrack", or "LipSync" for the lip-sync track.
    static CTrackHead* NewEventHead(bool p_bLipSync);

    YStr GetClassDescription() const override { return "CTrackHead"; }
    EForm GetForm() const { return m_eForm; }
    // The caption's text (the actor head's name); empty when it has none.
    YStr GetCaption() const;
    // The actor head shows the actor's name again.
    void Rename(const CActor& p_krActor);
    // The caption's text colour (selected actors show red); 0 without one.
    void SetCaptionColor(uint32_t p_dwColor);
    uint32_t GetCaptionColor() const;

private:
    explicit CTrackHead(EForm p_eForm) : m_eForm(p_eForm) {}
    void AddText(const char* p_pkCell, const YStr& p_krText);
    void AddIcon(const char* p_pkCell, const char* p_pkFile);

    EForm m_eForm;
    Weve::CWindowHandle m_iCaption = 0;
};
