#pragma once
// Native types of the script classes over files and players: the line
// splitter, the music player holder, and the media player of the base
// library.
#include "yem/yLineReader.h"
#include "yem/yStr.h"
#include "yem/yWMAPlayer.h"
#include "zsl/zslOggPlayer.h"

#include <cstdint>
#include <memory>

// The lines of a text file that scripts name; names go through the script
// paths. Files are mapped on Windows; natively no file opens.
class CZslLineSplitter
{
public:
    CZslLineSplitter();
    ~CZslLineSplitter();
    CZslLineSplitter(const CZslLineSplitter&) = delete;
    CZslLineSplitter& operator=(const CZslLineSplitter&) = delete;

    bool Open(const YStr& p_krName);
    void Close();
    bool GetLine(int32_t p_iLine, YStr& po_rsLine);
    bool IsPastLastBreak() const;

private:
    bool OpenResolved(const YStr& p_krPath);

    struct SFile;
    std::unique_ptr<SFile> m_pxFile;
};

// The music player a script object owns; null when none can be made.
class CZslOggPlayer
{
public:
    CZslOggPlayer();
    // Stops what plays.
    ~CZslOggPlayer();
    CZslOggPlayer(const CZslOggPlayer&) = delete;
    CZslOggPlayer& operator=(const CZslOggPlayer&) = delete;
    IOggVorbisPlayer* Get() const { return m_pxPlayer.get(); }

private:
    std::unique_ptr<IOggVorbisPlayer> m_pxPlayer;
};

// A media player for scripts: the DirectShow graph on Windows, natively a
// graph that never opens.
CWMAPlayer* ZslNewWMAPlayer();
