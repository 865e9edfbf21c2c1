/*
 * Runs the dialog for one subjectAltName rule, on top of a helper that handles the general-name
 * controls by numeric id. Load copies the rule into m_data, FillDialog shows it, and OnOK reads
 * the widgets into a copy that replaces m_data only after the check passes; Store then hands the
 * result out. The RDN list takes another path: it is edited directly in m_data, and the list
 * widget only displays it.
 */
#include "editors/GeneralNameDialogs.h"

#include "editors/ExtDlgCommon.h"
#include "editors/ItemEditors.h"

#include "ui_ExtDlgGN.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "resources/string_ids.h"
#include "vocabulary/Tables.h"
#include "vocabulary_ui/Fillers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace editors {

using namespace vocabulary;

namespace {

// The position in this array is the otherNameForm value, so form 2 is radio 22778. Show, Read and
// Apply all rely on that order.
constexpr int kFormRadios[] = {22865, 22777, 22778, 22779};

QString RdnRow(const CDlgRDN_DATA& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.label, r.attributeName, r.defaultValue, r.charset);
}

// An index of -1 clears the choice. Text that is not in the list gives -1 too, and Read then
// returns it as empty.
int ComboIndex(const QComboBox* combo, const QString& text)
{
    return text.isEmpty() ? -1 : combo->findText(text);
}

}  // namespace

// The general-name controls every editor of a name carries.
class GeneralNameControls {
public:
    // The widgets are looked up by id at once, so the dialog's form has to be set up first. The
    // lambdas capture this object, which therefore has to live as long as the signals can fire.
    explicit GeneralNameControls(QDialog* dialog) : m_dialog(dialog)
    {
        QObject::connect(Combo(4401), &QComboBox::currentIndexChanged, dialog, [this] { Apply(); });
        QObject::connect(Check(4405), &QCheckBox::clicked, dialog, [this] { Apply(); });
        for (int id : kFormRadios)
            QObject::connect(gui::ctrl<QRadioButton>(dialog, id), &QRadioButton::clicked, dialog, [this] { Apply(); });
    }

    // Has to run before Show, which looks the stored texts up in the combo lists. The first list
    // that cannot be filled raises the exception.
    void Fill()
    {
        if (!vocabulary_ui::FillCombo(*Combo(4401), g_RovGeneralName)
            || !vocabulary_ui::FillCombo(*Combo(4407), g_RovX509Charset)
            || !vocabulary_ui::FillCombo(*Combo(4410), g_RovX509Charset))
            ThrowGUIException();
    }

    template <class Rdn>
    void Show(const GeneralNameFields<Rdn>& gn)
    {
        Combo(4401)->setCurrentIndex(ComboIndex(Combo(4401), gn.kindName));
        Check(4405)->setChecked(gn.nameAssignerPresent == 1);
        Edit(4406)->setText(gn.nameAssigner);
        Combo(4407)->setCurrentIndex(ComboIndex(Combo(4407), gn.nameAssignerCharset));
        Edit(4409)->setText(gn.partyName);
        Combo(4410)->setCurrentIndex(ComboIndex(Combo(4410), gn.partyNameCharset));
        Edit(4411)->setText(gn.value);
        Edit(4414)->setText(gn.secondValue);
        for (int form = 0; form < 4; ++form)
            gui::ctrl<QRadioButton>(m_dialog, kFormRadios[form])->setChecked(form == gn.otherNameForm);
        gui::ctrl<QPlainTextEdit>(m_dialog, 22866)->setPlainText(gn.derValue);
        ShowRdns(gn.directoryName);
        // Needed because clicked is not emitted when code sets a check box or radio button, so
        // visibility would otherwise follow the old state.
        Apply();
    }

    // Copies the widgets into gn but leaves directoryName alone, since the rows are display text
    // only. The caller has to pass a record that already holds its RDN list.
    template <class Rdn>
    void Read(GeneralNameFields<Rdn>& gn) const
    {
        gn.kindName = Combo(4401)->currentIndex() < 0 ? QString() : Combo(4401)->currentText();
        gn.nameAssignerPresent = Check(4405)->isChecked() ? 1 : 0;
        gn.nameAssigner = Edit(4406)->text();
        gn.nameAssignerCharset = Combo(4407)->currentIndex() < 0 ? QString() : Combo(4407)->currentText();
        gn.partyName = Edit(4409)->text();
        gn.partyNameCharset = Combo(4410)->currentIndex() < 0 ? QString() : Combo(4410)->currentText();
        gn.value = Edit(4411)->text();
        gn.secondValue = Edit(4414)->text();
        // With no radio button checked, otherNameForm keeps the value it came with.
        for (int form = 0; form < 4; ++form)
            if (gui::ctrl<QRadioButton>(m_dialog, kFormRadios[form])->isChecked())
                gn.otherNameForm = form;
        gn.derValue = gui::ctrl<QPlainTextEdit>(m_dialog, 22866)->toPlainText();
        // Joins a value that was typed or pasted over several lines.
        gn.derValue.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    }

    template <class Rdn>
    void ShowRdns(const std::optional<std::vector<Rdn>>& rdns)
    {
        auto* list = gui::ctrl<QListWidget>(m_dialog, 4402);
        list->clear();
        if (rdns)
            for (const Rdn& r : *rdns)
                list->addItem(RdnRow(r));
    }

    // Depends on the position of the kind in g_RovGeneralName, whereas Apply compares the text;
    // reordering that table means changing this number.
    bool OnDirectoryName() const { return Combo(4401)->currentIndex() == 3; }

    // Shows the value controls of the chosen kind and other-name form.
    void Apply()
    {
        const QString kind = Combo(4401)->currentIndex() < 0 ? QString() : Combo(4401)->currentText();
        const bool single = kind == QLatin1String("rfc822Name") || kind == QLatin1String("dNSName")
                            || kind == QLatin1String("uniformResourceIdentifier") || kind == QLatin1String("iPAddress")
                            || kind == QLatin1String("registeredID");
        const bool edi = kind == QLatin1String("ediPartyName");
        const bool dir = kind == QLatin1String("directoryName");
        const bool other = kind == QLatin1String("otherName");
        int form = 0;
        for (int f = 0; f < 4; ++f)
            if (gui::ctrl<QRadioButton>(m_dialog, kFormRadios[f])->isChecked())
                form = f;
        // One flag for each value field. An rfc822Name shows the first only, otherName form 2 the
        // first two, and form 3 all three.
        bool value = single, value2 = false, value3 = false;
        QString caption = kind;
        if (other) {
            static const char* const captions[] = {"principalName:", "ntdsReplicationGUID:", "permanentIdentifier:"};
            value = true;
            value2 = form >= 2;
            value3 = form == 3;
            // captions has three entries, so form 3 must be handled before the array is indexed.
            caption = form == 3 ? GetResString(IDS_GN_DER_NAME_LABEL) : QLatin1String(captions[form]);
            Label(4413)->setText(form == 3 ? GetResString(IDS_GN_DER_OID_LABEL) : QStringLiteral("assigner:"));
            Label(4415)->setText(GetResString(IDS_GN_DER_VALUE_LABEL));
        }
        Label(4412)->setText(caption);
        for (int id : {4412, 4411})
            Show(id, value);
        for (int id : {4413, 4414})
            Show(id, value2);
        for (int id : {4415, 22866})
            Show(id, value3);
        for (int id : kFormRadios)
            Show(id, other);
        for (int id : {4405, 4406, 4407, 4408, 4409, 4410})
            Show(id, edi);
        for (int id : {4402, 4404})
            Show(id, dir);
        if (dir)
            gui::ctrl<QPushButton>(m_dialog, 4404)->setText(QStringLiteral("Name"));
        // Only disables the assigner fields. Their text stays and is still read, so
        // nameAssignerPresent decides whether it counts.
        const bool assigner = Check(4405)->isChecked();
        Edit(4406)->setEnabled(assigner);
        Combo(4407)->setEnabled(assigner);
    }

private:
    QComboBox* Combo(int id) const { return gui::ctrl<QComboBox>(m_dialog, id); }
    QLineEdit* Edit(int id) const { return gui::ctrl<QLineEdit>(m_dialog, id); }
    QCheckBox* Check(int id) const { return gui::ctrl<QCheckBox>(m_dialog, id); }
    QLabel* Label(int id) const { return gui::ctrl<QLabel>(m_dialog, id); }
    void Show(int id, bool visible) const { gui::ctrl<QWidget>(m_dialog, id)->setVisible(visible); }

    QDialog* m_dialog;
};

namespace {

template <class Dialog, class Form>
void SetUp(Dialog* dialog, Form& ui, const char* className)
{
    ui.setupUi(dialog);
    dialog->setObjectName(QLatin1String(className));
    dialog->SetIconId(730);
    dialog->SetFixedSize(true);
    // Only Cancel is connected here; OK is left to the dialog, which has to check its input before
    // closing.
    QObject::connect(ui.cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace

// One subjectAltName rule.

CExtDlgGN::CExtDlgGN(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CExtDlgGN")), m_ui(std::make_unique<Ui::ExtDlgGN>())
{
    SetUp(this, *m_ui, "CExtDlgGN");
    // Must follow SetUp, because the constructor looks up widgets that setupUi creates.
    m_name = std::make_unique<GeneralNameControls>(this);
    connect(m_ui->requiredCheck, &QCheckBox::clicked, this, &CRovDialog::SetModified);
    // Editable and hidden exclude each other, so ticking one clears the other. setChecked does not
    // emit clicked, so the two handlers cannot trigger each other. Both may be off.
    connect(m_ui->editableCheck, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_ui->hiddenCheck->setChecked(false);
        SetModified();
    });
    connect(m_ui->hiddenCheck, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_ui->editableCheck->setChecked(false);
        SetModified();
    });
    connect(m_ui->rdnButton, &QPushButton::clicked, this, &CExtDlgGN::OnRdn);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CExtDlgGN::OnOK);
}

// Defined here, where the types behind the unique_ptr members are complete, as their deletion
// requires.
CExtDlgGN::~CExtDlgGN() = default;

// A null rule returns false and leaves m_data as it was, so a new rule starts from the default
// record.
bool CExtDlgGN::Load(const CExtDlgGN_DATA* rule)
{
    if (!rule)
        return false;
    m_data = *rule;
    return true;
}

bool CExtDlgGN::Store(CExtDlgGN_DATA* rule) const
{
    if (!rule)
        return false;
    // The mark belongs to the target record, so it is saved across the assignment and put back.
    const int32_t mark = rule->mark;
    *rule = m_data;
    rule->mark = mark;
    return true;
}

void CExtDlgGN::FillDialog()
{
    m_name->Fill();
    m_ui->labelEdit->setText(m_data.label);
    m_ui->requiredCheck->setChecked(m_data.required == 1);
    m_ui->editableCheck->setChecked(m_data.editable == 1);
    m_ui->hiddenCheck->setChecked(m_data.hidden == 1);
    m_name->Show(m_data);
}

void CExtDlgGN::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CExtDlgGN::OnRdn()
{
    const auto& edit = ItemEditors().rdnRuleList;
    // The callback is empty until the extension editors have been registered; the button then does
    // nothing.
    if (!m_name->OnDirectoryName() || !edit)
        return;
    // The editor works on a copy, so cancelling it leaves the stored list untouched. An absent
    // list is edited as an empty one.
    std::vector<CDlgRDN_DATA> rules = m_data.directoryName.value_or(std::vector<CDlgRDN_DATA>{});
    if (!edit(this, rules))
        return;
    // Takes effect in m_data at once, before OK. Cancelling this dialog still discards it as long
    // as the caller stores only after OK, as the name rule editor does.
    m_data.directoryName = std::move(rules);
    m_name->ShowRdns(m_data.directoryName);
    SetModified();
}

void CExtDlgGN::OnOK()
{
    // Starts from m_data so that the RDN list and the mark, which no widget supplies, are kept.
    CExtDlgGN_DATA rule = m_data;
    rule.label = m_ui->labelEdit->text();
    rule.required = m_ui->requiredCheck->isChecked() ? 1 : 0;
    rule.editable = m_ui->editableCheck->isChecked() ? 1 : 0;
    rule.hidden = m_ui->hiddenCheck->isChecked() ? 1 : 0;
    m_name->Read(rule);
    // On refusal m_data is unchanged and accept is not reached, so the dialog stays open with the
    // typed input.
    if (Refused(*this, CheckGeneralNameRule(rule)))
        return;
    m_data = rule;
    accept();
}

}  // namespace editors
