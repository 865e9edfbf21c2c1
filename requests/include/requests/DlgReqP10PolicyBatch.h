// The step of a batch issue that fixes the validity of the keys and
// certificates of every request of the batch and the subscribers' consent to
// publication; it owns the batch's request builder.
#pragma once

#include "requests/BatchValidity.h"

#include "core/SmartTag.h"
#include "gui/RovDialog.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;

namespace Ui {
class DlgReqP10PolicyBatch;
}

namespace requests {

class CDlgReqP10PolicyBatch : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqP10PolicyBatch, 1, 0)
    static constexpr int kBack = 12323;

    struct DATA {
        // Key start date, key start time, key end date, key end time, and the
        // same for the certificate.
        std::array<QDateTime, 8> m_values;
        int m_bBtnPublish = 0;
        // The builder of this dialog (not owned), for the batch configuration.
        std::vector<vocabulary::IdReqInterface*> m_builders;
        CSmartTag m_tags;
    };

    CDlgReqP10PolicyBatch(int policyId, const QString& policyName, const QString& title, CRovDoc* doc, QWidget* parent);
    ~CDlgReqP10PolicyBatch() override;

    const DATA& Data() const { return m_data; }
    // The request builder, null until the policy was fully loaded.
    POLICY_P10_BATCH* Builder() const { return m_ready ? m_builder.get() : nullptr; }

    bool FillDatesByRule(vocabulary::IdReqInterface* builder);
    [[nodiscard]] bool SetValidityTexts(vocabulary::IdReqInterface* builder);

public slots:
    void done(int result) override;

protected:
    void FillDialog() override;
    void AfterFill() override;
    void showEvent(QShowEvent* event) override;

private:
    void OnRuleConfig();
    void OnRuleFill();
    void OnNext();
    void BuilderToPickers();
    void RecordToPickers();
    void SetPickers(const std::array<QDateTime, 8>& values);

    std::unique_ptr<Ui::DlgReqP10PolicyBatch> m_ui;
    int m_policyId;
    QString m_policyName;
    QString m_title;
    DATA m_data;
    std::unique_ptr<POLICY_P10_BATCH> m_builder;
    bool m_ready = false;
    QLabel* m_pane = nullptr;
    QProgressBar* m_loadingBar = nullptr;
};

} // namespace requests
