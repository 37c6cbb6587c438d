#pragma once
// The compiled script archive (".zbc"): a gzip file holding the version, the
// host's components (data that must match for the archive to be usable, e.g.
// the list of source files) and the program of one process. A file that
// fails any check is refused with a log line; the host then compiles the
// sources instead.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;
class CZSLProcess;

// Host data stored in the archive header.
class CArchiveComponent
{
public:
    virtual ~CArchiveComponent() = default;
    virtual uint32_t GetID() const = 0;
    // Writing: writes the data. Reading: reads it and answers whether the
    // archive fits the host.
    virtual bool DoArc(YArc& p_rxArc) = 0;
};

// The client's component: the script source files the program was compiled
// from, in the order the host collected them.
class CSourceListComponent : public CArchiveComponent
{
public:
    // "ScFL" in file order.
    static constexpr uint32_t kiID = 0x4C466353;

    explicit CSourceListComponent(const DynArray<YStr>& p_krFiles) : m_vsFiles(p_krFiles) {}

    uint32_t GetID() const override { return kiID; }
    // Reading accepts only the same names in the same order.
    bool DoArc(YArc& p_rxArc) override;

private:
    DynArray<YStr> m_vsFiles;
};

using CArchiveComponentList = DynArray<CArchiveComponent*>;

namespace ZslArchive {
constexpr uint32_t kiVersion = 9;
constexpr int32_t kiGzLevel = 2;

// Writes the version, the components and the process's program. False when
// the file cannot be created or written.
bool Save(CZSLProcess& p_rxProcess, const char* p_pkFileName, const CArchiveComponentList& p_krComponents);

// Reads an archive into a process that has its native classes registered and
// no program yet (one that holds a program is reset before the program part
// is read). False when the file is missing, of another version or refused by
// a component (process untouched), or when the program part was compiled
// against other native classes, is damaged or truncated (process reset to an
// empty program; the last error tells why).
bool Load(CZSLProcess& p_rxProcess, const char* p_pkFileName, const CArchiveComponentList& p_krComponents);
}  // namespace ZslArchive
