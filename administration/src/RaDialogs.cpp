/*
 * Shows two forms for a registration point: one creates it on the server, the other loads an
 * existing one and changes it. Both hand their 26 text fields and six permission boxes to the
 * shared base through WireForm, and from then on a text is known by its place in m_texts. The
 * address copy, the loader and the argument lists of both server calls count on that order.
 * Creating checks the form, calls the server, then closes or empties the form for another entry.
 * Changing stores nothing unless the load before it succeeded.
 */
#include "administration/RaDialogs.h"

#include "AdminCalls.h"
#include "editors/TypedText.h"

#include "ui_DlgModRa.h"
#include "ui_DlgNewRa.h"

#include "session/RovDict.h"

#include "core/RovException.h"
#include "gui/Icons.h"
#include "gui/Seams.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "vocabulary/IsoTables.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace administration {

namespace {

// Both address blocks keep their eight fields in one order, so the same offset finds a field and
// its partner: the registration city is 5 + 2 = 7, the correspondence city 13 + 2 = 15.
constexpr int kRegCountry = 5;  // index of the registration country among the texts
constexpr int kCorrCountry = 13;
constexpr int kAddressFields = 8;

} // namespace

// Both forms name their fields alike.
template <class Form>
void CDlgRaBase::WireForm(CDlgRaBase& dlg, Form& u)
{
    // The order of this list is a contract. Text i goes out as t[i] to brix_CreateRA and
    // brix_ModifyRA and comes in from GetText(i + 2), so a field moved here ends up in another
    // field's place unless those change too.
    dlg.Wire({u.descriptionEdit, u.organisationEdit, u.unitEdit, u.nipEdit, u.identifierEdit, u.regCountryEdit,
              u.regProvinceEdit, u.regCityEdit, u.regStreetEdit, u.regNumberEdit, u.regFlatEdit, u.regPostalEdit,
              u.regOfficeEdit, u.corrCountryEdit, u.corrProvinceEdit, u.corrCityEdit, u.corrStreetEdit, u.corrNumberEdit,
              u.corrFlatEdit, u.corrPostalEdit, u.corrOfficeEdit, u.phoneEdit, u.faxEdit, u.emailEdit, u.wwwEdit,
              u.infoEdit},
             {u.perm0Check, u.perm1Check, u.perm2Check, u.perm3Check, u.perm4Check, u.perm5Check}, u.regCountryEdit,
             u.corrCountryEdit);
}

// Empty text passes because a registration point needs no country; a form that does need one has
// to test for empty text itself.
bool IsCountryOrEmpty(const QString& code)
{
    return code.isEmpty() || vocabulary::g_RovIsoCountry.IsAlpha2Code(code);
}

// The answer is trimmed and put in upper case before the test, so " pl " is stored as "PL". No
// answer or an unknown code leaves the field as it was, without a message.
void ChooseCountry(QWidget* parent, QLineEdit* edit)
{
    const std::optional<QString> code = gui::PromptText(parent, gui::PromptKind::Text, QObject::tr("Kraj"),
                                                        QObject::tr("Kod kraju (ISO 3166, dwie litery):"));
    if (code && vocabulary::g_RovIsoCountry.IsAlpha2Code(code->trimmed().toUpper()))
        edit->setText(code->trimmed().toUpper());
}

CDlgRaBase::CDlgRaBase(CRovDoc* doc, QWidget* parent, const QString& className) : CRovDialog(doc, parent, className)
{
    SetFixedSize(true);
}

// Has to run after setupUi, which creates the widgets passed in. textEdited fires only for the
// user's typing, so texts set from code do not mark the form as changed, while toggled also fires
// when code changes a box.
void CDlgRaBase::Wire(std::array<QLineEdit*, 26> texts, std::array<QCheckBox*, 6> permissions, QLineEdit* regCountry,
                      QLineEdit* corrCountry)
{
    m_texts = texts;
    m_permissions = permissions;
    m_regCountry = regCountry;
    m_corrCountry = corrCountry;
    for (QLineEdit* e : m_texts)
        connect(e, &QLineEdit::textEdited, this, [this] { SetModified(); });
    for (QCheckBox* c : m_permissions)
        connect(c, &QCheckBox::toggled, this, [this] { SetModified(); });
    for (QLineEdit* country : {regCountry, corrCountry})
        country->installEventFilter(this);
}

// As long as the entries of kRaPermissionBits are different single bits, adding them equals a
// bitwise OR, and SetPermissions ticks the same boxes again from the sum.
int CDlgRaBase::Permissions() const
{
    int word = 0;
    for (size_t i = 0; i < m_permissions.size(); ++i)
        if (m_permissions[i]->isChecked())
            word += kRaPermissionBits[i];
    return word;
}

void CDlgRaBase::SetPermissions(int word)
{
    for (size_t i = 0; i < m_permissions.size(); ++i)
        m_permissions[i]->setChecked((word & kRaPermissionBits[i]) != 0);
}

// Takes the message setting from the dialog and not from an argument. With messages off, no code
// is tested and the result is true.
bool CDlgRaBase::CheckCountries()
{
    const bool show = GetShowValidationMessages();
    for (QLineEdit* country : {m_regCountry, m_corrCountry})
        if (show && !IsCountryOrEmpty(country->text()))
            return Refuse(show, FormatRes(IDS_BAD_COUNTRY_F11, country->text()), country);
    return true;
}

bool CDlgRaBase::IsGreenLabel(int id)
{
    return (id >= 23060 && id <= 23080) || id == 20462;
}

// ---- New registration point -------------------------------------------------------

CDlgNewRa::CDlgNewRa(CRovDoc* doc, QWidget* parent)
    : CDlgRaBase(doc, parent, QStringLiteral("CDlgNewRa")), m_ui(std::make_unique<Ui::DlgNewRa>())
{
    m_ui->setupUi(this);
    SetIconId(733);
    Ui::DlgNewRa& u = *m_ui;
    WireForm(*this, u);
    // Coloured here directly, since IsRedLabel answers false for every id.
    for (QLabel* l : {u.typeLabel, u.nameLabel})
        l->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0)"));
    for (QToolButton* b : {u.regCountryButton, u.corrCountryButton})
        b->setIcon(gui::ThemeIcon("preferences-desktop-locale"));
    u.checkNameButton->setIcon(gui::ThemeIcon("edit-find"));
    connect(u.regCountryButton, &QToolButton::clicked, this, [this] { ChooseCountry(this, m_ui->regCountryEdit); });
    connect(u.corrCountryButton, &QToolButton::clicked, this, [this] { ChooseCountry(this, m_ui->corrCountryEdit); });
    connect(u.nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetModified();
        m_ui->checkNameButton->setEnabled(!text.isEmpty());
    });
    connect(u.checkNameButton, &QToolButton::clicked, this, [this] { OnCheckName(); });
    connect(u.okButton, &QPushButton::clicked, this, [this] { OnCreate(); });
    connect(u.cancelButton, &QPushButton::clicked, this, &CRovDialog::reject);
    // Double-clicking the correspondence group or one of its labels copies the registration address.
    u.corrGroup->installEventFilter(this);
    for (QLabel* l : {u.corrStreetLabel, u.corrNumberLabel, u.corrFlatLabel, u.corrCityLabel, u.corrProvinceLabel,
                      u.corrPostalLabel, u.corrOfficeLabel, u.corrCountryLabel})
        l->installEventFilter(this);
}

CDlgNewRa::~CDlgNewRa() = default;

bool CDlgNewRa::IsRedLabel(int)
{
    return false;
}

void CDlgNewRa::FillDialog()
{
    if (!GetDoc()->Dictionaries().raTypes.FillCombo(m_ui->typeCombo))
        ThrowGUIException();
    // No type is preselected; ReadForm relies on the index -1 to see that none was chosen.
    m_ui->typeCombo->setCurrentIndex(-1);
    m_ui->checkNameButton->setEnabled(false);
    GetToolTip().AddToolsById();
}

// Stops at the first problem. The argument show does not reach CheckCountries, which goes by the
// dialog's own setting.
bool CDlgNewRa::ReadForm(bool show)
{
    if (m_ui->typeCombo->currentIndex() < 0)
        return Refuse(show, Res(IDS_RA_TYPE_MISSING), m_ui->typeCombo);
    if (m_ui->nameEdit->text().isEmpty())
        return Refuse(show, Res(IDS_RA_NAME_MISSING), m_ui->nameEdit);
    return editors::TypedLinesAccepted({m_ui->nameEdit}, show) && CheckCountries();
}

void CDlgNewRa::OnCheckName()
{
    if (!editors::TypedLinesAccepted({m_ui->nameEdit}))
        return;
    WaitCursor wait;
    CRovDoc& doc = *GetDoc();
    const QString name = m_ui->nameEdit->text();
    int exists = 0;
    if (Brix(doc, [&](auto... h) { return brix_CheckRAName(h..., doc.GetVSpaceID(), W(name), &exists); }) != 0)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (exists)
        AfxMessageBox(IDS_RA_NAME_TAKEN, MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(IDS_RA_NAME_FREE, MB_OK | MB_ICONINFORMATION);
}

void CDlgNewRa::OnCreate()
{
    if (!ReadForm(GetShowValidationMessages()))
        return;
    CRovDoc& doc = *GetDoc();
    const QString name = m_ui->nameEdit->text();
    std::array<QString, 26> t;
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = m_texts[i]->text();
    int id = 0;
    // After the handles come the space id, type, name, the 26 texts in m_texts order, the
    // permission word and the place for the new id. If the call fails, the form stays open and
    // filled for another try.
    const int result = Brix(doc, [&](auto... h) {
        return brix_CreateRA(h..., doc.GetVSpaceID(), DataId(m_ui->typeCombo->currentData()), W(name), W(t[0]), W(t[1]),
                             W(t[2]), W(t[3]), W(t[4]), W(t[5]), W(t[6]), W(t[7]), W(t[8]), W(t[9]), W(t[10]), W(t[11]),
                             W(t[12]), W(t[13]), W(t[14]), W(t[15]), W(t[16]), W(t[17]), W(t[18]), W(t[19]), W(t[20]),
                             W(t[21]), W(t[22]), W(t[23]), W(t[24]), W(t[25]), Permissions(), &id);
    });
    if (result != 0) {
        AfxMessageBox(IDS_RA_NOT_CREATED, MB_OK | MB_ICONERROR);
        return;
    }
    if (AfxMessageBox(FormatRes(IDS_RA_CREATED_ANOTHER, name, id), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        done(QDialog::Accepted);
        return;
    }
    m_ui->typeCombo->setCurrentIndex(-1);
    m_ui->nameEdit->clear();
    for (QLineEdit* e : m_texts)
        e->clear();
    SetPermissions(0);
    SetModified();
    // clear() does not fire textEdited, so the handler that turns the button off for an empty name
    // has not run.
    m_ui->checkNameButton->setEnabled(false);
}

// Text index of the registration field for a correspondence label, in the
// order street, number, flat, city, province, postal code, post office, country.
void CDlgNewRa::CopyAddress(int index)
{
    // CheckCountries looks at the dialog setting even when ReadForm is called with false, so the
    // setting is switched off around the call and then put back. Otherwise a double-click could
    // raise a message about a country.
    const bool show = GetShowValidationMessages();
    SetShowValidationMessages(false);
    ReadForm(false);
    SetShowValidationMessages(show);
    // Address fields in the server's order: country, province, city, street, number, flat, postal code, post office.
    for (int i = 0; i < kAddressFields; ++i) {
        if (index >= 0 && i != index)
            continue;
        QLineEdit* from = m_texts[static_cast<size_t>(kRegCountry + i)];
        QLineEdit* to = m_texts[static_cast<size_t>(kCorrCountry + i)];
        // One field, chosen by its label, overwrites what is there; the whole group, index -1,
        // fills only empty targets. An empty source never erases a target. For the city label,
        // index 2, m_texts[15] takes the text of m_texts[7] even if it already holds one.
        if (!from->text().isEmpty() && (index >= 0 || to->text().isEmpty())) {
            to->setText(from->text());
            SetModified();
        }
    }
}

bool CDlgNewRa::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const Ui::DlgNewRa& u = *m_ui;
        // Label to address field (server order index).
        const std::pair<QObject*, int> labels[] = {{u.corrCountryLabel, 0}, {u.corrProvinceLabel, 1}, {u.corrCityLabel, 2},
                                                   {u.corrStreetLabel, 3},  {u.corrNumberLabel, 4},   {u.corrFlatLabel, 5},
                                                   {u.corrPostalLabel, 6},  {u.corrOfficeLabel, 7}};
        for (const auto& [label, index] : labels)
            if (watched == label) {
                CopyAddress(index);
                // Ends the event here. Passed on, it would reach the label's parent, and the group
                // box would copy the other fields as well.
                return true;
            }
        if (watched == u.corrGroup) {
            CopyAddress(-1);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F11) {
        // Wire put this filter on both country fields. The cast holds because watched has just
        // been compared with those two line edits.
        if (watched == m_regCountry || watched == m_corrCountry) {
            ChooseCountry(this, static_cast<QLineEdit*>(watched));
            return true;
        }
    }
    return CDlgRaBase::eventFilter(watched, event);
}

// ---- Modify registration point ------------------------------------------------------

CDlgModRa::CDlgModRa(CRovDoc* doc, int raId, QWidget* parent)
    : CDlgRaBase(doc, parent, QStringLiteral("CDlgModRa")), m_ui(std::make_unique<Ui::DlgModRa>()), m_raId(raId)
{
    m_ui->setupUi(this);
    SetIconId(740);
    Ui::DlgModRa& u = *m_ui;
    WireForm(*this, u);
    for (QToolButton* b : {u.regCountryButton, u.corrCountryButton})
        b->setIcon(gui::ThemeIcon("preferences-desktop-locale"));
    connect(u.regCountryButton, &QToolButton::clicked, this, [this] { ChooseCountry(this, m_ui->regCountryEdit); });
    connect(u.corrCountryButton, &QToolButton::clicked, this, [this] { ChooseCountry(this, m_ui->corrCountryEdit); });
    connect(u.okButton, &QPushButton::clicked, this, [this] { OnStore(); });
    connect(u.cancelButton, &QPushButton::clicked, this, &CRovDialog::reject);
}

CDlgModRa::~CDlgModRa() = default;

bool CDlgModRa::IsBlueLabel(int id)
{
    return id == 23083 || id == 23084;
}

void CDlgModRa::FillDialog()
{
    GetToolTip().AddToolsById();
    WaitCursor wait;
    const BrixHandles h = GetDoc()->GetHandles();
    CUlvRa ra(h.connection, h.userContext, h.sessionContext);
    ra.Load(m_raId);
    // Set before the early return, so that a failed load leaves it false for OnStore to see.
    m_loaded = ra.GetResult() == 0;
    if (!m_loaded)
        return;
    m_ui->typeText->setText(GetDoc()->Dictionaries().raTypes.GetName(ra.GetType()));
    // Kept for the message after storing. The form shows type and name as fixed text, and neither
    // is among the arguments of brix_ModifyRA.
    m_name = QString::fromUtf16(ra.GetName());
    m_ui->nameText->setText(m_name);
    for (size_t i = 0; i < m_texts.size(); ++i) {
        // The numbers start at 2 here: m_texts[0] takes GetText(2) and m_texts[25] takes
        // GetText(27). A null pointer becomes an empty field.
        const char16_t* text = ra.GetText(static_cast<int>(i) + 2);
        m_texts[i]->setText(text ? QString::fromUtf16(text) : QString());
    }
    SetPermissions(ra.GetFlags());
}

// A registration point that did not load is not written over with empty fields.
void CDlgModRa::OnStore()
{
    if (!m_loaded) {
        AfxMessageBox(IDS_RA_NOT_MODIFIED, MB_OK | MB_ICONERROR);
        return;
    }
    if (!CheckCountries())
        return;
    std::array<QString, 26> t;
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = m_texts[i]->text();
    const int result = Brix(*GetDoc(), [&](auto... h) {
        return brix_ModifyRA(h..., m_raId, W(t[0]), W(t[1]), W(t[2]), W(t[3]), W(t[4]), W(t[5]), W(t[6]), W(t[7]),
                             W(t[8]), W(t[9]), W(t[10]), W(t[11]), W(t[12]), W(t[13]), W(t[14]), W(t[15]), W(t[16]),
                             W(t[17]), W(t[18]), W(t[19]), W(t[20]), W(t[21]), W(t[22]), W(t[23]), W(t[24]), W(t[25]),
                             Permissions());
    });
    if (result != 0) {
        AfxMessageBox(IDS_RA_NOT_MODIFIED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(IDS_RA_MODIFIED, m_name, m_raId), MB_OK | MB_ICONINFORMATION);
    done(QDialog::Accepted);
}

} // namespace administration
