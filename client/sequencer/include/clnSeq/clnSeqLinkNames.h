#pragma once
// The display names of link points, by graphic class code and link code,
// from the link-names file (group "LinkNames", one group per class).
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>

namespace cln {

inline constexpr const char* kpkSeqLinkNamesFile = "/Data/Base/Scripts/Game/sequencer/links.txt";

class CSeqLinkNames
{
public:
    // False (logged) when the text does not parse; the names stay empty.
    bool LoadText(const char* p_pkText);
    // Empty when the class or the link has no name.
    YStr GetName(uint32_t p_dwClass, uint32_t p_dwLink) const;
    // A node of the file by path ("LinkedGraphics"); null when absent.
    const CPropDB::CNode* FindNode(const char* p_pkPath) const;

    // The one table of the program, loaded from the data root's file on
    // first use; a failed load is logged and not tried again.
    static CSeqLinkNames& Shared();

private:
    CPropDB m_xNames;
};

// A four-character code as its four characters.
YStr SeqCodeText(uint32_t p_dwCode);

}  // namespace cln
