// The server's information about one object (a virtual space, an account,
// a CA, an X.509 profile, a CRL policy or a certificate policy) as a list of
// keys and values.
#pragma once

#include "gui/RovDialog.h"

#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace Ui {
class ListInfo;
}

namespace shell {

enum class InfoKind : int { Vspace = 0, Account, Ca, X509Profile, CrlPolicy, CertPolicy };

// Rows of key and value of an information text: records split at U+001E,
// key and value at the first U+001F (no U+001F: empty value). An empty text
// gives one row with the key " ".
std::vector<QStringList> InfoRows(QStringView text);

// The kind's information text from the server; empty on failure.
QString FetchInfoText(CRovDoc& doc, InfoKind kind, int objectId);

class CListInfo : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CListInfo, 1, 0)

    CListInfo(InfoKind kind, int objectId, CRovDoc* doc, QWidget* parent = nullptr);
    ~CListInfo() override;

    void done(int result) override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    std::unique_ptr<Ui::ListInfo> m_ui;
    InfoKind m_kind;
    int m_objectId;
};

}  // namespace shell
