#pragma once
// Layout managers size and place a window's children when its client area
// changes. CBoxLayout: a tree of named boxes, each level dividing its
// parent along one axis, the axis alternating from level to level.
#include "wefa/wefaScriptLife.h"
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslBindCall.h"

#include <cstdint>

namespace Weve {

// What a layout needs of a window: its size (which it may clamp), and its position.
class CLayoutWindow
{
public:
    virtual ~CLayoutWindow() = default;
    virtual void SetSize(int32_t p_iWidth, int32_t p_iHeight) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetPos(int32_t p_iX, int32_t p_iY) = 0;
};

// The plain layout manager lays out nothing. A window owns the layout it
// is given and lets it go through Release; one layout serves one window. A
// layout a script made belongs to its script object: Release deletes that,
// and a layout deleted by its script leaves its window without one.
class CLayoutMgr : public CZslScriptBacked
{
public:
    CLayoutMgr() = default;
    ~CLayoutMgr() override;
    CLayoutMgr(const CLayoutMgr&) = delete;
    CLayoutMgr& operator=(const CLayoutMgr&) = delete;

    virtual void Layout(int32_t, int32_t, int32_t, int32_t) {}
    virtual bool AttachWindow(CLayoutWindow*, const YStr&) { return false; }
    virtual bool DetachWindow(CLayoutWindow*) { return false; }
    virtual void Release();

    // The window that holds the layout (0: none).
    uint32_t GetOwnerWindow() const { return m_iOwnerWindow; }
    void SetOwnerWindow(uint32_t p_iWindow) { m_iOwnerWindow = p_iWindow; }
    // The script object a script-made layout belongs to.
    void AttachScriptObject(CClassInstance* p_pxObject) { m_pxScript = p_pxObject; }
    CClassInstance* GetScriptObject() const override { return m_pxScript; }
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }

private:
    CClassInstance* m_pxScript = nullptr;
    uint32_t m_iOwnerWindow = 0;
    CScriptLife m_xScriptLife;
};

// Box styles, as scripts name them.
constexpr int32_t BT_Fixed = 0;
constexpr int32_t BT_Prop = 1;
constexpr int32_t BT_Fill = 2;

struct CLayoutBoxName
{
    YStr m_sName;
    CLayoutWindow* m_pxWindow = nullptr;
};

struct CLayoutBox
{
    CLayoutBoxName* m_pxName = nullptr;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fScale = 0.0f;
    int32_t m_iStyle = BT_Fixed;
    DynArray<CLayoutBox*> m_apxChildren;
};

class CBoxLayout : public CLayoutMgr
{
public:
    static constexpr const char* kpkLogChannel = "Wefa.Layout";

    explicit CBoxLayout(const YStr& p_krRootName, int32_t p_iStartDirection = 0);
    ~CBoxLayout() override;
    CBoxLayout(const CBoxLayout&) = delete;
    CBoxLayout& operator=(const CBoxLayout&) = delete;

    void Layout(int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight) override;
    bool AttachWindow(CLayoutWindow* p_pxWindow, const YStr& p_krBoxName) override;
    bool DetachWindow(CLayoutWindow* p_pxWindow) override;

    virtual void ApplyBox(CLayoutBox& p_rxBox);
    virtual CLayoutBox* AddBox(const YStr& p_krParentName, int32_t p_iStyle, float p_fScale, const YStr& p_krName);
    virtual void SetCellPadding(int32_t p_iX, int32_t p_iY);
    virtual void RoundBox(CLayoutBox& p_rxBox);

    CLayoutBox* FindBox(const YStr& p_krName);
    CLayoutBox& GetRoot() { return m_xRoot; }

private:
    void Distribute(CLayoutBox& p_rxBox, int32_t p_iDirection);
    static void FreeBox(CLayoutBox* p_pxBox);

    CLayoutBox m_xRoot;
    int32_t m_iPaddingX = 0;
    int32_t m_iPaddingY = 0;
    int32_t m_iStartDirection = 0;
};

}  // namespace Weve

template <>
struct CZslNativeLife<Weve::CLayoutMgr>
{
    static CClassInstance::CLifePtr Of(const Weve::CLayoutMgr* p_pkLayout) { return p_pkLayout->GetScriptLife(); }
};
template <>
struct CZslNativeLife<Weve::CBoxLayout>
{
    static CClassInstance::CLifePtr Of(const Weve::CLayoutMgr* p_pkLayout) { return p_pkLayout->GetScriptLife(); }
};
