#pragma once
// Layout managers size and place a window's children when its client area
// changes. CBoxLayout: a tree of named boxes, each level dividing its
// parent along one axis, the axis alternating from level to level.
#include "yem/DynArray.h"
#include "yem/yStr.h"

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

class CLayoutMgr
{
public:
    virtual void Layout(int32_t p_iX, int32_t p_iY, int32_t p_iWidth, int32_t p_iHeight) = 0;
    virtual bool AttachWindow(CLayoutWindow* p_pxWindow, const YStr& p_krBoxName) = 0;
    virtual bool DetachWindow(CLayoutWindow* p_pxWindow) = 0;
    virtual void Release() = 0;
    virtual ~CLayoutMgr() = default;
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
    // Layouts that scripts own are released by their script object, which is not wired yet.
    void Release() override { delete this; }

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
