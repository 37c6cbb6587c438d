#pragma once
// CScapeMgrCln.CGrid: the script's handle on the terrain renderer's grid
// mode (0 off, 1 coarse, 2 fine) and colour. It refers to the renderer and
// owns nothing; without a renderer it reads 0 and ignores writes.
#include <cstdint>

namespace cln {

// The terrain renderer's grid settings.
class IScapeGridTarget
{
public:
    virtual ~IScapeGridTarget() = default;

    virtual int32_t GetGridMode() const = 0;
    virtual void SetGridMode(int32_t p_iMode) = 0;
    virtual uint32_t GetGridColor() const = 0;
    virtual void SetGridColor(uint32_t p_iColor) = 0;
};

class CScapeGrid
{
public:
    explicit CScapeGrid(IScapeGridTarget* p_pxTarget) : m_pxTarget(p_pxTarget) {}

    int32_t GetGridType() const { return m_pxTarget != nullptr ? m_pxTarget->GetGridMode() : 0; }
    void SetGridType(int32_t p_iMode)
    {
        if (m_pxTarget != nullptr) {
            m_pxTarget->SetGridMode(p_iMode);
        }
    }
    uint32_t GetColor() const { return m_pxTarget != nullptr ? m_pxTarget->GetGridColor() : 0u; }
    void SetColor(uint32_t p_iColor)
    {
        if (m_pxTarget != nullptr) {
            m_pxTarget->SetGridColor(p_iColor);
        }
    }

private:
    IScapeGridTarget* m_pxTarget;
};

}  // namespace cln
