// The certificate request content page of a token personalization: one tab
// per certificate configuration of the token policy, each with the request
// content its certificate policy defines, filled from the subscriber's data.
#pragma once

#include "gui/RovDialog.h"
#include "vocabulary/IdReqInterface.h"

#include "core/SmartTag.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class CRovDoc;
class CUlvClient;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class DlgReqTokenPolicy;
class DlgReqTokenPolicyBatch;
}

namespace requests {

// The request content of one certificate configuration of a token policy.
class POLICY_TOKEN : public vocabulary::IdReqInterface {
public:
    using IdReqInterface::IdReqInterface;
    ~POLICY_TOKEN() override = default;
};

// Whether the certificate's validity lies within the key's.
bool CertWithinKey(const vocabulary::IdReqInterface& builder);
// Sets the builder's eight moments by the validity rule stored for its
// certificate policy (the full period of the policy when none is stored),
// from now.
void ApplyValidityRule(vocabulary::IdReqInterface& builder, const QDateTime& now);
// An element whose value comes from the subscriber and may not be modified.
bool IsLocked(const vocabulary::IdReqInterface& builder, size_t index);
// Whether the element's value may be edited in its list cell.
bool IsEditableInPlace(const vocabulary::IdReqInterface& builder, size_t index);

class CDlgReqTokenPolicy : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqTokenPolicy, 1, 0)

    struct DATA {
        // Key from, key to, certificate from, certificate to: date and time each.
        std::array<QDateTime, 8> moments;
        int32_t consent = 0;
        std::vector<std::unique_ptr<POLICY_TOKEN>> builders;
        CSmartTag tags;
    };

    CDlgReqTokenPolicy(CUlvClient* subscriber, int32_t tokenPolicyId, int64_t offsetSeconds,
                       std::chrono::seconds offset, const QString& statusText, CRovDoc* doc, QWidget* parent);
    ~CDlgReqTokenPolicy() override;

    DATA& Data() { return m_data; }
    // The request of the token request page shown again: a page shown again
    // keeps its entries, unless the token policy or the offset changed, in
    // which case it loads the configurations of the new ones.
    void SetTokenRequest(int32_t tokenPolicyId, int64_t offsetSeconds, std::chrono::seconds offset,
                         const QString& statusText);
    // The configuration the list shows; -1 when none.
    int CurrentTab() const;
    // Stores the shown configuration and shows another one.
    void SwitchTab(int tab);

    void done(int result) override;
    void reject() override;

protected:
    // The batch page: validity and consent of each configuration only.
    CDlgReqTokenPolicy(int32_t tokenPolicyId, int64_t offsetSeconds, std::chrono::seconds offset,
                       const QString& statusText, CRovDoc* doc, QWidget* parent, const QString& className);

    void FillDialog() override;
    void AfterFill() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Controls {
        QTabBar* tabs;
        QTreeWidget* list;  // null on the batch page
        std::array<QDateTimeEdit*, 8> pickers;
        QCheckBox* consent;
        QProgressBar* progress;
        QLabel* status;
        QPushButton *accept, *back, *cancel;
        QGroupBox* validityGroup;  // the batch page's
        QPushButton *ruleButton, *applyRuleButton;
    };
    void Init();
    void OnConfigureRule();
    void OnApplyRule();
    void EnableByRule();
    bool LoadTab(int tab, const std::vector<int>& entries);
    void FillFromSubscriberAll();
    void ShowPolicy();
    void ShowRows();
    void StorePolicy();
    void ShowRow(QTreeWidgetItem* row, size_t index);
    void EditRow(QTreeWidgetItem* row);
    void OnEndEditValue(QTreeWidgetItem* row, int column);
    void OnAccept();
    void SetStatus(const QString& text);

    std::unique_ptr<Ui::DlgReqTokenPolicy> m_ui;
    std::unique_ptr<Ui::DlgReqTokenPolicyBatch> m_batchUi;
    Controls m_c{};
    CUlvClient* m_subscriber;
    int32_t m_tokenPolicyId;
    int64_t m_offsetSeconds;
    std::chrono::seconds m_offset;
    QString m_statusText;
    POLICY_TOKEN* m_current = nullptr;
    int m_shownTab = -1;
    std::array<bool, 8> m_changed{};
    bool m_filling = false;
    bool m_reload = false;
    bool m_batch = false;
    DATA m_data;
};

// The certificate page of a bulk token personalization: the requested
// validity and the consent of every certificate configuration.
class CDlgReqTokenPolicyBatch : public CDlgReqTokenPolicy {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqTokenPolicyBatch, 1, 0)
    CDlgReqTokenPolicyBatch(int32_t tokenPolicyId, int64_t offsetSeconds, std::chrono::seconds offset,
                            const QString& statusText, CRovDoc* doc, QWidget* parent);
};

} // namespace requests
