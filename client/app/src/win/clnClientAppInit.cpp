// CClientApp::InitInstance: the numbered start-up steps.
#include "clnAppLog.h"
#include "macro/win/clnDemoLogAppWin.h"
#include "macro/win/clnMakroAppWin.h"
#include "clnApp/clnAppSwitches.h"
#include "clnApp/clnRenderOrder.h"
#include "clnObjects/clnSkyMgr.h"
#include "clnWorld/clnCameraPathFace.h"
#include "clnApp/win/clnClientApp.h"
#include "clnGui/clnGameVisualization.h"
#include "veskCore/veskLightRenderer.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/veskPostFxSetup.h"
#include "veskGfx/objects/win/veskObjLightSourceDX.h"
#include "veskGfx/objects/win/veskObjRenderDeviceDX.h"
#include "clnScapeHostSender.h"
#include "clnObjects/win/clnScapeLandscapeWin.h"
#include "yem/yCmdLine.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yPlatform.h"
#include "yem/yWindow.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemProcessors.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemLog.h"

#include <string>

namespace {

// The number of the pass that draws the scene. InitModules puts the after-scene renderers and the
// weather into pass 1 and the UI into pass 2.
constexpr int32_t kiInitScenePass = 0;
// Used for the eye's height and for its distance along z, so the first view looks down at the
// origin at 45 degrees from (0, 32, 32), about 45 units away.
constexpr float kfInitEyeHeight = 32.0f;

}  // namespace

void CClientApp::StepTrace(int32_t p_iStep) const
{
    if (m_bTrace) {
        DebugPrintf("Client App InitInstance %d", static_cast<int>(p_iStep));
    }
}

void CClientApp::LogAbsent(int32_t p_iStep, const char* p_pkWhat) const
{
    ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "InitInstance %d: absent: %s", static_cast<int>(p_iStep), p_pkWhat);
}

// Runs the start-up in a fixed order: connection, window and UI data, texts, engine configuration,
// module registration, device, camera and sound, and last the report that the client is up. Only a
// failed connection, a missing window or a missing adapter ends it; other failures are logged and
// the start goes on.
bool CClientApp::InitInstance()
{
    Trace("Client App InitInstance start");
    // Set before the first step and cleared after the last, so each early return leaves the
    // failure recorded without an assignment of its own.
    m_bStartFailed = true;
    if (!InitConnect()) {
        return false;
    }
    StepTrace(1);
    const YCmdLine xCmdLine;
    cln::FindAutoconnectAddress(xCmdLine, m_sAutoconnect);
    ZEM::AssignProcessors(ZEM::kiProcessorRoleClient);
    StepTrace(2);
    StepTrace(3);
    if (!InitWindowAndUIData()) {
        return false;
    }
    StepTrace(4);
    LoadTextTables();
    // Windows answers such a request once: after a hover or leave message it has to be made again.
    // The window handle is usable here because InitWindowAndUIData has checked it.
    TRACKMOUSEEVENT xTrack{};
    xTrack.cbSize = sizeof(xTrack);
    xTrack.dwFlags = TME_HOVER | TME_LEAVE;
    xTrack.hwndTrack = GetMainWnd()->GetHandle();
    xTrack.dwHoverTime = HOVER_DEFAULT;
    TrackMouseEvent(&xTrack);
    StepTrace(5);
    m_pxVeskConfig = std::make_unique<Vesk::CVeskConfig>(m_pxModuleMgr.get());
    StepTrace(6);
    // Read ahead of InitModules, which takes the fog's visibility, renderer type, colour and
    // layers from it in several steps.
    m_xFog = cln::CFogSettings::Read(YConfig::GetGlobal());
    InitModules();
    if (!InitDevice()) {
        return false;
    }
    InitCameraAndLimiter();
    SendClientStarted();
    Trace("Client App InitInstance done");
    m_bStartFailed = false;
    return true;
}

// Connects to the local data address with the bandwidth read by the constructor. When that fails,
// the start goes on only if a debug switch is on the command line.
bool CClientApp::InitConnect()
{
    const YStr sAddress = YConfig::GetGlobal().GetS("Vesk/Network/LocalDataAddress", "127.0.0.1:1111");
    if (m_pxConMgr->Connect(this, m_iBandwidth, sAddress)) {
        return true;
    }
    const YCmdLine xCmdLine;
    return cln::HasDebugSwitch(xCmdLine);
}

bool CClientApp::InitWindowAndUIData()
{
    m_xCardBitmaps.SetBasePath(m_sDataRoot + "/Data/Base/UI");
    // The card bitmaps are optional: a file that cannot be read costs a warning, not the start.
    if (m_xCardBitmaps.LoadBlendSourcesFromDefFile(YStr("All_def.txt"))) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogInfo, "card bitmaps: %d blend sources from All_def.txt%s",
                      static_cast<int>(m_xCardBitmaps.GetTables().m_vxSources.size()),
                      m_xCardBitmaps.LastLoadUsedCache() ? " (cache)" : "");
    } else {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "card bitmaps: All_def.txt not read");
    }
    m_xGfxOptions.Init(YCmdLine().GetExeFolder() + cln::CGfxOptions::kpkFileName);
    if (YConfig::GetGlobal().GetSetB("Vesk/Network/Logging/LogPacketsOnClient", false)) {
        const YStr sPath = YCmdLine().GetExePath() + "_PacketsOnClient_Date_Time_log.csv";
        if (!m_xPacketLog.Open(sPath)) {
            ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "packet log %s not opened", sPath.c_str());
        }
    }
    // Holds while the modules load; InitCameraAndLimiter sets the wait back to 0.
    SetIdleWait(kiStartIdleWaitMs);
    // Later steps use GetMainWnd()->GetHandle() without a test of their own and rely on this one.
    if (GetMainWnd() == nullptr || GetMainWnd()->GetHandle() == nullptr) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogError, "no main window");
        return false;
    }
    Activate();
    return true;
}

// Registers the engine's and the client's modules with the module manager and links the managers
// to each other. Nothing is started here: InitDevice does that once everything is registered.
// Several steps look up or bind what an earlier one added, so the order has to be kept.
void CClientApp::InitModules()
{
    StepTrace(7);
    // The pass count is set first, as the modules below are added to passes by number.
    m_pxModuleMgr->SetPassCount(kiPassCount);
    m_pxModuleMgr->AddModule(m_pxDevice.get(), true);
    // After the device: the global list's first module answers for it.
    m_xObjMgr.GetGfxMgr().SetTextures(&m_xGfxTextures);
    m_xObjMgr.GetGfxMgr().SetDebugOutput([](const char* p_pkText) { DebugPrintf("%s", p_pkText); });
    m_xObjMgr.GetGfxMgr().Register(this, *m_pxModuleMgr);
    m_pxEngineModules->AddManagers(*m_pxModuleMgr, m_xFog.m_bVisible);
    // Registered only while the fog of war is visible.
    m_xFogWorld.SetMap(dynamic_cast<Vesk::CFOWMap*>(m_pxModuleMgr->FindModuleByID(Vesk::CFOWMap::ModuleID(), -1)));
    m_xParticleMgr.SetView(&m_xParticleDevice);
    m_pxModuleMgr->AddModule(&m_xParticleMgr, true);
    m_xParticleRenderer.SetDevice(&m_xParticleDevice);
    m_xObjMgr.SetParticleMgr(&m_xParticleMgr);
    StepTrace(8);
    InitSky();
    // Has to come before the lookup below, which finds the light renderer by its id in the same
    // pass.
    m_pxEngineModules->AddLights(*m_pxModuleMgr, kiInitScenePass);
    // The light objects' lights of each frame go to the renderer of that id.
    m_xObjMgr.SetLightRenderer(static_cast<Vesk::CLightRenderer*>(
        m_pxModuleMgr->FindModuleByID(Vesk::CLightRenderer::ModuleID(), kiInitScenePass)));
    StepTrace(9);
    m_xObjMgr.SetDisplayPasses(&m_xObjPasses);
    m_xObjMgr.GetCameras().SetPathMaker(&cln::MakeCameraPathAdapter);
    m_pxObjRenderDevice = std::make_unique<Vesk::CObjRenderDeviceDX>();
    m_xObjRenderer.SetDevice(m_pxObjRenderDevice.get());
    m_pxObjLightSource = std::make_unique<Vesk::CObjLightSourceDX>(*m_pxModuleMgr, kiInitScenePass);
    m_xObjRenderer.SetLightSource(m_pxObjLightSource.get());
    // Objects drawn near the water reach its reflection through the pool.
    m_xObjRenderer.SetScratchPool(&m_xScratchPool);
    // The pre-cache resolves material slots as the object pass does.
    m_xObjMgr.GetGfxMgr().SetMaterials(&m_xObjRenderer);
    // A failure here, or at the landscape or the forest below, is logged and the start goes on.
    if (!m_xObjMgr.Init()) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogError, "the object manager did not start");
    }
    StepTrace(10);
    StepTrace(11);
    // The landscape's modules; the game mode's scape manager uses them.
    m_pxLandscape = std::make_unique<cln::CScapeLandscapeWin>(*m_pxEngineModules, *m_pxModuleMgr, m_pxDevice.get(),
                                                              kiInitScenePass);
    m_pxScapeSender = std::make_unique<cln::CScapeHostSender>(*this);
    if (!cln::CScapeMgrCln::RegisterLandscape(*m_pxLandscape)) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogError, "landscape modules could not be registered");
    }
    // The forest grid binds the terrain, so it follows the landscape.
    if (!m_xForest.Register(*m_pxModuleMgr, kiInitScenePass)) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogError, "forest modules could not be registered");
    }
    m_xObjRenderEnv.SetApp(this);
    m_xObjMgr.SetRenderEnv(&m_xObjRenderEnv);
    m_xIdiObjs.SetGfx(&m_xObjMgr.GetGfxMgr());
    // The ids are collected each time the callback runs, so scenery added after this line is
    // included.
    m_xObjMgr.GetGfxMgr().SetSceneryEntries([this] { return m_xIdiObjs.GetEntryIds(); });
    m_xObjMgr.SetDebris(&m_xObjDebris);
    m_xObjMgr.GetOverlays().SetDebugDraw(&m_xObjDebugDraw);
    StepTrace(12);
    m_pxEngineModules->AddDisplayStates(*m_pxModuleMgr, kiInitScenePass);
    AddToPass(kiInitScenePass, &m_xRenderHooks.Get(cln::ERenderHook::AfterScape), "after-scape hook");
    m_pxEngineModules->AddOcclusion(*m_pxModuleMgr, kiInitScenePass);
    m_pxEngineModules->AddStencilShapes(*m_pxModuleMgr, kiInitScenePass);
    // The stencil fog belongs to renderer type 0 alone. AddRenderOrder and the post effects get
    // the same visibility and type, so the three steps work from one choice.
    if (m_xFog.m_bVisible && m_xFog.m_iRendererType == 0) {
        m_pxEngineModules->AddStencilFog(*m_pxModuleMgr, kiInitScenePass, m_xFog.m_fScapeOffset,
                                         m_xFog.m_iSoftnessLayers, m_xFog.m_fSoftnessWidth);
    }
    StepTrace(13);
    AddRenderOrder();
    StepTrace(14);
    YConfig::GetGlobal().GetSetI("Vesk/Rendering/CaptureSize", 512);
    Vesk::SPostFxSetup xPostFx;
    xPostFx.m_bFogVisible = m_xFog.m_bVisible;
    xPostFx.m_iRendererType = m_xFog.m_iRendererType;
    // Packs the colour as 0x00RRGGBB: red 32, green 64 and blue 128 give 0x204080. The masks keep
    // the low eight bits, so a value over 255 cannot spill into the next channel, but it wraps:
    // 256 becomes 0.
    xPostFx.m_iFogColour = (uint32_t(m_xFog.m_iRed & 0xff) << 16) | (uint32_t(m_xFog.m_iGreen & 0xff) << 8) |
                           uint32_t(m_xFog.m_iBlue & 0xff);
    // The full alpha goes in first, so the list is one longer than the fog's layers: with two
    // layers it has three entries, and entry 1 is the first layer's.
    xPostFx.m_viLayerAlphas.push_back(255);
    for (const int32_t iAlpha : m_xFog.LayerAlphas()) {
        xPostFx.m_viLayerAlphas.push_back(iAlpha);
    }
    m_pxEngineModules->SetUpPostEffects(xPostFx);
    StepTrace(15);
    // Gets the same pool as the object renderer above, which is how drawn objects reach the
    // reflection.
    m_pxEngineModules->AddWaterReflection(m_xScratchPool);
    m_pxEngineModules->AddAfterSceneRenderers(*m_pxModuleMgr, 1);
    m_pxEngineModules->AddWeather(*m_pxModuleMgr, 1);
    // This target and the statistics source are set back to null in the destructor, which also
    // runs when the start ended before this line.
    CVisFXManager::SetTargets(&m_xVisFX);
    CSystemStats::SetSource(&m_xSystemStats);
    AddToPass(1, &m_xBinkRenderer, "video renderer");
    AddToPass(1, &m_xRenderHooks.Get(cln::ERenderHook::BeforeUI), "before-UI hook");
    // The speech bubbles are off unless the setting is non-zero; the UI renderers then get null in
    // their place.
    const bool bBubbles = YConfig::GetGlobal().GetSetI("Vesk/Rendering/SpeechBubbles", 0) != 0;
    m_pxEngineModules->AddUIRenderers(*m_pxModuleMgr, 2, bBubbles ? &m_xSpeechBubbles : nullptr);
    m_xSeqHost.InstallFilters(m_pxEngineModules->GetUIPostEffects(), 2);
    StepTrace(16);
    m_xUIMgr.Init(*m_pxModuleMgr, m_sDataRoot, m_iWidth, m_iHeight, YConfig::GetGlobal());
    // The message-box icons of "GAM2" are composed cards.
    cln::SGameVisSources xSkinSources = cln::CGameVisualization::GetSources();
    // The sources are fetched, changed in one field and set again, so the fields filled elsewhere
    // keep their values.
    xSkinSources.m_pxCards = &m_xCardBitmaps;
    cln::CGameVisualization::SetSources(xSkinSources);
}

void CClientApp::InitSky()
{
    m_pxSky->SetDataRoot(m_sDataRoot);
    // Binds the address, not the value: InitDevice reads the view depth from the configuration
    // later, and a copy taken here would miss it.
    m_pxSky->BindViewDepth(&m_fViewDepth);
    if (!m_pxSky->Init(*m_pxModuleMgr, static_cast<float>(CTimeMgr::Get().GetTime()), static_cast<float>(m_iWidth),
                       static_cast<float>(m_iHeight))) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogError, "sky manager not registered");
    }
}

// Walks the configured render slots in their order and adds one module for each to the scene pass.
// A hook is taken first, then an engine module; a slot that should add a module but has none is
// collected and reported in a single line at the end.
void CClientApp::AddRenderOrder()
{
    CPropDB::CNode* pxGlobal = Vesk::CModuleMgr::GetGlobalConfigNode();
    if (pxGlobal == nullptr) {
        LogAbsent(13, "engine configuration");
        return;
    }
    cln::PrepareRenderOrder(*pxGlobal);
    std::string sAbsent;
    for (const cln::ERenderSlot eSlot : cln::ReadRenderOrder(*pxGlobal)) {
        const bool bAdds = cln::RenderSlotAddsModule(eSlot, m_xFog.m_bVisible, m_xFog.m_iRendererType);
        Vesk::CModule* pxEngine = bAdds ? m_pxEngineModules->GetRenderOrderModule(cln::RenderSlotName(eSlot)) : nullptr;
        // The particle slot takes this object's own renderer, whatever the engine's module set
        // returned for that name.
        pxEngine = bAdds && eSlot == cln::ERenderSlot::Particles ? &m_xParticleRenderer : pxEngine;
        // Hooks do not depend on bAdds, so a hook slot is added even when the fog settings rule
        // out a module for it.
        if (cln::CRenderHookModule* pxHook = cln::RenderOrderHook(m_xRenderHooks, eSlot)) {
            AddToPass(kiInitScenePass, pxHook, cln::RenderSlotName(eSlot));
        } else if (pxEngine != nullptr) {
            AddToPass(kiInitScenePass, pxEngine, cln::RenderSlotName(eSlot));
        } else if (bAdds) {
            // The other render-order modules do not exist yet.
            sAbsent += sAbsent.empty() ? "" : ", ";
            sAbsent += cln::RenderSlotName(eSlot);
        }
    }
    if (!sAbsent.empty()) {
        LogAbsent(13, sAbsent.c_str());
    }
}

// A refused module costs a warning with its name and pass. The calls in this class's start-up
// ignore the result, so the start goes on without that module.
bool CClientApp::AddToPass(int32_t p_iPass, Vesk::CModule* p_pxModule, const char* p_pkName)
{
    if (m_pxModuleMgr->AddModuleToPass(p_iPass, p_pxModule, true)) {
        return true;
    }
    ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "%s not added to pass %d", p_pkName, static_cast<int>(p_iPass));
    return false;
}

// Chooses adapter and display mode, creates the device parameters, starts the registered modules
// and then does the work that needs them running. It fails only when the configured adapter does
// not exist.
bool CClientApp::InitDevice()
{
    StepTrace(17);
    // Added after InitModules has put the UI renderers into the same pass, and before the modules
    // start.
    AddToPass(2, &m_xRenderHooks.Get(cln::ERenderHook::AfterUI), "after-UI hook");
    const YStr sTextures = m_sDataRoot + "/Data/Base/Texture";
    m_pxEngineModules->SetTextureFolder(sTextures.c_str());
    CPropDB::CNode* pxGlobal = Vesk::CModuleMgr::GetGlobalConfigNode();
    if (pxGlobal != nullptr) {
        // The fallbacks 150 and 1 apply to a missing value; without a configuration node all three
        // members keep what they had.
        m_fViewDepth = static_cast<float>(pxGlobal->GetValueR("ViewDepth", 150.0));
        m_fCharacterScale = static_cast<float>(pxGlobal->GetValueR("CharacterScale", 1.0));
        m_fBuildingScale = static_cast<float>(pxGlobal->GetValueR("BuildingScale", 1.0));
    }
    YConfig& rxConfig = YConfig::GetGlobal();
    const int32_t iAdapterIndex = rxConfig.GetSetI("Vesk/Rendering/AdapterIndex", 0);
    const Vesk::CAdapterInfo* pkAdapter = m_pxDevice->GetAdapter(iAdapterIndex);
    if (pkAdapter == nullptr) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogError, "no default device found");
        return false;
    }
    StepTrace(18);
    Vesk::CDisplayMode xMode = pkAdapter->m_xCurrentMode;
    const bool bForceSoftware = rxConfig.GetSetB("Vesk/Debug/ForceSWVP", false);
    // A window keeps the desktop's current mode. Full screen takes the size of the mode found,
    // which can differ from the one asked for, and stores it so that the device parameters below
    // agree with it.
    if (m_bFullScreen) {
        xMode = cln::ChooseFullScreenMode(pkAdapter->m_xCurrentMode, pkAdapter->m_vxModes, m_iWidth, m_iHeight);
        m_iWidth = static_cast<int32_t>(xMode.m_iWidth);
        m_iHeight = static_cast<int32_t>(xMode.m_iHeight);
    }
    StepTrace(19);
    // Has to precede StartModules: the device is one of the modules started there and needs its
    // creation parameters by then.
    cln::CreateDeviceParam(*m_pxModuleMgr, pkAdapter->m_iOrdinal, xMode,
                           cln::DeviceCreationWord(bForceSoftware, m_bFullScreen), GetMainWnd()->GetHandle(), m_iWidth,
                           m_iHeight);
    m_pxModuleMgr->StartModules();
    m_bModulesStarted = true;
    // A device that did not start is only warned about; the steps below still run and the result
    // is still true.
    if (m_pxDevice->GetState() == Vesk::CModule::kiStarted) {
        m_pxDevice->FitWindowToMonitor(GetMainWnd()->GetHandle());
    } else {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "the Direct3D device did not start");
    }
    StepTrace(20);
    StepTrace(21);
    InitPassabilityView();
    StepTrace(22);
    // From here on the steps follow StartModules on purpose: they set up parts of modules that
    // have been registered and started by then.
    m_pxEngineModules->AfterStart();
    m_pxSky->SetDefaultCloudLayers();
    if (!m_xObjMgr.InitGraphics()) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogError, "the object manager's graphics did not start");
    }
    return true;
}

void CClientApp::InitCameraAndLimiter()
{
    StepTrace(23);
    InitSoundEvents();
    InitEffects();
    cln::InitAppDemoLog(*this);
    // Loading is over, so the wait set in InitWindowAndUIData ends here.
    SetIdleWait(0);
    YConfig& rxConfig = YConfig::GetGlobal();
    m_pxDevice->SetNearPlane(rxConfig.GetSetF("Vesk/Rendering/NearPlaneDistance", 1.0f));
    m_pxDevice->SetOutOfVideoMemoryHandler(&CClientApp::OnOutOfVideoMemory);
    // A rate the limiter refuses, such as 0, is replaced by its default.
    if (!m_pxLimiter->SetTargetRate(rxConfig.GetSetF("Vesk/Rendering/MaxFrameRate", 25.0f))) {
        ZEM::LogPrint(cln::kpkAppChannel, kiLogWarn, "MaxFrameRate is no positive rate: 25 frames kept");
        m_pxLimiter->SetTargetRate(Vesk::CFrameLimiter::kfDefaultRate);
    }
    m_xCamera.Set(Vec3(0.0f, kfInitEyeHeight, kfInitEyeHeight), Vec3(0.0f, 0.0f, 0.0f));
    // The device was started in InitDevice; the camera set above reaches it only through this
    // call.
    ApplyCamera();
    StepTrace(24);
    InitSound();
    LogAbsent(24, "auxiliary list");
}

void CClientApp::SendClientStarted()
{
    StepTrace(25);
    // One small dimension is enough: a 1280 by 768 screen gets the fixed 1024 by 768 client area,
    // a 1280 by 1024 screen does not.
    if (GetSystemMetrics(SM_CXSCREEN) <= 1024 || GetSystemMetrics(SM_CYSCREEN) <= 768) {
        const RECT xRect = {0, 0, 1024, 768};
        SetWindowLongPtrA(GetMainWnd()->GetHandle(), GWL_STYLE, static_cast<LONG_PTR>(0x90880000u));
        GetMainWnd()->SetClientRect(xRect);
    }
    // Comes near the end so that the other side hears of the client only after modules, device and
    // sound have had their start.
    SendToLocalData(ZEM::ECmdChannel::LSetting, ZEM::kiLSettingClientStarted);
    InitUISounds();
    StepTrace(26);
    // Sets process and thread to normal priority, whatever they were launched with.
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    // The macro player needs its setting, which is off by default, and a start in game mode; a
    // level editor start does not get it even with the setting on.
    if (YConfig::GetGlobal().GetSetB("Global/EnableMakros", false) && !m_bLevelEditorRequested) {
        cln::StartMakroPlayer(*this);
    }
}
