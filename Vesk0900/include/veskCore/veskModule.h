#pragma once
// Engine modules and the module manager. Every engine part is a CModule that
// the one CModuleMgr registers, starts, drives once per frame and per render
// pass, resets when the Direct3D device is lost, and shuts down. The manager
// never owns a module; the application holds them for the whole run.
#include "yem/DynArray.h"
#include "yem/yEvtClass.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {

class CModuleMgr;
class CModuleParam;
class CUpdateContext;
class CRenderContext;

// Result of CModule::GetKind. Renderers may only join a pass group.
enum EModuleKind : int32_t
{
    MK_Device = 1,
    MK_WorldData = 2,
    MK_Manager = 3,
    MK_Renderer = 4,
    MK_Capture = 5,
};

class CModule
{
public:
    // State once the module's own OnInit has completed.
    static constexpr int32_t kiStarted = 1;

    CModule() = default;
    virtual ~CModule() = default;
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    // The slot order below is fixed; add no operation in between.
    virtual int32_t GetKind() const = 0;
    virtual const char* GetName() const = 0;
    virtual const CEvtClass& GetID() const = 0;
    virtual void OnInit(CModuleParam* p_pxParam);
    virtual void OnPostInit(CModuleParam* p_pxParam);
    virtual void OnDone();
    // Both take the module's own node when given none (see ConfigNodeOf).
    // Derived modules call the base WriteConfig first and stop on false.
    virtual bool WriteConfig(CPropDB::CNode* p_pxNode);
    virtual void ReadConfig(CPropDB::CNode* p_pxNode);
    virtual void OnBeginFrame(CUpdateContext& p_rxCtx);
    virtual void OnEndFrame(CUpdateContext& p_rxCtx);
    virtual void OnEndFrameReverse(CUpdateContext& p_rxCtx);
    virtual void OnPreRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx);
    virtual void OnPostRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx);
    virtual void OnFinishRender(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx);
    virtual void OnEndUpdate(CUpdateContext& p_rxCtx);
    virtual void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx);
    virtual void OnResetBegin();
    virtual void OnResetReleaseRessources();
    virtual void OnResetReleased();
    virtual void OnResetDevice();
    virtual void OnResetRecreateRessources();
    virtual void OnResetRecreated();
    virtual void OnResetEnd();
    virtual void Reserved(int32_t p_iValue);
    // Asked of the first module of the global list (the device) while a
    // reset is pending: false while the device cannot be reset yet.
    virtual bool TestCooperativeLevel();

    int32_t GetState() const { return m_iState; }
    CModuleMgr* GetMgr() const { return m_pxMgr; }
    // A node path used in place of "Vesk/Config/<name>"; the text must
    // outlive the module. Null restores the default.
    void SetConfigPath(const char* p_pkPath) { m_pkConfigPath = p_pkPath; }
    const char* GetConfigPath() const { return m_pkConfigPath; }

    // The given node, else the node at the configuration path when set, else
    // the module's node "Vesk/Config/<name>"; null without a configuration.
    CPropDB::CNode* ConfigNodeOf(CPropDB::CNode* p_pxNode) const;

protected:
    void SetState(int32_t p_iState) { m_iState = p_iState; }

private:
    friend class CModuleMgr;

    const char* m_pkConfigPath = nullptr;
    CModuleMgr* m_pxMgr = nullptr;
    int32_t m_iState = 0;
};

// Declares the class name (with namespace, for start-up failure texts) and
// the 8-character id of a module class, and its GetID.
#define VESK_MODULE_ID(p_pkClassName, p_pkIdText) \
public:                                           \
    static const char* ClassName()                \
    {                                             \
        return p_pkClassName;                     \
    }                                             \
    static const CEvtClass& ModuleID()            \
    {                                             \
        static const CEvtClass s_xId(p_pkIdText); \
        return s_xId;                             \
    }                                             \
    const CEvtClass& GetID() const override       \
    {                                             \
        return ModuleID();                        \
    }

// Start data of one module. The manager owns every parameter added to it.
class CModuleParam
{
public:
    // Row -1: for a module of the global list; 0..n-1: of that pass group.
    explicit CModuleParam(CModuleMgr* p_pxOwner = nullptr, int32_t p_iRow = -1) : m_pxOwner(p_pxOwner), m_iRow(p_iRow)
    {
    }
    virtual ~CModuleParam() = default;
    // The id of the module the parameter is for.
    virtual CEvtClass GetID() const = 0;

    CModuleMgr* m_pxOwner;
    int32_t m_iRow;
};

// The parameter of every module for which none was added.
class CDefaultModuleParam : public CModuleParam
{
public:
    using CModuleParam::CModuleParam;
    CEvtClass GetID() const override { return CEvtClass("INVALID"); }
};

// Module pointers in insertion order; the list owns none of them.
class CModuleList
{
public:
    int32_t FindByName(const char* p_pkName) const;
    int32_t FindByID(const CEvtClass& p_krID) const;
    // The index of the appended module; -1 for null, and for a module already
    // listed when duplicates are refused.
    int32_t Add(CModule* p_pxModule, bool p_bRefuseDuplicates);
    // Appends the other list's modules, each refused when already listed.
    void AddUnique(const CModuleList& p_krOther);
    // False when the module is not listed.
    bool Remove(const CModule* p_pkModule);
    void Clear() { m_vpxModules.Clear(); }

    int32_t NumEntries() const { return m_vpxModules.NumEntries(); }
    CModule* operator[](int32_t p_iIndex) const { return m_vpxModules[p_iIndex]; }
    CModule* const* begin() const { return m_vpxModules.begin(); }
    CModule* const* end() const { return m_vpxModules.end(); }

private:
    DynArray<CModule*> m_vpxModules;
};

// One frame's record: the global modules, then every pass group's modules,
// each listed once.
class CUpdateContext
{
public:
    CModuleMgr* m_pxMgr = nullptr;
    CModuleList m_xModules;
    uint64_t m_iFrame = 0;
};

// One render pass's record: the global modules, then the pass group's.
class CRenderContext
{
public:
    static constexpr float kfDefaultViewDepth = 500.0f;
    static constexpr float kfDefaultSeaLevel = 16.0f;

    CModuleMgr* m_pxMgr = nullptr;
    CModuleList m_xModules;
    int32_t m_iPass = 0;
    int32_t m_iPassNumber = 0;
    // Cleared by the caller before EndRender: the pass calls no module.
    bool m_bEnabled = true;
    float m_fViewDepth = kfDefaultViewDepth;
    float m_fSeaLevel = kfDefaultSeaLevel;
    int32_t m_iReserved = 0;
};

class CModuleMgr
{
public:
    // Receives start-up failures: header file, line, caption, a value of 1
    // and the text. Start-up goes on either way.
    using StartupErrorHook = void (*)(const char* p_pkFile, int32_t p_iLine, const char* p_pkCaption, int32_t p_iValue,
                                      const char* p_pkText);

    static constexpr const char* kpkStartupCaption = "Fatal Error during VESK Startup!";

    CModuleMgr() = default;
    // Deletes the parameters still held; the modules are the owner's.
    ~CModuleMgr();
    CModuleMgr(const CModuleMgr&) = delete;
    CModuleMgr& operator=(const CModuleMgr&) = delete;

    void SetPassCount(int32_t p_iCount);
    int32_t GetPassCount() const { return m_vxPasses.NumEntries(); }

    // False for a renderer and for a module already listed when duplicates
    // are refused; the module is then left as it was.
    bool AddModule(CModule* p_pxModule, bool p_bRefuseDuplicates);
    // False also for a pass index outside the pass groups.
    bool AddModuleToPass(int32_t p_iPass, CModule* p_pxModule, bool p_bRefuseDuplicates);
    // For an owner that deletes a pass module before the manager goes.
    bool RemoveModuleFromPass(int32_t p_iPass, const CModule* p_pkModule);
    // Takes ownership (deleted in Shutdown or by the destructor).
    void AddParam(CModuleParam* p_pxParam);

    // The global list first; then every pass group (row -1) or that group.
    CModule* FindModule(const char* p_pkName, int32_t p_iRow) const;
    // The first module of that id in pass group row (unless -1), else in the
    // global list; null when none.
    CModule* FindModuleByID(const CEvtClass& p_krID, int32_t p_iRow) const;

    // For the script natives: with true the named module stores its current
    // values into its node (WriteConfig), with false it takes them from there
    // (ReadConfig). False when no module bears the name.
    bool UpdateModuleConfig(const char* p_pkModule, bool p_bGetOrSet);

    void StartModules();
    // True when the frame may be drawn; runs a pending reset once the device
    // allows it.
    bool CheckDeviceReset();
    void ResetDevice();
    void Shutdown();

    CUpdateContext* BeginUpdate();
    void BeginFrame(CUpdateContext* p_pxCtx);
    CRenderContext* BeginRender();
    // Deletes the render context.
    void EndRender(CUpdateContext* p_pxCtx, CRenderContext* p_pxRCtx);
    // Deletes the update context.
    void EndUpdate(CUpdateContext* p_pxCtx);

    // Set by the device when it reports itself lost.
    void SetResetPending() { m_bResetPending = true; }
    bool IsResetPending() const { return m_bResetPending; }
    uint64_t GetFrameCounter() const { return m_iFrameCounter; }
    int32_t GetCurrentPass() const { return m_iCurrentPass; }
    int32_t GetPassCounter() const { return m_iPassCounter; }
    const CModuleList& GetGlobalList() const { return m_xGlobal; }
    // Null outside the pass groups.
    const CModuleList* GetPassList(int32_t p_iPass) const;

    // Configuration nodes in the user layer of the engine's configuration,
    // created when missing; null without a configuration.
    static CPropDB::CNode* GetConfigNode(const char* p_pkPath);
    static CPropDB::CNode* GetModuleConfigNode(const char* p_pkSection);
    static CPropDB::CNode* GetModuleConfigNodeOf(const CModule* p_pkModule);
    static CPropDB::CNode* GetGlobalConfigNode();

    // Values below the module's node; nothing without a module, node or key.
    static void SetModuleConfigF(const CModule* p_pkModule, const char* p_pkKey, double p_fValue);
    static void SetModuleConfigI(const CModule* p_pkModule, const char* p_pkKey, int32_t p_iValue);
    static void SetModuleConfigB(const CModule* p_pkModule, const char* p_pkKey, bool p_bValue);
    static void SetModuleConfigS(const CModule* p_pkModule, const char* p_pkKey, const char* p_pkValue);
    // A missing value is created holding the default; without a module or
    // node or with an empty key the default is returned.
    static int32_t GetModuleConfigI(const CModule* p_pkModule, const char* p_pkKey, int32_t p_iDefault);
    static bool GetModuleConfigB(const CModule* p_pkModule, const char* p_pkKey, bool p_bDefault);
    static double GetModuleConfigF(const CModule* p_pkModule, const char* p_pkKey, double p_fDefault);
    static YStr GetModuleConfigS(const CModule* p_pkModule, const char* p_pkKey, const char* p_pkDefault);

    // Reports that a module could not bind a module it needs:
    // "<needing> needs <needed>" with the startup caption. Returns the text.
    static YStr ReportMissingModule(const char* p_pkNeeding, const char* p_pkNeeded);
    // Reports a start-up failure text as it stands.
    static void ReportStartupText(const char* p_pkText);
    // Null restores the default hook, which does nothing. Returns the hook
    // set before.
    static StartupErrorHook SetStartupErrorHook(StartupErrorHook p_pfHook);

private:
    using ListOp = void (*)(CModule& p_rxModule);

    // The module's node when the key names a value below it, else null.
    static CPropDB::CNode* ValueParentOf(const CModule* p_pkModule, const char* p_pkKey);

    CModuleParam* ParamFor(const CModule& p_krModule, int32_t p_iRow);
    void StartList(const CModuleList& p_krList, int32_t p_iRow, bool p_bInit);
    void ForEach(ListOp p_pfOp, bool p_bReverse);
    void DeleteParams();

    DynArray<CModuleParam*> m_vpxParams;
    CModuleList m_xGlobal;
    DynArray<CModuleList> m_vxPasses;
    CDefaultModuleParam m_xDefaultParam;
    bool m_bResetPending = false;
    uint64_t m_iFrameCounter = 0;
    int32_t m_iCurrentPass = 0;
    int32_t m_iPassCounter = 0;

    static StartupErrorHook ms_pfStartupErrorHook;
};

// A module's link to a module it needs, bound by id at start-up.
template <class T>
class CModuleRef
{
public:
    // Finds T's id in pass group row (unless -1), then in the global list of
    // the owner's manager. False without an owner, a manager or a match; a
    // failed search keeps what was bound before.
    bool Bind(int32_t p_iRow, CModule* p_pxOwner)
    {
        if (p_pxOwner == nullptr) {
            return false;
        }
        m_pxOwner = p_pxOwner;
        CModuleMgr* pxMgr = p_pxOwner->GetMgr();
        if (pxMgr == nullptr) {
            return false;
        }
        // Checked, so that a foreign class bearing the same id never binds.
        T* pxFound = dynamic_cast<T*>(pxMgr->FindModuleByID(T::ModuleID(), p_iRow));
        if (pxFound == nullptr) {
            return false;
        }
        m_pxModule = pxFound;
        return true;
    }

    // Bind, reporting a failure as "<needing> needs <T's class>".
    bool BindRequired(int32_t p_iRow, CModule* p_pxOwner, const char* p_pkOwnerClass)
    {
        if (Bind(p_iRow, p_pxOwner)) {
            return true;
        }
        CModuleMgr::ReportMissingModule(p_pkOwnerClass, T::ClassName());
        return false;
    }

    bool IsStarted() const { return m_pxModule != nullptr && m_pxModule->GetState() == CModule::kiStarted; }
    T* Get() const { return m_pxModule; }
    T* operator->() const { return m_pxModule; }
    CModule* GetOwner() const { return m_pxOwner; }

private:
    CModule* m_pxOwner = nullptr;
    T* m_pxModule = nullptr;
};

}  // namespace Vesk
