// The earlier versions of a subscriber's data beside the current data,
// attribute by attribute, with the subscriber's picture for both.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

class CRovDoc;
class CUlvClient;
class CUlvHistClient;
class QTreeWidget;

namespace Ui {
class DlgClientHist;
}

class CDlgClientHist : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgClientHist, 1, 0)

    CDlgClientHist(int clientId, CRovDoc* doc, QWidget* parent);
    ~CDlgClientHist() override;

    QTreeWidget* Versions() const;
    QTreeWidget* Comparison() const;
    void ChooseVersion(int row);

protected:
    void FillDialog() override;

private:
    void OnVersionChanged();
    void OnComparisonChanged();
    void ShowPicture(int which, const QByteArray& bytes);

    std::unique_ptr<Ui::DlgClientHist> m_ui;
    int m_clientId;
    std::unique_ptr<CUlvClient> m_client;
    std::unique_ptr<CUlvHistClient> m_hist;
    int m_histRow = -1;
    int m_histId = -1;
    QString m_currentCaption, m_historicCaption;
};
