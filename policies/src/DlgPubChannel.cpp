/*
 * Edits one publishing channel of six kinds, with a common base class driven by a table of control
 * ids and PubChannel members per kind. Each derived class sets up its form and calls Bind, which
 * connects the controls. FillDialog then shows m_record through WriteControls, and UpdateEnabling
 * adjusts the controls after changes. OnOK reads them back into m_record, checks it, loads the
 * chosen certificate and key files and only then calls the server. An existing channel has to be
 * given to SetChannel before the dialog is filled.
 */
#include "policies/DlgPubChannel.h"

#include "ui_DlgPubAPI.h"
#include "ui_DlgPubFtp.h"
#include "ui_DlgPubHttp.h"
#include "ui_DlgPubLdap.h"
#include "ui_DlgPubLocal.h"
#include "ui_DlgPubSmtp.h"

#include "DialogHelpers.h"
#include "PubControls.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/Controls.h"
#include "gui/FileHelpers.h"
#include "gui/ListFillers.h"
#include "options/TagDlg.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/CertViewer.h"
#include "session/RovDoc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QToolButton>

namespace policies {

namespace {

// EditTag passes this to the tag dialog for each kind of channel.
constexpr int kTagSet = 4;

// Ties a control id to a text member through a pointer to member, so one loop can write all texts
// and another read them. The control may be a single line or a plain text edit; TextOf and
// SetTextOf find out which.
struct TextField {
    int id;
    QString PubChannel::* member;
};
// The same idea for check boxes.
struct BoolField {
    int id;
    bool PubChannel::* member;
};
// One certificate or key: its PubTlsItem, the edit with its path and the buttons beside it. The
// key flag makes Browse offer key files in place of certificates.
struct TlsField {
    PubTlsItem PubChannel::* item;
    int edit, browse, view; // view 0: a key, never shown
    uint32_t title;
    bool key;
};
// A button that opens the tag dialog for the text of one edit.
struct TagField {
    int button, edit;
    uint32_t title; // 0: the edit's own label names it
};

// What one kind's form holds.
struct KindForm {
    std::vector<TextField> texts;
    std::vector<BoolField> bools;
    // An id of 0 means that the kind has no such control. form0 and form1 are the two radio
    // buttons that stand for tlsForm 0 and 1.
    int tlsCheck = 0, tlsGroup = 0, form0 = 0, form1 = 0;
    std::vector<TlsField> tls;
    std::vector<TagField> tags;
};

using C = PubChannel;

// The tables are built on the first call and live until the program ends, so callers may keep the
// reference. Adding a kind needs an entry here as well as a class and a case in MakePubDialog.
const KindForm& FormOf(int kind)
{
    // Shared by FTP, SMTP and HTTP. LDAP lists its own items because it adds a server certificate
    // and uses other titles.
    static const std::vector<TlsField> kClientTls = {
        {&C::ca, 22325, 22337, 22341, IDS_PUB_PICK_CA_CERT, false},
        {&C::clientCert, 22326, 22338, 22347, IDS_PUB_PICK_CLIENT_CERT, false},
        {&C::clientKey, 22328, 22340, 0, IDS_PUB_PICK_CLIENT_KEY, true}};
    // Ids have a meaning only within one form: 22321 is the createFolder box for FTP but the
    // appAddress text for HTTP. Each entry gives texts, check boxes, tlsCheck, tlsGroup, form0,
    // form1, TLS items and tag buttons in that order, so SMTP has 21039 as its TLS box and 22336
    // and 22322 as its radio buttons.
    static const std::map<int, KindForm> forms = {
        {kPubLocal,
         {{{22317, &C::fileName}, {22319, &C::path}},
          {{22320, &C::overwrite}, {22321, &C::createFolder}, {22371, &C::deleteRevoked}},
          0, 0, 0, 0, {},
          {{22352, 22317, IDS_PUB_TAG_FILE_NAME}, {22353, 22319, IDS_PUB_TAG_PATH}}}},
        {kPubFtp,
         {{{22317, &C::fileName}, {22319, &C::path}, {22308, &C::server}, {22309, &C::port}, {22310, &C::user}},
          {{22320, &C::overwrite}, {22321, &C::createFolder}, {22371, &C::deleteRevoked}, {22324, &C::verifyPeer}},
          21039, 22356, 22323, 22331, kClientTls,
          {{22352, 22317, IDS_PUB_TAG_FILE_NAME}, {22353, 22319, IDS_PUB_TAG_PATH}}}},
        {kPubSmtp,
         {{{22302, &C::senderDomain}, {22303, &C::senderAddress}, {22304, &C::recipient}, {22308, &C::server},
           {22309, &C::port}, {22310, &C::user}, {22305, &C::attachment}, {22330, &C::subject}, {22333, &C::message}},
          {{22324, &C::verifyPeer}},
          21039, 22356, 22336, 22322, kClientTls,
          {{22352, 22304, IDS_PUB_TAG_RECIPIENT}, {22353, 22305, IDS_PUB_TAG_ATTACHMENT},
           {22354, 22330, IDS_PUB_TAG_SUBJECT}, {22355, 22333, IDS_PUB_TAG_MESSAGE}}}},
        {kPubHttp,
         {{{22308, &C::server}, {22309, &C::port}, {22321, &C::appAddress}, {22323, &C::dataFieldName},
           {22327, &C::dataName}, {22317, &C::fileName}, {22319, &C::extraDataName}, {22320, &C::extraData},
           {22329, &C::response}},
          {{22324, &C::verifyPeer}, {21049, &C::addExtraData}},
          22322, 22356, 0, 0, kClientTls,
          {{22352, 22329, IDS_PUB_TAG_RESPONSE}, {22353, 22320, IDS_PUB_TAG_DATA}}}},
        {kPubLdap,
         {{{22308, &C::server}, {22309, &C::port}, {22310, &C::user}, {22306, &C::baseDn}, {22307, &C::attributeType},
           {22346, &C::nameTemplate}, {22348, &C::ldif}},
          {{22301, &C::verifyServer}, {22344, &C::certAuth}, {22320, &C::overwrite}, {22345, &C::createNode},
           {22371, &C::deleteRevoked}},
          22322, 22343, 0, 0,
          {{&C::ca, 22325, 22337, 22341, IDS_PUB_PICK_CA_CERT, false},
           {&C::serverCert, 22327, 22339, 22342, IDS_PUB_PICK_LDAP_SERVER_CERT, false},
           {&C::clientCert, 22326, 22338, 22347, IDS_PUB_PICK_USER_CERT, false},
           {&C::clientKey, 22328, 22340, 0, IDS_PUB_PICK_USER_KEY, true}},
          {{22352, 22306, IDS_PUB_TAG_BASE_DN}}}},
        {kPubApi, {{{22334, &C::module}, {22335, &C::parameters}}, {}, 0, 0, 0, 0, {}, {{22352, 22335, 0}}}},
    };
    // Throws std::out_of_range for a kind without an entry.
    return forms.at(kind);
}

// The selected entry's data; -1 without the box or a selection.
int SelectedIfAny(const QComboBox* combo)
{
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : -1;
}

// An edit and its spin, which writes its number into it.
void BindSpin(QLineEdit* edit, QSpinBox* spin, int high)
{
    // Lets Bind call this for each pair of ids, whether or not the form has a port or retry
    // controls.
    if (!edit || !spin)
        return;
    spin->setRange(0, high);
    QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
    QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        // A text that is no number or lies out of range leaves the spin as it was: with a limit of
        // 65535, "70000" stays in the edit and the spin keeps its last value.
        if (ok && v >= spin->minimum() && v <= spin->maximum()) {
            // Without the block the spin would write its number back into the edit during typing,
            // and "007" would turn into "7" under the cursor.
            const QSignalBlocker block(spin);
            spin->setValue(v);
        }
    });
}

} // namespace

// The controls don't exist yet at this point, since the derived constructor creates them. Anything
// that looks up a control belongs in Bind or later.
CDlgPubChannel::CDlgPubChannel(CRovDoc* doc, bool modify, QWidget* parent, int kind, const QString& className)
    : CRovDialog(doc, parent, className), m_kind(kind)
{
    SetModifyMode(modify);
    SetIconId(kDialogIcon);
    // Gives a new channel its kind, as SetChannel is not needed for one.
    m_record.kind = kind;
}

void CDlgPubChannel::SetChannel(int id, const PubChannel& record)
{
    m_id = id;
    m_record = record;
    // The dialog's kind wins over the one in the record, because the form and its table were
    // chosen by it.
    m_record.kind = m_kind;
}

// Call it once, after setupUi, since it searches the child widgets and a second call would connect
// everything twice. Controls that a form lacks are skipped, which lets one routine serve all
// kinds.
void CDlgPubChannel::Bind()
{
    // Remembers which label belongs to which control, so that EnableRow can grey both and a tag
    // button can borrow the label as its title.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy())
            m_labels[label->buddy()] = label;
    const KindForm& form = FormOf(m_kind);
    const auto changed = [this] {
        SetModified();
        UpdateEnabling();
    };
    // The activated signal comes only from the user's choice, so the selections made in FillDialog
    // don't count as changes.
    for (const int id : {kTypeBox, kModeBox, kProfileBox})
        if (auto* combo = gui::ctrl<QComboBox>(this, id))
            connect(combo, &QComboBox::activated, this, changed);
    // textEdited fires for typing but not for setText, so WriteControls can fill these edits
    // without marking the dialog as modified. Browse, ReadLdifFile and EditTag set text on the
    // user's behalf and therefore call SetModified themselves.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, changed);
    for (QPlainTextEdit* edit : findChildren<QPlainTextEdit*>())
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { SetModified(); });
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::clicked, this, changed);
    for (QRadioButton* button : findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, changed);
    // Touching the secure connection's controls ends a stored pair of both forms.
    for (const int id : {form.tlsCheck, form.form0, form.form1})
        if (auto* button = id ? gui::ctrl<QAbstractButton>(this, id) : nullptr)
            connect(button, &QAbstractButton::clicked, this, [this] { m_record.bothTlsForms = false; });
    for (const TlsField& t : form.tls) {
        if (auto* browse = gui::ctrl<QToolButton>(this, t.browse))
            connect(browse, &QToolButton::clicked, this, [this, t] { Browse(t.item, t.edit, t.title, t.key); });
        // A view id of 0 marks a private key, which gets no viewer.
        if (auto* view = t.view ? gui::ctrl<QToolButton>(this, t.view) : nullptr)
            connect(view, &QToolButton::clicked, this, [this, t] { View(t.item, t.edit); });
        // A path typed in place of a kept value replaces it; Enter there browses.
        if (auto* edit = gui::ctrl<QLineEdit>(this, t.edit)) {
            // Needed for the Enter key, which eventFilter turns into a browse.
            edit->installEventFilter(this);
            connect(edit, &QLineEdit::textEdited, this, [this, t] {
                (m_record.*t.item).keep = false;
                // The general handler connected earlier has already run for this keystroke, while
                // keep was still set, so the enabling is worked out again with the new value.
                UpdateEnabling();
            });
        }
    }
    for (const TagField& t : form.tags)
        if (auto* button = gui::ctrl<QToolButton>(this, t.button)) {
            button->setText(QStringLiteral("…"));
            connect(button, &QToolButton::clicked, this, [this, t] {
                QString title = t.title ? GetResString(t.title) : QString();
                // Without a title of its own the dialog takes the text of the edit's label minus
                // the colon, so "Name:" would become "Name". With no label either, the title stays
                // empty.
                if (title.isEmpty())
                    if (auto* label = m_labels[gui::ctrl<QWidget>(this, t.edit)])
                        title = label->text().remove(u':');
                EditTag(t.edit, title);
            });
        }
    // The two LDIF buttons load a file into the edits behind nameTemplate and ldif of the LDAP
    // table.
    if (auto* b = gui::ctrl<QToolButton>(this, 22349))
        connect(b, &QToolButton::clicked, this, [this] { ReadLdifFile(22346); });
    if (auto* b = gui::ctrl<QToolButton>(this, 22350))
        connect(b, &QToolButton::clicked, this, [this] { ReadLdifFile(22348); });
    if (auto* schedule = gui::ctrl<QLineEdit>(this, kScheduleEdit))
        schedule->installEventFilter(this);
    if (auto* password = gui::ctrl<QLineEdit>(this, kPasswordEdit))
        password->setEchoMode(QLineEdit::Password);
    // Limits typing to digits; an empty text is still allowed.
    if (auto* interval = gui::ctrl<QLineEdit>(this, kRetryIntervalEdit))
        interval->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), interval));
    BindSpin(gui::ctrl<QLineEdit>(this, kRetryCountEdit), gui::ctrl<QSpinBox>(this, kRetryCountSpin), kSpinMax);
    BindSpin(gui::ctrl<QLineEdit>(this, kRetryIntervalEdit), gui::ctrl<QSpinBox>(this, kRetryIntervalSpin), kSpinMax);
    // 65535 is the highest port number TCP has.
    BindSpin(gui::ctrl<QLineEdit>(this, kPortEdit), gui::ctrl<QSpinBox>(this, kPortSpin), 65535);
    if (auto* ok = gui::ctrl<QPushButton>(this, IDOK))
        connect(ok, &QPushButton::clicked, this, &CDlgPubChannel::OnOK);
    if (auto* cancel = gui::ctrl<QPushButton>(this, IDCANCEL))
        connect(cancel, &QPushButton::clicked, this, &CDlgPubChannel::reject);
}

bool CDlgPubChannel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key and the one on the keypad as different keys, so both are
        // tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            for (const TlsField& t : FormOf(m_kind).tls)
                if (watched == gui::ctrl<QLineEdit>(this, t.edit)) {
                    Browse(t.item, t.edit, t.title, t.key);
                    // The key press is used up here. Passed on, it could also press the dialog's
                    // default button.
                    return true;
                }
    }
    // The schedule's rules show while it has the focus.
    if (watched == gui::ctrl<QLineEdit>(this, kScheduleEdit) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        for (const int id : {kScheduleHelp, kScheduleFormats})
            if (auto* help = gui::ctrl<QLabel>(this, id))
                help->setVisible(event->type() == QEvent::FocusIn);
    return CRovDialog::eventFilter(watched, event);
}

// Gives an empty text when the form has neither kind of edit under this id. ReadControls stores
// the result without a test, so an id in the table that the form lacks would clear its member.
QString CDlgPubChannel::TextOf(int id) const
{
    if (auto* edit = gui::ctrl<QLineEdit>(this, id))
        return edit->text();
    if (auto* text = gui::ctrl<QPlainTextEdit>(this, id))
        return text->toPlainText();
    return {};
}

// Does nothing when the id is missing, so fields shared by all kinds can be written without asking
// the form first.
void CDlgPubChannel::SetTextOf(int id, const QString& text)
{
    if (auto* edit = gui::ctrl<QLineEdit>(this, id))
        edit->setText(text);
    else if (auto* plain = gui::ctrl<QPlainTextEdit>(this, id))
        plain->setPlainText(text);
}

void CDlgPubChannel::FillDialog()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    const PubChannel& r = m_record;
    CRovDictionaries& dicts = doc->Dictionaries();
    auto* type = gui::ctrl<QComboBox>(this, kTypeBox);
    auto* mode = gui::ctrl<QComboBox>(this, kModeBox);
    // A channel can't be edited without its type and mode lists, so the dialog gives up when
    // either can't be filled.
    if (!type || !mode || !dicts.pubTypes.FillCombo(type, r.type) || !dicts.pubModeTypes.FillCombo(mode, r.mode))
        ThrowGUIException();
    SelectId(type, r.type);
    SelectId(mode, r.mode);

    auto* profile = gui::ctrl<QComboBox>(this, kProfileBox);
    profile->clear();
    const BrixHandles h = doc->GetHandles();
    CDynBuff text;
    int count = 0;
    // A failed profile list is tolerated, unlike the two above: the box just stays empty.
    if (brix_ActiveClientProfileList(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                                     reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0)
        FillComboList(profile, ListTextView(text), count, false, r.profile);
    SelectId(profile, r.profile);

    // Both help labels start hidden; eventFilter shows them while the schedule has the focus.
    for (const int id : {kScheduleHelp, kScheduleFormats})
        if (auto* help = gui::ctrl<QLabel>(this, id)) {
            help->setText(GetResString(static_cast<uint32_t>(id == kScheduleHelp ? IDS_PUB_SCHEDULE_HELP
                                                                                  : IDS_PUB_SCHEDULE_FORMATS)));
            help->setVisible(false);
        }
    // Has to come before UpdateEnabling, which decides from the check boxes and texts written
    // here.
    WriteControls();
    // The stored password is not put into the edit; the placeholder only says that there is one.
    if (auto* password = gui::ctrl<QLineEdit>(this, kPasswordEdit))
        password->setPlaceholderText(r.passwordKept ? GetResString(IDS_PUB_PASSWORD_KEPT) : QString());
    if (r.bothTlsForms)
        AfxMessageBox(IDS_PUB_BOTH_TLS_MODES, MB_OK | MB_ICONWARNING);
    UpdateEnabling();
}

void CDlgPubChannel::WriteControls()
{
    const PubChannel& r = m_record;
    const KindForm& form = FormOf(m_kind);
    SetTextOf(kNameEdit, r.name);
    SetTextOf(kDescriptionEdit, r.description);
    SetTextOf(kScheduleEdit, r.schedule);
    // An empty value is shown as 1 retry or an interval of 60. ReadControls later reads what is
    // shown, so these defaults are also what gets saved if the user leaves them.
    SetTextOf(kRetryCountEdit, r.retryCount.isEmpty() ? QStringLiteral("1") : r.retryCount);
    SetTextOf(kRetryIntervalEdit, r.retryInterval.isEmpty() ? QStringLiteral("60") : r.retryInterval);
    for (const TextField& f : form.texts)
        SetTextOf(f.id, r.*f.member);
    // Comes after the loop, which has just written the empty port and would otherwise wipe out the
    // default.
    if (r.HasPort() && r.port.isEmpty())
        SetTextOf(kPortEdit, QString::number(r.DefaultPort()));
    for (const BoolField& f : form.bools)
        if (auto* box = gui::ctrl<QCheckBox>(this, f.id))
            box->setChecked(r.*f.member);
    if (auto* tls = form.tlsCheck ? gui::ctrl<QCheckBox>(this, form.tlsCheck) : nullptr)
        tls->setChecked(r.tls);
    // A nonzero form0 promises that the form has both radio buttons.
    if (form.form0) {
        gui::ctrl<QRadioButton>(this, form.form0)->setChecked(r.tlsForm == 0);
        gui::ctrl<QRadioButton>(this, form.form1)->setChecked(r.tlsForm == 1);
    }
    for (const TlsField& t : form.tls)
        SetTextOf(t.edit, (r.*t.item).path);
}

// Updates m_record in place. The keep flags, the stored values and bothTlsForms are not touched,
// since they are maintained by the handlers set up in Bind and by Browse.
void CDlgPubChannel::ReadControls()
{
    PubChannel& r = m_record;
    const KindForm& form = FormOf(m_kind);
    r.type = SelectedIfAny(gui::ctrl<QComboBox>(this, kTypeBox));
    // Only a certificate channel has a profile; for other types -1 is stored whatever the box
    // shows.
    r.profile = r.type == kPubCertType ? SelectedIfAny(gui::ctrl<QComboBox>(this, kProfileBox)) : -1;
    r.mode = SelectedIfAny(gui::ctrl<QComboBox>(this, kModeBox));
    r.name = TextOf(kNameEdit);
    r.description = TextOf(kDescriptionEdit);
    r.schedule = TextOf(kScheduleEdit);
    // Spaces around the numbers are dropped, so " 5 " is stored as "5", while name and description
    // are kept as typed.
    r.retryCount = TextOf(kRetryCountEdit).trimmed();
    r.retryInterval = TextOf(kRetryIntervalEdit).trimmed();
    for (const TextField& f : form.texts)
        r.*f.member = TextOf(f.id);
    r.port = r.port.trimmed();
    if (auto* password = gui::ctrl<QLineEdit>(this, kPasswordEdit))
        r.password = password->text();
    for (const BoolField& f : form.bools)
        if (auto* box = gui::ctrl<QCheckBox>(this, f.id))
            r.*f.member = box->isChecked();
    if (auto* tls = form.tlsCheck ? gui::ctrl<QCheckBox>(this, form.tlsCheck) : nullptr)
        r.tls = tls->isChecked();
    // Kinds without the radio buttons keep the tlsForm that came with the record.
    if (form.form1)
        r.tlsForm = gui::ctrl<QRadioButton>(this, form.form1)->isChecked() ? 1 : 0;
    for (const TlsField& t : form.tls)
        (r.*t.item).path = TextOf(t.edit);
}

// Switches a control together with its label. Controls without a buddy label are fine, as the
// lookup then gives null.
void CDlgPubChannel::EnableRow(int editId, bool on)
{
    QWidget* edit = gui::ctrl<QWidget>(this, editId);
    if (!edit)
        return;
    edit->setEnabled(on);
    if (auto* label = m_labels[edit])
        label->setEnabled(on);
}

// Works everything out again from the current controls and record, so it can follow any change and
// may be called repeatedly.
void CDlgPubChannel::UpdateEnabling()
{
    const KindForm& form = FormOf(m_kind);
    const bool modify = IsModifyMode();
    auto* type = gui::ctrl<QComboBox>(this, kTypeBox);
    auto* profile = gui::ctrl<QComboBox>(this, kProfileBox);
    const bool certType = SelectedIfAny(type) == kPubCertType;
    // Drops the profile when the type is no longer a certificate, so it has to be picked again
    // after switching back. This does not fire activated and so can't call back into here.
    if (!certType)
        profile->setCurrentIndex(-1);
    // Type and profile can be chosen only while a channel is being created.
    EnableRow(kTypeBox, !modify);
    EnableRow(kProfileBox, !modify && certType);
    EnableRow(kScheduleEdit, SelectedIfAny(gui::ctrl<QComboBox>(this, kModeBox)) == kPubScheduledMode);
    // Local and API channels have no secure connection, so they are finished here.
    if (!form.tlsCheck)
        return;
    const auto checked = [this](int id) {
        auto* box = gui::ctrl<QCheckBox>(this, id);
        return box && box->isChecked();
    };
    const bool tls = checked(form.tlsCheck);
    if (auto* group = gui::ctrl<QGroupBox>(this, form.tlsGroup))
        group->setEnabled(tls);
    // The kind is tested because 22330 is the subject edit in the SMTP form.
    if (auto* extra = gui::ctrl<QGroupBox>(this, 22330); extra && m_kind == kPubHttp)
        extra->setEnabled(checked(21049));
    for (const TlsField& t : form.tls) {
        bool on = true;
        // The server certificate follows verifyServer, and the client certificate and key follow
        // certAuth for LDAP or verifyPeer elsewhere. The CA certificate depends on no box and
        // stays on.
        if (t.item == &C::serverCert)
            on = checked(22301);
        else if (t.item != &C::ca)
            on = m_kind == kPubLdap ? checked(22344) : checked(22324);
        // Outside LDAP a kept value is replaced only through the browse button.
        const bool kept = (m_record.*t.item).keep && m_kind != kPubLdap;
        EnableRow(t.edit, on && !kept);
        if (auto* browse = gui::ctrl<QWidget>(this, t.browse))
            browse->setEnabled(on);
        const PubTlsItem& item = m_record.*t.item;
        // There must be something to view: stored bytes while the old value is kept, or else a
        // path in the edit.
        if (auto* view = t.view ? gui::ctrl<QWidget>(this, t.view) : nullptr)
            view->setEnabled(on && (item.keep ? !item.stored.isEmpty() : !TextOf(t.edit).isEmpty()));
    }
}

void CDlgPubChannel::Browse(PubTlsItem PubChannel::* item, int editId, uint32_t title, bool key)
{
    const QString path = ShowFileDialogRes(true, title, key ? IDS_PUB_KEY_FILE_TYPES : IDS_CERT_SAVE_FILTERS,
                                           key ? QStringLiteral("*.pem|*.der") : QStringLiteral("*.cer|*.pem|*.der"),
                                           QString(), 1, this);
    // Cancelling keeps both the old path and the stored value.
    if (path.isEmpty())
        return;
    SetTextOf(editId, path);
    (m_record.*item).keep = false;
    // Done by hand because SetTextOf doesn't fire textEdited, so the handlers from Bind don't run.
    SetModified();
    UpdateEnabling();
}

void CDlgPubChannel::View(PubTlsItem PubChannel::* item, int editId)
{
    const PubTlsItem& i = m_record.*item;
    // Once the kept value has been replaced, the file named in the edit is what would be sent, so
    // that one is shown.
    if (!i.keep) {
        StartCertViewer(TextOf(editId));
        return;
    }
    // The stored value in a private file of this user, kept until the
    // program ends so that the viewer may read it whenever it opens.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tarnel-pub-XXXXXX.der")));
    // If the value can't be written completely no viewer opens, and the unique_ptr deletes the
    // temporary file.
    if (!file->open() || file->write(i.stored) != i.stored.size() || !file->flush())
        return;
    // Closing does not delete the file: a QTemporaryFile removes it only when the object is
    // destroyed.
    file->close();
    StartCertViewer(file->fileName());
    // The application object becomes the owner before the unique_ptr lets go, so the file always
    // has exactly one owner to delete it.
    file->setParent(QCoreApplication::instance());
    file.release();
}

void CDlgPubChannel::ReadLdifFile(int editId)
{
    const QString path = ShowFileDialogRes(true, IDS_PUB_PICK_LDIF, IDS_PUB_LDIF_FILE_TYPES,
                                           QStringLiteral("*.ldif"), QString(), 1, this);
    if (path.isEmpty())
        return;
    QString why;
    const std::optional<QByteArray> bytes = ReadUserFile(path, kMaxInputFileBytes, &why);
    // The edit is left alone when the file can't be read, and the reason from ReadUserFile is
    // shown.
    if (!bytes) {
        AfxMessageBox(why, MB_OK | MB_ICONERROR);
        return;
    }
    // Replaces the whole text of the edit. Bytes that are not valid UTF-8 come out as replacement
    // characters.
    SetTextOf(editId, QString::fromUtf8(*bytes));
    SetModified();
}

// Starts the tag dialog with the edit's present text and writes the result back only when the user
// accepts it.
void CDlgPubChannel::EditTag(int editId, const QString& title)
{
    options::CTagDlg dlg(title, kTagSet, TextOf(editId), -1, this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    SetTextOf(editId, dlg.GetText());
    SetModified();
}

void CDlgPubChannel::OnOK()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    ReadControls();
    if (const auto refusal = CheckChannel(m_record)) {
        // Turning validation messages off hides only the box. The channel is still refused and the
        // field gets the focus, with its text selected for retyping.
        if (GetShowValidationMessages())
            AfxMessageBox(refusal->message, MB_OK | MB_ICONERROR);
        if (QWidget* field = gui::ctrl<QWidget>(this, refusal->control)) {
            field->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(field))
                edit->selectAll();
        }
        return;
    }
    // The files are read after the check and before the server call, so an unreadable one stops
    // the work while nothing has been sent yet.
    PubTlsBytes bytes;
    if (const auto failed = ReadTlsBytes(m_record, bytes)) {
        AfxMessageBox(*failed, MB_OK | MB_ICONERROR);
        return;
    }
    // The dialog stays open when the server refuses: nothing typed is lost.
    const int result = IsModifyMode() ? ModifyPubChannel(*doc, m_id, m_record, bytes)
                                      : CreatePubChannel(*doc, m_record, bytes, m_id);
    if (result != 0) {
        // The message depends on the kind as well as on whether the channel was being created or
        // changed.
        AfxMessageBox(IsModifyMode() ? PubNotModifiedMessage(m_kind) : PubNotCreatedMessage(m_kind),
                      MB_OK | MB_ICONERROR);
        return;
    }
    accept();
}

// Writes the constructor and destructor of a dialog class, as the six differ only in class name,
// form and kind. setupUi must run before Bind, which searches for the controls it creates. The
// destructor is placed here because deleting m_ui needs the complete form type.
#define TARNEL_PUB_DIALOG_IMPL(Class, Form, Kind)                                                                      \
    Class::Class(CRovDoc* doc, bool modify, QWidget* parent)                                                           \
        : CDlgPubChannel(doc, modify, parent, Kind, QStringLiteral(#Class)), m_ui(std::make_unique<Ui::Form>())        \
    {                                                                                                                  \
        m_ui->setupUi(this);                                                                                           \
        setObjectName(QStringLiteral(#Class));                                                                         \
        Bind();                                                                                                        \
    }                                                                                                                  \
    Class::~Class() = default;

// Form and kind have to belong together, because the ids in the kind's table are looked up in that
// form.
TARNEL_PUB_DIALOG_IMPL(CDlgPubLocal, DlgPubLocal, kPubLocal)
TARNEL_PUB_DIALOG_IMPL(CDlgPubFtp, DlgPubFtp, kPubFtp)
TARNEL_PUB_DIALOG_IMPL(CDlgPubSmtp, DlgPubSmtp, kPubSmtp)
TARNEL_PUB_DIALOG_IMPL(CDlgPubHttp, DlgPubHttp, kPubHttp)
TARNEL_PUB_DIALOG_IMPL(CDlgPubLdap, DlgPubLdap, kPubLdap)
TARNEL_PUB_DIALOG_IMPL(CDlgPubAPI, DlgPubAPI, kPubApi)

#undef TARNEL_PUB_DIALOG_IMPL

std::unique_ptr<CDlgPubChannel> MakePubDialog(int kind, CRovDoc* doc, bool modify, QWidget* parent)
{
    // Each case builds the class whose form fits the kind.
    switch (kind) {
    case kPubLocal: return std::make_unique<CDlgPubLocal>(doc, modify, parent);
    case kPubFtp: return std::make_unique<CDlgPubFtp>(doc, modify, parent);
    case kPubSmtp: return std::make_unique<CDlgPubSmtp>(doc, modify, parent);
    case kPubHttp: return std::make_unique<CDlgPubHttp>(doc, modify, parent);
    case kPubLdap: return std::make_unique<CDlgPubLdap>(doc, modify, parent);
    case kPubApi: return std::make_unique<CDlgPubAPI>(doc, modify, parent);
    // An unknown kind gives a null pointer, so callers must test the result. It never reaches
    // FormOf, which would throw.
    default: return nullptr;
    }
}

} // namespace policies
