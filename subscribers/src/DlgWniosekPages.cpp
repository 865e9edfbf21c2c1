/*
 * Implements the pages that the case console embeds: the subject of a certificate request, the
 * certificate of a revocation, and two history lists. CCasePage turns a dialog into a plain child
 * widget, and each page builds on it. The console drives them from outside: Show() fills a page
 * with data already fetched and enables its controls, Clear() empties and disables them, and
 * SaveListState() stores the layout of a page's list. The certificate page alone goes back to the
 * server, when the user asks to see a CA certificate.
 */
#include "subscribers/DlgWniosekPages.h"

#include "subscribers/CaseLists.h"

#include "core/DateTime.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/CertViewer.h"
#include "session/RovDoc.h"

#include "CaseDates.h"
#include "ui_DlgWniosekCert.h"
#include "ui_DlgWniosekHistSatus.h"
#include "ui_DlgWniosekHistZawiesz.h"
#include "ui_DlgWniosekSubject.h"

#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QTemporaryFile>

using namespace subscribers;

namespace {

// Ends in a separator, so each page appends its own name and keeps its list settings apart from
// the others.
const QString kGuiKey = QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\");

// Colours a cell's text on the window colour; false for the other columns.
bool ColourColumn(ListCellColors& cell, const QWidget* list, std::initializer_list<std::pair<int, QColor>> columns)
{
    // The first pair that names the cell's column wins, so a column should be listed once.
    for (const auto& [column, colour] : columns)
        if (cell.column == column) {
            cell.text = colour;
            cell.background = list->palette().color(QPalette::Base);
            return true;
        }
    return false;
}

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0);

} // namespace

CCasePage::CCasePage(CRovDoc* doc, QWidget* console, const QString& className) : CRovDialog(doc, console, className)
{
    // A dialog is a window of its own by default, even with a parent. Qt::Widget makes it an
    // ordinary child that the console's layout can place.
    setWindowFlags(Qt::Widget);
    // The console's layout decides the size, so there is none worth remembering.
    SetRememberSize(false);
}

void CCasePage::FillDialog()
{
    GetToolTip().AddToolsById();
}

CDlgWniosekSubject::CDlgWniosekSubject(QWidget* console)
    : CCasePage(nullptr, console, QStringLiteral("CDlgWniosekSubject")), m_ui(std::make_unique<Ui::DlgWniosekSubject>())
{
    m_ui->setupUi(this);
    m_list = m_ui->subjectList;
    SetupCaseList(m_ui->subjectList, kGuiKey + QStringLiteral("CDlgWniosekSubject\\List"), false);
    m_ui->subjectList->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, this);
}

CDlgWniosekSubject::~CDlgWniosekSubject() = default;

bool CDlgWniosekSubject::IsRedLabel(int id)
{
    return id >= 22403 && id <= 22406;
}

bool CDlgWniosekSubject::IsBlueLabel(int id)
{
    return id == 22313;
}

bool CDlgWniosekSubject::ColorRow1(ListCellColors& cell)
{
    return ColourColumn(cell, m_ui->subjectList, {{1, kRed}});
}

// The last parameter, the row count, is left unnamed because FillCaseList() works from the text
// alone. The same goes for the two history pages.
void CDlgWniosekSubject::Show(const QString& policyName, int policyId, int64_t keyFrom, int64_t keyTo,
                              int64_t certFrom, int64_t certTo, QStringView subject, int)
{
    m_policyId = policyId;
    m_ui->policyValue->setText(policyName);
    m_ui->keyFromValue->setText(Date(keyFrom));
    m_ui->keyToValue->setText(Date(keyTo));
    m_ui->certFromValue->setText(Date(certFrom));
    m_ui->certToValue->setText(Date(certTo));
    FillCaseList(m_ui->subjectList, subject);
    // Clear() disables these controls explicitly, and Qt keeps such a child disabled when the
    // whole page is enabled again. Show() therefore has to enable them itself.
    m_ui->subjectList->setEnabled(true);
    m_ui->showButton->setEnabled(true);
}

// Called when the case cannot be loaded, so that no values of an earlier case remain next to the
// new case's id.
void CDlgWniosekSubject::Clear()
{
    m_policyId = 0;
    for (QLabel* l : {m_ui->policyValue, m_ui->keyFromValue, m_ui->keyToValue, m_ui->certFromValue, m_ui->certToValue})
        l->clear();
    ClearCaseList(m_ui->subjectList);
    m_ui->subjectList->setEnabled(false);
    m_ui->showButton->setEnabled(false);
}

void CDlgWniosekSubject::SaveListState()
{
    m_ui->subjectList->SaveState();
}

CDlgWniosekCert::CDlgWniosekCert(CRovDoc* doc, QWidget* console)
    : CCasePage(doc, console, QStringLiteral("CDlgWniosekCert")), m_ui(std::make_unique<Ui::DlgWniosekCert>())
{
    m_ui->setupUi(this);
    // Tab stops at 120, 140 and 180 dialog units: about 180, 210 and 270 pixels.
    m_ui->descriptionEdit->setTabStopDistance(180);
    connect(m_ui->showCertButton, &QPushButton::clicked, this, &CDlgWniosekCert::OnShowCert);
}

CDlgWniosekCert::~CDlgWniosekCert() = default;

void CDlgWniosekCert::Show(QStringView description, int certId, bool caCert)
{
    m_certId = certId;
    m_caCert = caCert;
    QString text = description.toString();
    // The text arrives with 0x1E between records and 0x1F between fields. "Serial", 0x1F, "42",
    // 0x1E, "Status" becomes a line with Serial, a tab and 42, followed by a line that starts with
    // Status; the tab stop set in the constructor lines up the second column.
    text.replace(QChar(0x1E), QStringLiteral("\n")).replace(QChar(0x1F), QChar('\t'));
    m_ui->descriptionEdit->setPlainText(text);
    m_ui->descriptionEdit->setEnabled(true);
    m_ui->showCertButton->setEnabled(true);
}

// m_certId and m_caCert keep their old values, which does no harm while the button that leads to
// OnShowCert() is disabled.
void CDlgWniosekCert::Clear()
{
    m_ui->descriptionEdit->clear();
    m_ui->descriptionEdit->setEnabled(false);
    m_ui->showCertButton->setEnabled(false);
}

// An ordinary certificate is shown by its id. A CA certificate is first exported to a temporary
// file, which the external viewer then opens.
void CDlgWniosekCert::OnShowCert()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    if (!m_caCert) {
        ShowCertificate(m_certId, *doc);
        return;
    }
    // A file of this user's own, which stays until the program ends so that
    // the viewer can read it whenever it opens.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tarnel-cacert-XXXXXX.cer")));
    // Opening is what creates the file and replaces the XXXXXX in its name, so fileName() is of
    // use only after this.
    if (!file->open())
        return;
    // The export writes to the file by name, so the handle is closed first. The file itself stays
    // until the QTemporaryFile object is destroyed.
    file->close();
    const BrixHandles h = BrixSource(*doc).Get();
    int format = 0;
    // The remote function takes a narrow path, so the name is converted to the system's file name
    // encoding. The array is a variable of its own because the call reads its buffer.
    const QByteArray name = QFile::encodeName(file->fileName());
    // On failure the unique_ptr still owns the object, and destroying it removes the temporary
    // file.
    if (brix_CaCertExport(h.connection, h.userContext, h.sessionContext, m_certId, &format, name.constData()) != 0) {
        AfxMessageBox(IDS_CERT_NOT_FETCHED, MB_OK | MB_ICONERROR);
        return;
    }
    StartCertViewer(file->fileName());
    // Ownership passes to the application object, which deletes its children when it is destroyed
    // and so removes the file. Without release() the unique_ptr would delete the file at the end
    // of this method, perhaps before the viewer has read it.
    file->setParent(QCoreApplication::instance());
    file.release();
}

CDlgWniosekHistZawiesz::CDlgWniosekHistZawiesz(CRovDoc* doc, QWidget* console)
    : CCasePage(doc, console, QStringLiteral("CDlgWniosekHistZawiesz")),
      m_ui(std::make_unique<Ui::DlgWniosekHistZawiesz>())
{
    m_ui->setupUi(this);
    m_list = m_ui->historyList;
    SetupCaseList(m_ui->historyList, kGuiKey + QStringLiteral("CDlgWniosekHistZawiesz\\List"), true);
    m_ui->historyList->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, this);
}

CDlgWniosekHistZawiesz::~CDlgWniosekHistZawiesz() = default;

// Columns 2 to 5 are coloured; for the others ColourColumn() returns false and the cell is left
// alone.
bool CDlgWniosekHistZawiesz::ColorRow1(ListCellColors& cell)
{
    return ColourColumn(cell, m_ui->historyList, {{2, kBlue}, {3, kRed}, {4, kRed}, {5, kGreen}});
}

void CDlgWniosekHistZawiesz::Show(QStringView text, int)
{
    FillCaseList(m_ui->historyList, text);
    m_ui->historyList->setEnabled(true);
    m_ui->showRequestButton->setEnabled(true);
}

// The request button goes off together with the list, since without rows there is no request to
// pick.
void CDlgWniosekHistZawiesz::Clear()
{
    ClearCaseList(m_ui->historyList);
    m_ui->historyList->setEnabled(false);
    m_ui->showRequestButton->setEnabled(false);
}

void CDlgWniosekHistZawiesz::SaveListState()
{
    m_ui->historyList->SaveState();
}

CDlgWniosekHistSatus::CDlgWniosekHistSatus(CRovDoc* doc, QWidget* console)
    : CCasePage(doc, console, QStringLiteral("CDlgWniosekHistSatus")), m_ui(std::make_unique<Ui::DlgWniosekHistSatus>())
{
    m_ui->setupUi(this);
    m_list = m_ui->historyList;
    SetupCaseList(m_ui->historyList, kGuiKey + QStringLiteral("CDlgWniosekHistSatus\\List"), true);
    m_ui->historyList->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, this);
}

CDlgWniosekHistSatus::~CDlgWniosekHistSatus() = default;

// The columns differ from those of the other history list: here 1 is blue and 2 is red.
bool CDlgWniosekHistSatus::ColorRow1(ListCellColors& cell)
{
    return ColourColumn(cell, m_ui->historyList, {{1, kBlue}, {2, kRed}});
}

void CDlgWniosekHistSatus::Show(QStringView text, int)
{
    FillCaseList(m_ui->historyList, text);
    m_ui->historyList->setEnabled(true);
}

// The console calls this after a failed load and also disables the page; the list is disabled here
// as well, until Show() enables it.
void CDlgWniosekHistSatus::Clear()
{
    ClearCaseList(m_ui->historyList);
    m_ui->historyList->setEnabled(false);
}

void CDlgWniosekHistSatus::SaveListState()
{
    m_ui->historyList->SaveState();
}
