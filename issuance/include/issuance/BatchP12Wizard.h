// The batch PKCS#12 run's settings from what the batch wizard gathered: the
// key pair request options (with their PKCS#12 and file pages), the batch
// configuration and the program's options.
#pragma once

#include "issuance/BatchP12Run.h"
#include "requests/DlgReqBatchConfig.h"
#include "requests/DlgReqKeyCert.h"

class CRovOption;

namespace issuance {

// The identification label and the documentation the request options ask
// for, with the options' template and output folders and print commands.
void SetDocumentPrints(const requests::CDlgReqKeyCert::DATA& request, const CRovOption& options, DocumentPrint& label,
                       DocumentPrint& documentation);

BatchP12Settings BatchP12SettingsFrom(const requests::CDlgReqKeyCert::DATA& request,
                                      const requests::CDlgReqBatchConfig::DATA& batch, const CRovOption& options);

} // namespace issuance
