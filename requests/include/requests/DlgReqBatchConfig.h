// The last step before a batch run driven by a batch file: the file, how
// subscriber accounts are registered, which records are processed and the
// run's five registers. The run can start only after the file passed the
// pre-validation against the batch's request builders.
#pragma once

#include "requests/BatchConfig.h"

#include "gui/RovDialog.h"

#include <memory>

class QLineEdit;

namespace Ui {
class DlgReqBatchConfig;
}

namespace requests {

// Typed paths complete from the file system.
void CompletePathsFromFileSystem(QLineEdit* edit);

class CDlgReqBatchConfig : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqBatchConfig, 1, 0)
    static constexpr int kStart = 12324;
    static constexpr int kBack = 12323;

    struct DATA {
        int m_iAccountMode = 0;  // 0 new and existing, 1 new only, 2 existing only
        int m_bBtnSkipDifferent = 0;
        QString m_strBatchFile;
        int m_bBtnFirst = 0;
        int m_iFirst = 0;
        int m_bBtnLast = 0;
        int m_iLast = 0;
        std::array<QString, kRegisterCount> m_registers;
        // The batch file as read (null without a reader).
        std::unique_ptr<IBatchFileReader> m_reader;
        bool m_bValidated = false;
    };

    // builders: borrowed, one per certificate column set of the file; reader:
    // the batch file reader bound to the session and the subscriber profile.
    CDlgReqBatchConfig(bool headerless, int clientProfileId, const std::vector<vocabulary::IdReqInterface*>& builders,
                       CRovDoc* doc, QWidget* parent, std::unique_ptr<IBatchFileReader> reader = nullptr);
    ~CDlgReqBatchConfig() override;

    DATA& Data() { return m_data; }
    int GetClientProfileId() const { return m_profileId; }

    // The pre-validation of the read file; enables the start when it passes.
    bool ValidateBatch();

public slots:
    void reject() override;
    void done(int result) override;

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool IsGreenLabel(int id) override { return id == 22843; }

private:
    void OnBrowseBatchFile();
    void OnBatchFileEdited();
    void ReadBatchFile(const QString& path);
    void OnBatchLoaded();
    void OnBatchPathChanged();
    void SetDefaultRegisterNames(const QString& batchPath);
    void OnBrowseRegister(int reg);
    void UpdateLinks();
    bool FromControls();

    std::unique_ptr<Ui::DlgReqBatchConfig> m_ui;
    bool m_headerless;
    int m_profileId;
    std::vector<vocabulary::IdReqInterface*> m_builders;
    DATA m_data;
    QDateTime m_start;
    std::array<QLineEdit*, kRegisterCount> m_registerEdits{};
};

} // namespace requests
