/*
 * Stands in for the debris renderer and draws nothing. Most drawing and queueing calls are turned
 * by Note into one text line each, appended to a shared journal, so a test can compare both the
 * arguments and the order of calls. Billboards and the debris pass leave no trace. Float icons
 * take another path: they live in a real icon list, and adding or removing one writes no journal
 * line, so tests look at the records themselves.
 */
#pragma once
// A debris renderer instance that writes what it is asked into a journal
// and keeps real float icon records.
#include "veskCore/veskBox.h"
#include "veskGfx/objects/veskFloatIcons.h"
#include "veskGfx/veskDebrisScene.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace clntest {

class CDebrisSceneRec : public Vesk::IDebrisScene
{
public:
    int32_t AddBillboardTexture(const char*) override { return 0; }
    void RenderBillboards() override {}
    void QueueGroundMark(const float* p_pkfPos, float p_fSize, float p_fInner, float p_fOuter, uint32_t p_iColourA,
                         uint32_t p_iColourB) override
    {
        // With %g a float loses its trailing zeros, so 2.50 is written as 2.5 and 4.0 as 4.
        // Colours are padded to eight upper-case hex digits: 0xff00 becomes 0000FF00. Expected
        // lines must follow this form exactly.
        Note("mark %g,%g,%g %g %g %g %08X %08X", p_pkfPos[0], p_pkfPos[1], p_pkfPos[2], p_fSize, p_fInner, p_fOuter,
             p_iColourA, p_iColourB);
    }
    void RenderRegionFrame(const Vesk::COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit) override
    {
        const Vec3& krvO = p_krBox.m_vOrigin;
        // Reference to the box's array of three edges, which saves a copy and keeps the array's
        // size in the type.
        const Vec3(&kravE)[3] = p_krBox.m_avEdge;
        Note("frame %g,%g,%g edges %g,%g,%g %g,%g,%g %g,%g,%g %s %d %d", krvO.x, krvO.y, krvO.z, kravE[0].x, kravE[0].y,
             kravE[0].z, kravE[1].x, kravE[1].y, kravE[1].z, kravE[2].x, kravE[2].y, kravE[2].z,
             p_bWide ? "wide" : "narrow", p_iCells, p_iUnit);
    }
    void RenderDebrisPass(const Vesk::CDragBox&, uint32_t, bool) override {}
    void ResetJobStream() override { Note("jobs reset"); }
    void FlushJobStream() override { Note("jobs flush"); }
    void RenderGroundGlow(int32_t p_iCell, const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour) override
    {
        Note("glow %d %g,%g,%g %g %08X", p_iCell, p_pkfPos[0], p_pkfPos[1], p_pkfPos[2], p_fHalfSize, p_iColour);
    }
    void RenderGroundGlowDefault(const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour) override
    {
        Note("glow default %g,%g,%g %g %08X", p_pkfPos[0], p_pkfPos[1], p_pkfPos[2], p_fHalfSize, p_iColour);
    }
    void RenderColorGrid(const Vec3& p_krvOrigin, const uint32_t* p_pkiColours, int32_t p_iColumns, int32_t p_iRows,
                         const Vec3& p_krvColumnStep, const Vec3& p_krvRowStep, float p_fWidth,
                         float p_fHeight) override
    {
        // Just the first colour is read and noted, so the array needs at least one entry even if
        // the grid is given as 0x0.
        Note("grid %g,%g,%g %dx%d col %g,%g,%g row %g,%g,%g cell %g %g first %08X", p_krvOrigin.x, p_krvOrigin.y,
             p_krvOrigin.z, p_iColumns, p_iRows, p_krvColumnStep.x, p_krvColumnStep.y, p_krvColumnStep.z,
             p_krvRowStep.x, p_krvRowStep.y, p_krvRowStep.z, p_fWidth, p_fHeight, p_pkiColours[0]);
    }
    void FlushGroundMarks() override { Note("marks flush"); }
    void ClearCircleQueue() override { Note("circles clear"); }
    void QueueCircle(const Vec3& p_krvPos, float p_fRadius, int32_t p_iColour) override
    {
        Note("circle %g,%g,%g %g %d", p_krvPos.x, p_krvPos.y, p_krvPos.z, p_fRadius, p_iColour);
    }
    void RenderSelectionSpans() override { Note("spans"); }
    void RenderSelectionRing(const Vec3& p_krvCentre, float p_fRadius, float p_fWidth, float p_fInnerU, float p_fInnerV,
                             float p_fOuterU, float p_fOuterV) override
    {
        Note("ring %g,%g,%g %g %g uv %g,%g %g,%g", p_krvCentre.x, p_krvCentre.y, p_krvCentre.z, p_fRadius, p_fWidth,
             p_fInnerU, p_fInnerV, p_fOuterU, p_fOuterV);
    }
    void RenderSelectionCircles(float p_fX0, float p_fY0, float p_fX1, float p_fY1, float p_fZ,
                                const float (&p_krafUV)[4][2], bool p_bAdditive) override
    {
        // The suffix brings its own leading space, so a quad that isn't additive ends right after
        // its last UV pair.
        Note("quad %g,%g %g,%g z %g uv %g,%g %g,%g %g,%g %g,%g%s", p_fX0, p_fY0, p_fX1, p_fY1, p_fZ, p_krafUV[0][0],
             p_krafUV[0][1], p_krafUV[1][0], p_krafUV[1][1], p_krafUV[2][0], p_krafUV[2][1], p_krafUV[3][0],
             p_krafUV[3][1], p_bAdditive ? " add" : "");
    }
    Vesk::SFloatIcon* AddFloatIcon(float p_fX, float p_fY, float p_fZ, float p_fTimeToLive) override
    {
        // Refuses before the list is touched, so a refused icon appears neither in the list nor in
        // m_vpxAdded.
        if (m_bIconsFull) {
            return nullptr;
        }
        m_vpxAdded.push_back(m_xIcons.Add(p_fX, p_fY, p_fZ, p_fTimeToLive, 0.0f));
        return m_vpxAdded.back();
    }
    Vesk::SFloatIcon* IndexOf(const Vesk::SFloatIcon* p_pkIcon) const override { return m_xIcons.IndexOf(p_pkIcon); }
    // Takes the record out of the icon list alone; its pointer stays in m_vpxAdded.
    void RemoveEntry(const Vesk::SFloatIcon* p_pkIcon) override { m_xIcons.Remove(p_pkIcon); }
    void SetIconsVisible(bool p_bVisible) override { Note("icons %s", p_bVisible ? "on" : "off"); }

    // Positions count the implicit this as argument 1, so the format is 2 and the values start at
    // 3. With the attribute the compiler can check each call's values against its format.
    __attribute__((format(printf, 2, 3))) void Note(const char* p_pkFormat, ...)
    {
        char acLine[256];
        va_list xArgs;
        va_start(xArgs, p_pkFormat);
        // Writes at most 255 characters and the terminator; a longer line is cut there without
        // notice.
        std::vsnprintf(acLine, sizeof acLine, p_pkFormat, xArgs);
        va_end(xArgs);
        m_vsJournal.emplace_back(acLine);
    }

    Vesk::CFloatIconList m_xIcons;
    // Set by a test to make AddFloatIcon return null, as for a list with no room left.
    bool m_bIconsFull = false;
    // Every record handed out, in order (dropped ones included).
    std::vector<Vesk::SFloatIcon*> m_vpxAdded;
    // One line per noted call, oldest first; nothing here empties it between steps of a test.
    std::vector<std::string> m_vsJournal;
};

}  // namespace clntest
