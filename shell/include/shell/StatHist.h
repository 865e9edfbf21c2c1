// The history of status changes of one server object: a header line naming
// the object and its status, and the server's rows under the server's
// column titles. One dialog serves every kind; each kind has its remote
// function, header format and remembered column layout.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <memory>
#include <optional>

namespace Ui {
class StatHist;
}

struct BrixHandles;

namespace shell {

enum StatHistKind : int {
    kHistVSpace = 0, kHistAccount, kHistGroup, kHistCa, kHistX509Prof, kHistCrlPol, kHistCertPol, kHistTokenPol,
    kHistClient, kHistTokenChip, kHistTokenMifare, kHistTokenUnique, kHistToken, kHistCertRev, kHistCert,
    kHistCaCert, kHistKaCert, kHistCaCertRev, kHistRa, kHistTokenUniqueDist, kHistPubConf, kHistTokenModel,
    kHistIdRequest, kHistPubCert, kStatHistKinds
};

// Layouts of the history lists live under this key, one subkey per kind.
inline constexpr char16_t kStatHistLayoutKey[] = u"Software\\Halvor\\Tarnel\\List\\HistStat\\";

// What a kind's remote function answered.
struct StatHistReply {
    int result = 0;
    QString objectName, type, manufacturer, model, number, history;
    int status = 0;
    int tokenId = 0;
    int rowCount = 0;
};

// The kind's layout subkey; empty for a kind outside the table.
QString StatHistLayoutKey(int kind);
// Calls the kind's remote function; nothing for a kind outside the table.
std::optional<StatHistReply> CallStatHistory(int kind, const BrixHandles& handles, int objectId);
// The header line (statusName: the name of the reply's status, or of the
// status the dialog was given when the reply had none).
QString StatHistHeader(int kind, const StatHistReply& reply, int objectId, const QString& statusName);

class CStatHist : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CStatHist, 1, 0)

    CStatHist(int kind, int objectId, int statusId, CRovDoc* doc, QWidget* parent = nullptr);
    ~CStatHist() override;

    bool IsBlueLabel(int id) override;

public slots:
    void accept() override;
    void reject() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void SetupKind();

    std::unique_ptr<Ui::StatHist> m_ui;
    int m_kind;
    int m_objectId;
    int m_statusId;
};

}  // namespace shell
