// The first page of a token personalization: token policy, token model,
// feed method, validity offset and the two advanced options, checked
// against each other when the operator goes on.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <vector>

class CRovDoc;
class CTokenModel;
class CTokenPolicy;
class CUlvClient;

namespace Ui {
class DlgReqToken;
}

namespace requests {

// The page's end codes besides IDCANCEL.
inline constexpr int kPageBack = 12323;
inline constexpr int kPageNext = 12324;

// The first handle of a policy that the model's map gives no slot: a handle
// index outside the map or mapped to -1. The map is not changed.
struct UnmappedHandle {
    bool object = false;  // an object handle, else a certificate handle
    int index = -1;       // handle - 1
};
std::optional<UnmappedHandle> FindUnmappedHandle(const std::map<int, int>& handleMap,
                                                 const std::vector<int32_t>& certHandles,
                                                 const std::vector<int32_t>& objectHandles);

class CDlgReqToken : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqToken, 1, 0)

    struct DATA {
        QString m_strCbxTokenPolicy;
        int32_t m_iCbxTokenPolicy = -1;
        QString m_strCbxTokenModel;
        int32_t m_iCbxTokenModel = -1;
        QString m_strCbxCardType;
        int32_t m_iCbxCardType = -1;
        QString m_strEdOffsetValue;
        int32_t m_iCbxOffsetValidType = -1;
        QString m_strCbxOffsetValidType;
        QString m_strStOffsetValidExample;
        int32_t m_bBtnClearToken = 0;
        int32_t m_bBtnInitToken = 0;
        QString m_strClientText, m_strLinkedText;
        std::map<int, int> m_handleMap;
        std::vector<int32_t> m_certHandles, m_objectHandles;
        std::chrono::seconds m_offsetSpan{0};
        int64_t m_offsetSeconds = 0;
        std::shared_ptr<const CTokenModel> m_model;
        std::shared_ptr<const CTokenPolicy> m_policy;

        // Where the values are remembered, and whether with the feed method.
        QString m_settingsKey = QStringLiteral("CDlgReqToken");
        bool m_withFeed = true;

        // The remembered values: the policy, then the values kept under it.
        void LoadSettings();
        void LoadPolicySettings(int32_t policyId);
        void SaveSettings() const;
    };

    CDlgReqToken(bool additional, CUlvClient* subscriber, CRovDoc* doc, bool hideBack, QWidget* parent);
    ~CDlgReqToken() override;

    DATA& Data() { return m_data; }
    const DATA& Data() const { return m_data; }
    bool IsAdditional() const { return m_additional; }

    void done(int result) override;
    // Closing the window is Cancel, without a question.
    void reject() override;

protected:
    // The batch page: no subscriber, no feed method, models fit for bulk work.
    CDlgReqToken(int32_t profileId, CRovDoc* doc, bool hideBack, QWidget* parent, const QString& className);

    void FillDialog() override;
    void AfterFill() override;

private:
    void Init();
    bool FillPolicies();
    bool FillModels();
    // Controls to the record; with messages the checks of Next.
    bool TakeValues();
    void ShowValues();
    void OnPolicyChanged();
    void OnModelChanged();
    void OnOffsetChanged();
    void OnNext();
    void OnBack();
    void OnCancel();
    void ShowOffsetSeconds();
    bool AdvancedOptions() const;

    std::unique_ptr<Ui::DlgReqToken> m_ui;
    bool m_additional;
    CUlvClient* m_subscriber;
    bool m_hideBack;
    bool m_kaCertAvailable = false;
    bool m_archivesKeys = false;
    bool m_handlesFailed = false;
    bool m_batch = false;
    int32_t m_profileId = 0;
    DATA m_data;
};

// The first page of a bulk token personalization of a batch of subscribers
// of one subscriber profile.
class CDlgReqTokenBatchMain : public CDlgReqToken {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqTokenBatchMain, 1, 0)
    CDlgReqTokenBatchMain(int32_t profileId, CRovDoc* doc, bool hideBack, QWidget* parent);
};

} // namespace requests
