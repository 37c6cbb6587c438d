#pragma once
// CLevelInfoClient: the client mode's own level information. Every tick it
// uploads each part that changed on this side (settings, colour ids,
// preview picture, player slots) to the game server under its client id and
// runs its script callback; it answers the scripts' player colours and the
// preview picture as a UI bitmap.
#include "yem/yMsgBlock.h"
#include "yem/yRefPtr.h"
#include "zem/zemLevelInfo.h"
#include "zsl/zslInstProcRef.h"

#include <cstdint>

class CClient;

namespace Weve {
class CBitmap;
}

namespace cln {

class CLevelInfoClient;

class ILevelInfoHost
{
public:
    virtual ~ILevelInfoHost() = default;
    // The application's player colour of a colour id; ids outside its
    // table answer the table's fallback colour.
    virtual uint32_t GetPlayerColor(int32_t p_iColorId) = 0;
    // Runs the tick callback with the level information as its argument.
    virtual void RunOnTick(const CProcRef& p_krOnTick, CLevelInfoClient& p_rxInfo) = 0;
};

class CLevelInfoClient : public ZEM::CLevelInfo
{
public:
    static constexpr const char* kpkChannel = "Zem.Client.LevelInfo";

    CLevelInfoClient(CClient* p_pxMode, int32_t p_iClientId);
    ~CLevelInfoClient() override;

    // Process-wide, set by the application; without one colours are 0 and
    // the callback is not run.
    static void SetHost(ILevelInfoHost* p_pxHost) { ms_pxHost = p_pxHost; }

    // Once per world tick: identity, uploads of the changed parts, callback.
    void Tick();
    // Every part up to date: what a new or reset level information holds
    // is the server's already, not a change of this side.
    void Settle();
    // Colour id -1 for a player outside 0..7.
    uint32_t GetPlayerColor(int32_t p_iPlayer) const;
    int32_t GetPlayerColorID(int32_t p_iPlayer) const { return GetColorMap().Get(p_iPlayer); }
    // The preview picture scaled to the size (0 = the picture's own), with
    // a reference for the caller; null while there is no picture and, with
    // a log line, for sizes below 0 or beyond the UI's bitmap bound.
    Weve::CBitmap* GetPreviewBitmap(int32_t p_iWidth, int32_t p_iHeight);
    Weve::CBitmap* GetPreviewBitmap();
    // A 32-byte event with the text as its id, with one reference.
    static CEvtPointer CreateEvent(const char* p_pkId);

    // The parts without a change list of their own: marked by whoever
    // changes them on this side, cleared once sent.
    void SetColorsChanged() { m_bColorsUpToDate = false; }
    void SetPictureChanged() { m_bPictureUpToDate = false; }
    int32_t GetClientId() const { return m_iClientId; }

    CProcRef m_xOnTick;

private:
    bool Send(const CEvtPointer& p_krMsg, bool p_bBuilt) const;
    Weve::CBitmap* KeepPreview(Weve::CBitmap* p_pxBitmap);

    static ILevelInfoHost* ms_pxHost;

    CClient* m_pxMode;
    int32_t m_iClientId;
    YRefPtr<Weve::CBitmap> m_xPreview;
    int32_t m_iWord = 0;
    bool m_bColorsUpToDate = true;
    bool m_bPictureUpToDate = true;
};

}  // namespace cln
