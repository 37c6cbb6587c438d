#pragma once
// CClientUISound: the toolkit's UI sound object over the 3D sound manager,
// one non-positional sound on the Global track that takes a voice anew for
// every play.
#include "wefa/wefaUISound.h"
#include "yem/yStr.h"

#include <cstdint>

namespace Vesk {
class C3DSound;
}

namespace cln {

class CClientUISound : public Weve::CUISoundObject
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.UI-Sound";

    CClientUISound() = default;
    ~CClientUISound() override;
    CClientUISound(const CClientUISound&) = delete;
    CClientUISound& operator=(const CClientUISound&) = delete;

    Weve::CUISoundObject* Clone() override;
    // False without a sound driver (silent) or a file that cannot be read.
    bool Load(const YStr& p_krName) override;
    void Play() override;
    void Stop() override;
    // 0..100, from the next play on.
    void SetVolume(int32_t p_iVolume) override;

    const YStr& GetName() const { return m_sName; }
    Vesk::C3DSound* GetSound() const { return m_pxSound; }

private:
    YStr m_sName;
    Vesk::C3DSound* m_pxSound = nullptr;
};

}  // namespace cln
