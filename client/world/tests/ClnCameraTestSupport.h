#pragma once
// Recording stand-ins for the camera tests: a module that logs its events
// and answers as told, and a host with a fixed desktop.
#include "clnWorld/clnCameraController.h"
#include "clnWorld/clnCameraHost.h"
#include "zsl/zslValue.h"

#include <string>
#include <vector>

namespace cameratest {

class CRecModule : public cln::CCameraControllerModule
{
public:
    explicit CRecModule(const char* p_pkName, std::vector<std::string>* p_pvsLog = nullptr)
        : CCameraControllerModule(YStr(p_pkName)), m_pvsLog(p_pvsLog)
    {
    }

    std::vector<std::string>* m_pvsLog;
    bool m_bAnswer = false;
    bool m_bInit = true;
    int32_t m_iInits = 0;

    void Note(const char* p_pkWhat)
    {
        if (m_pvsLog != nullptr) {
            m_pvsLog->push_back(std::string(GetModuleName().c_str()) + "." + p_pkWhat);
        }
    }
    bool Init() override
    {
        ++m_iInits;
        return m_bInit;
    }
    void OnSetParent() override { Note("OnSetParent"); }
    void PreActivate(cln::CCamera* p_pxCamera) override
    {
        Note("PreActivate");
        CCameraControllerModule::PreActivate(p_pxCamera);
    }
    void OnActivate(cln::CCamera* p_pxCamera) override
    {
        Note("OnActivate");
        CCameraControllerModule::OnActivate(p_pxCamera);
    }
    void OnDeactivate(cln::CCamera*) override { Note("OnDeactivate"); }
    bool OnMouseMove(uint32_t, int32_t, int32_t) override
    {
        Note("OnMouseMove");
        return m_bAnswer;
    }
    bool OnBtnDown(uint32_t, int32_t p_iBtn) override
    {
        Note(("OnBtnDown" + std::to_string(p_iBtn)).c_str());
        return m_bAnswer;
    }
    bool OnKeyDown(uint32_t, int32_t) override
    {
        Note("OnKeyDown");
        return m_bAnswer;
    }
    bool OnTick() override
    {
        Note("OnTick");
        return m_bAnswer;
    }
};

class CTestHost : public cln::ICameraHost
{
public:
    int32_t m_iWidth = 800;
    int32_t m_iHeight = 600;
    bool m_bFullScreen = false;
    bool m_bHovered = true;
    int32_t m_iWraps = 0;
    bool m_bHasAppCamera = false;
    cln::CCamera m_xAppCamera;
    CVMContext* m_pxContext = nullptr;
    std::vector<CClassInstance*> m_vpxDeleted;

    void GetDesktopSize(int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        po_riWidth = m_iWidth;
        po_riHeight = m_iHeight;
    }
    bool IsFullScreen() override { return m_bFullScreen; }
    bool IsDesktopHovered() override { return m_bHovered; }
    void StartMouseWrap() override { ++m_iWraps; }
    bool GetAppCamera(cln::CCamera& po_rxCamera) override
    {
        po_rxCamera = m_xAppCamera;
        return m_bHasAppCamera;
    }
    CVMContext* GetScriptContext() override { return m_pxContext; }
    CScriptValue WrapCamera(cln::CCamera*) override { return CScriptValue(); }
    void DeleteScriptObject(CClassInstance* p_pxScript) override { m_vpxDeleted.push_back(p_pxScript); }
};

}  // namespace cameratest
