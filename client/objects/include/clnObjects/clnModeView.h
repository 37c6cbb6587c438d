#pragma once
// The meeting points of a client mode and the object-side managers: what the
// objects and their manager ask of the current mode (IModeView), and the
// mode's terrain manager and object selection as the mode drives them. The
// modes implement IModeView above this library.
#include "clnObjects/clnEvtInterface.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"

#include <cstdint>

class CConnection;
class CEvtSource;
class CObj;

namespace cln {

// What the router and the frame tick need of a mode's terrain manager.
class IScapeMgr
{
public:
    virtual ~IScapeMgr() = default;

    virtual bool HandleScapeCmd(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void ResetTerrain() = 0;
    // Once per frame from the mode's update.
    virtual void Update() {}
    // The terrain's change events (map loaded, closed, rectangles changed);
    // null without a terrain.
    virtual CEvtSource* GetTerrainEvents() { return nullptr; }
};

// The mode's object selection as the object manager drives it.
class IObjSelection
{
public:
    virtual ~IObjSelection() = default;

    // Drops the handles that no longer resolve.
    virtual void Validate() = 0;
    virtual void Step() = 0;
    // The name of the first selected object; empty when there is none.
    virtual YStr GetFirstObjName() const = 0;
};

// The current mode as the objects and their manager see it.
class IModeView
{
public:
    static constexpr int32_t kiKindLevelEditor = 0;
    static constexpr int32_t kiKindGame = 1;
    static constexpr int32_t kiKindBase = -1;

    virtual ~IModeView() = default;

    virtual int32_t GetModeKind() const = 0;
    // The local player's id, negative while none.
    virtual int32_t GetLocalPlayerID() const = 0;
    // Null while the mode has no selection.
    virtual IObjSelection* GetObjSelection() = 0;
    // Set when the selection changed; the object manager raises the event
    // and clears it.
    virtual bool IsSelectionChanged() const = 0;
    virtual void SetSelectionChanged(bool p_bOn) = 0;
    // The main script instance's events; null until one is bound.
    virtual IEvtInterface* GetEvtInterface() const = 0;
    // A selected object the user moved or turned, handed to the level
    // editor's sequence editor; true when it took it (set a key).
    virtual bool HandToSeqEditor(CObj& p_rxObj, bool p_bRotated)
    {
        (void)p_rxObj;
        (void)p_bRotated;
        return false;
    }
};

}  // namespace cln
