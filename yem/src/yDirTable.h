#pragma once
// The 256 directions that one-byte direction codes stand for. Vertex
// decoders read normals from it instead of doing trigonometry per vertex.
#include "yem/yVec.h"

#include <cstdint>

class YDirTable
{
public:
    static const int32_t kiNumEntries = 256;

    // Computes the entries. A static initialiser runs it before main; the
    // table does not change afterwards.
    static void InitAngleTable();

    // All entries, for callers whose index is a byte.
    static const Vec3* GetEntries() { return ms_avEntry; }

    // Tested access: an index outside 0..255 raises "Array bounds exceeded"
    // like safearray does. Windows only.
    static const Vec3& At(int32_t p_iIndex);

private:
    static Vec3 ms_avEntry[kiNumEntries];
};
