/*
 * Runs the basic page of the X.509 profile sheet, where type, version, hash, key and extension
 * options are chosen. The chosen type fills and shows the matching fields and tells the sheet
 * whether it holds a certificate or a CRL profile; from then on the version and the extension
 * boxes keep each other consistent and switch the sheet's extension pages. Exchange copies the
 * widgets into m_data and validates them, and WriteXml takes its values from m_data, so Exchange
 * has to run first. Filling from a stored profile calls several of the user-input handlers by
 * hand.
 */
#include "editors/PageX509New.h"

#include "editors/TypedText.h"
#include "editors/SheetNewX509.h"

#include "ProfileTypes.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/Icons.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "ui_PageX509New.h"
#include "vocabulary/ProfileXmlWriter.h"
#include "vocabulary/Tables.h"
#include "vocabulary/X509Prof.h"
#include "vocabulary_ui/Fillers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace editors {

using vocabulary_ui::FillCombo;
using vocabulary_ui::SelectedId;

namespace {

constexpr int kFormatX509 = 1;
constexpr int kAlgRsa = 1, kAlgDsa = 2, kAlgEcdsa = 3;

// Weak choices are offered only where a stored profile already uses them.
void DropWeak(QComboBox* combo, const QStringList& weak, const QString& kept)
{
    for (const QString& text : weak) {
        const int at = combo->findText(text);
        // With kept set to "sha1", the md5 entry is removed and sha1 stays. An entry the combo
        // does not have gives -1 and is skipped.
        if (at >= 0 && text != kept)
            combo->removeItem(at);
    }
}

// The hash entry that a stored signature algorithm names: the entry itself,
// or the one a signature algorithm's name carries ("sha256WithRSAEncryption",
// "ecdsa-with-SHA256"), the longest that fits.
QString HashName(const QString& stored)
{
    // "ecdsa-with-SHA256" folds to "ecdsawithsha256", which contains "sha256"; removing the
    // hyphens also lets a spelling like "SHA-256" match an entry written without one.
    const QString folded = stored.toLower().remove(QLatin1Char('-'));
    QString best;
    for (const vocabulary::Item& item : vocabulary::g_RovX509KeyType.GetItems()) {
        if (item.name == stored)
            return stored;
        if (folded.contains(item.name.toLower()) && item.name.size() > best.size())
            best = item.name;
    }
    return best.isEmpty() ? stored : best;
}

// Escapes the text but not the element name, so callers pass fixed element names. For one tab,
// version and 3 it gives a tab, the version element holding 3, and a line break.
QString Line(int tabs, const QString& element, const QString& text)
{
    return QString(tabs, QLatin1Char('\t')) + QLatin1Char('<') + element + QLatin1Char('>') +
           vocabulary::EscapeXmlText(text) + QLatin1String("</") + element + QLatin1String(">\n");
}

} // namespace

CPageX509New::CPageX509New(int profileId, CRovDoc* doc, CSheetNewX509* sheet)
    : CRovPropertyPage(doc, sheet, QCoreApplication::translate("PageX509New", "Elementy podstawowe")), m_ui(std::make_unique<Ui::PageX509New>()), m_sheet(sheet),
      m_profileId(profileId)
{
    m_ui->setupUi(this);
    // rowCount is the index just past the last used row, so the spare height collects below the
    // fields instead of spreading them apart.
    m_ui->pageLayout->setRowStretch(m_ui->pageLayout->rowCount(), 1);
    SetPageIcon(gui::TarnelIcon(717));
    SetGoingForward(true);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->algorithmLabel), static_cast<QWidget*>(m_ui->algorithmCombo),
                       static_cast<QWidget*>(m_ui->keyLengthLabel), static_cast<QWidget*>(m_ui->keyLengthCombo),
                       static_cast<QWidget*>(m_ui->paddingLabel), static_cast<QWidget*>(m_ui->paddingCombo),
                       static_cast<QWidget*>(m_ui->curveLabel), static_cast<QWidget*>(m_ui->curveCombo),
                       static_cast<QWidget*>(m_ui->certExtCheck), static_cast<QWidget*>(m_ui->sanOnlyCheck),
                       static_cast<QWidget*>(m_ui->crlExtCheck), static_cast<QWidget*>(m_ui->crlEntryExtCheck)})
        w->setVisible(false);
    // The activated and clicked signals fire on user action and not on setCurrentIndex or
    // setChecked. Code that changes these widgets itself therefore calls the matching handler
    // afterwards where the side effects are wanted.
    connect(m_ui->typeCombo, &QComboBox::activated, this, [this] { OnTypeChanged(); });
    connect(m_ui->versionCombo, &QComboBox::activated, this, [this] { OnVersionChanged(); });
    connect(m_ui->algorithmCombo, &QComboBox::activated, this, [this] { OnAlgorithmChanged(); });
    connect(m_ui->nameEdit, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
    connect(m_ui->checkNameButton, &QToolButton::clicked, this, [this] { OnCheckName(); });
    connect(m_ui->sanOnlyCheck, &QCheckBox::clicked, this, [this] { OnSanOnlyClicked(); });
    connect(m_ui->certExtCheck, &QCheckBox::clicked, this, [this] { OnCertExtClicked(); });
    connect(m_ui->crlExtCheck, &QCheckBox::clicked, this, [this] { OnCrlExtClicked(); });
    connect(m_ui->crlEntryExtCheck, &QCheckBox::clicked, this, [this] { OnCrlEntryExtClicked(); });
    connect(m_ui->descriptionEdit, &QPlainTextEdit::textChanged, this, &CRovPropertyPage::SetModified);
}

CPageX509New::~CPageX509New() = default;

void CPageX509New::SetNameReadOnly(bool readOnly)
{
    m_ui->nameEdit->setReadOnly(readOnly);
}

void CPageX509New::FillTypeList()
{
    FillProfileTypes(*m_ui->typeCombo, GetDoc(), false);
}

// Needs an exact, case-sensitive match. Text that is not found gives -1, which clears the
// selection.
void CPageX509New::SelectText(QComboBox* combo, const QString& text)
{
    combo->setCurrentIndex(combo->findText(text));
}

void CPageX509New::FillPage()
{
    m_ui->checkNameButton->setEnabled(false);
    m_ui->checkNameButton->setIcon(gui::TarnelIcon(817));
    FillTypeList();
    FillCombo(*m_ui->algorithmCombo, vocabulary::g_RovX509SigAlg);
    FillCombo(*m_ui->keyLengthCombo, vocabulary::g_RovX509KeyLength);
    FillCombo(*m_ui->curveCombo, vocabulary::g_RovX509Ecdsa);
    m_ui->versionCombo->setEnabled(false);
    m_ui->hashCombo->setEnabled(false);
    if (m_ui->algorithmCombo->count() == 0 || m_ui->curveCombo->count() == 0)
        ThrowGUIException();
    const vocabulary::X509Elem* stored =
        m_profileId != -1 ? vocabulary::g_RovX509Prof.Get(m_profileId) : nullptr;
    if (stored && stored->m_bStale)
        stored = nullptr;
    if (!stored)
        return;
    m_ui->nameEdit->setText(stored->m_strName);
    m_ui->descriptionEdit->setPlainText(stored->m_strDescription);
    CRovDoc* doc = GetDoc();
    const QString format = doc ? doc->Dictionaries().profFormats.GetName(kFormatX509) : QString();
    const QString type = doc ? doc->Dictionaries().profTypes.GetName(stored->m_iType) : QString();
    SelectText(m_ui->typeCombo, format + QLatin1Char('/') + type);
    // OnTypeChanged refills the combos and clears their selections, so it must run before the
    // stored version, hash and key values are selected below.
    OnTypeChanged();
    if (stored->m_iType >= 0 && stored->m_iType <= 4) {
        SelectText(m_ui->versionCombo, QString::number(stored->m_iVersion));
        SelectText(m_ui->hashCombo, HashName(stored->m_strSignatureAlgorithm));
        // A profile may store RSAEncryption, while the combo lookup and the tests below use RSA.
        const QString algorithm = stored->m_strAlgorithm == QLatin1String("RSAEncryption")
                                      ? QStringLiteral("RSA")
                                      : stored->m_strAlgorithm;
        SelectText(m_ui->algorithmCombo, algorithm);
        OnAlgorithmChanged();
        if (algorithm == QLatin1String("RSA") || algorithm == QLatin1String("DSA"))
            SelectText(m_ui->keyLengthCombo, QString::number(stored->m_iKeyLength));
        else if (algorithm == QLatin1String("ECDSA"))
            SelectText(m_ui->curveCombo, stored->m_strNamedCurve);
    } else if (stored->m_iType == 5 || stored->m_iType == 6) {
        SelectText(m_ui->versionCombo, QString::number(stored->m_iVersion));
        SelectText(m_ui->hashCombo, HashName(stored->m_strSignatureAlgorithm));
    }
    // SAN-only is worked out from the rules: at least one alternative-name rule and no RDN rule. A
    // profile with one rule of each sort leaves the box clear.
    m_ui->sanOnlyCheck->setChecked(!stored->m_sanRules.empty() && stored->m_rdnRules.empty());
    OnSanOnlyClicked();
    m_ui->certExtCheck->setChecked(!stored->m_certExtensionNames.empty());
    m_ui->crlExtCheck->setChecked(!stored->m_crlExtensionNames.empty());
    m_ui->crlEntryExtCheck->setChecked(!stored->m_crlEntryExtensionNames.empty());
}

void CPageX509New::OnTypeChanged()
{
    if (m_ui->typeCombo->currentIndex() < 0)
        return;
    const int value = m_ui->typeCombo->currentData().toInt();
    // The entry data packs the format into bits 8 to 15 and the type into the low byte: 0x0105
    // splits into format 1 and type 5.
    m_format = (value >> 8) & 0xFF;
    const int type = value & 0xFF;
    if (type > 6)
        ThrowGUIException();
    const vocabulary::X509Elem* stored =
        m_profileId != -1 ? vocabulary::g_RovX509Prof.Get(m_profileId) : nullptr;
    const QString storedHash = stored ? HashName(stored->m_strSignatureAlgorithm) : QString();
    // Types 5 and 6 are CRLs, which have no key of their own to describe, so the key fields and
    // the certificate boxes are hidden.
    if (type == 5 || type == 6) {
        m_ui->versionLabel->setVisible(true);
        m_ui->versionCombo->setVisible(true);
        m_ui->versionLabel->setText(GetResString(IDS_CRL_VERSION_LABEL) + QLatin1Char(':'));
        FillCombo(*m_ui->versionCombo, vocabulary::g_RovX509CrlVer);
        // Index -1 makes the user choose. For the X.509 format Exchange rejects a missing version,
        // and a missing hash while validation messages are on.
        m_ui->versionCombo->setCurrentIndex(-1);
        FillCombo(*m_ui->algorithmCombo, vocabulary::g_RovX509SigAlg);
        FillCombo(*m_ui->hashCombo, vocabulary::g_RovX509KeyType);
        DropWeak(m_ui->hashCombo, {QStringLiteral("md5"), QStringLiteral("sha1")}, storedHash);
        m_ui->hashCombo->setCurrentIndex(-1);
        for (QWidget* w : {static_cast<QWidget*>(m_ui->algorithmLabel), static_cast<QWidget*>(m_ui->algorithmCombo),
                           static_cast<QWidget*>(m_ui->keyLengthLabel), static_cast<QWidget*>(m_ui->keyLengthCombo),
                           static_cast<QWidget*>(m_ui->curveLabel), static_cast<QWidget*>(m_ui->curveCombo),
                           static_cast<QWidget*>(m_ui->sanOnlyCheck), static_cast<QWidget*>(m_ui->certExtCheck)})
            w->setVisible(false);
        m_ui->versionCombo->setEnabled(true);
        m_ui->hashCombo->setEnabled(true);
        for (QCheckBox* box : {m_ui->crlExtCheck, m_ui->crlEntryExtCheck}) {
            box->setVisible(true);
            // The boxes wait for OnVersionChanged, which enables them for a version other than 1.
            box->setEnabled(false);
        }
        // OnVersionChanged asks the sheet for this kind to decide which extension boxes to adjust,
        // so the kind has to be set before a version is handled.
        m_sheet->SetKind(kProfileKindCrl);
    } else {
        m_ui->versionLabel->setText(GetResString(IDS_CERT_VERSION_LABEL) + QLatin1Char(':'));
        if (m_format == kFormatX509) {
            m_ui->versionLabel->setVisible(true);
            m_ui->versionCombo->setVisible(true);
            FillCombo(*m_ui->versionCombo, vocabulary::g_RovX509CertVer);
            m_ui->versionCombo->setCurrentIndex(-1);
            FillCombo(*m_ui->algorithmCombo, vocabulary::g_RovX509SigAlg);
            m_ui->algorithmCombo->setCurrentIndex(-1);
            FillCombo(*m_ui->hashCombo, vocabulary::g_RovX509KeyType);
            DropWeak(m_ui->hashCombo, {QStringLiteral("md5"), QStringLiteral("sha1")}, storedHash);
            m_ui->hashCombo->setCurrentIndex(-1);
            FillCombo(*m_ui->keyLengthCombo, vocabulary::g_RovX509KeyLength);
            DropWeak(m_ui->keyLengthCombo, {QStringLiteral("1024")},
                     stored ? QString::number(stored->m_iKeyLength) : QString());
            m_ui->keyLengthCombo->setCurrentIndex(-1);
            FillCombo(*m_ui->curveCombo, vocabulary::g_RovX509Ecdsa);
            m_ui->curveCombo->setCurrentIndex(-1);
        }
        m_ui->algorithmLabel->setVisible(true);
        m_ui->algorithmCombo->setVisible(true);
        for (QComboBox* c : {m_ui->versionCombo, m_ui->hashCombo, m_ui->algorithmCombo, m_ui->keyLengthCombo})
            c->setEnabled(true);
        if (m_format == kFormatX509) {
            for (QCheckBox* box : {m_ui->certExtCheck, m_ui->sanOnlyCheck}) {
                box->setVisible(true);
                box->setEnabled(false);
                box->setChecked(false);
            }
            m_ui->crlExtCheck->setVisible(false);
            m_ui->crlEntryExtCheck->setVisible(false);
            m_sheet->SetKind(kProfileKindCert);
        }
    }
    SetModified();
}

// Key length and curve exclude each other: RSA and DSA show the key length, ECDSA shows the curve.
// An id outside these three throws before the visibility changes.
void CPageX509New::OnAlgorithmChanged()
{
    if (m_ui->algorithmCombo->currentIndex() < 0)
        return;
    m_algorithm = SelectedId(*m_ui->algorithmCombo);
    const bool curve = m_algorithm == kAlgEcdsa;
    if (m_algorithm != kAlgRsa && m_algorithm != kAlgDsa && !curve)
        ThrowGUIException();
    m_ui->keyLengthLabel->setVisible(!curve);
    m_ui->keyLengthCombo->setVisible(!curve);
    m_ui->curveLabel->setVisible(curve);
    m_ui->curveCombo->setVisible(curve);
}

// Keeps the extension boxes in step with the version. It and the handlers for certificate
// extensions and SAN-only call each other, but each changes its widget before the call, so the
// called handler finds a matching state and the chain ends.
void CPageX509New::OnVersionChanged()
{
    if (m_ui->versionCombo->currentIndex() < 0)
        return;
    const int version = SelectedId(*m_ui->versionCombo);
    m_sheet->SetVersion(version);
    if (m_sheet->GetKind() == kProfileKindCert) {
        // X.509 version 1 certificates have no extensions. The box is cleared first, so
        // OnCertExtClicked sees version 1 with the box off, leaves the version alone and just
        // hides the extension page.
        if (version == 1 && m_ui->certExtCheck->isChecked()) {
            m_ui->certExtCheck->setChecked(false);
            OnCertExtClicked();
        }
        // With a version chosen the box may be switched, unless listed
        // alternative names or SAN-only hold the extensions on.
        m_ui->certExtCheck->setEnabled(!m_sheet->SubjectHoldsNames() && !m_ui->sanOnlyCheck->isChecked());
        // SAN-only relies on the subjectAltName extension and hence on version 3. OnSanOnlyClicked
        // also re-evaluates the certificate extension box, which the line above disabled while
        // SAN-only was still on.
        if (version != 3 && m_ui->sanOnlyCheck->isChecked()) {
            m_ui->sanOnlyCheck->setChecked(false);
            OnSanOnlyClicked();
        }
    } else if (m_sheet->GetKind() == kProfileKindCrl) {
        for (QCheckBox* box : {m_ui->crlExtCheck, m_ui->crlEntryExtCheck}) {
            // Version 1 CRLs carry no extensions either, so a checked box is cleared and its page
            // hidden before the box is disabled.
            if (version == 1) {
                if (box->isChecked()) {
                    box->setChecked(false);
                    box == m_ui->crlExtCheck ? OnCrlExtClicked() : OnCrlEntryExtClicked();
                }
                box->setEnabled(false);
            } else {
                box->setEnabled(true);
            }
        }
    }
}

void CPageX509New::OnSanOnlyClicked()
{
    if (m_ui->sanOnlyCheck->isChecked()) {
        m_ui->certExtCheck->setChecked(true);
        m_ui->certExtCheck->setEnabled(false);
        // Starting from version 1, the combo moves to 3, OnVersionChanged finds SAN-only allowed
        // and leaves it on, and OnCertExtClicked then just shows the extension page.
        if (SelectedId(*m_ui->versionCombo) != 3) {
            SelectText(m_ui->versionCombo, QStringLiteral("3"));
            OnVersionChanged();
        }
        OnCertExtClicked();
    } else if (!m_sheet->SubjectHoldsNames()) {
        // Turning SAN-only off keeps the extension box checked and merely frees it, provided a
        // version is chosen and no listed alternative names depend on the extensions.
        m_ui->certExtCheck->setEnabled(m_ui->versionCombo->currentIndex() >= 0);
    }
    m_sheet->SetSanOnly(m_ui->sanOnlyCheck->isChecked());
}

void CPageX509New::OnCertExtClicked()
{
    const bool on = m_ui->certExtCheck->isChecked();
    const int version = SelectedId(*m_ui->versionCombo);
    // Extensions belong to version 3, so switching them on selects 3. Switching them off selects
    // 1: with version 3 chosen, clearing the box moves the combo to 1, and version 2 goes to 1 as
    // well.
    if (on && version != 3) {
        SelectText(m_ui->versionCombo, QStringLiteral("3"));
        OnVersionChanged();
    } else if (!on && version != 1) {
        SelectText(m_ui->versionCombo, QStringLiteral("1"));
        OnVersionChanged();
    }
    m_sheet->ShowCertExtPage(on);
}

void CPageX509New::OnCrlExtClicked()
{
    m_sheet->ShowCrlExtPage(m_ui->crlExtCheck->isChecked());
}

void CPageX509New::OnCrlEntryExtClicked()
{
    m_sheet->ShowCrlEntryExtPage(m_ui->crlEntryExtCheck->isChecked());
}

void CPageX509New::OnNameChanged()
{
    SetModified();
    m_ui->checkNameButton->setEnabled(!m_ui->nameEdit->text().isEmpty());
}

void CPageX509New::OnCheckName()
{
    CheckProfileName(GetDoc(), *m_ui->nameEdit);
}

// Sets the tick alone. setChecked does not emit clicked, so neither the version nor the extension
// page changes with it.
void CPageX509New::SetCertExtCheck(bool on)
{
    m_ui->certExtCheck->setChecked(on);
}

void CPageX509New::DisableCertExtCheck()
{
    m_ui->certExtCheck->setEnabled(false);
}

void CPageX509New::EnableCertExtCheck()
{
    m_ui->certExtCheck->setEnabled(!m_ui->sanOnlyCheck->isChecked());
}

bool CPageX509New::Fail(uint32_t message, QWidget* focus, bool activate)
{
    return Fail(GetResString(message), focus, activate);
}

// Returns false in each case so that a check can report and leave in one statement. The focus
// moves even with messages off; the message box and the page switch are skipped then.
bool CPageX509New::Fail(const QString& message, QWidget* focus, bool activate)
{
    if (GetShowValidationMessages()) {
        if (activate)
            m_sheet->ActivatePage(this);
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
    }
    focus->setFocus();
    return false;
}

// Copies the widget texts and boxes into m_data before checking anything, so these reflect the
// screen even if a check fails. With validation messages off, empty fields are let through and an
// unfinished page can be read; the exception is a missing version under the X.509 format, which
// fails without a message.
bool CPageX509New::Exchange()
{
    DATA& d = m_data;
    d.typeText = m_ui->typeCombo->currentText();
    d.name = m_ui->nameEdit->text();
    d.description = m_ui->descriptionEdit->toPlainText();
    d.versionText = m_ui->versionCombo->currentText();
    d.hashText = m_ui->hashCombo->currentText();
    d.keyAlgorithmText = m_ui->algorithmCombo->currentText();
    d.keyLengthText = m_ui->keyLengthCombo->currentText();
    d.curveText = m_ui->curveCombo->currentText();
    d.paddingText = m_ui->paddingCombo->currentText();
    d.sanOnly = m_ui->sanOnlyCheck->isChecked();
    d.certExt = m_ui->certExtCheck->isChecked();
    d.crlExt = m_ui->crlExtCheck->isChecked();
    d.crlEntryExt = m_ui->crlEntryExtCheck->isChecked();
    if (m_ui->typeCombo->currentIndex() < 0) {
        if (GetShowValidationMessages())
            return Fail(IDS_IMPORT_NO_TYPE, m_ui->typeCombo);
    } else {
        d.typeValue = m_ui->typeCombo->currentData().toInt();
    }
    if (GetShowValidationMessages() && d.name.trimmed().isEmpty())
        return Fail(IDS_IMPORT_NO_NAME, m_ui->nameEdit);
    for (QWidget* field : {static_cast<QWidget*>(m_ui->nameEdit), static_cast<QWidget*>(m_ui->descriptionEdit)})
        if (const auto message = UnstorableTextMessage(field, field == m_ui->nameEdit ? d.name : d.description);
            message && GetShowValidationMessages())
            return Fail(*message, field);
    if (m_format == kFormatX509) {
        if (m_ui->versionCombo->currentIndex() < 0) {
            if (GetShowValidationMessages())
                AfxMessageBox(IDS_NO_VERSION_CHOSEN, MB_OK | MB_ICONERROR);
            m_ui->versionCombo->setFocus();
            return false;
        }
        d.version = SelectedId(*m_ui->versionCombo);
        if (GetShowValidationMessages() && d.versionText.isEmpty())
            return Fail(IDS_PROFILE_NO_VERSION, m_ui->versionCombo);
    }
    if (GetShowValidationMessages() && d.hashText.isEmpty())
        return Fail(IDS_PROFILE_NO_HASH, m_ui->hashCombo);
    const int type = d.typeValue & 0xFF;
    // CRL profiles end here, as the key algorithm, length and curve checks below do not apply. A
    // version other than 1 additionally needs a CRL extension while messages are on.
    if (d.typeValue >= 0 && (type == 5 || type == 6)) {
        if (d.version != 1 && GetShowValidationMessages() && m_sheet->HasNoCrlExtensions())
            return Fail(IDS_PROFILE_NO_CRL_EXTENSIONS, m_ui->hashCombo);
        SetShowValidationMessages(true);
        return true;
    }
    if (m_ui->algorithmCombo->currentIndex() < 0) {
        if (GetShowValidationMessages())
            return Fail(IDS_PROFILE_NO_ALGORITHM, m_ui->algorithmCombo);
    } else {
        d.keyAlgorithm = SelectedId(*m_ui->algorithmCombo);
    }
    // Either the curve or the key length is required, matching the field that OnAlgorithmChanged
    // leaves visible.
    if (d.keyAlgorithm == kAlgEcdsa) {
        if (GetShowValidationMessages() && d.curveText.isEmpty())
            return Fail(IDS_PROFILE_NO_CURVE, m_ui->curveCombo);
    } else if (GetShowValidationMessages() && d.keyLengthText.isEmpty()) {
        return Fail(IDS_PROFILE_NO_KEY_LENGTH, m_ui->keyLengthCombo);
    }
    SetShowValidationMessages(true);
    return true;
}

bool CPageX509New::SaveData()
{
    return Exchange();
}

bool CPageX509New::OnKillActive()
{
    // Messages are off while the base class handles leaving the page, so unfinished fields raise
    // no message box from Exchange in that time. They go back on whatever the base class returns.
    SetShowValidationMessages(false);
    const bool left = CRovPropertyPage::OnKillActive();
    SetShowValidationMessages(true);
    return left;
}

bool CPageX509New::CheckPage()
{
    // Without this, a page that was not filled yet would have its empty widgets read instead of
    // the stored values.
    EnsureFilled();
    if (!Exchange())
        return false;
    // Type 2 in the X.509 format must list basicConstraints; a value of 0x0102 has format 1 and
    // low byte 2.
    if ((m_data.typeValue & 0xFF) == 2 && m_format == kFormatX509 && !m_sheet->HasBasicConstraints()) {
        AfxMessageBox(IDS_SUBCA_NEEDS_BC, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void CPageX509New::WriteXml(QString& out) const
{
    const DATA& d = m_data;
    out += QStringLiteral("\t<header>\n");
    // A negative type value is written as 0; otherwise just the low byte goes out, so 0x0102 is
    // written as 2.
    out += QStringLiteral("\t\t<type>%1</type>\n").arg(d.typeValue < 0 ? 0 : (d.typeValue & 0xFF));
    out += Line(2, QStringLiteral("name"), d.name);
    out += Line(2, QStringLiteral("description"), d.description);
    out += QStringLiteral("\t</header>\n");
    if (m_format != kFormatX509)
        return;
    out += Line(1, QStringLiteral("version"), d.versionText);
    // The element takes the text of the hash combo, not a full signature algorithm name. HashName
    // accepts both forms when a profile is loaded.
    out += Line(1, QStringLiteral("signatureAlgorithm"), d.hashText);
    const int type = d.typeValue & 0xFF;
    if (type > 4)
        return;
    out += Line(1, QStringLiteral("algorithm"), d.keyAlgorithmText);
    // An algorithm id outside the three known ones writes neither a curve nor a key length.
    if (d.keyAlgorithm == kAlgEcdsa)
        out += Line(1, QStringLiteral("namedCurve"), d.curveText);
    else if (d.keyAlgorithm == kAlgRsa || d.keyAlgorithm == kAlgDsa)
        out += Line(1, QStringLiteral("keyLength"), d.keyLengthText);
}

} // namespace editors
