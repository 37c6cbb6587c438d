#pragma once
// The program's settings in four layered property databases, and the
// standard folders that save games, profiles, captures and temporary files
// live in.
#include "yem/DynArray.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>

// windows.h maps these names to their ANSI functions; here they are the
// configuration's own members.
#ifdef GetTempPath
#undef GetTempPath
#endif
#ifdef GetTempFileName
#undef GetTempFileName
#endif

// The company's name word ("Quillmarsh"): the settings folders above the
// product's. A constant, so static initialisers may ask for it too.
const char* GetCompanyName();

class YConfig
{
public:
    static constexpr int32_t kiNumLayers = 4;
    // Searched first, and written when no layer is named.
    static constexpr int32_t kiUserLayer = 3;
    // Layer argument: search 3, 2, 1, 0 for reading, layer 3 for writing.
    static constexpr int32_t kiAnyLayer = -1;

    using OutputFunc = void (*)(const char* p_pkText);
    // Creates the folder and those above it; true when it exists at the end.
    using MakeFolderFunc = bool (*)(const char* p_pkPath);
    // Expands the environment variables written %NAME%.
    using ExpandFunc = YStr (*)(const YStr& p_krText);

    // Separators "/" and a final "/"; an empty path stays empty.
    static YStr FolderForm(const YStr& p_krPath);

    // The platform's folders the configuration's folders are formed from.
    // Either separator; a final one is optional.
    struct CBaseFolders
    {
        YStr m_sProgramFiles;
        YStr m_sCommonAppData;
        YStr m_sUserAppData;
        YStr m_sDocuments;
        YStr m_sTemp;
    };

    // One settings file and its tree.
    class CLayer
    {
    public:
        bool IsModified() const { return m_bModified || m_xDB.IsModified(); }
        void ClearModified();
        // Writes the file when modified, creating its folder first. The
        // modified flags are cleared only once the file is written; a
        // failure is reported to p_pfWarn and keeps them.
        bool Save(MakeFolderFunc p_pfMakeFolder, OutputFunc p_pfWarn);
        // Drops unsaved changes and loads the file again; a missing file
        // gives an empty tree.
        void Reload();

        bool m_bModified = false;
        CPropDB m_xDB;
        YStr m_sPath;
    };

    // Forms the folders and layer paths below the base folders and loads
    // the four settings files. p_pfMakeFolder creates the folders that saving
    // and temporary files need (null: none are created); p_pfWarn receives
    // save failures (null: not reported).
    YConfig(const CBaseFolders& p_krBase, const char* p_pkCompany, const char* p_pkProduct,
            MakeFolderFunc p_pfMakeFolder = nullptr, OutputFunc p_pfWarn = nullptr);
    // Saves the modified layers unless SetSaveAtExit(false) was called.
    ~YConfig();
    YConfig(const YConfig&) = delete;
    YConfig& operator=(const YConfig&) = delete;

    // The program's configuration, built on the first call from the shell's
    // folders (redirected by the ".paths" file) and saved at exit. (Windows)
    static YConfig& GetGlobal();
    // The shell's folders in folder form, after the ".paths" file beside the
    // executable has redirected them. (Windows)
    static CBaseFolders PlatformFolders();
    // ExpandEnvironmentStrings; the text unchanged when it cannot expand.
    // (Windows)
    static YStr ExpandEnvironment(const YStr& p_krText);

    // Applies a ".paths" file: lines "key = value" where the keys
    // "appglobaldata", "appuserdata" and "userappdoc" (any case) redirect the
    // common application-data, user application-data and documents folders.
    // In a value "%BINPATH%" stands for the executable's folder, then
    // p_pfExpand (if any) expands variables, and "." and ".." are resolved.
    // Blank lines, "#" comments, lines without "=" and lines longer than
    // kiMaxPathsLine are skipped. A missing file changes nothing.
    static constexpr int32_t kiMaxPathsLine = 1023;
    static void LoadPathsFile(const char* p_pkFile, const YStr& p_krExeFolder, ExpandFunc p_pfExpand,
                              CBaseFolders& po_rxFolders);

    // While on, the GetSet operations create no missing keys and return the
    // caller's default. Off at start.
    static void SetNoCreate(bool p_bNoCreate);
    static bool GetNoCreate();

    // The key's node in the named layer or, for kiAnyLayer, in the first of
    // layers 3..0 that has it. When absent and p_bCreate is set, it is
    // created in the named layer (layer 3 for kiAnyLayer), which is then
    // marked modified. Null for a null or empty key, an invalid layer or a
    // path the database refuses.
    CPropDB::CNode* FindNode(const char* p_pkKey, int32_t p_iLayer, bool p_bCreate, bool* po_pbExisted = nullptr);
    CPropDB::CNode* GetNode(const char* p_pkKey, int32_t p_iLayer = kiAnyLayer, bool p_bCreate = false);
    bool Exists(const char* p_pkKey);

    // The node's text (atoi, atof, atoi != 0), else the default; nothing is
    // created. A null default text gives the empty text.
    YStr GetS(const char* p_pkKey, const char* p_pkDefault = nullptr, int32_t p_iLayer = kiAnyLayer);
    int32_t GetI(const char* p_pkKey, int32_t p_iDefault = 0, int32_t p_iLayer = kiAnyLayer);
    float GetF(const char* p_pkKey, float p_fDefault = 0.0f, int32_t p_iLayer = kiAnyLayer);
    bool GetB(const char* p_pkKey, bool p_bDefault = false, int32_t p_iLayer = kiAnyLayer);
    // Choices are one text split at ",". The index of the first choice equal
    // to the key's text, case ignored; else the default clamped into
    // 0..number of choices.
    int32_t GetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iDefault, int32_t p_iLayer = kiAnyLayer);

    // Store into the named layer (layer 3 for kiAnyLayer), creating the key;
    // the layer is marked modified only when the text changes. False when
    // nothing could be stored (bad key, layer or choice index).
    bool SetS(const char* p_pkKey, const char* p_pkText, int32_t p_iLayer = kiAnyLayer);
    bool SetI(const char* p_pkKey, int32_t p_iValue, int32_t p_iLayer = kiAnyLayer);
    bool SetF(const char* p_pkKey, float p_fValue, int32_t p_iLayer = kiAnyLayer);
    bool SetB(const char* p_pkKey, bool p_bValue, int32_t p_iLayer = kiAnyLayer);
    bool SetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iIndex, int32_t p_iLayer = kiAnyLayer);

    // As the Get operations, but a missing key is created holding the
    // default ("%d", "%f", "1"/"0") unless the no-create switch is on.
    YStr GetSetS(const char* p_pkKey, const char* p_pkDefault, int32_t p_iLayer = kiAnyLayer);
    int32_t GetSetI(const char* p_pkKey, int32_t p_iDefault, int32_t p_iLayer = kiAnyLayer);
    float GetSetF(const char* p_pkKey, float p_fDefault, int32_t p_iLayer = kiAnyLayer);
    double GetSetD(const char* p_pkKey, double p_fDefault, int32_t p_iLayer = kiAnyLayer);
    bool GetSetB(const char* p_pkKey, bool p_bDefault, int32_t p_iLayer = kiAnyLayer);
    // A created key takes the choice at the default index; a default that is
    // no valid index creates nothing.
    int32_t GetSetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iDefault, int32_t p_iLayer = kiAnyLayer);

    // The names of the key's children in order (cleared first; empty when
    // the key is absent).
    void GetList(const char* p_pkKey, DynArray<YStr>& po_rxNames, int32_t p_iLayer = kiAnyLayer);

    // Layer access; kiAnyLayer means layer 3, other invalid layers give null
    // or false and change nothing.
    CPropDB* GetDB(int32_t p_iLayer);
    const YStr& GetLayerPath(int32_t p_iLayer) const;
    void SetModified(int32_t p_iLayer);
    void ClearModified(int32_t p_iLayer);
    bool IsModified(int32_t p_iLayer) const;

    // Saves every modified layer; true when all of them were written.
    bool Save();
    // Off for a program path that must leave the settings files as they
    // were, whatever is changed later (the log's own keys at exit among
    // them). On at start.
    void SetSaveAtExit(bool p_bSave) { m_bSaveAtExit = p_bSave; }
    void Reload();

    // The folders, separators "/", each ending in "/".
    const YStr& GetGlobalCompanyPath() const { return m_sGlobalCompany; }
    const YStr& GetUserCompanyPath() const { return m_sUserCompany; }
    const YStr& GetUserProductPath() const { return m_sUserProduct; }
    const YStr& GetDocumentsPath() const { return m_sDocuments; }
    const YStr& GetDocumentsProductPath() const { return m_sDocumentsProduct; }
    const YStr& GetProgramProductPath() const { return m_sProgramProduct; }
    const YStr& GetTempPath() const { return m_sTemp; }

    // The temporary folder, created first, joined with the name; the name
    // cannot leave the folder (empty result when it tries or the folder
    // cannot be made).
    YStr GetTempFileName(const char* p_pkName);
    // Creates a new empty file "temp_" + a new id + ".tmp" in the temporary
    // folder, so that no other writer gets the same name, and returns its
    // path; empty when none could be made. (Windows)
    YStr GetUniqueTempFileName();

private:
    CLayer* LayerAt(int32_t p_iLayer);
    const CLayer* LayerAt(int32_t p_iLayer) const;
    // Layer 3 for kiAnyLayer, else the layer as given (checked by LayerAt).
    static int32_t WriteLayer(int32_t p_iLayer);
    bool MakeTempFolder();
    // Finds or (unless the switch is on) creates the key; po_rbCreated tells
    // whether the caller must store the default.
    CPropDB::CNode* FindForGetSet(const char* p_pkKey, int32_t p_iLayer, bool p_bMayCreate, bool& po_rbCreated);

    CLayer m_vxLayers[kiNumLayers];
    YStr m_sGlobalCompany;
    YStr m_sUserCompany;
    YStr m_sUserProduct;
    YStr m_sDocuments;
    YStr m_sDocumentsProduct;
    YStr m_sProgramProduct;
    YStr m_sTemp;
    MakeFolderFunc m_pfMakeFolder;
    OutputFunc m_pfWarn;
    bool m_bSaveAtExit = true;

    static bool ms_bNoCreate;
};

// The configuration for scripts: every key is the prefix followed directly by
// the key given, and every operation works on all layers (writes go to
// layer 3).
class CConfig
{
public:
    // Over the global configuration. (Windows)
    explicit CConfig(const char* p_pkPrefix = nullptr);
    CConfig(const char* p_pkPrefix, YConfig& p_rxConfig);

    // Backslashes become "/" and a final "/" is added; empty stays empty.
    void SetPath(const char* p_pkPrefix);
    const YStr& GetPath() const { return m_sPrefix; }

    bool Exists(const char* p_pkKey);
    YStr GetS(const char* p_pkKey, const char* p_pkDefault);
    bool SetS(const char* p_pkKey, const char* p_pkText);
    YStr GetSetS(const char* p_pkKey, const char* p_pkDefault);
    int32_t GetI(const char* p_pkKey, int32_t p_iDefault);
    bool SetI(const char* p_pkKey, int32_t p_iValue);
    int32_t GetSetI(const char* p_pkKey, int32_t p_iDefault);
    float GetF(const char* p_pkKey, float p_fDefault);
    bool SetF(const char* p_pkKey, float p_fValue);
    float GetSetF(const char* p_pkKey, float p_fDefault);
    bool GetB(const char* p_pkKey, bool p_bDefault);
    bool SetB(const char* p_pkKey, bool p_bValue);
    bool GetSetB(const char* p_pkKey, bool p_bDefault);
    int32_t GetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iDefault);
    bool SetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iIndex);
    int32_t GetSetE(const char* p_pkKey, const char* p_pkChoices, int32_t p_iDefault);
    void GetList(const char* p_pkKey, DynArray<YStr>& po_rxNames);

private:
    YStr KeyOf(const char* p_pkKey) const;

    YStr m_sPrefix;
    YConfig& m_rxConfig;
};
