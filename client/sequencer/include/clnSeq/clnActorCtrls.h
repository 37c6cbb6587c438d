#pragma once
// The editor's four property controls of an actor: its base flags (the
// embedded flag item), its base links (the embedded link item), its start
// placement and its object query. Each reads the actor afresh on every
// request, so the rows show edits made elsewhere.
#include "clnSeq/clnPropCtrl.h"

#include <cstdint>

class CActor;

class CActorPropCtrlFlags : public CPropCtrl
{
public:
    explicit CActorPropCtrlFlags(CActor& p_rxActor) : m_rxActor(p_rxActor) {}
    int32_t GetNumProperties() override;
    PropRowDesc GetProperty(int32_t p_iRow) override;
    // The flag item starts at once, so the object shows the change.
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override;

private:
    CActor& m_rxActor;
};

class CActorPropCtrlLinks : public CPropCtrl
{
public:
    explicit CActorPropCtrlLinks(CActor& p_rxActor) : m_rxActor(p_rxActor) {}
    int32_t GetNumProperties() override;
    PropRowDesc GetProperty(int32_t p_iRow) override;
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override;

private:
    CActor& m_rxActor;
};

class CActorPropCtrlMisc : public CPropCtrl
{
public:
    static constexpr int32_t kiRows = 4;

    explicit CActorPropCtrlMisc(CActor& p_rxActor) : m_rxActor(p_rxActor) {}
    int32_t GetNumProperties() override { return kiRows; }
    PropRowDesc GetProperty(int32_t p_iRow) override;
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override;

private:
    PropRowDesc StartLinkRow() const;
    void AssumeTransform();

    CActor& m_rxActor;
};

class CActorPropCtrlObjQuery : public CPropCtrl
{
public:
    static constexpr int32_t kiRows = 5;

    explicit CActorPropCtrlObjQuery(CActor& p_rxActor) : m_rxActor(p_rxActor) {}
    int32_t GetNumProperties() override { return kiRows; }
    PropRowDesc GetProperty(int32_t p_iRow) override;
    bool SetProperty(int32_t p_iRow, const YStr& p_krText) override;

private:
    CActor& m_rxActor;
};
