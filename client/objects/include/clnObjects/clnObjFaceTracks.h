#pragma once
// The face-track list of a client object's graphic instance, which the
// face animation builder fills: it is the instance's part list, so the
// record added for a track sits at that track's index in the controller.
#include "clnObjects/clnClntHndl.h"
#include "veskLogic/veskFaceAnimBuilder.h"

#include <cstdint>

namespace cln {

class CObjFaceTracks final : public Vesk::IFaceAnimSet
{
public:
    // The object is looked up on every call: a vanished object or one
    // without graphic instance has an empty list that takes nothing.
    void Bind(CClntHndl p_xObj) { m_xObj = p_xObj; }

    int32_t NumAnims() const override;
    // Refused for a record that is none of the object's description's.
    bool AddAnim(const Vesk::CGFXAnimBinding* p_pkAnim) override;
    void Clear();

private:
    CClntHndl m_xObj;
};

}  // namespace cln
