/*
 * Shows a register's header, its certificate check and the overall verdict in a dialog. SetData
 * takes a snapshot of the log and works out the results; FillDialog only writes that snapshot to
 * the widgets, so SetData has to run first. The view button hands the header's certificate to
 * m_viewer.
 */
#include "log_viewer_app/HeaderDialog.h"

#include "ui_TnHeaderData.h"

namespace sevrin {

CTnHeaderData::CTnHeaderData(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CTnHeaderData")), m_ui(std::make_unique<Ui::TnHeaderData>())
{
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->viewButton, &QPushButton::clicked, this, [this] {
        if (m_header && m_header->certificate && m_viewer)
            m_viewer(m_header->certificate);
    });
}

CTnHeaderData::~CTnHeaderData() = default;

void CTnHeaderData::SetData(const TnLog& log, const QString& ca_path, const QString& server_path)
{
    m_header = log.header();
    m_path = log.log_path();
    m_recordsState = log.records_state();
    // The order matters: the file state and the verdict both take m_check as input. A log without
    // a header counts as NotTrusted, with no check run.
    m_check = m_header ? CheckHeaderCertificate(*m_header, ca_path, server_path) : CertCheck::NotTrusted;
    m_fileState = ShownFileState(log, m_check);
    m_verdict = MakeVerdict(log, m_check);
}

void CTnHeaderData::FillDialog()
{
    m_ui->fileEdit->setText(m_path);
    if (m_header) {
        m_ui->nameEdit->setText(m_header->name);
        m_ui->descriptionEdit->setPlainText(m_header->description);
        m_ui->numberEdit->setText(QString::number(m_header->register_number));
        m_ui->vspaceEdit->setText(QString::number(m_header->vspace));
        m_ui->createdEdit->setText(m_header->created);
        m_ui->headerStateEdit->setText(StateText(m_header->state));
    }
    // A certificate that does not verify or is not the configured one is a
    // failed check, never "not checked".
    m_ui->certificateEdit->setText(CertCheckText(m_check));
    m_ui->recordsStateEdit->setText(StateText(m_recordsState));
    m_ui->fileStateEdit->setText(StateText(m_fileState));
    m_ui->verdictEdit->setPlainText((QStringList{m_verdict.summary} + m_verdict.reasons).join(u'\n'));
    // The button needs the same three things the click handler tests: header, certificate and
    // viewer.
    m_ui->viewButton->setEnabled(m_header && m_header->certificate && m_viewer);
}

} // namespace sevrin
