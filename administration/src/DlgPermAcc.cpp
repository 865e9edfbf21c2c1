/*
 * Shows the account that an operation is about to affect and has the user confirm it by typing a
 * code. CDlgCode supplies the code, its check and the closing; this class supplies the details and
 * its own messages. FillDialog loads the account first, because its type, space and RA are looked
 * up through IDs taken from it, and a failed load ends in an exception.
 */
#include "administration/DlgPermAcc.h"

#include "AdminCalls.h"

#include "ui_DlgPermAcc.h"

#include "core/RovException.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"

#include <QStringList>

namespace administration {

CDlgPermAcc::CDlgPermAcc(int accountId, CRovDoc* doc, QWidget* parent, std::vector<int32_t> accountIds)
    : CDlgCode(doc, parent, QStringLiteral("CDlgPermAcc")), m_ui(std::make_unique<Ui::DlgPermAcc>()), m_accountId(accountId),
      m_accountIds(std::move(accountIds))
{
    m_ui->setupUi(this);
    // Has to follow setupUi, which creates the widgets passed here.
    Setup(m_ui->codeText, m_ui->codeEdit, 23224, 23225, {23219, 23220, 23221, 23222, 23223});
    SetMessages(IDS_PERM_ACC_CODE_MISSING, IDS_PERM_ACC_CODE_WRONG);
}

CDlgPermAcc::~CDlgPermAcc() = default;

void CDlgPermAcc::FillDialog()
{
    MakeCode();
    CRovDoc& doc = *GetDoc();
    CUlvAccount account(doc);
    account.Load(m_accountId);
    if (account.GetResult() != 0)
        ThrowGUIException();
    QStringList ids;
    for (int32_t id : m_accountIds)
        ids << QString::number(id);
    // IDs 12 and 15 appear as "12, 15". With one or no entry in the list, m_accountId is shown;
    // the other details describe that account in either case.
    m_ui->idText->setText(ids.size() > 1 ? ids.join(QStringLiteral(", ")) : QString::number(m_accountId));
    m_ui->nameText->setText(QString::fromUtf16(account.GetName()));
    const BrixHandles h = doc.GetHandles();
    CUlvAccountType type(h.connection, h.userContext, h.sessionContext);
    type.Load(account.GetAccountTypeID());
    if (type.GetResult() != 0)
        ThrowGUIException();
    m_ui->typeText->setText(QString::fromUtf16(type.GetName()));
    CUlvVspace space(doc);
    space.Load(account.GetVspaceId());
    if (space.GetResult() != 0)
        ThrowGUIException();
    m_ui->spaceText->setText(QString::fromUtf16(space.GetName()));
    QString raName;
    // An RA ID of 0 means the account has none: the load is skipped and the field stays blank.
    if (account.GetRaId() != 0) {
        CUlvRa ra(h.connection, h.userContext, h.sessionContext);
        ra.Load(account.GetRaId());
        if (ra.GetResult() != 0)
            ThrowGUIException();
        raName = QString::fromUtf16(ra.GetName());
    }
    m_ui->raText->setText(raName);
}

} // namespace administration
