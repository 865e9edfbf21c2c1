// The request for the central issue of a card for one subscriber: the
// subscriber's attribute values and a token policy, registered on the server.
#pragma once

#include "gui/RovDialog.h"
#include "subscribers/AttrValues.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CRovDoc;
class ICustomItem;
class CPropertyGridModel;

namespace Ui {
class DlgRequestClient;
}

namespace requests {

// What a token request carries of a subscriber's attribute values: the text
// of the text-like values and the binary values of storage columns 101 to 105.
struct TokenRequestValues {
    QString text;
    std::array<QByteArray, 5> binaries;
    // A chosen file that can no longer be read: the request is not sent.
    std::optional<subscribers::AttrFailure> unread;
};
// The values of the grid's items (each holding its attribute).
TokenRequestValues CollectRequestValues(const CPropertyGridModel& grid, const std::vector<int32_t>& items);

class CDlgRequestClient : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgRequestClient, 1, 0)

    // subscriberId -1: no subscriber; registering is then not possible.
    CDlgRequestClient(int32_t subscriberId, int32_t profileId, int32_t requestKind, CRovDoc* doc, QWidget* parent);
    ~CDlgRequestClient() override;

    // The chosen token policy after a registration; -1 when none.
    int32_t GetPolicy() const { return m_policy; }
    const QString& GetPolicyText() const { return m_policyText; }
    // The identifier the server gave the request.
    int32_t GetRequestId() const { return m_requestId; }
    // The grid's items of the subscriber's values.
    const std::vector<int32_t>& Items() const { return m_items; }

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnFocusChanged(int32_t item);
    void OnOK();

    std::unique_ptr<Ui::DlgRequestClient> m_ui;
    int32_t m_subscriberId, m_profileId, m_requestKind;
    int32_t m_policy = -1;
    QString m_policyText;
    int32_t m_requestId = 0;
    std::vector<int32_t> m_items;
    std::vector<std::unique_ptr<ICustomItem>> m_custom;
};

} // namespace requests
