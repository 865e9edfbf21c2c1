/*
 * Lets the user pick a sex from the vocabulary table and hands back both its text and its number.
 * FillDialog() loads the list and preselects an entry from the initial text; OnOK() sets the
 * results only when something is selected.
 */
#include "editors/DlgInputSex.h"

#include "ui_DlgInputSex.h"

#include "core/RovException.h"
#include "resources/string_ids.h"
#include "vocabulary/Tables.h"
#include "vocabulary_ui/Fillers.h"

namespace editors {

CDlgInputSex::CDlgInputSex(const QString& sex, int /*sexId*/, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputSex")), m_ui(std::make_unique<Ui::DlgInputSex>()), m_initial(sex)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputSex"));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputSex::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputSex::reject);
}

CDlgInputSex::~CDlgInputSex() = default;

void CDlgInputSex::FillDialog()
{
    QComboBox* combo = m_ui->sexCombo;
    if (!vocabulary_ui::FillCombo(*combo, vocabulary::g_RovSDASex) || combo->count() == 0)
        ThrowGUIException();
    // Sorting comes before the search, so the first match is the first in sorted order. An empty
    // initial text is a prefix of any entry and selects the top one.
    combo->model()->sort(0);
    // The first entry that begins with the given text, whatever its case.
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(m_initial, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(i);
            break;
        }
    }
    combo->setFocus();
}

void CDlgInputSex::OnOK()
{
    QComboBox* combo = m_ui->sexCombo;
    // The explicit Verdict gives both arms a common type, as std::nullopt alone has none to offer.
    const Verdict failure = combo->currentIndex() < 0 ? Verdict(Failure(IDS_NO_GENDER, 22697)) : std::nullopt;
    if (!ReportCheck(*this, failure))
        return;
    m_strSex = combo->currentText();
    m_iSex = combo->currentData().toInt();
    accept();
}

} // namespace editors
