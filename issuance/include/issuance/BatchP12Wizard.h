// The batch PKCS#12 run's settings from what the batch wizard gathered: the
// key pair request options (with their PKCS#12 and file pages), the batch
// configuration and the program's options.
#pragma once

#include "issuance/BatchP12Run.h"
#include "requests/DlgReqBatchConfig.h"
#include "requests/DlgReqKeyCert.h"

class CRovOption;

namespace issuance {

// What the request options choose for one printed document.
struct DocumentChoice {
    bool asked = false;
    QString templateName;
    int copies = 1;
    bool keep = false;
};

// The identification label and the documentation the request options ask
// for, with the options' template and output folders and print commands.
void SetDocumentPrints(const DocumentChoice& labelChoice, const DocumentChoice& docChoice, const CRovOption& options,
                       DocumentPrint& label, DocumentPrint& documentation);

// The same from a request options record (the key pair and the PKCS#10 options name them alike).
template <class Request>
void SetDocumentPrints(const Request& r, const CRovOption& options, DocumentPrint& label, DocumentPrint& documentation)
{
    SetDocumentPrints({r.m_bBtnLabel != 0, r.m_strCbxTemplLabel, r.m_iEdLabelCount, r.m_bBtnLabelSave != 0},
                      {r.m_bBtnDoc != 0, r.m_strCbxTemplDoc, r.m_iEdDocCount, r.m_bBtnDocSave != 0}, options, label,
                      documentation);
}

BatchP12Settings BatchP12SettingsFrom(const requests::CDlgReqKeyCert::DATA& request,
                                      const requests::CDlgReqBatchConfig::DATA& batch, const CRovOption& options);

} // namespace issuance
