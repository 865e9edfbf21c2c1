/*
 * Shows the PIN and SO-PIN codes last kept for a token, together with its unlock code, and
 * overwrites the working copies as soon as they have been passed on. Load goes from the edition id
 * to the token id and from there to the codes, checks the list and hands the rows to the view.
 * Forget empties the widgets on accept, on reject and on destruction.
 */
#include "personalization/DlgTokenPins.h"

#include "personalization/TokenPersParams.h"
#include "personalization/TokenRows.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include "ui_DlgTokenPins.h"

#include <openssl/crypto.h>

namespace personalization {

namespace {

// On this return code Load closes the dialog as rejected instead of leaving it open without codes.
constexpr int kRefused = 54;

// OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not read
// again. data() detaches a shared string first, so only this copy is overwritten. A text of 8
// characters clears 16 bytes.
void Wipe(QString& text)
{
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

// A buffer that was never filled holds a null pointer and is skipped.
void Wipe(CDynBuff& buffer)
{
    if (void* data = *buffer.GetDataRef())
        OPENSSL_cleanse(data, buffer.GetReadableSize());
}

} // namespace

CDlgTokenPins::CDlgTokenPins(CRovDoc* doc, int32_t editionId, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenPins")),
      m_ui(std::make_unique<Ui::DlgTokenPins>()),
      m_editionId(editionId)
{
    m_ui->setupUi(this);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgTokenPins::accept);
}

CDlgTokenPins::~CDlgTokenPins()
{
    // Needed here too, because done in Load ends the dialog without passing through accept or
    // reject.
    Forget();
}

void CDlgTokenPins::FillDialog()
{
    GetToolTip().AddToolsById();
    CSortedListCtrl* list = m_ui->codeList;
    list->EnableSort(false);
    list->EnableColumnDrag(false);
    list->EnableContextMenu(false);
    list->SetRegistryKey(QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenPins\\List"));
    const QStringList titles = {QStringLiteral("ID"), QStringLiteral("PIN"), QStringLiteral("SO-PIN")};
    // A stored layout counts only if it has exactly three columns; otherwise the columns are built
    // again and sized after Load, when the rows are there to measure.
    const bool restored = list->LoadState(titles) && list->GetColumnCount() == 3;
    if (!restored) {
        list->DeleteAllColumns();
        for (int i = 0; i < titles.size(); ++i)
            list->InsertColumn(i, titles[i]);
    }
    Load();
    if (!restored)
        for (int i = 0; i < list->GetColumnCount(); ++i)
            list->resizeColumnToContents(i);
}

void CDlgTokenPins::Load()
{
    const BrixHandles h = GetDoc()->GetHandles();
    uint8_t manageable = 0;
    int32_t token = 0, status = 0, dist = 0;
    if (brix_TokenEditionStatus(h.connection, h.userContext, h.sessionContext, m_editionId, &manageable, &token,
                                &status, &dist) != 0)
        return;
    CDynBuff model, serial;
    int32_t tokenStatus = 0, client = 0;
    if (brix_TokenDesc(h.connection, h.userContext, h.sessionContext, token,
                       reinterpret_cast<char16_t**>(model.GetDataRef()),
                       reinterpret_cast<char16_t**>(serial.GetDataRef()), &tokenStatus, &client) != 0)
        return;
    CDynBuff codes, unlock;
    int32_t count = 0, edition = 0;
    const int rc = brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, token,
                                                reinterpret_cast<char16_t**>(codes.GetDataRef()), &count, &edition,
                                                reinterpret_cast<char16_t**>(unlock.GetDataRef()));
    if (rc == kRefused) {
        done(QDialog::Rejected);
        return;
    }
    // kNoCodesKept is not treated as a failure: it goes on with empty texts and a count of 0, and
    // ParseCodeList decides what is reported.
    if (rc != 0 && rc != kNoCodesKept)
        return;
    // The texts must be taken out before the buffers are wiped.
    QString text = rc == 0 ? ListTextView(codes).toString() : QString();
    QString unlockText = rc == 0 ? ListTextView(unlock).toString() : QString();
    Wipe(codes);
    Wipe(unlock);
    if (rc != 0)
        count = 0;
    m_ui->unlockValue->setText(unlockText);
    Wipe(unlockText);
    std::vector<EditionCodes> rows;
    int fields = 0;
    // The check compares the text with the count from the server; on a mismatch the message names
    // that count and the number of fields found.
    const CodeListCheck check = ParseCodeList(text, count, rows, fields);
    Wipe(text);
    if (check == CodeListCheck::Empty) {
        AfxMessageBox(IDS_EDITION_CODES_EMPTY, MB_OK);
        return;
    }
    if (check == CodeListCheck::BadCount) {
        AfxMessageBox(FormatRes(IDS_EDITION_CODES_COUNT, count, fields), MB_OK);
        return;
    }
    std::vector<QStringList> cells;
    // The loop takes references so that Wipe acts on the rows themselves. The cells keep their
    // codes, because Wipe detaches from the shared text before overwriting it.
    for (EditionCodes& r : rows) {
        cells.push_back({r.id, r.pin, r.soPin});
        Wipe(r.pin);
        Wipe(r.soPin);
    }
    m_ui->codeList->Model()->SetRows(std::move(cells));
}

// The codes leave the window with it.
void CDlgTokenPins::Forget()
{
    // This can run twice, once on closing and again from the destructor; the second run finds the
    // widgets already empty.
    if (m_ui && m_ui->codeList)
        m_ui->codeList->Model()->DeleteAllItems();
    if (m_ui && m_ui->unlockValue)
        m_ui->unlockValue->clear();
}

void CDlgTokenPins::accept()
{
    m_ui->codeList->SaveState();
    Forget();
    CRovDialog::accept();
}

void CDlgTokenPins::reject()
{
    m_ui->codeList->SaveState();
    Forget();
    CRovDialog::reject();
}

} // namespace personalization
