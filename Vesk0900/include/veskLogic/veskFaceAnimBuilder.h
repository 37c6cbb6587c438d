#pragma once
// Turns a spoken line into blend tracks of an animation controller: one
// track per expression, phoneme and random movement that has a frame, each
// showing that frame of the face image animation with a weight curve over
// the line.
#include <cstdint>

namespace Vesk {

class CAnimCtrl;
class CLipSyncTiming;
class LipSyncDesc;
struct CGFXAnimBinding;

// The line being spoken: its start, length and the expression at each
// moment (filled from the line's text).
class CFaceAnalyzer
{
public:
    virtual ~CFaceAnalyzer() = default;
    // Game seconds.
    virtual double GetStartTime() = 0;
    // Seconds; 0: nothing to build.
    virtual float GetLength() = 0;
    // -1 for none, else 0..8.
    virtual int32_t GetExpressionAt(double p_fTime) = 0;
};

// The object's animation set, as far as the builder adds to it.
class IFaceAnimSet
{
public:
    virtual ~IFaceAnimSet() = default;
    virtual int32_t NumAnims() const = 0;
    // Appends a record playing the animation (its index is the count
    // before); false when the animation does not belong to the object.
    virtual bool AddAnim(const CGFXAnimBinding* p_pkAnim) = 0;
};

class CFaceAnimBuilder
{
public:
    // Lines longer than a day are refused, as the sequencer refuses them.
    static constexpr float kfMaxLineLength = 86400.0f;

    CFaceAnimBuilder(const LipSyncDesc* p_pkDesc, CFaceAnalyzer* p_pxAnalyzer)
        : m_pkDesc(p_pkDesc), m_pxAnalyzer(p_pxAnalyzer)
    {
    }

    // Each logs ("VeskGfx.AnimCtrl", Error) and fails without a description
    // or analyzer, for a set whose count is not the controller's track count
    // and for invalid timing; a line of length 0 builds nothing.
    bool BuildExpressions(CAnimCtrl& p_rxCtrl, IFaceAnimSet& p_rxSet, const CGFXAnimBinding* p_pkAnim);
    bool BuildLipSync(CAnimCtrl& p_rxCtrl, IFaceAnimSet& p_rxSet, const CGFXAnimBinding* p_pkAnim,
                      const CLipSyncTiming& p_krTiming, float p_fTimeOffset);
    bool BuildRandoms(CAnimCtrl& p_rxCtrl, IFaceAnimSet& p_rxSet, const CGFXAnimBinding* p_pkAnim);

private:
    struct SLine
    {
        double m_fStart = 0.0;
        double m_fLength = 0.0;
        double m_fOffset = 0.0;  // line start - controller start
    };

    // 1: build, 0: nothing to build (true), -1: refused (false, logged).
    int32_t Prepare(const char* p_pkWho, const char* p_pkAnalyzerName, const CAnimCtrl& p_krCtrl,
                    const IFaceAnimSet& p_krSet, SLine& po_rxLine);
    // The controller's new track index, -1 when the set refuses.
    static int32_t AddTrack(CAnimCtrl& p_rxCtrl, IFaceAnimSet& p_rxSet, const CGFXAnimBinding* p_pkAnim,
                            int32_t p_iFrame);
    void WalkExpressions(CAnimCtrl& p_rxCtrl, const int32_t* p_pkaiTracks, const SLine& p_krLine);

    const LipSyncDesc* m_pkDesc;
    CFaceAnalyzer* m_pxAnalyzer;
};

}  // namespace Vesk
