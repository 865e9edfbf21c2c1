// How the session's connection was made and who is logged in, with the
// server's, the CA's and the virtual space's KA certificates to look at.
#pragma once

#include "gui/RovDialog.h"

#include "core/DynBuff.h"

#include <QString>

#include <map>
#include <memory>

class CRovDoc;
class QTemporaryFile;

namespace Ui {
class DlgInfoBrixUser;
}

struct SessionInfo {
    std::map<int, QString> texts;  // by control
    bool hsm = false;              // the token group is checked
    bool p12 = false;              // the PKCS#12 group is checked
    QString serverCertFile, caCertFile;
};

// What the dialog shows of the document's session.
SessionInfo ReadSessionInfo(CRovDoc& doc);

class CDlgInfoBrixUser : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInfoBrixUser, 1, 0)
    CDlgInfoBrixUser(CRovDoc* doc, QWidget* parent);
    ~CDlgInfoBrixUser() override;

protected:
    void FillDialog() override;
    bool IsBlueLabel(int id) override;

private:
    void ShowKaCertificate();

    std::unique_ptr<Ui::DlgInfoBrixUser> m_ui;
    SessionInfo m_info;
    CDynBuff m_kaCert;
    int m_kaCertLength = 0;
    // The KA certificate's file lives as long as the dialog, so the viewer can read it.
    std::unique_ptr<QTemporaryFile> m_kaFile;
};
