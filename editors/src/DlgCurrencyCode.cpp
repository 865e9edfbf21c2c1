/*
 * Lets the user pick a currency from a list shown in one of two forms, switched by radio buttons.
 * The row texts are themselves the codes: incoming codes are matched against them, and the
 * selected text becomes the result. The chosen form therefore also decides the form of the
 * returned code.
 */
#include "editors/DlgCurrencyCode.h"

#include "ui_DlgCurrencyCode.h"

#include "editors/InputCheck.h"
#include "core/RovException.h"
#include "resources/string_ids.h"
#include "vocabulary/IsoTables.h"

#include <QButtonGroup>

namespace editors {

CDlgCurrencyCode::CDlgCurrencyCode(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgCurrencyCode")),
      m_ui(std::make_unique<Ui::DlgCurrencyCode>()),
      m_kinds(new QButtonGroup(this))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgCurrencyCode"));
    setSizeGripEnabled(true);
    m_kinds->addButton(m_ui->alphaRadio, 0);
    m_kinds->addButton(m_ui->numericRadio, 1);
    m_ui->alphaRadio->setChecked(true);
    // idClicked reports user clicks, not setChecked calls, so checking the first radio button
    // above does not fill the list early.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int kind) {
        m_kind = kind;
        FillList();
    });
    connect(m_ui->currencyList, &QListWidget::itemDoubleClicked, this, &CDlgCurrencyCode::OnOK);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgCurrencyCode::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgCurrencyCode::reject);
}

CDlgCurrencyCode::~CDlgCurrencyCode() = default;

void CDlgCurrencyCode::FillDialog()
{
    m_ui->currencyList->setSelectionMode(QAbstractItemView::SingleSelection);
    FillList();
    QListWidget* list = m_ui->currencyList;
    for (const QString& piece : m_strCode.split(u',', Qt::SkipEmptyParts)) {
        // The whole row text must match in the form now listed; a piece that matches no row is
        // passed over.
        const QList<QListWidgetItem*> found = list->findItems(piece, Qt::MatchExactly);
        if (!found.isEmpty()) {
            found.first()->setSelected(true);
            list->setCurrentItem(found.first(), QItemSelectionModel::Current);
            list->scrollToItem(found.first());
        }
    }
    list->setFocus();
}

void CDlgCurrencyCode::FillList()
{
    const vocabulary::Items items = vocabulary::g_RovIsoCurency.GetListItems(m_kind == 0);
    if (items.empty())
        ThrowGUIException();
    QListWidget* list = m_ui->currencyList;
    // Clearing also drops the selection, so after a change of form the user has to choose again.
    list->clear();
    for (const vocabulary::Item& item : items) {
        auto* row = new QListWidgetItem(item.name, list);
        row->setData(Qt::UserRole, item.id);
    }
    list->setGridSize(QSize(35 * 7 / 4, list->fontMetrics().height() + 4));
}

// An empty selection is reported and keeps the dialog open, leaving m_strCode as it was.
void CDlgCurrencyCode::OnOK()
{
    QStringList texts;
    const QListWidget* list = m_ui->currencyList;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            texts << list->item(i)->text();
    if (texts.isEmpty()) {
        ReportCheck(*this, Failure(IDS_NOTHING_CHOSEN, 22303));
        return;
    }
    m_strCode = texts.join(u',');
    accept();
}

} // namespace editors
