// The frame of the runs that print after a save (the key pair runs, and the
// request runs with their own form): a save that wrote every file adds the
// manual report line, then prints the password envelope, the label and the
// documentation and offers their reprints.
#pragma once

#include "issuance/DlgPersInfoFrame.h"
#include "issuance/KeyCertRun.h"

#include <vector>

class CSmartTag;

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class CDlgKeyRunFrame : public CDlgPersInfoFrame {
public:
    // The content page's result for the printouts: the tags of its
    // certificate entries and its own tags (may be null). Without it the
    // run's builder is the one entry. The stores must outlive the window.
    void SetRequestRecord(std::vector<const CSmartTag*> entries, const CSmartTag* own);

    // The server's records of the label and the documentation.
    const DocumentRecord& LabelRecord() const { return m_labelRecord; }
    const DocumentRecord& DocumentationRecord() const { return m_docRecord; }

protected:
    CDlgKeyRunFrame(CRovDoc* doc, QWidget* parent, const QString& className, CTokenPersParams& params,
                    const RunFrameIds& ids = kRunIds269);

    // What the run prints, its builder (may be null) and the password the
    // envelope carries (none unless the run makes one).
    virtual const KeyRunPrints& Prints() const = 0;
    virtual const vocabulary::IdReqInterface* RunBuilder() const = 0;
    virtual const Secret& EnvelopePassword() const;

    // After a save: whether it wrote every file; writes the report line when it did.
    void SaveWritten(bool written);

    void AfterFill() override;
    void PrintDocuments() override;
    bool WantsLabel() const override { return Prints().label.asked; }
    bool WantsDocumentation() const override { return Prints().documentation.asked; }
    void PrintLabel() override;
    void PrintDocumentation() override;
    void PrintEnvelope() override;

private:
    // The tags of the printed documents (never the password).
    void RunTags(CStrReplacer& tags) const;
    // The same with the request's certificate entries, and for the label
    // its own tags.
    void DocumentTags(CStrReplacer& tags, bool label) const;

    CTokenPersParams& m_run;
    bool m_lastSaveWritten = false;
    QString m_saveText; // the save command's caption when something is printed
    bool m_hasRecord = false;
    std::vector<const CSmartTag*> m_entries;
    const CSmartTag* m_ownTags = nullptr;
    DocumentRecord m_labelRecord, m_docRecord;
};

} // namespace issuance
