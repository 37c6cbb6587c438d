#pragma once
// An actor's face animations: the lip-sync description from the sequence's
// settings, the time source the builder reads (the sequence's start and
// length, the actor's expressions) and the builder working on both.
#include "veskLogic/veskFaceAnimBuilder.h"
#include "veskLogic/veskLipSyncDesc.h"
#include "yem/yPropDB.h"

#include <cstdint>

class CActor;

class CActorFace final : public Vesk::CFaceAnalyzer
{
public:
    explicit CActorFace(const CActor& p_krActor) : m_pkActor(&p_krActor) {}
    CActorFace(const CActorFace&) = delete;
    CActorFace& operator=(const CActorFace&) = delete;

    // The node "LipSyncSetup" of the settings; without it the description
    // stays empty (logged).
    void ReadSetup(const CPropDB& p_krSettings);
    Vesk::CFaceAnimBuilder& GetBuilder() { return m_xBuilder; }

    double GetStartTime() override;
    float GetLength() override;
    int32_t GetExpressionAt(double p_fTime) override;

private:
    const CActor* m_pkActor;
    Vesk::LipSyncDesc m_xDesc;
    Vesk::CFaceAnimBuilder m_xBuilder{&m_xDesc, this};
};
