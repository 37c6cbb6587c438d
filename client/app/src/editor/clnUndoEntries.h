#pragma once
// The native undo entries of the level editor: full copies of objects,
// given back by the server, and a copy of the whole map, painted back.
#include "clnObjects/clnScapeQuery.h"
#include "editor/clnUndoBuffer.h"
#include "zemScapeBrush.h"

#include "yem/yMsgBlock.h"

#include <vector>

namespace ZEM {
class CObjBase;
}

namespace cln {

class CScapeMgrLE;

// Each object's full state in the shared object write form, as the
// "SGObjCmd" 18 that gives it back; built when the entry is made.
class CObjUndoEntry final : public CUndoEntry
{
public:
    // p_pxSender: the game server's link (null: the undo sends nothing).
    // Null objects (handles that no longer resolve) are skipped.
    CObjUndoEntry(IScapeCmdSender* p_pxSender, const std::vector<const ZEM::CObjBase*>& p_krvpkObjs);
    void Undo() override;
    int32_t NumCopies() const { return static_cast<int32_t>(m_vxCopies.size()); }

private:
    IScapeCmdSender* m_pxSender;
    std::vector<CEvtPointer> m_vxCopies;
};

// Every height sample and every cell class of the map, read when the entry
// is made; the undo paints both back over the whole map.
class CScapeUndoEntry final : public CUndoEntry
{
public:
    static constexpr int32_t kiSetHeightsMode = 4;
    static constexpr int32_t kiCellResolution = 4;

    explicit CScapeUndoEntry(CScapeMgrLE& p_rxScape);
    void Undo() override;

private:
    CScapeMgrLE& m_rxScape;
    float m_fCentreX = 0.0f;
    float m_fCentreY = 0.0f;
    ZEM::CScapeHeightBrush m_xHeights;
    ZEM::CScapeMaterialBrush m_xCells;
};

}  // namespace cln
