// The mass personalization of tokens from the token requests registered on
// the server: token model and subscriber profile, the token policies whose
// requests are served, filters and sort criteria, the number of requests,
// the registers, a validity shift and a starting moment. The shift, start
// and card-clearing options are remembered per token model.
#pragma once

#include "requests/TokenBatchCriteria.h"

#include "gui/RovDialog.h"

#include <QDateTime>

#include <array>
#include <chrono>
#include <memory>

class CClientProfile;
class CTokenModel;
class QComboBox;
class QLineEdit;

namespace Ui {
class DlgReqIDBatchConfig;
}

namespace requests {

// A printable model whose cards carry neither chip nor MIFARE.
bool IsGraphicOnly(const CTokenModel& model);

class CDlgReqIDBatchConfig : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqIDBatchConfig, 1, 0)
    static constexpr int kStart = 12324;
    static constexpr char16_t kKey[] = u"Software\\Halvor\\Tarnel\\DATA\\CDlgReqIDBatchConfig";
    static constexpr int kFilters = 4;
    static constexpr int kSorts = 4;

    // A list's chosen entry: its text and position (the id once read, for
    // the model and the profile).
    struct Choice {
        QString text;
        int pos = -1;
    };
    // The five registers, in the order of the checks.
    enum Register { kRegOperations, kRegErrors, kRegCorrect, kRegWrong, kRegReport, kRegisterCount };

    struct DATA {
        QString m_strCbxAModeTokenModel;
        int m_iCbxAModeTokenModel = -1;
        QString m_strCbxClientProfile;
        int m_iCbxClientProfile = -1;
        std::array<Choice, kFilters> m_filterField, m_filterValue;
        std::array<Choice, 2> m_sortField, m_sortOrder;
        int m_iQuantityMode = 0;  // 0 all of the selection, 1 not more than
        int m_iMaxRequests = 0;
        std::array<QString, kRegisterCount> m_registers;
        QString m_strEdOffsetValue;
        int m_iCbxOffsetValidType = -1;
        QString m_strCbxOffsetValidType;
        QString m_strStOffsetValidExample;
        QDateTime m_startDate, m_startTime;
        int m_bBtnClearToken = 0;
        std::vector<int32_t> m_tokenPolicyIds;
        QByteArray m_tokenPolicyWire;  // the ids big-endian, as the server takes them
        QString m_filterText;
        QString m_sortText;
        std::chrono::seconds m_shift{0};
        int64_t m_shiftSeconds = 0;
        std::shared_ptr<const CTokenModel> m_tokenModel;
        int m_bBtnDateStartOnOff = 1;
        int64_t m_tmStart = 0;  // seconds since 1970, UTC
        std::array<int, kFilters> m_filterCounts{};
        int m_expected = 0;
    };

    CDlgReqIDBatchConfig(CRovDoc* doc, QWidget* parent);
    ~CDlgReqIDBatchConfig() override;

    const DATA& Data() const { return m_data; }

public slots:
    void reject() override;
    void done(int result) override;

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadModelSettings();
    void SaveModelSettings();
    void OnModelOrProfileChange();
    void SetDefaultRegisterNames(const QString& folder);
    void ResetCriteria();
    void ResetLowerPart();
    void FillCriteriaFields();
    void OnPolicyRowsChanged();
    void OnFilterField(int n);
    void OnFilterValue(int n);
    void OnSortField(int m);
    void OnSortOrder(int m);
    void OnShiftChanged();
    void OnStart();
    void ToControls();
    bool FromControls();
    bool ReadCriteria();
    void EnableFiles(bool on);
    void UpdateLinks();
    std::vector<int32_t> SelectedPolicies(int* requests) const;
    static int FieldNumber(const QComboBox* fieldList);

    std::unique_ptr<Ui::DlgReqIDBatchConfig> m_ui;
    DATA m_data;
    std::shared_ptr<const ::CClientProfile> m_profile;
    QDateTime m_started;
    bool m_busy = false;
    std::array<QComboBox*, kFilters> m_filterFields{}, m_filterValues{};
    std::array<QComboBox*, kSorts> m_sortFields{}, m_sortOrders{};
    std::array<QLineEdit*, kRegisterCount> m_registerEdits{};
};

} // namespace requests
