// What the token dialogs share: a list of server rows with their statuses,
// coloured by the list options, and the actions on a certificate row.
#pragma once

#include "personalization/TokenRows.h"

#include "gui/DlgInterfaces.h"
#include "gui/WaitCursor.h"
#include "remote/BrixFunctions.h"

#include <QString>
#include <QStringView>

class CRovDoc;
class CSortedListCtrl;
class QMenu;
class QWidget;

namespace gui {
class CCmdTarget;
}

namespace personalization {

// Every push button of the window but OK and Cancel runs its command
// (its control identifier) through the target.
void RouteButtons(QWidget& window, gui::CCmdTarget& target);

// The selected row of a list; -1 when none.
int SelectedRow(CSortedListCtrl* list);

using gui::WaitCursor;

class CTokenStatusList {
public:
    // Sorting, column drag and the column menu off; the layout under key.
    void Setup(CSortedListCtrl* list, const QString& key);
    // Refills the list from a server text; false (list unchanged) without titles.
    bool Fill(QStringView text, bool withStatus);
    void Clear();
    const StatusRow* Row(int row) const;
    int Count() const { return static_cast<int>(m_rows.size()); }
    // The row's colours by the options RowColor and EnableStatuses.
    bool Colour(ListCellColors& cell) const;
    CSortedListCtrl* List() const { return m_list; }

private:
    CSortedListCtrl* m_list = nullptr;
    std::vector<StatusRow> m_rows;
};

// A menu of the commands, run through the target and enabled by its
// updaters; 0 stands for a separator.
QMenu* BuildCommandMenu(gui::CCmdTarget& target, std::initializer_list<std::pair<int, const char*>> items,
                        QWidget* parent);

// The server's status change of a command's token kind: cards (1330 to
// 1336), chips (1350 to 1356), MIFARE tokens (1370 to 1376).
using TokenStatusFn = int (*)(brixapi_t*, uint32_t, uint32_t, int, int);
TokenStatusFn TokenStatusFunction(int command);
// Puts the token into the command's status and says how it went; true when
// the server took it.
bool ChangeTokenStatus(CRovDoc& doc, int command, int32_t tokenId);
// The six status items of a card (first 1331) or a chip (first 1351).
QMenu* BuildStatusMenu(gui::CCmdTarget& target, int first, QWidget* parent);

// The right-click menu of a certificate list, with the repair or without.
QMenu* BuildCertMenu(gui::CCmdTarget& target, bool repair, QWidget* parent);

// Server statuses of a certificate row.
inline constexpr int kCertValid = 53, kCertRevoked = 56, kCertSuspended = 57;

// The certificate actions of a certificate row. Edition rows name an
// edition's certificate entry: their hash lookup resolves it to the
// certificate itself. Each returns true when the list should be reloaded.
struct CertActions {
    CRovDoc& doc;
    QWidget* parent;
    bool edition;

    bool Revoke(int id) const;
    bool CancelSuspension(int id) const;
    bool Publish(int id) const;
    bool Renew(int id) const;
    void Repair(int id) const;
    void ClearRenewalCounter(int id) const;
    // The hash of the row's certificate (id becomes the certificate's own
    // in edition mode); empty, after the message, when it cannot be had.
    QByteArray Hash(int& id, bool quiet = false) const;
};

} // namespace personalization
