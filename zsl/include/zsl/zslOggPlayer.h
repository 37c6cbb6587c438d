#pragma once
// What the script class YOggVorbisPlayer needs of the sound module's
// streaming music player. Volumes are 0.0 to 1.0; the player keeps them as
// 0..255 and guards them against its playback thread.
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <memory>

class IOggVorbisPlayer
{
public:
    virtual ~IOggVorbisPlayer() = default;
    // Stops what plays, opens the file at the sample and starts; false when
    // the file can't be opened.
    virtual bool Play(const YStr& p_krFile, int64_t p_iStartPCM) = 0;
    virtual void Stop() = 0;
    // At most 511 characters are kept; empty clears it.
    virtual void SetNextFile(const YStr& p_krFile) = 0;
    virtual YStr GetFile() = 0;
    virtual YStr GetNextFile() = 0;
    virtual void SetVolume(float p_fVolume) = 0;
    virtual void SetFadeVolume(float p_fVolume) = 0;
    // Only while the output is open; p_iMilliseconds is above 0.
    virtual void Fade(float p_fFrom, float p_fTo, int32_t p_iMilliseconds) = 0;
    virtual float GetVolume() = 0;
    virtual float GetFadeVolume() = 0;
    virtual float GetFadeTargetVolume() = 0;
    virtual float GetPosition() = 0;
    virtual double GetLength() = 0;
    virtual int32_t GetPositionPCM() = 0;
    virtual int32_t GetLengthPCM() = 0;
};

// Makes the player each script object owns. A null maker, or one that makes
// nothing, leaves the script objects without a player.
using ZslOggPlayerMaker = std::function<std::unique_ptr<IOggVorbisPlayer>()>;
void ZslSetOggPlayerMaker(ZslOggPlayerMaker p_fnMaker);
// The maker installed at start: on Windows the base library's Ogg Vorbis
// player; natively none (null).
ZslOggPlayerMaker ZslDefaultOggPlayerMaker();
