// The tag editor over a certificate policy's rules: the uniqueness
// definition of a new and of a stored policy, and each field of the expiry
// notices, edited with the tags their profiles give.
#include "AdminSession.h"

#include "policies/CertExpNotify.h"
#include "policies/CertPolicySheets.h"

#include "core/DynBuff.h"
#include "gui/Controls.h"
#include "remote/BrixFunctions.h"
#include "vocabulary/X509Prof.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace policies;

namespace {

// The tests rely on two parts of this profile: its name, by which the new policy's test finds it
// in the list, and the commonName in its subject, which must appear in the editor as
// $(subject/commonName).
const QString kProfile = uR"(<?xml version="1.0" encoding="UTF-8"?>
<x509Profile>
  <header><type>1</type><name>Certyfikat osobisty</name></header>
  <version>3</version>
  <algorithm>RSA</algorithm>
  <keyLength>2048</keyLength>
  <signatureAlgorithm>sha256WithRSAEncryption</signatureAlgorithm>
  <subject>
    <relativeDistinguishedName name="commonName" required="1" editable="1" hide="0" label="Nazwa" charset="utf8"></relativeDistinguishedName>
  </subject>
  <certificateExtensions><keyUsage critical="1">digitalSignature</keyUsage></certificateExtensions>
</x509Profile>
)"_s;

// Collects the first column of the top-level rows only; tags nested below another row would not be
// returned.
QStringList Offered(QDialog& d)
{
    auto* list = gui::ctrl<QTreeWidget>(&d, 23158);
    QStringList tags;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        tags << list->topLevelItem(i)->text(0);
    return tags;
}

}  // namespace

class PolicyTags : public policies_test::AdminSessionTest {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it's asked for
    // explicitly. Without a working session there is no point in replacing profile 1.
    void SetUp() override
    {
        AdminSessionTest::SetUp();
        if (!HasFatalFailure())
            ReplaceProfile(1, kProfile);
    }
    // Answers the next tag editor: its title and what it offers are
    // checked, and the rule becomes the text.
    void AnswerTags(const QString& title, const QStringList& offered, const QString& shown, const QString& text)
    {
        // Captured by value because the function runs later, when the button is clicked. By then
        // AnswerTags has returned and the temporary strings its callers passed are gone.
        script.Dialog(u"CTagDlg"_s, [=](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), title);
            // The expected tags need only be among those offered; further tags don't fail the
            // test.
            const QStringList tags = Offered(d);
            for (const QString& tag : offered)
                EXPECT_TRUE(tags.contains(tag)) << tag.toStdString();
            auto* rule = gui::ctrl<QPlainTextEdit>(&d, 23159);
            // The editor must open with the field's present text, otherwise confirming it would
            // lose what was there.
            EXPECT_EQ(rule->toPlainText(), shown);
            rule->setPlainText(text);
            // Button 1 confirms, which closes the editor and sets the result returned below.
            gui::ctrl<QPushButton>(&d, 1)->click();
            return d.result();
        });
    }
};

TEST_F(PolicyTags, UniquenessOfANewPolicy)
{
    CSheetNewCertPol sheet(-1, false, false, doc.get(), u"Nowa"_s);
    sheet.show();
    QCoreApplication::processEvents();
    QWidget* main = sheet.MainPage();
    auto* button = gui::ctrl<QToolButton>(main, 11216);
    auto* edit = gui::ctrl<QLineEdit>(main, 11201);
    auto* profile = gui::ctrl<QComboBox>(main, 11204);
    // Without a profile the editor does not open.
    profile->setCurrentIndex(-1);
    // No answer is queued, so an editor opening here would be unexpected.
    button->click();
    script.CheckDone();
    // findText gives -1 when no entry contains the name, which the assertion below turns into a
    // failure before the editor is tried.
    profile->setCurrentIndex(profile->findText(u"Certyfikat osobisty"_s, Qt::MatchContains));
    ASSERT_GE(profile->currentIndex(), 0);
    // A starting text shows both directions: it must appear in the editor, and the edited rule
    // must replace it rather than be added to it.
    edit->setText(u"$(cA)"_s);
    AnswerTags(GetResString(IDS_CP_UNIQUENESS_TAGS_TITLE), {u"$(cA)"_s, u"$(certSerial)"_s, u"$(subject/commonName)"_s},
               u"$(cA)"_s, u"$(cA)-$(subject/commonName)"_s);
    button->click();
    script.CheckDone();
    EXPECT_EQ(edit->text(), u"$(cA)-$(subject/commonName)"_s);
}

// The stored policy is expected to open the editor under the subscriber title and to offer
// $(certPolicy), unlike the new policy above.
TEST_F(PolicyTags, UniquenessOfAStoredPolicy)
{
    CSheetNewCertPol sheet(1, true, false, doc.get(), u"Edycja"_s);
    sheet.show();
    QCoreApplication::processEvents();
    QWidget* main = sheet.MainPage();
    auto* edit = gui::ctrl<QLineEdit>(main, 11201);
    // The definition is read from the sheet instead of being written here, so the test doesn't
    // depend on what the server's policy contains.
    const QString stored = edit->text();
    AnswerTags(GetResString(IDS_CP_SUBSCRIBER_UNIQUENESS_TAGS_TITLE), {u"$(certPolicy)"_s, u"$(subject/commonName)"_s},
               stored, u"$(certPolicy)"_s);
    gui::ctrl<QToolButton>(main, 11216)->click();
    script.CheckDone();
    EXPECT_EQ(edit->text(), u"$(certPolicy)"_s);
}

TEST_F(PolicyTags, EveryNoticeField)
{
    // Each row pairs a tag button with the field it edits and the title its editor must carry. A
    // button wired to another field would show the wrong text or title.
    const struct Field {
        int button, field;
        uint32_t title;
    } fields[] = {
        {29014, 11412, IDS_CP_NOTIFY_FROM_TAGS_TITLE},  {29029, 11415, IDS_CP_NOTIFY_TO_TAGS_TITLE},
        {29031, 11416, IDS_CP_NOTIFY_CC_TAGS_TITLE},    {29033, 11417, IDS_CP_NOTIFY_BCC_TAGS_TITLE},
        {22884, 11413, IDS_CP_NOTIFY_TITLE_TAGS_TITLE}, {22885, 11414, IDS_CP_NOTIFY_BODY_TAGS_TITLE},
    };
    CDlgCertExpNotify dlg(doc.get(), 1);
    dlg.show();
    QCoreApplication::processEvents();
    gui::ctrl<QAbstractButton>(&dlg, 29010)->setChecked(true);
    for (const Field& f : fields) {
        SCOPED_TRACE(f.button);
        QWidget* field = gui::ctrl<QWidget>(&dlg, f.field);
        // The fields are of two widget types. Whatever isn't a line edit must be a plain text
        // edit, as the second cast is used unchecked.
        const auto text = [field] {
            auto* line = qobject_cast<QLineEdit*>(field);
            return line ? line->text() : qobject_cast<QPlainTextEdit*>(field)->toPlainText();
        };
        // Adding to the present text works for an empty field as well as a filled one, and shows
        // that the old text is kept.
        const QString before = text();
        // The subscriber profile's attributes are offered beside the e-mail tags.
        AnswerTags(GetResString(f.title), {u"$(Imie)"_s, u"$(Email)"_s}, before, before + u"$(Email)"_s);
        gui::ctrl<QAbstractButton>(&dlg, f.button)->click();
        script.CheckDone();
        EXPECT_EQ(text(), before + u"$(Email)"_s);
    }
}
