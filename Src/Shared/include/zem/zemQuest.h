#pragma once
// Quests: attribute sets of text values under a 16-byte id, so that their
// changes travel in the attribute sets' change form ("SGameCmd" 53).
#include "yem/yEvtSource.h"
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemScriptLives.h"

#include <cstdint>
#include <memory>
#include <vector>

class YArc;

namespace ZEM {

class CQuestMgr;

class CQuest : public CGameAttribs
{
public:
    // Visible, accomplished and unaccomplishable exist, all false.
    explicit CQuest(const CGuid& p_krGuid = CGuid());

    // int32 0 (ignored when read), the guid, the persistent attribute form.
    // Reading commits the guid only when the whole form arrived.
    void DoYArc(YArc& p_rxArc) override;

    const CGuid& GetGuid() const { return m_xGuid; }
    void SetGuid(const CGuid& p_krGuid) { m_xGuid = p_krGuid; }
    CQuestMgr* GetOwner() const { return m_pxOwner; }
    void SetOwner(CQuestMgr* p_pxOwner) { m_pxOwner = p_pxOwner; }

    YStr GetName() const { return GetValue("name"); }
    void SetName(const YStr& p_krName) { SetValue("name", p_krName); }
    YStr GetGroup() const { return GetValue("group"); }
    void SetGroup(const YStr& p_krGroup) { SetValue("group", p_krGroup); }
    bool IsMainQuest() const { return GetValueBool("mainquest"); }
    void SetMainQuest(bool p_bOn) { SetValue("mainquest", p_bOn); }

    // The three flags notify the owner only when they change.
    bool IsVisible() const { return GetValueBool("visible"); }
    void SetVisible(bool p_bOn) { SetFlag("visible", p_bOn); }
    bool IsAccomplished() const { return GetValueBool("accomplished"); }
    void SetAccomplished(bool p_bOn) { SetFlag("accomplished", p_bOn); }
    bool IsUnaccomplishable() const { return GetValueBool("unaccomplishable"); }
    void SetUnaccomplishable(bool p_bOn) { SetFlag("unaccomplishable", p_bOn); }

    // The owner's text for "_<name>_Headline" when it knows one, else the
    // stored "headline"; likewise for the additional info.
    YStr GetHeadline() const;
    void SetHeadline(const YStr& p_krText) { SetValue("headline", p_krText); }
    YStr GetAdditionalInfo() const;
    void SetAdditionalInfo(const YStr& p_krText) { SetValue("additionalInfo", p_krText); }
    YStr GetDescription() const { return GetValue("description"); }
    void SetDescription(const YStr& p_krText) { SetValue("description", p_krText); }

    int32_t GetBoniEasy() const { return GetValueInt("boni_easy"); }
    void SetBoniEasy(int32_t p_iValue) { SetValue("boni_easy", p_iValue); }
    int32_t GetBoniMiddle() const { return GetValueInt("boni_middle"); }
    void SetBoniMiddle(int32_t p_iValue) { SetValue("boni_middle", p_iValue); }
    int32_t GetBoniHard() const { return GetValueInt("boni_hard"); }
    void SetBoniHard(int32_t p_iValue) { SetValue("boni_hard", p_iValue); }
    bool GetImageSelected() const { return GetValueBool("image_selected"); }
    void SetImageSelected(bool p_bOn) { SetValue("image_selected", p_bOn); }
    YStr GetImagePath() const { return GetValue("image_path"); }
    void SetImagePath(const YStr& p_krPath) { SetValue("image_path", p_krPath); }

    void Dump() const;

    // A new sequential id; the null guid when none can be made (always
    // without Windows, with a log line).
    static CGuid NewGuid();

    // Script wrappers of the quest report VM error 4 once it is gone.
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }

private:
    void SetFlag(const char* p_pkKey, bool p_bOn);
    YStr LookUpOr(const char* p_pkSuffix, const char* p_pkKey) const;

    CQuestMgr* m_pxOwner = nullptr;
    CGuid m_xGuid;
    CRecordLife m_xScriptLife;
};

class CQuestMgr : public CEvtSource
{
public:
    CQuestMgr() = default;
    ~CQuestMgr() override;

    virtual void Reset();
    virtual void RemoveQuest(const CGuid& p_krGuid);
    // Exchanges attributes, owners and ids of two quests when both exist.
    virtual void SwapQuests(const CGuid& p_krA, const CGuid& p_krB);
    virtual void OnQuestChanged(CQuest& p_rxQuest);
    // The shared manager knows no texts: the key comes back and the result
    // is false.
    virtual bool LookUpText(const YStr& p_krKey, YStr& po_rsText) const;

    CQuest* GetQuest(const CGuid& p_krGuid) const;
    // Null outside 0..count-1.
    CQuest* GetQuest(int32_t p_iIndex) const;
    // Exact, case-sensitive name.
    CQuest* GetQuest(const YStr& p_krName) const;
    CQuest* NewQuestRef();
    CQuest* NewQuestRef(const CGuid& p_krGuid);
    int32_t NumQuests() const { return static_cast<int32_t>(m_vxQuests.size()); }
    int32_t FindQuestIndex(const CGuid& p_krGuid) const;

    // "SGameCmd" 53: the changes of the quest the block names, created when
    // unknown. The payload is checked whole on a scratch set first, so a
    // damaged one changes nothing. The quest, or null.
    CQuest* ReadQuestChanges(const CMsgBlock& p_krBlock, bool p_bSettle);

private:
    std::vector<std::unique_ptr<CQuest>> m_vxQuests;
};

}  // namespace ZEM
