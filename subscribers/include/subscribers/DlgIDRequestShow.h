// One token request: its metadata, the attribute values it carries, a
// picture attribute when one is selected, its status history, and the
// status changes the operator may make now.
#pragma once

#include "gui/RovDialog.h"
#include "remote/UlvRequest.h"

#include <array>
#include <memory>
#include <vector>

class CRovDoc;
class CUlvClient;
class CUlvVspace;
class ICustomItem;
class QPushButton;

namespace Ui {
class DlgIDRequestShow;
}

class CDlgIDRequestShow : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgIDRequestShow, 1, 0)
    CDlgIDRequestShow(bool readOnly, int requestId, CRovDoc* doc, QWidget* parent);
    ~CDlgIDRequestShow() override;

    const CUlvRequest* Request() const { return m_request.get(); }

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool IsBlueLabel(int id) override { return id == 10191; }

private:
    void LoadRequest();
    void ReleaseRecords();
    void UpdateStatusHistory();
    void UpdateButtons();
    void ChangeStatusTo(CUlvRequest::Action action);
    void OnGridSelect(int32_t item);
    QPushButton* ButtonOf(CUlvRequest::Action action) const;

    std::unique_ptr<Ui::DlgIDRequestShow> m_ui;
    bool m_readOnly;
    int m_requestId;
    std::unique_ptr<CUlvClient> m_client;
    std::unique_ptr<CUlvVspace> m_vspace;
    std::unique_ptr<CUlvRequest> m_request;
    std::array<int, CUlvRequest::kActionCount> m_targets{};
    std::vector<int32_t> m_items;
    std::vector<std::unique_ptr<ICustomItem>> m_custom;
};

// Asks the operator for the reason of a token request's rejection; installed
// for the program at start-up.
void InstallRequestStatusText();
