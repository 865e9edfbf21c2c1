// The CVC profile page of the profile editor: the holder reference and
// authorization of CV certificates under TR-03110 or CWA 14890.
#pragma once

#include "gui/RovPropertyPage.h"

#include <memory>

namespace Ui {
class PageCVC;
}

namespace editors {

class CSheetNewX509;

class CPageCVC : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CPageCVC, 1, 0)

    struct DATA {
        // Starts at -1, which matches neither code, so a fresh record names no standard; rule that
        // out before treating the value as one of the two.
        int32_t standard = -1;  // 0 TR03110, 1 CWA148900
        int32_t terminalType = -1;
        int32_t profileIdentifier = 0;
        QString terminalTypeText, country, mnemonic, sequence;
        int32_t role = -1;
        QString roleText;
        int32_t encodeExtHeaderList = 0, pukAsPrimitiveDO = 0;
        QString identity, keyUsage;
        int32_t authorizationForm = -1;
        QString appId, roleId, objectId, discretionaryData;
    };

    CPageCVC(int profileId, CRovDoc* doc, CSheetNewX509* sheet);
    // Defined out of line because m_ui points to a type only forward-declared here, and unique_ptr
    // can delete it only where that type is complete.
    ~CPageCVC() override;

    void WriteXml(QString& out) const;
    bool CheckPage();
    bool IsAccepted() const { return m_accepted; }
    void SetAccepted(bool accepted) { m_accepted = accepted; }
    // Refers to the page's own record, so copy it if the values must outlive the page.
    const DATA& Data() const { return m_data; }
    const QString& AccessRights() const { return m_rights; }

    void OnStandard();
    void OnAuthorizationForm();
    void OnTerminalType();
    void OnProfileIdChanged();
    void OnRoleIdChanged();
    void OnCountry();

    // Leaving the page is never refused, whatever the fields hold; CheckPage has to be called
    // separately.
    bool OnKillActive() override { return true; }

protected:
    void FillPage() override;
    bool SaveData() override;
    // Qt calls this for objects the page was installed on as event filter; returning true
    // withholds the event from them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Fail(uint32_t message, class QWidget* focus, bool messageAlways = false);

    std::unique_ptr<Ui::PageCVC> m_ui;
    CSheetNewX509* m_sheet;
    int m_profileId;
    bool m_accepted = false;
    DATA m_data;
    QString m_rights;
};

} // namespace editors
