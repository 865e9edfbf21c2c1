// Everything the server holds for one subscriber: token requests,
// certificates and tokens, each list with its actions.
#pragma once

#include "gui/Commands.h"
#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CRovDoc;
class QMenu;

namespace Ui {
class DlgTokenObject;
}

namespace personalization {

class CTokenStatusList;

// Opens the contents of a token or edition (the token contents dialog):
// document, read-only flag, identifier, the further value. Until one is set
// the contents commands say they are not available.
using TokenContentsOpener = std::function<void(CRovDoc&, bool, int32_t, int32_t, QWidget*)>;
void SetTokenContentsOpener(TokenContentsOpener opener);
void OpenTokenContents(CRovDoc& doc, bool readOnly, int32_t id, int32_t value, QWidget* parent);

class CDlgTokenObject : public CRovDialog, public CRovDlgListInterface {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgTokenObject, 1, 0)

    CDlgTokenObject(CRovDoc* doc, bool readOnly, int32_t clientId, QWidget* parent);
    ~CDlgTokenObject() override;

    gui::CCmdTarget& Commands() { return m_cmd; }
    // The right-click menu of a list (0 requests, 1 certificates, 2 tokens)
    // or the token status menu (3); the caller owns it.
    QMenu* BuildMenu(int which);
    int32_t SelectedTokenId() const { return m_tokenId; }

    bool ColorRow1(ListCellColors& cell) override;
    bool ColorRow2(ListCellColors& cell) override;
    bool ColorRow3(ListCellColors& cell) override;

public slots:
    void accept() override;
    void reject() override;

protected:
    void FillDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadRequests();
    void LoadCerts();
    void LoadTokens();
    void OnRequestSelection();
    void OnCertSelection();
    void OnTokenSelection();
    void ChangeTokenStatus(int command);
    void ChangeDistribution();
    void SaveLayouts();
    void RegisterCommands();
    void ShowMenu(int which, const QPoint& global);
    int CertStatus() const;

    std::unique_ptr<Ui::DlgTokenObject> m_ui;
    std::unique_ptr<CTokenStatusList> m_requests, m_certs, m_tokens;
    gui::CCmdTarget m_cmd;
    bool m_readOnly;
    int32_t m_clientId;
    int m_requestRow = -1, m_certRow = -1, m_tokenRow = -1;
    int32_t m_tokenId = 0;
    std::array<bool, 6> m_allowed{}; // commands 1331 to 1336
};

} // namespace personalization
