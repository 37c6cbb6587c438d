/*
 * Plays a sound file through a DirectShow filter graph behind the IWMAGraph interface. Create
 * makes the empty graph and fetches its control interfaces, Build fills it with source, decoder,
 * equalisers and renderer and connects them in that order, and the transport, position and volume
 * calls then act on the whole graph. Each COM pointer sits in a CWMARef, which gives its reference
 * back on reset or destruction. Without a graph the calls do nothing or return a fixed fallback,
 * so their order matters only for getting sound.
 */
#include "yem/yWMAPlayer.h"

#include <windows.h>
#include <dmodshow.h>
#include <dshow.h>

#include <string>
#include <vector>

namespace {

// clang-format off
const GUID kxWMAFilterGraph  = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kxWMAWaveParser   = {0xD51BD5A1, 0x7548, 0x11CF, {0xA5, 0x20, 0x00, 0x80, 0xC7, 0x7E, 0xF5, 0x8A}};
const GUID kxWMAMp3Decoder   = {0x38BE3000, 0xDBF4, 0x11D0, {0x86, 0x0E, 0x00, 0xA0, 0x24, 0xCF, 0xEF, 0x6D}};
const GUID kxWMADSoundRender = {0x79376820, 0x07D0, 0x11CF, {0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};
const GUID kxWMADmoWrapper   = {0x94297043, 0xBD82, 0x4DFD, {0xB0, 0xDE, 0x81, 0x77, 0x73, 0x9C, 0x6D, 0x20}};
const GUID kxWMAParamEq      = {0x120CED89, 0x3BF4, 0x4173, {0xA1, 0x32, 0x3C, 0xB4, 0x06, 0xCF, 0x32, 0x31}};
const GUID kxWMAAudioEffect  = {0xF3602B3F, 0x0592, 0x48DF, {0xA4, 0xCD, 0x67, 0x47, 0x21, 0xE7, 0xEB, 0xEB}};
// clang-format on

constexpr int32_t kiWMAEffects = 5;

// One counted reference, released on every path.
template <class T>
class CWMARef
{
public:
    CWMARef() = default;
    ~CWMARef() { Reset(); }
    CWMARef(const CWMARef&) = delete;
    CWMARef& operator=(const CWMARef&) = delete;
    // Takes the reference over without AddRef and empties the source, so it is released once. The
    // effects vector needs this to grow, as copying is deleted.
    CWMARef(CWMARef&& p_rrOther) noexcept : m_pxPtr(p_rrOther.m_pxPtr) { p_rrOther.m_pxPtr = nullptr; }

    void Reset()
    {
        if (m_pxPtr != nullptr) {
            m_pxPtr->Release();
            m_pxPtr = nullptr;
        }
    }
    T* Get() const { return m_pxPtr; }
    T* operator->() const { return m_pxPtr; }
    explicit operator bool() const { return m_pxPtr != nullptr; }
    T** Out()
    {
        // The callee overwrites the slot without looking at it, so a reference still held there
        // would leak.
        Reset();
        return &m_pxPtr;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

private:
    T* m_pxPtr = nullptr;
};

// A filter's pin of that direction: its first, or its second when the first
// runs the other way.
bool WMAFindPin(IBaseFilter* p_pxFilter, PIN_DIRECTION p_eDir, CWMARef<IPin>& po_rxPin)
{
    CWMARef<IEnumPins> xEnum;
    if (FAILED(p_pxFilter->EnumPins(xEnum.Out()))) {
        return false;
    }
    for (int32_t i = 0; i < 2; ++i) {
        // Out gives the first pin back before the second is fetched. A filter with fewer than two
        // pins ends the search here, with po_rxPin empty.
        if (xEnum->Next(1, po_rxPin.Out(), nullptr) != S_OK) {
            po_rxPin.Reset();
            return false;
        }
        PIN_DIRECTION eDir;
        if (SUCCEEDED(po_rxPin->QueryDirection(&eDir)) && eDir == p_eDir) {
            return true;
        }
    }
    po_rxPin.Reset();
    return false;
}

std::wstring WMAWideName(const YStr& p_krName)
{
    // With length -1 the count includes the closing null: "a.wma" gives 6, and the resize below
    // cuts the string to 5 characters. An empty result means the conversion failed or the name was
    // empty.
    const int iChars = MultiByteToWideChar(CP_ACP, 0, p_krName.c_str(), -1, nullptr, 0);
    if (iChars <= 0) {
        return std::wstring();
    }
    std::wstring sWide(static_cast<size_t>(iChars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, p_krName.c_str(), -1, sWide.data(), iChars);
    sWide.resize(static_cast<size_t>(iChars - 1));
    return sWide;
}

class CWMAGraphDShow : public IWMAGraph
{
public:
    // COM is set up per thread, so the object must be destroyed on the thread that made it. A
    // failed CoInitialize, as when the thread already uses another threading model, must not be
    // paired with CoUninitialize.
    CWMAGraphDShow() : m_bComInit(SUCCEEDED(CoInitialize(nullptr))) {}
    ~CWMAGraphDShow() override
    {
        // The interfaces have to go before CoUninitialize; the members' own destructors would run
        // only after it.
        Release();
        if (m_bComInit) {
            CoUninitialize();
        }
    }

    bool Create() override
    {
        // Drops any earlier graph first, so Build starts from an empty one. A failure part-way
        // releases what was already fetched, and HasGraph then stays false.
        Release();
        if (FAILED(CoCreateInstance(kxWMAFilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    m_xGraph.OutVoid())) ||
            FAILED(m_xGraph->QueryInterface(IID_IMediaControl, m_xControl.OutVoid())) ||
            FAILED(m_xGraph->QueryInterface(IID_IMediaPosition, m_xPosition.OutVoid())) ||
            FAILED(m_xGraph->QueryInterface(IID_IBasicAudio, m_xAudio.OutVoid()))) {
            Release();
            return false;
        }
        return true;
    }

    void Release() override
    {
        // The graph is stopped while its filters are still held. Calling this with nothing held
        // does no harm, which Create and the destructor rely on.
        if (m_xControl) {
            m_xControl->Stop();
        }
        m_vxEffects.clear();
        m_xSource.Reset();
        m_xDecoder.Reset();
        m_xRenderer.Reset();
        m_xAudio.Reset();
        m_xPosition.Reset();
        m_xControl.Reset();
        m_xGraph.Reset();
    }

    bool HasGraph() const override { return static_cast<bool>(m_xGraph); }

    uint32_t Build(const YStr& p_krFile, int32_t p_iKind) override
    {
        // Needs a fresh graph from Create, as filters are only added here. Returns 0 on success,
        // otherwise one of the player's own codes or the failed HRESULT.
        if (!m_xGraph) {
            return CWMAPlayer::kiNoGraph;
        }
        // Every kind other than kiMp3 gets the wave parser.
        const GUID& krDecoder = p_iKind == kiMp3 ? kxWMAMp3Decoder : kxWMAWaveParser;
        HRESULT hResult =
            CoCreateInstance(krDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, m_xDecoder.OutVoid());
        if (SUCCEEDED(hResult)) {
            hResult = CoCreateInstance(kxWMADSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       m_xRenderer.OutVoid());
        }
        if (SUCCEEDED(hResult)) {
            hResult = m_xGraph->AddFilter(m_xDecoder.Get(), L"Decoder");
        }
        if (FAILED(hResult)) {
            return static_cast<uint32_t>(hResult);
        }
        m_xGraph->SetDefaultSyncSource();
        AddEffects();
        hResult = m_xGraph->AddFilter(m_xRenderer.Get(), L"Renderer");
        if (FAILED(hResult)) {
            return static_cast<uint32_t>(hResult);
        }
        const std::wstring sWide = WMAWideName(p_krFile);
        if (sWide.empty() || FAILED(m_xGraph->AddSourceFilter(sWide.c_str(), L"SrcFilter", m_xSource.Out())) ||
            !m_xSource) {
            return CWMAPlayer::kiNoSource;
        }
        // Failed connections are not reported one by one; whether the renderer ended up with a
        // peer decides the result.
        ConnectChain();
        // Bytes that no decoder takes leave the renderer unconnected.
        return RendererConnected() ? 0 : static_cast<uint32_t>(VFW_E_CANNOT_CONNECT);
    }

    // True means the request was accepted: S_FALSE, given while the graph is still changing state,
    // counts as success too.
    bool Run() override { return m_xControl && SUCCEEDED(m_xControl->Run()); }
    bool Pause() override { return m_xControl && SUCCEEDED(m_xControl->Pause()); }
    bool Stop() override { return m_xControl && SUCCEEDED(m_xControl->Stop()); }

    int32_t GetState() override
    {
        OAFilterState eState = State_Stopped;
        // The zero timeout asks without waiting for a state change to finish. The result is -1 for
        // no answer, 0 stopped, 1 paused and 2 running.
        if (!m_xControl || FAILED(m_xControl->GetState(0, &eState))) {
            return -1;
        }
        return eState == State_Running ? 2 : (eState == State_Paused ? 1 : 0);
    }

    double GetPosition() override { return Query(&IMediaPosition::get_CurrentPosition); }
    void SetPosition(double p_fSeconds) override
    {
        if (m_xPosition) {
            m_xPosition->put_CurrentPosition(p_fSeconds);
        }
    }
    double GetDuration() override { return Query(&IMediaPosition::get_Duration); }
    void SetStopPosition(double p_fSeconds) override
    {
        if (m_xPosition) {
            m_xPosition->put_StopTime(p_fSeconds);
        }
    }
    double GetRate() override { return Query(&IMediaPosition::get_Rate); }
    void SetRate(double p_fRate) override
    {
        if (m_xPosition) {
            m_xPosition->put_Rate(p_fRate);
        }
    }
    int32_t GetAttenuation() override
    {
        // DirectShow counts volume in hundredths of a decibel, from 0 for full down to -10000 for
        // silence; -600 is 6 dB down. Without an audio interface the answer is silence.
        long iVolume = -10000;
        if (m_xAudio) {
            m_xAudio->get_Volume(&iVolume);
        }
        return static_cast<int32_t>(iVolume);
    }
    void SetAttenuation(int32_t p_iAttenuation) override
    {
        if (m_xAudio) {
            m_xAudio->put_Volume(p_iAttenuation);
        }
    }

private:
    // Shared body of the position getters, which differ only in the method called. A missing graph
    // and a failed call both give 0.0, which callers can't tell from a real zero.
    double Query(HRESULT (STDMETHODCALLTYPE IMediaPosition::*p_pfGet)(REFTIME*))
    {
        REFTIME fValue = 0.0;
        if (!m_xPosition || FAILED((m_xPosition.Get()->*p_pfGet)(&fValue))) {
            return 0.0;
        }
        return fValue;
    }

    // An equaliser that can't be made is left out of the chain.
    void AddEffects()
    {
        for (int32_t i = 0; i < kiWMAEffects; ++i) {
            CWMARef<IBaseFilter> xFilter;
            CWMARef<IDMOWrapperFilter> xWrapper;
            // The wrapper is an empty shell until Init loads the equaliser into it, so Init comes
            // before the filter joins the graph.
            if (FAILED(CoCreateInstance(kxWMADmoWrapper, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                        xFilter.OutVoid())) ||
                FAILED(xFilter->QueryInterface(IID_IDMOWrapperFilter, xWrapper.OutVoid())) ||
                FAILED(xWrapper->Init(kxWMAParamEq, kxWMAAudioEffect))) {
                continue;
            }
            // The number keeps the names apart within the graph, from ParamEq0 to ParamEq4.
            const std::wstring sName = L"ParamEq" + std::to_wstring(i);
            if (SUCCEEDED(m_xGraph->AddFilter(xFilter.Get(), sName.c_str()))) {
                m_vxEffects.push_back(std::move(xFilter));
            }
        }
    }

    bool Connect(IBaseFilter* p_pxFrom, IBaseFilter* p_pxTo)
    {
        CWMARef<IPin> xOut;
        CWMARef<IPin> xIn;
        // The graph's Connect may put further filters of its own between the two pins when they
        // don't fit directly.
        return WMAFindPin(p_pxFrom, PINDIR_OUTPUT, xOut) && WMAFindPin(p_pxTo, PINDIR_INPUT, xIn) &&
               SUCCEEDED(m_xGraph->Connect(xOut.Get(), xIn.Get()));
    }

    bool RendererConnected()
    {
        CWMARef<IPin> xIn;
        CWMARef<IPin> xPeer;
        // ConnectedTo fails on a pin without a peer, so this tells whether the chain reached its
        // end.
        return WMAFindPin(m_xRenderer.Get(), PINDIR_INPUT, xIn) && SUCCEEDED(xIn->ConnectedTo(xPeer.Out())) &&
               static_cast<bool>(xPeer);
    }

    void ConnectChain()
    {
        Connect(m_xSource.Get(), m_xDecoder.Get());
        IBaseFilter* pxLast = m_xDecoder.Get();
        // An equaliser that takes no sound from the chain (some decoders
        // give formats it refuses) is bypassed rather than silencing it.
        for (CWMARef<IBaseFilter>& rxEffect : m_vxEffects) {
            // pxLast moves on only after a success. If the second equaliser refuses, the third is
            // connected to the first.
            if (Connect(pxLast, rxEffect.Get())) {
                pxLast = rxEffect.Get();
            } else {
                // Only the graph lets go of the filter; m_vxEffects keeps its reference until
                // Release.
                m_xGraph->RemoveFilter(rxEffect.Get());
            }
        }
        Connect(pxLast, m_xRenderer.Get());
    }

    bool m_bComInit;
    // The control, position and audio members are further interfaces of this same graph object,
    // each with a reference of its own.
    CWMARef<IGraphBuilder> m_xGraph;
    CWMARef<IMediaControl> m_xControl;
    CWMARef<IMediaPosition> m_xPosition;
    CWMARef<IBasicAudio> m_xAudio;
    CWMARef<IBaseFilter> m_xSource;
    CWMARef<IBaseFilter> m_xDecoder;
    CWMARef<IBaseFilter> m_xRenderer;
    std::vector<CWMARef<IBaseFilter>> m_vxEffects;
};

}  // namespace

// A player made without arguments gets the DirectShow graph and owns it.
CWMAPlayer::CWMAPlayer() : CWMAPlayer(std::make_unique<CWMAGraphDShow>()) {}
