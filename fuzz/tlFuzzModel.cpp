/*
 * Builds one attribute key manager from a property text on first use and gives the "PLYR" type
 * value that goes with its keys.
 */
#include "tlFuzzModel.h"

#include "yem/yFourCC.h"
#include "yem/yPropDB.h"

namespace tlfuzz {

namespace {

const char* const kpkModelKeys = R"(Root {
	categories = 'pos stats misc'
	attribs {
		hp { type = 'int' default = '100' flags = 'stats' }
		speed { type = 'float' flags = 'pos' }
	}
	PLYR {
		attribs {
			name { type = 'string' flags = 'misc' }
			alive { type = 'bool' default = '1' flags = 'misc' }
			born { type = 'gametime' flags = 'misc' }
		}
	}
}
)";

}  // namespace

ZEM::CTypedFixKeyMgr& ModelKeyMgr()
{
    // Held by a pointer that is not deleted, so it outlasts the destructors of other statics.
    static ZEM::CTypedFixKeyMgr* ps_pxMgr = [] {
        auto* pxMgr = new ZEM::CTypedFixKeyMgr;
        CPropDB xDB;
        xDB.LoadFromString(kpkModelKeys);
        pxMgr->LoadFromDB(xDB, "attribs_def.txt");
        return pxMgr;
    }();
    return *ps_pxMgr;
}

uint32_t ModelAttribType()
{
    return CFourCC("PLYR").GetValue();
}

}  // namespace tlfuzz
