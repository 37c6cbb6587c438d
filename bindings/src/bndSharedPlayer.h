#pragma once
// The native player behind a script's CPlayerBase object: the shared player
// base with the script object as its script side, so that Init reaches the
// script's OnInit.
#include "zem/zemPlayerBase.h"

class CClassInstance;

// Calls the script object's methods through the script system.
class CBndPlayerScript : public ZEM::CPlayerScriptObject
{
public:
    // p_pkClassName: the native class the script object stands on.
    CBndPlayerScript(CClassInstance* p_pxScript, const char* p_pkClassName)
        : m_pxScript(p_pxScript), m_pkClassName(p_pkClassName)
    {
    }
    YStr GetClassName() const override;
    // The script's method 16; a script class that does not override it
    // reaches the native one, which does nothing.
    void OnInit() override;
    // Players made by scripts keep no saved data of their own.
    bool Save(CUOFWriteChunk&) override { return true; }
    bool Load(CUOFFileReader&, CUOFReadChunk&) override { return true; }

private:
    CClassInstance* m_pxScript;
    const char* m_pkClassName;
};

// The script object: the root holder of the instance when it has one.
CClassInstance* BndPlayerScriptOf(CClassInstance* p_pxInstance);

class CBndScriptPlayer : public ZEM::CPlayerBase
{
public:
    // The script object: the root holder of the instance when it has one.
    explicit CBndScriptPlayer(CClassInstance* p_pxInstance);
    CBndScriptPlayer(const CBndScriptPlayer&) = delete;
    CBndScriptPlayer& operator=(const CBndScriptPlayer&) = delete;

    void BuildTechTree(Vesk::CTechTree&) override {}
    // The slot lookup is the client's player class's; a script's own player
    // has none.
    ZEM::CPlayerSlot* GetPlayerSlot() override;
    void InitAttribs() override {}

private:
    CBndPlayerScript m_xScript;
};
