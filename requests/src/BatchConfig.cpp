/*
 * Prepares a batch run: it derives the names of the register files from the batch file's path and
 * start time, and checks the batch file against the request builders before anything is issued
 * from it. The check goes from cheap to thorough, first the column names, then the client of each
 * record, then a trial fill of each request. Progress and the failure text go to the caller's
 * sink, and the first failure ends the check.
 */
#include "requests/BatchConfig.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include <QFileInfo>

namespace requests {

// The names share the batch file's folder, the start stamp and the base name up to the last dot.
// For /data/cards.v2.csv started on 2024-03-05 at 14:07:09 the first is
// /data/20240305140709_cards.v2_reg.txt. The suffixes must stay in the order of the register
// indices.
std::array<QString, kRegisterCount> DefaultBatchRegisterNames(const QDateTime& start, const QString& batchPath)
{
    static constexpr const char* kSuffixes[kRegisterCount] = {"_reg.txt", "_err.txt", "_ok.txt", "_failed.txt",
                                                              "_TokenRaport.txt"};
    const QFileInfo file(batchPath);
    const QString stamp = start.toString(QStringLiteral("yyyyMMddHHmmss"));
    QString folder = file.path();
    // A batch file in the root folder has the path "/", which must not get a second slash.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    std::array<QString, kRegisterCount> names;
    for (int i = 0; i < kRegisterCount; ++i)
        names[size_t(i)] = folder + stamp + u'_' + file.completeBaseName() + QLatin1String(kSuffixes[i]);
    return names;
}

bool ValidateBatchFile(IBatchFileReader& file, const std::vector<vocabulary::IdReqInterface*>& builders,
                       const BatchCheckSink& sink)
{
    // Returns false so that a check can report and leave in one statement.
    const auto fail = [&](const QString& text, unsigned icon) {
        sink.failure(text, icon);
        return false;
    };
    const int records = file.GetRecordCount();
    // A negative count skips the comparison of columns; the client and request checks below still
    // run.
    if (file.GetCertSetCount() >= 0) {
        sink.progress(GetResString(IDS_BATCH_CHECK_POLICY));
        const int sets = file.GetCertSetCount();
        // The counts must agree before the loops, because the builder's index is also used as the
        // set's index in the file.
        if (int(builders.size()) != sets)
            return fail(FormatRes(IDS_BATCH_CERT_SET_COUNT, int(builders.size()), sets), MB_ICONWARNING);
        for (size_t i = 0; i < builders.size(); ++i) {
            const auto& items = builders[i]->m_items;
            for (size_t j = 0; j < items.size(); ++j) {
                QString name;
                uint32_t message = 0;
                if (const auto* rdn = std::get_if<vocabulary::CDlgRDN_DATA>(&items[j].value)) {
                    name = rdn->label;
                    message = IDS_BATCH_RDN_COLUMN;
                } else if (const auto* gn = std::get_if<vocabulary::CExtDlgGN_DATA>(&items[j].value)) {
                    name = gn->label;
                    message = IDS_BATCH_GN_COLUMN;
                } else {
                    // Items of other kinds have no column name to compare, but they still count in
                    // j, so the column index stays the item's index in the builder.
                    continue;
                }
                const QString column = file.GetCertColumnName(int(i), int(j));
                if (column != name)
                    return fail(FormatRes(message, int(i) + 1, int(j) + 1, name, column), MB_ICONERROR);
            }
        }
    }
    sink.progress(GetResString(IDS_BATCH_CHECK_CLIENTS));
    // Records are numbered from 1, while certificate sets are numbered from 0. The clients of all
    // records are checked before the first request is filled.
    for (int k = 1; k <= records; ++k) {
        sink.progress(FormatRes(IDS_BATCH_CHECK_CLIENT, k));
        QString reason;
        if (!file.CheckRecordClient(k, reason))
            return fail(FormatRes(IDS_BATCH_RECORD_CLIENT_FAILED, k, reason), MB_ICONINFORMATION);
    }
    sink.progress(GetResString(IDS_BATCH_CHECK_REQUESTS));
    for (int l = 1; l <= records; ++l) {
        for (size_t m = 0; m < builders.size(); ++m) {
            sink.progress(FormatRes(IDS_BATCH_CHECK_REQUEST, l, int(m) + 1));
            vocabulary::IdReqInterface& b = *builders[m];
            QString text, message;
            int row = -1;
            // CheckItems runs only on a filled request. FreeItems follows on success and failure
            // alike, before the early return, as the same builder is filled again for the next
            // record.
            const bool ok = file.FillRequest(b, int(m), l) && b.CheckItems(text, row, message, false);
            b.FreeItems();
            if (!ok)
                return fail(FormatRes(IDS_BATCH_RECORD_REQUEST_FAILED, l, int(m) + 1, message.isEmpty() ? text : message),
                            MB_ICONINFORMATION);
        }
    }
    return true;
}

} // namespace requests
