// Token models: the description and configuration block read back as
// entered, the steps' checks and order as tables, and the wizards against
// the demo server with a SoftHSM2 token as the sample card: a PKCS#11 model
// described slot by slot, stored, read back and changed; the list's
// commands once each.
#include "../../shell/tests/ShellSession.h"

#include "policies/Commands.h"
#include "policies/TokenModelCommands.h"
#include "policies/TokenModelData.h"
#include "policies/TokenModelWizard.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "core/XmlChars.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/CommandRules.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/Connect.h"
#include "session/ObjectCaches.h"
#include "session/TokenModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using namespace Qt::Literals::StringLiterals;
using namespace policies;

namespace {

void ShotModel(QWidget& widget, const std::string& name)
{
    // Pending layout and paint events are handled first, so the grabbed image shows the finished
    // window.
    QCoreApplication::processEvents();
    gui_test::SaveShot(widget.grab(), name.c_str());
}

// Parses model data as the session's token-model cache does.
struct Parsed {
    // The order of these members matters: doc takes the address of main and model takes doc.
    // Members are built in the order declared and destroyed in reverse, so each one outlives its
    // user.
    sessiontest::FakeMain main;
    CRovDoc doc{&main};
    CTokenModel model{doc};
};

// In the map the index is the handle and the value is the card slot it goes to, with -1 for an
// unmapped handle. For example {1, -1, 0} sends the first handle to slot 1, leaves the second
// unmapped and sends the third to slot 0.
SlotSettings Slots(int slotCount, std::vector<int> map, int pin, int sopin, std::vector<CodeSettings> pins,
                   std::vector<CodeSettings> sopins)
{
    SlotSettings s;
    s.slotCount = slotCount;
    s.handleMap = std::move(map);
    s.pinPolicy = pin;
    s.soPinPolicy = sopin;
    s.pins = std::move(pins);
    s.soPins = std::move(sopins);
    return s;
}

void ExpectCodes(const std::vector<CCode_DATA>& read, const std::vector<CodeSettings>& entered, int policy,
                 const std::string& what)
{
    // Policy 0 keeps no codes, policy 2 one code for all slots, and policy 1 one per slot, so all
    // the entered ones are expected. With policy 2 the caller must enter at least one code, as
    // entered[0] is read below.
    const size_t count = policy == 0 ? 0 : policy == 2 ? 1 : entered.size();
    // The assertion leaves this helper when the sizes differ, which keeps the loop from indexing
    // past the end of the codes read.
    ASSERT_EQ(read.size(), count) << what;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(read[i].source, entered[i].mode) << what << " " << i;
        // Syntax, length, save and print are compared only for mode 2, a generated code. In modes
        // 0 and 1 they carry no meaning and need not read back as entered.
        if (entered[i].mode == 2) {
            EXPECT_EQ(read[i].syntax, entered[i].syntax) << what << " " << i;
            EXPECT_EQ(read[i].length, entered[i].length) << what << " " << i;
            EXPECT_EQ(read[i].save, int(entered[i].save)) << what << " " << i;
            EXPECT_EQ(read[i].print, int(entered[i].print)) << what << " " << i;
        }
    }
}

void ExpectSlots(const CTokenModel& m, const SlotSettings& s, const std::string& what)
{
    EXPECT_EQ(m.GetSlotCount(), s.slotCount) << what;
    // The entered vector is turned into the same index-to-slot map that GetSlots fills, with -1
    // entries included. {0, 0, -1} becomes 0:0, 1:0, 2:-1, so an unmapped handle that went missing
    // from the model would fail the comparison.
    std::map<int, int> map;
    m.GetSlots(map);
    std::map<int, int> entered;
    for (size_t i = 0; i < s.handleMap.size(); ++i)
        entered[int(i)] = s.handleMap[i];
    EXPECT_EQ(map, entered) << what;
    EXPECT_EQ(m.GetPinPolicy(), s.pinPolicy) << what;
    EXPECT_EQ(m.GetSoPinPolicy(), s.soPinPolicy) << what;
    ExpectCodes(m.GetPinCodes(), s.pins, s.pinPolicy, what + " pins");
    ExpectCodes(m.GetSoPinCodes(), s.soPins, s.soPinPolicy, what + " so-pins");
}

// The values are mode, syntax, syntax text, length, save and print. Mode 2 generates the code,
// mode 1 lets the owner set it and mode 0 keeps it as it is.
const CodeSettings kGenerated{2, 2, u"HEX String"_s, 8, true, false};
const CodeSettings kOwner{1, 0, {}, 0, false, false};
const CodeSettings kKeep{0, 0, {}, 0, false, false};
const CodeSettings kBinary{2, 1, u"HEX Binary"_s, 16, false, true};

// The rows cover no codes at all, one code for all slots, and a code per slot for PIN, SO-PIN or
// both. They also vary the map: three handles, a single one, and none in the last row. Rows with
// policy 1 list as many codes as they have slots, which a new row must keep to.
const SlotSettings kSlotRows[] = {
    Slots(1, {0, 0, -1}, 0, 0, {}, {}),
    Slots(2, {1, -1, 0}, 2, 0, {kGenerated}, {}),
    Slots(3, {0, 1, 2}, 1, 2, {kGenerated, kOwner, kKeep}, {kBinary}),
    Slots(4, {3}, 1, 1, {kKeep, kOwner, kGenerated, kBinary}, {kOwner, kOwner, kGenerated, kKeep}),
    Slots(2, {}, 2, 2, {kOwner}, {kGenerated}),
};

TEST(TokenModelData, DescriptionReadsBackAsEntered)
{
    int n = 0;
    for (const SlotSettings& s : kSlotRows) {
        const std::string what = "row " + std::to_string(n++);
        VendorSelectData select;
        // Quotes, an ampersand and angle brackets are all special in XML, so the name and the
        // MIFARE text read back correctly only if they are escaped.
        select.name = u"Karta \"A&B\" <test>"_s;
        select.type = 1;
        select.graphic = true;
        select.mifare = true;
        select.mifareType = 2;
        select.mifareTypeText = u"DESFire <&> \"EV2\""_s;
        select.chip = true;
        select.interfaceId = 1;
        // The two flags are the obverse and the reverse. They differ so that a swap would show in
        // CanPrintObverse and CanPrintReverse below.
        PlasticData plastic{false, true};
        ChipData chip;
        chip.library = u"/usr/lib/softhsm/libsofthsm2.so"_s;
        chip.virtualReaders = true;
        // Both codes share the text S3CRET, so one search of the document finds either of them if
        // it leaks in.
        chip.soPin = u"S3CRET-SO"_s;
        chip.pin = u"S3CRET-PIN"_s;
        const QString xml = TokenModelDocument(select, plastic, chip, s);
        // The transport codes are no part of the description.
        EXPECT_FALSE(xml.contains(u"S3CRET"_s)) << what;
        Parsed p;
        ASSERT_TRUE(p.model.ParseModelData(xml.toUtf8())) << what << "\n" << xml.toStdString();
        EXPECT_TRUE(p.model.IsPkcs11()) << what;
        EXPECT_TRUE(p.model.MatchSlotsBySubstring()) << what;
        EXPECT_FALSE(p.model.CanPrintObverse()) << what;
        EXPECT_TRUE(p.model.CanPrintReverse()) << what;
        EXPECT_EQ(p.model.GetMifareType(), select.mifareTypeText) << what;
        ExpectSlots(p.model, s, what);
        // Damage is checked only for one PIN for all slots without an SO-PIN, which is the second
        // row of kSlotRows. For the other rows the condition is false whatever IsDamaged returns.
        EXPECT_FALSE(p.model.IsDamaged() && s.pinPolicy == 2 && s.soPinPolicy == 0) << what;
    }
}

// What XML 1.0 cannot carry is never written: no description at all.
TEST(TokenModelData, NoDescriptionOfATextXmlCannotCarry)
{
    VendorSelectData select;
    select.name = u"Legitymacja"_s;
    select.type = 1;
    select.chip = true;
    select.interfaceId = 2;
    ChipData chip;
    chip.provider = u"Dostawca"_s;
    chip.library = u"/usr/lib/csp.so"_s;
    // The same data must give a description while it is still clean of control characters.
    // Otherwise the empty results below could have some other cause.
    ASSERT_FALSE(TokenModelDocument(select, {}, chip, {}).isEmpty());
    // One text at a time gets U+0001, a character XML 1.0 does not allow, and is put back
    // afterwards, so each round tests a single field. The MIFARE text is refused too, although
    // this model has no MIFARE ticked.
    for (QString* text : {&select.name, &select.mifareTypeText, &chip.library, &chip.provider}) {
        const QString kept = *text;
        *text += QChar(0x1);
        EXPECT_TRUE(TokenModelDocument(select, {}, chip, {}).isEmpty()) << kept.toStdString();
        *text = kept;
    }
}

TEST(TokenModelData, GraphicOnlyAndCspDescriptions)
{
    VendorSelectData select;
    select.name = u"Legitymacja"_s;
    select.type = 1;
    // Default settings give a description without chip, MIFARE or layout, and it still has to
    // parse. The text checks pin the exact form, down to the line break and tab inside the empty
    // tokenmodel element.
    const QString graphic = TokenModelDocument(select, {}, {}, {});
    EXPECT_TRUE(graphic.contains(u"<tokenlayout type=\"0\">"_s));
    EXPECT_TRUE(graphic.contains(u"<tokenmifare typ=\"0\">"_s));
    EXPECT_TRUE(graphic.contains(u"<tokenmodel type=\"brak\">\n\t</tokenmodel>"_s));
    Parsed g;
    ASSERT_TRUE(g.model.ParseModelData(graphic.toUtf8()));
    EXPECT_FALSE(g.model.IsPkcs11());
    EXPECT_FALSE(g.model.IsCsp());
    EXPECT_TRUE(g.model.GetMifareType().isEmpty());

    select.chip = true;
    // Interface 2 makes a CSP model and interface 1 a PKCS#11 one. The ampersand in the provider's
    // name must come back unescaped.
    select.interfaceId = 2;
    ChipData chip;
    chip.provider = u"Dostawca & syn"_s;
    chip.library = u"/usr/lib/csp.so"_s;
    const QString csp = TokenModelDocument(select, {}, chip, {});
    Parsed c;
    ASSERT_TRUE(c.model.ParseModelData(csp.toUtf8()));
    EXPECT_TRUE(c.model.IsCsp());
    EXPECT_EQ(c.model.GetCspProvider(), chip.provider);
}

TEST(TokenModelData, ConfigurationBlockReadsBackAsEntered)
{
    int n = 0;
    for (const SlotSettings& s : kSlotRows) {
        const std::string what = "row " + std::to_string(n++);
        const QByteArray block = TokenModelConfigBlock(s);
        const size_t entries = size_t(CodePageCount(s.pinPolicy, s.slotCount) + CodePageCount(s.soPinPolicy, s.slotCount));
        // The block is made of 32-bit words: nine fixed ones, one per handle and five per code.
        // The second row of kSlotRows has three handles and one PIN code, so 9 + 3 + 5 = 17 words,
        // or 68 bytes. The min covers rows where fewer codes are entered than the policies ask
        // for.
        const size_t words = 9 + s.handleMap.size() + 5 * std::min(entries, s.pins.size() + s.soPins.size());
        ASSERT_EQ(size_t(block.size()), 4 * words) << what;
        // The first word is a fixed value and the second is the length of the whole block in
        // words, these two included. The map lies between the policies' six fixed words and the
        // reserved ones, so the offset used below grows with the number of handles.
        EXPECT_EQ(block.left(8), sessiontest::Block({0x1FEDC, uint32_t(words)})) << what;
        // The three reserved words after the policies.
        EXPECT_EQ(block.mid(qsizetype(4 * (6 + s.handleMap.size())), 12), QByteArray(12, '\0')) << what;
        Parsed p;
        // ParseModelData takes the binary block here and the XML description in the tests above,
        // so the model has to tell the two forms apart from the data alone.
        ASSERT_TRUE(p.model.ParseModelData(block)) << what;
        EXPECT_EQ(p.model.GetVersion(), 1) << what;
        ExpectSlots(p.model, s, what);
    }
}

// After a 0x prefix the SO-PIN length counts bytes, two hex digits each, while the PIN length
// counts the digits. 0x12345678 is therefore 4 as an SO-PIN and 8 as a PIN. An odd digit count
// such as 0X1234567, or no digits at all, gives "--" for the SO-PIN. Without the prefix both count
// characters, so x0 is 2.
TEST(TokenModelData, TransportCodeLengths)
{
    const struct {
        const char16_t* code;
        const char16_t* soPin;
        const char16_t* pin;
    } cases[] = {
        {u"", u"--", u"0"},          {u"1", u"1", u"1"},          {u"12345678", u"8", u"8"},
        {u"0x12345678", u"4", u"8"}, {u"0X1234567", u"--", u"7"}, {u"0x", u"--", u"0"},
        {u"x0", u"2", u"2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SoPinLengthText(QString::fromUtf16(c.code)), QString::fromUtf16(c.soPin)) << QString::fromUtf16(c.code).toStdString();
        EXPECT_EQ(PinLengthText(QString::fromUtf16(c.code)), QString::fromUtf16(c.pin)) << QString::fromUtf16(c.code).toStdString();
    }
}

TEST(TokenModelData, WizardStepsAndTheirResults)
{
    using S = WizardStep;
    // A result of 0 stands for Cancel, which leads to Done from any of the four steps.
    constexpr int kCancel = 0;
    // Next and Back pass over the graphics and MIFARE steps that were not ticked. Back from the
    // sheet goes to MIFARE if ticked, else to Plastic if graphics is ticked, else to Select, so it
    // retraces the way forward.
    const struct {
        S from;
        int result;
        bool graphic, mifare;
        S to;
    } cases[] = {
        {S::Select, kResultNext, false, false, S::Sheet},   {S::Select, kResultNext, true, false, S::Plastic},
        {S::Select, kResultNext, false, true, S::Mifare},   {S::Select, kResultNext, true, true, S::Plastic},
        {S::Select, kCancel, true, true, S::Done},          {S::Plastic, kResultBack, true, true, S::Select},
        {S::Plastic, kResultNext, true, true, S::Mifare},   {S::Plastic, kResultNext, true, false, S::Sheet},
        {S::Plastic, kCancel, true, false, S::Done},        {S::Mifare, kResultBack, true, true, S::Plastic},
        {S::Mifare, kResultBack, false, true, S::Select},   {S::Mifare, kResultNext, false, true, S::Sheet},
        {S::Mifare, kCancel, false, true, S::Done},         {S::Sheet, kResultCreated, true, true, S::Created},
        {S::Sheet, kResultBack, true, true, S::Mifare},     {S::Sheet, kResultBack, true, false, S::Plastic},
        {S::Sheet, kResultBack, false, false, S::Select},   {S::Sheet, kCancel, false, false, S::Done},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepAfter(c.from, c.result, c.graphic, c.mifare), c.to)
            << int(c.from) << " " << c.result << " " << c.graphic << c.mifare;
}

TEST(TokenModelData, ChecksStopAtTheFirstMissingEntry)
{
    // The same data is kept through all the steps. Each one supplies what the previous message
    // asked for, so the next message shows which check comes after it.
    VendorSelectData d;
    const struct {
        std::function<void()> then;
        uint32_t message;
        int control;
    } steps[] = {
        {[] {}, IDS_NO_MODEL_NAME, 29209},
        {[&] { d.name = u"Mo"_s + QChar(0x1) + u"del"_s; }, kMsgFieldNotStorable, 29209},
        {[&] { d.name = u"Model"_s; }, IDS_NO_TOKEN_TYPE, 29211},
        {[&] { d.type = 1, d.mifare = true; }, IDS_NO_MIFARE_KIND, 23301},
        {[&] { d.mifareType = 1, d.chip = true; }, IDS_NO_CHIP_KIND, 29214},
        {[&] { d.interfaceId = 1, d.profiling = true; }, IDS_NO_PROFILING_DEFINITION, 29346},
        {[&] { d.profilingDefinition = "<profiler_data/>"; }, 0, 0},
    };
    for (const auto& s : steps) {
        // Applies the step's change before checking. The name with U+0001 is refused while the
        // token type is still missing, so the name's characters are checked before the type.
        s.then();
        const auto error = CheckSelectStep(d);
        EXPECT_EQ(error ? error->message : 0, s.message);
        EXPECT_EQ(error ? error->control : 0, s.control);
    }

    // A syntax of -1 means none chosen. The expected syntax and length are the values after the
    // check, because CheckCodePage also resets them to 0 when the code is not generated: mode 0
    // with syntax 2 and length 9 passes and comes out as 0 and 0.
    const struct {
        CodeSettings code;
        uint32_t message;
        int syntax, length;
    } codes[] = {
        {{2, -1, {}, 4, true, false}, IDS_CODE_NO_SYNTAX, -1, 4},
        {{2, 0, {}, 0, true, false}, IDS_CODE_NO_LENGTH, 0, 0},
        {{2, 0, {}, 6, false, false}, IDS_CODE_SAVE_OR_PRINT, 0, 6},
        {{2, 2, {}, 6, false, true}, 0, 2, 6},
        {{1, -1, {}, 4, false, false}, 0, 0, 0},
        {{0, 2, {}, 9, true, true}, 0, 0, 0},
    };
    // Taken by value, since the check changes the code it is given and the table is const.
    for (auto c : codes) {
        const auto error = CheckCodePage(c.code);
        EXPECT_EQ(error ? error->message : 0, c.message);
        EXPECT_EQ(c.code.syntax, c.syntax);
        EXPECT_EQ(c.code.length, c.length);
    }

    ChipData chip;
    // The rows run in the order of the checks: reader, storable text, library, SO-PIN, PIN. A path
    // that was entered but not loaded gives the same message as an empty one.
    const struct {
        bool reader, loaded;
        const char16_t *library, *soPin, *pin;
        uint32_t message;
    } pages[] = {
        {false, true, u"/lib.so", u"1", u"2", IDS_TM_NO_CHIP_READER},
        {true, true, u"/lib\x1B.so", u"1", u"2", kMsgFieldNotStorable},
        {true, true, u"", u"1", u"2", IDS_TM_NO_LIBRARY},
        {true, false, u"/lib.so", u"1", u"2", IDS_TM_NO_LIBRARY},
        {true, true, u"/lib.so", u"", u"2", IDS_TM_NO_SO_PIN},
        {true, true, u"/lib.so", u"1", u"", IDS_TM_NO_PIN},
        {true, true, u"/lib.so", u"1", u"2", 0},
    };
    for (const auto& p : pages) {
        chip.library = QString::fromUtf16(p.library);
        chip.soPin = QString::fromUtf16(p.soPin);
        chip.pin = QString::fromUtf16(p.pin);
        const auto error = CheckPkcs11Page(p.reader, p.loaded, chip);
        EXPECT_EQ(error ? error->message : 0, p.message);
    }
    // With codes from the card stock, an empty SO-PIN is accepted. The first argument tells
    // whether a provider is chosen, and without one the error points at the provider list, 22793.
    chip.stockCodes = true;
    chip.soPin.clear();
    EXPECT_FALSE(CheckCspPage(true, chip));
    EXPECT_EQ(CheckCspPage(false, chip)->control, 22793);
}

// Makes Out public, so a test can read a field just as the server returned it, without
// CTokenModel's parsing in between. Load must have run, and GetResult must be 0, before Out is
// read.
template <class F>
class ModelRecord : public remote::CUlvRecord<F> {
public:
    explicit ModelRecord(IBrixDocument& doc) : remote::CUlvRecord<F>(BrixSource(doc)) {}
    using remote::CUlvRecord<F>::Out;
};

class TokenModels : public shelltest::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The command handlers are one table for the whole process. It is emptied first so that it
        // holds only what RegisterCommands puts in.
        lists::ClearListCommandHandlers();
        RegisterCommands();
    }
    void TearDown() override
    {
        // The handlers, the PC/SC layer and the language are all shared by the process, so they
        // are reset here. A fake reader or English texts left behind would change the tests that
        // follow.
        lists::ClearListCommandHandlers();
        SetSessionPcScApi(nullptr);
        gui::SetUiLanguage(kLangPolish);
    }
    // The administrator's session, the sample card's reader and its module allowed.
    std::unique_ptr<CRovDoc> OpenAdmin()
    {
        // The token copy is kept in the fixture, not in this function, so it outlives the session
        // that each test holds in a local variable.
        token = std::make_unique<testpki::TokenCopy>(sessiontest::Pki());
        reader = sessiontest::TokenSlotDescription();
        // Without a slot description there is no reader name to fake. The null result makes the
        // caller's assertion on the document fail at once.
        if (reader.empty())
            return nullptr;
        SetSessionPcScApi(std::make_shared<sessiontest::FakePcSc>(std::vector<std::string>{reader}));
        auto doc = OpenAs("admin");
        // Puts the sample module on the workstation's list of allowed PKCS#11 libraries. The chip
        // page refuses to load a library that is not on it.
        sessiontest::ProfileKey(u"shell-admin"_s).WriteString(u"HSM", u"AllowedPkcs11", Module());
        return doc;
    }
    static QString Module() { return QString::fromStdString(sessiontest::Pki().module); }

    static int ModelByName(CRovDoc& doc, const QString& name)
    {
        // The wizard reports only whether a model was created, not its id, so ids 1 to 49 are
        // tried in turn. The first model with exactly this name wins, and -1 means there is none.
        for (int id = 1; id < 50; ++id) {
            CTokenModel m(doc);
            m.Load(id);
            if (m.GetResult() == 0 && m.GetName() == name)
                return id;
        }
        return -1;
    }

    template <class T>
    static T* On(CTokenModelSheet& sheet, int id)
    {
        // Looks on the active page only, because pages reuse control ids: 22473 is the syntax list
        // on the PIN page and on the SO-PIN page alike. A control must therefore be fetched again
        // after Next or Back.
        auto* page = sheet.GetPage(sheet.GetActiveIndex());
        return page ? gui::ctrl<T>(page, id) : nullptr;
    }
    static void Click(QAbstractButton* b)
    {
        ASSERT_TRUE(b);
        // click() does nothing on a disabled button, so the state is asserted first; otherwise the
        // test would fail later and far from the cause.
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
    }
    static void Choose(QComboBox* combo, int data)
    {
        ASSERT_TRUE(combo);
        // The entry is found by its data, not by its text, so the choice does not depend on the
        // language or on the order of the list.
        const int index = combo->findData(data);
        ASSERT_GE(index, 0) << data;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the
        // user. It is emitted by hand so that the dialog reacts as it would to a real choice.
        emit combo->activated(index);
    }

    struct Shown {
        // The commands object refers to the view. It is declared second and so destroyed first,
        // and moving the struct leaves both objects where they are.
        std::unique_ptr<lists::CFormListBase> view;
        std::unique_ptr<lists::CListViewCommands> commands;
    };
    Shown Show(CRovDoc& doc, int id)
    {
        Shown s;
        s.view = std::make_unique<lists::CFormListBase>(&doc, true);
        s.view->resize(1000, 500);
        s.view->show();
        s.view->OnInitialUpdate(0x100F);
        // The list is filled by its button 11814 before the rows are searched. If no row has the
        // id, nothing is selected and no failure is raised here, so a command that needs a row
        // would then run without one.
        QTest::mouseClick(gui::ctrl<QPushButton>(s.view.get(), 11814), Qt::LeftButton);
        s.commands = std::make_unique<lists::CListViewCommands>(*s.view, doc);
        for (int row = 0; row < s.view->Model().rowCount(); ++row)
            if (s.view->GetRowId(row) == id)
                s.view->List()->selectionModel()->setCurrentIndex(
                    s.view->Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return s;
    }
    void Run(Shown& s, CRovDoc& doc, int command)
    {
        lists::ListCommandContext context{*s.view, doc, *s.commands, command};
        // The handler is called directly, without asking IsListCommandEnabled first. A command
        // that was not registered makes at() throw, which fails the test.
        lists::ListCommandHandlers().at(command)(context);
    }

    std::unique_ptr<testpki::TokenCopy> token;
    // Remembered so that SlotsPageWaitsForTheCard can bring the same reader back after taking it
    // away.
    std::string reader;
    gui_test::Script script;
};

TEST_F(TokenModels, Pkcs11ModelDescribedSlotBySlotIsStoredAndChanged)
{
    auto doc = OpenAdmin();
    ASSERT_TRUE(doc);
    // The name holds characters that XML must escape. It is compared as plain text in the next
    // window, in the stored model and in the title of the modification.
    const QString name = u"Karta <\"wzorcowa\"> & co"_s;
    const std::string lang = "pl";
    // All the windows are scripted first and run later, inside RunNewTokenModelWizard. The click
    // on 12324 ends the dialog with the wizard's own result, so the Rejected returned after it
    // does not cancel the wizard.
    script.Dialog(u"CDlgNewTokenVendorSelect"_s, [&](QDialog& d) {
        gui::ctrl<QLineEdit>(&d, 29209)->setText(name);
        gui::ctrl<QLineEdit>(&d, 29210)->setText(u"Opis karty"_s);
        Choose(gui::ctrl<QComboBox>(&d, 29211), 1);
        gui::ctrl<QCheckBox>(&d, 29212)->setChecked(true);
        gui::ctrl<QCheckBox>(&d, 29213)->setChecked(true);
        Choose(gui::ctrl<QComboBox>(&d, 29214), 1);
        ShotModel(d, "token_model_select_" + lang);
        Click(gui::ctrl<QPushButton>(&d, 12324));
        return int(QDialog::Rejected);
    });
    script.Dialog(u"CDlgNewTokenVendorPlastic"_s, [&](QDialog& d) {
        EXPECT_TRUE(d.findChild<QLabel*>(u"statusLabel"_s)->text().contains(name));
        // Ticks the obverse only, which the stored model must show as CanPrintObverse true and
        // CanPrintReverse false.
        gui::ctrl<QCheckBox>(&d, 29010)->setChecked(true);
        ShotModel(d, "token_model_plastic_" + lang);
        Click(gui::ctrl<QPushButton>(&d, 12324));
        return int(QDialog::Rejected);
    });
    script.Dialog(u"CTokenModelSheet"_s, [&](QDialog& d) {
        auto& sheet = static_cast<CTokenModelSheet&>(d);
        // The chip page: the reader with the sample card and the module.
        script.MessageBox(IDOK, GetResString(IDS_TM_NO_CHIP_READER));
        // No reader has been chosen yet, so the page must hold the sheet back. The message box is
        // queued beforehand because it opens during Next.
        EXPECT_FALSE(sheet.Next());
        Choose(On<QComboBox>(sheet, 22416), 0);
        auto* library = On<QLineEdit>(sheet, 22307);
        // A library the workstation does not allow is not even loaded.
        const QString other = QCoreApplication::applicationFilePath();
        library->setText(other);
        // setText clears the modified flag. It is set again so that editingFinished looks like the
        // end of typing and the page takes up the new path.
        library->setModified(true);
        script.MessageBox(IDOK, FormatRes(IDS_TM_MODULE_NOT_ALLOWED, other));
        emit library->editingFinished();
        script.MessageBox(IDOK, GetResString(IDS_TM_NO_LIBRARY));
        // The path is still in the field, but the library was refused, so the page reports it as
        // missing.
        EXPECT_FALSE(sheet.Next());
        library->setText(Module());
        library->setModified(true);
        emit library->editingFinished();
        // Eight hex digits after 0x make four bytes, which is the 4 expected in the length label
        // 29341.
        On<QLineEdit>(sheet, 21176)->setText(u"0x12345678"_s);
        On<QLineEdit>(sheet, 21179)->setText(u"1234"_s);
        EXPECT_EQ(On<QLabel>(sheet, 29341)->text(), u"4"_s);
        EXPECT_EQ(On<QLineEdit>(sheet, 21179)->echoMode(), QLineEdit::Password);
        ShotModel(d, "token_model_chip_" + lang);
        EXPECT_TRUE(sheet.Next());
        // One token slot: every handle goes to it at once.
        auto* handles = On<QListWidget>(sheet, 22357);
        // The sample token has three handles and a single slot, so the page can map them all to
        // slot 0 without being asked.
        EXPECT_EQ(handles->count(), 3);
        for (int i = 0; i < handles->count(); ++i)
            EXPECT_TRUE(handles->item(i)->text().endsWith(u" : 0"_s)) << handles->item(i)->text().toStdString();
        // The second handle unmapped.
        handles->setCurrentRow(1);
        // Button 22271 takes the mapping off the selected handle. Its text then ends after the
        // colon, and the map stores -1 for it.
        Click(On<QPushButton>(sheet, 22271));
        EXPECT_TRUE(handles->item(1)->text().endsWith(u" : "_s));
        ShotModel(d, "token_model_slots_" + lang);
        EXPECT_TRUE(sheet.Next());
        // 21014 is one PIN for all slots, policy 2, and 21022 is an SO-PIN per slot, policy 1. The
        // next two pages follow from this choice.
        On<QRadioButton>(sheet, 21014)->setChecked(true);
        On<QRadioButton>(sheet, 21022)->setChecked(true);
        ShotModel(d, "token_model_security_" + lang);
        EXPECT_TRUE(sheet.Next());
        // The PIN for all slots: generated, HEX String, 8, saved.
        EXPECT_EQ(On<QComboBox>(sheet, 22473)->count(), 2);
        Click(On<QRadioButton>(sheet, 22478));
        Choose(On<QComboBox>(sheet, 22473), 2);
        On<QSpinBox>(sheet, 22479)->setValue(8);
        // A generated code that is neither saved nor printed would be lost, so the page insists on
        // one of the two.
        script.MessageBox(IDOK, GetResString(IDS_CODE_SAVE_OR_PRINT));
        EXPECT_FALSE(sheet.Next());
        On<QCheckBox>(sheet, 22481)->setChecked(true);
        ShotModel(d, "token_model_pin_" + lang);
        EXPECT_TRUE(sheet.Next());
        // The SO-PIN of slot 0: three syntaxes; the owner sets it.
        EXPECT_EQ(On<QComboBox>(sheet, 22473)->count(), 3);
        // Mode 1, the owner sets the code, needs no syntax, length, save or print, so Next passes
        // straight away.
        Click(On<QRadioButton>(sheet, 22477));
        EXPECT_TRUE(sheet.Next());
        // Only mapped handles are listed, so H2 has no line after it was unmapped. The transport
        // PIN must not be readable here either.
        const QString summary = On<QPlainTextEdit>(sheet, 22319)->toPlainText();
        EXPECT_TRUE(summary.contains(u"H1 -> (0)"_s)) << summary.toStdString();
        EXPECT_FALSE(summary.contains(u"H2 -> "_s));
        EXPECT_FALSE(summary.contains(u"1234"_s));
        ShotModel(d, "token_model_summary_" + lang);
        // Next only turns the buttons into "Zapisz".
        EXPECT_FALSE(sheet.Next());
        EXPECT_TRUE(sheet.isVisible());
        // The sheet ends only with this button, 12325. The Next before it returned false and left
        // the window open.
        Click(gui::ctrl<QPushButton>(&d, 12325));
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(RunNewTokenModelWizard(*doc, nullptr));
    script.CheckDone();

    const int id = ModelByName(*doc, name);
    ASSERT_GT(id, 0);
    // What the windows above should add up to: one slot, the second handle unmapped, one generated
    // PIN of syntax 2 and length 8 that is saved, and one SO-PIN set by the owner, since there is
    // just one slot to ask about.
    const SlotSettings entered = Slots(1, {0, -1, 0}, 2, 1, {{2, 2, {}, 8, true, false}}, {{1, 0, {}, 0, false, false}});
    {
        // The raw record shows the description as the server holds it. The transport codes must
        // not be in it; they are read through CTokenModel below, from fields of their own.
        ModelRecord<brixfn::GetTokenModelByID> raw(*doc);
        raw.Load(id);
        ASSERT_EQ(raw.GetResult(), 0);
        const CDynBuff& bytes = raw.Out<"modelData">().buffer;
        const QByteArray data(bytes.GetCharData(), bytes.GetSize());
        EXPECT_FALSE(data.contains("1234"));
        Parsed p;
        ASSERT_TRUE(p.model.ParseModelData(data)) << data.toStdString();
        ExpectSlots(p.model, entered, "created");
        EXPECT_TRUE(p.model.CanPrintObverse());
        EXPECT_FALSE(p.model.CanPrintReverse());
        CTokenModel m(*doc);
        ASSERT_TRUE(m.Load(id));
        EXPECT_EQ(QString::fromUtf16(m.GetTransportPin()), u"1234"_s);
        EXPECT_EQ(QString::fromUtf16(m.GetTransportSoPin()), u"0x12345678"_s);
        EXPECT_EQ(m.GetLibraryField(), Module());
        EXPECT_EQ(m.GetDescription(), u"Opis karty"_s);
    }

    // The modification: the second handle mapped again, a PIN per slot.
    auto shown = Show(*doc, id);
    // The modification opens the sheet at once, on the slots page, without the select and plastic
    // windows or the chip page.
    script.Dialog(u"CTokenModelSheet"_s, [&](QDialog& d) {
        auto& sheet = static_cast<CTokenModelSheet&>(d);
        EXPECT_TRUE(d.windowTitle().contains(name));
        auto* handles = On<QListWidget>(sheet, 22357);
        // The -1 stored for the second handle is shown as no slot at all.
        EXPECT_TRUE(handles->item(1)->text().endsWith(u" : "_s));
        // Without a chosen card slot nothing maps them all.
        EXPECT_FALSE(On<QPushButton>(sheet, 22272)->isEnabled());
        // Mapping a single handle needs a row selected in both lists, the handle in 22357 and the
        // card slot in 22358, before button 22270 is clicked.
        handles->setCurrentRow(1);
        On<QListWidget>(sheet, 22358)->setCurrentRow(0);
        Click(On<QPushButton>(sheet, 22270));
        ShotModel(d, "token_model_modify_slots_" + lang);
        EXPECT_TRUE(sheet.Next());
        // The stored policies are shown.
        EXPECT_TRUE(On<QRadioButton>(sheet, 21014)->isChecked());
        EXPECT_TRUE(On<QRadioButton>(sheet, 21022)->isChecked());
        // Switches to a PIN per slot, policy 1, and to no SO-PIN, policy 0. The stored SO-PIN code
        // must therefore be gone from the changed model.
        On<QRadioButton>(sheet, 22472)->setChecked(true);
        On<QRadioButton>(sheet, 21018)->setChecked(true);
        EXPECT_TRUE(sheet.Next());
        // Another policy than the stored one starts from the defaults.
        EXPECT_TRUE(On<QRadioButton>(sheet, 22476)->isChecked());
        Click(On<QRadioButton>(sheet, 22478));
        // The same syntaxes as a new model's PIN page.
        EXPECT_EQ(On<QComboBox>(sheet, 22473)->count(), 2);
        Choose(On<QComboBox>(sheet, 22473), 0);
        // With syntax 0 and print ticked, this gives the code {2, 0, 6, not saved, printed} that
        // is expected in the changed model.
        On<QSpinBox>(sheet, 22479)->setValue(6);
        On<QCheckBox>(sheet, 22482)->setChecked(true);
        EXPECT_TRUE(sheet.Next());
        EXPECT_TRUE(On<QPlainTextEdit>(sheet, 22319)->toPlainText().contains(u"H2 -> (0)"_s));
        ShotModel(d, "token_model_modify_summary_" + lang);
        EXPECT_FALSE(sheet.Next());
        Click(gui::ctrl<QPushButton>(&d, 12325));
        return int(QDialog::Rejected);
    });
    // Command 1233 is the modification of the selected model. Its sheet must be scripted before
    // the command runs.
    Run(shown, *doc, 1233);
    script.CheckDone();
    CTokenModel changed(*doc);
    ASSERT_TRUE(changed.Load(id));
    // Version 1 is also what a configuration block gives in ConfigurationBlockReadsBackAsEntered.
    EXPECT_EQ(changed.GetVersion(), 1);
    ExpectSlots(changed, Slots(1, {0, 0, 0}, 1, 0, {{2, 0, {}, 6, false, true}}, {}), "changed");
}

// The sample card is not found when the slots page is shown: the page says
// so and takes the card as soon as it is there.
TEST_F(TokenModels, SlotsPageWaitsForTheCard)
{
    auto doc = OpenAdmin();
    ASSERT_TRUE(doc);
    // The pages and the sheet are put together by hand and shown without a modal loop, so the test
    // can change the reader between steps and reach each page directly.
    CDlgNewTokenVendor chip(doc.get());
    CDlgNewTokenVendorSlots slotPage(doc.get());
    CDlgNewTokenVendorSecurity security(doc.get());
    CTokenModelSheet sheet(GetResString(IDS_TM_WIZARD_PKCS11), nullptr);
    for (CTokenModelPage* page : {static_cast<CTokenModelPage*>(&chip), static_cast<CTokenModelPage*>(&slotPage),
                                  static_cast<CTokenModelPage*>(&security)})
        sheet.AddPage(page);
    sheet.show();
    Choose(On<QComboBox>(sheet, 22416), 0);
    auto* library = On<QLineEdit>(sheet, 22307);
    library->setText(Module());
    library->setModified(true);
    emit library->editingFinished();
    On<QLineEdit>(sheet, 21176)->setText(u"87654321"_s);
    On<QLineEdit>(sheet, 21179)->setText(u"1234"_s);
    // The sample card's reader is swapped for another after the chip page is filled in and before
    // Next, so the slots page looks for the card and does not find it.
    SetSessionPcScApi(std::make_shared<sessiontest::FakePcSc>(std::vector<std::string>{"Inny czytnik"}));
    ASSERT_TRUE(sheet.Next());
    auto* label = On<QLabel>(sheet, 9101);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(On<QListWidget>(sheet, 22358)->count(), 0);
    ShotModel(sheet, "token_model_slots_no_card_pl");
    // Nothing to map the handles to.
    script.MessageBox(IDOK, GetResString(IDS_TM_NO_MAPPING));
    // With no card slots listed, no handle can be mapped, and the page must hold the sheet back.
    EXPECT_FALSE(sheet.Next());
    script.CheckDone();
    // The card is back: the next tick of the wait finds it.
    SetSessionPcScApi(std::make_shared<sessiontest::FakePcSc>(std::vector<std::string>{reader}));
    auto* wait = slotPage.findChild<QTimer*>();
    ASSERT_TRUE(wait);
    EXPECT_TRUE(wait->isActive());
    // Fires the timer's signal by name, so the test need not wait for a real tick. The page must
    // then list the card's slot, hide the notice and stop the timer.
    QMetaObject::invokeMethod(wait, "timeout");
    EXPECT_TRUE(label->isHidden());
    EXPECT_FALSE(wait->isActive());
    EXPECT_EQ(On<QListWidget>(sheet, 22358)->count(), 1);

    // Changing a policy after going back replaces the code pages.
    On<QListWidget>(sheet, 22358)->setCurrentRow(0);
    // Button 22272 maps all handles to the selected card slot, which is why the row is selected
    // first.
    Click(On<QPushButton>(sheet, 22272));
    ASSERT_TRUE(sheet.Next());
    On<QRadioButton>(sheet, 22472)->setChecked(true);
    ASSERT_TRUE(sheet.Next());
    // A PIN per slot on a one-slot card needs one code page: the three pages added above, the PIN
    // page and the summary make five.
    EXPECT_EQ(sheet.GetPageCount(), 5);
    EXPECT_EQ(static_cast<CDlgNewTokenVendorPin*>(sheet.GetPage(3))->Slot(), 0);
    sheet.Back();
    ASSERT_EQ(sheet.GetActiveIndex(), 2);
    // Both codes are now one for all slots, which gives a PIN page and an SO-PIN page. The count
    // must be 3 + 2 + 1 = 6; if the old PIN page were kept beside the new ones it would be higher.
    On<QRadioButton>(sheet, 21014)->setChecked(true);
    On<QRadioButton>(sheet, 21026)->setChecked(true);
    ASSERT_TRUE(sheet.Next());
    ASSERT_EQ(sheet.GetPageCount(), 6);
    const auto* pin = dynamic_cast<CDlgNewTokenVendorPin*>(sheet.GetPage(3));
    const auto* sopin = dynamic_cast<CDlgNewTokenVendorPin*>(sheet.GetPage(4));
    ASSERT_TRUE(pin && sopin);
    // Kind 0 is the PIN and kind 1 the SO-PIN. A slot of -1 means that the page is for all slots.
    EXPECT_EQ(std::pair(pin->Kind(), pin->Slot()), std::pair(0, -1));
    EXPECT_EQ(std::pair(sopin->Kind(), sopin->Slot()), std::pair(1, -1));
    EXPECT_TRUE(dynamic_cast<CDlgNewTokenVendorSummary*>(sheet.GetPage(5)));
    sheet.hide();
}

// A CSP model: the provider chosen, the codes from the card stock.
TEST_F(TokenModels, CspModelWithCodesFromTheCardStock)
{
    auto doc = OpenAdmin();
    ASSERT_TRUE(doc);
    // Two made-up providers stand in for those of the workstation, so the test runs the same
    // everywhere. The source is set for the whole process and is taken back after the wizard.
    SetCspProviderSource([] {
        return std::vector<CspProvider>{{u"Dostawca A"_s, 1, u"RSA Full"_s}, {u"Dostawca <B>"_s, 24, u"RSA AES"_s}};
    });
    script.Dialog(u"CDlgNewTokenVendorSelect"_s, [&](QDialog& d) {
        gui::ctrl<QLineEdit>(&d, 29209)->setText(u"Karta CSP"_s);
        Choose(gui::ctrl<QComboBox>(&d, 29211), 1);
        gui::ctrl<QCheckBox>(&d, 29213)->setChecked(true);
        Choose(gui::ctrl<QComboBox>(&d, 29214), 2);
        Click(gui::ctrl<QPushButton>(&d, 12324));
        return int(QDialog::Rejected);
    });
    script.Dialog(u"CTokenModelSheet"_s, [&](QDialog& d) {
        auto& sheet = static_cast<CTokenModelSheet&>(d);
        auto* providers = On<QComboBox>(sheet, 22793);
        EXPECT_EQ(providers->count(), 2);
        providers->setCurrentIndex(1);
        // The labels follow the selected provider. The second one is chosen, so its values must
        // show and not those of the first entry.
        EXPECT_EQ(On<QLabel>(sheet, 22488)->text(), u"24"_s);
        EXPECT_EQ(On<QLabel>(sheet, 22489)->text(), u"RSA AES"_s);
        script.MessageBox(IDOK, GetResString(IDS_TM_NO_SO_PIN));
        // The codes are still to be entered by hand and are empty, so the SO-PIN is asked for.
        // Ticking 29441 below takes them from the card stock and disables their fields.
        EXPECT_FALSE(sheet.Next());
        On<QCheckBox>(sheet, 29441)->setChecked(true);
        EXPECT_FALSE(On<QLineEdit>(sheet, 21176)->isEnabled());
        EXPECT_FALSE(On<QLabel>(sheet, 29342)->isEnabled());
        // The answer to the file dialog is queued first, since the browse button opens that dialog
        // during the click.
        script.OpenFile(Module());
        Click(On<QPushButton>(sheet, 22308));
        EXPECT_EQ(On<QLineEdit>(sheet, 22307)->text(), Module());
        ShotModel(d, "token_model_csp_filled_pl");
        EXPECT_TRUE(sheet.Next());
        const QString summary = On<QPlainTextEdit>(sheet, 22319)->toPlainText();
        EXPECT_TRUE(summary.contains(u"Dostawca <B>"_s));
        EXPECT_TRUE(summary.contains(u"24"_s));
        EXPECT_FALSE(sheet.Next());
        Click(gui::ctrl<QPushButton>(&d, 12325));
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(RunNewTokenModelWizard(*doc, nullptr));
    script.CheckDone();
    // Removes the made-up providers, so that StepsBackNextAndCancel meets a workstation without
    // any.
    SetCspProviderSource({});
    const int id = ModelByName(*doc, u"Karta CSP"_s);
    ASSERT_GT(id, 0);
    CTokenModel m(*doc);
    ASSERT_TRUE(m.Load(id));
    EXPECT_TRUE(m.IsCsp());
    EXPECT_EQ(m.GetCspProvider(), u"Dostawca <B>"_s);
    EXPECT_TRUE(m.UsesStockCodes());
    // With stock codes no transport PIN was entered, and none may be stored.
    EXPECT_TRUE(QString::fromUtf16(m.GetTransportPin()).isEmpty());
}

// Every way through the steps: Back, Next and Cancel, and the sheet each
// choice leads to.
TEST_F(TokenModels, StepsBackNextAndCancel)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    const auto select = [&](bool graphic, bool mifare, int api) {
        // The inner function captures by value because it runs later, inside the wizard, when the
        // parameters of this lambda no longer exist.
        script.Dialog(u"CDlgNewTokenVendorSelect"_s, [=](QDialog& d) {
            gui::ctrl<QLineEdit>(&d, 29209)->setText(u"Kroki"_s);
            Choose(gui::ctrl<QComboBox>(&d, 29211), 1);
            gui::ctrl<QCheckBox>(&d, 29212)->setChecked(graphic);
            gui::ctrl<QCheckBox>(&d, 23255)->setChecked(mifare);
            if (mifare)
                Choose(gui::ctrl<QComboBox>(&d, 23301), 2);
            gui::ctrl<QCheckBox>(&d, 29213)->setChecked(api > 0);
            if (api > 0)
                Choose(gui::ctrl<QComboBox>(&d, 29214), api);
            Click(gui::ctrl<QPushButton>(&d, 12324));
            return int(QDialog::Rejected);
        });
    };
    const auto step = [&](const char16_t* dialog, int button) {
        script.Dialog(QString::fromUtf16(dialog), [=](QDialog& d) {
            // 2 stands for Cancel and clicks nothing; returning Rejected is enough. Other numbers
            // are button ids, 12324 for Next and 12323 for Back.
            if (button == 2)
                return int(QDialog::Rejected);
            Click(gui::ctrl<QPushButton>(&d, button));
            return int(QDialog::Rejected);
        });
    };
    // The sheet: its caption and first page, then Back or Cancel.
    const auto sheet = [&](uint32_t caption, bool back, std::function<void(CTokenModelSheet&)> look = {}) {
        script.Dialog(u"CTokenModelSheet"_s, [=](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), GetResString(caption));
            if (look)
                look(static_cast<CTokenModelSheet&>(d));
            // Going back from the first page leaves the sheet with the wizard's Back result.
            // Without that call, the Rejected returned below cancels the sheet.
            if (back)
                static_cast<CTokenModelSheet&>(d).Back();
            return int(QDialog::Rejected);
        });
    };
    struct Path {
        const char* what;
        std::function<void()> script;
    };
    const Path paths[] = {
        {"cancel first", [&] { step(u"CDlgNewTokenVendorSelect", 2); }},
        {"graphic only: back to the first step, cancel",
         [&] {
             select(false, false, 0);
             sheet(IDS_TM_WIZARD_GRAPHIC, true);
             step(u"CDlgNewTokenVendorSelect", 2);
         }},
        {"both: sheet back to MIFARE, back to graphics, back to first, then CSP, cancel",
         [&] {
             // With graphics and MIFARE ticked, the way is select, plastic, MIFARE, sheet, and
             // Back walks it in reverse. The first window is then filled in anew with neither
             // ticked and interface 2, which leads straight to the CSP sheet.
             select(true, true, 1);
             step(u"CDlgNewTokenVendorPlastic", 12324);
             step(u"CDlgNewTokenVendorMifare", 12324);
             sheet(IDS_TM_WIZARD_PKCS11, true);
             step(u"CDlgNewTokenVendorMifare", 12323);
             step(u"CDlgNewTokenVendorPlastic", 12323);
             select(false, false, 2);
             sheet(IDS_TM_WIZARD_CSP, false, [](CTokenModelSheet& s) {
                 // No provider on this workstation: the page stops.
                 EXPECT_EQ(s.GetPageCount(), 2);
             });
         }},
        {"MIFARE only: back from the sheet to MIFARE, back to the first step, cancel",
         [&] {
             select(false, true, 0);
             step(u"CDlgNewTokenVendorMifare", 12324);
             sheet(IDS_TM_WIZARD_GRAPHIC, true);
             step(u"CDlgNewTokenVendorMifare", 12323);
             step(u"CDlgNewTokenVendorSelect", 2);
         }},
        {"cancel in the graphic step",
         [&] {
             select(true, false, 0);
             step(u"CDlgNewTokenVendorPlastic", 2);
         }},
    };
    // None of the paths saves, so the server's count of CreateTokenModel calls must be the same at
    // the end.
    const int before = server->gw->Calls("CreateTokenModel");
    for (const Path& p : paths) {
        SCOPED_TRACE(p.what);
        // Each path fills the script before its own run. CheckDone after the run fails if the
        // wizard skipped one of the expected windows.
        p.script();
        EXPECT_FALSE(RunNewTokenModelWizard(*doc, nullptr));
        script.CheckDone();
    }
    EXPECT_EQ(server->gw->Calls("CreateTokenModel"), before);
}

TEST_F(TokenModels, GraphicOnlyModelAndTheFirstStepChecks)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    QTemporaryDir dir;
    const QString profile = dir.filePath(u"profil.xml"_s);
    {
        // The file object lives only in this block, so the text is flushed and the file closed
        // before the dialog reads it.
        QFile f(profile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<profiler_data><name>Profil ż</name><type>1</type></profiler_data>");
    }
    script.Dialog(u"CDlgNewTokenVendorSelect"_s, [&](QDialog& d) {
        auto next = gui::ctrl<QPushButton>(&d, 12324);
        // The same order of checks as in ChecksStopAtTheFirstMissingEntry, now through the real
        // window. The focus must also move to the control that the message is about.
        const struct {
            std::function<void()> then;
            uint32_t message;
            int focus;
        } steps[] = {
            {[] {}, IDS_NO_MODEL_NAME, 29209},
            {[&] { gui::ctrl<QLineEdit>(&d, 29209)->setText(u"Legitymacja"_s); }, IDS_NO_TOKEN_TYPE, 29211},
            {[&] {
                 Choose(gui::ctrl<QComboBox>(&d, 29211), 1);
                 gui::ctrl<QCheckBox>(&d, 23255)->setChecked(true);
             },
             IDS_NO_MIFARE_KIND, 23301},
            {[&] {
                 Choose(gui::ctrl<QComboBox>(&d, 23301), 1);
                 gui::ctrl<QCheckBox>(&d, 29213)->setChecked(true);
             },
             IDS_NO_CHIP_KIND, 29214},
            {[&] {
                 gui::ctrl<QCheckBox>(&d, 29213)->setChecked(false);
                 gui::ctrl<QCheckBox>(&d, 23255)->setChecked(false);
                 gui::ctrl<QCheckBox>(&d, 29215)->setChecked(true);
             },
             IDS_NO_PROFILING_DEFINITION, 29346},
        };
        d.show();
        for (const auto& s : steps) {
            // The changes build on one another, so each round clears the previous error and
            // reaches the next check. The third and fourth rows end up unticking MIFARE and the
            // chip again, which leaves a graphic model with profiling.
            s.then();
            script.MessageBox(IDOK, GetResString(s.message));
            next->click();
            EXPECT_EQ(gui::CtrlId(d.focusWidget()), s.focus) << s.message;
        }
        // A token type 2 leaves no graphics and no MIFARE.
        Choose(gui::ctrl<QComboBox>(&d, 29211), 2);
        EXPECT_FALSE(gui::ctrl<QCheckBox>(&d, 29212)->isEnabled());
        EXPECT_FALSE(gui::ctrl<QCheckBox>(&d, 23255)->isEnabled());
        // Type 1 is chosen again because a model of type 2 could not be the graphic one saved
        // below.
        Choose(gui::ctrl<QComboBox>(&d, 29211), 1);
        script.OpenFile(profile);
        gui::ctrl<QPushButton>(&d, 29346)->click();
        // The sheet is scripted from inside the first window's function, as it opens only after
        // this window has closed with Next.
        script.Dialog(u"CTokenModelSheet"_s, [&](QDialog& d) {
            auto& sheet = static_cast<CTokenModelSheet&>(d);
            // A model without a chip needs no chip, slot or code pages, so the summary is the only
            // one.
            EXPECT_EQ(sheet.GetPageCount(), 1);
            EXPECT_TRUE(On<QPlainTextEdit>(sheet, 22319)->toPlainText().contains(u"Legitymacja"_s));
            EXPECT_FALSE(sheet.Next());
            Click(gui::ctrl<QPushButton>(&d, 12325));
            return int(QDialog::Rejected);
        });
        next->click();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(RunNewTokenModelWizard(*doc, nullptr));
    script.CheckDone();
    const int id = ModelByName(*doc, u"Legitymacja"_s);
    ASSERT_GT(id, 0);

    // The same name again: the server refuses it, the wizard stays on the
    // summary with what was entered, and "Zapisz" sends it again.
    script.Dialog(u"CDlgNewTokenVendorSelect"_s, [&](QDialog& d) {
        gui::ctrl<QLineEdit>(&d, 29209)->setText(u"Legitymacja"_s);
        Choose(gui::ctrl<QComboBox>(&d, 29211), 1);
        Click(gui::ctrl<QPushButton>(&d, 12324));
        return int(QDialog::Rejected);
    });
    script.Dialog(u"CTokenModelSheet"_s, [&](QDialog& d) {
        auto& sheet = static_cast<CTokenModelSheet&>(d);
        EXPECT_FALSE(sheet.Next());
        // Counted before the first attempt, so that each click on 12325 must add exactly one call:
        // before + 1, then before + 2.
        const int before = server->gw->Calls("CreateTokenModel");
        for (int i = 1; i <= 2; ++i) {
            script.MessageBox(IDOK, GetResString(IDS_TM_CREATE_FAILED));
            Click(gui::ctrl<QPushButton>(&d, 12325));
            EXPECT_EQ(server->gw->Calls("CreateTokenModel"), before + i);
            // A result of 0 shows that the refused sheet did not close as if the model had been
            // created.
            EXPECT_EQ(sheet.result(), 0);
        }
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(RunNewTokenModelWizard(*doc, nullptr));
    script.CheckDone();
    CTokenModel m(*doc);
    // Reads the first model again by its id, after the refused attempts to create another with the
    // same name.
    ASSERT_TRUE(m.Load(id));
    EXPECT_FALSE(m.HasChip());
    EXPECT_FALSE(m.IsPkcs11());
    EXPECT_TRUE(m.GetLibraryField().isEmpty());
    QString profileName, type;
    EXPECT_TRUE(m.GetProfilerInfo(profileName, type));
    // The Polish letter shows that the profile's name keeps its encoding from the file, through
    // the server and back.
    EXPECT_EQ(profileName, u"Profil ż"_s);
}

// Who may run what on the token model list.
TEST(TokenModelCommands, EnablingTable)
{
    lists::CommandState active;
    active.m_nSelItem = 0;
    active.m_bModifiable = true;
    active.m_bCanDisable = true;
    active.m_bPortalShown = true;
    // Copies the active state and turns over just the flags that differ, so both have a row
    // selected and are modifiable. The state called none keeps the defaults and stands for no
    // selected row.
    lists::CommandState inactive = active;
    inactive.m_bCanDisable = false;
    inactive.m_bCanActivate = true;
    inactive.m_bPortalShown = false;
    lists::CommandState none;
    // Account type 1 may run all the commands and type 2 only 1236 and 1237 in these cases. Of the
    // commands tried without a row, 1230 is enabled, as it creates a model. 1234 and 1235, like
    // 1238 and 1239, are pairs of which only the one that changes the present state is enabled.
    const struct {
        int command;
        const lists::CommandState& state;
        int accountType;
        bool enabled;
    } cases[] = {
        {1230, none, 1, true},     {1230, none, 2, false},     {1233, active, 1, true},    {1233, none, 1, false},
        {1234, inactive, 1, true}, {1234, active, 1, false},   {1235, active, 1, true},    {1235, inactive, 1, false},
        {1236, active, 2, true},   {1237, active, 2, true},    {1237, none, 1, false},     {1238, inactive, 1, true},
        {1238, active, 1, false},  {1239, active, 1, true},    {1239, inactive, 1, false}, {1239, active, 2, false},
    };
    for (const auto& c : cases) {
        lists::EnablingContext context;
        // The same list kind that Show opens, so the rules checked here are those of the token
        // model list.
        context.kind = 0x100F;
        context.accountType = c.accountType;
        EXPECT_EQ(lists::IsListCommandEnabled(c.command, c.state, context), c.enabled)
            << c.command << " type " << c.accountType;
    }
}

TEST_F(TokenModels, EachCommandRunsOnce)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    // The order matters: model 2 is activated and then disabled, shown in the portal and then
    // hidden. The check of shownInPortal further down relies on the hiding being last.
    const struct {
        int id, command;
        uint32_t message;
        const char* call;
    } cases[] = {
        {2, 1234, IDS_TM_ACTIVATED, "ChangeTokenModelStatus"},
        {2, 1235, IDS_TM_DISABLED, "ChangeTokenModelStatus"},
        {2, 1238, IDS_TM_SHOWN_IN_PORTAL, "ChangeTokenModelShowInPortal"},
        {2, 1239, IDS_TM_HIDDEN_IN_PORTAL, "ChangeTokenModelShowInPortal"},
        {99, 1234, IDS_TM_NOT_ACTIVATED, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // A new list for every command, so its flags come from the server's present state and not
        // from the previous round.
        auto shown = Show(*doc, c.id == 99 ? 2 : c.id);
        if (c.id == 99) {
            // A model the server no longer has.
            const BrixHandles h = doc->GetHandles();
            // There is no row to select for id 99, so the server is called directly and must
            // refuse. The rest of the round, which expects a message and a counted call, is
            // skipped.
            ASSERT_NE(brix_ChangeTokenModelStatus(h.connection, h.userContext, h.sessionContext, 99, 69), 0);
            continue;
        }
        script.MessageBox(IDOK, FormatRes(c.message, c.id));
        const int before = server->gw->Calls(c.call);
        Run(shown, *doc, c.command);
        script.CheckDone();
        EXPECT_EQ(server->gw->Calls(c.call), before + 1);
        // The row's flags are read again: the portal commands swap.
        if (c.command == 1238 || c.command == 1239) {
            // Command 1238 must leave the flag set and 1239 must leave it clear, without the list
            // being opened again.
            EXPECT_EQ(shown.commands->State().m_bPortalShown, c.command == 1238);
        }
    }
    // The wizard from the list, cancelled at once: nothing is created.
    {
        auto shown = Show(*doc, 1);
        script.Dialog(u"CDlgNewTokenVendorSelect"_s, [](QDialog&) { return int(QDialog::Rejected); });
        const int before = server->gw->Calls("CreateTokenModel");
        Run(shown, *doc, 1230);
        script.CheckDone();
        EXPECT_EQ(server->gw->Calls("CreateTokenModel"), before);
    }
    // The states reached the server.
    ModelRecord<brixfn::GetTokenModelByID> m(*doc);
    m.Load(2);
    ASSERT_EQ(m.GetResult(), 0);
    // The last portal command hid the model, so the server's own record must say 0.
    EXPECT_EQ(m.Out<"shownInPortal">(), 0);

    // Show: the description, or the reconfiguration text for a model that cannot be read.
    for (const auto& [id, text] : {std::pair{1, u"Karta z układem PKCS#11"_s}, std::pair{2, u"Token administratora"_s}}) {
        auto shown = Show(*doc, id);
        script.Dialog({}, [&](QDialog& d) {
            EXPECT_TRUE(d.windowTitle().contains(GetResString(IDS_TM_INFO_TITLE)));
            const auto edits = d.findChildren<QPlainTextEdit*>();
            // All the text fields of the window are searched, so the test does not depend on which
            // of them holds the description.
            bool found = false;
            for (auto* e : edits)
                found = found || e->toPlainText().contains(text);
            EXPECT_TRUE(found);
            return int(QDialog::Rejected);
        });
        Run(shown, *doc, 1237);
        script.CheckDone();
    }

    // Only administrators change models.
    auto auditor = OpenAs("auditor");
    ASSERT_TRUE(auditor);
    const BrixHandles h = auditor->GetHandles();
    const QByteArray xml = "<?xml version=\"1.0\" ?><vendor/>";
    int created = 0;
    // The refused call itself opens a message box, so the box must be queued before it. The portal
    // call below is refused without one.
    script.MessageBox(IDOK, u"utworzenia modelu tokenu"_s);
    EXPECT_NE(brix_CreateTokenModel(h.connection, h.userContext, h.sessionContext, 1, 1, u"Audytora", u"", 0, 0, 0, 0,
                                    u"", 0, u"", u"", 0, 0, 0, nullptr, 0, xml.constData(), int(xml.size()), &created),
              0);
    script.CheckDone();
    EXPECT_NE(brix_ChangeTokenModelShowInPortal(h.connection, h.userContext, h.sessionContext, 1, 0), 0);
    script.MessageBox(IDOK, u"modyfikacji konfiguracji modelu tokenu"_s);
    EXPECT_NE(brix_UpdateTokenModelConfig(h.connection, h.userContext, h.sessionContext, 1, "x", 1), 0);
    script.CheckDone();
    // A block that is not whole is refused.
    const BrixHandles a = doc->GetHandles();
    // Cutting off the last word makes the block shorter than the length given in its second word.
    // It is sent with the administrator's handles, so the refusal cannot come from missing rights.
    const QByteArray cut = TokenModelConfigBlock(kSlotRows[2]).chopped(4);
    EXPECT_NE(brix_UpdateTokenModelConfig(a.connection, a.userContext, a.sessionContext, 1, cut.constData(), int(cut.size())), 0);
}

// The windows in English, and the pages the PKCS#11 test does not reach.
TEST_F(TokenModels, WindowsInBothLanguages)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    for (const int lang : {kLangPolish, kLangEnglish}) {
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        const std::string suffix = lang == kLangEnglish ? "_en" : "_pl";
        // The windows are built again in each round, after the language is set, because this is
        // when they take their texts.
        CDlgNewTokenVendorSelect select(doc.get(), nullptr);
        CDlgNewTokenVendorPlastic plastic(u"Model: X"_s, doc.get(), nullptr);
        CDlgNewTokenVendorMifare mifare(u"Model: X"_s, doc.get(), nullptr);
        for (auto [dialog, name] : {std::pair<QDialog*, const char*>{&select, "token_model_select"},
                                    {&plastic, "token_model_plastic"}, {&mifare, "token_model_mifare"}}) {
            // The name is captured as a copy under its own name, since it comes from a structured
            // binding, which lambdas cannot capture in every language standard.
            script.Dialog({}, [&, name = name](QDialog& d) {
                ShotModel(d, name + suffix);
                return int(QDialog::Rejected);
            });
            static_cast<CRovDialog*>(dialog)->DoModal();
            script.CheckDone();
        }
        CDlgNewTokenVendor chip(doc.get());
        CDlgNewTokenVendorCsp csp(doc.get());
        CDlgNewTokenVendorSecurity security(doc.get());
        // Kind 1 and slot 2 make this the SO-PIN page of one slot, a form that the other tests do
        // not open directly.
        CDlgNewTokenVendorPin pin(doc.get(), 1, 2);
        CTokenModelSheet sheet(GetResString(IDS_TM_WIZARD_PKCS11), nullptr);
        // The chip and CSP pages do not share a sheet in the wizard. They are put together here
        // only to be drawn, so the sheet is not stepped through.
        for (CTokenModelPage* page : {static_cast<CTokenModelPage*>(&chip), static_cast<CTokenModelPage*>(&csp),
                                      static_cast<CTokenModelPage*>(&security), static_cast<CTokenModelPage*>(&pin)})
            sheet.AddPage(page);
        sheet.resize(640, 560);
        sheet.show();
        const char* names[] = {"token_model_chip", "token_model_csp", "token_model_security", "token_model_pin"};
        for (int i = 0; i < 4; ++i) {
            // Only the first page is active, and the others are not reached with Next. They must
            // be filled explicitly before they are drawn, and given a size of their own.
            sheet.GetPage(i)->EnsureFilled();
            sheet.GetPage(i)->resize(600, 460);
            ShotModel(*sheet.GetPage(i), names[i] + suffix);
        }
        sheet.hide();
        // The modification's slots page of the demo card.
        const auto model = ObjectCaches(*doc).tokenModel.Get(*doc, 1, true);
        ASSERT_TRUE(model);
        // Given a stored model, the slots page works as the first page of the modification,
        // without a chip page before it. The model must be loaded from the cache first.
        CDlgNewTokenVendorSlots slotPage(doc.get(), model);
        CTokenModelSheet modify(FormatRes(IDS_TM_MODIFY_TITLE, model->GetName()), nullptr);
        modify.AddPage(&slotPage);
        modify.resize(640, 520);
        modify.show();
        QCoreApplication::processEvents();
        ShotModel(modify, "token_model_modify_slots" + suffix);
        modify.hide();
    }
}

} // namespace
