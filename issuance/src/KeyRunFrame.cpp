/*
 * Extends the run dialog for runs whose result is saved as files, so that printing and reprinting
 * depend on the save and not on the issue. SaveWritten has to come before PrintDocuments: it
 * stores whether the files were written, and PrintDocuments does nothing without that. Tags for
 * label and documentation come from the run, or from a request record once SetRequestRecord has
 * given one.
 */
#include "issuance/KeyRunFrame.h"

#include "ui_DlgPersInfo.h"

#include "issuance/RequestTags.h"

#include "core/SmartTag.h"
#include "core/StrReplacer.h"

namespace issuance {

CDlgKeyRunFrame::CDlgKeyRunFrame(CRovDoc* doc, QWidget* parent, const QString& className, CTokenPersParams& params,
                                 const RunFrameIds& ids)
    : CDlgPersInfoFrame(doc, parent, className, params, ids), m_run(params)
{
    // Taken before the form is filled, so that AfterFill can put this text back for envelope runs.
    m_saveText = Form().saveAndPrintButton->text();
    // The reprints follow a save, not the issue.
    connect(this, &CDlgPersInfoFrame::RunEnded, this, [this] {
        for (QWidget* w : {static_cast<QWidget*>(Form().reprintLabelButton),
                           static_cast<QWidget*>(Form().reprintDocButton),
                           static_cast<QWidget*>(Form().reprintEnvelopeButton)})
            w->setEnabled(false);
    });
}

// Empty here, which makes PrintEnvelope print nothing. The object is static because a reference to
// it is returned.
const Secret& CDlgKeyRunFrame::EnvelopePassword() const
{
    static const Secret none;
    return none;
}

void CDlgKeyRunFrame::AfterFill()
{
    CDlgPersInfoFrame::AfterFill();
    // The password envelope follows a save too.
    if (WantsEnvelope())
        Form().saveAndPrintButton->setText(m_saveText);
}

void CDlgKeyRunFrame::SaveWritten(bool written)
{
    // Stored before the early return: a failed save must also clear the success of an earlier one.
    // The manual report line is written for successful saves only.
    m_lastSaveWritten = written;
    if (!written)
        return;
    CStrReplacer tags;
    RunTags(tags);
    WriteManualReportLine(Prints(), m_run, tags);
}

void CDlgKeyRunFrame::PrintDocuments()
{
    // Nothing is printed for files that were not written.
    if (!m_lastSaveWritten)
        return;
    // The reprint buttons are set before printing starts, so they do not depend on how the prints
    // turn out.
    Form().reprintLabelButton->setEnabled(WantsLabel());
    Form().reprintDocButton->setEnabled(WantsDocumentation());
    Form().reprintEnvelopeButton->setEnabled(WantsEnvelope());
    PrintEnvelope();
    PrintLabel();
    PrintDocumentation();
}

void CDlgKeyRunFrame::RunTags(CStrReplacer& tags) const
{
    AddRunTags(tags, m_run, RunBuilder());
}

// Only pointers are kept, so the tags they point to must live as long as this dialog can print.
// own may be null.
void CDlgKeyRunFrame::SetRequestRecord(std::vector<const CSmartTag*> entries, const CSmartTag* own)
{
    m_hasRecord = true;
    m_entries = std::move(entries);
    m_ownTags = own;
}

void CDlgKeyRunFrame::DocumentTags(CStrReplacer& tags, bool label) const
{
    if (!m_hasRecord) {
        RunTags(tags);
        return;
    }
    // With a record, no builder is passed: the record's entries supply the certificate's tags
    // instead.
    AddRunTags(tags, m_run, nullptr);
    AddCertificateTags(m_entries, tags);
    // The record's own tags are the label's alone.
    if (label && m_ownTags)
        m_ownTags->ExportTo(tags);
}

void CDlgKeyRunFrame::PrintEnvelope()
{
    if (!WantsEnvelope() || EnvelopePassword().bytes.isEmpty())
        return;
    CStrReplacer tags;
    // The envelope takes the run's tags even when a record is set.
    RunTags(tags);
    PrintPasswordEnvelope(Prints(), m_run, tags, EnvelopePassword());
}

void CDlgKeyRunFrame::PrintLabel()
{
    CStrReplacer tags;
    DocumentTags(tags, true);
    PrintDocument(Prints().label, m_run, tags, &m_labelRecord);
}

void CDlgKeyRunFrame::PrintDocumentation()
{
    CStrReplacer tags;
    DocumentTags(tags, false);
    PrintDocument(Prints().documentation, m_run, tags, &m_docRecord);
}

} // namespace issuance
