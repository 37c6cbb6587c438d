#pragma once
// A camera item: from its start on the sequence films through the sequence
// camera whose record has the item's GUID. Its rows are the editor's tools
// for that camera.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"

#include <cstdint>

class CCameraInfo;
class CSeqCamera;

inline constexpr const char* kpkItemCameraChannel = "Zem.Client.ItemCamera";

class CItemCamera : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;

    ~CItemCamera() override;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Camera; }
    CGuid GetCameraGuid() const override { return m_xCamera; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;
    // The client object registered under the camera's GUID.
    CObj* GetActorObj() const override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    // Marks the sequence dirty.
    void SetCamera(const CGuid& p_krGuid);
    // The sequence camera and the object manager's record the item names;
    // null when there is none.
    CSeqCamera* FindCamera() const;
    CCameraInfo* FindCameraInfo() const;
    // The bar's text: the camera's name, "camera item" without one
    // ("Camera" until the rows were first built).
    YStr GetBarText() const override { return m_sBarText; }
    void UpdateBarText();

private:
    CGuid m_xCamera;
    YStr m_sBarText = "Camera";
};

// Seven rows and no base rows: "Add Key", the camera chooser, "Field of
// View", "Assume Position", free or target, "Select Camera", "Select Target".
class CItemPropCtrlCamera : public CItemPropCtrl
{
public:
    static constexpr int32_t kiRows = 7;

    CItemPropCtrlCamera(cln::ISeqItemWindow* p_pxWindow, CItemCamera& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxCamera(p_rxItem)
    {
    }

    int32_t GetNumProperties() override;
    PropRowDesc GetProperty(int32_t p_iRow) override;
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override;

private:
    void AddKey();
    PropRowDesc ChooserRow() const;
    PropRowDesc FovRow() const;
    void AssumePosition();
    void ChooseCamera(const YStr& p_krName);

    CItemCamera& m_rxCamera;
};
