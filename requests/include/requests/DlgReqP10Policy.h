// The request content step: the content a certificate policy prescribes
// (X.509 items in a list, or a CV holder reference), filled from the
// subscriber or taken from the input request, and the requested validity.
#pragma once

#include "core/SmartTag.h"
#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"
#include "vocabulary/IdReqInterface.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CRovDoc;
class CUlvClient;
class CSortedListCtrl;
class NewGui_StatusBar;
class QProgressBar;
struct ListEditResult;
class QModelIndex;

namespace Ui {
class DlgReqP10Policy;
}

namespace requests {

class LoadingStages;

class CDlgReqP10Policy : public CRovDialog, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqP10Policy, 1, 0)
    static constexpr int kBack = 12323;
    enum Mode : int { kModeX509 = 1, kModeCv = 2 };
    // List columns.
    enum Column : int { kColPlace, kColLabel, kColType, kColValue, kColCharset, kColFlags };

    struct DATA {
        QString country, mnemonic, sequenceNumber, value;  // CV holder reference
        QDateTime keyFromDate, keyFromTime, keyToDate, keyToTime;
        QDateTime certFromDate, certFromTime, certToDate, certToTime;
        int32_t publish = 0;
        CSmartTag tags;  // the summary and date tags of Accept
    };

    // mode: the policy's format (1 X.509, otherwise CV); fromRequest: the
    // content comes from the request file at inputPath.
    CDlgReqP10Policy(int mode, bool fromRequest, CUlvClient* client, int32_t policyId, const QString& inputPath,
                     const QString& clientDescription, CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgReqP10Policy() override;

    DATA m_data;
    // The request, complete after IDOK; the dialog owns it.
    vocabulary::IdReqInterface* GetRequest() const { return m_request.get(); }
    // Whether every stage of the initialisation gave its part.
    bool IsContentLoaded() const { return m_loaded; }
    bool IsX509() const { return m_mode == kModeX509; }

    bool ColorRow1(ListCellColors& cell) override;
    bool FindEditRow(int& row, int& column, int direction) override;

protected:
    void FillDialog() override;
    void AfterFill() override;
    void reject() override;

private:
    CSortedListCtrl* List() const;
    bool SetUpList();
    bool LoadContent(LoadingStages& stages);
    void FillList();
    void ShowDates();
    void ShowRuleState();
    vocabulary::ReqItem* ItemOfRow(int row) const;
    bool IsLocked(const vocabulary::ReqItem& item) const;
    bool EditableInPlace(int row) const;
    void SetRowValue(int row, const QString& text);
    void RefreshRow(int row);
    void OnBeginEdit(int row, int column);
    void OnEndEdit(ListEditResult* result);
    void OnDoubleClick(const QModelIndex& index);
    void OnRule();
    void OnApplyRule();
    void OnAccept();
    void ReadDates();
    void SetPane(int pane, const QString& text);

    std::unique_ptr<Ui::DlgReqP10Policy> m_ui;
    NewGui_StatusBar* m_status = nullptr;
    QProgressBar* m_loadingBar = nullptr;
    int m_mode;
    bool m_fromRequest;
    CUlvClient* m_client;
    int32_t m_policyId;
    QString m_inputPath;
    QString m_description;
    std::unique_ptr<vocabulary::IdReqInterface> m_request;
    bool m_loaded = false;
};

} // namespace requests
