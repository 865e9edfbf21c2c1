/*
 * Runs the common add, modify and show paths of the extension editors with two small fake editors
 * in place of real dialogs. A script queues one answer per dialog before the run; each answer
 * changes the editor's data and returns the dialog result, and CheckDone at the end confirms that
 * the queue was used up. On acceptance the frame turns the data into a record and an XML fragment
 * whose critical value is still the placeholder %d. The remaining tests cover the record texts,
 * the filling of that placeholder and the lookup of editors by extension name.
 */
#include "editors/ExtDlgBase.h"

#include "gui_test/Script.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace editors;
using vocabulary::CDlgAD_DATA;
using vocabulary::CExtDlgAIA_DATA;
using vocabulary::CExtDlgAKI_DATA;
using vocabulary::CExtDlgDER_DATA;

namespace {

// A list-kind editor whose fragment lists the access methods.
class FakeAia : public CExtDlgRecord<CExtDlgAIA_DATA> {
public:
    // The name given to the base is the one the script expects when the dialog opens, so both have
    // to change together.
    explicit FakeAia(QWidget* parent) : CExtDlgRecord(parent, u"CExtDlgAIA"_s) {}
    TARNEL_VERSION(CExtDlgAIA, 1, 0)
    bool GetXml(QString& xml) override
    {
        xml = ExtOpenTag(u"authorityInfoAccess"_s, true);
        for (const CDlgAD_DATA& ad : m_data.accessDescriptions)
            xml += u"\t\t\t<"_s + ad.accessMethod + u"/>\n"_s;
        xml += ExtCloseTag(u"authorityInfoAccess"_s, true);
        // The fragment is written for an empty list too; the return value alone says whether it is
        // valid.
        return !m_data.accessDescriptions.empty();
    }

protected:
    // The fake has no controls to fill. The script's answers work on Data() directly.
    void FillDialog() override {}
};

// An editor that writes from a record, as the issuing distribution point does.
class FakeFromRecord : public CExtDlgRecord<CExtDlgAKI_DATA> {
public:
    explicit FakeFromRecord(QWidget* parent) : CExtDlgRecord(parent, u"CExtDlgAKI"_s) {}
    TARNEL_VERSION(CExtDlgAKI, 1, 0)
    bool GetXml(QString&) override { return false; }
    // Makes the frame take the XML from GetXmlOf with the newly built record. GetXml of this class
    // returns false, so a frame that called it instead would report an invalid result.
    bool XmlFromRecord() const override { return true; }
    bool GetXmlOf(QString& xml, const CExtDlgBase_DATA& record) override
    {
        // A cast to a reference throws std::bad_cast if the record is of another type, so a mix-up
        // ends the test at once.
        const auto& aki = dynamic_cast<const CExtDlgAKI_DATA&>(record);
        xml = ExtOpenTag(u"authorityKeyIdentifier"_s, false) + QString::number(aki.keyIdentifier) +
              ExtCloseTag(u"authorityKeyIdentifier"_s, false);
        return aki.keyIdentifier != 0;
    }

protected:
    void FillDialog() override {}
};

CDlgAD_DATA Ad(const QString& method)
{
    CDlgAD_DATA ad;
    ad.accessMethod = method;
    return ad;
}

} // namespace

TEST(ExtRecords, LabelsValuesAndNames)
{
    CExtDlgAKI_DATA aki;
    EXPECT_EQ(GetLabel(aki), u"AKI"_s);
    EXPECT_EQ(GetValueText(aki), u"Brak"_s);
    EXPECT_EQ(GetExtensionName(aki), u"Brak"_s);
    QString text = u"x"_s;
    // HasValue overwrites the text just when there is no value. The x put in beforehand shows both
    // sides: it becomes brak here and stays x for the raw extension below.
    EXPECT_FALSE(HasValue(aki, text));
    EXPECT_EQ(text, u"brak"_s);

    CExtDlgDER_DATA raw(u"myExt"_s, u"1.2.3.4"_s, u"0500"_s, true);
    EXPECT_EQ(GetLabel(raw), u"DER : 1.2.3.4"_s);
    EXPECT_EQ(GetExtensionName(raw), u"myExt"_s);
    EXPECT_EQ(GetValueText(raw), u"0500"_s);
    text = u"x"_s;
    EXPECT_TRUE(HasValue(raw, text));
    EXPECT_EQ(text, u"x"_s);

    EXPECT_EQ(FindExtKind(0), nullptr);
    EXPECT_EQ(FindExtKind(16), nullptr);
    // Compares addresses, so the lookup must return the table's own entry. Two entries with the
    // same kind would fail here, because at least one of them could not be found.
    for (const ExtKindInfo& info : kExtKinds)
        EXPECT_EQ(FindExtKind(info.kind), &info);
}

TEST(ExtRecords, FragmentShapesAndEveryPlaceholderReplaced)
{
    EXPECT_EQ(ExtEmptyElement(u"cRLNumber"_s), u"\t\t<cRLNumber critical=\"%d\"/>\n"_s);
    // Puts the placeholder in the text twice, in the outer tag and in a nested one. ApplyCritical
    // has to replace both, not just the first.
    const QString twice = ExtOpenTag(u"a"_s, true) + u"\t\t\t<b critical=\"%d\"/>\n"_s + ExtCloseTag(u"a"_s, true);
    EXPECT_EQ(ApplyCritical(twice, true), u"\t\t<a critical=\"1\">\n\t\t\t<b critical=\"1\"/>\n\t\t</a>\n"_s);
    EXPECT_EQ(ApplyCritical(ExtOpenTag(u"x"_s, false) + u"v"_s + ExtCloseTag(u"x"_s, false), false),
              u"\t\t<x critical=\"0\">v</x>\n"_s);
}

TEST(ExtFrame, AddHandsTheItemsToTheRecordAndCancelCreatesNothing)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgAIA"_s, [](QDialog& d) {
        auto& editor = dynamic_cast<FakeAia&>(d);
        editor.Data().accessDescriptions = {Ad(u"ocsp"_s), Ad(u"caIssuers"_s)};
        return int(QDialog::Accepted);
    });
    script.Dialog(u"CExtDlgAIA"_s, [](QDialog&) { return int(QDialog::Rejected); });

    // Declared outside the block so that it outlives the editor. The checks after the block read
    // the XML and the record once the editor is gone, which works because the result owns them.
    std::optional<ExtEditResult> added;
    {
        FakeAia editor(nullptr);
        added = RunExtAdd(editor);
        ASSERT_TRUE(added);
        // The items were handed over to the record, so the editor's own list is left empty.
        EXPECT_TRUE(editor.Data().accessDescriptions.empty());
    }
    EXPECT_TRUE(added->valid);
    EXPECT_EQ(added->xml, u"\t\t<authorityInfoAccess critical=\"%d\">\n\t\t\t<ocsp/>\n\t\t\t<caIssuers/>\n"
                          u"\t\t</authorityInfoAccess>\n"_s);
    const auto& record = dynamic_cast<const CExtDlgAIA_DATA&>(*added->record);
    ASSERT_EQ(record.accessDescriptions.size(), 2u);
    EXPECT_EQ(record.accessDescriptions[1].accessMethod, u"caIssuers"_s);

    FakeAia cancelled(nullptr);
    EXPECT_FALSE(RunExtAdd(cancelled));
    script.CheckDone();
}

TEST(ExtFrame, ModifyKeepsTheRowsRecordAndShowNeedsNoWindow)
{
    gui_test::Script script;
    // These two answers belong to the two RunExtModify calls below. RunExtShow opens no dialog and
    // so takes none of them.
    script.Dialog(u"CExtDlgAIA"_s, [](QDialog& d) {
        dynamic_cast<FakeAia&>(d).Data().accessDescriptions.push_back(Ad(u"timeStamp"_s));
        return int(QDialog::Accepted);
    });
    script.Dialog(u"CExtDlgAIA"_s, [](QDialog& d) {
        dynamic_cast<FakeAia&>(d).Data().accessDescriptions.clear();
        return int(QDialog::Rejected);
    });

    auto stored = std::make_unique<CExtDlgAIA_DATA>();
    stored->accessDescriptions = {Ad(u"ocsp"_s)};
    FakeAia shower(nullptr);
    ExtEditResult shown = RunExtShow(shower, *stored);
    EXPECT_TRUE(shown.valid);
    // Showing works on a copy, so the result can be given to a row without touching the stored
    // record.
    EXPECT_NE(shown.record.get(), stored.get());
    EXPECT_TRUE(shown.xml.contains(u"<ocsp/>"_s));

    CExtension row(u"authorityInfoAccess"_s, shown.xml, 1, std::move(shown.record), shown.valid);
    // The address is taken after the move into the row. Modify must write into this same record
    // instead of replacing it, or pointers held elsewhere would dangle.
    const CExtDlgBase_DATA* kept = row.m_record.get();
    FakeAia editor(nullptr);
    ASSERT_TRUE(RunExtModify(editor, row));
    EXPECT_EQ(row.m_record.get(), kept);
    // The stored ocsp plus the timeStamp added in the dialog make two.
    EXPECT_EQ(dynamic_cast<const CExtDlgAIA_DATA&>(*kept).accessDescriptions.size(), 2u);
    EXPECT_TRUE(row.m_strXml.contains(u"<timeStamp/>"_s));

    const QString before = row.m_strXml;
    FakeAia again(nullptr);
    EXPECT_FALSE(RunExtModify(again, row));
    // The second answer empties the editor's list and then cancels. That change stays in the
    // editor: the row keeps its XML and its two entries.
    EXPECT_EQ(row.m_strXml, before);
    EXPECT_EQ(dynamic_cast<const CExtDlgAIA_DATA&>(*kept).accessDescriptions.size(), 2u);

    EXPECT_FALSE(editor.Load(nullptr));
    EXPECT_FALSE(editor.Store(nullptr));
    script.CheckDone();
}

TEST(ExtFrame, AnEditorWritingFromARecordGetsTheNewRecord)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgAKI"_s, [](QDialog& d) {
        dynamic_cast<FakeFromRecord&>(d).Data().keyIdentifier = 1;
        return int(QDialog::Accepted);
    });
    FakeFromRecord editor(nullptr);
    auto added = RunExtAdd(editor);
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->valid);
    EXPECT_EQ(added->xml, u"\t\t<authorityKeyIdentifier critical=\"%d\">1</authorityKeyIdentifier>\n"_s);
    script.CheckDone();
}

TEST(ExtFrame, EditorsAreFoundByExtensionName)
{
    EXPECT_FALSE(HasExtEditor(u"testOnlyExtension"_s));
    EXPECT_EQ(CreateExtEditor(u"testOnlyExtension"_s, nullptr), nullptr);
    // The registration is not undone here, so the checks for an unknown name have to come before
    // it. The name is one that no real extension uses.
    RegisterExtEditor(u"testOnlyExtension"_s, [](QWidget* parent) { return std::make_unique<FakeAia>(parent); });
    EXPECT_TRUE(HasExtEditor(u"testOnlyExtension"_s));
    auto editor = CreateExtEditor(u"testOnlyExtension"_s, nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(QString::fromUtf16(editor->GetVersionText()), u"CExtDlgAIA v 1.0"_s);
}
