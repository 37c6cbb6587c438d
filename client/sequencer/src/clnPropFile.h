#pragma once
// The file rows of the item property view: a "..." button that opens the
// toolkit's file dialog and reports the chosen file, and a picture.
#include "clnPropRows.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaButton.h"
#include "wefa/wefaLoadSaveDialog.h"
#include "yem/yStr.h"

#include <cstdint>

namespace cln {

// A path inside the sequences folder becomes relative to it: everything up
// to and including the first "/Data/Base/Sequences/" goes.
YStr PropSequencePath(const YStr& p_krPath);

}  // namespace cln

class CPropFileButton : public CPropFixedButton<Weve::CButton>
{
public:
    static constexpr const char* kpkAllFiles = "All Files,*.*";

    // The folder the dialog opens in (empty: the game's root folder) and
    // its filters, "description,pattern" joined by "|" (empty: all files).
    CPropFileButton(int32_t p_iRow, const YStr& p_krFolder, const YStr& p_krFilters);
    bool OnClick() override;
    // The dialog's answer.
    void FileChosen(const YStr& p_krPath);

    const YStr& GetFolder() const { return m_sFolder; }
    const YStr& GetFilters() const { return m_sFilters; }

private:
    int32_t m_iRow;
    YStr m_sFolder;
    YStr m_sFilters;
};

// The load dialog of one file button; the button may be gone when the user
// confirms.
class CPropFileDialog : public Weve::CLoadSaveDialog
{
public:
    explicit CPropFileDialog(Weve::CWindowHandle p_iButton) : m_iButton(p_iButton) {}
    bool OnOpen() override;

private:
    Weve::CWindowHandle m_iButton;
};

class CPropPicture : public Weve::CWindow
{
public:
    static constexpr int32_t kiSide = 100;

    // The file's name as a row gives it, below the game's root folder.
    explicit CPropPicture(const YStr& p_krFile);
    void Paint(Weve::CPaintContext& p_rxContext) override;
    YStr GetClassDescription() const override { return "CPropPicture"; }
    // Null when the file did not load.
    const Weve::CBitmapPtr& GetBitmap() const { return m_xBitmap; }

private:
    bool Load(const YStr& p_krFile);

    Weve::CBitmapPtr m_xBitmap;
};
