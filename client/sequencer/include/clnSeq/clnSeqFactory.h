#pragma once
// Kind numbers to new items: what a sequence file or the editor asks for.
#include <cstdint>
#include <memory>

class CSeqGlobalItem;
class CSeqItem;

namespace cln {

// Null (logged) for a kind outside the table or one not built yet.
std::unique_ptr<CSeqItem> NewSeqItem(int32_t p_iKind);
std::unique_ptr<CSeqGlobalItem> NewSeqGlobalItem(int32_t p_iKind);

}  // namespace cln
