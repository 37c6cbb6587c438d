#pragma once
// The script object of a mode's native desktop: made the first time a
// script asks for the desktop, so every later answer refers to it. The
// desktop stays the mode's: the object only shows it.
#include "wefa/wefaWindowScript.h"

class CClassInstance;
class CZSLProcess;

namespace ZEM {
class CDesktop;
}

namespace bnd {

class CDesktopObject final : public Weve::CWindowScriptObject
{
public:
    // Takes the instance, which borrows the desktop.
    explicit CDesktopObject(CClassInstance* p_pxInstance) : m_pxInstance(p_pxInstance) {}
    ~CDesktopObject() override;
    CDesktopObject(const CDesktopObject&) = delete;
    CDesktopObject& operator=(const CDesktopObject&) = delete;

    // Only the native class serves the desktop.
    int32_t CallMethod(const char*, const Weve::SScriptArgs&) override { return Weve::kiScriptNoMethod; }
    YStr GetClassName() const override;
    // The mode deletes its desktop; a script's Delete leaves it, with a line.
    void DeleteInstance() override;
    CClassInstance* GetScriptInstance() const override { return m_pxInstance; }

private:
    CClassInstance* m_pxInstance;
};

// Gives the desktop its script object of class "CDesktop" in the process
// unless it has one; false, with a line, when the process lacks the class.
bool ShowDesktop(ZEM::CDesktop& p_rxDesktop, CZSLProcess* p_pxProcess);

}  // namespace bnd
