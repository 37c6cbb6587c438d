#pragma once
// The tweak hub: numeric and boolean settings of the running program that a
// developer changes in a small window of the hub's own. Code declares a
// tweak variable (YTweakInt, YTweakFloat, YTweakBool), mostly as a static
// object; the hub lists the modules, shows a module's variables and edits
// them by clicks and drags, writing the program's variable directly.
//
// This file holds the tables, the edits, the text screen and the mouse
// handling; the window and its thread live in win/yTweakHubWin.cpp.
#include "yem/yStr.h"  // YSTR_PRINTF_FORMAT

#include <atomic>
#include <cstdint>
#include <mutex>

class CPropDB;

class YTweakHub
{
public:
    static constexpr int32_t kiMaxVars = 256;
    static constexpr int32_t kiMaxModules = 32;
    static constexpr int32_t kiVarsPerModule = 32;
    static constexpr int32_t kiModuleNameChars = 15;
    static constexpr int32_t kiVarNameChars = 31;
    static constexpr int32_t kiRows = 64;
    static constexpr int32_t kiColumns = 128;
    static constexpr int32_t kiRowHeight = 14;
    static constexpr int32_t kiDragColumnWidth = 10;
    // Rows 2..33 list the modules or a module's variables.
    static constexpr int32_t kiFirstListRow = 2;
    // Steps per dragged column while Control is held.
    static constexpr int32_t kiControlFactor = 100;

    enum EKind : uint32_t
    {
        kKindFree = 0,
        kKindInt = 1,
        kKindFloat = 2,
        kKindBool = 3,
    };

    union UValue
    {
        int32_t m_i;
        float m_f;
    };

    struct CEntry
    {
        uint32_t m_iKind = kKindFree;
        void* m_pVariable = nullptr;
        UValue m_xMin = {};
        UValue m_xMax = {};
        UValue m_xStep = {};
        char m_vcName[kiVarNameChars + 1] = {};
    };

    struct CModule
    {
        char m_vcName[kiModuleNameChars + 1] = {};
        // Entry indices, used slots first; -1 = empty.
        int32_t m_viSlots[kiVarsPerModule];
    };

    struct CColour
    {
        uint8_t m_iRed, m_iGreen, m_iBlue;
        bool operator==(const CColour& p_krOther) const = default;
    };

    struct CRowColours
    {
        CColour m_xText;
        CColour m_xBack;
    };

    // What the window does for the mouse after a button message.
    enum EMouseAction : uint32_t
    {
        kMouseNothing = 0,
        kMouseCapture = 1,
        kMouseRelease = 2,
    };

    // The hub's placement in the registry, and the value that asks the
    // system for its default position or size.
    static constexpr const char* kpkRegistryBase = "HKCU:Software/Quillmarsh/YTweakHub/";
    static constexpr int32_t kiDefaultPlacement = INT32_MIN;
    // Stored positions at or beyond this magnitude are off any screen.
    static constexpr int32_t kiFarOffScreen = 32000;

    struct CPlacement
    {
        int32_t m_iX = kiDefaultPlacement;
        int32_t m_iY = kiDefaultPlacement;
        int32_t m_iW = kiDefaultPlacement;
        int32_t m_iH = kiDefaultPlacement;
    };

    YTweakHub();
    YTweakHub(const YTweakHub&) = delete;
    YTweakHub& operator=(const YTweakHub&) = delete;

    // The process's hub, built on first use (static initialisers too).
    static YTweakHub& Get();

    // Takes a free entry of p_iKind and puts it into the module; -1 when the
    // hub, the module list or the module is full, or the module name is
    // empty. The variable's pointer and limits are set with SetVar.
    int32_t AddVar(const char* p_pkModule, const char* p_pkName, uint32_t p_iKind);
    // AddVar and the entry's variable and limits in one step, so the hub
    // thread never sees an entry without its variable.
    int32_t Register(const char* p_pkModule, const char* p_pkName, uint32_t p_iKind, void* p_pVariable, UValue p_xMin,
                     UValue p_xMax, UValue p_xStep);
    // The first entry holding the variable leaves every module and is freed.
    void RemoveVar(const void* p_pkVariable);
    // Adds p_iSteps steps (clamped) to an int or float; inverts a bool.
    void EditVar(int32_t p_iIndex, int32_t p_iSteps);

    // Copies for inspection; an index outside the tables gives a free
    // entry or an empty module.
    CEntry GetEntry(int32_t p_iIndex) const;
    CModule GetModule(int32_t p_iIndex) const;

    // The view. BuildScreen rebuilds the text; Row reads one row of it
    // (kiColumns characters, blank-filled, no terminator), null outside.
    void BuildScreen();
    const char* Row(int32_t p_iRow) const;
    CRowColours RowColours(int32_t p_iRow) const;
    int32_t GetSelectedModule() const { return m_iSelectedModule; }
    int32_t GetHoveredVar() const { return m_iHoveredVar; }
    int32_t GetHoveredRow() const { return m_iHoveredRow; }
    // Forgets the view state: the module list, nothing hovered, no buttons.
    void ResetView();

    // Mouse messages in client coordinates. p_iButton 0 is the left button,
    // 1 the right one.
    EMouseAction OnButton(int32_t p_iButton, bool p_bDown, int32_t p_iX, int32_t p_iY, bool p_bControl);
    void OnMouseMove(int32_t p_iX, int32_t p_iY, bool p_bLeft, bool p_bRight, bool p_bControl);

    // Placement in a loaded database: "Window/X", "Window/Y", "Window/W",
    // "Window/H", each defaulting to kiDefaultPlacement; a size below 1 or a
    // position too far off-screen gives the default.
    static CPlacement ReadPlacement(CPropDB& p_rxDB);
    static void WritePlacement(CPropDB& p_rxDB, const CPlacement& p_krPlacement);
    // kpkRegistryBase followed by the product name.
    static const char* RegistrySource();

    std::recursive_mutex& Lock() { return m_xLock; }

#if defined(_WIN32)
    // The window on its own thread. (Windows)
    void Start();
    void Stop();
    bool IsRunning() const
    {
        return m_bRunning;
    }
    void RequestQuit()
    {
        m_bQuit = true;
    }
#endif

private:
    int32_t AddVarLocked(const char* p_pkModule, const char* p_pkName, uint32_t p_iKind);
    int32_t FindOrAddModule(const char* p_pkModule);
    void EditVarLocked(int32_t p_iIndex, int32_t p_iSteps);
    void Put(int32_t p_iRow, int32_t p_iColumn, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(4, 5);
    void BuildModuleList();
    void BuildModuleView();
    void PutValue(int32_t p_iRow, const CEntry& p_krEntry);
    void HandleButtonUp(int32_t p_iButton, int32_t p_iRow);
    int32_t SlotForRow(int32_t p_iRow) const;
#if defined(_WIN32)
    static unsigned __stdcall ThreadMain(void* p_pHub);
    void Run();
#endif

    mutable std::recursive_mutex m_xLock;
    CEntry m_vxEntries[kiMaxVars];
    CModule m_vxModules[kiMaxModules];

    // Hand-over between the main thread, the window and the hub thread.
    std::atomic<bool> m_bQuit{false};
    std::atomic<bool> m_bRunning{false};
    bool m_bLeft = false;
    bool m_bRight = false;
    bool m_bControl = false;
    int32_t m_iButtonsDown = 0;
    int32_t m_iMouseX = 0;
    int32_t m_iMouseY = 0;
    int32_t m_iPressX = 0;
    int32_t m_iPressY = 0;
    int32_t m_iDragColumn = -1;
    int32_t m_iSelectedModule = -1;
    int32_t m_iHoveredVar = -1;
    int32_t m_iHoveredRow = -1;
    char m_vvcScreen[kiRows][kiColumns];
};

// A variable in the hub for as long as this object lives. A full hub leaves
// the variable out; the program's variable works all the same.
class YTweakVar
{
public:
    ~YTweakVar();
    YTweakVar(const YTweakVar&) = delete;
    YTweakVar& operator=(const YTweakVar&) = delete;

    // The entry index, -1 when the hub had no room.
    int32_t GetIndex() const { return m_iIndex; }

protected:
    YTweakVar(YTweakHub& p_rxHub, void* p_pVariable) : m_rxHub(p_rxHub), m_pVariable(p_pVariable) {}

    YTweakHub& m_rxHub;
    void* m_pVariable;
    int32_t m_iIndex = -1;
};

class YTweakInt : public YTweakVar
{
public:
    YTweakInt(const char* p_pkModule, const char* p_pkName, int32_t* p_piVariable, int32_t p_iMin, int32_t p_iMax,
              int32_t p_iStep);
    YTweakInt(YTweakHub& p_rxHub, const char* p_pkModule, const char* p_pkName, int32_t* p_piVariable, int32_t p_iMin,
              int32_t p_iMax, int32_t p_iStep);
};

class YTweakFloat : public YTweakVar
{
public:
    YTweakFloat(const char* p_pkModule, const char* p_pkName, float* p_pfVariable, float p_fMin, float p_fMax,
                float p_fStep);
    YTweakFloat(YTweakHub& p_rxHub, const char* p_pkModule, const char* p_pkName, float* p_pfVariable, float p_fMin,
                float p_fMax, float p_fStep);
};

class YTweakBool : public YTweakVar
{
public:
    YTweakBool(const char* p_pkModule, const char* p_pkName, bool* p_pbVariable);
    YTweakBool(YTweakHub& p_rxHub, const char* p_pkModule, const char* p_pkName, bool* p_pbVariable);
};
