// The dialogs of the six publication channel kinds. They share the header,
// the schedule, the retries, the TLS material and the enabling rules; on OK
// the record is checked and sent from the dialog, which stays open when the
// server refuses it.
#pragma once

#include "policies/PubChannel.h"

#include "gui/RovDialog.h"

#include <map>
#include <memory>

class QLabel;
class QWidget;

namespace Ui {
class DlgPubLocal;
class DlgPubFtp;
class DlgPubSmtp;
class DlgPubHttp;
class DlgPubLdap;
class DlgPubAPI;
}

namespace policies {

class CDlgPubChannel : public CRovDialog {
    Q_OBJECT
public:
    // A loaded channel: its identifier and record (modify mode only).
    void SetChannel(int id, const PubChannel& record);
    const PubChannel& Record() const { return m_record; }
    // The new channel's identifier after a successful creation.
    int ChannelId() const { return m_id; }

protected:
    CDlgPubChannel(CRovDoc* doc, bool modify, QWidget* parent, int kind, const QString& className);
    // Called by the derived constructor once its form is set up.
    void Bind();

    void FillDialog() override;
    // The mode and schedule labels are drawn as the other labels of the header.
    bool IsRedLabel(int id) override { return id == 9127 || id == 29718; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WriteControls();
    void ReadControls();
    void UpdateEnabling();
    void OnOK();
    void Browse(PubTlsItem PubChannel::* item, int editId, uint32_t title, bool key);
    void View(PubTlsItem PubChannel::* item, int editId);
    void ReadLdifFile(int editId);
    void EditTag(int editId, const QString& title);
    QString TextOf(int id) const;
    void SetTextOf(int id, const QString& text);
    void EnableRow(int editId, bool on);

    int m_kind;
    int m_id = -1;
    PubChannel m_record;
    std::map<QWidget*, QLabel*> m_labels; // input -> its label
};

class CDlgPubLocal : public CDlgPubChannel {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPubLocal, 1, 0)
    CDlgPubLocal(CRovDoc* doc, bool modify, QWidget* parent = nullptr);
    ~CDlgPubLocal() override;

private:
    std::unique_ptr<Ui::DlgPubLocal> m_ui;
};

class CDlgPubFtp : public CDlgPubChannel {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPubFtp, 1, 0)
    CDlgPubFtp(CRovDoc* doc, bool modify, QWidget* parent = nullptr);
    ~CDlgPubFtp() override;

private:
    std::unique_ptr<Ui::DlgPubFtp> m_ui;
};

class CDlgPubSmtp : public CDlgPubChannel {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPubSmtp, 1, 0)
    CDlgPubSmtp(CRovDoc* doc, bool modify, QWidget* parent = nullptr);
    ~CDlgPubSmtp() override;

private:
    std::unique_ptr<Ui::DlgPubSmtp> m_ui;
};

class CDlgPubHttp : public CDlgPubChannel {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPubHttp, 1, 0)
    CDlgPubHttp(CRovDoc* doc, bool modify, QWidget* parent = nullptr);
    ~CDlgPubHttp() override;

private:
    std::unique_ptr<Ui::DlgPubHttp> m_ui;
};

class CDlgPubLdap : public CDlgPubChannel {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPubLdap, 1, 0)
    CDlgPubLdap(CRovDoc* doc, bool modify, QWidget* parent = nullptr);
    ~CDlgPubLdap() override;

private:
    std::unique_ptr<Ui::DlgPubLdap> m_ui;
};

class CDlgPubAPI : public CDlgPubChannel {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPubAPI, 1, 0)
    CDlgPubAPI(CRovDoc* doc, bool modify, QWidget* parent = nullptr);
    ~CDlgPubAPI() override;

private:
    std::unique_ptr<Ui::DlgPubAPI> m_ui;
};

// The kind's dialog (null for an unknown kind).
std::unique_ptr<CDlgPubChannel> MakePubDialog(int kind, CRovDoc* doc, bool modify, QWidget* parent);

} // namespace policies
