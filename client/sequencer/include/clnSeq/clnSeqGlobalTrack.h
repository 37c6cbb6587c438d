#pragma once
// Global tracks and the containers the editor's scripts put them in. A
// global track's type (its "tracktype" attribute) decides which global
// items it shows and which kinds it takes.
#include "clnSeq/clnSeqTrack.h"
#include "wefa/wefaWindow.h"
#include "zsl/zslInstance.h"

#include <cstdint>
#include <vector>

enum class SeqGlobalKind : int32_t;

class CGlobalTrack : public IBaseTrack
{
public:
    static constexpr const char* kpkTypeKey = "tracktype";

    explicit CGlobalTrack(Weve::CTrackCtrl* p_pxCtrl = nullptr);
    YStr GetClassDescription() const override { return "CGlobalTrack"; }
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    // Only while the track control shows a sequence.
    bool Accepts(const YStr& p_krDragKind) const override;
    bool Shows(const CSeqTrackElement& p_krElement) const override;
    void Build() override;

    // The type table: whether a track of the type shows an item of the kind
    // with the track id, and which drag kinds it takes.
    static bool TypeShows(uint32_t p_dwType, SeqGlobalKind p_eKind, uint32_t p_dwTrackId);
    static bool TypeAccepts(uint32_t p_dwType, const YStr& p_krDragKind);

protected:
    bool MakeDropped(CItemCtrl& p_rxWindow) override;
    void TakeMoved(CSeqTrackElement&) override {}
};

// A window holding global tracks; hands them its track control and its
// sequence, and draws the time line and the Cut shading over them.
class CTrackContainer : public Weve::CWindow
{
public:
    CTrackContainer() = default;
    ~CTrackContainer() override;
    YStr GetClassDescription() const override { return "CTrackContainer"; }
    void PaintOverlay(Weve::CPaintContext& p_rxContext) override;

    void SetTrackCtrl(Weve::CTrackCtrl* p_pxCtrl);
    Weve::CTrackCtrl* GetTrackCtrl() const;
    void AddTrack(IBaseTrack* p_pxTrack);
    int32_t NumTracks() const { return static_cast<int32_t>(m_aiTracks.size()); }
    // Null outside 0 .. NumTracks() - 1 or for a track that is gone.
    IBaseTrack* GetTrack(int32_t p_iIndex) const;
    void SetSequence(CSequence* p_pxSequence);
    // Null once the sequence is gone.
    CSequence* GetSequence() const;

private:
    Weve::CWindowHandle m_iTrackCtrl = 0;
    CSequence* m_pxSequence = nullptr;
    CClassInstance::CLifePtr m_xSequenceLife;
    std::vector<Weve::CWindowHandle> m_aiTracks;
};
